#include "kesp/acquisition/ConfigTextLoaders.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VXmlMarkupCheck.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/tagtree/VTagTree.h"

// The JSON reader still includes the old bind header, which would note the global placeholders on every build.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/json_parser.hpp>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace pt = boost::property_tree;

namespace
{
const std::string AttributeKey = "<xmlattr>";
const std::string CommentKey = "<xmlcomment>";
constexpr const char* WhiteSpace = " \t\n\v\f\r";
// A packet of the measuring computer nests a few levels and declares no entities. The JSON reader and the tree
// built from an XML text recurse once a level, and an attribute's entity references would expand without bound.
constexpr int MaxNesting = 64;
const VXmlMarkupLimits PacketXmlLimits{.depth = MaxNesting};

// libxml2 sets up its global state once, before the control receiver's thread parses a packet: at program start,
// on the main thread.
const bool xmlParserReady = (xmlInitParser(), true);

std::string TrimSpace(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(WhiteSpace);
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(WhiteSpace) - begin + 1);
}

// The UTF-8 bytes of the text without a leading byte-order mark.
std::string ToUtf8(const std::wstring& text)
{
    std::string bytes = WStringToUtf8(text);
    if (bytes.size() > 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    return bytes;
}

void StartLoad(VTagTree& tree, const wchar_t* format)
{
    tree.Clear();
    tree.SetString(FormatImportedKey, format);
}

bool FailLoad(VTagTree& tree, const std::string& message)
{
    tree.SetString(ErrorMessageKey, CharsToWString(message.c_str()));
    return false;
}

// Whether the JSON text opens more arrays and objects inside each other than the limit (strings skipped).
bool JsonNestsTooDeep(const std::string& bytes)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char byte : bytes)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (byte == '\\')
                escaped = true;
            else if (byte == '"')
                inString = false;
        }
        else if (byte == '"')
            inString = true;
        else if ((byte == '[' || byte == '{') && ++depth > MaxNesting)
            return true;
        else if (byte == ']' || byte == '}')
            --depth;
    }
    return false;
}

template <class Parse> bool LoadWith(VTagTree& tree, const std::wstring& text, const wchar_t* format, Parse parse)
{
    StartLoad(tree, format);
    pt::ptree root;
    try
    {
        std::istringstream stream(ToUtf8(text));
        parse(stream, root);
    }
    catch (const pt::file_parser_error& error)
    {
        return FailLoad(tree, error.what());
    }
    AddPropertyTree(tree, L"", false, root);
    return true;
}

struct XmlDocumentFree
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct XmlContextFree
{
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

std::string XmlText(const xmlChar* text)
{
    return text == nullptr ? std::string() : reinterpret_cast<const char*>(text);
}

// The element in the layout of the property-tree XML reader: attributes under "<xmlattr>", then the children in
// document order, the text and CDATA joined into the value.
void AddXmlElement(pt::ptree& parent, const xmlNode* element)
{
    pt::ptree& node = parent.push_back({XmlText(element->name), pt::ptree()})->second;
    if (element->properties != nullptr)
    {
        pt::ptree& attributes = node.push_back({AttributeKey, pt::ptree()})->second;
        for (const xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next)
        {
            std::unique_ptr<xmlChar, decltype(xmlFree)> value(
                xmlNodeListGetString(element->doc, attribute->children, 1), xmlFree);
            attributes.push_back({XmlText(attribute->name), pt::ptree(XmlText(value.get()))});
        }
    }
    std::string data;
    for (const xmlNode* child = element->children; child != nullptr; child = child->next)
    {
        switch (child->type)
        {
        case XML_ELEMENT_NODE:
            AddXmlElement(node, child);
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            data += XmlText(child->content);
            break;
        case XML_COMMENT_NODE:
            node.push_back({CommentKey, pt::ptree(XmlText(child->content))});
            break;
        default:
            break;
        }
    }
    node.put_value(data);
}

// The parser's last error as "<line>: message", without the line end libxml2 puts after it.
std::string XmlErrorMessage(const xmlParserCtxt* context)
{
    const xmlError& error = context->lastError;
    std::string message = error.message != nullptr ? TrimSpace(error.message) : std::string("XML parse error");
    return "<unspecified file>(" + std::to_string(error.line) + "): " + message;
}
} // namespace

bool LoadIniText(VTagTree& tree, const std::wstring& text)
{
    return LoadWith(tree, text, L"ini", [](std::istream& in, pt::ptree& root) { pt::read_ini(in, root); });
}

bool LoadJsonText(VTagTree& tree, const std::wstring& text)
{
    if (JsonNestsTooDeep(ToUtf8(text)))
    {
        StartLoad(tree, L"json");
        tree.SetString(ErrorMessageKey, L"вложенность массивов и объектов глубже " + std::to_wstring(MaxNesting));
        return false;
    }
    return LoadWith(tree, text, L"json", [](std::istream& in, pt::ptree& root) { pt::read_json(in, root); });
}

bool LoadXmlText(VTagTree& tree, const std::wstring& text)
{
    StartLoad(tree, L"xml");
    std::string checked;
    if (const std::wstring failure = CheckedXmlText(ToUtf8(text), checked, PacketXmlLimits, VXmlInput::Utf8Characters); !failure.empty())
    {
        tree.SetString(ErrorMessageKey, failure);
        return false;
    }
    std::unique_ptr<xmlParserCtxt, XmlContextFree> context(xmlNewParserCtxt());
    if (!context)
        return FailLoad(tree, "XML parser could not be created");
    // No entity substitution, no DTD loading, no network: a packet from outside reads no file and no address.
    std::unique_ptr<xmlDoc, XmlDocumentFree> document(
        xmlCtxtReadMemory(context.get(), checked.data(), static_cast<int>(checked.size()), nullptr, "UTF-8",
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC));
    if (!document)
        return FailLoad(tree, XmlErrorMessage(context.get()));
    pt::ptree root;
    for (const xmlNode* node = document->children; node != nullptr; node = node->next)
    {
        if (node->type == XML_ELEMENT_NODE)
            AddXmlElement(root, node);
        else if (node->type == XML_COMMENT_NODE)
            root.push_back({CommentKey, pt::ptree(XmlText(node->content))});
    }
    AddPropertyTree(tree, L"", false, root);
    return true;
}

void AddPropertyTree(VTagTree& tree, const std::wstring& prefix, bool attributeMode, const pt::ptree& node)
{
    std::map<std::string, std::size_t> counts;
    for (const auto& child : node)
        ++counts[child.first];
    std::map<std::string, std::size_t> indices;
    for (const auto& [key, child] : node)
    {
        std::wstring path = prefix;
        if (attributeMode)
            path += L".";
        const bool attributeNode = key == AttributeKey;
        if (!attributeNode && !key.empty())
        {
            if (!attributeMode && !prefix.empty())
                path += L"/";
            path += Utf8ToWString(key);
        }
        if (!attributeMode && !attributeNode && counts[key] > 1)
            path += L"#" + std::to_wstring(indices[key]++);
        const std::string value = TrimSpace(child.data());
        if (!value.empty())
            tree.SetString(path, Utf8ToWString(value));
        if (!child.empty())
            AddPropertyTree(tree, path, attributeNode, child);
    }
    if (attributeMode)
        return;
    for (const auto& [key, count] : counts)
    {
        if (count > 1 && key != AttributeKey)
            tree.SetInt((prefix.empty() ? std::wstring() : prefix + L"/") + Utf8ToWString(key) + RecordCountSuffix,
                        static_cast<std::int64_t>(count));
    }
}

std::optional<std::wstring> ReadFileText(const std::wstring& fileName)
{
    const std::optional<std::string> bytes = ReadWholeFileIfAny(platform::ToPath(fileName));
    if (!bytes)
        return std::nullopt;
    return Utf8ToWString(bytes->substr(0, bytes->find('\0')));
}

#include "uilib/common/OutsideXml.h"

#include "baselib/strlib/VXmlMarkupCheck.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <wx/xml/xml.h>

namespace
{
struct VParserFree
{
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

wxString FromParser(const XML_Char* text)
{
    return wxString::FromUTF8(text);
}

bool IsWhiteOnly(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The document's tree built from one pass of the parser over the whole text. The toolkit's own loading hands the
// parser the text a kilobyte at a time, and the parser scans an unfinished token again from its start for each: a
// file of one long token (a picture's base64 in an attribute, a long text) took time with the square of its length.
// The tree holds what the toolkit's loading gives the readers: elements with their attributes in order, comments,
// processing instructions, and texts as the toolkit takes them from the parser's pieces (a line, a reference, what
// lies between): a piece of white space only that would start a text is dropped, so "<r>\n  a</r>" holds "  a";
// a CDATA section, empty too, is a text of its own; a comment or an instruction ends a text.
class VTreeBuilder
{
public:
    explicit VTreeBuilder(XML_Parser parser) : parser(parser), document(new wxXmlNode(wxXML_DOCUMENT_NODE, wxString()))
    {
        open.push_back({document.get(), nullptr});
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &VTreeBuilder::OnStart, &VTreeBuilder::OnEnd);
        XML_SetCharacterDataHandler(parser, &VTreeBuilder::OnText);
        XML_SetCdataSectionHandler(parser, &VTreeBuilder::OnCdataStart, &VTreeBuilder::OnCdataEnd);
        XML_SetCommentHandler(parser, &VTreeBuilder::OnComment);
        XML_SetProcessingInstructionHandler(parser, &VTreeBuilder::OnInstruction);
        // As in the toolkit's loading, references to internal entities go to the default handler unexpanded: one
        // that cannot be expanded (it opens an element it does not close) or expands past the parser's
        // amplification limit is left as it stands.
        XML_SetDefaultHandler(parser, &VTreeBuilder::OnDefault);
    }

    bool TooDeep() const { return tooDeep; }
    // The tree once the whole text is parsed.
    wxXmlNode* Release() { return document.release(); }

private:
    struct VOpen
    {
        wxXmlNode* node;
        wxXmlNode* last;
    };

    static VTreeBuilder& Of(void* data) { return *static_cast<VTreeBuilder*>(data); }

    void Append(wxXmlNode* node)
    {
        VOpen& parent = open.back();
        parent.node->InsertChildAfter(node, parent.last);
        parent.last = node;
    }

    int Line() const { return static_cast<int>(XML_GetCurrentLineNumber(parser)); }

    void StartText()
    {
        textOpen = true;
        textLine = Line();
    }

    void EndText()
    {
        if (textOpen)
            Append(new wxXmlNode(cdata ? wxXML_CDATA_SECTION_NODE : wxXML_TEXT_NODE, cdata ? "cdata" : "text",
                                 wxString::FromUTF8(text.data(), text.size()), textLine));
        textOpen = false;
        text.clear();
    }

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        VTreeBuilder& builder = Of(data);
        builder.EndText();
        if (builder.open.size() > MaxOutsideXmlDepth)
        {
            builder.tooDeep = true;
            XML_StopParser(builder.parser, XML_FALSE);
            return;
        }
        std::size_t count = 0;
        while (attributes[count] != nullptr)
            count += 2;
        // The attributes chained from the last, each before the one that follows it.
        wxXmlAttribute* chain = nullptr;
        for (std::size_t at = count; at > 0; at -= 2)
            chain = new wxXmlAttribute(FromParser(attributes[at - 2]), FromParser(attributes[at - 1]), chain);
        auto* node =
            new wxXmlNode(nullptr, wxXML_ELEMENT_NODE, FromParser(name), wxString(), chain, nullptr, builder.Line());
        builder.Append(node);
        builder.open.push_back({node, nullptr});
    }

    static void XMLCALL OnEnd(void* data, const XML_Char*)
    {
        VTreeBuilder& builder = Of(data);
        builder.EndText();
        builder.open.pop_back();
    }

    static void XMLCALL OnText(void* data, const XML_Char* characters, int length)
    {
        VTreeBuilder& builder = Of(data);
        const std::string_view piece(characters, static_cast<std::size_t>(length));
        if (!builder.textOpen)
        {
            if (IsWhiteOnly(piece))
                return;
            builder.StartText();
        }
        builder.text.append(piece);
    }

    static void XMLCALL OnCdataStart(void* data)
    {
        VTreeBuilder& builder = Of(data);
        builder.EndText();
        builder.cdata = true;
        builder.StartText();
    }

    static void XMLCALL OnCdataEnd(void* data)
    {
        Of(data).EndText();
        Of(data).cdata = false;
    }

    static void XMLCALL OnComment(void* data, const XML_Char* comment)
    {
        VTreeBuilder& builder = Of(data);
        builder.EndText();
        builder.Append(new wxXmlNode(wxXML_COMMENT_NODE, "comment", FromParser(comment), builder.Line()));
    }

    static void XMLCALL OnInstruction(void* data, const XML_Char* target, const XML_Char* instruction)
    {
        VTreeBuilder& builder = Of(data);
        builder.EndText();
        builder.Append(new wxXmlNode(wxXML_PI_NODE, FromParser(target), FromParser(instruction), builder.Line()));
    }

    static void XMLCALL OnDefault(void*, const XML_Char*, int) {}

    XML_Parser parser;
    std::unique_ptr<wxXmlNode> document;
    // The elements open, the document's node first, each with its last child so far.
    std::vector<VOpen> open;
    // A text or CDATA section is being read: its characters in UTF-8, and the line it starts on.
    bool textOpen = false;
    std::string text;
    int textLine = 0;
    bool cdata = false;
    bool tooDeep = false;
};

// The text is the markup check's UTF-8: the encoding given the parser overrides the declaration's.
bool LoadCheckedXml(wxXmlDocument& document, const std::string& text, std::wstring& failure)
{
    const std::unique_ptr<XML_ParserStruct, VParserFree> parser(XML_ParserCreate("UTF-8"));
    if (!parser)
        throw std::bad_alloc();
    VTreeBuilder builder(parser.get());
    // The parser takes the text in pieces that its int length can count.
    constexpr std::size_t Piece = std::size_t{1} << 24;
    std::size_t at = 0;
    do
    {
        const std::size_t length = std::min(Piece, text.size() - at);
        const bool last = at + length == text.size();
        if (XML_Parse(parser.get(), text.data() + at, static_cast<int>(length), last ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK)
        {
            if (builder.TooDeep())
                failure = L"вложенность элементов глубже " + std::to_wstring(MaxOutsideXmlDepth);
            return false;
        }
        at += length;
    } while (at < text.size());
    std::unique_ptr<wxXmlNode> tree(builder.Release());
    const wxXmlNode* root = tree->GetChildren();
    while (root != nullptr && root->GetType() != wxXML_ELEMENT_NODE)
        root = root->GetNext();
    if (root == nullptr)
        return false;
    document.SetDocumentNode(tree.release());
    return true;
}
} // namespace

bool LoadOutsideXml(wxXmlDocument& document, const std::string& text, std::wstring& failure)
{
    std::string checked;
    failure = CheckedXmlText(text, checked);
    return failure.empty() && LoadCheckedXml(document, checked, failure);
}

bool LoadOutsideXmlFile(wxXmlDocument& document, const std::filesystem::path& path, std::wstring& failure)
{
    std::string text;
    return ReadCheckedXmlFile(path, text, failure) && LoadCheckedXml(document, text, failure);
}

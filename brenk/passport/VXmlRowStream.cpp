#include "brenk/passport/VXmlRowStream.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

#include <libxml/parser.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// libxml2 sets its globals up once, before any parse: the package checks parse files on several threads at once.
const bool xmlParserReady = (xmlInitParser(), true);

// The file's bytes read at once; the parser is handed them up to the last markup they end. The nodes that the parser
// reports from a piece wait in the stream until they are walked (several hundred bytes a row): a piece of 8 KB keeps
// that queue near 50 KB, so that the threads checking a package's files, a stream each, cost little.
constexpr std::size_t ReadPiece = std::size_t{1} << 13;

// The characters that the parsers of the program's streams were handed (FedToAll).
std::atomic<std::size_t> fedToAll{0};

std::wstring FromXml(const xmlChar* text)
{
    return text == nullptr ? std::wstring() : Utf8ToWString(reinterpret_cast<const char*>(text));
}

std::wstring FromXml(const xmlChar* begin, const xmlChar* end)
{
    return Utf8ToWString(std::string(reinterpret_cast<const char*>(begin), reinterpret_cast<const char*>(end)));
}

// The name as written: "prefix:name", or the name alone.
std::wstring QualifiedName(const xmlChar* prefix, const xmlChar* name)
{
    return prefix == nullptr ? FromXml(name) : FromXml(prefix) + L":" + FromXml(name);
}

// libxml2 reports some failures through the thread's generic error channel, which prints, not through the parser's
// handler: while the parser parses, that channel says nothing (the parse fails all the same, and the stream keeps its
// own error).
class VQuietGenericErrors
{
public:
    VQuietGenericErrors() : function(xmlGenericError), context(xmlGenericErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, &Ignore);
    }
    ~VQuietGenericErrors() { xmlSetGenericErrorFunc(context, function); }
    VQuietGenericErrors(const VQuietGenericErrors&) = delete;
    VQuietGenericErrors& operator=(const VQuietGenericErrors&) = delete;

private:
    static void Ignore(void*, const char*, ...) {}

    xmlGenericErrorFunc function;
    void* context;
};
} // namespace

VXmlRowStream::~VXmlRowStream()
{
    Close();
}

void VXmlRowStream::End()
{
    if (parser != nullptr)
        xmlFreeParserCtxt(parser);
    parser = nullptr;
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    nodes.clear();
    open.clear();
    parsedAll = false;
    onNode = false;
    atStart = false;
}

void VXmlRowStream::Close()
{
    End();
    everything = true;
    error.clear();
    check = VXmlMarkupCheck();
    fed = VFed();
}

bool VXmlRowStream::Open(const std::wstring& path)
{
    Close();
    descriptor = ::open(platform::ToPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = &VXmlRowStream::OnStart;
    handler.endElementNs = &VXmlRowStream::OnEnd;
    handler.characters = &VXmlRowStream::OnText;
    handler.ignorableWhitespace = &VXmlRowStream::OnText;
    handler.cdataBlock = &VXmlRowStream::OnText;
    handler.serror = &VXmlRowStream::OnError;
    // No base address: a relative reference of the file leads nowhere either. No handler loads an outside DTD or
    // entity; the predefined entities and character references are replaced where they stand.
    parser = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
    if (parser == nullptr)
        return false;
    xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_IGNORE_ENC);
    return NextElement(0);
}

std::size_t VXmlRowStream::FedToAll()
{
    return fedToAll;
}

void VXmlRowStream::Parse(const std::string& piece, bool last)
{
    if (piece.empty() && !last)
        return;
    if (piece.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    {
        error = L"ошибка разбора XML";
        return;
    }
    ++fed.pieces;
    fed.characters += piece.size();
    fedToAll += piece.size();
    const VQuietGenericErrors quiet;
    if (xmlParseChunk(parser, piece.data(), static_cast<int>(piece.size()), last ? 1 : 0) != 0 && error.empty())
        error = L"ошибка разбора XML";
}

bool VXmlRowStream::Fill(bool toEnd)
{
    std::string bytes(ReadPiece, '\0');
    while ((toEnd || nodes.empty()) && parser != nullptr && error.empty() && !parsedAll)
    {
        ssize_t count = 0;
        do
            count = ::read(descriptor, bytes.data(), bytes.size());
        while (count < 0 && errno == EINTR);
        if (count < 0)
        {
            error = L"ошибка чтения файла";
            break;
        }
        std::string piece;
        const bool last = count == 0;
        const bool checked = last ? check.Finish(piece)
                                  : check.Feed(std::string_view(bytes).substr(0, static_cast<std::size_t>(count)), piece);
        if (!checked)
        {
            error = check.Failure();
            break;
        }
        Parse(piece, last);
        parsedAll = last;
    }
    return !nodes.empty() && error.empty();
}

void VXmlRowStream::OnStart(void* self, const xmlChar* name, const xmlChar* prefix, const xmlChar*, int namespaceCount,
                            const xmlChar** namespaces, int attributeCount, int, const xmlChar** attributes)
{
    auto* stream = static_cast<VXmlRowStream*>(self);
    VNode node;
    node.kind = VNode::Kind::Start;
    node.depth = static_cast<int>(stream->open.size());
    node.name = QualifiedName(prefix, name);
    // The parser stands at the end of the start tag: on "/>" of an element written empty.
    const xmlParserInput* input = stream->parser->input;
    node.empty = input != nullptr && input->cur != nullptr && input->cur[0] == '/';
    stream->open.push_back(node.empty);
    if (!stream->everything)
    {
        for (int i = 0; i < attributeCount && !stream->kept.empty(); ++i)
        {
            const xmlChar* const* attribute = attributes + 5 * i;
            const auto* name = reinterpret_cast<const char*>(attribute[0]);
            if (attribute[1] == nullptr &&
                std::find(stream->kept.begin(), stream->kept.end(), name) != stream->kept.end())
                node.attributes.emplace_back(FromXml(attribute[0]), FromXml(attribute[3], attribute[4]));
        }
        stream->nodes.push_back(std::move(node));
        return;
    }
    // Namespace declarations first, as attributes named as written.
    for (int i = 0; i < namespaceCount; ++i)
        node.attributes.emplace_back(namespaces[2 * i] == nullptr ? L"xmlns" : L"xmlns:" + FromXml(namespaces[2 * i]),
                                     FromXml(namespaces[2 * i + 1]));
    for (int i = 0; i < attributeCount; ++i)
    {
        const xmlChar* const* attribute = attributes + 5 * i;
        node.attributes.emplace_back(QualifiedName(attribute[1], attribute[0]), FromXml(attribute[3], attribute[4]));
    }
    stream->nodes.push_back(std::move(node));
}

void VXmlRowStream::OnEnd(void* self, const xmlChar* name, const xmlChar* prefix, const xmlChar*)
{
    auto* stream = static_cast<VXmlRowStream*>(self);
    const bool empty = !stream->open.empty() && stream->open.back();
    if (!stream->open.empty())
        stream->open.pop_back();
    if (empty)
        return;
    VNode node;
    node.kind = VNode::Kind::End;
    node.depth = static_cast<int>(stream->open.size());
    node.name = QualifiedName(prefix, name);
    stream->nodes.push_back(std::move(node));
}

void VXmlRowStream::OnText(void* self, const xmlChar* text, int length)
{
    auto* stream = static_cast<VXmlRowStream*>(self);
    if (!stream->everything)
        return;
    VNode node;
    node.depth = static_cast<int>(stream->open.size());
    node.text = FromXml(text, text + length);
    stream->nodes.push_back(std::move(node));
}

void VXmlRowStream::OnError(void* self, struct _xmlError* error)
{
    // Only a fatal error breaks the well-formedness of the file; namespace and validity messages do not.
    if (error != nullptr && error->level == XML_ERR_FATAL)
        static_cast<VXmlRowStream*>(self)->NoteError(error->message, error->line);
}

void VXmlRowStream::NoteError(const char* message, int line)
{
    if (!error.empty())
        return;
    std::wstring text = Utf8ToWString(message == nullptr ? "" : message);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    error = L"строка " + std::to_wstring(line) + L": " + text;
}

// Once the parse has failed, the walk ends: the nodes the last piece gave before the error are not walked.
bool VXmlRowStream::Read()
{
    if (!error.empty() || (nodes.empty() && !Fill()))
    {
        End();
        return false;
    }
    current = std::move(nodes.front());
    nodes.pop_front();
    onNode = true;
    // The root has ended: the rest of the file is parsed now, so that what follows it, broken or not, is known
    // before the walk trusts the file.
    if (current.kind == VNode::Kind::End && current.depth == 0)
        Fill(true);
    return true;
}

bool VXmlRowStream::Skip()
{
    if (current.kind == VNode::Kind::Start && !current.empty)
    {
        const int depth = current.depth;
        while (Read())
            if (current.kind == VNode::Kind::End && current.depth == depth)
                break;
    }
    return onNode && Read();
}

bool VXmlRowStream::NextElement(int depth)
{
    if (!onNode && parser == nullptr)
        return false;
    // The rest of an element at or below the depth is not wanted: skip it whole.
    if (atStart && current.depth >= depth)
    {
        atStart = false;
        if (!Skip())
            return false;
    }
    else if (!Read())
        return false;
    for (;;)
    {
        const bool element = current.kind == VNode::Kind::Start;
        if (current.depth < depth && (element || current.kind == VNode::Kind::End))
        {
            atStart = element;
            return false;
        }
        if (element && current.depth == depth)
        {
            atStart = true;
            return true;
        }
        if (!Read())
            return false;
    }
}

std::wstring VXmlRowStream::Name() const
{
    return onNode && current.kind != VNode::Kind::Text ? current.name : std::wstring();
}

bool VXmlRowStream::IsEmptyElement() const
{
    return onNode && current.kind == VNode::Kind::Start && current.empty;
}

void VXmlRowStream::ReadAttributes(VXmlRow& row)
{
    row.clear();
    if (!onNode || current.kind != VNode::Kind::Start)
        return;
    for (const auto& [name, value] : current.attributes)
        row.emplace(name, value);
}

const std::vector<std::pair<std::wstring, std::wstring>>& VXmlRowStream::Attributes() const
{
    static const std::vector<std::pair<std::wstring, std::wstring>> none;
    return onNode && current.kind == VNode::Kind::Start ? current.attributes : none;
}

const std::wstring* VXmlRowStream::Attribute(const std::wstring& name) const
{
    if (!onNode || current.kind != VNode::Kind::Start)
        return nullptr;
    for (const auto& [attribute, value] : current.attributes)
        if (attribute == name)
            return &value;
    return nullptr;
}

void VXmlRowStream::ReadChildTexts(VXmlRow& row)
{
    row.clear();
    if (!onNode || !atStart)
        return;
    atStart = false;
    if (IsEmptyElement())
        return;
    const int depth = current.depth;
    std::wstring name;
    std::wstring text;
    bool inChild = false;
    while (Read())
    {
        if (current.depth <= depth)
            return;
        if (current.depth == depth + 1 && current.kind == VNode::Kind::Start)
        {
            name = current.name;
            text.clear();
            inChild = !current.empty;
            if (!inChild)
                row.emplace(name, text);
        }
        else if (current.depth == depth + 1 && current.kind == VNode::Kind::End && inChild)
        {
            row.emplace(name, text);
            inChild = false;
        }
        else if (inChild && current.kind == VNode::Kind::Text)
            text += current.text;
    }
}

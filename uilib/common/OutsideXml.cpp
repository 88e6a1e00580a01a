#include "uilib/common/OutsideXml.h"

#include "baselib/strlib/VXmlMarkupCheck.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <new>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

namespace
{
struct VParserFree
{
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

struct VDepthCount
{
    XML_Parser parser = nullptr;
    int depth = 0;
    bool tooDeep = false;
};

void XMLCALL OnStart(void* data, const XML_Char*, const XML_Char**)
{
    auto* count = static_cast<VDepthCount*>(data);
    if (++count->depth > MaxOutsideXmlDepth)
    {
        count->tooDeep = true;
        XML_StopParser(count->parser, XML_FALSE);
    }
}

void XMLCALL OnEnd(void* data, const XML_Char*)
{
    --static_cast<VDepthCount*>(data)->depth;
}

// The document hands references to internal entities to its default handler unexpanded, and so does the count: an
// entity the parser cannot expand (one that opens an element it does not close, one that expands past the parser's
// amplification limit) would otherwise end the count before the depth that the document goes on to build.
void XMLCALL OnDefault(void*, const XML_Char*, int) {}

// The document reads single-byte code pages the parser does not know itself (windows-1251 above all). For the
// count any such page will do whose bytes above 127 are letters: the count then goes at least as deep as the
// document's own reading.
int XMLCALL OnUnknownEncoding(void*, const XML_Char*, XML_Encoding* info)
{
    for (int byte = 0; byte < 256; ++byte)
        info->map[byte] = byte < 0x80 ? byte : 0x4E00 + byte;
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// Whether the elements of the text nest deeper than the limit, as far as the parser reads it (up to its end or its
// first fault).
bool NestsTooDeep(const std::string& text)
{
    const std::unique_ptr<XML_ParserStruct, VParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser)
        throw std::bad_alloc();
    VDepthCount count{parser.get()};
    XML_SetUserData(parser.get(), &count);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetDefaultHandler(parser.get(), OnDefault);
    XML_SetUnknownEncodingHandler(parser.get(), OnUnknownEncoding, nullptr);
    // The parser takes the text in pieces that its int length can count.
    constexpr std::size_t Piece = std::size_t{1} << 24;
    std::size_t at = 0;
    do
    {
        const std::size_t length = std::min(Piece, text.size() - at);
        const bool last = at + length == text.size();
        if (XML_Parse(parser.get(), text.data() + at, static_cast<int>(length), last ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK)
            break;
        at += length;
    } while (at < text.size());
    return count.tooDeep;
}

// The text's markup is checked already.
bool LoadCheckedXml(wxXmlDocument& document, const std::string& text, std::wstring& failure)
{
    if (NestsTooDeep(text))
    {
        failure = L"вложенность элементов глубже " + std::to_wstring(MaxOutsideXmlDepth);
        return false;
    }
    wxMemoryInputStream input(text.data(), text.size());
    wxLogNull quiet;
    return document.Load(input) && document.GetRoot() != nullptr;
}
} // namespace

bool LoadOutsideXml(wxXmlDocument& document, const std::string& text, std::wstring& failure)
{
    failure = XmlMarkupFailure(text);
    return failure.empty() && LoadCheckedXml(document, text, failure);
}

bool LoadOutsideXmlFile(wxXmlDocument& document, const std::filesystem::path& path, std::wstring& failure)
{
    std::string text;
    return ReadCheckedXmlFile(path, text, failure) && LoadCheckedXml(document, text, failure);
}

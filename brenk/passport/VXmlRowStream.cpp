#include "brenk/passport/VXmlRowStream.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

#include <libxml/xmlreader.h>

#include <string>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// No passport format declares attributes; a DOCTYPE that does is hostile.
constexpr VXmlMarkupLimits PassportLimits{.attributeDeclarations = false};

std::wstring FromXml(const xmlChar* text)
{
    return text == nullptr ? std::wstring() : Utf8ToWString(reinterpret_cast<const char*>(text));
}

// libxml2 reports a failed conversion from the file's declared encoding through the thread's generic error channel,
// which prints, not through the reader's handler: while the reader reads, that channel says nothing (the read
// fails all the same, and the stream keeps its own error).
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

void VXmlRowStream::Close()
{
    if (reader != nullptr)
        xmlFreeTextReader(reader);
    reader = nullptr;
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    error.clear();
    check = VXmlMarkupCheck(PassportLimits);
    atStart = false;
}

bool VXmlRowStream::Open(const std::wstring& path)
{
    Close();
    descriptor = ::open(platform::ToPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // No base address: a relative reference of the file leads nowhere either. Making the reader reads the file's
    // first bytes already, before the reader's handler is set.
    const VQuietGenericErrors quiet;
    reader =
        xmlReaderForIO(&VXmlRowStream::OnRead, nullptr, this, nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOCDATA);
    if (reader == nullptr)
        return false;
    xmlTextReaderSetStructuredErrorHandler(reader, &VXmlRowStream::OnError, this);
    return NextElement(0);
}

int VXmlRowStream::OnRead(void* self, char* buffer, int length)
{
    auto* stream = static_cast<VXmlRowStream*>(self);
    ssize_t count = 0;
    do
        count = ::read(stream->descriptor, buffer, static_cast<std::size_t>(length));
    while (count < 0 && errno == EINTR);
    if (count < 0)
        return -1;
    if (!stream->check.Feed(std::string_view(buffer, static_cast<std::size_t>(count))))
    {
        if (stream->error.empty())
            stream->error = stream->check.Failure();
        return -1;
    }
    return static_cast<int>(count);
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

bool VXmlRowStream::Read()
{
    if (reader == nullptr)
        return false;
    const VQuietGenericErrors quiet;
    const int result = xmlTextReaderRead(reader);
    if (result < 0 && error.empty())
        error = L"ошибка разбора XML";
    if (result != 1)
    {
        xmlFreeTextReader(reader);
        reader = nullptr;
        atStart = false;
        return false;
    }
    return !Failed();
}

bool VXmlRowStream::NextElement(int depth)
{
    if (reader == nullptr)
        return false;
    const VQuietGenericErrors quiet;
    // The rest of an element at or below the depth is not wanted: skip it whole.
    if (atStart && xmlTextReaderDepth(reader) >= depth)
    {
        atStart = false;
        const int result = xmlTextReaderNext(reader);
        if (result < 0 && error.empty())
            error = L"ошибка разбора XML";
        if (result != 1 || Failed())
        {
            xmlFreeTextReader(reader);
            reader = nullptr;
            return false;
        }
    }
    else if (!Read())
        return false;
    for (;;)
    {
        const int type = xmlTextReaderNodeType(reader);
        const int nodeDepth = xmlTextReaderDepth(reader);
        const bool element = type == XML_READER_TYPE_ELEMENT;
        if (nodeDepth < depth && (element || type == XML_READER_TYPE_END_ELEMENT))
        {
            atStart = element;
            return false;
        }
        if (element && nodeDepth == depth)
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
    return reader == nullptr ? std::wstring() : FromXml(xmlTextReaderConstName(reader));
}

bool VXmlRowStream::IsEmptyElement() const
{
    return reader != nullptr && xmlTextReaderIsEmptyElement(reader) == 1;
}

void VXmlRowStream::ReadAttributes(VXmlRow& row)
{
    row.clear();
    if (reader == nullptr)
        return;
    while (xmlTextReaderMoveToNextAttribute(reader) == 1)
        row.emplace(FromXml(xmlTextReaderConstName(reader)), FromXml(xmlTextReaderConstValue(reader)));
    xmlTextReaderMoveToElement(reader);
}

void VXmlRowStream::ReadChildTexts(VXmlRow& row)
{
    row.clear();
    if (reader == nullptr || !atStart)
        return;
    atStart = false;
    if (IsEmptyElement())
        return;
    const int depth = xmlTextReaderDepth(reader);
    std::wstring name;
    std::wstring text;
    bool inChild = false;
    while (Read())
    {
        const int type = xmlTextReaderNodeType(reader);
        const int nodeDepth = xmlTextReaderDepth(reader);
        if (nodeDepth <= depth)
            return;
        if (nodeDepth == depth + 1 && type == XML_READER_TYPE_ELEMENT)
        {
            name = FromXml(xmlTextReaderConstName(reader));
            text.clear();
            inChild = !IsEmptyElement();
            if (!inChild)
                row.emplace(name, text);
        }
        else if (nodeDepth == depth + 1 && type == XML_READER_TYPE_END_ELEMENT && inChild)
        {
            row.emplace(name, text);
            inChild = false;
        }
        else if (inChild && (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                             type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || type == XML_READER_TYPE_WHITESPACE))
            text += FromXml(xmlTextReaderConstValue(reader));
    }
}

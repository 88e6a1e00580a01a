#include "calclib/reports/ReportDocument.h"

#include "baselib/digest/Sha1.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/VDebugSetting.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VXmlMarkupCheck.h"
#include "calclib/options/OptionSecrets.h"

#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

namespace
{
constexpr const char* SigningKeySetting = "REPORT_SIGNING_KEY";
constexpr std::size_t SigningKeyLength = 16;
// The name under which the signing key is derived from the user's key.
constexpr const char* SigningKeyPurpose = "report signing";
// Whitespace-only text stays (it takes part in the digest); no DTD or network is fetched, no entity expanded.
// The text is the markup check's UTF-8: the declaration's encoding is not read again.
constexpr int ReadOptions = XML_PARSE_NONET | XML_PARSE_IGNORE_ENC;

void XmlErrorSink(void* context, xmlError* error);

// Sets the libraries up on first use; the one object is destroyed at process exit and cleans them up then.
class VXmlLibraries
{
public:
    static void Use() { static VXmlLibraries libraries; }

private:
    VXmlLibraries()
    {
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, &XsltErrorSink);
        xmlSetStructuredErrorFunc(nullptr, &XmlErrorSink);
        xsltSetGenericErrorFunc(nullptr, &XsltErrorSink);
    }
    ~VXmlLibraries()
    {
        xsltCleanupGlobals();
        xmlCleanupParser();
    }
};

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

void AddText(Sha1& digest, const xmlChar* text)
{
    if (text == nullptr)
        return;
    for (; *text != 0; ++text)
        digest.AddByte(*text);
}

void AddNode(Sha1& digest, xmlNode* node)
{
    if (node->type == XML_ELEMENT_NODE)
        for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        {
            xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
            AddText(digest, value);
            xmlFree(value);
        }
    else if (node->type == XML_TEXT_NODE)
        AddText(digest, node->content);
    for (xmlNode* child = node->children; child != nullptr; child = child->next)
        AddNode(digest, child);
}

bool IsKey(const std::string& key)
{
    if (key.size() != SigningKeyLength)
        return false;
    for (const char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

struct VStylesheetFree
{
    void operator()(xsltStylesheet* stylesheet) const { xsltFreeStylesheet(stylesheet); }
};
struct VTransformFree
{
    void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};
struct VSecurityFree
{
    void operator()(xsltSecurityPrefs* prefs) const { xsltFreeSecurityPrefs(prefs); }
};
struct VXmlFree
{
    void operator()(void* memory) const { xmlFree(memory); }
};
struct VUriFree
{
    void operator()(xmlURI* uri) const { xmlFreeURI(uri); }
};
struct VParserContextFree
{
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// The folder whose files the running transformation may read; empty outside a transformation.
std::filesystem::path& ReadableFolder()
{
    static std::filesystem::path folder;
    return folder;
}

// A file in the readable folder or below it, after ".." and symbolic links are resolved; a relative path is taken
// from the working folder, as the loaders open it.
bool IsReadable(const char* path)
{
    const std::filesystem::path& folder = ReadableFolder();
    if (path == nullptr || *path == 0 || folder.empty())
        return false;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error)
        return false;
    const auto [inFolder, inFile] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return inFolder == folder.end() && inFile != file.end();
}

// The local file of a URL without scheme or with "file:" (escapes undone); none for any other scheme.
std::optional<std::string> LocalFile(const char* url)
{
    const std::unique_ptr<xmlURI, VUriFree> uri(url == nullptr ? nullptr : xmlParseURI(url));
    if (!uri || uri->path == nullptr || (uri->scheme != nullptr && std::strcmp(uri->scheme, "file") != 0) ||
        (uri->server != nullptr && std::strcmp(uri->server, "localhost") != 0))
        return std::nullopt;
    return std::string(uri->path);
}

int CheckFileRead(xsltSecurityPrefs* /*prefs*/, xsltTransformContext* /*context*/, const char* path)
{
    return IsReadable(path) ? 1 : 0;
}

xmlExternalEntityLoader& OuterEntityLoader()
{
    static xmlExternalEntityLoader loader = nullptr;
    return loader;
}

// Every document that libxml2 loads during a transformation (imported and included stylesheets, document(),
// external entities and DTDs) comes through here: only files of the readable folder are loaded.
xmlParserInput* ConfinedEntityLoader(const char* url, const char* id, xmlParserCtxt* context)
{
    const std::optional<std::string> file = LocalFile(url);
    if (file && IsReadable(file->c_str()))
        return OuterEntityLoader()(url, id, context);
    GetProgramLog().Write(
        VLogRecord(L"Чтение вне папки шаблона запрещено: " + Utf8ToWString(url == nullptr ? "" : url), LogLevelError));
    return nullptr;
}

VXmlDocument ReadCheckedFile(const std::wstring& path, const char* url, xmlDict* dict, int options);

// Every file a stylesheet reads as XML (imported and included stylesheets, document()) passes the markup check and is
// parsed from its checked characters, as the stylesheet itself is; no DTD is loaded and no entity substituted.
xmlDoc* CheckedDocumentLoader(const xmlChar* uri, xmlDict* dict, int options, void* /*context*/, xsltLoadType /*type*/)
{
    const char* url = reinterpret_cast<const char*>(uri);
    const std::optional<std::string> file = LocalFile(url);
    if (!file || !IsReadable(file->c_str()))
    {
        GetProgramLog().Write(VLogRecord(
            L"Чтение вне папки шаблона запрещено: " + Utf8ToWString(url == nullptr ? "" : url), LogLevelError));
        return nullptr;
    }
    constexpr int Unwanted = XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID;
    return ReadCheckedFile(Utf8ToWString(*file), url, dict, (options & ~Unwanted) | ReadOptions).release();
}

// Guards the libraries' process-wide loader and default preferences: the on-board program transforms on its ride
// thread while its window may build a report.
std::mutex& SandboxMutex()
{
    static std::mutex mutex;
    return mutex;
}

// While it lives, a stylesheet reads only the files of its own folder, when it is compiled (xsl:import,
// xsl:include) and when it runs (document()); it writes no files or folders and reaches no network. One
// transformation runs at a time.
class VTransformSandbox
{
public:
    explicit VTransformSandbox(const std::wstring& stylesheetPath)
        : lock(SandboxMutex()), prefs(xsltNewSecurityPrefs()), outerPrefs(xsltGetDefaultSecurityPrefs())
    {
        if (!prefs)
            BAD_ALLOCATION_ERROR;
        for (const xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                                XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
            xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_READ_FILE, &CheckFileRead);
        std::error_code error;
        if (!stylesheetPath.empty())
            ReadableFolder() = std::filesystem::weakly_canonical(
                std::filesystem::absolute(platform::ToPath(stylesheetPath), error).parent_path(), error);
        if (error)
            ReadableFolder().clear();
        OuterEntityLoader() = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(&ConfinedEntityLoader);
        xsltSetLoaderFunc(&CheckedDocumentLoader);
        xsltSetDefaultSecurityPrefs(prefs.get());
    }
    ~VTransformSandbox()
    {
        xsltSetDefaultSecurityPrefs(outerPrefs);
        xsltSetLoaderFunc(nullptr);
        xmlSetExternalEntityLoader(OuterEntityLoader());
        ReadableFolder().clear();
        FlushXsltErrors();
    }
    VTransformSandbox(const VTransformSandbox&) = delete;
    VTransformSandbox& operator=(const VTransformSandbox&) = delete;

    xsltSecurityPrefs* Prefs() const { return prefs.get(); }

private:
    std::lock_guard<std::mutex> lock;
    std::unique_ptr<xsltSecurityPrefs, VSecurityFree> prefs;
    xsltSecurityPrefs* outerPrefs;
};

// The stylesheet's file as the base of the URLs in it: "file://" and the path with its spaces and non-ASCII
// bytes escaped, so that relative references resolve in its folder.
std::string FileUrl(const std::wstring& path)
{
    if (path.empty())
        return std::string();
    const std::string absolute = std::filesystem::absolute(platform::ToPath(path)).lexically_normal().string();
    const std::unique_ptr<xmlChar, VXmlFree> escaped(xmlURIEscapeStr(X(absolute.c_str()), X("/")));
    if (!escaped)
        BAD_ALLOCATION_ERROR;
    return "file://" + std::string(reinterpret_cast<const char*>(escaped.get()));
}

// The text of libxslt's messages not yet written: a message may come in several pieces.
std::string& PendingXsltError()
{
    static std::string text;
    return text;
}

// The line that libxslt writes before a message, naming where it happened ("runtime error: file ... line 3
// element value-of"); the message follows it in the same record.
bool IsXsltErrorPlace(const std::string& line)
{
    for (const char* kind : {"runtime error", "compilation error", "compilation warning", "error"})
    {
        const std::size_t length = std::strlen(kind);
        if (line.compare(0, length, kind) == 0 && (line.size() == length || line.compare(length, 7, ": file ") == 0 ||
                                                   line.compare(length, 10, ": element ") == 0))
            return true;
    }
    return false;
}

void WriteErrorRecord(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (!text.empty())
        GetProgramLog().Write(VLogRecord(Utf8ToWString(text), LogLevelError));
}

// One libxml2 error, whole, as one record: where it is and its message.
void XmlErrorSink(void* /*context*/, xmlError* error)
{
    if (error == nullptr)
        return;
    std::string text;
    if (error->file != nullptr)
        text = std::string(error->file) + ":" + std::to_string(error->line) + ": ";
    else if (error->line > 0)
        text = "line " + std::to_string(error->line) + ": ";
    WriteErrorRecord(text + (error->message == nullptr ? std::string() : error->message));
}

// The parser's start tag compares each attribute with those before it: an element with more than any real one is
// refused before the parser sees the text. The URL names the document for its relative references (stylesheets).
// The dictionary, where given, is the stylesheet's whose names the document shares.
VXmlDocument ParseCheckedXml(const std::string& text, const char* url, xmlDict* dict = nullptr,
                             int options = ReadOptions)
{
    VXmlLibraries::Use();
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    if (dict == nullptr)
        return VXmlDocument(xmlReadMemory(text.data(), static_cast<int>(text.size()), url, "UTF-8", options));
    const std::unique_ptr<xmlParserCtxt, VParserContextFree> context(xmlNewParserCtxt());
    if (!context)
        BAD_ALLOCATION_ERROR;
    xmlDictFree(context->dict);
    context->dict = dict;
    xmlDictReference(dict);
    return VXmlDocument(
        xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()), url, "UTF-8", options));
}

void LogRefusedXml(const std::wstring& name, const std::wstring& failure)
{
    WriteLog(LogLevelError, L"XML не прочитан" + (name.empty() ? L"" : L" " + name) + L": " + failure);
}

VXmlDocument ReadCheckedXml(const std::string& text, const char* url, const std::wstring& name)
{
    std::string checked;
    if (const std::wstring failure = CheckedXmlText(text, checked); !failure.empty())
    {
        LogRefusedXml(name, failure);
        return nullptr;
    }
    return ParseCheckedXml(checked, url);
}

VXmlDocument ReadCheckedFile(const std::wstring& path, const char* url, xmlDict* dict, int options)
{
    std::string text;
    std::wstring failure;
    if (!ReadCheckedXmlFile(platform::ToPath(path), text, failure))
    {
        if (!failure.empty())
            LogRefusedXml(path, failure);
        return nullptr;
    }
    return ParseCheckedXml(text, url, dict, options);
}

enum class VHtmlBytes
{
    OutputEncoding,
    Utf8,
};

std::string Transform(const std::string& documentText, const std::string& stylesheetText,
                      const std::wstring& stylesheetPath, VHtmlBytes kind)
{
    VXmlDocument source = ReadXmlText(documentText);
    if (!source)
        LOCATION_ERROR(L"Ошибка разбора XML-документа.");
    const VTransformSandbox sandbox(stylesheetPath);
    const std::string url = FileUrl(stylesheetPath);
    VXmlDocument stylesheetDocument =
        ReadCheckedXml(stylesheetText, url.empty() ? nullptr : url.c_str(), stylesheetPath);
    if (!stylesheetDocument)
        LOCATION_ERROR(L"Ошибка разбора таблицы стилей.");
    // The compiled stylesheet owns its document from here on.
    std::unique_ptr<xsltStylesheet, VStylesheetFree> stylesheet(xsltParseStylesheetDoc(stylesheetDocument.get()));
    if (!stylesheet)
        LOCATION_ERROR(L"Ошибка разбора таблицы стилей.");
    stylesheetDocument.release();

    std::unique_ptr<xsltTransformContext, VTransformFree> context(
        xsltNewTransformContext(stylesheet.get(), source.get()));
    if (!context || xsltSetCtxtSecurityPrefs(sandbox.Prefs(), context.get()) != 0)
        BAD_ALLOCATION_ERROR;
    xsltSetCtxtParseOptions(context.get(), XSLT_PARSE_OPTIONS | XML_PARSE_NONET);
    VXmlDocument result(
        xsltApplyStylesheetUser(stylesheet.get(), source.get(), nullptr, nullptr, nullptr, context.get()));
    if (!result || context->state != XSLT_STATE_OK)
        LOCATION_ERROR(L"Не удалось сформировать html-документ.");
    if (kind == VHtmlBytes::Utf8)
    {
        // The page is written as UTF-8 and says so; the output settings of the imported stylesheets come after
        // those of the stylesheet itself.
        xmlFree(stylesheet->encoding);
        stylesheet->encoding = xmlStrdup(X("UTF-8"));
    }
    xmlChar* bytes = nullptr;
    int size = 0;
    if (xsltSaveResultToString(&bytes, &size, result.get(), stylesheet.get()) != 0)
        size = 0;
    const std::unique_ptr<xmlChar, VXmlFree> owned(bytes);
    if (bytes == nullptr || size <= 0)
        LOCATION_ERROR(L"Не удалось сохранить html-документ.");
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}
} // namespace

VXmlDocument ReadXmlFile(const std::wstring& path)
{
    return ReadCheckedFile(path, WStringToString(path).c_str(), nullptr, ReadOptions);
}

VXmlDocument ReadXmlText(const std::string& text)
{
    return ReadCheckedXml(text, nullptr, L"");
}

std::string WriteXmlText(xmlDoc* document)
{
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(document, &bytes, &size, "UTF-8", 0);
    if (bytes == nullptr)
        BAD_ALLOCATION_ERROR;
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    xmlFree(bytes);
    return text;
}

std::string ReadReportSigningKey(const std::string& settingsPath)
{
    const std::optional<std::string> line = FindDebugSettingLine(settingsPath, SigningKeySetting);
    if (!line)
        return UserKeyText(SigningKeyPurpose, SigningKeyLength);
    const std::string key = Trimmed(line->substr(line->find('=') + 1));
    if (IsKey(key))
        return key;
    WriteLog(LogLevelWarn, L"Ключ подписи отчетов в " + StringToWString(settingsPath) +
                               L" не из 16 латинских букв и цифр: отчеты подписываются ключом пользователя");
    return UserKeyText(SigningKeyPurpose, SigningKeyLength);
}

const std::string& ReportSigningKey()
{
    static const std::string key = ReadReportSigningKey(DebugSettingsPath(VDebugFile::Debug));
    return key;
}

std::string DocumentDigest(xmlDoc* document, const std::string& key)
{
    xmlNode* root = xmlDocGetRootElement(document);
    if (root == nullptr)
        NULL_POINTER_ERROR;
    Sha1 digest;
    for (const char c : key)
        digest.AddByte(static_cast<std::uint8_t>(c));
    AddNode(digest, root);
    return digest.Finish();
}

void SignDocument(xmlDoc* document, const std::string& key)
{
    const std::string digest = DocumentDigest(document, key);
    xmlNode* instruction = xmlNewDocPI(document, X("cs"), X(digest.c_str()));
    xmlAddPrevSibling(xmlDocGetRootElement(document), instruction);
}

bool VerifySignature(xmlDoc* document, const std::string& key)
{
    const std::string digest = DocumentDigest(document, key);
    for (xmlNode* node = document->children; node != nullptr; node = node->next)
        if (node->type == XML_PI_NODE && node->content != nullptr &&
            digest == reinterpret_cast<const char*>(node->content))
            return true;
    return false;
}

bool VerifyDocumentFile(const std::wstring& path)
{
    GetProgramLog().Write(VLogRecord(L"Верификация документа: " + path, LogLevelInfo));
    const VXmlDocument document = ReadXmlFile(path);
    if (!document)
        throw VSIMPLE_EXCEPTION(L"Ошибка загрузки XML: " + path, L"");
    const bool verified = VerifySignature(document.get());
    GetProgramLog().Write(verified ? VLogRecord(L"Ok!", LogLevelInfo) : VLogRecord(L"Fail!", LogLevelError));
    return verified;
}

std::string TransformToHtml(const std::string& documentText, const std::string& stylesheetText,
                            const std::wstring& stylesheetPath)
{
    return Transform(documentText, stylesheetText, stylesheetPath, VHtmlBytes::OutputEncoding);
}

std::string TransformToUtf8Html(const std::string& documentText, const std::string& stylesheetText,
                                const std::wstring& stylesheetPath)
{
    return Transform(documentText, stylesheetText, stylesheetPath, VHtmlBytes::Utf8);
}

void XsltErrorSink(void* /*context*/, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    std::string& pending = PendingXsltError();
    const std::size_t lineStart = pending.size();
    pending += text.data();
    // A record ends with a line, unless that line only names the place of the message that follows.
    if (pending.empty() || pending.back() != '\n' ||
        (lineStart == 0 && IsXsltErrorPlace(pending.substr(0, pending.size() - 1))))
        return;
    FlushXsltErrors();
}

void FlushXsltErrors()
{
    std::string text;
    text.swap(PendingXsltError());
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    WriteErrorRecord(text);
}

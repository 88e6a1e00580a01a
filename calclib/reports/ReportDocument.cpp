#include "calclib/reports/ReportDocument.h"

#include "baselib/digest/Sha1.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/settings/VDebugSetting.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace
{
constexpr const char* SigningKeySetting = "REPORT_SIGNING_KEY";
constexpr std::size_t SigningKeyLength = 16;
// Whitespace-only text stays (it takes part in the digest); no DTD or network is fetched, no entity expanded.
constexpr int ReadOptions = XML_PARSE_NONET;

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

// Preferences that forbid writing and creating files and folders and reading or writing over the network.
std::unique_ptr<xsltSecurityPrefs, VSecurityFree> ForbiddingPrefs()
{
    std::unique_ptr<xsltSecurityPrefs, VSecurityFree> prefs(xsltNewSecurityPrefs());
    if (!prefs)
        BAD_ALLOCATION_ERROR;
    for (const xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                            XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
    return prefs;
}
} // namespace

VXmlDocument ReadXmlFile(const std::wstring& path)
{
    VXmlLibraries::Use();
    return VXmlDocument(xmlReadFile(WStringToString(path).c_str(), nullptr, ReadOptions));
}

VXmlDocument ReadXmlText(const std::string& text)
{
    VXmlLibraries::Use();
    return VXmlDocument(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, ReadOptions));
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

const std::string& DefaultReportSigningKey()
{
    static const std::string key = "Vornek3RprtSign7";
    return key;
}

std::string ReadReportSigningKey(const std::string& settingsPath)
{
    const std::optional<std::string> line = FindDebugSettingLine(settingsPath, SigningKeySetting);
    if (!line)
        return DefaultReportSigningKey();
    const std::string key = Trimmed(line->substr(line->find('=') + 1));
    return IsKey(key) ? key : DefaultReportSigningKey();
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

std::string TransformToHtml(const std::string& documentText, const std::string& stylesheetText)
{
    VXmlDocument source = ReadXmlText(documentText);
    if (!source)
        LOCATION_ERROR(L"Ошибка разбора XML-документа.");
    VXmlDocument stylesheetDocument = ReadXmlText(stylesheetText);
    if (!stylesheetDocument)
        LOCATION_ERROR(L"Ошибка разбора таблицы стилей.");
    // The compiled stylesheet owns its document from here on.
    std::unique_ptr<xsltStylesheet, VStylesheetFree> stylesheet(xsltParseStylesheetDoc(stylesheetDocument.get()));
    if (!stylesheet)
        LOCATION_ERROR(L"Ошибка разбора таблицы стилей.");
    stylesheetDocument.release();

    const auto prefs = ForbiddingPrefs();
    std::unique_ptr<xsltTransformContext, VTransformFree> context(xsltNewTransformContext(stylesheet.get(), source.get()));
    if (!context || xsltSetCtxtSecurityPrefs(prefs.get(), context.get()) != 0)
        BAD_ALLOCATION_ERROR;
    VXmlDocument result(xsltApplyStylesheetUser(stylesheet.get(), source.get(), nullptr, nullptr, nullptr, context.get()));
    if (!result || context->state != XSLT_STATE_OK)
        LOCATION_ERROR(L"Не удалось сформировать html-документ.");
    xmlChar* bytes = nullptr;
    int size = 0;
    if (xsltSaveResultToString(&bytes, &size, result.get(), stylesheet.get()) != 0 || bytes == nullptr || size <= 0)
    {
        xmlFree(bytes);
        LOCATION_ERROR(L"Не удалось сохранить html-документ.");
    }
    std::string html(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    xmlFree(bytes);
    return html;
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
    std::string message(text.data());
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    if (!message.empty())
        GetProgramLog().Write(VLogRecord(Utf8ToWString(message), LogLevelError));
}

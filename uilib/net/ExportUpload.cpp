#include "uilib/net/ExportUpload.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include <curl/curl.h>

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/protocol/ftp.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"

namespace
{
void Log(const std::wstring& text, int level)
{
    GetProgramLog().Write(VLogRecord(text, level));
}

// The failure lines of the FTP upload: a log line, and a box with "Файл не загружен." when asked to.
bool FtpFailure(const std::wstring& logText, const std::wstring& boxText, VUploadMessages messages)
{
    Log(logText, LogLevelError);
    if (messages == VUploadMessages::Show)
        wxMessageBox(wxString(boxText), wxString::FromUTF8("Ошибка"), wxOK | wxICON_WARNING, nullptr);
    return false;
}

std::wstring FileNamePart(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// "host" or "host:port"; without a port the FTP port. A bracketed IPv6 address keeps its colons.
void SplitHostPort(const std::wstring& address, std::wstring& host, unsigned short& port)
{
    host = address;
    port = 21;
    std::size_t colon = std::wstring::npos;
    if (!address.empty() && address.front() == L'[')
    {
        const std::size_t close = address.find(L']');
        if (close != std::wstring::npos)
        {
            host = address.substr(1, close - 1);
            if (close + 1 < address.size() && address[close + 1] == L':')
                colon = close + 1;
        }
    }
    else if (address.find(L':') == address.rfind(L':'))
    {
        colon = address.find(L':');
        if (colon != std::wstring::npos)
            host = address.substr(0, colon);
    }
    if (colon != std::wstring::npos)
    {
        const long number = wxAtol(wxString(address.substr(colon + 1)));
        if (number > 0 && number < 65536)
            port = static_cast<unsigned short>(number);
    }
}

std::wstring ElementText(const wxXmlNode* node)
{
    return node->GetNodeContent().ToStdWstring();
}

struct CurlEasyFree
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlUrlFree
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlListFree
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlFree>;

// Redirects followed before the post counts as failed.
constexpr long MaxRedirects = 5;
// A service silent for this long ends the transfer, as the toolkit's sockets did.
constexpr long StallSeconds = 600;

bool StartCurl()
{
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return started;
}

// The address with its query and fragment left out (only the path is sent); an address without a scheme is an
// http address. Null when it is no http or https URL.
CurlUrl ServiceUrl(const std::wstring& service, std::string& scheme)
{
    CurlUrl url(curl_url());
    if (!url ||
        curl_url_set(url.get(), CURLUPART_URL, WStringToUtf8(service).c_str(), CURLU_DEFAULT_SCHEME) != CURLUE_OK)
        return nullptr;
    char* part = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK)
        return nullptr;
    scheme = part;
    curl_free(part);
    if (scheme != "http" && scheme != "https")
        return nullptr;
    curl_url_set(url.get(), CURLUPART_QUERY, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0);
    return url;
}

std::size_t AppendAnswer(char* data, std::size_t size, std::size_t count, void* answer)
{
    static_cast<std::string*>(answer)->append(data, size * count);
    return size * count;
}

struct VHttpExchange
{
    CURLcode code = CURLE_OK;
    // The client's own description of a failure.
    std::string error;
    // The status of the last answer, after the redirects.
    long status = 0;
};

// Posts the body and collects the answer. Redirects are followed with the body posted again (a 303 fetches the
// service's answer); an https address is sent and redirected over TLS only, with the service's certificate
// checked against the system's authorities, or those of the file SSL_CERT_FILE names.
VHttpExchange Post(CURLU* url, const std::string& scheme, const std::string& body, std::string& answer)
{
    VHttpExchange exchange;
    const std::unique_ptr<CURL, CurlEasyFree> curl(StartCurl() ? curl_easy_init() : nullptr);
    if (!curl)
    {
        exchange.code = CURLE_FAILED_INIT;
        exchange.error = curl_easy_strerror(exchange.code);
        return exchange;
    }
    const std::unique_ptr<curl_slist, CurlListFree> headers(
        curl_slist_append(nullptr, "Content-Type: text/xml;charset=utf-8"));
    // Without it the client waits for a "100 Continue" that many services never send. Appending to a list keeps
    // its head.
    if (headers)
        curl_slist_append(headers.get(), "Expect:");
    char error[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_CURLU, url);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(handle, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, StallSeconds);
    if (const char* authorities = std::getenv("SSL_CERT_FILE"); authorities != nullptr && *authorities != '\0')
        curl_easy_setopt(handle, CURLOPT_CAINFO, authorities);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendAnswer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
    exchange.code = curl_easy_perform(handle);
    exchange.error = *error != '\0' ? std::string(error) : std::string(curl_easy_strerror(exchange.code));
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &exchange.status);
    return exchange;
}

bool IsTlsFailure(CURLcode code)
{
    switch (code)
    {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
        return true;
    default:
        return false;
    }
}
} // namespace

bool UploadFileFTP(const std::wstring& path, const std::wstring& server, const std::wstring& folder,
                   const std::wstring& user, const std::wstring& password, VUploadMessages messages)
{
    const std::wstring address = Trim(server);
    if (address.empty())
        return false;
    std::wstring host;
    unsigned short port = 21;
    SplitHostPort(address, host, port);

    // User and password go to the client as they are, never into an address text that could be logged
    // or be broken by an "@" or ":" in the password.
    wxFTP ftp;
    ftp.SetUser(wxString(user));
    ftp.SetPassword(wxString(password));
    if (!ftp.Connect(wxString(host), port))
        return FtpFailure(L"Не удалось соединиться с ftp сервером " + host,
                          L"Не удалось соединиться с FTP сервером.\nФайл не загружен.", messages);
    Log(L"Установлено соединение с ftp-сервером " + host, LogLevelInfo);

    if (!ftp.ChDir(wxString(L"/" + folder)))
        return FtpFailure(L"Не найден каталог на сервере", L"Не найден каталог на сервере.\nФайл не загружен.",
                          messages);
    std::unique_ptr<wxOutputStream> upload(ftp.GetOutputStream(wxString(FileNamePart(path))));
    if (!upload)
        return FtpFailure(L"Не удалось открыть выходной поток",
                          L"Не удалось открыть выходной поток.\nФайл не загружен.", messages);
    wxFileInputStream input{wxString(path)};
    if (!input.IsOk())
        return FtpFailure(L"Не удалось открыть файл для загрузки.", L"Не удалось открыть файл для загрузки.", messages);
    input.Read(*upload);
    const bool copied = input.GetLastError() == wxSTREAM_EOF || input.GetLastError() == wxSTREAM_NO_ERROR;
    const bool written = copied && upload->GetLastError() == wxSTREAM_NO_ERROR;
    // Closing the upload stream ends the transfer and reads the server's verdict on it.
    const bool closed = upload->Close();
    upload.reset();
    ftp.Close();
    if (!written || !closed)
        return FtpFailure(L"Не удалось загрузить файл.", L"Не удалось загрузить файл.", messages);
    Log(L"Файл успешно загружен.", LogLevelInfo);
    if (messages == VUploadMessages::Show)
        wxMessageBox(wxString::FromUTF8("Файл успешно загружен."), wxString::FromUTF8("Информация"),
                     wxOK | wxICON_INFORMATION, nullptr);
    return true;
}

bool PostFileHTTP(const std::wstring& path, const std::wstring& address)
{
    const std::wstring service = Trim(address);
    if (service.empty())
        return false;
    Log(L"Экспорт на HTTP: " + service, LogLevelDebug);
    Log(L"Загружаемый файл: " + path, LogLevelDebug);

    std::ifstream file(WStringToString(path), std::ios::binary);
    if (!file)
    {
        Log(L"Не удалось открыть файл для загрузки.", LogLevelError);
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    std::string scheme;
    const CurlUrl url = ServiceUrl(service, scheme);
    if (!url)
    {
        Log(L"Адрес web-службы должен начинаться с http:// или https://: " + service, LogLevelError);
        return false;
    }
    std::string answerBytes;
    const VHttpExchange exchange = Post(url.get(), scheme, bytes, answerBytes);
    if (exchange.code == CURLE_COULDNT_RESOLVE_HOST || exchange.code == CURLE_COULDNT_CONNECT)
    {
        Log(L"Не удалось соединиться с web-службой " + service, LogLevelError);
        return false;
    }
    if (IsTlsFailure(exchange.code))
    {
        Log(L"Не удалось установить защищённое соединение с web-службой " + service + L", файл не отправлен (" +
                Utf8ToWString(exchange.error) + L")",
            LogLevelError);
        return false;
    }
    if (exchange.code != CURLE_OK)
    {
        Log(L"Не удалось загрузить данные. Код ошибки " + std::to_wstring(static_cast<int>(exchange.code)) + L" (" +
                Utf8ToWString(exchange.error) + L")",
            LogLevelError);
        return false;
    }
    // Redirects have been followed: any answer but a success, a redirect without a new address included, means
    // that the file did not reach the service.
    if (exchange.status < 200 || exchange.status >= 300)
    {
        Log(L"Не удалось загрузить данные. Код ошибки " + std::to_wstring(exchange.status), LogLevelError);
        return false;
    }
    const wxString answer = wxString::FromUTF8(answerBytes.data(), answerBytes.size());
    Log(answer.ToStdWstring(), LogLevelDebug);

    wxXmlDocument document;
    wxStringInputStream answerInput(answer);
    {
        wxLogNull quiet; // the parser's own complaint would open a box; the log line below says it
        if (!document.Load(answerInput) || document.GetRoot() == nullptr)
        {
            Log(L"Не удалось прочитать ответ web-службы", LogLevelError);
            return true;
        }
    }
    if (wxXmlNode* out = FindXmlNodeByName(document.GetRoot(), L"out"))
    {
        Log(L"Ответ web-службы: " + ElementText(out), LogLevelInfo);
        return true;
    }
    for (const wchar_t* name : {L"Error", L"ErrorDesc"})
        if (wxXmlNode* error = FindXmlNodeByName(document.GetRoot(), name))
        {
            // The service refused the file: the caller must not count it as delivered.
            Log(L"Ответ web-службы: " + ElementText(error), LogLevelInfo);
            return false;
        }
    Log(L"Неопознанный формат ответа web-службы", LogLevelError);
    return true;
}

bool SendExportFile(const std::wstring& path, const std::wstring& httpAddress, const std::wstring& ftpServer,
                    const std::wstring& ftpFolder, const std::wstring& ftpUser, const std::wstring& ftpPassword,
                    VUploadMessages messages)
{
    return PostFileHTTP(path, httpAddress) ||
           UploadFileFTP(path, ftpServer, ftpFolder, ftpUser, ftpPassword, messages);
}

wxXmlNode* FindXmlNodeByName(wxXmlNode* node, const std::wstring& name)
{
    if (node == nullptr)
        return nullptr;
    if (node->GetType() == wxXML_ELEMENT_NODE && node->GetName().ToStdWstring() == name)
        return node;
    for (wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext())
        if (wxXmlNode* found = FindXmlNodeByName(child, name))
            return found;
    return nullptr;
}

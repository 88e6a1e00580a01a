#include "uilib/net/ExportUpload.h"

#include <memory>

#include <wx/msgdlg.h>
#include <wx/protocol/ftp.h>
#include <wx/protocol/http.h>
#include <wx/uri.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"
#include "uilib/common/OutsideXml.h"

namespace
{
// The failure lines of the FTP upload: a log line, and a box with "Файл не загружен." when asked to.
bool FtpFailure(const std::wstring& logText, const std::wstring& boxText, VUploadMessages messages)
{
    WriteLog(LogLevelError, logText);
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

// Redirects followed before the post counts as failed.
constexpr int MaxRedirects = 5;
// Seconds that each wait of a request (connecting, sending, every read of the answer) may last: a service silent
// for this long ends the post. The toolkit's default for its protocol clients.
constexpr long WaitSeconds = 60;

// The address as a URI; an address without a scheme is an http address.
wxURI ServiceUri(const std::wstring& address)
{
    return wxURI(wxString(address.find(L"://") == std::wstring::npos ? L"http://" + address : address));
}

// Only http is sent. There is no TLS client here, so an https address is refused rather than sent in clear;
// any other scheme is no web-service address. A refusal is logged.
bool IsSentAddress(const wxURI& uri, const std::wstring& address)
{
    const wxString scheme = uri.GetScheme().Lower();
    if (scheme == "http")
        return true;
    if (scheme == "https")
        WriteLog(LogLevelError, L"Отправка по https не поддерживается: " + address);
    else
        WriteLog(LogLevelError, L"Адрес web-службы должен начинаться с http:// или https://: " + address);
    return false;
}

// The redirects that are followed: 303 fetches the service's answer, the others ask for the same request again.
bool IsFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct VHttpReply
{
    int status = 0;
    // The Location header of a redirect.
    wxString location;
    // The answer body, read for a success only.
    std::string body;
};

void LogTransferFailure(int code)
{
    WriteLog(LogLevelError, L"Не удалось загрузить данные. Код ошибки " + std::to_wstring(code));
}

// One request on a connection of its own: the body posted as "text/xml;charset=utf-8", or a fetch when there is
// no body. False, logged, when the service could not be reached or no whole answer came; true with the status
// of the answer otherwise.
bool Exchange(const wxURI& uri, const std::wstring& address, const std::string* body, VHttpReply& reply)
{
    wxHTTP http;
    http.SetTimeout(WaitSeconds);
    if (body != nullptr)
    {
        wxMemoryBuffer bytes;
        bytes.AppendData(body->data(), body->size());
        http.SetMethod("POST");
        http.SetPostBuffer("text/xml;charset=utf-8", bytes);
    }
    else
        http.SetMethod("GET");
    const long port = uri.HasPort() ? wxAtol(uri.GetPort()) : 80;
    if (port <= 0 || port > 65535 || !http.Connect(uri.GetServer(), static_cast<unsigned short>(port)))
    {
        WriteLog(LogLevelError, L"Не удалось соединиться с web-службой " + address);
        return false;
    }
    const wxString path = uri.GetPath().empty() ? wxString("/") : uri.GetPath();
    const std::unique_ptr<wxInputStream> answer(http.GetInputStream(path));
    reply.status = http.GetResponse();
    reply.location = http.GetHeader("Location");
    if (!answer)
    {
        // The client gives no stream for an answer of 400 and above; its status says the refusal.
        if (reply.status >= 400)
            return true;
        if (http.GetError() == wxPROTO_CONNERR)
            WriteLog(LogLevelError, L"Не удалось соединиться с web-службой " + address);
        else
            LogTransferFailure(static_cast<int>(http.GetError()));
        return false;
    }
    if (reply.status < 200 || reply.status >= 300)
        return true;
    char buffer[4096];
    while (answer->Read(buffer, sizeof buffer).LastRead() > 0)
        reply.body.append(buffer, answer->LastRead());
    if (answer->GetLastError() != wxSTREAM_EOF && answer->GetLastError() != wxSTREAM_NO_ERROR)
    {
        // The answer broke off or the service fell silent: whether the file was taken is not known.
        LogTransferFailure(static_cast<int>(wxPROTO_NETERR));
        return false;
    }
    return true;
}

// Sends the file to the service and follows its redirects to the final answer. False, logged, when the file
// did not reach the service: refused address, no connection, broken transfer, too many redirects.
bool Deliver(const std::wstring& service, const std::string& bytes, VHttpReply& reply)
{
    wxURI uri = ServiceUri(service);
    std::wstring address = service;
    const std::string* body = &bytes;
    for (int redirects = 0;; ++redirects)
    {
        if (!IsSentAddress(uri, address) || !Exchange(uri, address, body, reply))
            return false;
        if (!IsFollowedRedirect(reply.status) || reply.location.empty())
            return true;
        if (redirects == MaxRedirects)
        {
            WriteLog(LogLevelError, L"Не удалось загрузить данные: web-служба перенаправила запрос более " +
                                        std::to_wstring(MaxRedirects) + L" раз");
            return false;
        }
        wxURI next(reply.location);
        next.Resolve(uri);
        uri = next;
        address = uri.BuildURI().ToStdWstring();
        WriteLog(LogLevelDebug, L"Перенаправление на " + address);
        if (reply.status == 303)
            body = nullptr;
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
    WriteLog(LogLevelInfo, L"Установлено соединение с ftp-сервером " + host);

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
    WriteLog(LogLevelInfo, L"Файл успешно загружен.");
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
    WriteLog(LogLevelDebug, L"Экспорт на HTTP: " + service);
    WriteLog(LogLevelDebug, L"Загружаемый файл: " + path);

    const std::optional<std::string> bytes = ReadWholeFile(WStringToString(path));
    if (!bytes)
    {
        WriteLog(LogLevelError, L"Не удалось открыть файл для загрузки.");
        return false;
    }

    VHttpReply reply;
    if (!Deliver(service, *bytes, reply))
        return false;
    // Redirects have been followed: any answer but a success, a redirect without a new address included, means
    // that the file did not reach the service.
    if (reply.status < 200 || reply.status >= 300)
    {
        LogTransferFailure(reply.status);
        return false;
    }
    const wxString answer = wxString::FromUTF8(reply.body.data(), reply.body.size());
    WriteLog(LogLevelDebug, answer.ToStdWstring());

    wxXmlDocument document;
    if (std::wstring failure; !LoadOutsideXml(document, answer.utf8_string(), failure))
    {
        WriteLog(LogLevelError, L"Не удалось прочитать ответ web-службы" + (failure.empty() ? L"" : L": " + failure));
        return true;
    }
    if (wxXmlNode* out = FindXmlNodeByName(document.GetRoot(), L"out"))
    {
        WriteLog(LogLevelInfo, L"Ответ web-службы: " + ElementText(out));
        return true;
    }
    for (const wchar_t* name : {L"Error", L"ErrorDesc"})
        if (wxXmlNode* error = FindXmlNodeByName(document.GetRoot(), name))
        {
            // The service refused the file: the caller must not count it as delivered.
            WriteLog(LogLevelInfo, L"Ответ web-службы: " + ElementText(error));
            return false;
        }
    WriteLog(LogLevelError, L"Неопознанный формат ответа web-службы");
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

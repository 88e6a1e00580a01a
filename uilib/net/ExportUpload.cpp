#include "uilib/net/ExportUpload.h"

#include <fstream>
#include <iterator>
#include <memory>

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/protocol/ftp.h>
#include <wx/protocol/http.h>
#include <wx/sckaddr.h>
#include <wx/sstream.h>
#include <wx/uri.h>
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
    const wxURI uri{wxString(service)};
    Log(L"Экспорт на HTTP: " + service, LogLevelDebug);
    Log(L"Загружаемый файл: " + path, LogLevelDebug);

    std::ifstream file(WStringToString(path), std::ios::binary);
    if (!file)
    {
        Log(L"Не удалось открыть файл для загрузки.", LogLevelError);
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    wxMemoryBuffer body;
    body.AppendData(bytes.data(), bytes.size());

    wxHTTP http;
    http.SetMethod("POST");
    http.SetPostBuffer("text/xml;charset=utf-8", body);
    const unsigned short port = uri.HasPort() ? static_cast<unsigned short>(wxAtoi(uri.GetPort())) : 80;
    if (!http.Connect(uri.GetServer(), port))
    {
        Log(L"Не удалось соединиться с web-службой " + service, LogLevelError);
        return false;
    }
    const wxString requestPath = uri.GetPath().empty() ? wxString("/") : uri.GetPath();
    std::unique_ptr<wxInputStream> answerStream(http.GetInputStream(requestPath));
    // A status of 400 and above is the service refusing the request, as much a failure as a broken link.
    if (!answerStream || http.GetError() != wxPROTO_NOERR || http.GetResponse() >= 400)
    {
        const int code = http.GetError() != wxPROTO_NOERR ? static_cast<int>(http.GetError()) : http.GetResponse();
        Log(L"Не удалось загрузить данные. Код ошибки " + std::to_wstring(code), LogLevelError);
        return false;
    }
    wxStringOutputStream answerBytes(nullptr, wxConvUTF8);
    answerStream->Read(answerBytes);
    const wxString answer = answerBytes.GetString();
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

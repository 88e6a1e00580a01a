#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include <unistd.h>

#include <wx/msgdlg.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/tests/VTestFtpServer.h"
#include "baselib/platform/tests/VTestHttpServer.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VXmlMarkupCheck.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/net/ExportUpload.h"

namespace
{
// The Cyrillic word takes several bytes a letter in UTF-8, so comparing the received bytes with
// this text also shows a change of encoding on the way.
const char ExportXml[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gaps><gap km=\"12\">Зазор</gap></gaps>\n";
// A password that an address text would break and that must not reach the log.
const wchar_t Password[] = L"p@ss:w/rd";
// The folders of the test server: the root and the one the uploads go to.
const std::set<std::string> FtpFolders = {"/", "/exports"};

// An export file on disk that lives as long as the object. It has to outlive the upload call,
// which opens the file by its path, and its name is what the FTP tests look for on the server.
class ExportFile
{
public:
    ExportFile() : path(TemporaryScratchPath("tg-export-", "-" + std::to_string(std::rand()) + ".xml"))
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // whole text is on disk before a test uploads it. Binary mode keeps the line ends as they
        // are.
        std::ofstream(path, std::ios::binary) << ExportXml;
    }
    ~ExportFile() { std::filesystem::remove(path); }
    std::wstring Path() const { return StringToWString(path.string()); }
    std::string Name() const { return path.filename().string(); }
    std::filesystem::path path;
};

std::wstring Address(unsigned short port, const std::wstring& tail = L"")
{
    return L"127.0.0.1:" + std::to_wstring(port) + tail;
}

// Looks for the whole password and also for "p@ss", the part before its colon, which is what could
// be left if the password had been split as part of an address.
bool LogMentionsPassword(const VLogCapture& log)
{
    for (const std::wstring& text : log.Texts())
        if (text.find(Password) != std::wstring::npos || text.find(L"p@ss") != std::wstring::npos)
            return true;
    return false;
}

// A port on which nothing listens.
unsigned short ClosedPort()
{
    // The listener is local: its port number is read for the result, and the listener itself is
    // gone when the caller tries to connect.
    VLoopbackListener listener;
    return listener.Port();
}
} // namespace

// The blanks around the address must be trimmed before host and port are split. The folder is
// given without a slash; the upload puts one in front, so "exports" becomes "/exports", and the
// server lists the file as "exports/" plus its own name, without the local directories.
TEST(UploadFileFTP, StoresTheFileInTheFolderAndSaysSo)
{
    VLogCapture log;
    ExportFile file;
    VTestFtpServer server("exporter", WStringToString(Password), FtpFolders);
    // Has to exist before the upload, which opens its box with Show inside the call.
    VModalDialogRecorder recorder;
    EXPECT_TRUE(UploadFileFTP(file.Path(), L"  " + Address(server.Port()) + L" ", L"exports", L"exporter", Password,
                              VUploadMessages::Show));
    const auto files = server.Files();
    // An assertion that ends the test, because the at() below would throw for a missing name.
    ASSERT_EQ(files.count("exports/" + file.Name()), 1u);
    EXPECT_EQ(files.at("exports/" + file.Name()), ExportXml);
    ASSERT_EQ(recorder.GetDialogs().size(), 1u);
    EXPECT_EQ(recorder.GetDialogs()[0].message, wxString::FromUTF8("Файл успешно загружен."));
    EXPECT_EQ(recorder.GetDialogs()[0].title, wxString::FromUTF8("Информация"));
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Установлено соединение с ftp-сервером 127.0.0.1"));
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Файл успешно загружен."));
    EXPECT_FALSE(LogMentionsPassword(log));
}

// An empty folder still gets the leading slash, so the client changes to "/", and the file is
// stored under its bare name.
TEST(UploadFileFTP, AnEmptyFolderMeansTheRootFolder)
{
    ExportFile file;
    VTestFtpServer server("exporter", WStringToString(Password), FtpFolders);
    EXPECT_TRUE(UploadFileFTP(file.Path(), Address(server.Port()), L"", L"exporter", Password, VUploadMessages::Hide));
    EXPECT_EQ(server.Files().count(file.Name()), 1u);
}

TEST(UploadFileFTP, EachFailureIsLoggedAndShownOnlyWhenAsked)
{
    // Set explicitly, so that the result does not depend on the level another test left behind.
    VProgramLog::Instance().SetLevel(LogLevelInfo);
    ExportFile file;
    struct Case
    {
        const char* name;
        // Makes the server for its case and uploads to it with the given message mode. It is
        // called twice for a case, so it builds a new server every time.
        std::function<bool(VUploadMessages)> run;
        const wchar_t* logText;
        const char* boxText;
    };
    // Held outside the lambdas, which capture it by reference, so the server is still there when
    // the upload inside them runs.
    std::unique_ptr<VTestFtpServer> server;
    const Case cases[] = {
        {"wrong password",
         [&](VUploadMessages m)
         {
             // The server expects "other" while the upload sends Password. The FTP client logs in
             // as part of Connect, so a refused login is reported with the same texts as a server
             // that cannot be reached.
             server = std::make_unique<VTestFtpServer>("exporter", "other", FtpFolders);
             return UploadFileFTP(file.Path(), Address(server->Port()), L"exports", L"exporter", Password, m);
         },
         L"Не удалось соединиться с ftp сервером 127.0.0.1",
         "Не удалось соединиться с FTP сервером.\nФайл не загружен."},
        {"missing folder",
         [&](VUploadMessages m)
         {
             // "nowhere" is not among FtpFolders: the login succeeds and the change of folder
             // fails.
             server = std::make_unique<VTestFtpServer>("exporter", WStringToString(Password), FtpFolders);
             return UploadFileFTP(file.Path(), Address(server->Port()), L"nowhere", L"exporter", Password, m);
         },
         L"Не найден каталог на сервере", "Не найден каталог на сервере.\nФайл не загружен."},
        {"store refused",
         [&](VUploadMessages m)
         {
             server = std::make_unique<VTestFtpServer>("exporter", WStringToString(Password), FtpFolders);
             // Must come before the upload. Login and folder are accepted here, and the refusal
             // shows as a missing output stream, before the local file is opened.
             server->RefuseStore();
             return UploadFileFTP(file.Path(), Address(server->Port()), L"exports", L"exporter", Password, m);
         },
         L"Не удалось открыть выходной поток", "Не удалось открыть выходной поток.\nФайл не загружен."},
    };
    for (const Case& c : cases)
        for (const VUploadMessages messages : {VUploadMessages::Show, VUploadMessages::Hide})
        {
            SCOPED_TRACE(std::string(c.name) + (messages == VUploadMessages::Show ? " shown" : " hidden"));
            VLogCapture log;
            VModalDialogRecorder recorder;
            EXPECT_FALSE(c.run(messages));
            server.reset();
            EXPECT_TRUE(log.Has(LogLevelError, c.logText));
            EXPECT_FALSE(LogMentionsPassword(log));
            // The log line was checked above for both modes; only the box depends on the mode.
            if (messages == VUploadMessages::Hide)
            {
                EXPECT_TRUE(recorder.GetDialogs().empty());
                continue;
            }
            ASSERT_EQ(recorder.GetDialogs().size(), 1u);
            EXPECT_EQ(recorder.GetDialogs()[0].message, wxString::FromUTF8(c.boxText));
            EXPECT_EQ(recorder.GetDialogs()[0].title, wxString::FromUTF8("Ошибка"));
            // The style is a set of bits that also holds wxOK, so the icon is tested with a mask
            // and not by equality.
            EXPECT_TRUE(recorder.GetDialogs()[0].style & wxICON_WARNING);
        }
}

TEST(UploadFileFTP, ABlankServerOrNoServerListening)
{
    ExportFile file;
    VLogCapture log;
    // Three blanks trim to an empty address, and the upload returns before it makes a client. Even
    // Show then leads to no log line.
    EXPECT_FALSE(UploadFileFTP(file.Path(), L"   ", L"exports", L"exporter", Password, VUploadMessages::Show));
    // Checked before the next call, which does write to the same log.
    EXPECT_TRUE(log.Lines().empty());
    VModalDialogRecorder recorder;
    EXPECT_FALSE(UploadFileFTP(file.Path(), Address(ClosedPort()), L"", L"u", Password, VUploadMessages::Hide));
    EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось соединиться с ftp сервером 127.0.0.1"));
}

TEST(PostFileHTTP, PostsTheFileAndLogsTheServicesAnswer)
{
    VLogCapture log;
    // The line that names the uploaded file is written at debug level and is expected below.
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    ExportFile file;
    VTestHttpServer server(200, "<?xml version=\"1.0\"?><out>Принято 1 запись</out>");
    // Only the path of the address goes into the request: "/service/gaps?x=1#top" is requested as
    // "/service/gaps". The blanks at both ends are trimmed.
    EXPECT_TRUE(PostFileHTTP(file.Path(), L" http://" + Address(server.Port(), L"/service/gaps?x=1#top") + L" "));
    EXPECT_TRUE(server.RequestLine().starts_with("POST /service/gaps HTTP/1.")) << server.RequestLine();
    EXPECT_EQ(server.ContentType(), "text/xml;charset=utf-8");
    EXPECT_EQ(server.Body(), ExportXml);
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Ответ web-службы: Принято 1 запись"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Загружаемый файл: " + file.Path()));
    // Only EXPECT checks stand above, and they do not leave the test when they fail, so the level
    // is put back in that case too. An ASSERT before this line could skip it.
    VProgramLog::Instance().SetLevel(LogLevelInfo);
}

// A success status with an unknown or unreadable answer still counts as delivered, so the result
// is true although an error is logged. With false, SendExportFile would send the same file again
// by FTP.
TEST(PostFileHTTP, AnswersThatAreNotAnAcceptance)
{
    ExportFile file;
    struct Case
    {
        int status;
        const char* answer;
        bool result;
        int level;
        const wchar_t* logText;
    };
    // "ns:out" is not taken for "out", since names are compared whole, prefix included. For the
    // 500 the body does not matter: it is not read, and the status alone makes the post fail.
    const Case cases[] = {
        {200, "<r><Error>Неверный формат</Error></r>", false, LogLevelInfo, L"Ответ web-службы: Неверный формат"},
        {200, "<r><ErrorDesc>Нет доступа</ErrorDesc></r>", false, LogLevelInfo, L"Ответ web-службы: Нет доступа"},
        {200, "<r><ns:out>1</ns:out></r>", true, LogLevelError, L"Неопознанный формат ответа web-службы"},
        {200, "не XML", true, LogLevelError, L"Не удалось прочитать ответ web-службы"},
        {500, "<out>ok</out>", false, LogLevelError, L"Не удалось загрузить данные. Код ошибки "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        VLogCapture log;
        VTestHttpServer server(c.status, c.answer);
        EXPECT_EQ(PostFileHTTP(file.Path(), L"http://" + Address(server.Port(), L"/s")), c.result);
        // The client's own error number follows the refusal text.
        bool logged = false;
        for (const std::string& text : log.Texts(c.level))
            logged = logged || text.starts_with(WStringToUtf8(c.logText));
        EXPECT_TRUE(logged);
    }
}

namespace
{
// The answer <out>Принято</out> inside depth elements <a>.
std::string Nested(std::size_t depth)
{
    // With a depth of 2 the text is "<a><a><out>Принято</out></a></a>". The "out" element adds a
    // level of its own, so the whole nesting is depth + 1.
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += "<a>";
    text += "<out>Принято</out>";
    for (std::size_t i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// The answer's root with as many attributes as asked.
std::string WithAttributes(int count)
{
    // The attributes are numbered because XML forbids the same name twice in one element. A count
    // of 2 gives "<a n0='0' n1='1'>", a count of 0 a plain "<a>".
    std::string text = "<a";
    for (int i = 0; i < count; ++i)
        text += " n" + std::to_string(i) + "='" + std::to_string(i) + "'";
    return text + "><out>Принято</out></a>";
}
} // namespace

// A document's tree is built and freed one stack frame a level: an answer nested 200,000 deep would end the program.
// It is refused as an answer the client cannot read; one as deep as the limit is read.
TEST(PostFileHTTP, AnAnswerNestedDeeperThanAnyRealOneIsNotRead)
{
    ExportFile file;
    struct Case
    {
        std::size_t depth;
        int level;
        const wchar_t* logText;
    };
    // 255 outer elements and "out" make 256 levels, the deepest answer that is read; 256 make 257
    // levels, the first that is refused.
    const Case cases[] = {
        {255, LogLevelInfo, L"Ответ web-службы: Принято"},
        {256, LogLevelError, L"Не удалось прочитать ответ web-службы: вложенность элементов глубже 256"},
        {200000, LogLevelError, L"Не удалось прочитать ответ web-службы: вложенность элементов глубже 256"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        VLogCapture log;
        VTestHttpServer server(200, Nested(c.depth));
        // True for the refused depths as well: the status was 200, so the file was taken, and only
        // the answer remains unread.
        EXPECT_TRUE(PostFileHTTP(file.Path(), L"http://" + Address(server.Port(), L"/s")));
        EXPECT_TRUE(log.Has(c.level, c.logText));
    }
}

// The document compares each attribute of an element with those before it: an answer of 50,000 would take minutes,
// and so would 50,000 defaults its DOCTYPE declares, which the parser gives the element one by one.
TEST(PostFileHTTP, AnAnswerWithMoreAttributesThanAnyRealOneIsNotRead)
{
    ExportFile file;
    // Builds a DOCTYPE that declares n0 to n49999 with the default '1' for the element "a". The
    // element itself is written without attributes, so counting those in its tag would find none.
    std::string defaults = "<!DOCTYPE a [<!ATTLIST a";
    for (int i = 0; i < 50000; ++i)
        defaults += " n" + std::to_string(i) + " CDATA '1'";
    defaults += ">]>" + WithAttributes(0);
    // The first answer sits exactly at the limit and must be read; the other two must be turned
    // down before the document is built.
    const std::pair<std::string, std::wstring> cases[] = {
        {WithAttributes(MaxXmlAttributes), L"Ответ web-службы: Принято"},
        {WithAttributes(50000), L"Не удалось прочитать ответ web-службы: у элемента больше 500 атрибутов"},
        {defaults, L"Не удалось прочитать ответ web-службы: " + std::wstring(InternalSubsetFailure)},
    };
    for (const auto& [answer, logText] : cases)
    {
        // Cut to 40 characters, as a failure message would otherwise carry a document of 50,000
        // attributes.
        SCOPED_TRACE(answer.substr(0, 40));
        VLogCapture log;
        VTestHttpServer server(200, answer);
        EXPECT_TRUE(PostFileHTTP(file.Path(), L"http://" + Address(server.Port(), L"/s")));
        // The level follows from the expected text: an answer that was read is logged as
        // information, one that could not be read as an error.
        EXPECT_TRUE(log.Has(logText.starts_with(L"Ответ") ? LogLevelInfo : LogLevelError, logText));
    }
}

TEST(PostFileHTTP, NoAddressOrNoService)
{
    ExportFile file;
    VLogCapture log;
    EXPECT_FALSE(PostFileHTTP(file.Path(), L" "));
    // Checked before the second post, which logs its failed connection.
    EXPECT_TRUE(log.Lines().empty());
    const std::wstring closed = L"http://" + Address(ClosedPort(), L"/s");
    EXPECT_FALSE(PostFileHTTP(file.Path(), closed));
    EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось соединиться с web-службой " + closed));
}

// The new address "/final" has no host, so it is resolved against the address just used and leads
// back to the same test server. Its second answer then ends the chain.
TEST(PostFileHTTP, RedirectsAreFollowedWithTheFile)
{
    ExportFile file;
    struct Case
    {
        int status;
        const char* request;
        const char* body;
    };
    const Case cases[] = {
        {301, "POST /final HTTP/1.", ExportXml},
        {302, "POST /final HTTP/1.", ExportXml},
        {307, "POST /final HTTP/1.", ExportXml},
        {308, "POST /final HTTP/1.", ExportXml},
        // The service took the file and points at its answer.
        {303, "GET /final HTTP/1.", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        VLogCapture log;
        // The answers are listed in the order in which they are given: the redirect to the first
        // request, the acceptance to the second.
        VTestHttpServer server({{c.status, "", "/final"}, {200, "<out>Принято</out>", ""}});
        EXPECT_TRUE(PostFileHTTP(file.Path(), L"http://" + Address(server.Port(), L"/s")));
        const std::vector<VHttpRequest> requests = server.Requests();
        // The checks below index both requests, so a wrong number ends the test here, along with
        // the remaining cases.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].body, ExportXml);
        EXPECT_TRUE(requests[1].line.starts_with(c.request)) << requests[1].line;
        EXPECT_EQ(requests[1].body, c.body);
        EXPECT_TRUE(log.Has(LogLevelInfo, L"Ответ web-службы: Принято"));
    }
}

TEST(PostFileHTTP, ARedirectThatLeadsNowhereIsNoDelivery)
{
    ExportFile file;
    struct Case
    {
        const char* name;
        std::vector<VHttpAnswer> answers;
        const wchar_t* logText;
    };
    // Five redirects are followed, which makes six requests. The sixth answer is again a redirect
    // and meets the limit, so six answers are enough.
    const std::vector<VHttpAnswer> endless(6, VHttpAnswer{302, "", "/again"});
    // A 302 without a new address is not followed and ends the exchange; its status then fails the
    // check for success, and the "out" in its body is not looked at.
    const std::vector<Case> cases = {
        {"no new address", {{302, "<out>ok</out>", ""}}, L"Не удалось загрузить данные. Код ошибки 302"},
        {"too many redirects", endless, L"Не удалось загрузить данные: web-служба перенаправила запрос более 5 раз"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VLogCapture log;
        VTestHttpServer server(c.answers);
        EXPECT_FALSE(PostFileHTTP(file.Path(), L"http://" + Address(server.Port(), L"/s")));
        bool logged = false;
        for (const std::string& text : log.Texts(LogLevelError))
            logged = logged || text.starts_with(WStringToUtf8(c.logText));
        EXPECT_TRUE(logged);
    }
}

TEST(PostFileHTTP, AnHttpsAddressIsRefusedAndNothingIsSent)
{
    ExportFile file;
    // A bare listener: a connection attempt would be waiting on it, whatever was sent over it.
    VLoopbackListener service;
    const std::wstring address = L"https://" + Address(service.Port(), L"/s");
    VLogCapture log;
    // The leading blank is trimmed before the address is logged, so the expected line holds the
    // address without it.
    EXPECT_FALSE(PostFileHTTP(file.Path(), L" " + address));
    EXPECT_TRUE(log.Has(LogLevelError, L"Отправка по https не поддерживается: " + address));
    // The post has returned by now, so a connection it made would already be waiting. A negative
    // result means there was none.
    EXPECT_LT(service.Accept(0), 0) << "the file went in clear to the https address";
}

TEST(PostFileHTTP, ARedirectToAnHttpsOrOtherAddressIsRefusedAndNothingIsSentThere)
{
    ExportFile file;
    // One listener serves as the target of all the cases. It is checked after each case, so a
    // connection is blamed on the redirect that caused it.
    VLoopbackListener target;
    const std::string port = std::to_string(target.Port());
    struct Case
    {
        int status;
        std::string location;
        std::wstring logText;
    };
    // The scheme is compared in lower case, so "HTTPS" is refused like "https", while the log
    // keeps the spelling received. The 303 is refused too, although it would only fetch an answer.
    // The texts stop before the port, which the check in the loop adds.
    const std::vector<Case> cases = {
        {307, "https://127.0.0.1:" + port + "/s", L"Отправка по https не поддерживается: https://127.0.0.1:"},
        {308, "HTTPS://127.0.0.1:" + port + "/s", L"Отправка по https не поддерживается: HTTPS://127.0.0.1:"},
        {301, "https://127.0.0.1:" + port + "/s", L"Отправка по https не поддерживается: https://127.0.0.1:"},
        {303, "https://127.0.0.1:" + port + "/s", L"Отправка по https не поддерживается: https://127.0.0.1:"},
        {302, "ftp://127.0.0.1:" + port + "/s",
         L"Адрес web-службы должен начинаться с http:// или https://: ftp://127.0.0.1:"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.location);
        VLogCapture log;
        VTestHttpServer server({{c.status, "", c.location}});
        EXPECT_FALSE(PostFileHTTP(file.Path(), L"http://" + Address(server.Port(), L"/s")));
        // Just the first post arrived; the refused redirect did not make the client ask this
        // server again.
        EXPECT_EQ(server.Requests().size(), 1u);
        EXPECT_TRUE(log.Has(LogLevelError, c.logText + StringToWString(port) + L"/s"));
        EXPECT_LT(target.Accept(0), 0) << "the file went to the redirected address";
    }
}

TEST(PostFileHTTP, OnlyWebAddressesArePosted)
{
    ExportFile file;
    VLogCapture log;
    EXPECT_FALSE(PostFileHTTP(file.Path(), L"ftp://127.0.0.1/s"));
    EXPECT_TRUE(
        log.Has(LogLevelError, L"Адрес web-службы должен начинаться с http:// или https://: ftp://127.0.0.1/s"));
}

TEST(SendExportFile, TheFtpServerTakesTheFileWhenThePostFails)
{
    ExportFile file;
    {
        // The web service does answer, but with a redirect that names no new address. That counts
        // as a failed post and hands the file to FTP.
        VTestHttpServer web({{302, "", ""}});
        VTestFtpServer ftp("exporter", WStringToString(Password), FtpFolders);
        EXPECT_TRUE(SendExportFile(file.Path(), L"http://" + Address(web.Port(), L"/s"), Address(ftp.Port()),
                                   L"exports", L"exporter", Password, VUploadMessages::Hide));
        EXPECT_EQ(ftp.Files().count("exports/" + file.Name()), 1u);
    }
    {
        // An https address is refused without sending: the file goes by FTP.
        VLoopbackListener web;
        VTestFtpServer ftp("exporter", WStringToString(Password), FtpFolders);
        EXPECT_TRUE(SendExportFile(file.Path(), L"https://" + Address(web.Port(), L"/s"), Address(ftp.Port()),
                                   L"exports", L"exporter", Password, VUploadMessages::Hide));
        EXPECT_EQ(ftp.Files().count("exports/" + file.Name()), 1u);
        EXPECT_LT(web.Accept(0), 0);
    }
    {
        // Without a web address the file goes by FTP at once.
        VTestFtpServer ftp("exporter", WStringToString(Password), FtpFolders);
        // The empty web address makes the post return false without a log line, and the empty
        // folder stores the file in the root.
        EXPECT_TRUE(
            SendExportFile(file.Path(), L"", Address(ftp.Port()), L"", L"exporter", Password, VUploadMessages::Hide));
        EXPECT_EQ(ftp.Files().count(file.Name()), 1u);
    }
    // Delivered by the post: the FTP server is not tried.
    VTestHttpServer web(200, "<out>Принято</out>");
    // Only listens and does not speak FTP: an upload tried here would show as a waiting
    // connection.
    VLoopbackListener ftp;
    VModalDialogRecorder recorder;
    EXPECT_TRUE(SendExportFile(file.Path(), L"http://" + Address(web.Port(), L"/s"), Address(ftp.Port()), L"",
                               L"exporter", Password, VUploadMessages::Show));
    EXPECT_LT(ftp.Accept(0), 0);
    // Even with Show there is no box, because the message mode is handed to the FTP upload alone.
    EXPECT_TRUE(recorder.GetDialogs().empty());
}

TEST(FindXmlNodeByName, DepthFirstWithTheNodeItselfFirst)
{
    wxXmlDocument document;
    // The first "c" lies inside "b", ahead of the "c" directly under the root. A search level by
    // level would find "2" first; depth first finds "1".
    wxStringInputStream input("<a><b><c>1</c></b><c>2</c><x:c>3</x:c></a>");
    ASSERT_TRUE(document.Load(input));
    EXPECT_EQ(FindXmlNodeByName(document.GetRoot(), L"a"), document.GetRoot());
    wxXmlNode* c = FindXmlNodeByName(document.GetRoot(), L"c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetNodeContent(), "1");
    // A prefix is part of the name, so "x:c" has to be asked for in full.
    EXPECT_EQ(FindXmlNodeByName(document.GetRoot(), L"x:c")->GetNodeContent(), "3");
    // Names are case-sensitive, and a search without a match gives null.
    EXPECT_EQ(FindXmlNodeByName(document.GetRoot(), L"C"), nullptr);
}

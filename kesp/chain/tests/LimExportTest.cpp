// The speed-limit export list: packages sent to a small web service and a small FTP server on loopback, with what
// arrived there, the statuses of the rows and the export log of the section folder.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/tests/HostileXml.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/tests/VTestFtpServer.h"
#include "baselib/platform/tests/VTestHttpServer.h"
#include "baselib/strlib/Strings.h"
#include "calclib/options/VExportOptions.h"
#include "kesp/chain/UploadClients.h"
#include "kesp/chain/VKespLimExportList.h"
#include "kesp/chain/tests/RideFrames.h"

namespace
{
// An overstep with fixed values except the metre, so two of them in one test have different places
// and descriptions. The speeds 120/80 are cut to 60/40.
class RestrictingOverstep : public VBasicOverstep
{
public:
    explicit RestrictingOverstep(float metre)
    {
        kind = 1;
        // Kilometre 12 is fixed, so a package made with metre 100 has "12KM 100M" in its uploaded
        // file name.
        wayCoord = VWayCoord(12, metre);
        value = 1560;
        length = 8;
        degree = 3;
        speeds = VSpeeds(120, 80);
        restrictionSpeeds = VSpeeds(60, 40);
    }
};

// The binary mode keeps line ends and a possible byte order mark as they are on disk. A file that
// cannot be opened gives an empty string and no error, so a later search for a log line is what
// fails.
std::string Read(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The line of hyphens that the log holds at debug level. It is 58 long, and the tests look for it
// whole.
const std::string Hyphens(58, '-');

// The export options are one instance for the whole program, so both SetUp and TearDown put the
// defaults back and no test sees another's addresses. The folder is declared before the list:
// members are destroyed in reverse order, so the folder outlives the list that writes its log
// there.
class LimExport : public ::testing::Test
{
protected:
    // Besides gtest, the tests that loop over cases call this by hand. Such a call renews the
    // options but keeps the same list and the same folder, so those loops also clear the packages
    // and delete the log themselves.
    void SetUp() override
    {
        ResetDetectOptions();
        VExportOptions::Instance().SetDefaults();
        VExportOptions::SetInitialized();
        // Never the defaults: every address of a test is on loopback or empty.
        Set(L"REALTIME_HTTP_ADDRESS", L"");
        Set(L"REALTIME_FTP_ADDRESS", L"");
        Set(L"REALTIME_FTP_USER", L"grk");
        // The colon and the @ are separators in a URL with a login, so the password would be cut
        // if it were ever joined into one and split again. The test servers are built with the
        // same user and password.
        Set(L"REALTIME_FTP_PASSWORD", L"pa:ss@word");
        Set(L"REALTIME_FTP_DIRECTORY", L"exports");
        list.SetExportFolder(section.Wide());
    }
    void TearDown() override
    {
        // The wait comes first, because a test that stopped at a fatal check can leave the worker
        // running. The options must not be reset, nor the members destroyed, under a running
        // export.
        list.WaitExport();
        VExportOptions::Instance().SetDefaults();
    }
    static void Set(const wchar_t* key, const std::wstring& value)
    {
        VExportOptions::Instance().GetVar(key).SetValue(value);
    }
    void UseWeb(const VTestHttpServer& web)
    {
        Set(L"REALTIME_HTTP_ADDRESS", L"127.0.0.1:" + std::to_wstring(web.Port()) + L"/services/GRK?x=1");
    }
    // The option holds the host only. The port of the test server goes to the list directly, so
    // this must be called on the same list that exports.
    void UseFtp(const VTestFtpServer& ftp)
    {
        Set(L"REALTIME_FTP_ADDRESS", L"127.0.0.1");
        list.SetFtpPort(ftp.Port());
    }
    // Each call makes a new overstep, so packages share nothing. The codes 11000 and 2 become the
    // text "11000-2" in the first column and in the file name. Coordinates are left at their
    // defaults for a test to set.
    VOverstepPackage Package(float metre)
    {
        VOverstepPackage package;
        package.created = VDateTime(2026, 5, 4, 3, 2, 1);
        package.rideTime = package.created;
        package.directionCode = L"11000";
        package.pathText = L"2";
        package.overstep = boost::make_shared<RestrictingOverstep>(metre);
        return package;
    }
    // Exports the rows and waits for the worker.
    void Export(std::vector<std::size_t> rows)
    {
        // A fatal check ends only this helper, not the test that called it: the test goes on to
        // its own checks, which then show statuses and a log without the export.
        ASSERT_TRUE(list.StartExport(std::move(rows)));
        list.WaitExport();
    }
    // Read this after WaitExport, as Export does, or the worker may still be adding lines.
    std::string ExportLog() const { return Read(section.Path() / "export.log"); }
    static std::string Utf8(const std::wstring& text) { return WStringToUtf8(text); }

    TempFolder section;
    VKespLimExportList list;
};
} // namespace

// Both destinations are set, and the answer code 0 from the web service ends the row there. The
// FTP server is up and reachable, so its empty command list shows that it was passed over and not
// that it failed.
TEST_F(LimExport, TheWebServiceTakesThePackageAndTheFtpServerIsNotAsked)
{
    VTestHttpServer web(200, "<answer><code>0</code></answer>");
    VTestFtpServer ftp("grk", "pa:ss@word", {"/exports"});
    UseWeb(web);
    UseFtp(ftp);
    // The package is kept in a variable because its own XML text is later compared with the body
    // the server received.
    const VOverstepPackage package = Package(100);
    list.AddPackage(package);
    Export({0});

    EXPECT_EQ(list.GetStatus(0), VOverstepPackage::ExportedWeb);
    // Column 5 is the status text and must agree with the number from GetStatus.
    EXPECT_EQ(list.GetRowTexts(0)[5], L"Экспортировано (web)");
    const auto requests = web.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The query ?x=1 of the configured address is not sent: the request line ends the path at
    // /services/GRK.
    EXPECT_EQ(requests[0].line, "POST /services/GRK HTTP/1.0");
    EXPECT_EQ(requests[0].contentType, "text/xml;charset=utf-8");
    EXPECT_EQ(requests[0].body, Utf8(package.WriteOverstepXmlPackage()));
    EXPECT_TRUE(ftp.Commands().empty());

    const std::string log = ExportLog();
    EXPECT_NE(log.compare(0, 3, "\xEF\xBB\xBF"), 0) << "no byte order mark";
    // Every text is searched for anywhere in the log, so this checks presence and level marks but
    // not the order of the lines.
    for (const std::string& line :
         {Utf8(L"[  3| info]  Экспорт отступления " + package.overstep->GetDescription()),
          Utf8(L"Загрузка отступления на web-службу http://127.0.0.1:" + std::to_wstring(web.Port()) +
               L"/services/GRK?x=1"),
          Utf8(L"[  3| info]  Отступление экспортировано через web-службу"), "[  4|debug]  " + Hyphens})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(LimExport, WithoutAWebAddressThePackageGoesToTheFtpServerWhereverItsPassiveReplyPoints)
{
    // The passive reply names another loopback address: the data still go to the server of the control connection.
    VTestFtpServer ftp("grk", "pa:ss@word", {"/exports"}, "127,0,0,2");
    UseFtp(ftp);
    VOverstepPackage package = Package(100);
    // A way text that would lead the file into another folder of the server.
    package.pathText = L"2/../../etc";
    list.AddPackage(package);
    // The capture has to exist before the export starts, since it is to hold what the program log
    // receives during the run.
    VLogCapture programLog;
    Export({0});

    EXPECT_EQ(list.GetStatus(0), VOverstepPackage::ExportedFtp);
    const auto files = ftp.Files();
    ASSERT_EQ(files.size(), 1u);
    // The prefix "exports/" takes positions 0 to 7, so the search from 8 finds only a slash that
    // came from the file name itself.
    EXPECT_EQ(files.begin()->first.find('/', 8), std::string::npos) << files.begin()->first;
    // A reverse search limited to position 0 is a test for the beginning of the string. Each slash
    // of the way text has become an underscore: 2/../../etc gives 2_.._.._etc, and the dots left
    // over no longer name a folder.
    EXPECT_EQ(files.begin()->first.rfind("exports/11000-2_.._.._etc 12KM 100M ", 0), 0u) << files.begin()->first;
    EXPECT_EQ(files.begin()->second, Utf8(package.WriteOverstepXmlPackage()));
    const std::string log = ExportLog();
    for (const std::wstring& line :
         {std::wstring(L"Загрузка на веб-службу не возможна - не указан адрес"),
          std::wstring(L"Загрузка отступления на ftp-сервер 127.0.0.1: имя пользователя grk; папка exports"),
          std::wstring(L"Установлено соединение с ftp-сервером 127.0.0.1"), std::wstring(L"Файл успешно загружен"),
          std::wstring(L"Отступление загружено на ftp-сервер")})
        EXPECT_NE(log.find(Utf8(line)), std::string::npos) << Utf8(line);
    EXPECT_EQ(log.find("pa:ss@word"), std::string::npos) << "the password is never logged";
    EXPECT_TRUE(programLog.Has(LogLevelInfo, L"Файл успешно загружен"));
    EXPECT_FALSE(programLog.Has(LogLevelInfo, L"Экспорт отступления " + package.overstep->GetDescription()))
        << "the first line goes to the export log only";
}

// The status 200 alone does not count as success: the body must parse. After one such answer the
// web step is skipped for the later rows of the run, and both rows go to FTP.
TEST_F(LimExport, AnAnswerThatIsNoXmlFailsTheWebForTheRestOfTheRun)
{
    VTestHttpServer web(200, "busy");
    VTestFtpServer ftp("grk", "pa:ss@word", {"/exports"});
    UseWeb(web);
    UseFtp(ftp);
    list.AddPackage(Package(100));
    list.AddPackage(Package(200));
    // The rows are handed over in descending order on purpose. The last check shows that the
    // worker still takes row 0, the one of metre 100, before row 1.
    Export({1, 0});

    // One request for two rows: the second row never reached the web service.
    EXPECT_EQ(web.Requests().size(), 1u);
    EXPECT_EQ(ftp.Files().size(), 2u);
    EXPECT_EQ(list.GetStatus(0), VOverstepPackage::ExportedFtp);
    EXPECT_EQ(list.GetStatus(1), VOverstepPackage::ExportedFtp);
    const std::string log = ExportLog();
    EXPECT_NE(log.find(Utf8(L"Не удалось получить ответ web-службы (некорректный ответ): 127.0.0.1:")),
              std::string::npos);
    EXPECT_NE(log.find(Utf8(L"Загрузка отступления на web-службу пропущена по результатам предыдущих операций")),
              std::string::npos);
    // The packages here are made anew just for their descriptions, which differ by the metre.
    EXPECT_LT(log.find(Utf8(Package(100).overstep->GetDescription())),
              log.find(Utf8(Package(200).overstep->GetDescription())))
        << "rows in ascending order";
}

// The service's answer: refused with the markup check's message, or read at once. The client takes 1 MiB at most:
// a longer answer (the UTF-16 ones) is refused before any parser sees it.
TEST_F(LimExport, HostileAnswersAreRefusedOrReadInOnePass)
{
    constexpr std::size_t MaxAnswer = std::size_t{1} << 20;
    // The size given to the maker stays 256 bytes under the limit, to leave room for the markup
    // around the filling. A document that takes two bytes per character still passes the limit,
    // which gives the first of the outcomes below.
    for (const VHostileXml& answer : HostileXmlDocuments("answer", "code", "", MaxAnswer - 256))
    {
        SCOPED_TRACE(answer.name);
        // TearDown waits for the worker of the previous round, so the log can be deleted and the
        // packages cleared after it. Without the deletion, a message from an earlier document
        // would satisfy the search for this one.
        TearDown();
        SetUp();
        // Removing a file that does not exist is no error, which is the case in the first round.
        std::filesystem::remove(section.Path() / "export.log");
        VTestHttpServer web(200, answer.bytes);
        UseWeb(web);
        list.ClearPackages();
        list.AddPackage(Package(100));
        Export({0});
        const std::string log = ExportLog();
        // There are three outcomes. A body over the limit is reported as no answer, a document
        // with no expected failure is read and its row is exported, and the others are logged as
        // an incorrect answer. No FTP address is set, so a refused answer cannot end in an upload
        // there.
        if (answer.bytes.size() > MaxAnswer)
            EXPECT_NE(log.find(Utf8(L"Не удалось получить ответ web-службы: http")), std::string::npos) << log;
        else if (answer.failure.empty())
            EXPECT_EQ(list.GetStatus(0), VOverstepPackage::ExportedWeb);
        else
            EXPECT_NE(log.find(Utf8(L"(некорректный ответ)")), std::string::npos);
        // Within the limit the log must also hold the parser's own message. For a document that is
        // read normally the expected text is empty, and a search for an empty string succeeds at
        // position 0.
        if (answer.bytes.size() <= MaxAnswer)
        {
            EXPECT_NE(log.find(Utf8(answer.failure)), std::string::npos) << log;
        }
    }
}

// Each case sets up the two steps anew and checks the final status with one line of the log. The
// FTP step runs when the web step did not succeed, so a web refusal with a working FTP server
// still ends as ExportedFtp.
TEST_F(LimExport, OutcomesOfTheWebAndFtpSteps)
{
    struct Case
    {
        const char* name;
        std::string webAnswer; // empty: no web address
        bool ftpServer;        // false: no server behind the FTP address
        bool https;            // the web address given as https
        std::int32_t status;
        std::wstring logLine;
    };
    // The code is read like a number with leading blanks skipped and a tail ignored, so " 0x"
    // counts as 0 and means success. Of two description elements the last one is logged: "a" is
    // dropped and "занято" is shown. An answer without a code element is treated as code 1 with a
    // text of the program's own. With no web address and no FTP server the row ends as Failed.
    const std::vector<Case> cases = {
        {"a refusal code", "<r><code>5</code><description>a</description><description>занято</description></r>", true,
         false, VOverstepPackage::ExportedFtp, L"Отступление не экспортировано через web-службу: код 5 (занято)"},
        {"a code with blanks and a tail", "<r><code> 0x</code></r>", true, false, VOverstepPackage::ExportedWeb,
         L"Отступление экспортировано через web-службу"},
        {"no code element", "<r><other>0</other></r>", true, false, VOverstepPackage::ExportedFtp,
         L"код 1 (Не удалось получить корректный ответ web-службы)"},
        {"no FTP server", "", false, false, VOverstepPackage::Failed,
         L"Не удалось соединиться с ftp-сервером 127.0.0.1"},
        {"an https address stays as it is and is not sent in clear", "<r><code>0</code></r>", true, true,
         VOverstepPackage::ExportedFtp, L"Отправка по https не поддерживается: https://127.0.0.1:"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::filesystem::remove(section.Path() / "export.log");
        // The web server runs in every case, but its address is set only when the case has an
        // answer for it.
        VTestHttpServer web(200, c.webAnswer);
        VTestFtpServer ftp("grk", "pa:ss@word", {"/exports"});
        if (!c.webAnswer.empty())
            Set(L"REALTIME_HTTP_ADDRESS", std::wstring(c.https ? L"https" : L"http") + L"://127.0.0.1:" +
                                              std::to_wstring(web.Port()) + L"/services/GRK");
        Set(L"REALTIME_FTP_ADDRESS", L"127.0.0.1");
        if (c.ftpServer)
            list.SetFtpPort(ftp.Port());
        else
        {
            // A port that was free a moment ago and has no server now.
            const unsigned short closed = VLoopbackListener().Port();
            list.SetFtpPort(closed);
        }
        list.ClearPackages();
        list.AddPackage(Package(100));
        Export({0});
        EXPECT_EQ(list.GetStatus(0), c.status);
        // The expected text may be part of a line, as in the https case, where the port follows
        // the last colon.
        EXPECT_NE(ExportLog().find(Utf8(c.logLine)), std::string::npos) << Utf8(c.logLine);
        // The https address names the port of the plain test server, so an attempt to send the
        // package unencrypted would show up in its requests.
        if (c.https)
        {
            EXPECT_TRUE(web.Requests().empty());
        }
    }
}

// A failed connection is remembered for the run, as a failed web step is. The second row gets
// Failed without a new attempt, and the log line about the skipped upload is the sign of that.
TEST_F(LimExport, AnFtpServerThatCannotBeReachedIsNotTriedAgainInTheRun)
{
    Set(L"REALTIME_FTP_ADDRESS", L"127.0.0.1");
    list.SetFtpPort(VLoopbackListener().Port());
    list.AddPackage(Package(100));
    list.AddPackage(Package(200));
    Export({0, 1});
    EXPECT_EQ(list.GetStatus(0), VOverstepPackage::Failed);
    EXPECT_EQ(list.GetStatus(1), VOverstepPackage::Failed);
    const std::string log = ExportLog();
    EXPECT_NE(log.find(Utf8(L"Загрузка отступления на ftp-сервер пропущена по результатам предыдущих операций")),
              std::string::npos);
}

TEST_F(LimExport, AMissingFtpOptionDisablesTheUploadAndTheLogGrowsRunByRun)
{
    Set(L"REALTIME_FTP_ADDRESS", L"127.0.0.1");
    // An empty folder option counts as missing. The upload is then not tried at all, so the status
    // is UploadDisabled and not Failed, although the address is set.
    Set(L"REALTIME_FTP_DIRECTORY", L"");
    list.AddPackage(Package(100));
    Export({0});
    EXPECT_EQ(list.GetStatus(0), VOverstepPackage::UploadDisabled);
    EXPECT_EQ(list.GetRowTexts(0)[5], L"Загрузка отключена");
    // A row that already has a final status can be exported again, and its second run adds to the
    // same log file.
    Export({0});
    const std::string log = ExportLog();
    const std::string message = Utf8(L"Загрузка на ftp-сервер не возможна - не указана папка назначения");
    const std::size_t first = log.find(message);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find(message, first + 1), std::string::npos) << "the second run is appended";
    // The search starts at the second message, so the hyphens it finds were written in the second
    // run.
    EXPECT_NE(log.find(Hyphens, log.find(message, first + 1)), std::string::npos);
}

// With an empty list of rows StartExport returns false and starts nothing, so there is no worker
// to wait for and not even an empty log file is created.
TEST_F(LimExport, NoRowGivenChangesNothing)
{
    list.AddPackage(Package(100));
    EXPECT_FALSE(list.StartExport({}));
    EXPECT_EQ(list.GetStatus(0), VOverstepPackage::NotExported);
    EXPECT_FALSE(std::filesystem::exists(section.Path() / "export.log"));
}

TEST_F(LimExport, RowsShowThePackage)
{
    VOverstepPackage package = Package(100);
    package.latitude = 55.5;
    package.longitude = 37.25;
    list.AddPackage(package);
    // The columns are way, description, time, latitude, longitude and status. Coordinates have six
    // decimals, so 55.5 is shown as 55.500000.
    const auto row = list.GetRowTexts(0);
    EXPECT_EQ(row[0], L"11000-2");
    EXPECT_EQ(row[1], package.overstep->GetDescription());
    EXPECT_EQ(row[2], L"2026-05-04 03:02:01");
    EXPECT_EQ(row[3], L"55.500000");
    EXPECT_EQ(row[4], L"37.250000");
    EXPECT_EQ(row[5], L"Не экспортировалось");
    list.ClearPackages();
    EXPECT_EQ(list.GetCount(), 0u);
}

// The connection succeeds, because the system completes it from the listener's backlog, and it is
// the wait for the answer that must end. The limit here is 300 ms, and the bound of 3 s leaves
// room for a slow machine.
TEST(UploadClients, APostToAServiceThatNeverAnswersEndsAtTheTimeLimit)
{
    VLoopbackListener silent; // accepts into its backlog and never answers
    VHttpAddress address;
    ASSERT_TRUE(ParseHttpAddress("http://127.0.0.1:" + std::to_string(silent.Port()) + "/x", address));
    std::string answer;
    const auto started = std::chrono::steady_clock::now();
    // The number before the time limit is the largest answer taken, 1 MiB.
    EXPECT_EQ(PostHttp(address, "text/xml", "<a/>", answer, 1 << 20, std::chrono::milliseconds(300)),
              VHttpPostResult::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

TEST(UploadClients, HttpAddresses)
{
    struct Case
    {
        std::string text;
        bool ok;
        std::string host, port, path;
    };
    // A missing port becomes 80 and a missing path becomes "/". The query and the fragment are cut
    // off, and the brackets of an IPv6 address are not part of the host. Refused are a second
    // scheme inside the address, port 0, another scheme, and a line break, which would otherwise
    // put a header of its own into the request.
    const std::vector<Case> cases = {
        {"http://host:7080/services/GRK?q=1#f", true, "host", "7080", "/services/GRK"},
        {"http://host", true, "host", "80", "/"},
        {"http://[::1]:81/a", true, "::1", "81", "/a"},
        {"http://https://host/x", false, "", "", ""},
        {"http://host:0/", false, "", "", ""},
        {"ftp://host/", false, "", "", ""},
        {"http://host\r\nX: y/", false, "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        VHttpAddress parts;
        ASSERT_EQ(ParseHttpAddress(c.text, parts), c.ok);
        // The parts are compared only for an accepted address, so the empty strings of the refused
        // cases are placeholders.
        if (c.ok)
        {
            EXPECT_EQ(parts.host, c.host);
            EXPECT_EQ(parts.port, c.port);
            EXPECT_EQ(parts.path, c.path);
        }
    }
}

// FTP commands end at a line break, so a name that contains one would carry a second command, here
// DELE. OpenUpload has to refuse the name before anything is sent.
TEST(UploadClients, AnFtpArgumentWithALineBreakIsNeverSent)
{
    VTestFtpServer ftp("grk", "pw", {"/exports"});
    VFtpSession session;
    ASSERT_TRUE(session.Connect("127.0.0.1", ftp.Port(), "grk", "pw"));
    EXPECT_TRUE(session.ChangeFolder("/exports"));
    EXPECT_FALSE(session.OpenUpload("a.xml\r\nDELE b.xml"));
    // The session is closed before the server's list of received commands is read.
    session.Close();
    for (const std::string& command : ftp.Commands())
        EXPECT_EQ(command.find("DELE"), std::string::npos);
}

// StartExport hands the rows to the worker and returns, so the silent service delays the worker
// alone.
TEST_F(LimExport, AServiceThatNeverAnswersHoldsUpTheWorkerForOneTimeLimitAndNeverTheCaller)
{
    VLoopbackListener silent; // accepts into its backlog and never answers
    Set(L"REALTIME_HTTP_ADDRESS", L"http://127.0.0.1:" + std::to_wstring(silent.Port()) + L"/services/GRK");
    list.AddPackage(Package(100));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(list.StartExport({0}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    // The first export is still waiting for its answer here, so a second start is refused and not
    // queued.
    EXPECT_FALSE(list.StartExport({0})) << "one export at a time";
    list.WaitExport();
    const auto took = std::chrono::steady_clock::now() - started;
    // Taking at least one limit shows that the worker really waited, and taking less than two
    // shows that it did not try the request again.
    EXPECT_GE(took, UploadStepLimit);
    EXPECT_LT(took, UploadStepLimit * 2);
    EXPECT_EQ(list.GetStatus(0), VOverstepPackage::UploadDisabled) << "no answer, and no FTP address";
    EXPECT_NE(ExportLog().find(Utf8(L"Не удалось получить ответ web-службы: http://127.0.0.1:")), std::string::npos);
}

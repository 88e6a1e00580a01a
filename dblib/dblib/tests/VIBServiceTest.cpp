/*
 * Runs the service helpers for version query, backup, validation and temporary shutdown against a
 * real Firebird server. Apart from the version queries, a test attaches a VIBService with the
 * fixture's settings, lets one helper work on a scratch database and then ends the session. The
 * helper asks a callback for its progress display, so a test can count what the display received
 * or make it interfere between shutdown and validation. Whether the database came back is read
 * separately through DatabaseShutdownMode, where 0 means online and 1 shut down.
 */
#include "dblib/dblib/VIBService.h"

#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBServiceRun.h"
#include "dblib/dblib/tests/ProgramEndPassed.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "dblib/dblib/tests/VRecordingProgress.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace
{
class ServiceManager : public DbTest
{
};

// A display that fails at its first refresh after the database was shut down.
class VFailingProgress : public VRecordingProgress
{
public:
    using VRecordingProgress::VRecordingProgress;
    void Update() override
    {
        // The first call raises the count to 1 and passes, the second raises it to 2 and throws.
        // This relies on exactly one refresh before the shutdown: with another one added there,
        // the exception would come while the database is still online and the test would pass
        // without proving anything.
        if (++updates > 1)
            throw std::runtime_error("the display failed");
    }

private:
    int updates = 0;
};

// A display through which the bound of the program's end passes at its first refresh after the database was shut
// down, just before the validation starts.
class VEndingProgress : public VRecordingProgress
{
public:
    using VRecordingProgress::VRecordingProgress;
    void Update() override
    {
        // Compared with == so that later refreshes do not build the object again.
        if (++updates == 2)
            end.emplace();
    }

private:
    int updates = 0;
    // Empty until the second refresh, because constructing the object is what makes the bound
    // pass; it then lives as long as the display.
    std::optional<VProgramEndPassed> end;
};
} // namespace

TEST_F(ServiceManager, ServerVersionIsAskedThroughTheServiceManager)
{
    const std::wstring version = GetServerVersion("localhost");
    EXPECT_NE(version.find(L"Firebird 3"), std::wstring::npos) << WStringToString(version);
    EXPECT_EQ(CheckServerVersion("localhost"), SV_FIREBIRD_3);
    // Port 1 stands for a server that cannot be reached. The failure comes back as a text in place
    // of the version, not as an exception.
    EXPECT_EQ(GetServerVersion("127.0.0.1/1"), L"не удалось соединиться");
    EXPECT_FALSE(GetClientVersion().empty());
    VIBService idle;
    EXPECT_NO_THROW(idle.Detach());
}

TEST_F(ServiceManager, BackupWritesAFirebird3BackupFile)
{
    const std::string backup = ScratchFilePath(settings, "dblib-backup.fbk");
    // The counters live outside the display, since the helper owns the display through a
    // unique_ptr and the results are checked after it has returned.
    int positions = 0;
    int closed = 0;
    VIBService service;
    service.Attach(settings.server, settings.user, settings.password);
    VLogCapture log;
    ServiceBackupDatabase(service, Scratch().Path(), backup,
                          [&](int bars, const wchar_t* title, VProgressCancel cancel)
                          {
                              EXPECT_EQ(bars, 1);
                              EXPECT_EQ(std::wstring(title), L"Резервное копирование БД");
                              EXPECT_EQ(cancel, VProgressCancel::Disabled);
                              return std::make_unique<VRecordingProgress>(positions, closed);
                          });
    service.Detach();
    EXPECT_EQ(closed, 1);
    EXPECT_GT(positions, 0);
    const auto lines = log.Texts(4);
    // ASSERT leaves the test here on an empty log, as back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Завершение операции");
    EXPECT_EQ(GetBackupFileVersion(backup), 3);

    // With an error code, remove reports a failed deletion without throwing, so cleaning up cannot
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove(backup, ignored);
}

TEST_F(ServiceManager, ValidationOfASoundDatabaseReportsNothing)
{
    // Both modes use the same database, so the second pass also needs the first to have left it
    // reachable.
    const VScratchDatabase checked("dblib-validate");
    for (const auto mode : {VValidationShutdown::ShutDownAndBringOnline, VValidationShutdown::KeepOnline})
    {
        VIBService service;
        service.Attach(settings.server, settings.user, settings.password);
        std::string report;
        int positions = 0;
        int closed = 0;
        ServiceValidateDatabase(service, checked.Path(), report, mode,
                                [&](int bars, const wchar_t* title, VProgressCancel cancel)
                                {
                                    EXPECT_EQ(bars, 1);
                                    EXPECT_EQ(std::wstring(title), L"Проверка БД");
                                    EXPECT_EQ(cancel, VProgressCancel::Disabled);
                                    return std::make_unique<VRecordingProgress>(positions, closed);
                                });
        service.Detach();
        EXPECT_EQ(report, "");
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(positions, 0) << "the validation leaves the bar where it is";
    }
    EXPECT_EQ(DatabaseShutdownMode(settings, checked.Path()), 0) << "the database is online again";
}

TEST_F(ServiceManager, TheWorkFindsTheDatabaseShutDownAndItIsOnlineAgainHoweverTheWorkEnds)
{
    const VScratchDatabase database("dblib-shutdown");
    VIBService service;
    service.Attach(settings.server, settings.user, settings.password);
    // Neither of the modes compared below: if the work were never called, the value would stay -1
    // and the check for 1 would fail.
    std::int64_t during = -1;
    RunWhileShutDown(service, database.Path(), [&] { during = DatabaseShutdownMode(settings, database.Path()); });
    EXPECT_EQ(during, 1);
    EXPECT_EQ(DatabaseShutdownMode(settings, database.Path()), 0);
    // The exception of the work has to reach the caller, and only after it has passed through is
    // the mode checked again.
    EXPECT_THROW(RunWhileShutDown(service, database.Path(), [] { throw std::runtime_error("сбой работы"); }),
                 std::runtime_error);
    EXPECT_EQ(DatabaseShutdownMode(settings, database.Path()), 0);
    service.Detach();
}

// A validation whose display fails, or through which the bound of the program's end passes as it starts (the reading
// of its output stops at its next query), ends with what stopped it, and the database shut down for it is online
// again.
TEST_F(ServiceManager, ValidationThatFailsOrMeetsTheProgramsEndStillBringsTheDatabaseOnline)
{
    struct Case
    {
        const char* name;
        // Takes the counters by reference, so the display made inside the helper writes to the
        // variables of the current pass.
        std::function<std::unique_ptr<VProgressInterface>(int& positions, int& closed)> display;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"failing display", [](int& positions, int& closed)
         { return std::make_unique<VFailingProgress>(positions, closed); }, "the display failed"},
        {"program's end", [](int& positions, int& closed)
         { return std::make_unique<VEndingProgress>(positions, closed); },
         "Обслуживание БД прервано: программа завершается."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const VScratchDatabase checked("dblib-validate-fails");
        int positions = 0;
        int closed = 0;
        VIBService service;
        service.Attach(settings.server, settings.user, settings.password);
        std::string report;
        try
        {
            ServiceValidateDatabase(service, checked.Path(), report, VValidationShutdown::ShutDownAndBringOnline,
                                    [&](int, const wchar_t*, VProgressCancel) { return test.display(positions, closed); });
            // Unlike FAIL, this records the failure without leaving the test, so the session is
            // still closed, the mode still checked and the next case still run.
            ADD_FAILURE() << "the validation went through";
        }
        catch (const std::exception& error)
        {
            EXPECT_NE(std::string(error.what()).find(test.error), std::string::npos) << error.what();
        }
        service.Close();
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(DatabaseShutdownMode(settings, checked.Path()), 0);
    }
}

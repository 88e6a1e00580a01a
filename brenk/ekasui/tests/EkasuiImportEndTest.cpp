// The EKASUI driver when the program is asked to end during a run, in a process of its own: the request stays for
// the rest of the process.

#include "brenk/ekasui/EkasuiImportDriver.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/VSrvReporter.h"
#include "brenk/testkit/EkasuiPackageTestData.h"
#include "brenk/testkit/PassportTestData.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/program/VProgramTermination.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <atomic>

namespace
{
std::vector<std::string> Rows(VIBDatabase& database, const char* sql)
{
    VIBTransaction reading;
    database.StartTransaction(reading);
    VIBDataHandlerParameter result;
    database.ExecuteQuery(reading, sql, result);
    database.Commit(reading);
    std::vector<std::string> rows;
    for (std::size_t row = 0; row < result.GetRowCount(); ++row)
        rows.push_back(WStringToUtf8(ReadText(result, row, 0)));
    return rows;
}

// An importer of slot 15 that writes one audit row and a summary line, and commits them.
VEkasuiImporter AuditingImporter(const wchar_t* line, const std::function<void()>& then)
{
    return {15,
            L"ImportAuditing",
            L"way",
            L"Подготовка...",
            {L"Импорт: "},
            false,
            [line, then](VEkasuiImportContext& context, VIBTransaction& transaction)
            {
                context.Progress().Start(1);
                context.Progress().Advance(1);
                VSrvReporter reporter(context.updateMode, context.importNumber, "way", context.database, transaction,
                                      &context.ways);
                reporter.Report(VSrvKind::Error, -17, line, L"100", L"1");
                context.AppendSummary(line);
                context.database->Commit(transaction);
                then();
            }};
}
} // namespace

// The first importer's step is kept, the next one does not run, and the package's version is not stored: an update
// takes only the rows changed after the stored version, so a stamp over a run cut short would lose the rest for good.
TEST(EkasuiImportEnd, ARunCutShortByTheProgramsEndKeepsTheDoneStepsButNotThePackagesVersion)
{
    EnsureWxStarted();
    const auto& settings = VSuiteDatabase::Instance().Settings();
    SetServiceAdminAccount({settings.user, settings.password});
    SetApplicationDbAccount({settings.user, settings.password});
    VSuiteDatabase::Instance().Run({"delete from srv_report", "delete from srv_ekasui", "delete from adm_direction",
                                    "delete from adm_road", "delete from srv_options",
                                    "insert into srv_options (default_km_length) values (1000)",
                                    "insert into adm_road (code, name) values ('17', 'Московская')",
                                    "insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)"});
    const boost::shared_ptr<VIBDatabase> database = VSuiteDatabase::Instance().Connect();
    const TempFolder root;
    const std::filesystem::path folder = root.Path() / "пакет ЕКАСУИ";
    std::filesystem::create_directories(folder);
    WriteEkasuiRows(folder / "UP.xml", "UP", {{{"UP_NOM", "100"}, {"NAME", "Главное"}, {"TYPE", "Направление"},
                                               {"SITEID", "17"}}},
                    "2024-05-01T10:20:30");
    WriteEkasuiRows(folder / "WAY.XML", "WAY", {{{"UP_NOM", "100"}, {"NOM", "1"}}});
    VEkasuiImportContext context;
    context.folder = platform::ToWide(folder);
    context.packageName = L"bpd_17_2024-05-01";
    context.database = database;
    context.mainTransaction = std::make_shared<VIBTransaction>();
    context.applicationUser = settings.user;
    context.applicationPassword = settings.password;
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
    frame->Show();

    // The end is asked for on the GUI thread, as a signal is taken, while the first importer's step runs.
    std::atomic<bool> requested = false;
    const auto askToEnd = [&requested]
    {
        wxTheApp->CallAfter(
            [&requested]
            {
                VProgramTermination::Instance().Request();
                requested = true;
            });
        WaitFor([&requested] { return requested.load(); });
    };
    {
        const VModalDialogRecorder boxes(wxID_YES);
        EXPECT_TRUE(RunEkasuiImport(frame, context, std::vector<bool>(27, true),
                                    {AuditingImporter(L"первый", askToEnd), AuditingImporter(L"второй", [] {})},
                                    [] { return true; }));
    }
    EXPECT_TRUE(requested);
    EXPECT_EQ(Rows(*database, "select description from srv_report where entity = 'way'"),
              std::vector<std::string>{"первый"});
    EXPECT_EQ(Rows(*database, "select entity || ' ' || ekasui_ver from srv_ekasui"), std::vector<std::string>{});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    frame->Destroy();
    database->Disconnect();
}

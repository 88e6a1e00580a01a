// The database editor's commands that work on its database, each on both kinds of connection the editor makes: the
// suite's database on the test server, and the first-run database, a file of the user's own registered without a
// server and opened through the embedded engine. Every command runs through its production entry point over the
// editor's connection, connected as the editor connects a description, and must store or give on the file what it
// does on the server: the commands that connect again connect the way the editor's connection was made.

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/EkasuiImportDriver.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/ekasui/compare/VEKASUI_Comparator.h"
#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/VGorsImportContext.h"
#include "brenk/maintenance/DatabaseCommands.h"
#include "brenk/maintenance/VMaintenanceContext.h"
#include "brenk/maintenance/VRepairDatabaseDialog.h"
#include "brenk/maintenance/tests/VEmbeddedEditorDatabase.h"
#include "brenk/passport/tests/PassportDbTest.h"
#include "brenk/testkit/EkasuiPackageTestData.h"
#include "brenk/testkit/PassportTestData.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/database/FirstRunDatabase.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/frame.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace
{
// Server fills description.server; Embedded leaves it unset, and the tests tell the kind from that
// field later on.
enum class VConnectionKind
{
    Server,
    Embedded,
};

// The file dialog answered with the file.
VModalDialogRecorder::Answer ChooseFile(const std::string& path)
{
    // The path is captured by value because the answer runs later, when the dialog comes up. A
    // dialog of another class is cancelled, so a box out of turn is not confirmed by mistake.
    return [path](wxDialog* dialog)
    {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        if (chooser == nullptr)
            return int(wxID_CANCEL);
        chooser->SetPath(wxString::FromUTF8(path));
        return int(wxID_OK);
    };
}

// The restore dialog filled with the backup and the new database file, and confirmed.
VModalDialogRecorder::Answer EnterRestore(const std::string& backup, const std::string& database)
{
    return Drive(
        [=](wxDialog* shown)
        {
            // A failed ASSERT leaves only this inner function: for another dialog no path is
            // entered and OK is not clicked here.
            auto* dialog = dynamic_cast<VRestoreDatabaseDialog*>(shown);
            ASSERT_NE(dialog, nullptr);
            dialog->backupChooser->SetPath(wxString::FromUTF8(backup));
            dialog->databaseChooser->SetPath(wxString::FromUTF8(database));
            Click(shown, wxID_OK);
        });
}

// The texts of the boxes, one a line.
std::wstring Texts(const VModalDialogRecorder& boxes)
{
    std::wstring texts;
    for (const VShownDialog& box : boxes.GetDialogs())
        texts += box.message.ToStdWstring() + L"\n";
    return texts;
}

// Declared ahead because the two types need each other: the case holds a pointer to a member of
// the fixture, and the fixture names the case in its base class.
class DatabaseKinds;
struct VCommandCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the other names.
    const char* name;
    void (DatabaseKinds::*run)();
};

// The test's names in the runner's lines.
void PrintTo(const VCommandCase& command, std::ostream* out)
{
    *out << command.name;
}
// GoogleTest finds both PrintTo functions by the namespace of their argument, so they have to stay
// beside the types they print.
void PrintTo(VConnectionKind kind, std::ostream* out)
{
    *out << (kind == VConnectionKind::Server ? "server" : "embedded");
}

// The fixture of every pair of command and connection kind. SetUp hides the difference between the
// kinds: after it, database is an open connection, description tells how it was made and context
// is filled for the maintenance commands. The command methods then run the same steps and checks
// on either kind.
class DatabaseKinds : public VPassportDbTest,
                      public ::testing::WithParamInterface<std::tuple<VCommandCase, VConnectionKind>>
{
public:
    // These are public because the table of commands, outside the class, takes their addresses.
    void GorsImport();
    void EkasuiFullImport();
    void EkasuiUpdateImport();
    void IndexStatistics();
    void Comparison();
    void Backup();
    void Check();
    void Restore();

protected:
    // Runs once after the last test of the suite, whereas each SetUp for the server kind calls
    // MakeProgramDatabase.
    static void TearDownTestSuite() { DropProgramDatabase(); }

    void SetUp() override
    {
        EnsureWxStarted();
        settings = VTestDbSettings::FromEnvironment();
        // Both accounts are set before any connection is made: the connections below and the
        // context's reconnect read the application account back through GetApplicationDbAccount.
        SetServiceAdminAccount({settings.user, settings.password});
        SetApplicationDbAccount({settings.user, settings.password});
        description.name = L"База";
        if (std::get<1>(GetParam()) == VConnectionKind::Server)
        {
            // A backup or check before may have brought the server down for a moment.
            WaitForServer(settings);
            MakeProgramDatabase("виды подключений");
            // The path is known only once the test database is open, so the description is filled
            // from the connection here. The embedded branch goes the other way and connects from
            // the description.
            OpenTestDatabase("пакет");
            description.server = StringToWString(settings.server);
            description.path = StringToWString(database->GetPath());
        }
        else
        {
            local = std::make_unique<VEmbeddedEditorDatabase>(settings.user, settings.password);
            // As a first start registers its database.
            description.path = StringToWString(local->Path());
            const auto connected = boost::make_shared<VIBDatabase>();
            // No parent window is passed, since the frame is made further down.
            ConnectDescribedDatabase(nullptr, *connected, description, GetApplicationDbAccount());
            // Hands the connection to the base fixture, so that the code below and the tests use
            // database without asking for the kind.
            UseTestDatabase(connected, "пакет");
        }
        // Gives both kinds the same start: no stored EKASUI versions, so a version read later
        // comes from the test's own import, and a single row of options.
        Exec("delete from srv_ekasui");
        Exec("delete from srv_options");
        Exec("insert into srv_options (default_km_length) values (1000)");
        frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
        frame->Show();
        context.database = database;
        // The context borrows the transaction and the address of description; both are members of
        // the fixture and outlive every command that a test runs.
        context.transaction = mainTransaction.get();
        context.description = &description;
        context.backupFolder = wxString::FromUTF8(folder.string());
        context.sqlFolder = TG_SQL_DIR;
        // Pending changes count as settled without a box, so the numbers of dialogs that the tests
        // expect hold only the command's own.
        context.confirmPendingChanges = [](const std::wstring&) { return true; };
        // As the editor's session connects its description.
        context.connectDatabase = [this]
        { ConnectDescribedDatabase(frame, *database, description, GetApplicationDbAccount()); };
        // Disconnecting and connecting again act on the same VIBDatabase object, so whoever shares
        // the pointer sees the new connection.
        context.disconnectDatabase = [this] { database->Disconnect(); };
        context.reloadRootGrids = [] {};
    }
    // The order matters: the shared transaction is rolled back while its connection is open, the
    // connection is closed next, and the embedded database goes last, when nothing uses it. The
    // checks allow for a SetUp that stopped early and for a command that left the database
    // disconnected.
    void TearDown() override
    {
        DestroyMadeWindow(frame);
        if (database && database->IsConnected() && mainTransaction->handle != 0)
            database->Rollback(*mainTransaction);
        CloseTestDatabase();
        local.reset();
    }

    // The whole EKASUI package of the test kit imported as the dialog runs it, every line of the entity list
    // checked; the texts of the boxes, each answered Yes.
    std::wstring ImportEkasui(const std::map<std::string, std::vector<VGorsRow>>& rows, const std::string& versionDate,
                              const std::wstring& packageName, bool update)
    {
        // Removes the files of an earlier package, so that the second import of a test reads only
        // what is written for it.
        std::filesystem::remove_all(folder);
        WriteEkasuiTestPackage(folder, rows, versionDate);
        VEkasuiImportContext import;
        import.folder = platform::ToWide(folder);
        import.packageName = packageName;
        import.database = database;
        import.mainTransaction = mainTransaction;
        import.updateMode = update;
        import.applicationUser = settings.user;
        import.applicationPassword = settings.password;
        // The recorder has to exist before the import starts, since it is what answers the
        // import's boxes.
        VModalDialogRecorder boxes(wxID_YES);
        EXPECT_TRUE(RunEkasuiImport(frame, import, std::vector<bool>(EkasuiEntityTitles().size(), true),
                                    EkasuiImporters(), [] { return true; }));
        return Texts(boxes);
    }
    // The road and the station of the test kit's package.
    void AddKitRoad()
    {
        Exec("insert into adm_road (code, name, start_date) values ('17', 'Московская', '2000-01-01')");
        // The station takes the road's id by a select on the code, because the id is given by the
        // database. Without the road this statement would insert nothing.
        Exec("insert into adm_station (code, name, adm_road_id) select '123456', 'Станция А', id from adm_road "
             "where code = '17'");
    }
    // A backup of the editor's database through the command; its file.
    std::string BackUp()
    {
        const std::string backup = (folder / "копия базы.fbk").string();
        // The answers are used in the order of the boxes: Yes to the question, the file for the
        // file dialog, OK to the closing message. A box more or less shows in the count below.
        VModalDialogRecorder dialogs(AnswerInTurn({Reply(wxID_YES), ChooseFile(backup), Reply(wxID_OK)}));
        BackupDatabaseCommand(frame, context);
        EXPECT_EQ(dialogs.GetDialogs().size(), 3u) << WStringToUtf8(Texts(dialogs));
        EXPECT_EQ(dialogs.GetDialogs().back().message.ToStdWstring(), BackupDoneText);
        return backup;
    }

    VTestDbSettings settings;
    // Set for the embedded kind only and null for the server kind, so it may be used only after a
    // look at the kind.
    std::unique_ptr<VEmbeddedEditorDatabase> local;
    VRegisteredDatabase description;
    // Shared, because the EKASUI import context keeps a shared pointer to it, while the
    // maintenance context takes the plain one.
    std::shared_ptr<VIBTransaction> mainTransaction = std::make_shared<VIBTransaction>();
    VMaintenanceContext context;
    // Made in SetUp and destroyed in TearDown; null until then, also when SetUp stops before
    // making it.
    wxFrame* frame = nullptr;
};

// What a step that lost the connection shows.
const wchar_t* const NoConnection = L"Нет соединения";

// Three imports build on each other in one database: the whole package twice, the categories alone
// with one refused row, then the removal of a way that is no longer in the package.
void DatabaseKinds::GorsImport()
{
    // The categories come after the kilometres, whose step recomputes the index statistics.
    WriteGorsRows(folder, "UP", {{{"up_nom", "100"}, {"type", "Направление"}, {"name", "Москва — Тверь"}}});
    WriteGorsRows(folder, "WAY", {{{"up_nom", "100"}, {"nom", "1"}}});
    // Twenty rows, one for each kilometre from 1 to 20, so the row of kilometre n has the index n
    // - 1. The category is the last field of a row, which the changes further down rely on.
    std::vector<VGorsRow> categories;
    for (int km = 1; km <= 20; ++km)
        categories.push_back({{"up_nom", "100"},
                              {"put_nom", "1"},
                              {"begin_km", std::to_string(km)},
                              {"begin_m", "0"},
                              {"end_km", std::to_string(km)},
                              {"end_m", "999"},
                              {"cat", "3"}});
    WriteGorsRows(folder, "CAT", categories);
    WriteGorsRows(folder, "REM",
                  {{{"up_nom", "100"},
                    {"put_nom", "1"},
                    {"type", "3"},
                    {"daterem", "2020-06-01"},
                    {"begin_km", "2"},
                    {"begin_m", "0"},
                    {"end_km", "4"},
                    {"end_m", "0"}}});
    // The whole package twice with the dialog's options: the second run changes nothing, is done, and keeps the
    // speeds that a user put under the imported repair project.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        VGorsImportContext import;
        import.database = database;
        import.folder = platform::ToWide(folder);
        // Commit steps of a few rows, which go to the server on the import's helper thread.
        import.commitCadence = 3;
        VModalDialogRecorder boxes;
        EXPECT_TRUE(
            RunGorsImport(nullptr, import, std::vector<bool>(GorsImporters().size(), true), [] { return true; }));
        const std::wstring shown = Texts(boxes);
        EXPECT_EQ(shown.find(NoConnection), std::wstring::npos) << WStringToUtf8(shown);
        // Stops here on another number of boxes, because the next check reads the first one.
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << WStringToUtf8(shown);
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString(L"Результаты импорта")) << WStringToUtf8(shown);
        for (const wchar_t* count :
             {L"направлений: 1 из 1", L"путей: 1 из 1", L"категорий пути: 20 из 20", L"ремонтов: 1 из 1"})
            EXPECT_NE(shown.find(count), std::wstring::npos) << WStringToUtf8(shown);
        EXPECT_EQ(Rows("select count(*) from adm_way"), std::vector<std::string>{"1"});
        EXPECT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"20"});
        // The left join keeps a project without speeds in the result. The first run gives 7|NULL;
        // a speed of 40 is then added by hand, and the second run must give 7|40. An import that
        // made the project anew would lose that speed.
        EXPECT_EQ(Rows("select p.enu_repair_type_id, s.speed1 from repair_project p left join repair_speeds s on "
                       "s.repair_project_id = p.id"),
                  std::vector<std::string>{run == 0 ? "7|NULL" : "7|40"});
        if (run == 0)
            Exec("insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1) select id, "
                 "2, 0, 4, 0, 40 from repair_project");
    }

    // The package again with km 12 of another category and km 5 refused after the way's accepted rows: km 5 keeps
    // its stored row, the others are replaced.
    categories[11].back().second = "4";
    // Index 11 is kilometre 12, whose category becomes 4; index 4 is kilometre 5, whose category x
    // is no number. Both changes come before the rotation, which shifts the indexes.
    categories[4].back().second = "x";
    // Moves kilometre 5 to the end and keeps the order of the rest: 1 to 4, 6 to 20, then 5.
    std::rotate(categories.begin() + 4, categories.begin() + 5, categories.end());
    WriteGorsRows(folder, "CAT", categories);
    std::vector<bool> onlyCategories(GorsImporters().size(), false);
    // Finds the importer's place by its address, so the order of the list does not matter here.
    // The importer must be in the list: the place of a missing one would lie past the end of the
    // flags.
    onlyCategories[std::find(GorsImporters().begin(), GorsImporters().end(), &GorsWayCategoryImporter()) -
                   GorsImporters().begin()] = true;
    VGorsImportContext again;
    again.database = database;
    again.folder = platform::ToWide(folder);
    VModalDialogRecorder second;
    EXPECT_TRUE(RunGorsImport(nullptr, again, onlyCategories, [] { return true; }));
    ASSERT_EQ(second.GetDialogs().size(), 1u);
    EXPECT_EQ(second.GetDialogs()[0].title, wxString(L"Импорт выполнен не полностью"));
    EXPECT_NE(Texts(second).find(L"категорий пути: 19 из 20, не заменено из-за отказа проверки: 1"), std::wstring::npos)
        << WStringToUtf8(Texts(second));
    // Kilometre 5 still has the 3 of the first import, kilometre 12 has the new 4. The total below
    // stays 20: 19 replaced rows and the one that was kept.
    EXPECT_EQ(Rows("select start_km, enu_waycat_id from apr_waycat where start_km in (5, 12) order by 1"),
              (std::vector<std::string>{"5|3", "12|4"}));
    EXPECT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"20"});

    // Clearing the ways with a package of way 2 alone: way 1 goes after "Да", in the transaction that locks it.
    WriteGorsRows(folder, "WAY", {{{"up_nom", "100"}, {"nom", "2"}}});
    std::vector<bool> directionsAndWays(GorsImporters().size(), false);
    // Unlike the categories above, this counts on directions and ways being the first two
    // importers of the list.
    directionsAndWays[0] = directionsAndWays[1] = true;
    VGorsImportContext clearing;
    clearing.database = database;
    clearing.folder = platform::ToWide(folder);
    clearing.clearDirectionsAndWays = true;
    std::size_t asked = 0;
    clearing.confirmWayRemoval = [&asked](const std::wstring&)
    {
        // Counts the questions, so that the check below sees exactly one for the single way that
        // goes.
        ++asked;
        return true;
    };
    VModalDialogRecorder third;
    EXPECT_TRUE(RunGorsImport(nullptr, clearing, directionsAndWays, [] { return true; }));
    EXPECT_EQ(asked, 1u);
    EXPECT_NE(Texts(third).find(L"путей, которых нет в пакете, удалено: 1"), std::wstring::npos)
        << WStringToUtf8(Texts(third));
    EXPECT_EQ(Rows("select code from adm_way"), std::vector<std::string>{"2"});
    // The twenty categories belonged to way 1 and went with it; way 2 has none, as the category
    // importer was not chosen in this run.
    EXPECT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"0"});
}

void DatabaseKinds::EkasuiFullImport()
{
    // The road and its station are put in before the import; the package is named after the same
    // road code, 17.
    AddKitRoad();
    const std::wstring shown =
        ImportEkasui(EkasuiTestPackageRows(), "2024-05-01T10:20:30", L"bpd_17_2024-05-01", false);
    EXPECT_EQ(shown.find(NoConnection), std::wstring::npos) << WStringToUtf8(shown);
    // The way codes, the curves and the station's ways come after the kilometres.
    EXPECT_EQ(Rows("select count(*) from adm_ekasui_code"), std::vector<std::string>{"4"});
    EXPECT_EQ(Rows("select count(*) from apr_ekasui_curve"), std::vector<std::string>{"4"});
    EXPECT_EQ(Rows("select count(*) from stw_way"), std::vector<std::string>{"2"});
    // The stored version is the date given to the package, character for character.
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'up'"),
              std::vector<std::string>{"2024-05-01T10:20:30"});
}

void DatabaseKinds::EkasuiUpdateImport()
{
    AddKitRoad();
    // A copy of the kit's rows, since the second package is made by changing them.
    auto rows = EkasuiTestPackageRows();
    ImportEkasui(rows, "2024-05-01T10:20:30", L"bpd_17_2024-05-01", false);
    // No curve of the kit has the radius 700, so the four found after the update can only come
    // from it.
    ASSERT_EQ(Rows("select count(*) from apr_ekasui_curve where radius = 700"), std::vector<std::string>{"0"});
    // Every curve has a new radius, changed after the stored version.
    for (VGorsRow& curve : rows["CURVES"])
        for (auto& [name, value] : curve)
            if (name == "R")
                value = "700";
    // The rows are dated 1 June, between the stored version of 1 May and the new package's 2 June.
    // The version stored afterwards is the package's date, not that of the rows.
    for (const char* entity : {"UP", "WAY", "STR", "CURVES"})
        rows[entity] = EkasuiUpdateRows(rows[entity], "2024-06-01T00:00:00");
    const std::wstring shown = ImportEkasui(rows, "2024-06-02T00:00:00", L"bpd_17_2024-06-02", true);
    EXPECT_EQ(shown.find(NoConnection), std::wstring::npos) << WStringToUtf8(shown);
    EXPECT_EQ(Rows("select count(*) from apr_ekasui_curve where radius = 700"), std::vector<std::string>{"4"});
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'up'"),
              std::vector<std::string>{"2024-06-02T00:00:00"});
}

// Two roads are added to the one with code 1 that is already there. With three distinct keys the
// selectivity is 1/3, and 0.3333 times 10000, cast to an integer, gives 3333.
void DatabaseKinds::IndexStatistics()
{
    // Three roads: each key value of the primary key's index stands for a third of them.
    Exec("insert into adm_road (code, name, start_date) values ('2', 'Вторая', '2000-01-01')");
    Exec("insert into adm_road (code, name, start_date) values ('3', 'Третья', '2000-01-01')");
    const std::string selectivity =
        "select cast(i.rdb$statistics * 10000 as integer) from rdb$indices i join rdb$relation_constraints c on "
        "c.rdb$index_name = i.rdb$index_name where c.rdb$relation_name = 'ADM_ROAD' and c.rdb$constraint_type = "
        "'PRIMARY KEY'";
    // The inserts alone must not have brought the figure up to date; otherwise the same check
    // after the command would prove nothing.
    ASSERT_NE(Rows(selectivity), std::vector<std::string>{"3333"});
    UpdateIndexStatistics(database, settings.user, settings.password);
    ASSERT_TRUE(database->IsConnected());
    // The connection must still be of its own kind after the command: without a server if the
    // description has none, with one if it has.
    EXPECT_EQ(database->GetServer().empty(), description.server.empty());
    EXPECT_EQ(Rows(selectivity), std::vector<std::string>{"3333"});
}

void DatabaseKinds::Comparison()
{
    // A kilometre of the way, longer in the EKASUI file.
    Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (9100, '100', 'Главное', 0)");
    Exec("insert into adm_way (id, adm_direction_id, code) values (9101, 9100, '1')");
    // Ties the way to the road with code 1 and to an EKASUI code.
    Exec("insert into adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id) select 9101, id, 'A-1' from adm_road "
         "where code = '1'");
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (9111, 9101, '2000-01-02')");
    // The stored kilometre 5 is 1000 long and ends at metre 1000. The file written below gives
    // 1200 for both, which is the one difference to be found.
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (9111, 5, 1, 1000, 1000)");
    WriteEkasuiRows(folder / "KM.xml", "KM",
                    {{{"SITEID", "1"},
                      {"UP_NOM", "100"},
                      {"PUT_NOM", "1"},
                      {"KM", "5"},
                      {"BEGIN_M", "1"},
                      {"END_M", "1200"},
                      {"LENGTH", "1200"}}});
    VEKASUI_Comparator comparator(*database, settings.user, settings.password, platform::ToWide(folder));
    VComparisonScope all;
    // Gives direction 100 the type 0, the same as its row in adm_direction.
    all.directionTypes = {{L"100", 0}};
    ASSERT_EQ(comparator.StartComparison({0}, all), 1u);
    // The comparison goes on while events are handled, so its failures and differences are read
    // only once it reports that it has finished. After 60 seconds the test gives up.
    ASSERT_TRUE(PumpEventsUntil([&] { return comparator.IsFinished(); }, std::chrono::seconds(60)));
    const std::vector<std::wstring> failures = comparator.Failures();
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(failures.empty()) << WStringToUtf8(failures.front());
    const VNstKmDifferences differences = comparator.Differences();
    ASSERT_EQ(differences.size(), 1u);
    ASSERT_EQ(differences.count(L"100"), 1u);
    // The differences are keyed by direction code, then by way code. The ASSERT above makes sure
    // that at() finds the direction.
    EXPECT_EQ(differences.at(L"100").count(L"1"), 1u);
}

void DatabaseKinds::Backup()
{
    const std::string backup = BackUp();
    EXPECT_EQ(GetBackupFileVersion(backup), 3);
    // The command also leaves a row about the backup in the database, and reading it shows that
    // the connection works after the command.
    EXPECT_EQ(Rows("select count(*) from srv_backup"), std::vector<std::string>{"1"});
}

void DatabaseKinds::Check()
{
    // Makes the data folder before the command runs; nothing happens when it is already there.
    std::filesystem::create_directories(platform::ToPath(DataFolder().GetFullName()));
    // The file to check is the editor's own database, the one that this connection has open.
    VModalDialogRecorder dialogs(
        AnswerInTurn({ChooseFile(WStringToString(description.path)), Reply(wxID_YES), Reply(wxID_OK)}));
    CheckDatabaseCommand(frame, context);
    ASSERT_EQ(dialogs.GetDialogs().size(), 3u) << WStringToUtf8(Texts(dialogs));
    EXPECT_EQ(dialogs.GetDialogs()[2].message.utf8_string(), "Ошибок БД не обнаружено.");
    ASSERT_TRUE(database->IsConnected());
    // The date of the check is read back through the editor's connection, which has to be open
    // again by then.
    EXPECT_EQ(Rows("select count(*) from srv_version where last_check = current_date"), std::vector<std::string>{"1"});
}

// Makes a backup, restores it to a new file and opens that file through a second connection, while
// the editor's own database stays as it is.
void DatabaseKinds::Restore()
{
    const std::string backup = BackUp();
    // A new file where the kind keeps its databases: the server's folder, or the user's own.
    const std::string restored = description.server.empty() ? local->File("восстановленная база.fdb")
                                                            : ScratchFilePath(settings, "восстановленная.fdb");
    {
        VModalDialogRecorder dialogs(AnswerInTurn({EnterRestore(backup, restored), Reply(wxID_OK)}));
        RestoreDatabaseCommand(frame, context);
        ASSERT_EQ(dialogs.GetDialogs().size(), 2u) << WStringToUtf8(Texts(dialogs));
        // The closing message is the fixed text followed directly by the path of the new file.
        EXPECT_EQ(dialogs.GetDialogs()[1].message.utf8_string(), WStringToUtf8(RestoreDoneText) + restored);
    }
    const auto copy = boost::make_shared<VIBDatabase>();
    // Only the path differs from the editor's description, so the copy is opened the same way,
    // through the server or without one.
    VRegisteredDatabase copyDescription = description;
    copyDescription.path = StringToWString(restored);
    ConnectDescribedDatabase(nullptr, *copy, copyDescription, GetApplicationDbAccount());
    VIBTransaction reading;
    copy->StartTransaction(reading);
    // list() joins the codes of all roads into one text, so the result 1 means that exactly one
    // road came back, the one with code 1.
    EXPECT_EQ(QueryFirstValue(copy, reading, "select list(code) from adm_road"), L"1");
    // The reading transaction is ended first, because a database cannot be dropped while a
    // transaction on it is open. The drop then deletes the restored file.
    copy->Rollback(reading);
    copy->DropDatabase();
}

// The one test body for all pairs: it calls the method that the parameter points to. A failed
// ASSERT in that method ends the method, and TearDown still runs.
TEST_P(DatabaseKinds, WorksAsOnAServerDatabase)
{
    try
    {
        (this->*std::get<0>(GetParam()).run)();
    }
    catch (...)
    {
        // The error text is taken inside the handler, while the exception is still the current
        // one. GoogleTest alone would not show the text of an exception that is not a
        // std::exception.
        ADD_FAILURE() << WStringToUtf8(CurrentErrorText(VErrorText::FullText));
    }
}

// A new command needs a public method in the fixture and a line here; both kinds of connection
// follow from the combination below.
const VCommandCase Commands[] = {
    {"GorsImport", &DatabaseKinds::GorsImport},
    {"EkasuiFullImport", &DatabaseKinds::EkasuiFullImport},
    {"EkasuiUpdateImport", &DatabaseKinds::EkasuiUpdateImport},
    {"IndexStatistics", &DatabaseKinds::IndexStatistics},
    {"Comparison", &DatabaseKinds::Comparison},
    {"Backup", &DatabaseKinds::Backup},
    {"Check", &DatabaseKinds::Check},
    {"Restore", &DatabaseKinds::Restore},
};

// Eight commands by two kinds make sixteen tests, the kind changing fastest.
INSTANTIATE_TEST_SUITE_P(Commands, DatabaseKinds,
                         ::testing::Combine(::testing::ValuesIn(Commands),
                                            ::testing::Values(VConnectionKind::Server, VConnectionKind::Embedded)),
                         [](const ::testing::TestParamInfo<DatabaseKinds::ParamType>& info)
                         {
                             // Gives names such as GorsImport_Server and GorsImport_Embedded, by
                             // which a single pair can be picked with a test filter.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == VConnectionKind::Server ? "_Server" : "_Embedded");
                         });
} // namespace

// The EKASUI package checks, the driver with its worker threads and the import dialog on the test display over the
// suite's database on the real server, with packages written by the passport test kit into Cyrillic folders.

#include "brenk/ekasui/tests/EkasuiImportFixture.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/tests/VIdleCommits.h"
#include "uilib/common/tests/VProgressShowDelay.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

TEST_F(EkasuiImport, PackageChecksStopOnEveryDefect)
{
    struct Case
    {
        const char* name;
        std::wstring packageName;
        bool update;
        std::function<void()> defect;
        std::string audit; // the last audit row
        std::wstring box;  // the last box
    };
    const Case cases[] = {
        {"no UP.xml", L"bpd_17_2024", false, [this] { std::filesystem::remove(folder / "UP.xml"); },
         "E|-2|Файл UP.xml не существует.", L""},
        {"UP.xml not loaded", L"bpd_17_2024", false, [this] { root.Write("пакет ЕКАСУИ/UP.xml", "<UP_result"); },
         "D|-3|UP.xml wxLOG: ", L"Не загружен критически важный файл UP.xml\nИмпорт БПД невозможен."},
        {"an update pressed as full", L"bpd_17_2024", false,
         [this]
         {
             auto rows = Directions;
             rows[0].emplace_back("ISDELETE", "0");
             WriteEkasuiRows(folder / "UP.xml", "UP", rows);
         },
         "E|-24|Выбранные файлы являются файлами обновления БПД (UPDATE)!",
         L"Выбранные файлы являются файлами обновления БПД (UPDATE)!"},
        {"an older update", L"bpd_17_2024", true,
         [this]
         {
             auto rows = Directions;
             rows[0].emplace_back("ISDELETE", "0");
             WriteEkasuiRows(folder / "UP.xml", "UP", rows, "2023-01-01T00:00:00");
             VSuiteDatabase::Instance().Run({"insert into adm_road (code, name) values ('17', 'Московская')",
                                             "insert into srv_ekasui (adm_road_id, entity, ekasui_ver) select id, "
                                             "'up', '2024-01-01 00:00' from adm_road"});
         },
         "E|-25|Версия данного обновления БПД ЕКАСУИ более старая, чем версия уже импортированной БПД.",
         L"Версия данного обновления БПД ЕКАСУИ более старая,\nчем версия уже импортированной БПД.\nОбновление БПД "
         L"невозможно."},
        {"a road of no railway", L"bpd_5_2024", false,
         [this]
         {
             auto rows = Directions;
             for (VGorsRow& row : rows)
                 row.back().second = "5";
             WriteEkasuiRows(folder / "UP.xml", "UP", rows);
             auto ways = Ways;
             for (VGorsRow& row : ways)
                 row.back().second = "5";
             WriteEkasuiRows(folder / "WAY.XML", "WAY", ways);
         },
         "I|-1|Полный импорт", L"Перед импортом этой БПД ЕКАСУИ необходимо создать дорогу с номером 5"},
        {"a package name of another road than its files", L"bpd_76_2024", false, [] {},
         "E|-8|Номер дороги в имени пакета (76) не совпадает с номером дороги в файлах пакета (SITEID = 17). Импорт "
         "БПД невозможен.",
         L"Номер дороги в имени пакета (76) не совпадает с номером дороги в файлах пакета (SITEID = 17). Импорт БПД "
         L"невозможен."},
        {"no WAY.xml", L"export.zip", false, [this] { std::filesystem::remove(folder / "WAY.XML"); },
         "E|-2|Файл WAY.xml не существует.", L""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TearDown();
        SetUp();
        test.defect();
        Context(test.packageName, test.update);
        const auto boxes = Run({CountingImporter()});
        const auto audit = Audit();
        ASSERT_FALSE(audit.empty());
        EXPECT_EQ(audit.back().substr(0, test.audit.size()), test.audit);
        if (!test.box.empty())
        {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back().message, wxString(test.box));
        }
        // No importer ran, nothing of the summary.
        EXPECT_EQ(Rows("select count(*) from srv_report where entity = 'way'"), std::vector<std::string>{"0"});
    }
    // A name that is no "bpd_NN_" package leaves the road to SITEID, with its warning.
    TearDown();
    SetUp();
    Context(L"export.zip", false);
    Run({});
    EXPECT_EQ(Audit().at(1),
              "W|-26|Ошибка определения номера дороги по имени ZIP. Импорт может быть завершен с ошибками.");
    EXPECT_EQ(Rows("select code from adm_road"), std::vector<std::string>{"17"});
}

// The road of a package is the one its files name, wherever UP.xml names none: a package name or a file of
// another road refuses the package before any importer runs, and no road gets the package's version.
TEST_F(EkasuiImport, ThePackagesRoadIsTheOneItsFilesName)
{
    struct Case
    {
        const char* name;
        std::wstring packageName;
        // SITEID of UP.xml's and WAY.XML's rows ("" for none).
        std::string upRoad;
        std::string wayRoad;
        // The refusal's text; empty: imported, with the version stored under road 78.
        std::wstring refusal;
    };
    const Case cases[] = {
        {"a name of road 77 over road 78's files", L"bpd_77_2024-05-01", "", "78",
         L"Номер дороги в имени пакета (77) не совпадает с номером дороги в файлах пакета (SITEID = 78). Импорт БПД "
         L"невозможен."},
        {"files of two roads", L"bpd_77_2024-05-01", "77", "78",
         L"Файлы пакета относятся к разным дорогам (SITEID = 77 в UP.xml, 78 в WAY.XML). Импорт БПД невозможен."},
        {"a nameless package of road 78's files", L"export.zip", "", "78", L""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TearDown();
        SetUp();
        VSuiteDatabase::Instance().Run(
            {"insert into adm_road (code, name) values ('77', 'Дорога 77')",
             "insert into adm_road (code, name) values ('78', 'Дорога 78')",
             "insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)"});
        const auto named = [](std::vector<VGorsRow> rows, const std::string& road)
        {
            for (VGorsRow& row : rows)
            {
                std::erase_if(row, [](const auto& field) { return field.first == "SITEID"; });
                if (!road.empty())
                    row.emplace_back("SITEID", road);
            }
            return rows;
        };
        WriteEkasuiRows(folder / "UP.xml", "UP", named(Directions, test.upRoad), "2024-05-01T10:20:30");
        WriteEkasuiRows(folder / "WAY.XML", "WAY", named(Ways, test.wayRoad));
        Context(test.packageName, false);
        const auto boxes = Run({CountingImporter()});
        ASSERT_FALSE(boxes.empty());
        if (!test.refusal.empty())
        {
            EXPECT_EQ(boxes.back().message, wxString(test.refusal));
            EXPECT_EQ(Audit().back(), "E|-8|" + WStringToUtf8(test.refusal));
            EXPECT_EQ(Rows("select count(*) from srv_report where entity = 'way'"), std::vector<std::string>{"0"});
        }
        EXPECT_EQ(Rows("select r.code || ' ' || v.entity from srv_ekasui v join adm_road r on r.id = v.adm_road_id"),
                  test.refusal.empty() ? std::vector<std::string>{"78 up"} : std::vector<std::string>{});
    }
}

TEST_F(EkasuiImport, TheDriverRunsTheImportersOverAFolderAndItsZip)
{
    // The version stamp needs a direction in the database; a database without its settings row gets one.
    VSuiteDatabase::Instance().Run(
        {"insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)",
         "delete from srv_options"});
    Context(L"bpd_17_2024-05-01", false);
    const auto boxes = Run({CountingImporter()});
    EXPECT_EQ(Rows("select default_km_length from srv_options"), std::vector<std::string>{"1000"});
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().title, wxString(L"Создать дорогу?"));
    EXPECT_EQ(boxes.back().title, wxString(L"Результаты импорта"));
    EXPECT_TRUE(boxes.back().message.StartsWith(L"Импортировано:\n\n \u2022 путей: 2 из 2\n\nИмпорт выполнен за 00:"))
        << boxes.back().message;
    EXPECT_EQ(Rows("select code || ' ' || name from adm_road"), std::vector<std::string>{"17 Московская"});
    EXPECT_EQ(Rows("select entity || ' ' || ekasui_ver from srv_ekasui"),
              std::vector<std::string>{"up 2024-05-01T10:20:30"});
    EXPECT_EQ(Rows("select import_num || ' ' || type_bug || ' ' || code_bug from srv_report where entity = 'way'"),
              std::vector<std::string>{"1 E -17"});
    EXPECT_EQ(context->directionTypes.at(L"Ст'1"), 1);
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);

    // The same package as a ZIP archive: the second run, numbered 2, leaves no file of it in the unpack folder.
    // The entries refused are named in the result box.
    std::vector<VZipEntrySpec> entries{
        VZipEntrySpec::File("UP.xml", folder / "UP.xml"), VZipEntrySpec("../KM.xml", "<KM_result/>"),
        VZipEntrySpec::File("WAY.XML", folder / "WAY.XML"), VZipEntrySpec("a\\RFID.xml", "<RFID_result/>"),
        VZipEntrySpec("readme.txt", "текст")};
    const auto archive = root.Path() / "bpd_17_2024-06-01.zip";
    WriteZipPackage(archive, entries);
    VModalDialogRecorder boxesOfZip(
        [](wxDialog* shown)
        {
            if (auto* dialog = dynamic_cast<VImportFromEKASUIDialog*>(shown))
            {
                dialog->CallAfter([dialog] { Click(dialog, dialog->FindWindowByLabel(L"XML-FULL")->GetId()); });
                return int(wxID_NONE);
            }
            return int(wxID_YES);
        });
    EXPECT_TRUE(ImportEkasuiZipPackage(frame, database, transaction, platform::ToWide(archive), [] { return true; }));
    ASSERT_FALSE(boxesOfZip.GetDialogs().empty());
    EXPECT_EQ(boxesOfZip.GetDialogs().back().title, wxString(L"Результаты импорта"));
    EXPECT_TRUE(boxesOfZip.GetDialogs().back().message.StartsWith(
        L"Импортировано:\n\n \u2022 Файл ../KM.xml не распакован: выход за пределы папки\n \u2022 Файл a\\RFID.xml не "
        L"распакован: обратная косая черта в имени\n"))
        << boxesOfZip.GetDialogs().back().message;
    EXPECT_EQ(Rows("select max(import_num) from srv_report"), std::vector<std::string>{"2"});
    // No file of the package is left; the folders below, the suite's own option tables among them, stay.
    for (const auto& entry :
         std::filesystem::directory_iterator(platform::ToPath(VDirectory::Instance().GetEkasuiDir().GetFullName())))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

// A run that ends before its progress window is due shows none, and asks its questions and tells its result over the
// main window as a run that showed it does; the main window is enabled all along.
TEST_F(EkasuiImport, ARunThatEndsBeforeItsProgressWindowIsShownTellsItsResultAsBefore)
{
    VSuiteDatabase::Instance().Run(
        {"insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)"});
    const VProgressShowDelay notYet(std::chrono::hours(1));
    Context(L"bpd_17_2024-05-01", false);
    const auto boxes = Run({CountingImporter()});
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().title, wxString(L"Создать дорогу?"));
    EXPECT_EQ(boxes.back().title, wxString(L"Результаты импорта"));
    EXPECT_TRUE(boxes.back().message.StartsWith(L"Импортировано:\n\n \u2022 путей: 2 из 2\n\nИмпорт выполнен за 00:"))
        << boxes.back().message;
    for (const VShownDialog& box : boxes)
        EXPECT_EQ(box.parent, frame) << box.title;
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_EQ(Rows("select entity || ' ' || ekasui_ver from srv_ekasui"),
              std::vector<std::string>{"up 2024-05-01T10:20:30"});
}

namespace
{
// The road 17 with the direction 100, and a package folder of GB.xml alone: a sleeper type on its way 1.
void SleeperTypesOfRoad17(const std::filesystem::path& folder)
{
    VSuiteDatabase::Instance().Run(
        {"insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)",
         "insert into adm_road (code, name, start_date) values ('17', 'Московская', '2000-01-01')"});
    WriteEkasuiRows(folder / "GB.xml", "GB",
                    {{{"SITEID", "17"},
                      {"UP_NOM", "100"},
                      {"PUT_NOM", "1"},
                      {"GBID", "1"},
                      {"BEGIN_KM", "3"},
                      {"BEGIN_M", "0"},
                      {"END_KM", "3"},
                      {"END_M", "900"},
                      {"TYPE", "1"}}});
}

// GB.xml of so many sleeper types on way 1 of direction 100, one a kilometre from kilometre 1.
void WriteSleeperTypes(const std::filesystem::path& folder, int count)
{
    std::vector<VGorsRow> rows;
    for (int km = 1; km <= count; ++km)
        rows.push_back({{"SITEID", "17"},
                        {"UP_NOM", "100"},
                        {"PUT_NOM", "1"},
                        {"GBID", std::to_string(km)},
                        {"BEGIN_KM", std::to_string(km)},
                        {"BEGIN_M", "0"},
                        {"END_KM", std::to_string(km)},
                        {"END_M", "900"},
                        {"TYPE", "1"}});
    WriteEkasuiRows(folder / "GB.xml", "GB", rows);
}
} // namespace

// The database refuses the rows of the audit trail that name the files the package lacks (held and sent together):
// the run is told not done, with how many rows of its audit trail were refused and why, and what it stored (the
// sleeper types of its file, its summary) stays stored.
TEST_F(EkasuiImport, AuditRowsThatTheDatabaseRefusesAreToldWithTheSummary)
{
    SleeperTypesOfRoad17(folder);
    VSuiteDatabase::Instance().Run(
        {"create or alter exception tg_audit_refused 'журнал не пишется'",
         "create or alter trigger tg_refuse_audit for srv_report before insert as begin if (new.code_bug = -2) then "
         "exception tg_audit_refused; end"});
    Context(L"bpd_17_2024-05-01", false);
    const auto boxes = Run(EkasuiImporters());
    VSuiteDatabase::Instance().Run({"drop trigger tg_refuse_audit"});
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, wxString(L"Импорт выполнен не полностью"));
    const std::string told = boxes.back().message.utf8_string();
    EXPECT_EQ(told.rfind("Импортировано:", 0), 0u) << told;
    EXPECT_NE(told.find("Журнал импорта сохранён не полностью"), std::string::npos) << told;
    EXPECT_NE(told.find("журнал не пишется"), std::string::npos) << told;
    EXPECT_EQ(Rows("select count(*) from apr_crosstie"), std::vector<std::string>{"1"});
    EXPECT_EQ(Rows("select count(*) from srv_report where code_bug = -2"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from srv_report where description starting with 'Импортировано:'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

// The import numbers used up: the run is refused as a check is, told in the box of an import not done, and writes
// nothing under the numbers of the GORS imports below.
TEST_F(EkasuiImport, ImportNumbersUsedUpRefuseTheRun)
{
    VSuiteDatabase::Instance().Run(
        {"insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)",
         "insert into srv_report (import_num, description, type_bug, code_bug, version_bd) values (2147483647, 'x', "
         "'I', 0, '')"});
    Context(L"bpd_17_2024-05-01", false);
    VModalDialogRecorder recorder(wxID_YES);
    EXPECT_FALSE(
        RunEkasuiImport(frame, *context, std::vector<bool>(27, true), {CountingImporter()}, [] { return true; }));
    const auto boxes = recorder.GetDialogs();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, wxString(L"Импорт выполнен не полностью"));
    const std::string told = boxes.back().message.utf8_string();
    EXPECT_NE(told.find("Импорт не выполнен: номера импорта ЕКАСУИ исчерпаны"), std::string::npos) << told;
    EXPECT_EQ(Rows("select count(*) from srv_report"), std::vector<std::string>{"1"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

TEST_F(EkasuiImport, ARefusedQuestionAboutTheEditsLeavesThemPendingAndImportsNothing)
{
    Context(L"bpd_17_2024-05-01", false);
    database->StartTransaction(*transaction);
    database->ExecuteImmediate(*transaction, "update srv_options set default_km_length = 1200");
    int questions = 0;
    VModalDialogRecorder boxes(wxID_YES);
    EXPECT_FALSE(RunEkasuiImport(frame, *context, std::vector<bool>(27, true), {CountingImporter()},
                                 [&]
                                 {
                                     ++questions;
                                     return false;
                                 }));
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(boxes.GetDialogs().empty());
    EXPECT_NE(transaction->handle, 0u) << "the edits are still pending";
    EXPECT_EQ(Rows("select count(*) from srv_report"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from adm_road"), std::vector<std::string>{"0"});
    database->Rollback(*transaction);
    EXPECT_EQ(Rows("select default_km_length from srv_options"), std::vector<std::string>{"1000"}) << "never committed";
}

TEST_F(EkasuiImport, TheDriversImportersStoreAPackagesRowsOnWaysTheyCreate)
{
    // The main direction is in the database without its way; the station comes from UP.xml alone. The road has its
    // default НОД, which the level norms need.
    VSuiteDatabase::Instance().Run(
        {"insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)",
         "insert into adm_road (code, name, start_date) values ('17', 'Московская', '2000-01-01')",
         "insert into adm_nod (adm_road_id, code, name) select id, '1', 'По умолчанию' from adm_road where code = "
         "'17'"});
    const auto section = [](const std::string& idName, const std::string& id, const std::string& direction,
                            const std::string& way, const std::string& km, const VGorsRow& extra)
    {
        VGorsRow row{{"SITEID", "17"}, {"UP_NOM", direction}, {"PUT_NOM", way}, {idName, id},
                     {"BEGIN_KM", km}, {"BEGIN_M", "0"},      {"END_KM", km},   {"END_M", "900"}};
        row.insert(row.end(), extra.begin(), extra.end());
        return row;
    };
    WriteEkasuiRows(
        folder / "GB.xml", "GB",
        {section("GBID", "1", "100", "1", "3", {{"TYPE", "1"}}), section("GBID", "2", "Ст'1", "2", "4", {})});
    WriteEkasuiRows(folder / "LRR.xml", "LRR", {section("LRRID", "3", "Ст'1", "2", "5", {})});
    WriteEkasuiRows(folder / "KM.xml", "KM",
                    {{{"SITEID", "17"},
                      {"UP_NOM", "100"},
                      {"PUT_NOM", "1"},
                      {"KMID", "4"},
                      {"KM", "2"},
                      {"LENGTH", "1100"},
                      {"BEGIN_M", "1"},
                      {"END_M", "1100"}}});
    WriteEkasuiRows(folder / "CLASS_LINE.xml", "CLASS_LINE",
                    {section("CLASS_LINEID", "5", "Ст'1", "2", "6", {{"CLASS", "2"}, {"GROUP_CODE", "П"}})});
    const auto point = [](const std::string& km)
    {
        return VGorsRow{{"SITEID", "17"}, {"UP_NOM", "100"}, {"PUT_NOM", "1"}, {"TYPE", "1"},
                        {"KM", km},       {"M", "0"},        {"UROV", "6"},    {"PLANID", km}};
    };
    WriteEkasuiRows(folder / "PLAN.xml", "PLAN", {point("7"), point("8")});
    // A WAY.xml whose rows name no road, which the importers of its way codes and its station ways refuse.
    std::vector<VGorsRow> ways = Ways;
    for (VGorsRow& row : ways)
        std::erase_if(row, [](const auto& field) { return field.first == "SITEID"; });
    WriteEkasuiRows(folder / "WAY.XML", "WAY", ways);
    Context(L"bpd_17_2024-05-01", false);
    const auto boxes = Run(EkasuiImporters());
    ASSERT_FALSE(boxes.empty());
    const wxString summary = boxes.back().message;
    EXPECT_NE(summary.find(L" \u2022 типов шпал: 2 из 2\n"), wxString::npos) << summary;
    EXPECT_NE(summary.find(L" \u2022 участков с левой рихтовочной нитью: 1 из 1\n"), wxString::npos) << summary;
    EXPECT_EQ(Rows("select d.code || ' - ' || w.code || ' ' || d.name || ' ' || d.enu_dir_type_id from adm_way w "
                   "join adm_direction d on d.id = w.adm_direction_id order by d.code"),
              (std::vector<std::string>{"100 - 1 Главное 0", "Ст'1 - 2 Станция 'Б' 1"}));
    EXPECT_EQ(Rows("select d.code || ' - ' || w.code || ' ' || t.start_km || ' ' || t.enu_crosstie_type_id || ' ' "
                   "|| t.bpd_id from apr_crosstie t join apr_crosstie_period p on p.id = t.apr_crosstie_period_id "
                   "join adm_way w on w.id = p.adm_way_id join adm_direction d on d.id = w.adm_direction_id "
                   "order by t.bpd_id"),
              (std::vector<std::string>{"100 - 1 3 1 1", "Ст'1 - 2 4 2 2"}));
    EXPECT_EQ(Rows("select w.code || ' ' || t.start_km || ' ' || t.enu_side_id || ' ' || t.bpd_id from "
                   "apr_straight_side t join apr_straight_side_period p on p.id = t.apr_straight_side_period_id "
                   "join adm_way w on w.id = p.adm_way_id"),
              std::vector<std::string>{"2 5 -1 3"});
    // The kilometre went in with its trigger off; the driver computed its cached start afterwards.
    EXPECT_EQ(Rows("select w.code || ' ' || t.km || ' ' || t.len || ' ' || cast(t.abs_start as integer) from "
                   "tpl_nst_km t join tpl_nst_km_period p on p.id = t.tpl_nst_km_period_id join adm_way w on w.id = "
                   "p.adm_way_id"),
              std::vector<std::string>{"1 2 1100 2001"});
    EXPECT_EQ(Rows("select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = 'TRG_AFTERINS_NON_STD_KM'"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select w.code || ' ' || t.start_km || ' ' || t.enu_lineclass_id || ' ' || t.enu_special_lines_id "
                   "from apr_lineclass t join adm_way w on w.id = t.adm_way_id"),
              std::vector<std::string>{"2 6 2 3"});
    EXPECT_EQ(Rows("select t.enu_norma_level_id || ' ' || t.start_km || ' ' || t.end_km from apr_norma_level t"),
              std::vector<std::string>{"3 7 8"});
    EXPECT_EQ(Rows("select entity || ' ' || ekasui_ver from srv_ekasui where entity in ('gb', 'lrr') order by 1"),
              (std::vector<std::string>{"gb 2024-01-15T00:00:00", "lrr 2024-01-15T00:00:00"}));
    // The importers whose files the package lacks said so and the others ran on.
    EXPECT_EQ(Rows("select entity || ' ' || code_bug || ' ' || description from srv_report where type_bug = 'E' "
                   "order by id"),
              (std::vector<std::string>{
                  "adm -2 Не существует XML-файл PODRGR.xml; Административная структура не загружена.",
                  "isso -2 Файл ISSOEXT.xml не существует.", "stankm -2 Файлы STANKM.xml и/или STR.xml не существуют.",
                  "str -2 Файл STR.xml не существует.", "upsext -2 Файл UPSEXT.xml не существует.",
                  "vus -2 Файл VUS.xml не существует.", "ctrluch -2 Файл CTRLUCH.xml не существует.",
                  "wrn -2 Файл WRN.xml не существует.", "dzp -2 Файл DZP.xml не существует.",
                  "iso -2 Файл ISO.xml не существует.", "cat -2 Файл CAT.xml не существует.",
                  "scr -2 Файл SCR.xml не существует.", "nakl -2 Файл NAKL.xml не существует.",
                  "nakl_lr -2 Файл NAKL.xml не существует.", "rlt -2 Файл RLT.xml не существует.",
                  "rem -2 Файл REM.xml не существует.", "rfid -2 Файл RFID.xml не существует.",
                  "gnss -2 Файл GNSS.xml не существует.", "class -2 Файл FRAGS.xml не существует.",
                  // The package's WAY.xml names no road.
                  "ekasui_code -23 В БД ВЕЛТА отсутствуют дорога с номером NULL",
                  "ekasui_curve -2 Файл CURVES.xml не существует.",
                  // The station import stops at the package's WAY.xml, which names no road.
                  "park -23 В БД ВЕЛТА отсутствуют дорога с номером NULL"}));
    // The row of an importer broken off goes with that importer's own rows.
    const auto entities = Rows("select distinct entity from srv_report");
    for (const VEkasuiImporter& importer : EkasuiImporters())
        EXPECT_NE(std::find(entities.begin(), entities.end(), WStringToUtf8(importer.entity)), entities.end())
            << WStringToUtf8(importer.name);
    EXPECT_FALSE(context->Running());
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

// An importer whose file the package lacks costs the run no transaction (and no look at the statistics) of its
// own: every importer over a package of sleeper types alone starts fewer transactions beyond the run of the
// sleeper types' importer alone than there are importers without their files, where each such importer on a worker
// of its own started two.
TEST_F(EkasuiImport, ImportersWithoutTheirFilesStartNoTransactionOfTheirOwn)
{
    SleeperTypesOfRoad17(folder);
    const long long alone = TransactionsOfARun({CrosstieImporter});
    const long long all = TransactionsOfARun(EkasuiImporters());
    EXPECT_LT(all - alone, static_cast<long long>(EkasuiImporters().size() - 1)) << alone << " " << all;
    EXPECT_EQ(Rows("select count(*) from srv_report where type_bug = 'E' and code_bug = -2 and entity = 'nakl'"),
              std::vector<std::string>{"1"});
}

// The audit rows of the importers whose files the package lacks wait in the driver's transaction for its commit on
// the way to the summary: missing files before and between the workers add no transaction to the run of the workers
// alone, and their rows are stored.
TEST_F(EkasuiImport, MissingFilesBetweenTheWorkersAddNoCommitToTheRun)
{
    VSuiteDatabase::Instance().Run({"insert into adm_road (code, name) values ('17', 'Московская')"});
    VEkasuiImporter later = CountingImporter();
    later.slot = 20;
    // The first run brings the database up for the import; the runs after it are measured, each twice: a run now
    // and then starts one transaction more on a loaded server (the fewest of two is the run's own count).
    TransactionsOfARun({CountingImporter(), later});
    const auto fewest = [this](const std::vector<VEkasuiImporter>& importers)
    { return std::min(TransactionsOfARun(importers), TransactionsOfARun(importers)); };
    const long long workers = fewest({CountingImporter(), later});
    const long long withMissing = fewest({ChamferedJointImporter, CountingImporter(), LongRailImporter, later});
    EXPECT_EQ(withMissing, workers);
    // Each of the two runs with missing files stored their rows.
    EXPECT_EQ(Rows("select entity from srv_report where code_bug = -2 order by id"),
              (std::vector<std::string>{"upsext", "nakl_lr", "upsext", "nakl_lr"}));
}

// The kilometre length and the check's audit rows go with the commit that clears the kilometres' starts before the
// steps, and the starts computed again after the administrative structure go in a transaction that one commit ends:
// a run over a database with a kilometre, whose start both write, costs no transaction more than the same run without
// it, and no commit before the steps of its own.
TEST_F(EkasuiImport, TheRunCommitsWhatComesBeforeItsStepsOnce)
{
    VSuiteDatabase::Instance().Run(
        {"insert into adm_road (code, name) values ('17', 'Московская')",
         "insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)",
         "insert into adm_way (adm_direction_id, code) select id, '1' from adm_direction"});
    // The first run brings the database up for the import; the runs after it are measured.
    TransactionsOfARun({CountingImporter()});
    const long long without = TransactionsOfARun({CountingImporter()});
    VSuiteDatabase::Instance().Run(
        {"insert into tpl_nst_km_period (adm_way_id, start_date) select id, '2000-01-01' from adm_way",
         "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) select id, 3, 0, 1200, 1200 from "
         "tpl_nst_km_period"});
    const long long withKilometre = TransactionsOfARun({CountingImporter()});
    EXPECT_EQ(withKilometre - without, 0) << without << " " << withKilometre;
    EXPECT_EQ(Rows("select default_km_length from srv_options"), std::vector<std::string>{"1000"});
    EXPECT_EQ(Rows("select count(*) from tpl_nst_km where abs_start is not null"), std::vector<std::string>{"1"});
}

// A run on a database brought up already commits no read-write transaction that wrote nothing: its looks that only
// read (the structure's, the rows without their road's, the statistics' at the tables it writes) are read-only, and so
// their ends cost the server's disk no page, where each read-write one costs a page (ten such transactions of the same
// connection, in the same test). The run has no main window's transaction to commit; its kilometre's start, cleared
// by the run, is computed again after it. Beside a main window's transaction that ran no statement the run commits
// nothing idle either: that transaction holds nothing to keep, and goes on for the window to end.
TEST_F(EkasuiImport, ARunCommitsNoReadWriteTransactionThatOnlyRead)
{
    AddRoadWithAKilometre();
    const auto run = [this]
    {
        Context(L"bpd_17_2024-05-01", false).mainTransaction = std::make_shared<VIBTransaction>();
        Run({CountingImporter()});
    };
    // The first run brings the database up for the import.
    run();
    const std::int64_t attachment = ReadOnlyInteger(*database, "select current_connection from rdb$database");
    const boost::shared_ptr<VIBDatabase> observer = VSuiteDatabase::Instance().Connect();
    const VIdleCommits idle(*database);
    const auto pages = [&](const std::function<void()>& work)
    {
        const std::int64_t before = AttachmentPageWrites(*observer, attachment);
        work();
        return AttachmentPageWrites(*observer, attachment) - before;
    };
    const std::int64_t readWrite = pages(
        [this]
        {
            for (int i = 0; i < 10; ++i)
            {
                VIBTransaction reading;
                database->StartTransaction(reading);
                VIBDataHandlerParameter rows;
                database->ExecuteQuery(reading, "select count(*) from adm_way", rows);
                database->Commit(reading);
            }
        });
    const std::int64_t reference = idle.Of(attachment);
    const std::int64_t ran = pages(run);
    EXPECT_EQ(reference, 10);
    EXPECT_GE(readWrite, 10);
    EXPECT_EQ(idle.Of(attachment) - reference, 0)
        << "pages of the run: " << ran << ", of ten read-write transactions that only read: " << readWrite;
    const auto window = std::make_shared<VIBTransaction>();
    database->StartTransaction(*window);
    const auto handle = window->handle;
    Context(L"bpd_17_2024-05-01", false).mainTransaction = window;
    Run({CountingImporter()});
    EXPECT_EQ(idle.Of(attachment) - reference, 0);
    EXPECT_EQ(window->handle, handle);
    database->Rollback(*window);
}

// The summary and the line of the directions and ways used that follows it, two audit rows, go to the database in one
// commit: a trigger of the test counts the commits that wrote either, into a small table that the trigger's end
// leaves (the import's connection, made again so that it sees the trigger, holds it) and the next run makes anew.
TEST_F(EkasuiImport, TheSummaryAndTheRunsEndAreCommittedTogether)
{
    VSuiteDatabase::Instance().Run(
        {"insert into adm_road (code, name) values ('17', 'Московская')",
         "recreate table tg_summary_commits (id integer)",
         "create or alter trigger tg_count_summary_commits on transaction commit as begin if (exists (select 1 from "
         "srv_report where rdb$record_version = current_transaction and (description starting with 'Импортировано:' "
         "or description starting with 'Использовано'))) then insert into tg_summary_commits values (1); end"});
    struct VDropped
    {
        ~VDropped() { VSuiteDatabase::Instance().Run({"drop trigger tg_count_summary_commits"}); }
    } dropped;
    database->Disconnect();
    database->Connect(VConnectLogging::Quiet);
    Context(L"bpd_17_2024-05-01", false);
    Run({CountingImporter()});
    EXPECT_EQ(Rows("select count(*) from srv_report where description starting with 'Импортировано:' or "
                   "description starting with 'Использовано'"),
              std::vector<std::string>{"2"});
    EXPECT_EQ(Rows("select count(*) from tg_summary_commits"), std::vector<std::string>{"1"});
}

// The clear of the kilometres' starts refused before the steps (a trigger, as another program holding a kilometre
// would): the run ends there told as refused, and what the check and the run stored before it, the road that the
// check made and the kilometre length, stays committed; the starts stay, and no step ran.
TEST_F(EkasuiImport, ARefusedClearOfTheStartsKeepsWhatTheCheckStored)
{
    VSuiteDatabase::Instance().Run(
        {"insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)",
         "insert into adm_way (adm_direction_id, code) select id, '1' from adm_direction",
         "insert into tpl_nst_km_period (adm_way_id, start_date) select id, '2000-01-01' from adm_way",
         "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) select id, 3, 0, 1200, 1200 from "
         "tpl_nst_km_period",
         "create or alter exception tg_clear_refused 'начала не очищаются'",
         "create or alter trigger tg_refuse_clear for tpl_nst_km before update as begin if (new.abs_start is null) "
         "then exception tg_clear_refused; end"});
    struct VDropped
    {
        ~VDropped()
        {
            VSuiteDatabase::Instance().Run({"drop trigger tg_refuse_clear", "drop exception tg_clear_refused"});
        }
    } dropped;
    Context(L"bpd_17_2024-05-01", false).kilometreLength = L"1200";
    VModalDialogRecorder recorder(wxID_YES);
    EXPECT_FALSE(
        RunEkasuiImport(frame, *context, std::vector<bool>(27, true), {CountingImporter()}, [] { return true; }));
    const auto boxes = recorder.GetDialogs();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().message.find(L"начала не очищаются"), wxString::npos) << boxes.back().message;
    EXPECT_EQ(Rows("select code from adm_road"), std::vector<std::string>{"17"});
    EXPECT_EQ(Rows("select default_km_length from srv_options"), std::vector<std::string>{"1200"});
    EXPECT_EQ(Rows("select count(*) from tpl_nst_km where abs_start is not null"), std::vector<std::string>{"1"});
    EXPECT_EQ(Rows("select count(*) from adm_way"), std::vector<std::string>{"1"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

// A full import over the driver whose sleeper types fill a table of no rows: once that step has written them, the
// statistics of the table's indexes see its rows, while a table the import does not write keeps the statistics it
// had, though its rows grew after they were taken, and so does the audit table that it writes for the files that the
// package lacks.
TEST_F(EkasuiImport, TheDriverRenewsTheStatisticsOfATableItsStepFillsAndOfNoTableItDoesNotWrite)
{
    constexpr int Sleepers = 3000;
    VSuiteDatabase::Instance().Run(
        {"insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)",
         "insert into adm_road (code, name, start_date) values ('17', 'Московская', '2000-01-01')",
         "delete from apr_crosstie", "delete from srv_error_types"});
    WriteSleeperTypes(folder, Sleepers);
    const auto indexesOf = [this](const std::string& table)
    {
        return Rows(("select trim(rdb$index_name) || ' ' || coalesce(rdb$statistics, -1) from rdb$indices where "
                     "rdb$relation_name = '" +
                     table + "' order by 1")
                        .c_str());
    };
    // The audit table, which every step writes and no statement of the import reads, of 300 earlier rows.
    VSuiteDatabase::Instance().Run({"execute block as declare i integer = 0; begin while (i < 300) do begin insert "
                                    "into srv_report (type_bug, code_bug, description) values ('I', 0, 'прежняя'); "
                                    "i = i + 1; end end"});
    for (const char* table : {"APR_CROSSTIE", "SRV_ERROR_TYPES", "SRV_REPORT"})
        for (const std::string& index : indexesOf(table))
            VSuiteDatabase::Instance().Run({"set statistics index " + index.substr(0, index.find(' '))});
    VSuiteDatabase::Instance().Run({"execute block as declare i integer = 0; begin while (i < 300) do begin insert "
                                    "into srv_error_types (constr_name) values ('нетронутая'); i = i + 1; end end"});
    const std::vector<std::string> untouched = indexesOf("SRV_ERROR_TYPES");
    const std::vector<std::string> audit = indexesOf("SRV_REPORT");

    Context(L"bpd_17_2024-05-01", false);
    const auto boxes = Run(EkasuiImporters());
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().message.find(L" \u2022 типов шпал: 3000 из 3000\n"), wxString::npos) << boxes.back().message;
    EXPECT_NEAR(std::stod(Rows("select min(rdb$statistics) from rdb$indices where rdb$relation_name = "
                               "'APR_CROSSTIE'")
                              .at(0)),
                1.0 / Sleepers, 1e-6);
    EXPECT_EQ(indexesOf("SRV_ERROR_TYPES"), untouched);
    EXPECT_EQ(indexesOf("SRV_REPORT"), audit);
    VSuiteDatabase::Instance().Run({"delete from srv_error_types"});
}

// The statistics of a table that an entity step fills go with the commit that ends the step: a run whose sleeper
// types fill their empty table, which renews its statistics, begins as many transactions as the same run of a few
// sleeper types, which renews none, but the read-only one in which the renewal first finds, waiting for nothing,
// whether another program holds the statistics, and its rows are seen by the statistics. The server's garbage
// collector begins transactions of its own now and then (after the deletes that empty the table): each case counts
// the fewer of two runs. Each run starts from statistics that saw no row, taken once the collector has removed the
// deleted rows from the indexes (statistics taken over them would see rows that a filling run need not change by
// much), and is checked to have renewed them or not.
TEST_F(EkasuiImport, TheStatisticsOfATableAStepFillsCostTheRunNoTransaction)
{
    SleeperTypesOfRoad17(folder);
    const auto statistics = [this]
    {
        return std::stod(
            Rows("select coalesce(min(rdb$statistics), 0) from rdb$indices where rdb$relation_name = 'APR_CROSSTIE'")
                .at(0));
    };
    // The first run brings the database up for the import; the runs after it are measured.
    TransactionsOfARun({CrosstieImporter});
    const auto transactionsOf = [&](int sleepers, long long* transactions)
    {
        long long fewest = std::numeric_limits<long long>::max();
        for (int run = 0; run < 2; ++run)
        {
            VSuiteDatabase::Instance().Run({"delete from apr_crosstie"});
            ASSERT_TRUE(WaitFor(
                [&]
                {
                    // A read of the table removes what it can of the deleted rows.
                    Rows("select count(*) from apr_crosstie");
                    VSuiteDatabase::Instance().Run({"execute block as declare n varchar(63); begin for select "
                                                    "trim(rdb$index_name) from rdb$indices where rdb$relation_name "
                                                    "= 'APR_CROSSTIE' into :n do execute statement 'set statistics "
                                                    "index ' || n; end"});
                    return statistics() == 0;
                },
                std::chrono::seconds(60), std::chrono::milliseconds(20)))
                << "the deleted sleeper types stay in the indexes";
            WriteSleeperTypes(folder, sleepers);
            fewest = std::min(fewest, TransactionsOfARun({CrosstieImporter}));
            EXPECT_NEAR(statistics(), sleepers < 1000 ? 0.0 : 1.0 / sleepers, 1e-6) << sleepers << " " << run;
        }
        *transactions = fewest;
    };
    long long few = 0;
    long long filling = 0;
    transactionsOf(10, &few);
    transactionsOf(2000, &filling);
    EXPECT_EQ(filling, few + 1);
    EXPECT_EQ(Rows("select count(*) from apr_crosstie"), std::vector<std::string>{"2000"});
}

TEST_F(EkasuiImport, AnImporterThatThrowsEndsCleanly)
{
    VSuiteDatabase::Instance().Run({"insert into adm_road (code, name) values ('17', 'Московская')"});
    Context(L"bpd_17_2024", false);
    const VEkasuiImporter throwing = DirectionWriter(L"ImportThrowing", [](VEkasuiImportContext&, VIBTransaction&)
                                                     { throw std::runtime_error("сбой"); });
    Run({throwing, CountingImporter()});
    EXPECT_EQ(Rows("select count(*) from adm_direction where code = 'X'"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select type_bug || '|' || code_bug || '|' || description from srv_report where entity = 'gb'"),
              std::vector<std::string>{"E|-32765|Импорт прерван ошибкой: сбой"});
    // The next importer ran after it.
    EXPECT_EQ(context->Summary(), L" \u2022 Тип шпал: Импорт прерван ошибкой: сбой\n \u2022 путей: 2 из 2\n");
    EXPECT_FALSE(context->Running());
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

TEST_F(EkasuiImport, TheDialogOffersTheEntitiesAndTheWays)
{
    VSuiteDatabase::Instance().Run({"insert into adm_direction (id, code, name, enu_dir_type_id) values (5, '100', "
                                    "'Главное', 0)",
                                    "insert into adm_way (adm_direction_id, code) values (5, '1')",
                                    "insert into adm_way (adm_direction_id, code) values (5, '7')"});
    VImportFromEKASUIDialog dialog(frame, database, transaction, platform::ToWide(folder), L"bpd_17_x");
    EXPECT_EQ(dialog.GetTitle(), wxString(L"Импорт из ЕКАСУИ"));
    EXPECT_EQ(dialog.Checked(), std::vector<bool>(27, true));
    EXPECT_EQ(dialog.GetEntityList()->GetString(26), wxString(L"Парки"));
    EXPECT_EQ(dialog.GetKilometreLength()->GetStringSelection(), wxString(L"1000"));
    std::vector<wxString> filter;
    for (unsigned i = 0; i < dialog.GetFilter()->GetCount(); ++i)
        filter.push_back(dialog.GetFilter()->GetString(i));
    EXPECT_EQ(filter, (std::vector<wxString>{L"Все направления-пути", L"Только главные", L"Только станционные",
                                             L"100 - 1", L"100 - 7", L"Ст'1 - 2"}));
    int result = 0;
    const auto boxes = dialog_test::RunModal(
        dialog,
        [&]
        {
            dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindowByLabel(L"Инвертировать выделение")));
            dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindowByLabel(L"XML-FULL")));
            EXPECT_TRUE(dialog.IsModal());
            dialog.GetEntityList()->Check(15, true);
            // Asked and answered No (the recorder's OK): the box stays clear.
            dialog.GetIgnoreDates()->SetValue(true);
            wxCommandEvent checked(wxEVT_CHECKBOX, dialog.GetIgnoreDates()->GetId());
            checked.SetInt(1);
            dialog.GetIgnoreDates()->HandleWindowEvent(checked);
            EXPECT_FALSE(dialog.GetIgnoreDates()->GetValue());
            dialog.GetFilter()->SetSelection(3);
            dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindowByLabel(L"XML-UPDATE")));
        },
        result);
    EXPECT_EQ(result, wxID_OPEN);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].message, wxString(L"Необходимо выбрать типы загружаемых данных."));
    EXPECT_EQ(boxes[1].title, wxString(L"Вы уверены?"));
    EXPECT_EQ(dialog.Context().filter, VEkasuiFilter::OneWay);
    EXPECT_EQ(dialog.Context().filterDirection, L"100");
    EXPECT_EQ(dialog.Context().filterWay, L"1");
    EXPECT_TRUE(dialog.Context().updateMode);
    EXPECT_FALSE(dialog.Context().ignoreDates);
    EXPECT_EQ(dialog.Context().directionTypes.at(L"100"), 0);
}

TEST_F(EkasuiImport, AConfirmedIgnoreDatesHoldsForAnUpdateOnlyAndTheStationFilterNamesNoWay)
{
    VImportFromEKASUIDialog dialog(frame, database, transaction, platform::ToWide(folder), L"bpd_17_x");
    EXPECT_EQ(dialog.FindWindow(wxID_IGNORE), dialog.GetIgnoreDates());
    const auto yes = [](wxDialog*) { return int(wxID_YES); };
    int result = 0;
    auto boxes = dialog_test::RunModal(
        dialog,
        [&]
        {
            dialog.GetIgnoreDates()->SetValue(true);
            wxCommandEvent checked(wxEVT_CHECKBOX, wxID_IGNORE);
            checked.SetInt(1);
            dialog.GetIgnoreDates()->HandleWindowEvent(checked);
            EXPECT_TRUE(dialog.GetIgnoreDates()->GetValue());
            // Clearing the box asks nothing.
            dialog.GetIgnoreDates()->SetValue(false);
            checked.SetInt(0);
            dialog.GetIgnoreDates()->HandleWindowEvent(checked);
            dialog.GetIgnoreDates()->SetValue(true);
            dialog.GetFilter()->SetSelection(2);
            dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OPEN)));
        },
        result, yes);
    EXPECT_EQ(result, wxID_OPEN);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, wxString(L"Вы уверены?"));
    EXPECT_FALSE(dialog.Context().updateMode);
    EXPECT_FALSE(dialog.Context().ignoreDates);
    EXPECT_EQ(dialog.Context().filter, VEkasuiFilter::StationOnly);
    EXPECT_TRUE(dialog.Context().filterDirection.empty());
    EXPECT_TRUE(dialog.Context().filterWay.empty());

    boxes = dialog_test::RunModal(
        dialog, [&] { dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_REFRESH))); }, result);
    EXPECT_EQ(result, wxID_OPEN);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(dialog.Context().updateMode);
    EXPECT_TRUE(dialog.Context().ignoreDates);
}

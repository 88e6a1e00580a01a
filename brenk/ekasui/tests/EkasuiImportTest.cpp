// The EKASUI package checks, the driver with its worker threads and the import dialog on the test display over the
// suite's database on the real server, with packages written by the passport test kit into Cyrillic folders.

#include "brenk/ekasui/tests/EkasuiImportFixture.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"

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

// The database refuses the rows of the audit trail that name the files the package lacks (held and sent together):
// the run is told not done, with how many rows of its audit trail were refused and why, and what it stored (the
// sleeper types of its file, its summary) stays stored.
TEST_F(EkasuiImport, AuditRowsThatTheDatabaseRefusesAreToldWithTheSummary)
{
    VSuiteDatabase::Instance().Run(
        {"insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)",
         "insert into adm_road (code, name, start_date) values ('17', 'Московская', '2000-01-01')",
         "create or alter exception tg_audit_refused 'журнал не пишется'",
         "create or alter trigger tg_refuse_audit for srv_report before insert as begin if (new.code_bug = -2) then "
         "exception tg_audit_refused; end"});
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
    const auto transactions = [this]
    { return std::stoll(Rows("select current_transaction from rdb$database").front()); };
    const auto started = [&](const std::vector<VEkasuiImporter>& importers)
    {
        const long long before = transactions();
        Context(L"bpd_17_2024-05-01", false);
        Run(importers);
        return transactions() - before;
    };
    const long long alone = started({CrosstieImporter});
    const long long all = started(EkasuiImporters());
    EXPECT_LT(all - alone, static_cast<long long>(EkasuiImporters().size() - 1)) << alone << " " << all;
    EXPECT_EQ(Rows("select count(*) from srv_report where type_bug = 'E' and code_bug = -2 and entity = 'nakl'"),
              std::vector<std::string>{"1"});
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
    std::vector<VGorsRow> rows;
    for (int km = 1; km <= Sleepers; ++km)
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

namespace
{
std::vector<bool> OnlySlot(std::size_t slot)
{
    std::vector<bool> checked(27, false);
    checked[slot] = true;
    return checked;
}

const char* const CodesQuery = "select id || ' ' || ekasui_id || ' ' || adm_way_id from adm_ekasui_code order by id";
const char* const CurvesQuery =
    "select id || ' ' || curve_id || ' ' || adm_ekasui_code_id from apr_ekasui_curve order by id";

// The tables of NAKL.xml and the audit emptied, and the road 17 with the direction 100 of the given count of ways,
// coded 1 on: where the NAKL tests below start.
void StartOnWays(int ways)
{
    VSuiteDatabase::Instance().Run(
        {"delete from srv_report", "delete from srv_ekasui", "delete from apr_boltslot", "delete from apr_long_rails",
         "delete from apr_boltslot_period", "delete from apr_long_rails_period", "delete from adm_direction",
         "delete from adm_road",
         "insert into adm_road (code, name, start_date) values ('17', 'Московская', '2000-01-01')",
         "insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)",
         "execute block as declare w integer = 1; declare n integer = " + std::to_string(ways) +
             "; begin while (w <= n) do begin insert into adm_way (adm_direction_id, code) select id, :w from "
             "adm_direction where code = '100'; w = w + 1; end end"});
}

// A row of NAKL.xml on the way of the direction 100 at the kilometre after step, of the norm that step gives
// (a bolt slot of either norm or a long rail string), its change stamp from its id.
VGorsRow NaklRow(const std::string& way, int id, int step)
{
    return {{"SITEID", "17"},
            {"UP_NOM", "100"},
            {"PUT_NOM", way},
            {"NAKLID", std::to_string(id)},
            {"BEGIN_KM", std::to_string(step + 1)},
            {"BEGIN_M", "0"},
            {"END_KM", std::to_string(step + 1)},
            {"END_M", "900"},
            {"TYPE", std::to_string(step % 3)},
            {"ROWSTAMP", std::to_string(5400000000LL + id)}};
}

// The package of the direction 100, its ways and NAKL.xml of the rows.
void WriteNaklPackage(const std::filesystem::path& folder, const std::vector<VGorsRow>& ways,
                      const std::vector<VGorsRow>& rows)
{
    WriteEkasuiRows(folder / "UP.xml", "UP", {Directions.front()}, "2024-05-01T10:20:30");
    WriteEkasuiRows(folder / "WAY.XML", "WAY", ways);
    WriteEkasuiRows(folder / "NAKL.xml", "NAKL", rows);
}
} // namespace

TEST_F(EkasuiImport, AFullImportAgainUpdatesInPlaceWhatOtherRowsReferTo)
{
    AddKitRoad();
    WriteKitPackage(EkasuiTestPackageRows());
    Context(L"bpd_17_2024-05-01", false);
    Run(EkasuiImporters());
    const auto codes = Rows(CodesQuery);
    const auto curves = Rows(CurvesQuery);
    ASSERT_EQ(codes.size(), 4u);
    ASSERT_EQ(curves.size(), 4u);
    EXPECT_EQ(Rows("select s.code || p.code || ' ' || w.code || ' ' || w.enu_way_type_id from stw_way w join stw_park "
                   "p on p.id = w.stw_park_id join adm_station s on s.id = p.adm_station_id order by 1"),
              (std::vector<std::string>{"12345601 1 2", "12345601 2 8"}));
    // The first run stamps the package's version: its counts saw what the importers committed.
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'up'"),
              std::vector<std::string>{"2024-05-01T10:20:30"});

    // The way codes alone: the curves that refer to them stay, with their ids.
    Context(L"bpd_17_2024-05-01", false);
    Run(EkasuiImporters(), OnlySlot(23));
    EXPECT_EQ(Rows(CodesQuery), codes);
    EXPECT_EQ(Rows(CurvesQuery), curves);

    // The whole package again, a station way's kind changed: updated in place, nothing refused, every row counted.
    VEkasuiTestPackage changed;
    changed.stationWayType = "Прочий";
    WriteKitPackage(EkasuiTestPackageRows(changed));
    Context(L"bpd_17_2024-05-01", false);
    const auto boxes = Run(EkasuiImporters());
    ASSERT_FALSE(boxes.empty());
    const wxString summary = boxes.back().message;
    for (const wchar_t* line : {L" \u2022 кодов пути ЕКАСУИ: 4 из 4\n", L" \u2022 кривых ЕКАСУИ: 4 из 4\n",
                                L" \u2022 парков: 1 из 1\n", L"     \u2022 добавлено фиктивных парков: 1 из 1\n",
                                L"     \u2022 путей: 2 из 2\n", L"     \u2022 стрелок: 2 из 2\n"})
        EXPECT_NE(summary.find(line), wxString::npos) << WStringToUtf8(line) << "\n" << summary;
    EXPECT_EQ(Rows("select count(*) from srv_report where import_num = 3 and code_bug = -32766"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select w.code || ' ' || w.enu_way_type_id from stw_way w order by 1"),
              (std::vector<std::string>{"1 8", "2 8"}));
    EXPECT_EQ(Rows(CodesQuery), codes);
    EXPECT_EQ(Rows("select count(*) from apr_ekasui_curve"), std::vector<std::string>{"4"});
    // The closing line counts what the database holds once the importers have ended.
    const std::string directions = Rows("select count(*) from adm_direction").front();
    const std::string ways = Rows("select count(*) from adm_way").front();
    EXPECT_EQ(Rows("select description from srv_report where import_num = 3 and description starting with "
                   "'Использовано'"),
              std::vector<std::string>{"Использовано направлений (включая станции и парки): " + directions +
                                       " из 2; путей: " + ways + " из 4"});
}

TEST_F(EkasuiImport, AnUpdateTakesOnlyRowsChangedAtAFullDateAfterTheStoredVersion)
{
    AddKitRoad();
    auto rows = EkasuiTestPackageRows();
    WriteKitPackage(rows);
    Context(L"bpd_17_2024-05-01", false);
    Run(EkasuiImporters());

    // Every curve of the update has a new radius; only the one of a full date and time after the stored version is
    // taken, the others are said to lack it.
    const std::optional<std::string> dates[] = {std::nullopt, "abc", "2024-06", "2024-06-01T00:00:00"};
    std::vector<VGorsRow> curves;
    for (std::size_t i = 0; i < rows["CURVES"].size(); ++i)
    {
        VGorsRow row = EkasuiUpdateRows({rows["CURVES"][i]}, dates[i]).front();
        for (auto& [name, value] : row)
            if (name == "R")
                value = "700";
        curves.push_back(row);
    }
    rows["CURVES"] = curves;
    // The package is an update package as a whole.
    for (const char* entity : {"UP", "WAY", "STR"})
        rows[entity] = EkasuiUpdateRows(rows[entity], "2024-06-01T00:00:00");
    WriteKitPackage(rows, "2024-06-02T00:00:00");
    Context(L"bpd_17_2024-06-02", true);
    Run(EkasuiImporters(), OnlySlot(24));
    EXPECT_EQ(Rows("select curve_id || ' ' || cast(radius as integer) from apr_ekasui_curve order by curve_id"),
              (std::vector<std::string>{"A-1/1 650", "A-1/2 650", "A-2/1 650", "A-2/2 700"}));
    EXPECT_EQ(Rows("select type_bug || ' ' || description from srv_report where import_num = 2 and code_bug = -7 "
                   "order by id"),
              (std::vector<std::string>{"W Неполная дата изменения записи (HRONODATE): «NULL». Запись не загружена.",
                                        "W Неполная дата изменения записи (HRONODATE): «abc». Запись не загружена.",
                                        "W Неполная дата изменения записи (HRONODATE): «2024-06». Запись не "
                                        "загружена."}));
}

TEST_F(EkasuiImport, AnEntityFileThatChangesDuringTheImportChangesNothingOfThePackageThatWasChecked)
{
    VSuiteDatabase::Instance().Run(
        {"insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)",
         "insert into adm_road (code, name, start_date) values ('17', 'Московская', '2000-01-01')"});
    const std::filesystem::path nakl = folder / "NAKL.xml";
    // 300 bolt-hole sections of way 100-1 with their source ids, each at the kilometre of its source id plus the
    // shift.
    const auto write = [&nakl](int shift)
    {
        std::vector<VGorsRow> rows;
        for (int id = 1; id <= 300; ++id)
        {
            const std::string km = std::to_string(id + shift);
            rows.push_back({{"SITEID", "17"},
                            {"UP_NOM", "100"},
                            {"PUT_NOM", "1"},
                            {"NAKLID", std::to_string(id)},
                            {"BEGIN_KM", km},
                            {"BEGIN_M", "0"},
                            {"END_KM", km},
                            {"END_M", "500"},
                            {"TYPE", "0"}});
        }
        WriteEkasuiRows(nakl, "NAKL", rows);
    };
    const auto stored = [this] { return Rows("select count(*) || ' ' || sum(start_km - bpd_id) from apr_boltslot"); };
    const auto cutInHalf = [&nakl] { std::filesystem::resize_file(nakl, std::filesystem::file_size(nakl) / 2); };
    struct Case
    {
        const char* name;
        // Before the run, and once the import has started.
        std::function<void()> package;
        std::function<void()> meanwhile;
        std::vector<std::string> rows;
        std::wstring summaryLine;
    };
    const Case cases[] = {
        {"cut while it runs",
         [&] { write(1000); },
         cutInHalf,
         {"300 300000"},
         L" \u2022 диаметров отверстий: 300 из 300\n"},
        {"overwritten while it runs",
         [&] { write(1000); },
         [&] { write(2000); },
         {"300 300000"},
         L" \u2022 диаметров отверстий: 300 из 300\n"},
        {"cut in the package",
         [&]
         {
             write(1000);
             cutInHalf();
         },
         [] {},
         {"300 0"},
         L" \u2022 Файл NAKL.xml не загружен.\n"},
        // Read ahead by the driver to its end, which its closing tag lacks.
        {"cut at its end",
         [&]
         {
             write(1000);
             std::filesystem::resize_file(nakl, std::filesystem::file_size(nakl) - 4);
         },
         [] {},
         {"300 0"},
         L" \u2022 Файл NAKL.xml не загружен.\n"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        write(0);
        Context(L"bpd_17_2024-05-01", false);
        Run({BoltslotImporter}, OnlySlot(BoltslotImporter.slot));
        ASSERT_EQ(stored(), std::vector<std::string>{"300 0"});

        test.package();
        VEkasuiImporter changing = BoltslotImporter;
        changing.run = [&test](VEkasuiImportContext& context, VIBTransaction& transaction)
        {
            test.meanwhile();
            BoltslotImporter.run(context, transaction);
        };
        Context(L"bpd_17_2024-05-01", false);
        const auto boxes = Run({changing}, OnlySlot(BoltslotImporter.slot));
        EXPECT_EQ(stored(), test.rows);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().message.find(test.summaryLine), wxString::npos) << boxes.back().message;
    }
}

// The round trips of a full import to the server that a way adds: NAKL.xml of the same rows on each way (bolt slots
// of both norms and a long rail string, each table on a period of the way that the import makes), on one way and on
// many ways of a direction that the database holds, each run over tables that hold none of its rows and again over
// the rows of that run, counted against each other in the same test. A way costs what its periods need (the way
// locked, its period made) and its row blocks: the first row of a period that the import made goes with the others,
// without a savepoint, a delete of the stored rows it has none of and a statement of its own, and the file's ways
// are entered, have their current periods read and are looked at from a transaction begun now together, ahead of
// the rows, whether the way lacks its period or has one.
TEST_F(EkasuiImport, AWayAddsToAFullImportOnlyTheRoundTripsOfItsPeriodsAndRows)
{
    constexpr int RowsAWay = 6;
    const auto requestsOf = [this](int ways, bool again)
    {
        StartOnWays(ways);
        std::vector<VGorsRow> wayRows;
        std::vector<VGorsRow> rows;
        for (int way = 1; way <= ways; ++way)
        {
            wayRows.push_back({{"UP_NOM", "100"}, {"NOM", std::to_string(way)}, {"SITEID", "17"}});
            for (int step = 0; step < RowsAWay; ++step)
                rows.push_back(NaklRow(std::to_string(way), way * 100 + step, step));
        }
        WriteNaklPackage(folder, wayRows, rows);
        if (again)
        {
            Context(L"bpd_17_2024-05-01", false);
            Run(EkasuiImporters());
        }
        Context(L"bpd_17_2024-05-01", false);
        const std::uint64_t before = database->Requests();
        const auto boxes = Run(EkasuiImporters());
        const std::uint64_t sent = database->Requests() - before;
        EXPECT_EQ(Rows("select (select count(*) from apr_boltslot) || ' ' || (select count(*) from apr_long_rails) "
                       "from rdb$database"),
                  std::vector<std::string>{std::to_string(ways * RowsAWay * 2 / 3) + " " +
                                           std::to_string(ways * RowsAWay / 3 * 2)});
        return static_cast<long long>(sent);
    };
    constexpr int Ways = 8;
    const long long one = requestsOf(1, false);
    const long long many = requestsOf(Ways, false);
    const long long oneAgain = requestsOf(1, true);
    const long long manyAgain = requestsOf(Ways, true);
    // The requests of both tables of NAKL.xml on a way (bolt slots and long rails): its two row blocks (6). The way
    // is found with the other ways of the file, its current periods read with theirs, the look at it before its
    // periods are made (whether another program holds it) goes with theirs, and its periods are made with theirs, a
    // few statements for them all (one look a way took 63 requests for the two tables, the way's own making of its
    // periods 18).
    constexpr long long AWay = 8;
    EXPECT_LE(many - one, (Ways - 1) * AWay) << one << " " << many;
    // What the run costs whatever its ways: the structure checked in one row of counts (not the names of every
    // index and road column), the statistics' table names read only for the tables written, and the station
    // import of a road without stations reading no parks, no station ways and no station objects (1,104 requests
    // when each was read, each row fetched then counted as a request), the road looked up by the checks and once at
    // each file's opening (not again for each stored version), the road column read once, and each table's row blocks
    // shaped from its prepared insert (about 160 requests before these three); each transaction ended without asking
    // the server for its number again (known from its start, asked only after a commit that retained it) and the
    // statistics' look after a step in one transaction (498 before these two); the audit rows of the files that the
    // package lacks sent together where they are committed (24 rows, 483 before), and the file's ways found with
    // their current periods in every table by one statement (472 before); the connection not asked whether it
    // still responds after each step that met no refused request (464 before). The look at the records of a way's
    // change before the run, whether the database has the last release's (one query in a transaction of its own),
    // adds 12 (432 before).
    constexpr long long AFirstRunOfOneWay = 451;
    EXPECT_LE(one, AFirstRunOfOneWay) << one;
    // The same package imported again finds each way's one current period read ahead, and the way is taken for the
    // rows written into it with the others, a few statements for them all: what a way adds is the delete of its
    // stored rows, its row blocks and the update of its code of WAY.xml in place (81 requests a way when each way
    // looked itself, 24 when each took itself for each table, each row fetched then counted as a request).
    constexpr long long AWayAgain = 14;
    EXPECT_LE(manyAgain - oneAgain, (Ways - 1) * AWayAgain) << oneAgain << " " << manyAgain;
}

// What a first run asks of the server once whatever the number of its importers, and what it prepares only for
// rows that need it: the package's road is looked up once (the package check and each importer named it at its start
// and at its stored version, a dozen look-ups in a run of NAKL.xml), the road column of the entity files' tables is
// read once (the driver found the structure whole; each entity file read it again), the kilometre length is stored
// in one statement (not counted first), the directions and ways of the summary are counted in one query, a road
// without stations reads no parks and prepares neither the parks' nor the station ways' insert, and the audit rows of
// the files that the package lacks go together where they are committed. Counted in the SQL trace of the run against
// the importers that started on the road.
TEST_F(EkasuiImport, AFirstRunAsksForItsRoadOnceAFileAndPreparesNoInsertThatNoRowNeeds)
{
    StartOnWays(2);
    std::vector<VGorsRow> rows;
    for (int way = 1; way <= 2; ++way)
        for (int step = 0; step < 6; ++step)
            rows.push_back(NaklRow(std::to_string(way), way * 100 + step, step));
    WriteNaklPackage(
        folder,
        {{{"UP_NOM", "100"}, {"NOM", "1"}, {"SITEID", "17"}}, {{"UP_NOM", "100"}, {"NOM", "2"}, {"SITEID", "17"}}},
        rows);
    Context(L"bpd_17_2024-05-01", false);
    const VLogCapture log;
    Run(EkasuiImporters());
    const std::vector<std::string> sql = log.Texts(LogLevelSql);
    const auto count = [&sql](const std::string& part)
    {
        return std::count_if(sql.begin(), sql.end(),
                             [&part](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    const std::vector<std::string> info = log.Texts(LogLevelInfo);
    const auto started = std::count_if(info.begin(), info.end(),
                                       [](const std::string& line) { return line.ends_with(": полный импорт"); });
    // The bolt slots, the long rails, the ways' codes, the parks and the station ways.
    EXPECT_GE(started, 5);
    // Once for the checks and once as each importer opens its file (a road deleted meanwhile refuses the file).
    EXPECT_EQ(count("from adm_road where code = ?"), 1 + started);
    EXPECT_EQ(count("rdb$field_name = 'EKASUI_ROAD_ID'"), 1);
    EXPECT_EQ(count("count(id) from adm_"), 1);
    EXPECT_EQ(count("srv_options"), 1);
    EXPECT_EQ(count("INSERT INTO stw_park"), 0);
    EXPECT_EQ(count("INSERT INTO stw_way"), 0);
    EXPECT_EQ(count("from stw_park"), 0);
    // The audit rows of the files that the package lacks wait for their commit and go together, not each alone: only
    // those of the kilometres and of the administrative structure, each committed alone after its line, go through
    // the prepared insert (24 before).
    EXPECT_EQ(count("'E', -2, "), 2);
    EXPECT_EQ(Rows("select count(*) from srv_report where code_bug = -2"), std::vector<std::string>{"24"});
    EXPECT_EQ(Rows("select (select count(*) from apr_boltslot) || ' ' || (select count(*) from apr_long_rails) || ' ' "
                   "|| (select count(*) from srv_ekasui where ekasui_ver <> '') from rdb$database"),
              std::vector<std::string>{"8 8 6"});
}

// Rows that the file refuses one after another (a kilometre that is no number) have their audit rows past the first
// few sent together before the next row that goes on, and at the file's end: twice as many such rows, half amid the
// rows that go in and half after them, cost a few requests more (one request a row before), and every refusal is
// stored, in the file's order.
TEST_F(EkasuiImport, RowsRefusedOneAfterAnotherSendTheirAuditRowsTogether)
{
    const auto requestsOf = [this](int refused)
    {
        StartOnWays(1);
        std::vector<VGorsRow> rows;
        for (int step = 0; step < 6; ++step)
            rows.push_back(NaklRow("1", 100 + step, step));
        // The bolt slots' importer tells its rows first, then the long rails' (TYPE 2), each in the file's order.
        std::vector<std::string> told;
        std::vector<std::string> longRails;
        for (int i = 0; i < refused; ++i)
        {
            VGorsRow row = NaklRow("1", 200 + i, i % 6);
            const std::string km = "km" + std::to_string(i);
            for (auto& [name, value] : row)
                if (name == "BEGIN_KM")
                    value = km;
            rows.insert(i < refused / 2 ? rows.begin() + 3 + i : rows.end(), row);
            (i % 3 == 2 ? longRails : told).push_back(km);
        }
        told.insert(told.end(), longRails.begin(), longRails.end());
        WriteNaklPackage(folder, {{{"UP_NOM", "100"}, {"NOM", "1"}, {"SITEID", "17"}}}, rows);
        Context(L"bpd_17_2024-05-01", false);
        const std::uint64_t before = database->Requests();
        Run(EkasuiImporters());
        const std::uint64_t sent = database->Requests() - before;
        EXPECT_EQ(Rows("select (select count(*) from apr_boltslot) || ' ' || (select count(*) from apr_long_rails) "
                       "from rdb$database"),
                  std::vector<std::string>{"4 4"});
        std::vector<std::string> stored;
        for (const std::string& line : Rows("select description from srv_report where description containing "
                                            "'Направление-путь' order by id"))
            for (const std::string& km : told)
                if (line.find(km + " ") != std::string::npos)
                    stored.push_back(km);
        EXPECT_EQ(stored, told);
        return static_cast<long long>(sent);
    };
    const long long some = requestsOf(60);
    const long long twice = requestsOf(120);
    // The refused rows of each importer past its first few in blocks of the statement batch.
    EXPECT_LE(twice - some, 8) << some << " " << twice;
}

// A way named by the rows of a file in two spellings that the database takes as one way's codes (a code with
// trailing blanks): the rows of both are the way's, and the rows that the import wrote under the one spelling are
// never emptied as stored rows when the other spelling's first row meets the period that the import made.
TEST_F(EkasuiImport, AWayNamedInTwoSpellingsKeepsTheRowsOfBoth)
{
    for (const char* spelling : {"1 ", "1  "})
    {
        StartOnWays(1);
        std::vector<VGorsRow> rows;
        for (int step = 0; step < 12; ++step)
            rows.push_back(NaklRow(step < 6 ? std::string("1") : std::string(spelling), 100 + step, step));
        WriteNaklPackage(folder, {{{"UP_NOM", "100"}, {"NOM", "1"}}}, rows);
        Context(L"bpd_17_2024-05-01", false);
        Run(EkasuiImporters());
        EXPECT_EQ(Rows("select (select count(*) from apr_boltslot) || ' ' || (select count(*) from apr_long_rails) || "
                       "' ' || (select count(*) from adm_way) from rdb$database"),
                  std::vector<std::string>{"8 8 1"})
            << "[" << spelling << "]";
    }
}

// Another program that takes no lock commits the first long rails period of a way after the import's transaction
// began: the import takes the way ahead for its bolt slots and for its long rails, each table apart, so that the
// way's long rails are refused as made meanwhile and the way keeps that one current period; its bolt slots go in.
TEST_F(EkasuiImport, ALongRailsPeriodMadeMeanwhileRefusesTheWaysLongRailsAloneThoughItsBoltSlotsTookTheWay)
{
    StartOnWays(1);
    std::vector<VGorsRow> rows;
    for (int step = 0; step < 6; ++step)
        rows.push_back(NaklRow("1", 100 + step, step));
    WriteNaklPackage(folder, {{{"UP_NOM", "100"}, {"NOM", "1"}, {"SITEID", "17"}}}, rows);
    VEkasuiImporter changing = BoltslotImporter;
    changing.run = [](VEkasuiImportContext& context, VIBTransaction& transaction)
    {
        VSuiteDatabase::Instance().Run({"insert into apr_long_rails_period (adm_way_id, start_date, end_date) select "
                                        "id, '2010-01-01', '9999-12-31' from adm_way"});
        BoltslotImporter.run(context, transaction);
    };
    Context(L"bpd_17_2024-05-01", false);
    Run({changing}, OnlySlot(BoltslotImporter.slot));
    EXPECT_EQ(Rows("select cast(start_date as varchar(10)) from apr_long_rails_period"),
              std::vector<std::string>{"2010-01-01"});
    EXPECT_EQ(Rows("select (select count(*) from apr_boltslot) || ' ' || (select count(*) from apr_long_rails) from "
                   "rdb$database"),
              std::vector<std::string>{"4 0"});
}

// The package's road deleted by another program after the checks, before the importer of the bolt slots: the file
// is refused as of a road that the database lacks, and none of its rows is stored under the road that is gone.
TEST_F(EkasuiImport, ARoadDeletedByAnotherProgramDuringTheRunRefusesTheFilesThatFollow)
{
    StartOnWays(1);
    std::vector<VGorsRow> rows;
    for (int step = 0; step < 6; ++step)
        rows.push_back(NaklRow("1", 100 + step, step));
    WriteNaklPackage(folder, {{{"UP_NOM", "100"}, {"NOM", "1"}, {"SITEID", "17"}}}, rows);
    Context(L"bpd_17_2024-05-01", false);
    std::vector<VEkasuiImporter> importers{DirectionWriter(
        L"ImportRoadGone", [](VEkasuiImportContext&, VIBTransaction&)
        { VSuiteDatabase::Instance().Run({"delete from adm_road where code = '17'"}); })};
    for (const VEkasuiImporter& importer : EkasuiImporters())
        importers.push_back(importer);
    Run(importers);
    const std::vector<std::string> audit = Audit();
    std::string lines;
    for (const std::string& line : audit)
        lines += line + "\n";
    EXPECT_EQ(Rows("select count(*) from apr_boltslot"), std::vector<std::string>{"0"});
    EXPECT_NE(lines.find("отсутствуют дорога с номером 17"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("FOREIGN KEY"), std::string::npos) << lines;
}

// The administrative units and ПДБ sections of a road from GORS XML exports written by the passport test kit into a
// Cyrillic folder, loaded on the real server and read back with SQL.

#include "brenk/gors/GorsAdminSections.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/progress/tests/VQuietProgress.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBStatementCache.h"

#include <chrono>
#include <string>

namespace
{
VGorsRow MainWay(const char* id, const char* direction, const char* way, const char* type = "Главный")
{
    return {{"PUTGL_ID", id}, {"H_PUT_TYPE", type}, {"NHAPR", direction}, {"NPUT", way}};
}

// A kv_podr.xml row; null leaves the attribute out.
VGorsRow Unit(const char* type, const char* distance, const char* pchu, const char* pd = nullptr,
              const char* pdb = nullptr, const char* fio = nullptr)
{
    VGorsRow row;
    const std::pair<const char*, const char*> values[] = {{"H_ID_TYPE", type}, {"NPCH", distance}, {"MEX", pchu},
                                                          {"NPD", pd},         {"NPDB", pdb},      {"FIO_PODR", fio}};
    for (const auto& [name, value] : values)
        if (value != nullptr)
            row.emplace_back(name, value);
    return row;
}

VGorsRow Section(const char* pdb, const char* way, const char* kmn, const char* mn, const char* kmk, const char* mk)
{
    VGorsRow row = Unit("3", "ПЧ-5", "ПЧУ'1;--", "ПД-1", pdb, "Бригадир");
    row.insert(row.end(), {{"PUTGL_ID", way}, {"KMN", kmn}, {"MN", mn}, {"KMK", kmk}, {"MK", mk}});
    return row;
}

const char* const Pchu = "ПЧУ'1;--";

class GorsAdminSections : public GorsDbTest
{
protected:
    void SetUp() override
    {
        GorsDbTest::SetUp();
        AddWay(1, "100", 0, 11, "1");
        AddWay(2, "200", 0, 21, "2");
        // The other road has a distance, a ПЧУ and a ПД of the same codes.
        Exec("insert into adm_road (id, code, name, start_date) values (900, '2', 'Вторая', '2000-01-01')");
        Exec("insert into adm_distantion (id, code, name, adm_road_id) select 901, 'ПЧ-5', 'Д', id from adm_road "
             "where code = '1'");
        Exec("insert into adm_distantion (id, code, name, adm_road_id) values (902, 'ПЧ-5', 'Д', 900)");
        Exec("insert into adm_distantion (id, code, name, adm_road_id) values (903, 'ПЧ-9', 'Д', 900)");
        Exec("insert into adm_pchu (id, adm_distantion_id, code) values (910, 902, 'ПЧУ''1;--')");
        Exec("insert into adm_pd (id, adm_pchu_id, code) values (920, 910, 'ПД-1')");
        WriteGorsExport(folder / "kv_putgl.xml",
                        {MainWay("501", "100", "1"), MainWay("502", "200", "2"), MainWay("501", "200", "2"),
                         MainWay("503", "100", "1", "Станционный")});
    }
    void TearDown() override
    {
        for (const char* table : {"tpl_pdb_section", "tpl_pdb_section_period", "adm_distantion"})
            Exec(std::string("delete from ") + table);
        GorsDbTest::TearDown();
    }
    void WriteUnits(const std::vector<VGorsRow>& rows, const VGorsExportOptions& options = {})
    {
        WriteGorsExport(folder / "kv_podr.xml", rows, options);
    }
    VGorsAdminSectionsResult Load()
    {
        VIBTransaction transaction;
        context.database->StartTransaction(transaction);
        const auto result =
            LoadGorsAdminSections(context.database, transaction, context.folder, L"1 - Первая", nullptr);
        context.database->Commit(transaction);
        return result;
    }
    std::vector<std::string> Units()
    {
        return Rows("select 'U ' || c.adm_distantion_id || ' ' || c.code || ' ' || coalesce(c.fio, 'NULL') from "
                    "adm_pchu c union all select 'P ' || c.adm_distantion_id || ' ' || p.code || ' ' || "
                    "coalesce(p.fio, 'NULL') from adm_pd p join adm_pchu c on c.id = p.adm_pchu_id union all select 'B "
                    "' || b.code || ' ' || coalesce(b.fio, 'NULL') from "
                    "adm_pdb b order by 1");
    }
    std::vector<std::string> Sections()
    {
        return Rows("select b.code, p.adm_way_id, cast(p.start_date as varchar(10)), cast(p.end_date as varchar(10)), "
                    "s.start_km, s.start_m, s.end_km, s.end_m "
                    "from tpl_pdb_section s join adm_pdb b on b.id = s.adm_pdb_id join tpl_pdb_section_period p on "
                    "p.id = s.tpl_pdb_section_period_id order by 1, 2");
    }
    // Every row of the written tables with its id.
    std::vector<std::string> Snapshot()
    {
        std::vector<std::string> all;
        for (const char* sql : {"select id, adm_distantion_id, code, fio from adm_pchu order by id",
                                "select id, adm_pchu_id, code, fio from adm_pd order by id",
                                "select id, adm_pd_id, code, fio from adm_pdb order by id",
                                "select id, adm_way_id, start_date, end_date from tpl_pdb_section_period order by id",
                                "select * from tpl_pdb_section order by id"})
            for (const std::string& row : Rows(sql))
                all.push_back(row);
        return all;
    }
};

TEST_F(GorsAdminSections, LoadsTheUnitsOfTheRoadAndTheHullOfTheirSections)
{
    WriteUnits({Unit("1", "ПЧ-5", Pchu, nullptr, nullptr, "Иванов И.И.'; --"),
                Unit("1", "ПЧ-5", Pchu, nullptr, nullptr, "Второй"),
                // The distance of the other road only.
                Unit("1", "ПЧ-9", "ПЧУ-9"),
                Unit("2", "ПЧ-5", "ПЧУ-2"),
                {{"NPCH", "ПЧ-5"}, {"MEX", "ПЧУ-X"}},
                Unit("4", "ПЧ-5", Pchu, "ПД-1"),
                Section("ПДБ-1", "501", "10", "0", "12", "500"),
                Section("ПДБ-1", "501", "11", "0", "14", "0"),
                Section("ПДБ-1", "502", "3", "250,5", "4", "0"),
                // Not a main way: the unit without a section.
                Section("ПДБ-2", "503", "1", "0", "2", "0")});
    const auto result = Load();
    // The ПД went under the ПЧУ of the chosen road, not under the other road's of the same codes.
    EXPECT_EQ(Units(),
              (std::vector<std::string>{"B ПДБ-1 Бригадир", "B ПДБ-2 Бригадир", "P 901 ПД-1 NULL", "P 902 ПД-1 NULL",
                                        "U 901 ПЧУ'1;-- Иванов И.И.'; --", "U 902 ПЧУ'1;-- NULL"}));
    EXPECT_EQ(Sections(), (std::vector<std::string>{"ПДБ-1|11|1970-01-01|9999-12-31|10|0|14|0",
                                                    "ПДБ-1|21|1970-01-01|9999-12-31|3|250.5|4|0"}));
    EXPECT_EQ(result.unitsMade, 4);
    EXPECT_EQ(result.sectionsMade, 2);
    EXPECT_EQ(result.sectionsWidened, 1);
    EXPECT_EQ(result.rowsFailed, 0);
}

TEST_F(GorsAdminSections, ACodeOrNameThatTheCodePageLacksIsRefusedWithItsLineAndTheOtherRowsGoIn)
{
    // A distance whose code the server would take for "ПЧ-Ω".
    Exec("insert into adm_distantion (id, code, name, adm_road_id) select 904, 'ПЧ-?', 'Д', id from adm_road where "
         "code = '1'");
    WriteUnits({Unit("1", "ПЧ-5", "ПЧУ-Ω"), Unit("1", "ПЧ-5", "ПЧУ-7", nullptr, nullptr, "Ωмега"),
                Unit("1", "ПЧ-Ω", "ПЧУ-8"), Unit("1", "ПЧ-5", "ПЧУ-2")});
    VLogCapture log;
    const auto result = Load();
    EXPECT_EQ(Rows("select adm_distantion_id, code, fio from adm_pchu where adm_distantion_id in (901, 904)"),
              std::vector<std::string>{"901|ПЧУ-2|NULL"});
    EXPECT_EQ(result.rowsFailed, 2);
    EXPECT_EQ(result.rowsPassed, 1);
    EXPECT_TRUE(log.Has(LogLevelError, L"Файл kv_podr.xml, строка 1: Текст содержит знак U+03A9 вне кодовой страницы "
                                       L"1251 для столбца ADM_PCHU.code: ПЧУ-Ω"));
    EXPECT_TRUE(log.Has(LogLevelError, L"Файл kv_podr.xml, строка 2: Текст содержит знак U+03A9 вне кодовой страницы "
                                       L"1251 для столбца ADM_PCHU.fio: Ωмега"));
}

TEST_F(GorsAdminSections, KeepsTheUnitsItFindsAndASecondRunChangesNothing)
{
    // A ПЧУ of the road with its ПД, ПДБ and section from an earlier load.
    Exec("insert into adm_pchu (id, adm_distantion_id, code, fio) values (930, 901, 'ПЧУ''1;--', 'Старый')");
    Exec("insert into adm_pd (id, adm_pchu_id, code) values (931, 930, 'ПД-1')");
    Exec("insert into adm_pdb (id, adm_pd_id, code) values (932, 931, 'ПДБ-1')");
    Exec("insert into tpl_pdb_section_period (id, adm_way_id, start_date) values (933, 11, current_date)");
    Exec("insert into tpl_pdb_section (tpl_pdb_section_period_id, adm_pdb_id, start_km, start_m, end_km, end_m) "
         "values (933, 932, 10, 0, 11, 0)");
    WriteUnits({Unit("1", "ПЧ-5", Pchu, nullptr, nullptr, "Новый"), Unit("4", "ПЧ-5", Pchu, "ПД-1"),
                Section("ПДБ-1", "501", "10", "0", "12", "500")});
    Load();
    EXPECT_EQ(Rows("select id, fio from adm_pchu where adm_distantion_id = 901"),
              std::vector<std::string>{"930|Новый"});
    EXPECT_EQ(Rows("select id from adm_pd where adm_pchu_id = 930"), std::vector<std::string>{"931"});
    // The period that begins today is the current one.
    EXPECT_EQ(Rows("select tpl_pdb_section_period_id, adm_pdb_id, start_km, end_km, end_m from tpl_pdb_section"),
              std::vector<std::string>{"933|932|10|12|500"});
    const auto first = Snapshot();
    const auto second = Load();
    EXPECT_EQ(Snapshot(), first);
    EXPECT_EQ(second.unitsMade + second.unitsUpdated + second.sectionsMade + second.sectionsWidened, 0);
}

TEST_F(GorsAdminSections, TwoCurrentPeriodsOfAWayLeaveItsSectionsAlone)
{
    Exec("insert into tpl_pdb_section_period (adm_way_id, start_date) values (11, '2000-01-01')");
    Exec("insert into tpl_pdb_section_period (adm_way_id, start_date) values (11, current_date)");
    WriteUnits({Unit("1", "ПЧ-5", Pchu), Unit("4", "ПЧ-5", Pchu, "ПД-1"),
                Section("ПДБ-1", "501", "10", "0", "12", "500"), Section("ПДБ-1", "502", "1", "0", "2", "0")});
    const auto result = Load();
    EXPECT_EQ(Sections(), std::vector<std::string>{"ПДБ-1|21|1970-01-01|9999-12-31|1|0|2|0"});
    EXPECT_EQ(result.rowsPassed, 1);
}

TEST_F(GorsAdminSections, AnExportThatBreaksOffWritesNothing)
{
    WriteUnits({Unit("1", "ПЧ-5", Pchu), Unit("4", "ПЧ-5", Pchu, "ПД-1"), Section("ПДБ-1", "501", "1", "0", "2", "0")},
               {.cutAtRow = 2});
    const auto before = Snapshot();
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    try
    {
        LoadGorsAdminSections(context.database, transaction, context.folder, L"1 - Первая", nullptr);
        ADD_FAILURE() << "no error";
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.what(), L"Ошибка разбора XML");
    }
    context.database->Commit(transaction);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(GorsAdminSections, WithoutTheWaysFileTheUnitsComeWithoutSections)
{
    std::filesystem::remove(folder / "kv_putgl.xml");
    WriteUnits({Unit("1", "ПЧ-5", Pchu), Unit("4", "ПЧ-5", Pchu, "ПД-1"), Section("ПДБ-1", "501", "1", "0", "2", "0")});
    Load();
    EXPECT_EQ(Rows("select code from adm_pdb"), std::vector<std::string>{"ПДБ-1"});
    EXPECT_TRUE(Sections().empty());
}
} // namespace

namespace
{
// The load's window as the progress window behaves: a look (its events run) at each Update, and at each step of a bar
// without a known end, which the window pulses and shows at once.
class VLookCountingProgress : public VQuietProgress
{
public:
    void SetRange(unsigned, unsigned maximum) override { known = maximum != 0; }
    void Step(unsigned) override { looks += known ? 0 : 1; }
    void Update() override { ++looks; }

    std::size_t looks = 0;

private:
    bool known = false;
};
} // namespace

// A load of many fast rows looks at its window at most twice a pause, not at each row, however the rows go.
TEST_F(GorsAdminSections, AnExportOfManyRowsLooksAtItsWindowOnceAPauseNotAtEachRow)
{
    // Below the ids that the fixture gave its own rows by hand.
    constexpr std::size_t RowCount = 800;
    std::vector<VGorsRow> rows;
    for (std::size_t row = 0; row < RowCount; ++row)
        rows.push_back(Unit("1", "ПЧ-5", ("ПЧУ-" + std::to_string(row)).c_str()));
    WriteUnits(rows);
    VLookCountingProgress progress;
    VLogCapture log;
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    const auto start = std::chrono::steady_clock::now();
    const auto result = LoadGorsAdminSections(context.database, transaction, context.folder, L"1 - Первая", &progress);
    const auto pauses = (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(50);
    context.database->Rollback(transaction);
    EXPECT_EQ(result.rowsFailed, 0);
    for (const std::string& text : log.Texts(LogLevelError))
        ADD_FAILURE() << text;
    // At most twice a pause however slow the machine: a look at each row gives twice the rows' count, more than
    // this allows for any run of fewer pauses than rows.
    EXPECT_LE(progress.looks, 2 * static_cast<std::size_t>(pauses + 1) + 4) << "rows " << RowCount;
}

// A load of many units and sections prepares each of its statements once, however many rows it has.
TEST_F(GorsAdminSections, AnExportOfManyRowsPreparesEachStatementOnce)
{
    constexpr int RowCount = 300;
    std::vector<VGorsRow> rows{Unit("1", "ПЧ-5", Pchu), Unit("4", "ПЧ-5", Pchu, "ПД-1")};
    for (int row = 0; row < RowCount; ++row)
    {
        const std::string pchu = "ПЧУ-" + std::to_string(row);
        const std::string pdb = "ПДБ-" + std::to_string(row);
        // Each ПДБ on its own kilometres: the second row widens its section.
        const std::string km[] = {std::to_string(10 * row), std::to_string(10 * row + 1), std::to_string(10 * row + 3)};
        const char* way = row % 2 == 0 ? "501" : "502";
        rows.push_back(Unit("1", "ПЧ-5", pchu.c_str(), nullptr, nullptr, row % 2 == 0 ? "Иванов" : nullptr));
        rows.push_back(Section(pdb.c_str(), way, km[0].c_str(), "500", km[1].c_str(), "500"));
        rows.push_back(Section(pdb.c_str(), way, km[0].c_str(), "0", km[2].c_str(), "0"));
    }
    WriteUnits(rows);
    VLogCapture log;
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    const auto result = LoadGorsAdminSections(context.database, transaction, context.folder, L"1 - Первая", nullptr);
    const VIBStatementCache* statements = context.database->FindStatementCache(transaction);
    const std::size_t prepared = statements != nullptr ? statements->GetPrepareCount() : RowCount;
    context.database->Rollback(transaction);
    for (const std::string& text : log.Texts(LogLevelError))
        ADD_FAILURE() << text;
    EXPECT_EQ(result.rowsFailed, 0);
    EXPECT_EQ(result.unitsMade, 2 + 2 * RowCount);
    EXPECT_EQ(result.sectionsMade, RowCount);
    EXPECT_EQ(result.sectionsWidened, RowCount);
    // The rows' lookups, inserts and updates of each level, with or without a name, run on the transaction's
    // prepared statements, each text prepared once: a dozen or so, neither one a row nor none.
    EXPECT_GE(prepared, 10u);
    EXPECT_LT(prepared, 40u);
}

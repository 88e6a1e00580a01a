// Every table kind of the GORS passport CSV import run by the import the editor's command calls, each alone on a
// table of the passport test kit with a line it writes and a line of a track distance that the database lacks:
// the totals count the rows written, the table holds them, and the refused line has its error line in the log.

#include "brenk/gors/csv/GorsCsvTables.h"
#include "brenk/gors/csv/tests/GorsCsvTestSupport.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <filesystem>

namespace
{
// Sets up the one place the tests import into: way 11 of kDirection, on which distance 7 runs from
// km 5 m 0 to km 12 m 500. Distance 99 is never added, so a line given under it has no section to
// go to. The lines that should be written use kilometres 5 to 11, inside that stretch; a new one
// has to stay inside it too.
class GorsCsvCounts : public GorsCsvDbTest
{
protected:
    void SetUp() override
    {
        GorsCsvDbTest::SetUp();
        AddWay(1, kDirection, 0, 11, kWay);
        AddDistance(1, "7");
        AddSection(1, 11, 1, "5, 0", "12, 500");
    }
};
} // namespace

// Puts the same line under distance 7 and under distance 99 in one file, so a single import shows
// both outcomes: the first copy must be stored and counted, the second only told in the log.
TEST_F(GorsCsvCounts, EveryKindWritesWhatItCountsAndLogsTheLineItRefuses)
{
    using VLine = std::vector<std::string>;
    struct Case
    {
        const char* title;
        VLine line;
        // The rows that the line writes, and the tables that hold them.
        std::size_t rows;
        // Emptied before the case's import and counted together after it. Their number need not
        // equal rows: the curve line gives 2 rows over two tables, while the speed line names two
        // tables and gives 1 row in all.
        std::vector<std::string> tables;
    };
    const Case cases[] = {
        {"Нестандартные километры", {"", "", "9", "1100", ""}, 1, {"tpl_nst_km"}},
        {"Несуществующие километры", {"", "", "11", ""}, 1, {"tpl_nst_km"}},
        {"Мосты и тоннели", {"", "", "10", "500", "25", "б", ""}, 1, {"bld_bridge_section"}},
        {"Кривые участки пути",
         {"6", "100", "6", "900", "650", "", "50", "60", "6", "120", "6", "880", "120", "40", "45", "1524", "3", "прав",
          ""},
         2, {"apr_zline_plan", "apr_zline_level"}},
        // Known by its title, written by no table.
        {"Раздельные пункты", {"1", "Узловая", "Станция", "10", "500", ""}, 0, {}},
        {"Установленные по приказу начальника дороги скорости движения",
         {"", "", "5", "0", "6", "0", "1", "1", "120", "80", "60", ""}, 1, {"apr_speed", "apr_speed_tr"}},
        {"Стрелочные переводы", {"", "", "2", "7.37", "1/11", "прш", "Вправо", ""}, 1, {"tpl_switch"}},
        {"Уравнительные приборы", {"", "", "9", "100", "9", "150", "УП", ""}, 1, {"apr_cham_joint"}},
        {"Участки пути с железобетонными шпалами", {"", "", "5", "0", "6", "0", "после 1996", ""}, 1, {"apr_crosstie"}},
        {"Содержание прямых участков пути по шаблону", {"", "", "5", "0", "6", "0", "1524", ""}, 1, {"apr_norma_width"}},
        {"Прямые участки пути с \"возвышенной\" нитью", {"", "", "5", "0", "6", "0", "лев", ""}, 1, {"apr_norma_level"}},
        {"Прямые участки пути с левой рихтовочной нитью", {"", "", "5", "0", "6", "0", ""}, 1, {"apr_straight_side"}},
        {"Контрольные участки", {"", "", "5", "0", "6", "0", "-0,25", "0,75", "1520,2", "2", "контрольный", ""}, 1,
         {"apr_check_sections"}},
        {"Изостыки", {"", "", "6.100", ""}, 1, {"apr_insulated_joint"}},
        {"Виды ремонта", {"", "", "5.0", "6.0", "Средний ремонт пути", "15.06.2021", ""}, 1, {"repair_project"}},
        {"Стыковые скрепления", {"", "", "5.0", "6.0", "болт 36мм", ""}, 1, {"apr_boltslot"}},
        {"Категория пути", {"", "", "5.0", "6.0", "2", ""}, 1, {"apr_waycat"}},
    };
    // A kind added to GorsCsvKinds() without a line above stops the test here, before the first
    // case runs.
    ASSERT_EQ(std::size(cases), GorsCsvKinds().size()) << "every kind has its case";
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.title);
        // The cases share one database and some share a table: the first two both write
        // tpl_nst_km, so a row left by one could be counted for the next.
        for (const std::string& table : test.tables)
            Exec("delete from " + table);
        const std::wstring path =
            Write("таблица.csv", {test.title, 2, {Way({{"7", {test.line}}, {"99", {test.line}}})}, {}});
        // Taken before the import, so that a message of an earlier case cannot satisfy the check
        // below.
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals totals = Import({path});
        EXPECT_EQ(totals.rows, test.rows);
        // The line of distance 99 adds neither to rows nor to failures; the log alone tells of it.
        EXPECT_EQ(totals.failures, 0u);
        std::size_t stored = 0;
        // The counts are summed over the tables, so a row too many in one of them fails the case
        // as much as a missing one.
        for (const std::string& table : test.tables)
            stored += std::stoul(Rows("select count(*) from " + table).at(0));
        EXPECT_EQ(stored, test.rows);
        // A kind that writes no table is not asked for the message about distance 99.
        if (test.rows == 0)
            continue;
        const std::vector<std::wstring> log = LogSince(logStart);
        EXPECT_NE(std::find(log.begin(), log.end(), MissingSectionText(Utf8ToWString(kDirection), Utf8ToWString(kWay), L"99")),
                  log.end());
    }
}

// An estimate refers to its project by id, so it still counts under km 5 after the second run only
// if that project's row kept its id.
TEST_F(GorsCsvCounts, ARunAgainOverAnEvaluatedRepairCountsTheKeptRepairAsWritten)
{
    const std::wstring path =
        Write("ремонты.csv", {"Виды ремонта", 2,
                              {Way({{"7",
                                     {{"", "", "5.0", "6.0", "Средний ремонт пути", "15.06.2021", ""},
                                      {"", "", "6.0", "7.0", "Средний ремонт пути", "15.06.2021", ""}}}})},
                              {}});
    ASSERT_EQ(Import({path}).failures, 0u);
    // Marks only the km 5 project as evaluated; the one at km 6 stays without an estimate.
    Exec("insert into repair_estim (repair_project_id, date_estim) select id, '2022-01-01' from repair_project "
         "where start_km = 5");
    const VGorsCsvTotals again = Import({path});
    // One repair kept and one written: the kept one counts too, giving 2.
    EXPECT_EQ(again.rows, 2u);
    EXPECT_EQ(again.failures, 0u);
    EXPECT_EQ(Rows("select p.start_km, (select count(*) from repair_estim e where e.repair_project_id = p.id) from "
                   "repair_project p order by p.start_km"),
              (std::vector<std::string>{"5|1", "6|0"}));
}

TEST_F(GorsCsvCounts, ASetWhoseOnlyRepairIsKeptForItsEvaluationStillReplacesTheOtherProjectsOfItsSections)
{
    // Both runs write a file of the same name and form, so that they differ in their lines alone.
    const auto write = [this](std::vector<std::vector<std::string>> lines)
    { return Write("ремонты.csv", {"Виды ремонта", 2, {Way({{"7", std::move(lines)}})}, {}}); };
    // Used unchanged in both runs, so the second file names the very repair that is stored and
    // evaluated.
    const std::vector<std::string> evaluated{"", "", "5.0", "6.0", "Средний ремонт пути", "15.06.2021", ""};
    ASSERT_EQ(Import({write({evaluated, {"", "", "8.0", "9.0", "Средний ремонт пути", "15.06.2021", ""}})}).failures,
              0u);
    Exec("insert into repair_estim (repair_project_id, date_estim) select id, '2022-01-01' from repair_project "
         "where start_km = 5");
    // The new set gives the distance's sections with the evaluated repair alone: the project at km 8 goes.
    const VGorsCsvTotals again = Import({write({evaluated})});
    // The kept repair is the 1; the removal of the km 8 project is not counted.
    EXPECT_EQ(again.rows, 1u);
    EXPECT_EQ(again.failures, 0u);
    EXPECT_EQ(Rows("select p.start_km, (select count(*) from repair_estim e where e.repair_project_id = p.id) from "
                   "repair_project p order by p.start_km"),
              (std::vector<std::string>{"5|1"}));
}

TEST_F(GorsCsvCounts, ATextTooLongForItsColumnRefusesItsRowAndItsDistanceKeepsWhatItHeld)
{
    // The switch number's column takes 32 characters.
    const std::string number(33, '7');
    // The row that is too long stands beside one that would fit, to show that the refusal of one
    // takes the whole distance with it.
    const std::wstring path = Write("стрелки.csv", {"Стрелочные переводы", 2,
                                                   {Way({{"7",
                                                          {{"", "", number, "6.100", "1/11", "прш", "Вправо", ""},
                                                           {"", "", "2", "7.37", "1/11", "прш", "Вправо", ""}}}})},
                                                   {}});
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    const VGorsCsvTotals totals = Import({path});
    // Both rows count as rows and again as failures, although none is stored: 2 rows less 2
    // failures leaves 0.
    EXPECT_EQ(totals.rows, 2u);
    EXPECT_EQ(totals.failures, 2u);
    // The distance held no switch before the import, so keeping what it held means an empty table.
    EXPECT_EQ(Rows("select num from tpl_switch"), std::vector<std::string>{});
    // The refusal's lines: the server's error and the row's description; the distance's other row not loaded.
    const std::vector<std::wstring> log = LogSince(logStart);
    // Looks for a part of a message, since the server's text and the row's description stand
    // inside longer lines.
    const auto logs = [&](const std::wstring& part)
    {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::wstring& text) { return text.find(part) != std::wstring::npos; });
    };
    EXPECT_TRUE(logs(L"string right truncation"));
    EXPECT_TRUE(logs(L"стрелка " + Utf8ToWString(number)));
    // Both parts must stand in one message, which two calls of logs would not ensure. The space
    // after the 2 keeps out numbers that merely begin with 2.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::wstring& text)
                            {
                                return text.find(L"стрелка 2 ") != std::wstring::npos &&
                                       text.find(L": не загружена") != std::wstring::npos;
                            }));
}

TEST_F(GorsCsvCounts, AFileTheSystemRefusesToReadIsToldAndTheOtherFilesGoIn)
{
    // A chosen name that the system opens but refuses to read (a folder here; a damaged disk or share alike).
    const std::filesystem::path refused = folder / "Нестандартные км.csv";
    // The folder carries a .csv name and is passed to the import like any chosen file.
    std::filesystem::create_directory(refused);
    const std::wstring path =
        Write("таблица.csv", {"Нестандартные километры", 2, {Way({{"7", {{"", "", "9", "1100", ""}}}})}, {}});
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    const std::wstring told = L"Не удалось прочитать файл: " + platform::ToWide(refused);
    // The unreadable name is given first, with the good file after it.
    const VGorsCsvTotals totals = Import({platform::ToWide(refused), path});
    EXPECT_EQ(totals.rows, 1u);
    // A file that cannot be read is reported in filesNotRead and does not count as a failed row.
    EXPECT_EQ(totals.failures, 0u);
    EXPECT_EQ(totals.filesNotRead, std::vector<std::wstring>{told});
    EXPECT_EQ(Rows("select km, len from tpl_nst_km"), std::vector<std::string>{"9|1100"});
    const std::vector<std::wstring> log = LogSince(logStart);
    // The whole message must match and appear exactly once, so telling it twice fails as well.
    EXPECT_EQ(std::count(log.begin(), log.end(), told), 1);
}

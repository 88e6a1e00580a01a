// A GORS passport CSV set imported again, on both kinds of database: sets drawn from seeds over every table kind,
// their rows inside the track distance's sections, at their ends, across an end, before and after them and at long
// kilometres, some stretches written from their end back to their start, in a folder of Cyrillic names with spaces,
// files with and without the byte order mark, with CR LF and the header lines of real exports. The rows of each of
// two neighbouring distances imported alone, and the whole set again, store what the set's first run stored, delete
// nothing else and tell no failure.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "baselib/platform/WidePaths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
using Cells = std::vector<std::string>;

// Where a row of the set lies: a stretch, or a point at its start; a stretch of the kinds that write one may be
// written from its end back to its start.
struct VPlace
{
    int startKm = 0;
    int startM = 0;
    int endKm = 0;
    int endM = 0;
    bool backwards = false;
};

// The stretch's ends as the line writes them: kilometre, metre, kilometre, metre.
std::vector<int> Ends(const VPlace& p)
{
    if (p.backwards)
        return {p.endKm, p.endM, p.startKm, p.startM};
    return {p.startKm, p.startM, p.endKm, p.endM};
}

std::string Dotted(int km, int m)
{
    return std::to_string(km) + "." + std::to_string(m);
}

// The places that users' files put rows at for a track distance of a way whose sections are given (km, m of each
// end): inside, at each section's start and end, across an end, before and after the sections (in the next
// distance's among them) and at long kilometres; none at a kilometre of the way used, so that no two rows of one
// table meet.
std::vector<VPlace> PlacesOf(const std::vector<VPlace>& sections, std::set<int>& used, std::mt19937& random)
{
    std::vector<VPlace> candidates;
    for (const VPlace& section : sections)
    {
        candidates.push_back({section.startKm, section.startM, section.startKm, section.startM + 300});
        if (section.endM >= 300)
            candidates.push_back({section.endKm, section.endM - 300, section.endKm, section.endM});
        else
            candidates.push_back({section.endKm - 1, 700, section.endKm, section.endM});
        candidates.push_back({section.endKm, std::max(section.endM - 100, 0), section.endKm + 1, 200});
        candidates.push_back({section.startKm - 1, 300, section.startKm, section.startM + 100});
        for (int km = section.startKm + 1; km < section.endKm; ++km)
            candidates.push_back({km, 100, km, 800});
    }
    for (const int km : {1, 25, 40, 3000, 3001, 3017, 10234})
        candidates.push_back({km, 150, km, 850});
    std::shuffle(candidates.begin(), candidates.end(), random);
    std::vector<VPlace> places;
    for (const VPlace& place : candidates)
    {
        if (used.contains(place.startKm) || used.contains(place.endKm) || random() % 4 == 0)
            continue;
        used.insert(place.startKm);
        used.insert(place.endKm);
        places.push_back(place);
        places.back().backwards = random() % 3 == 0;
    }
    return places;
}

// One table kind: its title and the data line of a row at the place (n counts the rows of a way).
struct VKindLine
{
    const char* title;
    Cells (*line)(const VPlace& place, std::size_t n);
};

Cells Separate(const VPlace& p, Cells after)
{
    const std::vector<int> e = Ends(p);
    Cells cells{"", "", std::to_string(e[0]), std::to_string(e[1]), std::to_string(e[2]), std::to_string(e[3])};
    cells.insert(cells.end(), after.begin(), after.end());
    return cells;
}

Cells DottedCells(const VPlace& p, Cells after)
{
    const std::vector<int> e = Ends(p);
    Cells cells{"", "", Dotted(e[0], e[1]), Dotted(e[2], e[3])};
    cells.insert(cells.end(), after.begin(), after.end());
    return cells;
}

const std::vector<VKindLine>& Kinds()
{
    static const std::vector<VKindLine> kinds{
        {"Нестандартные километры",
         [](const VPlace& p, std::size_t n) {
             return Cells{"", "", std::to_string(p.startKm), std::to_string(990 + n % 30), ""};
         }},
        {"Несуществующие километры",
         [](const VPlace& p, std::size_t) {
             return Cells{"", "", std::to_string(p.endKm + 50000), ""};
         }},
        {"Мосты и тоннели",
         [](const VPlace& p, std::size_t n)
         {
             // Over the place, its centre in the middle: a structure across a distance's end lies across it.
             const char* types[] = {"б/б", "б", "тоннель", "переезд"};
             const int length = (p.endKm - p.startKm) * 1000 + p.endM - p.startM;
             const int centre = p.startM + length / 2;
             return Cells{"",
                          "",
                          std::to_string(p.startKm + centre / 1000),
                          std::to_string(centre % 1000),
                          std::to_string(length),
                          types[n % 4],
                          ""};
         }},
        {"Кривые участки пути",
         [](const VPlace& p, std::size_t n)
         {
             const std::vector<int> e = Ends(p);
             // The level part lies 10 m inside the plan's ends, in the plan's order.
             const int inward = p.backwards ? -10 : 10;
             return Cells{std::to_string(e[0]),
                          std::to_string(e[1]),
                          std::to_string(e[2]),
                          std::to_string(e[3]),
                          std::to_string(300 + n * 7),
                          "",
                          "50",
                          "60",
                          std::to_string(e[0]),
                          std::to_string(e[1] + inward),
                          std::to_string(e[2]),
                          std::to_string(e[3] - inward),
                          "120",
                          "40",
                          "45",
                          "1524",
                          "3",
                          n % 2 ? "прав" : "лев",
                          ""};
         }},
        {"Раздельные пункты",
         [](const VPlace& p, std::size_t) {
             return Cells{"", "", std::to_string(p.startKm), "Узловая"};
         }},
        {"Установленные по приказу начальника дороги скорости движения",
         [](const VPlace& p, std::size_t n)
         {
             if (n % 2 == 0)
                 return Separate(p, {"1", "1", "120", "80", "60", ""});
             const std::vector<int> e = Ends(p);
             return Cells{"", Dotted(e[0], e[1]), Dotted(e[2], e[3]), "200", "160", "0", "140", "120", "80", "60", ""};
         }},
        {"Стрелочные переводы",
         [](const VPlace& p, std::size_t n)
         {
             return Cells{"",
                          "",
                          "№ " + std::to_string(n),
                          std::to_string(p.startKm),
                          std::to_string(p.startM),
                          "1/11",
                          "пш",
                          n % 2 ? "Влево" : "Вправо",
                          ""};
         }},
        {"Уравнительные приборы",
         [](const VPlace& p, std::size_t) {
             return Separate(p, {"УП", ""});
         }},
        {"Участки пути с железобетонными шпалами",
         [](const VPlace& p, std::size_t n) {
             return Separate(p, {n % 2 ? "после 1996" : "до 1996", ""});
         }},
        {"Содержание прямых участков пути по шаблону",
         [](const VPlace& p, std::size_t) {
             return Separate(p, {"1524", ""});
         }},
        {"Прямые участки пути с \"возвышенной\" нитью",
         [](const VPlace& p, std::size_t n) {
             return DottedCells(p, {n % 2 ? "прав" : "лев", ""});
         }},
        {"Прямые участки пути с левой рихтовочной нитью",
         [](const VPlace& p, std::size_t) { return Separate(p, {""}); }},
        {"Контрольные участки",
         [](const VPlace& p, std::size_t) {
             return Separate(p, {"-0,25", "0,75", "1520,2", "2", "контрольный", ""});
         }},
        {"Изостыки",
         [](const VPlace& p, std::size_t) {
             return Cells{"", "", Dotted(p.startKm, p.startM), ""};
         }},
        {"Виды ремонта",
         [](const VPlace& p, std::size_t n) {
             return DottedCells(p, {n % 2 ? "Средний ремонт пути" : "Подъемочный ремонт пути", "15.06.2021", ""});
         }},
        {"Стыковые скрепления",
         [](const VPlace& p, std::size_t n) {
             return DottedCells(p, {n % 2 ? "болт 36мм" : "болт 40мм", ""});
         }},
        {"Категория пути",
         [](const VPlace& p, std::size_t n) {
             return DottedCells(p, {std::to_string(n % 5 + 1), ""});
         }},
    };
    return kinds;
}

// The tables that the import writes, with their periods.
const char* const kWritten[] = {
    "tpl_nst_km",          "bld_bridge_section", "bld_tunnel_section", "apr_crossings",     "apr_zline_plan",
    "apr_zline_level",     "apr_speed",          "apr_speed_tr",       "tpl_switch",        "apr_cham_joint",
    "apr_crosstie",        "apr_norma_width",    "apr_norma_level",    "apr_straight_side", "apr_check_sections",
    "apr_insulated_joint", "repair_project",     "apr_boltslot",       "apr_waycat",
};

class GorsCsvAgain : public GorsCsvBothKindsTest
{
protected:
    // Distance 8 on way 11 after distance 7; way 12 beside it, with two sections of distance 7.
    void SetUp() override
    {
        GorsCsvBothKindsTest::SetUp();
        AddDistance(2, "8");
        AddSection(1, 11, 2, "12, 500", "20, 0");
        AddWay(1, kDirection, 0, 12, "2 главный");
        AddSection(2, 12, 1, "1, 0", "4, 300");
        AddSection(2, 12, 1, "8, 0", "15, 0");
    }

    // The set of the seed: a file per kind of both ways' rows of their distances, or of the one distance given
    // (the same rows as in the whole set).
    std::vector<std::wstring> WriteSet(unsigned seed, const std::string& only = {})
    {
        std::mt19937 random(seed);
        const std::filesystem::path set =
            folder / ("выгрузка ГОРС " + std::to_string(seed) + (only.empty() ? "" : " ПЧ-" + only));
        std::filesystem::create_directories(set);
        struct VSetWay
        {
            std::string code;
            std::vector<std::pair<std::string, std::vector<VPlace>>> distances;
        };
        const VSetWay ways[] = {{kWay, {{"7", {{5, 0, 12, 500}}}, {"8", {{12, 500, 20, 0}}}}},
                                {"2 главный", {{"7", {{1, 0, 4, 300}, {8, 0, 15, 0}}}}}};
        std::vector<std::wstring> paths;
        for (const VKindLine& kind : Kinds())
        {
            VGorsCsvTable table{kind.title, random() % 3, {}, {random() % 2 == 0, random() % 2 == 0, false}};
            for (const VSetWay& way : ways)
            {
                std::set<int> used;
                std::vector<VGorsCsvDistance> distances;
                for (const auto& [code, sections] : way.distances)
                {
                    distances.push_back({code, {}});
                    const std::vector<VPlace> places = PlacesOf(sections, used, random);
                    for (std::size_t n = 0; n < places.size(); ++n)
                        distances.back().rows.push_back(kind.line(places[n], n));
                    if (!only.empty() && code != only)
                        distances.pop_back();
                }
                table.ways.push_back({"Москва — Курск", kDirection, way.code, std::move(distances)});
            }
            const std::filesystem::path path = set / (std::string(kind.title) + " ПЧ-7 и 8.csv");
            WriteGorsCsv(path, table);
            if (random() % 2 == 0)
                WithByteOrderMark(path);
            paths.push_back(platform::ToWide(path));
        }
        std::shuffle(paths.begin(), paths.end(), random);
        return paths;
    }

    static void WithByteOrderMark(const std::filesystem::path& path)
    {
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "\xEF\xBB\xBF" << bytes;
    }

    // Every stored row of the written tables and their periods, its columns but the id, sorted.
    std::vector<std::string> Stored()
    {
        std::vector<std::string> stored;
        for (const std::string table : kWritten)
            for (const std::string& name : {table, table + "_period"})
            {
                std::string columns;
                for (const std::string& column :
                     Rows("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = upper('" +
                          name + "') and rdb$field_name <> 'ID' order by rdb$field_position"))
                    columns += (columns.empty() ? "" : ", ") + column;
                if (columns.empty())
                    continue;
                for (const std::string& row : Rows("select " + columns + " from " + name))
                    stored.push_back(name + "|" + row);
            }
        std::sort(stored.begin(), stored.end());
        return stored;
    }
};
} // namespace

TEST_P(GorsCsvAgain, ASetImportedAgainStoresWhatItsFirstRunStoredAndTellsNoFailure)
{
    for (const unsigned seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<std::wstring> paths = WriteSet(seed);
        const VGorsCsvTotals first = Import(paths);
        // Rows of another source outside the sections, where no row of the sets lies, stay.
        if (seed == 1)
            for (const char* row :
                 {"insert into tpl_switch (tpl_switch_period_id, km, m, num) select id, 2000, 500, 'чужая' from "
                  "tpl_switch_period where adm_way_id = 11",
                  "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, "
                  "speed3) "
                  "select id, 2000, 100, 2000, 600, 40, 40, 40 from apr_speed_period where adm_way_id = 11"})
                Exec(row);
        const std::vector<std::string> stored = Stored();
        EXPECT_EQ(first.failures, 0u);
        EXPECT_TRUE(first.filesNotRead.empty());
        EXPECT_GT(stored.size(), 100u);
        // Each distance of way 11 alone, next to the other's stored rows, then the whole set again.
        for (const std::string only : {"8", "7"})
        {
            SCOPED_TRACE("ПЧ-" + only + " alone");
            const VGorsCsvTotals alone = Import(WriteSet(seed, only));
            EXPECT_EQ(alone.failures, 0u);
            EXPECT_EQ(Stored(), stored);
        }
        const VGorsCsvTotals second = Import(paths);
        EXPECT_EQ(second.rows, first.rows);
        EXPECT_EQ(second.failures, 0u);
        EXPECT_TRUE(second.filesNotRead.empty());
        EXPECT_EQ(Stored(), stored);
        EXPECT_EQ(Rows("select count(*) from tpl_switch where km = 2000").at(0) +
                      Rows("select count(*) from apr_speed where start_km = 2000").at(0),
                  "11");
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvAgain, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

// The rows of distance 8 imported on their own, then distance 7's rows that reach past its sections' end into
// distance 8's: no stored row of distance 8 goes, neither one that reaches beyond the row of 7 nor one that lies
// within it, so that no metre of distance 8 is left without its row.
TEST_P(GorsCsvAgain, ARowPastItsSectionsTakesNoRowOfTheNextDistance)
{
    struct Case
    {
        const char* title;
        Cells ofEight;
        Cells ofSeven;
        const char* table;
        // Where the rows of 8 and of 7 start.
        const char* eightAt;
        const char* sevenAt;
    };
    const Case cases[] = {
        {"Категория пути",
         {"", "", "12.800", "16.0", "3", ""},
         {"", "", "11.0", "13.0", "2", ""},
         "apr_waycat",
         "12 and start_m = 800",
         "11 and start_m = 0"},
        {"Категория пути",
         {"", "", "12.600", "12.900", "3", ""},
         {"", "", "11.0", "13.0", "2", ""},
         "apr_waycat",
         "12 and start_m = 600",
         "11 and start_m = 0"},
        {"Мосты и тоннели",
         {"", "", "13", "0", "400", "тоннель", ""},
         {"", "", "12", "450", "1000", "тоннель", ""},
         "bld_tunnel_section",
         "12 and start_m = 800",
         "11 and start_m = 950"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.title) + " " + test.eightAt);
        Exec(std::string("delete from ") + test.table);
        const auto import = [&](const char* distance, const Cells& row)
        {
            VGorsCsvTable table{test.title, 1, {}, {}};
            table.ways.push_back({"Москва — Курск", kDirection, kWay, {{distance, {row}}}});
            return Import({Write(std::string("ПЧ-") + distance + " " + test.table + ".csv", table)});
        };
        EXPECT_EQ(import("8", test.ofEight).failures, 0u);
        EXPECT_EQ(import("7", test.ofSeven).failures, 0u);
        const std::string at = std::string("select count(*) from ") + test.table + " where start_km = ";
        EXPECT_EQ(Rows(at + test.eightAt), std::vector<std::string>{"1"});
        EXPECT_EQ(Rows(at + test.sevenAt), std::vector<std::string>{"1"});
    }
}

// An equalizing device beyond the sections written from its end back to its start, imported twice: it is stored from
// its lesser end, and the second run replaces it as it does a row written the other way.
TEST_P(GorsCsvAgain, ARowBeyondTheSectionsWrittenBackwardsIsReplacedToo)
{
    VGorsCsvTable table{"Уравнительные приборы", 1, {}, {}};
    table.ways.push_back({"Москва — Курск", kDirection, kWay, {{"7", {{"", "", "41", "850", "41", "150", "УП", ""}}}}});
    const std::vector<std::wstring> paths{Write("ПЧ-7 уравнительные приборы.csv", table)};
    EXPECT_EQ(Import(paths).failures, 0u);
    EXPECT_EQ(Import(paths).failures, 0u);
    EXPECT_EQ(
        Rows(
            "select start_km || ':' || cast(start_m as integer) || '-' || end_km || ':' || cast(end_m as integer) from "
            "apr_cham_joint"),
        std::vector<std::string>{"41:150-41:850"});
}

// Switches beyond the sections stored by a first run, then the same file with one of them refused (its number too
// long for its column): the refused run keeps every stored switch, beyond the sections and in them, as it was.
TEST_P(GorsCsvAgain, ARefusedRowBeyondTheSectionsKeepsWhatItWasToReplace)
{
    const auto switchAt = [](int km, const std::string& number)
    { return Cells{"", "", "№ " + number, std::to_string(km), "300", "1/11", "пш", "Влево", ""}; };
    const auto import = [&](const std::string& last)
    {
        VGorsCsvTable table{"Стрелочные переводы", 1, {}, {}};
        table.ways.push_back(
            {"Москва — Курск", kDirection, kWay, {{"7", {switchAt(2, "1"), switchAt(7, "2"), switchAt(3000, last)}}}});
        return Import({Write("ПЧ-7 стрелки.csv", table)});
    };
    EXPECT_EQ(import("3").failures, 0u);
    const std::vector<std::string> stored = Rows("select km || ' ' || num from tpl_switch order by km");
    EXPECT_EQ(stored, (std::vector<std::string>{"2 № 1", "7 № 2", "3000 № 3"}));
    EXPECT_EQ(import(std::string(40, '9')).failures, 3u);
    EXPECT_EQ(Rows("select km || ' ' || num from tpl_switch order by km"), stored);
}

// A row of distance 7 stored by a first run, then its file changed: the row ending sooner beyond the sections, a
// stretch that reached into distance 8 now ending in 7's section at the same start, and a switch at the border of
// the two imported again as it was. The second run replaces the stored row, in a table whose start is a key and in
// one without, and tells no failure.
TEST_P(GorsCsvAgain, ARowThatEndsSoonerOrComesAgainReplacesItsStoredRow)
{
    struct Case
    {
        const char* title;
        Cells first;
        Cells second;
        const char* table;
        const char* stored;
        const char* place;
    };
    const char* const stretch =
        "start_km || ':' || cast(start_m as integer) || '-' || end_km || ':' || cast(end_m as integer)";
    const Cells switchAtBorder{"", "", "№ 1", "12", "500", "1/11", "пш", "Влево", ""};
    const Case cases[] = {
        {"Категория пути",
         {"", "", "3000.150", "3000.850", "2", ""},
         {"", "", "3000.150", "3000.700", "2", ""},
         "apr_waycat",
         "3000:150-3000:700",
         stretch},
        {"Уравнительные приборы",
         {"", "", "3001", "150", "3001", "850", "УП", ""},
         {"", "", "3001", "150", "3001", "700", "УП", ""},
         "apr_cham_joint",
         "3001:150-3001:700",
         stretch},
        {"Установленные по приказу начальника дороги скорости движения",
         {"", "", "11", "0", "13", "0", "1", "1", "120", "80", "60", ""},
         {"", "", "11", "0", "12", "0", "1", "1", "120", "80", "60", ""},
         "apr_speed",
         "11:0-12:0",
         stretch},
        {"Категория пути",
         {"", "", "11.0", "13.0", "2", ""},
         {"", "", "11.0", "12.0", "2", ""},
         "apr_waycat",
         "11:0-12:0",
         stretch},
        {"Виды ремонта",
         {"", "", "11.0", "13.0", "Средний ремонт пути", "15.06.2021", ""},
         {"", "", "11.0", "12.0", "Средний ремонт пути", "15.06.2021", ""},
         "repair_project",
         "11:0-12:0",
         stretch},
        {"Стрелочные переводы", switchAtBorder, switchAtBorder, "tpl_switch", "12:500",
         "km || ':' || cast(m as integer)"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.title) + " " + test.stored);
        Exec(std::string("delete from ") + test.table);
        const auto import = [&](const Cells& row)
        {
            VGorsCsvTable table{test.title, 1, {}, {}};
            table.ways.push_back({"Москва — Курск", kDirection, kWay, {{"7", {row}}}});
            return Import({Write(std::string("ПЧ-7 ") + test.table + ".csv", table)});
        };
        EXPECT_EQ(import(test.first).failures, 0u);
        EXPECT_EQ(import(test.second).failures, 0u);
        EXPECT_EQ(Rows(std::string("select ") + test.place + " from " + test.table),
                  std::vector<std::string>{test.stored});
    }
}

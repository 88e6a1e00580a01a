// A GORS passport CSV set imported again, on both kinds of database: sets drawn from seeds over every table kind,
// their rows inside the track distance's sections, at their ends, across an end, before and after them and at long
// kilometres, some stretches written from their end back to their start, in a folder of Cyrillic names with spaces,
// files with and without the byte order mark, with CR LF and the header lines of real exports. The rows of each of
// two neighbouring distances imported alone, and the whole set again, store what the set's first run stored, delete
// nothing else and tell no failure.

#include "brenk/gors/csv/tests/GorsCsvAgain.h"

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

void WithByteOrderMark(const std::filesystem::path& path)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "\xEF\xBB\xBF" << bytes;
}
} // namespace

std::vector<std::wstring> GorsCsvAgain::WriteSet(unsigned seed, const std::string& only)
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

std::vector<std::string> GorsCsvAgain::Stored()
{
    std::vector<std::string> stored;
    for (const std::string table : kWritten)
        for (const std::string& name : {table, table + "_period"})
        {
            std::string columns;
            for (const std::string& column :
                 Rows("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = upper('" + name +
                      "') and rdb$field_name <> 'ID' order by rdb$field_position"))
                columns += (columns.empty() ? "" : ", ") + column;
            if (columns.empty())
                continue;
            for (const std::string& row : Rows("select " + columns + " from " + name))
                stored.push_back(name + "|" + row);
        }
    std::sort(stored.begin(), stored.end());
    return stored;
}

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

// A stretch of no length (a gauge norm, a raised rail, a left alignment) or a structure of length 0 or 1, whose
// table holds no row from a start that is not before its end, beside a good line of the distance that replaces a
// stored row: the line alone is dropped with its message, the good line replaces the stored row, no failure.
TEST_P(GorsCsvAgain, ARowOfNoLengthIsDroppedAloneWithItsMessage)
{
    struct Case
    {
        const char* title;
        // A line stored first at km 9, which the good line replaces; the good line, the line of no length.
        Cells before;
        Cells good;
        Cells empty;
        const char* table;
        // The good line's start, and the message's words.
        const char* goodAt;
        const wchar_t* told;
    };
    const Case cases[] = {
        {"Содержание прямых участков пути по шаблону",
         {"", "", "9", "0", "9", "500", "1520", ""},
         {"", "", "6", "0", "7", "0", "1524", ""},
         {"", "", "8", "100", "8", "100", "1520", ""},
         "apr_norma_width",
         "6:0",
         L" участок нормы шк длиной 0 не загружен, точка 8:100"},
        {"Прямые участки пути с \"возвышенной\" нитью",
         {"", "", "9.0", "9.500", "лев", ""},
         {"", "", "6.0", "7.0", "прав", ""},
         {"", "", "8.100", "8.100", "лев", ""},
         "apr_norma_level",
         "6:0",
         L" участок возв нити длиной 0 не загружен, точка 8:100"},
        {"Прямые участки пути с левой рихтовочной нитью",
         {"", "", "9", "0", "9", "500", ""},
         {"", "", "6", "0", "7", "0", ""},
         {"", "", "8", "100", "8", "100", ""},
         "apr_straight_side",
         "6:0",
         L" участок лев.рихт.нити длиной 0 не загружен, точка 8:100"},
        {"Мосты и тоннели",
         {"", "", "9", "500", "100", "б", ""},
         {"", "", "6", "500", "100", "б", ""},
         {"", "", "8", "100", "1", "б", ""},
         "bld_bridge_section",
         "6:450",
         L" мост 8:100 L=1 не загружен: длина менее 2 м"},
        {"Мосты и тоннели",
         {"", "", "9", "500", "100", "тоннель", ""},
         {"", "", "6", "500", "100", "тоннель", ""},
         {"", "", "8", "100", "0", "тоннель", ""},
         "bld_tunnel_section",
         "6:450",
         L" туннель 8:100 L=0 не загружен: длина менее 2 м"},
        {"Мосты и тоннели",
         {"", "", "9", "500", "10", "переезд", ""},
         {"", "", "6", "500", "10", "переезд", ""},
         {"", "", "8", "100", "1", "переезд", ""},
         "apr_crossings",
         "6:495",
         L" переезд 8:100 L=1 не загружен: длина менее 2 м"},
    };
    const std::string place = "start_km || ':' || cast(start_m as integer)";
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.title) + " " + test.table);
        Exec(std::string("delete from ") + test.table);
        const auto import = [&](const std::vector<Cells>& rows)
        {
            VGorsCsvTable table{test.title, 1, {}, {}};
            table.ways.push_back({"Москва — Курск", kDirection, kWay, {{"7", rows}}});
            return Import({Write(std::string("ПЧ-7 ") + test.table + ".csv", table)});
        };
        ASSERT_EQ(import({test.before}).failures, 0u);
        ASSERT_EQ(Rows("select count(*) from " + std::string(test.table) + " where start_km = 9").at(0), "1");
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals totals = import({test.empty, test.good});
        EXPECT_EQ(totals.failures, 0u);
        EXPECT_EQ(totals.rows, 1u);
        EXPECT_EQ(Rows("select " + place + " from " + test.table), std::vector<std::string>{test.goodAt});
        EXPECT_EQ(LogHolding(LogSince(logStart), test.told).size(), 1u);
    }
}

// A structure of distance 7 and one of its neighbour 8 on the same way: 7's structure, in its sections or beyond
// them on 8's section, takes none of 8's structures of the other tables, neither one between two of 7's sections
// from the end of one to the start of the other, nor one that starts where 7's starts; its own is stored.
TEST_P(GorsCsvAgain, AStructureTakesNoStructureOfAnotherDistance)
{
    struct Case
    {
        const char* way;
        Cells ofEight;
        Cells ofSeven;
        const char* eightTable;
        const char* eightAt;
        const char* sevenTable;
        const char* sevenAt;
    };
    // Way 12: distance 8 between 7's two sections, over km 4.300 to 8.0.
    AddSection(2, 12, 2, "4, 300", "8, 0");
    const Case cases[] = {
        {"2 главный",
         {"", "", "6", "150", "3700", "тоннель", ""},
         {"", "", "10", "500", "100", "б", ""},
         "bld_tunnel_section",
         "4:300",
         "bld_bridge_section",
         "10:450"},
        {"2 главный",
         {"", "", "6", "150", "3700", "переезд", ""},
         {"", "", "2", "500", "100", "тоннель", ""},
         "apr_crossings",
         "4:300",
         "bld_tunnel_section",
         "2:450"},
        {kWay,
         {"", "", "12", "555", "10", "переезд", ""},
         {"", "", "12", "750", "400", "б/б", ""},
         "apr_crossings",
         "12:550",
         "bld_bridge_section",
         "12:550"},
        {kWay,
         {"", "", "12", "700", "200", "тоннель", ""},
         {"", "", "12", "750", "400", "переезд", ""},
         "bld_tunnel_section",
         "12:600",
         "apr_crossings",
         "12:550"},
    };
    const std::string place = "start_km || ':' || cast(start_m as integer)";
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.way) + " " + test.eightTable + " " + test.eightAt);
        for (const char* table : {"bld_bridge_section", "bld_tunnel_section", "apr_crossings"})
            Exec(std::string("delete from ") + table);
        const auto import = [&](const char* distance, const Cells& row)
        {
            VGorsCsvTable table{"Мосты и тоннели", 1, {}, {}};
            table.ways.push_back({"Москва — Курск", kDirection, test.way, {{distance, {row}}}});
            return Import({Write(std::string("ПЧ-") + distance + " сооружения.csv", table)});
        };
        EXPECT_EQ(import("8", test.ofEight).failures, 0u);
        EXPECT_EQ(import("7", test.ofSeven).failures, 0u);
        EXPECT_EQ(Rows("select " + place + " from " + test.eightTable), std::vector<std::string>{test.eightAt});
        EXPECT_EQ(Rows("select " + place + " from " + test.sevenTable), std::vector<std::string>{test.sevenAt});
    }
}

// Kilometre 12 is shared by distance 7 (up to 12.500) and distance 8 (from there on): each distance's file names it.
// One row of it stays, the later file's, the other line told as replaced by it; each distance's other kilometres
// go in, also where a run of either distance alone stored the kilometre before.
TEST_P(GorsCsvAgain, ASharedKilometreOfTwoDistancesFilesIsStoredOnceFromTheLaterFile)
{
    struct Case
    {
        const char* title;
        Cells ofSeven;
        Cells ofEight;
        // Whether each distance's file is imported alone first, and whether both go in one file.
        bool aloneFirst;
        bool oneFile;
        std::vector<std::string> stored;
    };
    const Cells sevenOther{"", "", "6", "990", ""};
    const Cells eightOther{"", "", "15", "1010", ""};
    const Case cases[] = {
        {"Нестандартные километры",
         {"", "", "12", "1020", ""},
         {"", "", "12", "1030", ""},
         false,
         false,
         {"6|990", "12|1030", "15|1010"}},
        {"Нестандартные километры",
         {"", "", "12", "1020", ""},
         {"", "", "12", "1030", ""},
         true,
         false,
         {"6|990", "12|1030", "15|1010"}},
        {"Нестандартные километры",
         {"", "", "12", "1020", ""},
         {"", "", "12", "1030", ""},
         false,
         true,
         {"6|990", "12|1030", "15|1010"}},
        {"Несуществующие километры",
         {"", "", "12", ""},
         {"", "", "12", ""},
         false,
         false,
         {"6|990", "12|0", "15|1010"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.title) + (test.aloneFirst ? " alone first" : "") +
                     (test.oneFile ? " one file" : ""));
        Exec("delete from tpl_nst_km");
        const auto file = [&](const std::string& name, const std::vector<VGorsCsvDistance>& distances)
        {
            VGorsCsvTable table{test.title, 1, {}, {}};
            table.ways.push_back({"Москва — Курск", kDirection, kWay, distances});
            return Write(name + ".csv", table);
        };
        const auto lengths = [&](const std::string& name, const std::vector<VGorsCsvDistance>& distances)
        {
            VGorsCsvTable table{"Нестандартные километры", 1, {}, {}};
            table.ways.push_back({"Москва — Курск", kDirection, kWay, distances});
            return Write(name + ".csv", table);
        };
        const std::wstring others = lengths("ПЧ-7 и 8 длины", {{"7", {sevenOther}}, {"8", {eightOther}}});
        const std::wstring seven = file("ПЧ-7", {{"7", {test.ofSeven}}});
        const std::wstring eight = file("ПЧ-8", {{"8", {test.ofEight}}});
        if (test.aloneFirst)
        {
            for (const std::wstring& path : {eight, seven})
                ASSERT_EQ(Import({path}).failures, 0u);
        }
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals totals =
            test.oneFile ? Import({others, file("ПЧ-7 и 8", {{"7", {test.ofSeven}}, {"8", {test.ofEight}}})})
                         : Import({others, seven, eight});
        EXPECT_EQ(totals.failures, 0u);
        // The row replaced is none of those the import tells stored.
        EXPECT_EQ(totals.rows, test.stored.size());
        EXPECT_EQ(Rows("select km || '|' || len from tpl_nst_km order by km"), test.stored);
        const std::vector<std::wstring> replaced =
            LogHolding(LogSince(logStart), L": не загружена: километр общий с соседним участком ПЧ");
        ASSERT_EQ(replaced.size(), 1u);
        EXPECT_EQ(replaced[0].rfind(L"Д'4---№1'-- ПЧ-7 ", 0), 0u);
        EXPECT_NE(replaced[0].find(L"загружена строка Д'4---№1'-- ПЧ-8 "), std::wstring::npos);
    }
}

// A way of many sections of the neighbour distance 8 (400 of 50 m after 7's section): 7's deletes bind the stretch
// that they make up once, so that the server takes them; they still spare 8's row that starts in 7's section and
// ends on 8's, and replace 7's own stored row.
TEST_P(GorsCsvAgain, ManySectionsOfTheNeighboursKeepTheDeleteWithinTheServersLimit)
{
    Exec("delete from tpl_dist_section where adm_distantion_id = 2");
    Exec("execute block as declare i integer = 0; begin while (i < 400) do begin "
         "insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         "end_m) values (1, 2, (12500 + 50 * :i) / 1000, mod(12500 + 50 * :i, 1000), (12550 + 50 * :i) / 1000, "
         "mod(12550 + 50 * :i, 1000)); i = i + 1; end end");
    Exec("insert into apr_norma_width_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    for (const char* row : {"50, 6, 0, 6, 500", "50, 12, 400, 12, 600", "50, 20, 0, 20, 40"})
        Exec(std::string("insert into apr_norma_width (apr_norma_width_period_id, start_km, start_m, end_km, end_m) "
                         "values (") +
             row + ")");
    VGorsCsvTable table{"Содержание прямых участков пути по шаблону", 1, {}, {}};
    table.ways.push_back({"Москва — Курск", kDirection, kWay, {{"7", {{"", "", "7", "0", "8", "0", "1524", ""}}}}});
    const VGorsCsvTotals totals = Import({Write("ПЧ-7 нормы.csv", table)});
    EXPECT_EQ(totals.failures, 0u);
    EXPECT_EQ(Rows("select start_km || ':' || cast(start_m as integer) from apr_norma_width order by start_km"),
              (std::vector<std::string>{"7:0", "12:400", "20:0"}));
}

// A distance section stored at kilometres near the column's limits, of distance 7 itself or of its neighbour:
// it is refused with its message, and the distance's rows in its other section go in.
TEST_P(GorsCsvAgain, ASectionAtKilometresNearTheLimitsIsRefusedWithItsMessage)
{
    struct Case
    {
        int distance;
        const char* start;
        const char* end;
        const wchar_t* told;
    };
    const Case cases[] = {
        {1, "2147483000, 0", "2147483647, 500",
         L"Участок ПЧ-7 на направлении Д'4-- путь №1'-- от км 2147483000 до км 2147483647"},
        {2, "-2147483648, 0", "-2147483000, 0",
         L"Участок ПЧ-8 на направлении Д'4-- путь №1'-- от км -2147483648 до км -2147483000"},
        {2, "1000001, 0", "2147483647, 0",
         L"Участок ПЧ-8 на направлении Д'4-- путь №1'-- от км 1000001 до км 2147483647"},
    };
    VGorsCsvTable table{"Мосты и тоннели", 1, {}, {}};
    table.ways.push_back({"Москва — Курск", kDirection, kWay, {{"7", {{"", "", "6", "500", "100", "б", ""}}}}});
    const std::wstring path = Write("ПЧ-7 мосты.csv", table);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.start);
        Exec("delete from tpl_dist_section where start_km > 1000000 or start_km < -1000000");
        Exec("delete from bld_bridge_section");
        AddSection(1, 11, test.distance, test.start, test.end);
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals totals = Import({path});
        EXPECT_EQ(totals.failures, 0u);
        EXPECT_EQ(Rows("select start_km || ':' || cast(start_m as integer) from bld_bridge_section"),
                  std::vector<std::string>{"6:450"});
        EXPECT_EQ(LogHolding(LogSince(logStart), test.told).size(), 1u);
    }
    Exec("delete from tpl_dist_section where start_km > 1000000 or start_km < -1000000");
}

// Kilometre lines that the GORS passport CSV import drops over stored kilometres, on both kinds of database:
// non-standard kilometres of lengths or numbers that the kilometre table refuses, and kilometres that one file
// gives twice or again after a clash or a drop: each is told (briefly also of a distance of thousands of sections),
// the stored kilometre of its kind stays at its place (and places the structures over it) and the other lines go in;
// the checks of many drops look at each row once; of a kilometre stored twice the row written last places the
// structures.

#include "brenk/gors/csv/tests/GorsCsvAgain.h"

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Non-standard kilometres of lengths that the kilometre table does not hold (0, and past 10000 m), inside the
// distance's sections and beyond them, beside good lines: each bad line alone is told with its message naming it,
// sets no length of the grid that places the structures, the good lines replace the stored kilometres of the
// sections, and no failure is told.
TEST_P(GorsCsvAgain, ANonStandardKilometreOfALengthTheTableRefusesIsToldAndTheOthersGoIn)
{
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values (50, 6, 990, 1, 991)");
    VGorsCsvTable table{"Нестандартные километры", 1, {}, {}};
    table.ways.push_back({"Москва — Курск",
                          kDirection,
                          kWay,
                          {{"7",
                            {{"", "", "7", "0", ""},
                             {"", "", "8", "1020", ""},
                             {"", "", "9", "10001", ""},
                             {"", "", "300", "0", ""},
                             {"", "", "10", "980", ""}}}}});
    // A bridge from 20 m before kilometre 8: on the standard length of kilometre 7, which the dropped line left.
    VGorsCsvTable bridges{"Мосты и тоннели", 1, {}, {}};
    bridges.ways.push_back({"Москва — Курск", kDirection, kWay, {{"7", {{"", "", "8", "10", "60", "б", ""}}}}});
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    const VGorsCsvTotals totals = Import({Write("ПЧ-7 км.csv", table), Write("ПЧ-7 мосты.csv", bridges)});
    EXPECT_EQ(totals.failures, 0u);
    EXPECT_EQ(totals.rows, 3u);
    EXPECT_EQ(Rows("select km || '|' || len from tpl_nst_km order by km"),
              (std::vector<std::string>{"8|1020", "10|980"}));
    EXPECT_EQ(Rows("select start_km || ':' || cast(start_m as integer) || '-' || end_km || ':' || "
                   "cast(end_m as integer) from bld_bridge_section"),
              std::vector<std::string>{"7:980-8:40"});
    const std::vector<std::wstring> log = LogSince(logStart);
    for (const wchar_t* told :
         {L" нст.км 7=0м не загружен: длина нестандартного километра должна быть от 1 до 10000 м",
          L" нст.км 9=10001м не загружен: длина нестандартного километра должна быть от 1 до 10000 м",
          L" нст.км 300=0м не загружен: длина нестандартного километра должна быть от 1 до 10000 м"})
        EXPECT_EQ(LogHolding(log, told).size(), 1u) << told;
}

// A non-standard kilometre line dropped for its length keeps the stored kilometre at its place, inside the
// distance's sections and beyond them: the stored row stays, its length places the bridge over it, the good line
// goes in and the drop is told once.
TEST_P(GorsCsvAgain, ADroppedKilometreKeepsTheStoredKilometreAtItsPlace)
{
    struct Case
    {
        const char* km;
        const char* length;
        const wchar_t* told;
        std::vector<std::string> stored;
        const char* bridge;
    };
    const Case cases[] = {
        {"7", "0", L"7=0", {"7|990", "8|1020"}, "7:970-8:40"},
        {"7", "10001", L"7=10001", {"7|990", "8|1020"}, "7:970-8:40"},
        {"300", "0", L"300=0", {"8|1020", "300|990"}, "7:980-8:40"},
    };
    VGorsCsvTable bridges{"Мосты и тоннели", 1, {}, {}};
    bridges.ways.push_back({"Москва — Курск", kDirection, kWay, {{"7", {{"", "", "8", "10", "60", "б", ""}}}}});
    const std::wstring bridgesPath = Write("ПЧ-7 мосты.csv", bridges);
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.km) + "=" + test.length);
        Exec("delete from tpl_nst_km");
        Exec("delete from bld_bridge_section");
        Exec(std::string("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values (50, ") +
             test.km + ", 990, 1, 991)");
        VGorsCsvTable table{"Нестандартные километры", 1, {}, {}};
        table.ways.push_back({"Москва — Курск",
                              kDirection,
                              kWay,
                              {{"7", {{"", "", test.km, test.length, ""}, {"", "", "8", "1020", ""}}}}});
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals totals = Import({Write("ПЧ-7 км.csv", table), bridgesPath});
        EXPECT_EQ(totals.failures, 0u);
        EXPECT_EQ(Rows("select km || '|' || len from tpl_nst_km order by km"), test.stored);
        EXPECT_EQ(Rows("select start_km || ':' || cast(start_m as integer) || '-' || end_km || ':' || "
                       "cast(end_m as integer) from bld_bridge_section"),
                  std::vector<std::string>{test.bridge});
        const std::wstring told = std::wstring(L" нст.км ") + test.told +
                                  L"м не загружен: длина нестандартного километра должна быть от 1 до 10000 м";
        EXPECT_EQ(LogHolding(LogSince(logStart), told).size(), 1u);
    }
}

// Kilometres that one file gives twice, inside the distance's sections and beyond them: of two lengths both lines
// are told in one message and dropped, the stored kilometre staying (and placing the bridge over it); a repeat of
// the same length (or a missing kilometre given again) goes in once; the other lines go in and no failure is told.
TEST_P(GorsCsvAgain, AKilometreGivenTwiceInAFileKeepsTheStoredKilometre)
{
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values (50, 7, 990, 1, 991)");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values (50, 300, 990, 1, 991)");
    VGorsCsvTable table{"Нестандартные километры", 1, {}, {}};
    table.ways.push_back({"Москва — Курск",
                          kDirection,
                          kWay,
                          {{"7",
                            {{"", "", "7", "980", ""},
                             {"", "", "8", "1020", ""},
                             {"", "", "7", "1020", ""},
                             {"", "", "300", "980", ""},
                             {"", "", "9", "1010", ""},
                             {"", "", "300", "1010", ""},
                             {"", "", "9", "1010", ""}}}}});
    VGorsCsvTable bridges{"Мосты и тоннели", 1, {}, {}};
    bridges.ways.push_back({"Москва — Курск", kDirection, kWay, {{"7", {{"", "", "8", "10", "60", "б", ""}}}}});
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    VGorsCsvTable missing{"Несуществующие километры", 1, {}, {}};
    missing.ways.push_back({"Москва — Курск", kDirection, kWay, {{"7", {{"", "", "11", ""}, {"", "", "11", ""}}}}});
    const VGorsCsvTotals totals =
        Import({Write("ПЧ-7 км.csv", table), Write("ПЧ-7 несущ.csv", missing), Write("ПЧ-7 мосты.csv", bridges)});
    EXPECT_EQ(totals.failures, 0u);
    EXPECT_EQ(Rows("select km || '|' || len from tpl_nst_km order by km"),
              (std::vector<std::string>{"7|990", "8|1020", "9|1010", "11|0", "300|990"}));
    EXPECT_EQ(Rows("select start_km || ':' || cast(start_m as integer) || '-' || end_km || ':' || "
                   "cast(end_m as integer) from bld_bridge_section"),
              std::vector<std::string>{"7:970-8:40"});
    const std::vector<std::wstring> log = LogSince(logStart);
    for (const wchar_t* told :
         {L" нст.км 7=980м и нст.км 7=1020м не загружены: километр указан в файле дважды с разной длиной",
          L" нст.км 300=980м и нст.км 300=1010м не загружены: километр указан в файле дважды с разной длиной",
          L" нст.км 9=1010м указан в файле повторно, загружен один раз",
          L" несущ.км 11 указан в файле повторно, загружен один раз"})
        EXPECT_EQ(LogHolding(log, told).size(), 1u) << told;
}

// A kilometre that one file gives again after two lines of different lengths, or with two lengths after a line
// dropped for its length: every line of it is dropped and told, so the stored kilometre stays (and places the bridge
// over it) as the message says; the same files again change nothing.
TEST_P(GorsCsvAgain, AKilometreGivenAgainAfterAClashOrADropKeepsTheStoredKilometre)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> kms;
        std::vector<const wchar_t*> told;
    };
    const Case cases[] = {
        {{{"7", "980"}, {"8", "1020"}, {"7", "1020"}, {"7", "1000"}, {"7", "980"}},
         {L" нст.км 7=1000м не загружен: километр указан в файле дважды с разной длиной",
          L" нст.км 7=980м не загружен: километр указан в файле дважды с разной длиной"}},
        {{{"7", "0"}, {"8", "1020"}, {"7", "980"}, {"7", "1020"}},
         {L" нст.км 7=980м и нст.км 7=1020м не загружены: километр указан в файле дважды с разной длиной"}},
    };
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    VGorsCsvTable bridges{"Мосты и тоннели", 1, {}, {}};
    bridges.ways.push_back({"Москва — Курск", kDirection, kWay, {{"7", {{"", "", "8", "10", "60", "б", ""}}}}});
    const std::wstring bridgesPath = Write("ПЧ-7 мосты.csv", bridges);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.kms.size());
        Exec("delete from tpl_nst_km");
        Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values (50, 7, 990, 1, 991)");
        VGorsCsvTable table{"Нестандартные километры", 1, {}, {}};
        std::vector<std::vector<std::string>> lines;
        for (const auto& [km, length] : test.kms)
            lines.push_back({"", "", km, length, ""});
        table.ways.push_back({"Москва — Курск", kDirection, kWay, {{"7", lines}}});
        const std::wstring path = Write("ПЧ-7 км.csv", table);
        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE(run);
            Exec("delete from bld_bridge_section");
            const std::size_t logStart = GetProgramLog().GetVisibleCount();
            EXPECT_EQ(Import({path, bridgesPath}).failures, 0u);
            EXPECT_EQ(Rows("select km || '|' || len from tpl_nst_km order by km"),
                      (std::vector<std::string>{"7|990", "8|1020"}));
            EXPECT_EQ(Rows("select start_km || ':' || cast(start_m as integer) || '-' || end_km || ':' || "
                           "cast(end_m as integer) from bld_bridge_section"),
                      std::vector<std::string>{"7:970-8:40"});
            const std::vector<std::wstring> log = LogSince(logStart);
            for (const wchar_t* told : test.told)
                EXPECT_EQ(LogHolding(log, told).size(), 1u) << told;
        }
    }
}

// A non-standard or missing kilometre whose number the kilometre table does not hold (past 2147483647) beside good
// lines of both kinds: the line alone is told with its message naming it, the others go in, and no failure is told.
TEST_P(GorsCsvAgain, AKilometreOfANumberTheTableRefusesIsToldAndTheOthersGoIn)
{
    struct Case
    {
        const char* title;
        std::vector<std::string> bad;
        std::vector<std::string> good;
        const wchar_t* told;
    };
    const Case cases[] = {
        {"Нестандартные километры",
         {"", "", "2147483648", "990", ""},
         {"", "", "8", "1020", ""},
         L" нст.км 2147483648=990м не загружен: номер километра больше 2147483647"},
        {"Несуществующие километры",
         {"", "", "30000000000", ""},
         {"", "", "9", ""},
         L" несущ.км 30000000000 не загружен: номер километра больше 2147483647"},
    };
    std::vector<std::wstring> paths;
    for (const Case& test : cases)
    {
        VGorsCsvTable table{test.title, 1, {}, {}};
        table.ways.push_back({"Москва — Курск", kDirection, kWay, {{"7", {test.bad, test.good}}}});
        paths.push_back(Write(std::string("ПЧ-7 ") + test.title + ".csv", table));
    }
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    const VGorsCsvTotals totals = Import(paths);
    EXPECT_EQ(totals.failures, 0u);
    EXPECT_EQ(totals.rows, 2u);
    EXPECT_EQ(Rows("select km || '|' || len from tpl_nst_km order by km"), (std::vector<std::string>{"8|1020", "9|0"}));
    const std::vector<std::wstring> log = LogSince(logStart);
    for (const Case& test : cases)
        EXPECT_EQ(LogHolding(log, test.told).size(), 1u) << test.told;
}

// Two ways whose lines of a length drop each its own kilometre (7 of way 11, 9 of way 12), beside a stored missing
// kilometre at 7 of way 11 and the missing kilometres' file or none: a dropped line keeps the stored kilometre of a
// length at its place alone, the stored missing kilometres go as the files say (also at the kept kilometre, where
// the missing file may give one anew beside the kept one), and each way's drop keeps nothing of the other way's
// (way 12's stored kilometre 11 goes).
TEST_P(GorsCsvAgain, AKeptKilometreKeepsTheStoredKilometreOfItsKindAlone)
{
    struct Case
    {
        std::vector<std::vector<std::string>> missing;
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {{}, {"11|7|990", "11|8|1020", "12|9|990", "12|10|1000"}},
        {{{"", "", "11", ""}}, {"11|7|990", "11|8|1020", "11|11|0", "12|9|990", "12|10|1000"}},
        {{{"", "", "7", ""}, {"", "", "11", ""}},
         {"11|7|0", "11|7|990", "11|8|1020", "11|11|0", "12|9|990", "12|10|1000"}},
    };
    VGorsCsvTable lengths{"Нестандартные километры", 1, {}, {}};
    lengths.ways.push_back(Way({{"7", {{"", "", "7", "0", ""}, {"", "", "8", "1020", ""}}}}));
    lengths.ways.push_back(
        {"Москва — Курск", kDirection, "2 главный", {{"7", {{"", "", "9", "0", ""}, {"", "", "10", "1000", ""}}}}});
    const std::wstring lengthsPath = Write("ПЧ-7 км.csv", lengths);
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (51, 12, '2000-01-01')");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.missing.size());
        Exec("delete from tpl_nst_km");
        for (const char* row : {"50, 7, 990, 1, 991", "50, 7, 0, null, null", "50, 9, 0, null, null",
                                "51, 9, 990, 1, 991", "51, 11, 990, 1, 991"})
            Exec(std::string("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values (") + row +
                 ")");
        std::vector<std::wstring> paths{lengthsPath};
        if (!test.missing.empty())
        {
            VGorsCsvTable missing{"Несуществующие километры", 1, {}, {}};
            missing.ways.push_back(Way({{"7", test.missing}}));
            paths.push_back(Write("ПЧ-7 несущ.csv", missing));
        }
        const VGorsCsvTotals totals = Import(paths);
        EXPECT_EQ(totals.failures, 0u);
        EXPECT_EQ(Rows("select p.adm_way_id || '|' || k.km || '|' || k.len from tpl_nst_km k join tpl_nst_km_period "
                       "p on p.id = k.tpl_nst_km_period_id order by p.adm_way_id, k.km, k.len"),
                  test.stored);
    }
}

// A stored row of kilometre 7 whose length is not given (NULL, a row of a length as the table's unique key counts
// it) beside a stored missing one, and a line of a length that drops kilometre 7: the kept kilometre keeps the row of
// no given length, and the missing one goes as the missing kilometres' file says, without the file and when it gives
// kilometre 7 anew.
TEST_P(GorsCsvAgain, AStoredKilometreOfNoGivenLengthStaysAtAKeptKilometre)
{
    VGorsCsvTable lengths{"Нестандартные километры", 1, {}, {}};
    lengths.ways.push_back(Way({{"7", {{"", "", "7", "0", ""}, {"", "", "8", "1020", ""}}}}));
    const std::wstring lengthsPath = Write("ПЧ-7 км.csv", lengths);
    VGorsCsvTable missing{"Несуществующие километры", 1, {}, {}};
    missing.ways.push_back(Way({{"7", {{"", "", "7", ""}}}}));
    const std::wstring missingPath = Write("ПЧ-7 несущ.csv", missing);
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    for (const bool missingFile : {false, true})
    {
        SCOPED_TRACE(missingFile);
        Exec("delete from tpl_nst_km");
        Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values (50, 7, null, 1, 1001)");
        Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values (50, 7, 0, null, null)");
        std::vector<std::wstring> paths{lengthsPath};
        if (missingFile)
            paths.push_back(missingPath);
        EXPECT_EQ(Import(paths).failures, 0u);
        std::vector<std::string> stored{"7|-1|1001", "8|1020|1021"};
        if (missingFile)
            stored.insert(stored.begin() + 1, "7|0|-1");
        EXPECT_EQ(Rows("select k.km || '|' || coalesce(k.len, -1) || '|' || cast(coalesce(k.end_m, -1) as integer) "
                       "from tpl_nst_km k order by k.km, coalesce(k.len, -1)"),
                  stored);
    }
}

// Lines dropped at their kilometres, or given twice with two lengths, among as many good ones beyond the sections:
// the checks of four times the drops look at four times the kilometre rows, never at every row of the file at each
// drop.
TEST_P(GorsCsvAgain, TheDropsOfManyKilometresLookAtTheirRowsOnce)
{
    const auto looksOf = [&](int lines)
    {
        std::vector<std::vector<std::string>> rows;
        for (int n = 0; n < lines; ++n)
        {
            rows.push_back({"", "", std::to_string(1000 + 2 * n), "990", ""});
            rows.push_back({"", "", std::to_string(1001 + 2 * n), "0", ""});
            rows.push_back({"", "", std::to_string(3000 + n), "990", ""});
        }
        for (int n = 0; n < lines; ++n)
            rows.push_back({"", "", std::to_string(3000 + n), "980", ""});
        VGorsCsvTable table{"Нестандартные километры", 1, {}, {}};
        table.ways.push_back(Way({{"7", rows}}));
        const VGorsCsvTotals totals = Import({Write("ПЧ-7 км " + std::to_string(lines) + ".csv", table)});
        EXPECT_EQ(totals.failures, 0u);
        EXPECT_EQ(totals.rows, static_cast<std::size_t>(lines));
        return totals.kmRowsLookedAt;
    };
    const std::size_t few = looksOf(50);
    const std::size_t many = looksOf(200);
    EXPECT_GT(few, 0u);
    EXPECT_LE(many, 4 * few) << "50 drops: " << few << ", 200 drops: " << many;
}

// Kilometre files of ways of four distances each, the lines of every way drawn from one seed (lengths, lines dropped
// at their kilometres, missing kilometres anywhere on the way): four times the ways visit four times the records,
// never every record of the structure at each line or kept kilometre.
TEST_P(GorsCsvAgain, TheLinesOfManyWaysLookAtTheirOwnRecords)
{
    constexpr int kDistances = 4;
    for (int distance = 0; distance < kDistances; ++distance)
        AddDistance(20 + distance, std::to_string(20 + distance));
    std::mt19937 seed(27);
    std::vector<std::vector<std::vector<std::string>>> lengthsOfWay(kDistances);
    std::vector<std::vector<std::vector<std::string>>> missingOfWay(kDistances);
    for (int distance = 0; distance < kDistances; ++distance)
        for (int line = 0; line < 6; ++line)
        {
            const int km = 10 * distance + static_cast<int>(seed() % 10);
            lengthsOfWay[distance].push_back(
                {"", "", std::to_string(km), line == 0 ? "0" : std::to_string(900 + seed() % 200), ""});
            if (line < 3)
                missingOfWay[distance].push_back({"", "", std::to_string(seed() % (10 * kDistances)), ""});
        }
    int madeWays = 0;
    const auto visitsOf = [&](int ways)
    {
        VGorsCsvTable lengths{"Нестандартные километры", 1, {}, {}};
        VGorsCsvTable missing{"Несуществующие километры", 1, {}, {}};
        for (int n = 0; n < ways; ++n)
        {
            const int id = 100 + madeWays++;
            const std::string code = "П" + std::to_string(id);
            AddWay(1, kDirection, 0, id, code);
            VGorsCsvWay lengthsWay{"Москва — Курск", kDirection, code, {}};
            VGorsCsvWay missingWay = lengthsWay;
            for (int distance = 0; distance < kDistances; ++distance)
            {
                AddSection(id, id, 20 + distance, std::to_string(10 * distance) + ", 0",
                           std::to_string(10 * distance + 10) + ", 0");
                const std::string distanceCode = std::to_string(20 + distance);
                lengthsWay.distances.push_back({distanceCode, lengthsOfWay[distance]});
                missingWay.distances.push_back({distanceCode, missingOfWay[distance]});
            }
            lengths.ways.push_back(std::move(lengthsWay));
            missing.ways.push_back(std::move(missingWay));
        }
        const std::string name = std::to_string(ways);
        const VGorsCsvTotals totals =
            Import({Write("км " + name + ".csv", lengths), Write("несущ " + name + ".csv", missing)});
        EXPECT_EQ(totals.failures, 0u);
        EXPECT_GT(totals.rows, 0u);
        return totals.recordsLookedAt;
    };
    const std::size_t few = visitsOf(5);
    const std::size_t many = visitsOf(20);
    EXPECT_GT(few, 0u);
    EXPECT_LE(many, 4 * few) << "5 ways: " << few << ", 20 ways: " << many;
}

// A track distance of 3001 sections (3000 of 5 m after km 100) whose lines are a good one and one dropped with its
// message: the message lists the first sections and how many more, short; the log has the whole list once, in texts
// of 100 sections each; the good line goes in.
TEST_P(GorsCsvAgain, TheMessageOfADistanceOfThousandsOfSectionsListsTheFirstOnes)
{
    Exec("execute block as declare i integer = 0; begin while (i < 3000) do begin "
         "insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         "end_m) values (1, 1, (100000 + 10 * :i) / 1000, mod(100000 + 10 * :i, 1000), (100005 + 10 * :i) / 1000, "
         "mod(100005 + 10 * :i, 1000)); i = i + 1; end end");
    VGorsCsvTable table{"Нестандартные километры", 1, {}, {}};
    table.ways.push_back(Way({{"7", {{"", "", "7", "0", ""}, {"", "", "8", "1020", ""}}}}));
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    const VGorsCsvTotals totals = Import({Write("ПЧ-7 км.csv", table)});
    EXPECT_EQ(totals.failures, 0u);
    EXPECT_EQ(Rows("select km || '|' || len from tpl_nst_km order by km"), std::vector<std::string>{"8|1020"});
    const std::vector<std::wstring> log = LogSince(logStart);
    const std::vector<std::wstring> dropped = LogHolding(log, L" нст.км 7=0м не загружен");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_LT(dropped[0].size(), 500u) << dropped[0].size();
    EXPECT_NE(dropped[0].find(L" и ещё 2996) нст.км 7=0м"), std::wstring::npos) << dropped[0].substr(0, 300);
    const std::vector<std::wstring> listed = LogHolding(log, L" ПЧ-7: участки ");
    ASSERT_EQ(listed.size(), 31u);
    std::size_t sections = 0;
    for (const std::wstring& text : listed)
    {
        EXPECT_LT(text.size(), 3000u);
        sections += 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), L';'));
    }
    EXPECT_EQ(sections, 3001u);
    EXPECT_NE(listed.back().find(L" участки 3001-3001 из 3001: "), std::wstring::npos) << listed.back();
}

// Kilometre 12 of way 11, shared by distance 7 (to 12.5) and distance 8 (from 12.5), stored with a length and as
// missing: the dropped line of a length of one distance there keeps the stored kilometre of a length, though the
// other distance's missing kilometres (its line at 12, or its sections, which take the missing kilometre 12) go as
// its file says.
TEST_P(GorsCsvAgain, AKilometreKeptByOneDistanceStaysBesideTheMissingOnesOfItsNeighbour)
{
    struct Case
    {
        const char* dropping;
        std::vector<std::vector<std::string>> lengths;
        const char* missingOf;
        std::vector<std::string> missing;
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {"7", {{"", "", "12", "0", ""}, {"", "", "8", "1020", ""}}, "8", {"", "", "12", ""},
         {"8|1020", "12|0", "12|990"}},
        {"8", {{"", "", "12", "0", ""}, {"", "", "13", "1000", ""}}, "7", {"", "", "7", ""},
         {"7|0", "12|990", "13|1000"}},
    };
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.dropping);
        Exec("delete from tpl_nst_km");
        Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values (50, 12, 990, 1, 991)");
        Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values (50, 12, 0, null, null)");
        VGorsCsvTable lengths{"Нестандартные километры", 1, {}, {}};
        lengths.ways.push_back(Way({{test.dropping, test.lengths}}));
        VGorsCsvTable missing{"Несуществующие километры", 1, {}, {}};
        missing.ways.push_back(Way({{test.missingOf, {test.missing}}}));
        const VGorsCsvTotals totals = Import({Write("км.csv", lengths), Write("несущ.csv", missing)});
        EXPECT_EQ(totals.failures, 0u);
        EXPECT_EQ(Rows("select km || '|' || len from tpl_nst_km order by km, len"), test.stored);
    }
}

// A bridge file alone over kilometre 6 of way 11 stored twice (with a length, as missing, or with no given length, as
// another program writes it): the row written last gives the kilometre's length to the grid that places the bridge,
// as it does to the database's coordinates, where a row of no given length is a kilometre of the standard length.
// The bridge of 40 m around 6 km 990 m thus ends inside kilometre 6 of 1200 m, in kilometre 7 after a kilometre 6 of
// 1000 m, and stands in kilometres 7 and 8 where kilometre 6 is missing.
TEST_P(GorsCsvAgain, TheKilometreRowWrittenLastPlacesTheStructuresOverIt)
{
    struct Case
    {
        std::vector<const char*> stored;
        const char* bridge;
    };
    const Case cases[] = {
        {{"1200, 1, 1201", "0, null, null"}, "7:970-8:10"},
        {{"0, null, null", "1200, 1, 1201"}, "6:970-6:1010"},
        {{"0, null, null", "null, 1, 1201"}, "6:970-7:10"},
        {{"null, 1, 1201"}, "6:970-7:10"},
    };
    VGorsCsvTable bridges{"Мосты и тоннели", 1, {}, {}};
    bridges.ways.push_back(Way({{"7", {{"", "", "6", "990", "40", "б", ""}}}}));
    const std::wstring bridgesPath = Write("ПЧ-7 мосты.csv", bridges);
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.bridge);
        Exec("delete from tpl_nst_km");
        for (const char* row : test.stored)
            Exec(std::string("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values (50, 6, ") +
                 row + ")");
        EXPECT_EQ(Import({bridgesPath}).failures, 0u);
        EXPECT_EQ(Rows("select start_km || ':' || cast(start_m as integer) || '-' || end_km || ':' || "
                       "cast(end_m as integer) from bld_bridge_section"),
                  std::vector<std::string>{test.bridge});
    }
}

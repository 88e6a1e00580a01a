// Kilometre lines that the GORS passport CSV import drops over stored kilometres, on both kinds of database:
// non-standard kilometres of lengths or numbers that the kilometre table refuses, and kilometres that one file
// gives twice or again after a clash or a drop: each is told, the stored kilometre stays at its place (and places the
// structures over it) and the other lines go in.

#include "brenk/gors/csv/tests/GorsCsvAgain.h"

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


// The GORS passport CSV import of tables whose new rows the database refuses in part, on both kinds of database:
// the track distance of a refused row keeps the rows it held in that table (the non-standard and the missing
// kilometres together, as they share one table), the refused row is told with its own error and the distance's
// other rows of the table as not loaded, and every other distance and table is replaced. Once the cause is gone,
// the same files store their new rows.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <utility>

namespace
{
using VCsvRow = std::vector<std::string>;
// What a row of a distance kept beside a kept one is told with.
const wchar_t* const kBesideKept = L": не загружена: участок ПЧ делит хранимые данные";
using VCsvRows = std::vector<VCsvRow>;

class GorsCsvKeep : public GorsCsvBothKindsTest
{
protected:
    // Track distance 8 of way 11 too.
    void SetUp() override
    {
        GorsCsvBothKindsTest::SetUp();
        AddDistance(2, "8");
        AddSection(1, 11, 2, "20, 0", "21, 0");
    }
    void TearDown() override
    {
        DropCauses();
        GorsCsvDbTest::TearDown();
    }

    // The checks that refuse a kilometre of 1234 m, switch 99 and sleepers from km 7.
    void AddCauses()
    {
        Exec("alter table tpl_nst_km add constraint tg_test_keep_km check (len <> 1234)");
        Exec("alter table tpl_switch add constraint tg_test_keep_switch check (num <> '99')");
        Exec("alter table apr_crosstie add constraint tg_test_keep_sleepers check (start_km <> 7)");
        causes = true;
    }
    void DropCauses()
    {
        if (!std::exchange(causes, false))
            return;
        Exec("alter table tpl_nst_km drop constraint tg_test_keep_km");
        Exec("alter table tpl_switch drop constraint tg_test_keep_switch");
        Exec("alter table apr_crosstie drop constraint tg_test_keep_sleepers");
    }

    // The files of the three tables: the kilometres and switches of distances 7 and 8.
    std::vector<std::wstring> WriteFiles(const std::string& name, const std::vector<VCsvRows>& lengths,
                                         const std::vector<VCsvRows>& missing, const std::vector<VCsvRows>& switches)
    {
        const auto distances = [](const std::vector<VCsvRows>& rows)
        { return std::vector<VGorsCsvDistance>{{"7", rows[0]}, {"8", rows[1]}}; };
        return {Write(name + " нст.csv", {"Нестандартные километры", 1, {Way(distances(lengths))}, {}}),
                Write(name + " несущ.csv", {"Несуществующие километры", 1, {Way(distances(missing))}, {}}),
                Write(name + " стрелки.csv", {"Стрелочные переводы", 2, {Way(distances(switches))}, {}})};
    }

    std::vector<std::string> Kilometres() { return Rows("select km, len from tpl_nst_km order by km"); }
    std::vector<std::string> Switches() { return Rows("select num from tpl_switch order by num"); }
    std::vector<std::string> Sleepers()
    {
        return Rows("select start_km, start_m, end_km, end_m from apr_crosstie order by start_km, start_m");
    }

    bool causes = false;
};

std::vector<std::string> Switch(const std::string& number, const std::string& place)
{
    return {"", "", number, place, "1/11", "прш", "Вправо", ""};
}

// The texts of the log at the level that hold the part, each with the line after it (the log holds a message line
// by line).
std::vector<std::wstring> Told(const std::vector<VLogRecord>& log, int level, const std::wstring& part)
{
    std::vector<std::wstring> texts;
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].GetLevel() == level && log[i].GetText().find(part) != std::wstring::npos)
            texts.push_back(log[i].GetText() + L"\n" + (i + 1 < log.size() ? log[i + 1].GetText() : L""));
    return texts;
}
} // namespace

TEST_P(GorsCsvKeep, ARefusedRowsDistanceKeepsItsRowsOfTheTableAndTheRestIsReplaced)
{
    const std::vector<std::wstring> old =
        WriteFiles("старые", {{{"", "", "6", "950", ""}}, {{"", "", "20", "1100", ""}}}, {{{"", "", "10", ""}}, {}},
                   {{Switch("1", "6.100")}, {Switch("3", "20.100")}});
    ASSERT_EQ(Import(old).failures, 0u);
    const std::vector<std::string> oldKilometres{"6|950", "10|0", "20|1100"};
    ASSERT_EQ(Kilometres(), oldKilometres);
    ASSERT_EQ(Switches(), (std::vector<std::string>{"1", "3"}));

    // Distance 7 has a kilometre refused, distance 8 a switch.
    const std::vector<std::wstring> paths = WriteFiles(
        "новые", {{{"", "", "7", "1234", ""}, {"", "", "9", "1100", ""}}, {{"", "", "20", "1050", ""}}},
        {{{"", "", "11", ""}}, {}}, {{Switch("2", "6.200")}, {Switch("4", "20.200"), Switch("99", "20.300")}});
    AddCauses();
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "first run" : "run again");
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals totals = Import(paths);
        EXPECT_EQ(totals.rows, 7u);
        // The refused rows and the rows of their distances' tables.
        EXPECT_EQ(totals.failures, 5u);
        // Distance 7 keeps its kilometres, non-standard and missing, distance 8 has its new one; distance 7 has
        // its new switch, distance 8 keeps its own.
        EXPECT_EQ(Kilometres(), (std::vector<std::string>{"6|950", "10|0", "20|1050"}));
        EXPECT_EQ(Switches(), (std::vector<std::string>{"2", "3"}));
        std::vector<VLogRecord> log;
        for (std::size_t i = logStart; i < GetProgramLog().GetVisibleCount(); ++i)
            log.push_back(GetProgramLog().GetVisibleRecord(i));
        const std::vector<std::wstring> kmRefused = Told(log, LogLevelError, L"TG_TEST_KEEP_KM");
        ASSERT_EQ(kmRefused.size(), 1u);
        EXPECT_NE(kmRefused[0].find(L"нст.км 7=1234м"), std::wstring::npos);
        const std::vector<std::wstring> switchRefused = Told(log, LogLevelError, L"TG_TEST_KEEP_SWITCH");
        ASSERT_EQ(switchRefused.size(), 1u);
        EXPECT_NE(switchRefused[0].find(L"стрелка 99"), std::wstring::npos);
        const std::vector<std::wstring> notLoaded = Told(log, LogLevelWarn, L"не загружена");
        ASSERT_EQ(notLoaded.size(), 3u);
        for (const wchar_t* row : {L"нст.км 9=1100м", L"несущ.км 11", L"стрелка 4"})
            EXPECT_EQ(std::count_if(notLoaded.begin(), notLoaded.end(),
                                    [&](const std::wstring& text)
                                    { return text.substr(0, text.find(L'\n')).find(row) != std::wstring::npos; }),
                      1)
                << WStringToUtf8(std::wstring(row));
    }

    DropCauses();
    const VGorsCsvTotals totals = Import(paths);
    EXPECT_EQ(totals.failures, 0u);
    EXPECT_EQ(Kilometres(), (std::vector<std::string>{"7|1234", "9|1100", "11|0", "20|1050"}));
    EXPECT_EQ(Switches(), (std::vector<std::string>{"2", "4", "99"}));
}

// A refusal that meets a row of every track distance costs one pass taken back, not one for each distance: the
// rows of the clean table go in twice at most, however many distances keep theirs.
TEST_P(GorsCsvKeep, RefusalsInEveryDistanceCostOnePassTakenBack)
{
    const std::vector<std::string> codes{"7", "8", "9", "10", "11", "12"};
    for (int i = 2; i < static_cast<int>(codes.size()); ++i)
    {
        AddDistance(i + 1, codes[static_cast<std::size_t>(i)]);
        AddSection(1, 11, i + 1, std::to_string(i * 10 + 10) + ", 0", std::to_string(i * 10 + 11) + ", 0");
    }
    std::vector<VGorsCsvDistance> kilometres;
    std::vector<VGorsCsvDistance> switches;
    for (std::size_t i = 0; i < codes.size(); ++i)
    {
        const int km = i == 0 ? 6 : static_cast<int>(i) * 10 + 10;
        kilometres.push_back({codes[i], {{"", "", std::to_string(km), "1234", ""}}});
        switches.push_back({codes[i], {Switch(std::to_string(i + 1), std::to_string(km) + ".100")}});
    }
    const std::vector<std::wstring> paths{Write("все нст.csv", {"Нестандартные километры", 1, {Way(kilometres)}, {}}),
                                          Write("все стрелки.csv", {"Стрелочные переводы", 2, {Way(switches)}, {}})};
    AddCauses();
    Exec("create sequence tg_test_keep_sent");
    Exec("create trigger tg_test_keep_sent for tpl_switch after insert as declare n bigint; begin "
         "n = gen_id(tg_test_keep_sent, 1); end");
    const VGorsCsvTotals totals = Import(paths);
    const std::vector<std::string> sent = Rows("select gen_id(tg_test_keep_sent, 0) from rdb$database");
    Exec("drop trigger tg_test_keep_sent");
    Exec("drop sequence tg_test_keep_sent");
    EXPECT_EQ(totals.failures, codes.size());
    EXPECT_EQ(Switches().size(), codes.size());
    ASSERT_EQ(sent.size(), 1u);
    // The pass taken back sent every switch once, the pass that stays once more.
    EXPECT_GE(std::stoul(sent[0]), codes.size());
    EXPECT_LE(std::stoul(sent[0]), 2 * codes.size());
}

// Two distances share km 12 (neither one's deletes take it: only a row of it replaces it), and the refused row of
// one is a row of km 12, the later of the file. The other with a row of km 12, which would replace the kept
// distance's row, keeps its rows of the table as well: the refused row is told with its error and each row of the
// other distance once as not loaded, beside the kept one; without a row of km 12 its rows go in and km 12 stays as
// it was.
TEST_P(GorsCsvKeep, ADistanceThatSharesAKilometreWithAKeptOneKeepsItsRowsToo)
{
    AddDistance(3, "9");
    AddSection(1, 11, 3, "12, 500", "14, 0");
    ASSERT_EQ(Import({Write("старые нст.csv", {"Нестандартные километры",
                                               1,
                                               {Way({{"7", {{"", "", "12", "1100", ""}}},
                                                     {"9", {{"", "", "13", "990", ""}}}})},
                                               {}})})
                  .failures,
              0u);
    ASSERT_EQ(Kilometres(), (std::vector<std::string>{"12|1100", "13|990"}));
    AddCauses();
    // Distance 9 with a row of the shared kilometre and without one.
    struct Case
    {
        VCsvRows nine;
        bool kept;
        std::vector<std::string> stored;
    };
    const Case cases[] = {{{{"", "", "12", "1050", ""}, {"", "", "13", "1010", ""}}, true, {"12|1100", "13|990"}},
                          {{{"", "", "13", "1010", ""}}, false, {"12|1100", "13|1010"}}};
    const VCsvRows seven{{"", "", "12", "1234", ""}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.nine.size());
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals totals = Import({Write(
            "новые нст.csv",
            {"Нестандартные километры", 1, {Way({{"9", test.nine}, {"7", seven}})}, {}})});
        const std::vector<std::wstring> log = LogSince(logStart);
        EXPECT_EQ(totals.rows, seven.size() + test.nine.size());
        EXPECT_EQ(totals.failures, seven.size() + (test.kept ? test.nine.size() : 0));
        EXPECT_EQ(Kilometres(), test.stored);
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::wstring& text)
                                { return text.find(L"TG_TEST_KEEP_KM") != std::wstring::npos; }),
                  1);
        for (const VCsvRow& row : test.nine)
        {
            const std::wstring described = L"нст.км " + Utf8ToWString(row[2]) + L"=" + Utf8ToWString(row[3]) + L"м";
            EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                    [&](const std::wstring& text)
                                    { return text.find(described + kBesideKept) != std::wstring::npos; }),
                      test.kept ? 1 : 0)
                << WStringToUtf8(described);
        }
    }
}

// A stored stretch of sleepers from distance 7 into distance 8 (12 km to 20.05 km, over the kilometres of neither):
// distance 7 has a refused row and keeps its rows, the stretch among them; distance 8's delete takes no stretch that
// starts on distance 7's section, so its rows go in and the stretch stays.
TEST_P(GorsCsvKeep, AStretchFromAKeptDistanceIntoAnotherStays)
{
    const auto sleepers = [&](const std::string& name, const VCsvRows& seven, const VCsvRows& eight)
    {
        return Write(name, {"Участки пути с железобетонными шпалами", 1, {Way({{"7", seven}, {"8", eight}})}, {}});
    };
    ASSERT_EQ(Import({sleepers("старые шпалы.csv", {{"", "", "6", "0", "6", "900", "до 1996", ""}},
                               {{"", "", "20", "100", "20", "200", "до 1996", ""}})})
                  .failures,
              0u);
    Exec("insert into apr_crosstie (apr_crosstie_period_id, start_km, start_m, end_km, end_m, enu_crosstie_type_id) "
         "select p.id, 12, 0, 20, 50, c.enu_crosstie_type_id from apr_crosstie_period p, apr_crosstie c where "
         "p.adm_way_id = 11 and c.start_km = 6");
    ASSERT_EQ(Sleepers().size(), 3u);
    AddCauses();
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    const VGorsCsvTotals totals =
        Import({sleepers("новые шпалы.csv", {{"", "", "7", "0", "7", "500", "до 1996", ""}},
                         {{"", "", "20", "300", "20", "400", "до 1996", ""}})});
    EXPECT_EQ(totals.rows, 2u);
    EXPECT_EQ(totals.failures, 1u);
    EXPECT_EQ(Sleepers(), (std::vector<std::string>{"6|0|6|900", "12|0|20|50", "20|300|20|400"}));
    const std::vector<std::wstring> log = LogSince(logStart);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::wstring& text)
                            { return text.find(L"TG_TEST_KEEP_SLEEPERS") != std::wstring::npos; }),
              1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::wstring& text) { return text.find(kBesideKept) != std::wstring::npos; }),
              0);
}

// Three distances in a row, 7 and 9 sharing km 12, 9 and 10 km 14: distance 7's row of km 12, after 9's in the file,
// is refused and 7 keeps its rows, so 9, whose row of km 12 would replace the same row, keeps its rows, km 13 among
// them, and 10, whose row of km 13 beyond its sections would replace 9's, keeps its rows as well.
TEST_P(GorsCsvKeep, KeepingSpreadsAlongAChainOfDistances)
{
    AddDistance(3, "9");
    AddDistance(4, "10");
    AddSection(1, 11, 3, "12, 500", "14, 500");
    AddSection(1, 11, 4, "14, 500", "16, 0");
    const auto kilometres = [&](const std::string& name, const VCsvRows& seven, const VCsvRows& nine,
                                const VCsvRows& ten)
    {
        return Write(name, {"Нестандартные километры", 1, {Way({{"9", nine}, {"7", seven}, {"10", ten}})}, {}});
    };
    ASSERT_EQ(Import({kilometres("старые нст.csv", {{"", "", "12", "1100", ""}}, {{"", "", "13", "990", ""}},
                                 {{"", "", "15", "980", ""}})})
                  .failures,
              0u);
    const std::vector<std::string> stored = Kilometres();
    ASSERT_EQ(stored, (std::vector<std::string>{"12|1100", "13|990", "15|980"}));
    AddCauses();
    const std::size_t logStart = GetProgramLog().GetVisibleCount();
    const VGorsCsvTotals totals =
        Import({kilometres("новые нст.csv", {{"", "", "12", "1234", ""}}, {{"", "", "12", "1050", ""}},
                           {{"", "", "13", "1005", ""}, {"", "", "16", "1020", ""}})});
    EXPECT_EQ(totals.rows, 4u);
    EXPECT_EQ(totals.failures, 4u);
    EXPECT_EQ(Kilometres(), stored);
    const std::vector<std::wstring> log = LogSince(logStart);
    for (const std::wstring described : {L"нст.км 12=1050м", L"нст.км 13=1005м", L"нст.км 16=1020м"})
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const std::wstring& text)
                                { return text.find(described + kBesideKept) != std::wstring::npos; }),
                  1)
            << WStringToUtf8(described);
}

// Two imports of the tables, empty before, in one transaction: the second replaces what the first put in, as a
// second import after a commit does.
TEST_P(GorsCsvKeep, ASecondImportInTheSameTransactionReplacesTheFirstsRows)
{
    const std::vector<std::wstring> paths = WriteFiles("одни", {{{"", "", "6", "950", ""}}, {{"", "", "20", "1100", ""}}},
                                                       {{{"", "", "10", ""}}, {}},
                                                       {{Switch("1", "6.100")}, {Switch("3", "20.100")}});
    VIBTransaction lent;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        const VGorsCsvTotals totals = ImportGorsPassportCsv(*context.database, lent, paths, nullptr);
        EXPECT_EQ(totals.failures, 0u);
    }
    context.database->Commit(lent);
    EXPECT_EQ(Kilometres(), (std::vector<std::string>{"6|950", "10|0", "20|1100"}));
    EXPECT_EQ(Switches(), (std::vector<std::string>{"1", "3"}));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvKeep, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

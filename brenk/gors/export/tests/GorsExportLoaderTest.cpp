// The keep, insert and delete of the GORS export loaders, and the ways, directions and current periods that they
// find or make, on the real server with exports of the passport test kit.

#include "brenk/gors/export/tests/GorsExportTestSupport.h"

#include "brenk/gors/export/GorsExportLoaders.h"

#include <algorithm>

namespace
{
// Writes kv_ups.xml exports, runs the joint loader on them and reads apr_cham_joint and its
// periods back with SQL. Row ids carry much of the proof: the query lists the id first, so two
// equal lists mean that rows were kept, not deleted and inserted again. Where only the content
// counts, the id is cut off. The steps of a test build on the rows left by the step before, so
// their order matters.
bool Mentions(const std::vector<std::wstring>& lines, const std::wstring& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&part](const std::wstring& line) { return line.find(part) != std::wstring::npos; });
}

const char Joints[] = "select j.id, j.start_km, j.start_m, j.end_km, "
                      "j.end_m from apr_cham_joint j join apr_cham_joint_period p on p.id = "
                      "j.apr_cham_joint_period_id where p.adm_way_id = 90 order by j.id";

// Cuts through the first bar, so "7|10|5|10|50" becomes "10|5|10|50". A row without a bar stays
// whole, since npos + 1 wraps to 0.
std::vector<std::string> WithoutIds(std::vector<std::string> rows)
{
    for (std::string& row : rows)
        row.erase(0, row.find('|') + 1);
    return rows;
}
} // namespace

TEST_F(GorsExportTest, KeepsEveryRowOfAnUnchangedFileAndReplacesOnlyWhatChanged)
{
    // Two things can change between calls: the MK of the first row, and whether the km 11 row
    // stands in the file twice.
    const auto write = [this](const std::string& firstEnd, bool twins)
    {
        std::vector<VGorsRow> rows{WayRow({{"KMN", "10"}, {"MN", "5"}, {"KMK", "10"}, {"MK", firstEnd}}),
                                   WayRow({{"KMN", "11"}, {"MN", "0"}, {"KMK", "11"}, {"MK", "30"}})};
        if (twins)
            rows.push_back(rows.back());
        // Present but empty, and missing: both null.
        rows.push_back(WayRow({{"KMN", "12"}, {"MN", "0,5"}, {"KMK", "12"}, {"MK", ""}}));
        rows.push_back(WayRow({{"KMN", "13"}, {"MN", "0"}, {"KMK", "13"}}));
        // MN does not parse as a number, so this row alone is left out, with an error line.
        rows.push_back(WayRow({{"KMN", "14"}, {"MN", "1'; --"}, {"KMK", "14"}, {"MK", "9"}}));
        rows.push_back({{"PUTGL_ID", "8"}, {"KMN", "15"}, {"MN", "0"}, {"KMK", "15"}, {"MK", "9"}});
        WriteGorsExport(folder / "kv_ups.xml", rows);
    };
    write("50", true);
    const auto lines = Convert(LoadChamJoints);
    EXPECT_TRUE(Mentions(lines, L"Ошибочное значение MN: 1'; -- Направление-путь: " + WayKey));
    const auto first = Rows(Joints);
    // Five of the seven rows are stored: both twins count, "0,5" is read with a decimal comma, and
    // the bad km 14 row and the km 15 row of way 8 are absent.
    EXPECT_EQ(WithoutIds(first),
              (std::vector<std::string>{"10|5|10|50", "11|0|11|30", "11|0|11|30", "12|0.5|12|NULL", "13|0|13|NULL"}));
    // Unchanged file: the same rows under the same ids, run after run.
    for (int run = 0; run < 2; ++run)
    {
        // Null must match null here, or the km 12 and 13 rows would be replaced; and a stored row
        // may serve one taken row only, or a twin would be deleted.
        Convert(LoadChamJoints);
        EXPECT_EQ(Rows(Joints), first) << run;
    }
    // One twin gone and the first end moved: the other rows keep their ids.
    write("51", false);
    Convert(LoadChamJoints);
    const auto changed = Rows(Joints);
    ASSERT_EQ(changed.size(), 4u);
    // Gone are first[0], which had the old end 50, and first[2], the second twin: the one km 11
    // row left in the file keeps the twin with the lower id.
    EXPECT_EQ(std::vector<std::string>(changed.begin(), changed.begin() + 3),
              (std::vector<std::string>{first[1], first[3], first[4]}));
    // A changed value is not updated in place but inserted as a new row, which the order by id
    // puts last.
    EXPECT_EQ(WithoutIds({changed[3]}), std::vector<std::string>{"10|5|10|51"});
}

// A file without a first row says nothing about the way, so its rows stay; a file with rows, but
// none of this way, says that the way has none.
TEST_F(GorsExportTest, AFileWithoutRowsKeepsTheWaysRowsAndOneWithoutTheWaysRowsDeletesThem)
{
    // A missing file makes nothing, not even the period.
    Convert(LoadChamJoints);
    EXPECT_TRUE(Rows("select id from apr_cham_joint_period").empty());
    WriteGorsExport(folder / "kv_ups.xml", {WayRow({{"KMN", "1"}, {"MN", "0"}, {"KMK", "1"}, {"MK", "9"}})});
    Convert(LoadChamJoints);
    ASSERT_EQ(Rows(Joints).size(), 1u);
    WriteGorsExport(folder / "kv_ups.xml", 0, {}, VGorsExportOptions{.withData = false});
    Convert(LoadChamJoints);
    WriteGorsExport(folder / "kv_ups.xml", std::vector<VGorsRow>{});
    Convert(LoadChamJoints);
    EXPECT_EQ(Rows(Joints).size(), 1u);
    // The only row is of way 8: nothing is taken for way 90, so its stored row is kept by none and
    // deleted.
    WriteGorsExport(folder / "kv_ups.xml", {{{"PUTGL_ID", "8"}, {"KMN", "1"}, {"MN", "0"}, {"KMK", "1"}, {"MK", "9"}}});
    Convert(LoadChamJoints);
    EXPECT_TRUE(Rows(Joints).empty());
}

TEST_F(GorsExportTest, ARefusedRowKeepsTheWaysRowsOfItsTableAndTheSameFileAgainStoresThemOnceTheCauseIsGone)
{
    const auto joint = [](const std::string& km)
    { return WayRow({{"KMN", km}, {"MN", "0"}, {"KMK", km}, {"MK", "9"}}); };
    WriteGorsExport(folder / "kv_ups.xml", {joint("10"), joint("11")});
    Convert(LoadChamJoints);
    const auto before = Rows(Joints);
    ASSERT_EQ(WithoutIds(before), (std::vector<std::string>{"10|0|10|9", "11|0|11|9"}));
    // The row at km 13 is refused: row 11 stays, row 12 is not loaded.
    Exec("alter table apr_cham_joint add constraint tg_test_keep_joint check (start_km <> 13)");
    // Against the stored 10 and 11 this keeps 10, deletes 11 and inserts 12 and 13. The refusal of
    // 13 takes back both the delete and the insert of 12, so the way is not left with half of the
    // file.
    WriteGorsExport(folder / "kv_ups.xml", {joint("10"), joint("12"), joint("13")});
    const auto lines = Convert(LoadChamJoints);
    Exec("alter table apr_cham_joint drop constraint tg_test_keep_joint");
    EXPECT_EQ(Rows(Joints), before);
    EXPECT_TRUE(Mentions(lines, L"TG_TEST_KEEP_JOINT"));
    // The one line is for km 12, which went back with the rest; km 13 is reported by the server's
    // own error.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::wstring& line) { return line.find(L"не загружена") != std::wstring::npos; }),
              1);
    Convert(LoadChamJoints);
    EXPECT_EQ(WithoutIds(Rows(Joints)), (std::vector<std::string>{"10|0|10|9", "12|0|12|9", "13|0|13|9"}));
}

TEST_F(GorsExportTest, MoreKeptRowsThanOneGroupOfTheDeleteHolds)
{
    const std::size_t count = 1600;
    WriteGorsExport(
        folder / "kv_ups.xml", count,
        [](std::size_t row) {
            return WayRow({{"KMN", std::to_string(row)}, {"MN", "0"}, {"KMK", std::to_string(row)}, {"MK", "10"}});
        });
    Convert(LoadChamJoints);
    const auto first = Rows(Joints);
    ASSERT_EQ(first.size(), count);
    Convert(LoadChamJoints);
    // A kept row is not inserted again, so a kept id that the delete overlooked would show here as
    // a missing row.
    EXPECT_EQ(Rows(Joints), first);
}

TEST_F(GorsExportTest, FindsOrMakesTheCurrentPeriodInCalendarDays)
{
    WriteGorsExport(folder / "kv_ups.xml", {WayRow({{"KMN", "1"}, {"MN", "0"}, {"KMK", "1"}, {"MK", "9"}})});
    // Starts are read as days from today, so the expected values do not depend on the day of the
    // run.
    const char periods[] = "select start_date - current_date, cast(end_date as varchar(10)) from apr_cham_joint_period "
                           "where adm_way_id = 90 order by start_date";
    const char loaded[] = "select p.start_date - current_date from apr_cham_joint j join apr_cham_joint_period p "
                          "on p.id = j.apr_cham_joint_period_id";
    struct Case
    {
        std::vector<std::string> stored;
        // Empty when the case does not compare the list of periods.
        std::vector<std::string> periods;
        // The first day of the period that holds the row, from today; none when nothing is loaded.
        std::vector<std::string> loaded;
    };
    // In turn: no period; one that ended yesterday, so the new one starts today (0); one that
    // ended 10 days ago, so the new one starts at -9; one that starts today and is reused, as its
    // first day counts; two that both hold today, so nothing is loaded.
    const std::vector<Case> cases{
        {{}, {}, {}},
        {{"'2001-01-01', current_date - 1"}, {}, {"0"}},
        {{"'2001-01-01', current_date - 10"}, {}, {"-9"}},
        {{"current_date, '9999-12-31'"}, {"0|9999-12-31"}, {"0"}},
        {{"current_date - 5, '9999-12-31'", "current_date - 2, '9999-12-31'"}, {"-5|9999-12-31", "-2|9999-12-31"}, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        Exec("delete from apr_cham_joint_period");
        for (const std::string& dates : cases[i].stored)
            Exec("insert into apr_cham_joint_period (adm_way_id, start_date, end_date) values (90, " + dates + ")");
        const auto lines = Convert(LoadChamJoints);
        if (cases[i].stored.empty())
        {
            // No period yet: one from 1970-01-01 to 9999-12-31.
            EXPECT_EQ(Rows("select cast(start_date as varchar(10)), cast(end_date as varchar(10)) from "
                           "apr_cham_joint_period"),
                      std::vector<std::string>{"1970-01-01|9999-12-31"});
            EXPECT_EQ(Rows(Joints).size(), 1u);
            continue;
        }
        if (!cases[i].periods.empty())
        {
            EXPECT_EQ(Rows(periods), cases[i].periods) << i;
        }
        EXPECT_EQ(Rows(loaded), cases[i].loaded) << i;
        if (cases[i].loaded.empty())
        {
            EXPECT_TRUE(Mentions(lines, L"несколько текущих периодов в таблице APR_CHAM_JOINT_PERIOD")) << i;
        }
    }
}

TEST_F(GorsExportTest, MakesAMissingWayAndNamesAMissingDirectionFromTheExport)
{
    WriteGorsExport(folder / "kv_ups.xml", {WayRow({{"KMN", "1"}, {"MN", "0"}, {"KMK", "1"}, {"MK", "9"}})});
    // Splits at " - " into the direction code "Новый'; --2" and the way code "3"; the dashes
    // inside the code lack the blanks around them.
    const std::wstring newKey = L"Новый'; --2 - 3";
    // Without a name the direction cannot be made.
    const auto refused = Convert(LoadChamJoints, {}, newKey);
    EXPECT_TRUE(Mentions(refused, L"ADM_DIRECTION.CODE \"Новый'; --2\" не существует. Создать невозможно - нет имени в "
                                  L"БД ГОР-С."));
    EXPECT_TRUE(Rows("select id from adm_direction where code starting with 'Новый'").empty());
    Convert(LoadChamJoints, {{newKey, L"Имя'; --"}}, newKey);
    EXPECT_EQ(Rows("select d.name, w.code, (select count(*) from apr_cham_joint j join "
                   "apr_cham_joint_period p on p.id = j.apr_cham_joint_period_id where p.adm_way_id = w.id) from "
                   "adm_way w join adm_direction d on d.id = w.adm_direction_id where d.code = 'Новый''; --2'"),
              std::vector<std::string>{"Имя'; --|3|1"});
    // A second run finds the way it made.
    Convert(LoadChamJoints, {}, newKey);
    // No name is given this time and none is needed, as the direction is now stored. The two ways
    // are the one there before and the one made above.
    EXPECT_EQ(Rows("select count(*) from adm_way").front(), "2");
}

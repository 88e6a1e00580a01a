#include "brenk/ekasui/EkasuiSpeedRepairImporters.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace
{
using Lines = std::vector<std::string>;

// The row with the attributes of extra in place of its own of the same names, the others after them.
VGorsRow With(VGorsRow row, const VGorsRow& extra)
{
    for (const auto& given : extra)
    {
        const auto own =
            std::find_if(row.begin(), row.end(), [&given](const auto& field) { return field.first == given.first; });
        if (own != row.end())
            own->second = given.second;
        else
            row.push_back(given);
    }
    return row;
}

// A direction code and a way code with what SQL must never see as text of its own.
const std::string Odd = "О'Кей; --";
const std::string OddWay = "Главный №2";

VGorsRow Row(const std::string& idName, const std::string& id, const std::string& direction, const std::string& way,
             const std::string& beginKm, const std::string& beginM, const VGorsRow& extra = {})
{
    return With({{"SITEID", "1"},
                 {"UP_NOM", direction},
                 {"PUT_NOM", way},
                 {idName, id},
                 {"BEGIN_KM", beginKm},
                 {"BEGIN_M", beginM},
                 {"END_KM", beginKm},
                 {"END_M", "900"}},
                extra);
}

VGorsRow Speed(const std::string& id, const std::string& direction, const std::string& way, const std::string& km,
               const std::string& m, const VGorsRow& extra = {})
{
    return Row("VUSID", id, direction, way, km, m, With({{"VPASS", "120"}, {"VGR", "90"}, {"VPOR", "80"}}, extra));
}

// The speeds: way, period, section start, speeds, rowstamp, source id.
const std::string StoredSpeeds =
    "select p.adm_way_id, t.apr_speed_period_id, t.start_km, cast(t.start_m as integer), t.speed1, t.speed2, "
    "t.speed3, t.rowstamp, t.bpd_id from apr_speed t join apr_speed_period p on p.id = t.apr_speed_period_id "
    "order by t.bpd_id, t.id";
// The train-kind speeds: way, train type, section start, speed, rowstamp, source id.
const std::string StoredKinds =
    "select p.adm_way_id, p.enu_type_train_id, t.start_km, cast(t.start_m as integer), t.speed, t.rowstamp, t.bpd_id "
    "from apr_speed_tr t join apr_speed_tr_period p on p.id = t.apr_speed_tr_period_id order by t.bpd_id, "
    "p.enu_type_train_id, t.id";
} // namespace

class EkasuiSpeedRepairImport : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        AddWay(1, "11000", 0, 1, "1");
        AddWay(2, Odd, 0, 2, OddWay);
    }
};

TEST_F(EkasuiSpeedRepairImport, SpeedsAndTrainKindSpeedsGoUnderTheWaysPeriodOfEachKind)
{
    Write(
        "VUS",
        {Speed("1", "11000", "1", "10", "0",
               {{"VGR", ""}, {"VSAPS", "250"}, {"VLAST", "160"}, {"VSTRIJ", "0"}, {"VALLEGRO", ""}, {"ROWSTAMP", "5"}}),
         // No train-kind attribute at all: no value of any kind, no period touched.
         Speed("2", "11000", "1", "11", "0", {{"VPASS", "-10"}, {"VGR", "x"}}),
         // A rejected bound costs the row with its train-kind speeds.
         Speed("3", Odd, OddWay, "12", "0", {{"BEGIN_M", "y"}, {"VSAPS", "200"}}),
         Speed("4", Odd, OddWay, "13", "0", {{"VALLEGRO", "abc"}, {"VALLEGRO_NK", "140"}}),
         // A speed that the row lacks is no number: said so, and none.
         Row("VUSID", "5", "11000", "1", "14", "0", {{"VPASS", "100"}, {"VGR", "70"}})});
    Run(SpeedImporter);
    EXPECT_EQ(Rows(StoredSpeeds), (Lines{"1|1|10|0|120|NULL|80|5|1", "1|1|11|0|-10|NULL|80|1002|2",
                                         "2|2|13|0|120|90|80|1004|4", "1|1|14|0|100|70|NULL|1005|5"}))
        << "the first period of each way is the one the import made";
    EXPECT_EQ(Rows(StoredKinds), (Lines{"1|4|10|0|250|5|1", "1|6|10|0|160|5|1", "2|8|13|0|140|1004|4"}));
    EXPECT_EQ(Rows("select adm_way_id, enu_type_train_id, cast(start_date as varchar(10)), "
                   "cast(end_date as varchar(10)) from apr_speed_tr_period order by adm_way_id, enu_type_train_id"),
              (Lines{"1|4|1970-01-01|9999-12-31", "1|6|1970-01-01|9999-12-31", "2|8|1970-01-01|9999-12-31"}));
    EXPECT_EQ(Audit(),
              (Lines{"I|-1|NULL|NULL|NULL|Скорости: полный импорт",
                     "E|-7|11|0|1002|Ошибочная скорость (груз): x Направление-путь: 11000 - 1",
                     "E|-7|NULL|NULL|1003|Ошибочный начальный метр: y Направление-путь: " + Odd + " - " + OddWay,
                     "E|-7|13|0|1004|Ошибочная скорость (Аллегро): abc Направление-путь: " + Odd + " - " + OddWay,
                     "E|-7|14|0|1005|Ошибочная скорость (прж): NULL Направление-путь: 11000 - 1",
                     "I|-1|NULL|NULL|NULL|Импортировано скоростей: 4 из 5, скоростей по видам поездов: 3 "
                     "из 4"}));
    EXPECT_EQ(Rows("select distinct version_bd from srv_report"), Lines{"2024-01-15T00:00:00"});
    EXPECT_EQ(context.Summary(), L" \u2022 скоростей: 4 из 5, скоростей по видам поездов: 3 из 4\n");
}

TEST_F(EkasuiSpeedRepairImport, AWayWithTwoCurrentPeriodsOfAKindLosesOnlyThatKindsSpeeds)
{
    for (const char* start : {"2020-01-01", "2021-01-01"})
        Exec(std::string("insert into apr_speed_tr_period (adm_way_id, enu_type_train_id, start_date) values (1, 4, '") +
             start + "')");
    Write("VUS", {Speed("1", "11000", "1", "10", "0", {{"VSAPS", "250"}, {"VLAST", "160"}}),
                  Speed("2", "11000", "1", "11", "0", {{"VSAPS", "200"}})});
    VLogCapture log;
    Run(SpeedImporter);
    EXPECT_EQ(Rows(StoredKinds), (Lines{"1|6|10|0|160|1001|1"}));
    EXPECT_EQ(Rows("select type_bug, code_bug, description from srv_report where code_bug <> -1"),
              (Lines{"E|-6|Не удалось определить период скоростей Сапсана пути 1 направления 11000 (несколько текущих "
                     "периодов)"}));
    EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось определить период скоростей Сапсана на пути 1 направления 11000 "
                                       L"(несколько текущих периодов). Скорости Сапсана этого пути не загружены."));
}

TEST_F(EkasuiSpeedRepairImport, AFullSpeedImportReplacesOnlyThePeriodsItHasValidRowsFor)
{
    AddWay(1, "11000", 0, 3, "3");
    Exec("insert into apr_speed_period (id, adm_way_id, start_date) values (10, 1, '2020-01-01')");
    Exec("insert into apr_speed_period (id, adm_way_id, start_date) values (11, 2, '2020-01-01')");
    Exec("insert into apr_speed_period (id, adm_way_id, start_date) values (12, 3, '2020-01-01')");
    for (const int period : {10, 11, 12})
        Exec("insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, bpd_id) "
             "values (" +
             std::to_string(period) + ", 1, 0, 2, 0, 40, " + std::to_string(period * 100) + ")");
    // Way 1 has stale Сапсан and Стриж rows, the Сапсан period of way 3 one too.
    for (const auto& [period, way, type] : {std::tuple{20, 1, 4}, {21, 1, 5}, {22, 3, 4}})
    {
        Exec("insert into apr_speed_tr_period (id, adm_way_id, enu_type_train_id, start_date) values (" +
             std::to_string(period) + ", " + std::to_string(way) + ", " + std::to_string(type) + ", '2020-01-01')");
        Exec("insert into apr_speed_tr (apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed, bpd_id) "
             "values (" +
             std::to_string(period) + ", 1, 0, 2, 0, 30, " + std::to_string(period * 100) + ")");
    }
    // Way 2's only row is rejected; way 3's Сапсан value is no number, so its Сапсан period stays whole.
    Write("VUS", {Speed("1", "11000", "1", "10", "0", {{"VSAPS", "250"}}),
                  Speed("2", Odd, OddWay, "10", "0", {{"END_KM", "z"}}),
                  Speed("3", "11000", "3", "10", "0", {{"VSAPS", "бвг"}})});
    Run(SpeedImporter);
    const Lines speeds = Rows(StoredSpeeds);
    const Lines kinds = Rows(StoredKinds);
    Run(SpeedImporter);
    EXPECT_EQ(Rows(StoredSpeeds), speeds) << "the same full file again duplicates nothing";
    EXPECT_EQ(Rows(StoredKinds), kinds);
    EXPECT_EQ(speeds,
              (Lines{"1|10|10|0|120|90|80|1001|1", "3|12|10|0|120|90|80|1003|3", "2|11|1|0|40|NULL|NULL|NULL|1100"}));
    EXPECT_EQ(kinds, (Lines{"1|4|10|0|250|1001|1", "1|5|1|0|30|NULL|2100", "3|4|1|0|30|NULL|2200"}));
}

TEST_F(EkasuiSpeedRepairImport, AnUpdatePackageDeletesAndReplacesSpeedsOfBothTables)
{
    Write("VUS", {Speed("1", "11000", "1", "10", "0", {{"VSAPS", "250"}}),
                  Speed("2", "11000", "1", "20", "0", {{"VLAST", "160"}}), Speed("3", "11000", "1", "30", "0")});
    Run(SpeedImporter);
    const VGorsRow update{{"HRONODATE", "2024-02-01T00:00:00"}};
    context.ignoreDates = true;
    Write("VUS",
          {Speed("1", "11000", "1", "10", "0", {{"ISDELETE", "0"}, {"VPASS", "100"}, {"VSAPS", "220"}}),
           Speed("2", "11000", "1", "20", "0", {{"ISDELETE", "1"}}),
           Speed("4", "11000", "1", "40", "0", {{"ISDELETE", "0"}, {"VSTRIJ", "200"}})},
          "2024-02-01T00:00:00");
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        Run(SpeedImporter);
        EXPECT_EQ(Rows("select bpd_id, speed1 from apr_speed order by bpd_id"), (Lines{"1|100", "3|120", "4|120"}));
        EXPECT_EQ(Rows("select t.bpd_id, p.enu_type_train_id, t.speed from apr_speed_tr t join apr_speed_tr_period "
                       "p on p.id = t.apr_speed_tr_period_id order by t.bpd_id"),
                  (Lines{"1|4|220", "4|5|200"}));
        EXPECT_EQ(Rows("select description from srv_report where code_bug = -1 order by id desc rows 1"),
                  Lines{"Импортировано скоростей: 2 из 3, скоростей по видам поездов: 2 из 2"});
    }
}

TEST_F(EkasuiSpeedRepairImport, TempSpeedsGoUnderPeriodsOfTheirOwnDates)
{
    const VGorsRow march{{"B_DATE", "2024-03-01T00:00:00"}, {"E_DATE", "2024-03-15T23:59:59"}};
    const auto restriction = [&](const std::string& id, const std::string& direction, const std::string& way,
                                 const std::string& km, const VGorsRow& values, const VGorsRow& dates)
    { return Row("WRNID", id, direction, way, km, "100", With(dates, values)); };
    Write("WRN",
          {restriction("1", "11000", "1", "10",
                       {{"cancelled", "1"}, {"KOD", "515"}, {"SPEED", "60"}, {"ROWSTAMP", "7"}}, march),
           restriction("2", "11000", "1", "11", {{"KOD", "999"}, {"SPEED", ""}}, march),
           restriction("3", "11000", "1", "12", {{"cancelled", "0"}, {"KOD", "440"}, {"SPEED", "25"}}, march),
           restriction("4", "11000", "1", "13", {{"SPEED", "40"}},
                       {{"B_DATE", "2024-04-01"}, {"E_DATE", "2024-04-10T08:00:00"}}),
           restriction("5", Odd, OddWay, "14", {{"KOD", "562"}, {"SPEED", "15"}}, march),
           restriction("6", Odd, OddWay, "15", {{"KOD", "562"}, {"SPEED", "15"}},
                       {{"B_DATE", "2024-13-01"}, {"E_DATE", "2024-13-02"}}),
           restriction("7", Odd, OddWay, "16", {{"KOD", "562"}, {"SPEED", "15"}},
                       {{"B_DATE", "2024-13-01"}, {"E_DATE", "2024-13-02"}})},
          "2024-03-01T06:00:00");
    Run(TempSpeedImporter);
    EXPECT_EQ(Rows("select p.adm_way_id, cast(p.start_date as varchar(10)), cast(p.end_date as varchar(10)), "
                   "t.start_km, cast(t.start_m as integer), t.enu_tempspeed_reason_id, t.speed1, t.speed2, t.speed3, "
                   "t.rowstamp, t.bpd_id from apr_tempspeed t join apr_tempspeed_period p on p.id = "
                   "t.apr_tempspeed_period_id order by t.bpd_id"),
              (Lines{"1|2024-03-01|2024-03-15|10|100|6|60|60|60|7|1",
                     "1|2024-03-01|2024-03-15|11|100|0|NULL|NULL|NULL|1002|2",
                     "1|2024-04-01|2024-04-10|13|100|NULL|40|40|40|1004|4",
                     "2|2024-03-01|2024-03-15|14|100|14|15|15|15|1005|5"}));
    EXPECT_EQ(Rows("select count(*) from apr_tempspeed_period"), Lines{"3"});
    const std::string odd = " Направление-путь: " + Odd + " - " + OddWay;
    EXPECT_EQ(Audit(), (Lines{"I|-1|NULL|NULL|NULL|Временные ограничения: полный импорт",
                              "E|-7|11|100|1002|Ошибочная скорость:  Направление-путь: 11000 - 1",
                              "E|-7|13|100|1004|Ошибочный код причины: NULL Направление-путь: 11000 - 1",
                              "E|-6|15|100|NULL|Не удалось определить период временных ограничений " + OddWay +
                                  " направления " + Odd,
                              "I|-1|NULL|NULL|NULL|Импортировано временных ограничений: 4 из 7"}));
    // The audit rows carry the file's version, which is stored for the entity as well.
    EXPECT_EQ(Rows("select distinct version_bd from srv_report"), Lines{"2024-03-01T06:00:00"});
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'wrn'"), Lines{"2024-03-01T06:00:00"});
}

// Temporary restrictions of two ways over many sets of dates, with no step commit among them: each way is taken once
// for its periods, whatever the number of its sets, both in one statement in the order of their ids ahead of the first
// way's take; a step commit lets the takes go, and the ways are taken again after it. Counted as the takes' first
// statements in the SQL trace of the run.
TEST_F(EkasuiSpeedRepairImport, AWayIsTakenForItsDatedPeriodsOnceATransaction)
{
    for (const int cadence : {0, 5})
    {
        SCOPED_TRACE(cadence);
        std::vector<VGorsRow> rows;
        int id = 0;
        for (int day = 1; day <= 6; ++day)
            for (const auto& [direction, way] : {std::pair{std::string("11000"), std::string("1")}, {Odd, OddWay}})
            {
                const std::string date = "2024-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
                ++id;
                rows.push_back(Row("WRNID", std::to_string(id), direction, way, std::to_string(10 + day), "100",
                                   {{"B_DATE", date}, {"E_DATE", date + "T23:59:59"}, {"KOD", "512"}, {"SPEED", "40"}}));
            }
        Write("WRN", rows);
        if (cadence != 0)
            context.commitInterval = cadence;
        Exec("delete from srv_report");
        const VLogCapture log;
        Run(TempSpeedImporter);
        const std::vector<std::string> sql = log.Texts(LogLevelSql);
        // A take's first statement locks its ways' rows; the statements that look and settle after it lock none.
        const auto takes = std::count_if(sql.begin(), sql.end(),
                                         [](const std::string& line)
                                         {
                                             return line.find("make varchar(") != std::string::npos &&
                                                    line.find(" with lock ") != std::string::npos;
                                         });
        EXPECT_EQ(Rows("select count(*) from apr_tempspeed"), Lines{"12"});
        // Two ways in one take, taken again after each of the commits that come before their last rows.
        if (cadence == 0)
            EXPECT_EQ(takes, 1);
        else
        {
            EXPECT_GE(takes, 1);
            EXPECT_LE(takes, 2 * (1 + static_cast<long>(rows.size()) / cadence));
        }
    }
}

// An update's group of a way goes to the server at a row that names its source id again, which starts the next group;
// the next row of the way names a period of other dates, whose lookup waits for the group on its way. The database
// refuses the group (its restriction is faster than the table allows), whose row goes again alone and is reported,
// while the row planned meanwhile waits: it and the rows after it are stored after the refused row's report.
TEST_F(EkasuiSpeedRepairImport, ARowPlannedWhileARefusedGroupIsOnItsWayFollowsTheGroupsRowsAgainOneByOne)
{
    const VGorsRow march{{"B_DATE", "2024-03-01"}, {"E_DATE", "2024-03-15"}, {"KOD", "512"}};
    const VGorsRow april{{"B_DATE", "2024-04-01"}, {"E_DATE", "2024-04-10"}, {"KOD", "512"}};
    const auto restriction = [](const std::string& id, const std::string& km, const std::string& speed,
                                const VGorsRow& dates, const VGorsRow& mode)
    { return Row("WRNID", id, "11000", "1", km, "100", With(With(dates, {{"SPEED", speed}}), mode)); };
    Write("WRN", {restriction("1", "10", "50", march, {}), restriction("2", "11", "50", march, {})});
    Run(TempSpeedImporter);
    const std::string stored = "select cast(p.start_date as varchar(10)), t.start_km, t.speed1, t.bpd_id from "
                               "apr_tempspeed t join apr_tempspeed_period p on p.id = t.apr_tempspeed_period_id "
                               "order by t.bpd_id";
    ASSERT_EQ(Rows(stored), (Lines{"2024-03-01|10|50|1", "2024-03-01|11|50|2"}));
    context.ignoreDates = true;
    const VGorsRow update{{"ISDELETE", "0"}};
    Write("WRN",
          {restriction("1", "20", "100", march, update), restriction("1", "21", "40", march, update),
           restriction("2", "22", "30", april, update)},
          "2024-02-01T00:00:00");
    Exec("delete from srv_report");
    Run(TempSpeedImporter);
    EXPECT_EQ(Rows(stored), (Lines{"2024-03-01|21|40|1", "2024-04-01|22|30|2"}));
    const Lines audit = Audit();
    ASSERT_EQ(audit.size(), 3u) << ::testing::PrintToString(audit);
    EXPECT_TRUE(audit[1].starts_with("E|-32766|20|100|")) << audit[1];
    EXPECT_EQ(audit[2], "I|-1|NULL|NULL|NULL|Импортировано временных ограничений: 2 из 3");
}

TEST_F(EkasuiSpeedRepairImport, AFullTempSpeedImportReplacesThePeriodsItNamesOnceAValidRowIsRead)
{
    Exec("insert into apr_tempspeed_period (id, adm_way_id, start_date, end_date) values (1, 1, '2024-03-01', "
         "'2024-03-15')");
    Exec("insert into apr_tempspeed_period (id, adm_way_id, start_date, end_date) values (2, 1, '2023-01-01', "
         "'2023-01-02')");
    Exec("insert into apr_tempspeed_period (id, adm_way_id, start_date, end_date) values (3, 2, '2024-03-01', "
         "'2024-03-15')");
    for (const int period : {1, 2, 3})
        Exec("insert into apr_tempspeed (apr_tempspeed_period_id, start_km, start_m, end_km, end_m, speed1, bpd_id) "
             "values (" +
             std::to_string(period) + ", 1, 0, 2, 0, 40, " + std::to_string(period * 100) + ")");
    const VGorsRow march{{"B_DATE", "2024-03-01"}, {"E_DATE", "2024-03-15"}, {"KOD", "512"}, {"SPEED", "50"}};
    // The rejected row of the second way comes without a BEGIN_KM of its own.
    Write("WRN", {Row("WRNID", "10", "11000", "1", "10", "0", march),
                  {{"SITEID", "1"},
                   {"UP_NOM", Odd},
                   {"PUT_NOM", OddWay},
                   {"WRNID", "11"},
                   {"B_DATE", "2024-03-01"},
                   {"E_DATE", "2024-03-15"},
                   {"BEGIN_M", "0"},
                   {"END_KM", "2"},
                   {"END_M", "0"}}});
    const std::string query = "select apr_tempspeed_period_id, bpd_id from apr_tempspeed order by bpd_id";
    Run(TempSpeedImporter);
    const Lines first = Rows(query);
    Run(TempSpeedImporter);
    EXPECT_EQ(Rows(query), first) << "the same full file again duplicates nothing";
    EXPECT_EQ(first, (Lines{"1|10", "2|200", "3|300"}));
}

TEST_F(EkasuiSpeedRepairImport, RepairsGoToTheirWaysWithTheirTypeAndDay)
{
    const auto repair = [](const std::string& id, const std::string& type, const std::string& km,
                           const std::optional<std::string>& date, const std::string& direction = "11000")
    {
        VGorsRow extra{{"TYPE", type}, {"ROWSTAMP", "9" + id}};
        if (date)
            extra.push_back({"DATEREM", *date});
        return Row("REMID", id, direction, direction == "11000" ? "1" : OddWay, km, "0", extra);
    };
    Write("REM",
          {repair("1", "9", "10", "2021-06-15T00:00:00"), repair("2", "13", "11", "2022-01-02"),
           repair("3", "14", "12", "2022-01-02"), repair("4", "-1", "13", "2022-01-02"),
           repair("5", "x", "14", "2022-01-02"), repair("6", "1", "15", ""), repair("7", "1", "16", std::nullopt),
           repair("8", "12", "17", "2022-02-30"),
           // A direction that neither the database nor the package knows: one row for the way.
           repair("9", "1", "18", "2022-01-02", "99999"), repair("10", "1", "19", "2022-01-02", "99999"),
           repair("11", "0", "20", "2023-05-06", Odd)},
          "2024-05-01T00:00:00");
    Run(RepairImporter);
    EXPECT_EQ(Rows("select adm_way_id, enu_repair_type_id, cast(start_date as varchar(10)), "
                   "cast(end_date as varchar(10)), category_br, category_ar, speed_br, start_km, "
                   "cast(start_m as integer), end_km, cast(end_m as integer), rowstamp, bpd_id from repair_project "
                   "order by bpd_id"),
              (Lines{"1|0|2021-06-15|2021-06-15|0|0|-1|10|0|10|900|91|1",
                     "1|27|2022-01-02|2022-01-02|0|0|-1|11|0|11|900|92|2",
                     "2|0|2023-05-06|2023-05-06|0|0|-1|20|0|20|900|911|11"}));
    EXPECT_EQ(Audit(), (Lines{"I|-1|NULL|NULL|NULL|Ремонты: полный импорт",
                              "E|-18|12|0|93|Ошибочный тип ремонта: 14 Направление-путь: 11000 - 1",
                              "E|-18|13|0|94|Ошибочный тип ремонта: -1 Направление-путь: 11000 - 1",
                              "E|-7|14|0|95|Ошибочный тип ремонта: x Направление-путь: 11000 - 1",
                              "E|-19|15|0|96|Ошибочная дата ремонта:  Направление-путь: 11000 - 1",
                              "E|-19|16|0|97|Ошибочная дата ремонта: NULL Направление-путь: 11000 - 1",
                              "E|-19|17|0|98|Ошибочная дата ремонта: 2022-02-30 Направление-путь: 11000 - 1",
                              "E|-17|18|0|NULL|Не удалось определить ID пути " + OddWay + " направления 99999",
                              "I|-1|NULL|NULL|NULL|Импортировано ремонтов: 3 из 11"}));
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'rem'"), Lines{"2024-05-01T00:00:00"});
}

TEST_F(EkasuiSpeedRepairImport, AFullRepairImportReplacesOnlyImportedRepairsWithoutAnEvaluation)
{
    const auto stored = [this](int way, int km, const std::string& bpd)
    {
        Exec("insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
             "enu_repair_type_id, bpd_id) values (" +
             std::to_string(way) + ", " + std::to_string(km) + ", 0, 9, 0, '2020-01-01', '2020-01-01', 1, " + bpd +
             ")");
    };
    // Entered by hand, imported, imported and evaluated; imported on way 2.
    stored(1, 1, "NULL");
    stored(1, 2, "50");
    stored(1, 3, "51");
    stored(2, 4, "60");
    Exec("insert into repair_estim (repair_project_id, date_estim) select id, '2021-01-01 00:00:00' from "
         "repair_project where bpd_id = 51");
    // A project of the GORS import (source id 0) with a curve of its own.
    Exec("insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
         "enu_repair_type_id, bpd_id) values (1, 8, 0, 9, 0, '2024-04-01', '2024-04-01', 1, 0)");
    Exec("insert into repair_curves (repair_project_id, start_km, start_m, end_km, end_m) select id, 8, 0, 8, 500 "
         "from repair_project where bpd_id = 0");
    const VGorsRow values{{"TYPE", "1"}, {"DATEREM", "2024-04-01"}};
    VGorsRow badType = values;
    badType[0].second = "x";
    // The evaluated repair 51 in the file stays as it was stored, and so does the one entered by hand that repair
    // 72 gives again by its way, day and start, both counted as imported; repair 71 takes the place of the GORS
    // project of its way, day and start; way 2's only row is rejected.
    Write("REM",
          {Row("REMID", "51", "11000", "1", "5", "0", values), Row("REMID", "70", "11000", "1", "6", "0", values),
           Row("REMID", "71", "11000", "1", "8", "0", values),
           Row("REMID", "72", "11000", "1", "1", "0", {{"TYPE", "1"}, {"DATEREM", "2020-01-01"}}),
           Row("REMID", "61", Odd, OddWay, "7", "0", badType)});
    // Way, start, source id and evaluations of every stored repair.
    const std::string query = "select adm_way_id, start_km, bpd_id, (select count(*) from repair_estim e where "
                              "e.repair_project_id = p.id) from repair_project p order by bpd_id nulls last";
    const std::string gorsProject = Rows("select id from repair_project where bpd_id = 0").at(0);
    Run(RepairImporter);
    EXPECT_EQ(Rows("select code_bug, description from srv_report where code_bug <> -7 order by id"),
              (Lines{"-1|Ремонты: полный импорт", "-1|Импортировано ремонтов: 4 из 5"}));
    EXPECT_EQ(Rows("select id from repair_project where bpd_id = 71"), Lines{gorsProject});
    const Lines first = Rows(query);
    // The project's own curve refers to the imported repair: the same file again keeps both, with their ids.
    Exec("insert into repair_curves (repair_project_id, start_km, start_m, end_km, end_m) select id, 6, 0, 6, 500 "
         "from repair_project where bpd_id = 70");
    const Lines ids = Rows("select id from repair_project order by id");
    Run(RepairImporter);
    EXPECT_EQ(Rows(query), first) << "the same full file again duplicates nothing";
    EXPECT_EQ(first, (Lines{"1|3|51|1", "2|4|60|0", "1|6|70|0", "1|8|71|0", "1|1|NULL|0"}));
    EXPECT_EQ(Rows("select id from repair_project order by id"), ids);
    EXPECT_EQ(Rows("select count(*) from repair_curves"), Lines{"2"});
    EXPECT_EQ(Rows("select description from srv_report where code_bug = -1 order by id").back(),
              "Импортировано ремонтов: 4 из 5");

    // An update package deletes neither the evaluated repair nor one entered by hand.
    context.ignoreDates = true;
    VGorsRow deletion = values;
    deletion.push_back({"ISDELETE", "1"});
    Write("REM",
          {Row("REMID", "51", "11000", "1", "5", "0", deletion), Row("REMID", "70", "11000", "1", "6", "0", deletion)});
    Run(RepairImporter);
    EXPECT_EQ(Rows(query), (Lines{"1|3|51|1", "2|4|60|0", "1|8|71|0", "1|1|NULL|0"}));
}

TEST_F(EkasuiSpeedRepairImport, AnUpdateOfOneRoadLeavesAnotherRoadsRepairsOfTheSameSourceIds)
{
    // Road 2's repairs lie on a direction within its own distance's borders.
    AddRoadTwoOverWayTwo();
    for (const auto& [way, km, bpd] : {std::tuple{1, 1, 81}, {1, 2, 82}, {2, 11, 81}, {2, 12, 82}})
        Exec("insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
             "enu_repair_type_id, bpd_id) values (" +
             std::to_string(way) + ", " + std::to_string(km) + ", 0, " + std::to_string(km) +
             ", 900, '2024-04-01', '2024-04-01', 1, " + std::to_string(bpd) + ")");
    context.ignoreDates = true;
    const VGorsRow values{{"TYPE", "1"}, {"DATEREM", "2024-05-01"}, {"ISDELETE", "0"}};
    VGorsRow deletion = values;
    deletion.back().second = "1";
    // Road 1 deletes its repair 81 and moves its repair 82.
    Write("REM",
          {Row("REMID", "81", "11000", "1", "1", "0", deletion), Row("REMID", "82", "11000", "1", "5", "0", values)});
    Run(RepairImporter);
    EXPECT_EQ(Rows("select adm_way_id, start_km, bpd_id from repair_project order by adm_way_id, start_km"),
              (Lines{"1|5|82", "2|11|81", "2|12|82"}));
}

TEST_F(EkasuiSpeedRepairImport, ATrainKindSpeedThatTheDatabaseRefusesLeavesTheStoredSpeedsItWasToReplace)
{
    Write("VUS", {Speed("1", "11000", "1", "10", "0", {{"VSAPS", "250"}}),
                  Speed("5", Odd, OddWay, "10", "0", {{"VSAPS", "240"}})});
    Run(SpeedImporter);
    const std::string kinds = "select t.bpd_id, p.enu_type_train_id, t.speed from apr_speed_tr t join "
                              "apr_speed_tr_period p on p.id = t.apr_speed_tr_period_id order by t.bpd_id";
    ASSERT_EQ(Rows(kinds), (Lines{"1|4|250", "5|4|240"}));
    // A Sapsan speed above 350 km/h passes the reader and is refused by the table's check: way 1's stored Sapsan
    // speed stays, in a full import and in an update whose row's own speeds are taken.
    context.ignoreDates = true;
    const struct
    {
        VGorsRow mode;
        std::string speeds;
    } cases[] = {{{}, "1|120"}, {{{"ISDELETE", "0"}, {"VPASS", "100"}}, "1|100"}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mode.empty() ? "full" : "update");
        VGorsRow refused = test.mode;
        refused.emplace_back("VSAPS", "400");
        VGorsRow taken = test.mode;
        taken.emplace_back("VSAPS", "200");
        Write("VUS", {Speed("1", "11000", "1", "10", "0", refused), Speed("5", Odd, OddWay, "10", "0", taken)},
              "2024-02-01T00:00:00");
        Exec("delete from srv_report");
        Run(SpeedImporter);
        EXPECT_EQ(Rows("select bpd_id, speed1 from apr_speed where bpd_id = 1"), Lines{test.speeds});
        EXPECT_EQ(Rows(kinds), (Lines{"1|4|250", "5|4|200"}));
        EXPECT_EQ(Rows("select count(*) from srv_report where code_bug = -32766"), Lines{"1"});
        EXPECT_EQ(Rows("select description from srv_report where code_bug = -1 order by id desc rows 1"),
                  Lines{"Импортировано скоростей: 2 из 2, скоростей по видам поездов: 1 из 2"});
    }
}

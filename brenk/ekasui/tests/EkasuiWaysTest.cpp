// The way and period resolution of EKASUI rows on the real server with the suite's schema.

#include "brenk/ekasui/EkasuiWays.h"
#include "brenk/ekasui/EkasuiDatedPeriods.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/PassportDate.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <boost/make_shared.hpp>

namespace
{
class EkasuiWays : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (1001, '100', 'Главное', 0)");
        Exec("insert into adm_way (id, adm_direction_id, code) values (1011, 1001, '1')");
    }
};
} // namespace

TEST_F(EkasuiWays, RowsFindOrCreateTheirWays)
{
    // A way whose code the server would take for "Ω".
    Exec("insert into adm_way (id, adm_direction_id, code) values (1012, 1001, '?')");
    context.directionNames = {{L"200", L"Парк 'Б'"}, {L"300", L"Прочее"}, {L"Д'4", L""}, {L"Ж'5", L"Станция «Ж'5»"},
                              {L"6Ω", L"Шестое"}, {L"700", L"Ωмега"}};
    context.directionTypes = {{L"100", 0}, {L"200", 2}, {L"Ж'5", 1}};
    struct Case
    {
        std::wstring direction;
        std::wstring way;
        bool resolved;
    };
    const Case cases[] = {
        {L"100", L"1", true},       // known way
        {L"100", L"2", true},       // known direction, new way
        {L"200", L"1", true},       // new direction of kind "Парк"
        {L"300", L"1", true},       // new direction of no known kind
        {L"999", L"1", false},      // a direction that UP.xml does not name
        {L"Д'4", L"1", false},      // named without a name
        {L"", L"", false},          // empty codes
        {L"Ж'5", L"Путь'№1", true}, // Cyrillic and apostrophes
        // A code or name with a character that the connection's code page lacks: no way is found or made.
        {L"100", L"Ω", false},
        {L"6Ω", L"1", false},
        {L"700", L"1", false},
    };
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(WStringToUtf8(test.direction + L" - " + test.way));
        std::wstring wayId = L"x";
        EXPECT_EQ(AdmWayProcessing(context, transaction, wayId, test.direction, test.way), test.resolved);
        EXPECT_EQ(wayId.empty(), !test.resolved);
        if (test.resolved && test.way != L"1")
        {
            EXPECT_EQ(std::to_wstring(context.ways.at(test.direction + L" - " + test.way)), wayId);
        }
    }
    // Found again, not made twice.
    std::wstring again;
    ASSERT_TRUE(AdmWayProcessing(context, transaction, again, L"Ж'5", L"Путь'№1"));
    context.database->Commit(transaction);
    EXPECT_EQ(again, std::to_wstring(context.ways.at(L"Ж'5 - Путь'№1")));
    EXPECT_FALSE(context.ways.contains(L"100 - 1"));
    EXPECT_EQ(Rows("select code, name, enu_dir_type_id from adm_direction order by code"),
              (std::vector<std::string>{"100|Главное|0", "200|Парк 'Б'|2", "300|Прочее|-1",
                                        "Ж'5|Станция «Ж'5»|1"}));
    EXPECT_EQ(Rows("select d.code || ' - ' || w.code from adm_way w join adm_direction d on d.id = "
                   "w.adm_direction_id order by 1"),
              (std::vector<std::string>{"100 - 1", "100 - 2", "100 - ?", "200 - 1", "300 - 1", "Ж'5 - Путь'№1"}));
}

TEST_F(EkasuiWays, TheMiddleOfASectionAndTheMirrorOfAPointAreCoordinatesOfTheirWay)
{
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    // Standard kilometres: the middle lies half the length (in whole metres) beyond the start, the mirror as far
    // beyond the axis as the point lies before it.
    EXPECT_EQ(GetSectionMiddleCoord(context, transaction, 75, L"100", L"1", VWayCoord(10, 100), VWayCoord(10, 175)),
              VWayCoord(10, 137));
    EXPECT_EQ(GetMirrorCoord(context, transaction, L"100", L"1", VWayCoord(10, 100), VWayCoord(10, 900)),
              VWayCoord(11, 700));
    EXPECT_THROW(
        GetSectionMiddleCoord(context, transaction, 75, L"999", L"1", VWayCoord(10, 100), VWayCoord(10, 175)),
        VException);
    context.database->Commit(transaction);
}

TEST_F(EkasuiWays, CurrentPeriodsAreFoundMadeOnceAndConflictsRefused)
{
    Exec("insert into adm_way (id, adm_direction_id, code) values (1012, 1001, '2')");
    Exec("insert into adm_way (id, adm_direction_id, code) values (1013, 1001, '3')");
    // Way 1: a period that starts today. Way 2: two current periods. Way 3: an ended period only.
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (1021, 1011, current_date)");
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (1022, 1012, '2000-01-01')");
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (1023, 1012, '2001-01-01')");
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date, end_date) values (1024, 1013, '2000-01-01', "
         "'2010-05-31')");
    const VPeriodTable table = PeriodTableOf("APR_WAYCAT");
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    std::wstring period;
    EXPECT_TRUE(GetCurrentPeriodId(context, transaction, period, L"100", L"1", table));
    EXPECT_EQ(period, L"1021");
    EXPECT_FALSE(GetCurrentPeriodId(context, transaction, period, L"100", L"2", table));
    EXPECT_TRUE(period.empty());
    ASSERT_TRUE(GetCurrentPeriodId(context, transaction, period, L"100", L"3", table));
    std::wstring same;
    EXPECT_TRUE(GetCurrentPeriodId(context, transaction, same, L"100", L"3", table));
    EXPECT_EQ(same, period);
    context.database->Commit(transaction);
    EXPECT_EQ(Rows("select adm_way_id, cast(start_date as varchar(10)), cast(end_date as varchar(10)) from "
                   "apr_waycat_period order by adm_way_id, start_date"),
              (std::vector<std::string>{
                  "1011|" + Rows("select cast(current_date as varchar(10)) from rdb$database")[0] + "|9999-12-31",
                  "1012|2000-01-01|9999-12-31", "1012|2001-01-01|9999-12-31", "1013|2000-01-01|2010-05-31",
                  "1013|2010-06-01|9999-12-31"}));
}

// A way that another program holds (the editor's unsaved edit of it) has no period of the dates made: the import is
// told that the way is busy, not that another program made the period meanwhile.
TEST_F(EkasuiWays, ADatedPeriodOfAWayThatAnotherProgramHoldsIsToldBusy)
{
    // The way's record of changes, which the editor's edit holds.
    Exec("insert into apr_waycat_period (adm_way_id, start_date, end_date) values (1011, '2000-01-01', '2001-01-01')");
    const auto settings = VTestDbSettings::FromEnvironment();
    const auto editor = boost::make_shared<VIBDatabase>();
    editor->Connect(settings.server.c_str(), database->GetPath().c_str(), settings.user.c_str(),
                    settings.password.c_str(), VConnectLogging::Quiet);
    VIBTransaction unsaved;
    editor->StartTransaction(unsaved);
    editor->ExecuteSql(unsaved, "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (1011, "
                                "'2001-01-01', '2002-01-01')");
    ISC_DATE start = 0;
    ISC_DATE end = 0;
    ASSERT_TRUE(TextToSqlDate(L"2024-01-10", start) && TextToSqlDate(L"2024-01-20", end));
    const VWayTable ways{{L"100 - 1", 1011}};
    VLogCapture log;
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    EXPECT_EQ(
        FindDatedPeriod(*context.database, transaction, ways, "APR_TEMPSPEED_PERIOD", L"100", L"1", start, end).answer,
        VPeriodAnswer::Failed);
    context.database->Rollback(transaction);
    editor->Rollback(unsaved);
    editor->Disconnect();
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("путь занят другой программой"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find("создан другой программой"), std::string::npos) << errors[0];
}

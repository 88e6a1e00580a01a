// A way that another program holds or changes while an import takes it, on the server and in a file of the embedded
// engine: the other program is a second connection, as the editor's transaction is.

#include "brenk/gors/package/tests/GorsPeriodKeysFixture.h"

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace
{
class GorsHeldWays : public GorsPeriodKeys
{
};

// The way's current periods in the rails brace table, as the transaction sees them.
std::vector<std::int64_t> CurrentBracePeriods(VIBDatabase& database, VIBTransaction& transaction, std::int64_t way)
{
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction,
                             "select id from apr_rails_brace_period where adm_way_id = ? and start_date <= "
                             "current_date and current_date <= end_date",
                             {MakeInt64Param(way)}, rows);
    std::vector<std::int64_t> ids;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        ids.push_back(rows.GetField(row, 0).GetInt());
    return ids;
}

bool Check(bool condition, const std::string& what)
{
    if (!condition)
        std::cerr << "failed: " << what << std::endl;
    return condition;
}

// The disk of the database filling after the current periods of a step's ways were read ahead and before the look
// at the ways without one: the look is refused, and so is the way's own look after it; the way is told not loaded
// with the disk's refusal, no period of it is written, and the import's transaction is left as it was, for its
// caller to end.
bool TellsTheWayNotLoadedWhenTheDiskFillsBeforeTheLook()
{
    if (!Check(EnterOwnMountNamespace(), "a mount namespace of its own"))
        return false;
    TempFolder root;
    SmallFileSystem disk(64u << 20, root.Path() / "диск базы");
    if (!Check(disk.Mounted(), disk.SkipReason()))
        return false;
    const auto database = ConnectFirstRunDatabase(disk.Path(), TG_SQL_DIR);
    {
        VIBTransaction setUp;
        database->StartTransaction(setUp);
        database->ExecuteImmediate(setUp, "insert into adm_direction (id, code, name, enu_dir_type_id) values (1, "
                                          "'100', 'Направление 100', 0)");
        database->ExecuteImmediate(setUp, "insert into adm_way (id, adm_direction_id, code) values (11, 1, '1')");
        database->Commit(setUp);
    }
    const VPeriodTable braces = PeriodTableOf("APR_RAILS_BRACE");
    const VWayTable ways{{L"100 - 1", 11}};
    VIBTransaction import;
    database->StartTransaction(import);
    const auto current = CurrentPeriodsOfWays(*database, import, braces, {{L"100", L"1", 11}});
    if (!Check(current.size() == 1 && current[0] && current[0]->empty(), "the way read ahead without a period"))
        return false;
    disk.Fill();
    disk.Leave(8u << 20);
    VLogCapture log;
    VWaysLooked looked;
    std::string lookRefused;
    try
    {
        looked = LookAtWays(*database, import, {11});
    }
    catch (...)
    {
        lookRefused = WStringToUtf8(CurrentExceptionText(VErrorText::FullText));
    }
    const VPeriodLookup lookup = FindCurrentPeriod(*database, import, ways, braces, L"100", L"1", *current[0], &looked);
    std::string told;
    for (const std::string& text : log.Texts(LogLevelError))
        told += text + "\n";
    const bool ok =
        Check(lookRefused.find("мало места") != std::string::npos, "the look refused by the disk: " + lookRefused) &&
        Check(lookup.answer == VPeriodAnswer::Failed, "the way's period not found") &&
        Check(told.find("100 - 1") != std::string::npos && told.find("мало места") != std::string::npos,
              "the way told with the disk's refusal: " + told);
    disk.Unfill();
    const bool kept = Check(CurrentBracePeriods(*database, import, 11).empty(), "no period of the way written");
    database->Rollback(import);
    VIBTransaction after;
    database->StartTransaction(after);
    const bool none = Check(CurrentBracePeriods(*database, after, 11).empty(), "no period of the way stored");
    database->Rollback(after);
    database->Disconnect();
    return ok && kept && none;
}
} // namespace

TEST(GorsHeldWaysFullDisk, AWayIsToldNotLoadedWithTheDisksRefusalWhenTheDiskFillsBeforeTheLook)
{
    if (LacksRoot())
        GTEST_SKIP() << "a small disk needs root";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(TellsTheWayNotLoadedWhenTheDiskFillsBeforeTheLook() ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
}

// A way that another program renames after the import read the ways keeps its one current period: the import's later
// step finds the way's period by the way, not by the codes that the way had, whether the codes now name no way or
// another way renamed to them.
TEST_P(GorsHeldWays, AWayRenamedByAnotherProgramDuringAnImportKeepsItsOneCurrentPeriod)
{
    UseCurrent();
    InsertWay(1, "100", 0, 12, "2");
    // Current periods that began after the way's first day: a new one would begin on 1970-01-01, apart from them.
    for (const char* way : {"11", "12"})
        Exec(std::string("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (") + way +
             ", " + way + ", '2020-01-01', '9999-12-31')");
    for (const bool otherTakesTheCode : {false, true})
    {
        SCOPED_TRACE(otherTakesTheCode ? "another way renamed to the way's codes" : "the way renamed alone");
        const auto editor = Connect();
        VIBTransaction rename;
        editor->StartTransaction(rename);
        editor->ExecuteSql(rename, "update adm_way set code = '9' where id = 11");
        if (otherTakesTheCode)
            editor->ExecuteSql(rename, "update adm_way set code = '1' where id = 12");
        editor->Commit(rename);
        VIBTransaction import;
        database->StartTransaction(import);
        const VPeriodLookup lookup =
            FindCurrentPeriod(*database, import, context.ways, PeriodTableOf("APR_RAILS_BRACE"), L"100", L"1");
        EXPECT_EQ(lookup.answer, VPeriodAnswer::Found);
        EXPECT_EQ(lookup.id, 11);
        EXPECT_FALSE(lookup.made);
        EXPECT_EQ(CurrentBracePeriods(*database, import, 11), std::vector<std::int64_t>{11});
        EXPECT_EQ(CurrentBracePeriods(*database, import, 12), std::vector<std::int64_t>{12});
        database->Rollback(import);
        editor->StartTransaction(rename);
        editor->ExecuteSql(rename, "update adm_way set code = '2' where id = 12");
        editor->ExecuteSql(rename, "update adm_way set code = '1' where id = 11");
        editor->Commit(rename);
        editor->Disconnect();
    }
}

// The editor's unsaved edit of a way whose current period the import writes into (the rows' triggers would meet the
// edit at every statement): the way is refused after one short wait with its reason, looked at alone or with the
// others of its step, and its period is not given to the rows.
TEST_P(GorsHeldWays, AWayWithACurrentPeriodThatTheEditorHoldsIsRefusedAfterOneShortWait)
{
    UseCurrent();
    Exec("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (11, 11, '2020-01-01', "
         "'9999-12-31')");
    const VPeriodTable braces = PeriodTableOf("APR_RAILS_BRACE");
    for (const bool together : {false, true})
    {
        SCOPED_TRACE(together ? "looked at with the step's ways" : "looked at alone");
        VIBTransaction unsaved;
        VIBTransaction import;
        const auto editor = HoldWayElevenInTheEditor(unsaved, &import);
        const std::int64_t waits = RecordWaits(*database);
        VLogCapture log;
        VPeriodLookup lookup;
        if (together)
        {
            const auto current = CurrentPeriodsOfWays(*database, import, braces, {{L"100", L"1", 11}});
            ASSERT_TRUE(current[0]);
            const VWaysLooked looked = LookAtWays(*database, import, {11});
            lookup = FindCurrentPeriod(*database, import, context.ways, braces, L"100", L"1", *current[0], &looked);
        }
        else
            lookup = FindCurrentPeriod(*database, import, context.ways, braces, L"100", L"1");
        EXPECT_EQ(lookup.answer, VPeriodAnswer::Failed);
        EXPECT_EQ(RecordWaits(*database), waits + 1);
        std::size_t told = 0;
        for (const std::string& text : log.Texts(LogLevelError))
            told += text.find("путь занят другой программой") != std::string::npos &&
                    text.find("100 - 1") != std::string::npos;
        EXPECT_EQ(told, 1u);
        database->Rollback(import);
        editor->Rollback(unsaved);
        editor->Disconnect();
    }
}

// The package run over two ways of current periods, the editor's unsaved edit holding one of them: the run ends while
// the editor still holds it, after one short wait, the held way refused with its reason and its stored rows kept, the
// other way's rows imported.
TEST_P(GorsHeldWays, APackageRunIntoCurrentPeriodsRefusesTheWayThatTheEditorHoldsAfterOneShortWait)
{
    UseCurrent();
    VLogCapture log;
    const VHeldRun run =
        RunBracesOfTwoWaysWhileTheEditorHoldsOne("2000-01-01", "9999-12-31", 1, GorsKilometreRows(1, 3, {"type", "0"}));
    EXPECT_TRUE(run.endedWhileHeld);
    EXPECT_EQ(run.waits, 1);
    EXPECT_EQ(Rows("select p.adm_way_id, r.start_km, r.enu_brace_type_id from apr_rails_brace r join "
                   "apr_rails_brace_period p on p.id = r.apr_rails_brace_period_id order by 1, 2"),
              (std::vector<std::string>{"11|1|7", "12|1|15", "12|2|15"}));
    std::size_t told = 0;
    for (const std::string& text : log.Texts(LogLevelWarn))
        told +=
            text.find("путь занят другой программой") != std::string::npos && text.find("100 - 1") != std::string::npos;
    EXPECT_GE(told, 1u);
}

// The ways of a step looked at together: a way that the editor's unsaved edit held is refused for the rest of the
// step without another wait, and taken in the next step once the editor let it go, whether the step's commit
// retained the import's transaction or began it again.
TEST_P(GorsHeldWays, AWayHeldInAStepLookedAtTogetherIsTakenInTheNextOnceLetGo)
{
    UseCurrent();
    InsertWay(1, "100", 0, 12, "2");
    // The way's record of changes, which the editor's edit holds.
    Exec("insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values (11, '1970-01-01', "
         "'2000-01-01')");
    const VPeriodKind braces{"APR_RAILS_BRACE_PERIOD", std::nullopt};
    for (const auto& [retaining, start] : {std::pair{true, L"2000-01-01"}, std::pair{false, L"2001-01-01"}})
    {
        SCOPED_TRACE(retaining ? "commit retaining" : "commit and begin again");
        VIBTransaction unsaved;
        VIBTransaction import;
        const auto editor = HoldWayElevenInTheEditor(unsaved, &import);
        const VWaysLooked looked = LookAtWays(*database, import, {11, 12});
        std::wstring refusal;
        EXPECT_FALSE(TakeWayForImport(*database, import, braces, 11, L"Период", &refusal, &looked));
        EXPECT_NE(refusal.find(L"путь занят другой программой"), std::wstring::npos) << WStringToUtf8(refusal);
        EXPECT_TRUE(TakeWayForImport(*database, import, braces, 12, L"Период", nullptr, &looked));
        database->ExecuteSqlWithParams(import,
                                       "insert into apr_crosstie_period (adm_way_id, start_date, end_date) values (12, "
                                       "cast(? as date), '9999-12-31')",
                                       {MakeTextParam(start)});
        // Looked at again in the same step: refused at once.
        const std::int64_t waits = RecordWaits(*database);
        const VWaysLooked again = LookAtWays(*database, import, {11});
        EXPECT_FALSE(TakeWayForImport(*database, import, braces, 11, L"Период", nullptr, &again));
        EXPECT_EQ(RecordWaits(*database), waits);
        editor->Rollback(unsaved);
        editor->Disconnect();
        if (retaining)
            database->CommitRetaining(import);
        else
        {
            database->Commit(import);
            database->StartTransaction(import);
        }
        const VWaysLooked next = LookAtWays(*database, import, {11, 12});
        refusal.clear();
        EXPECT_TRUE(TakeWayForImport(*database, import, braces, 11, L"Период", &refusal, &next))
            << WStringToUtf8(refusal);
        database->Rollback(import);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsHeldWays, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

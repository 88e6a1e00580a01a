// A way that another program holds or changes while an import takes it, on the server and in a file of the embedded
// engine: the other program is a second connection, as the editor's transaction is.

#include "brenk/gors/package/tests/GorsHeldWaysFixture.h"

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/GorsSwitchImport.h"

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "brenk/passport/NewPeriodsOfWays.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/PeriodKeys.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "brenk/passport/WayChangeRows.h"
#include "brenk/passport/WaysLook.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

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

// A way that the editor deleted and has not saved yet, with no record of its changes: the look finds it held (the
// delete holds its row), as the way's own take would, and throws nothing.
TEST_P(GorsHeldWays, AWayThatTheEditorDeletedUnsavedIsFoundHeldByTheLook)
{
    UseCurrent();
    Exec("insert into adm_way (id, adm_direction_id, code) values (13, 1, '3')");
    Exec("delete from srv_way_change where adm_way_id = 13");
    const auto editor = Connect();
    VIBTransaction unsaved;
    editor->StartTransaction(unsaved);
    editor->ExecuteSql(unsaved, "delete from adm_way where id = 13");
    VIBTransaction import;
    database->StartTransaction(import);
    VWaysLooked looked;
    EXPECT_NO_THROW(looked = LookAtWays(*database, import, {11, 13}));
    EXPECT_EQ(looked.ways[13], VWayLooked::Held);
    EXPECT_EQ(looked.ways[11], VWayLooked::Free);
    database->Rollback(import);
    editor->Rollback(unsaved);
    editor->Disconnect();
    Exec("delete from adm_way where id = 13");
}

// A way with no record of its changes that the editor deleted, met by the way's own take: unsaved, with no look of the
// step or after a look that found it free before the delete, the take refuses it as busy, as the look does; saved
// after the import's transaction began, which still sees the way, as deleted. The take throws nothing (the
// way's refused key ended the import); the other way is taken and the transaction goes on.
TEST_P(GorsHeldWays, AWayThatTheEditorDeletedIsRefusedByItsOwnTakeWithItsReason)
{
    UseCurrent();
    const VPeriodKind braces{"APR_RAILS_BRACE_PERIOD", std::nullopt};
    struct Case
    {
        const char* name;
        bool lookedBefore;
        bool saved;
        const wchar_t* reason;
    };
    for (const Case& test : {Case{"unsaved, no look", false, false, L"путь занят другой программой"},
                             Case{"unsaved, looked at before", true, false, L"путь занят другой программой"},
                             Case{"saved", false, true, L"путь удалён другой программой"}})
    {
        SCOPED_TRACE(test.name);
        Exec("insert into adm_way (id, adm_direction_id, code) values (13, 1, '3')");
        Exec("delete from srv_way_change where adm_way_id = 13");
        VIBTransaction import;
        database->StartTransaction(import);
        VWaysLooked looked;
        if (test.lookedBefore)
            looked = LookAtWays(*database, import, {11, 13});
        const auto editor = Connect();
        VIBTransaction edit;
        editor->StartTransaction(edit);
        editor->ExecuteSql(edit, "delete from adm_way where id = 13");
        if (test.saved)
            editor->Commit(edit);
        const VWaysLooked* look = test.lookedBefore ? &looked : nullptr;
        std::wstring refusal;
        bool thirteenTaken = true;
        bool elevenTaken = false;
        EXPECT_NO_THROW(thirteenTaken = TakeWayForImport(*database, import, braces, 13, L"Путь 13", &refusal, look));
        EXPECT_NO_THROW(elevenTaken = TakeWayForImport(*database, import, braces, 11, L"Путь 11", nullptr, look));
        EXPECT_FALSE(thirteenTaken);
        EXPECT_NE(refusal.find(test.reason), std::wstring::npos) << WStringToUtf8(refusal);
        EXPECT_TRUE(elevenTaken);
        // The transaction goes on: its write of the taken way stands.
        EXPECT_NO_THROW(database->ExecuteSql(import, "insert into apr_rails_brace_period (adm_way_id, start_date, "
                                                     "end_date) values (11, '2000-01-01', '9999-12-31')"));
        database->Rollback(import);
        if (!test.saved)
            editor->Rollback(edit);
        editor->Disconnect();
        Exec("delete from adm_way where id = 13");
    }
}

// A way of the import's table that the editor deleted and saved, with its record of changes or without, after the
// import's transaction began or before: the lookup of its period, for a caller that begins its transaction again
// (as the package run does at a take changed meanwhile), refuses it as deleted at once and tells it so. No transaction
// begun again brings the way back: the caller is not asked to begin again, and nothing of the way is written.
TEST_P(GorsHeldWays, AWayThatTheEditorDeletedAndSavedIsRefusedAsDeletedWithoutBeginningAgain)
{
    UseCurrent();
    const VPeriodTable braces = PeriodTableOf("APR_RAILS_BRACE");
    VWayTable ways = context.ways;
    ways[L"100 - 3"] = 13;
    for (const bool recorded : {false, true})
        for (const bool begunBefore : {true, false})
        {
            SCOPED_TRACE(std::string(recorded ? "with its record of changes" : "without a record of changes") +
                         (begunBefore ? ", deleted after the transaction began" : ", deleted before it began"));
            Exec("insert into adm_way (id, adm_direction_id, code) values (13, 1, '3')");
            Exec("delete from srv_way_change where adm_way_id = 13");
            // A write of the way's passport before records the way in its rows of changes.
            if (recorded)
                Exec("insert into srv_way_change (adm_way_id, date_comp) values (13, current_timestamp)");
            VIBTransaction import;
            if (begunBefore)
                database->StartTransaction(import);
            Exec("delete from adm_way where id = 13");
            if (!begunBefore)
                database->StartTransaction(import);
            VLogCapture log;
            VPeriodLookup lookup;
            int begunAgain = 0;
            TakeBegunAgain(
                [&]
                {
                    lookup = FindCurrentPeriod(*database, import, ways, braces, L"100", L"3", true);
                    VWaysLooked look;
                    look.conflicted = !lookup.changedMeanwhile.empty();
                    return look;
                },
                [&]
                {
                    ++begunAgain;
                    database->Commit(import);
                    database->StartTransaction(import);
                    return true;
                });
            EXPECT_EQ(begunAgain, 0);
            EXPECT_EQ(lookup.answer, VPeriodAnswer::Failed);
            EXPECT_TRUE(lookup.changedMeanwhile.empty()) << WStringToUtf8(lookup.changedMeanwhile);
            EXPECT_EQ(ToldOfWay(log, LogLevelError, "3").size(), 1u);
            for (const std::string& told : ToldOfWay(log, LogLevelError, "3"))
                EXPECT_NE(told.find("путь удалён другой программой"), std::string::npos) << told;
            EXPECT_TRUE(CurrentBracePeriods(*database, import, 13).empty());
            database->Rollback(import);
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

// The package run over two ways, the editor's unsaved delete holding one of them (way 13, of no rows yet): the run
// ends while the editor still holds it, after the look's moment at most, the other way's rows imported, and the audit
// row of the way refused kept, its codes in its text, without its key (which the delete holds).
TEST_P(GorsHeldWays, APackageRunKeepsTheAuditRowsOfAWayThatTheEditorDeletedUnsaved)
{
    UseCurrent();
    Exec("insert into adm_way (id, adm_direction_id, code) values (13, 1, '3')");
    context.ways[L"100 - 3"] = 13;
    Exec("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (11, 11, '2000-01-01', "
         "'9999-12-31')");
    WriteGorsRows(folder, "SCR", BracesOfWays({{"1", 1}, {"3", 1}, {"1", 2}}));
    const auto editor = Connect();
    VIBTransaction unsaved;
    editor->StartTransaction(unsaved);
    editor->ExecuteSql(unsaved, "delete from adm_way where id = 13");
    const VHeldRun run = RunBracesWhileTheEditorHolds(*editor, unsaved);
    editor->Disconnect();
    EXPECT_TRUE(run.endedWhileHeld) << "the run waited for the editor's delete";
    EXPECT_LE(run.waits, 1);
    EXPECT_EQ(Rows("select p.adm_way_id, r.start_km from apr_rails_brace r join apr_rails_brace_period p on p.id = "
                   "r.apr_rails_brace_period_id order by 1, 2"),
              (std::vector<std::string>{"11|1", "11|2"}));
    const std::vector<std::string> audit =
        Rows("select coalesce(adm_way_id, 0), type_bug from srv_report where description containing "
             "'пути 3 направления 100'");
    EXPECT_FALSE(audit.empty());
    for (const std::string& line : audit)
        EXPECT_EQ(line, "0|E");
    Exec("delete from adm_way where id = 13");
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

// The editor saves its edit of a way while the look at a step's ways waits its moment for it: the look, which reads
// what others committed, finds the way free, not held (a look in a snapshot of its own met the saved rows as an update
// conflict and refused the way as held, an import beside another refused every way that the other committed so).
TEST_P(GorsHeldWays, AWayThatTheEditorSavesWhileTheLookWaitsForItIsFoundFree)
{
    VIBTransaction unsaved;
    VIBTransaction import;
    const auto editor = HoldWayElevensRecordInTheEditor(unsaved, import);
    VIBDataHandlerParameter self;
    database->QueryWithParams(import, "select current_connection from rdb$database", {}, self);
    const std::int64_t attachment = self.GetField(0, 0).GetInt();
    // The edit saved once the look's transaction of a moment (which reads what others committed) is open on the
    // import's connection, which the look begins before it waits for the way.
    std::atomic<bool> saved = false;
    VTestThread save(
        [&]
        {
            const auto watcher = Connect();
            const bool looking = WaitFor(
                [&]
                {
                    VIBTransaction look;
                    watcher->StartReadOnlyTransaction(look);
                    VIBDataHandlerParameter rows;
                    watcher->QueryWithParams(look,
                                             "select count(*) from mon$transactions where mon$attachment_id = ? and "
                                             "mon$isolation_mode = 2",
                                             {MakeInt64Param(attachment)}, rows);
                    watcher->Commit(look);
                    return rows.GetField(0, 0).GetInt() > 0;
                },
                std::chrono::seconds(30), std::chrono::milliseconds(1));
            watcher->Disconnect();
            editor->Commit(unsaved);
            saved = looking;
        });
    const VWaysLooked looked = LookAtWays(*database, import, {11});
    save.Join();
    editor->Disconnect();
    database->Rollback(import);
    ASSERT_TRUE(saved) << "the look never waited for the way";
    ASSERT_TRUE(looked.ways.contains(11));
    EXPECT_EQ(looked.ways.at(11), VWayLooked::Free);
}

// The editor lets its edit of a way go within a second of the look's begin, just after the turn of the second: the
// look, begun as a second ends, still waits its moment for the way and finds it free (the engine's lock timeout of a
// second ran out at that turn, a few milliseconds after the look began, and the look told the way held).
TEST_P(GorsHeldWays, AWayThatTheEditorLetsGoWithinASecondOfTheLookIsFoundFree)
{
    VIBTransaction unsaved;
    VIBTransaction import;
    const auto editor = HoldWayElevensRecordInTheEditor(unsaved, import);
    using Clock = std::chrono::system_clock;
    const auto sinceTheTurn = [] { return Clock::now().time_since_epoch() % std::chrono::seconds(1); };
    ASSERT_TRUE(WaitFor([&] { return sinceTheTurn() >= std::chrono::milliseconds(850); }, std::chrono::seconds(2),
                        std::chrono::milliseconds(1)));
    const auto turn = std::chrono::ceil<std::chrono::seconds>(Clock::now());
    std::atomic<bool> letGo = false;
    VTestThread release(
        [&]
        {
            letGo = WaitFor([&] { return Clock::now() >= turn + std::chrono::milliseconds(100); },
                            std::chrono::seconds(3), std::chrono::milliseconds(1));
            editor->Rollback(unsaved);
        });
    const VWaysLooked looked = LookAtWays(*database, import, {11});
    release.Join();
    editor->Disconnect();
    database->Rollback(import);
    ASSERT_TRUE(letGo);
    ASSERT_TRUE(looked.ways.contains(11));
    EXPECT_EQ(looked.ways.at(11), VWayLooked::Free);
}

// Ways that an editor takes after the look at a step's ways, first, last or every other one of a statement's ways: the
// statement waits once and is refused, the free ways are taken together again and each gets one new period, also
// those that the refused statement told before it met a held way; the held ways are refused without another wait of
// the bound, and in the next table's step too. The look again at the statement's ways costs a few requests a way.
TEST_P(GorsHeldWays, WaysTakenAfterTheLookAnywhereInAStatementAreTheOnlyOnesRefused)
{
    UseCurrent();
    const std::vector<std::int64_t> ways = NewWays(100, 8);
    std::vector<VPeriodWay> codes;
    for (const std::int64_t way : ways)
    {
        Exec("insert into srv_way_change (adm_way_id) values (" + std::to_string(way) + ")");
        codes.push_back({L"100", std::to_wstring(way), way});
        context.ways[L"100 - " + std::to_wstring(way)] = static_cast<std::int32_t>(way);
    }
    const std::vector<VPeriodTable> tables{PeriodTableOf("APR_RAILS_BRACE"), PeriodTableOf("___SPEED_SAPSAN___")};
    struct Case
    {
        const char* name;
        std::vector<std::size_t> held;
    };
    std::int64_t reference = 0;
    for (const Case& test : {Case{"none", {}}, Case{"first", {0}}, Case{"last", {7}}, Case{"every other", {0, 2, 4, 6}},
                             Case{"every other from the second", {1, 3, 5, 7}}})
    {
        SCOPED_TRACE(test.name);
        const auto isHeld = [&](std::size_t i)
        { return std::find(test.held.begin(), test.held.end(), i) != test.held.end(); };
        const auto editor = Connect();
        VIBTransaction unsaved;
        editor->StartTransaction(unsaved);
        // A bound of a second stands for the import's minutes.
        VIBTransaction import;
        database->StartTransactionWaitingAtMost(import, 1);
        std::vector<std::int64_t> waits;
        std::int64_t requests = 0;
        for (const VPeriodTable& table : tables)
        {
            const std::int64_t before = RecordWaits(*database);
            const std::uint64_t sent = database->Requests();
            VWaysLooked looked = LookAtWays(*database, import, ways);
            if (&table == &tables.front())
                for (const std::size_t i : test.held)
                    editor->ExecuteSql(unsaved, ("update srv_way_change set date_comp = current_timestamp where "
                                                 "adm_way_id = " +
                                                 std::to_string(ways[i]))
                                                    .c_str());
            const auto made = MakeNewPeriodsOfWays(*database, import, table, ways, looked);
            for (std::size_t i = 0; i < ways.size(); ++i)
            {
                const VPeriodLookup lookup = made.contains(ways[i])
                                                 ? VPeriodLookup{VPeriodAnswer::Found, made.at(ways[i]), true}
                                                 : FindCurrentPeriod(*database, import, context.ways, table, L"100",
                                                                     codes[i].wayCode, {}, &looked);
                EXPECT_EQ(lookup.answer, isHeld(i) ? VPeriodAnswer::Failed : VPeriodAnswer::Found)
                    << table.dataTable << " " << ways[i];
            }
            if (&table == &tables.front())
                requests = static_cast<std::int64_t>(database->Requests() - sent);
            waits.push_back(RecordWaits(*database) - before);
            const auto current = CurrentPeriodsOfWays(*database, import, table, codes);
            for (std::size_t i = 0; i < ways.size(); ++i)
                EXPECT_EQ(current.at(i).value_or(std::vector<std::int64_t>{}).size(), isHeld(i) ? 0u : 1u)
                    << table.dataTable << " " << ways[i];
        }
        // The statement's wait of the bound and the look's moment at each held way, which the next step's look
        // knows then.
        const auto held = static_cast<std::int64_t>(test.held.size());
        EXPECT_EQ(waits, (std::vector<std::int64_t>{held == 0 ? 0 : 1 + held, 0}));
        if (held == 0)
            reference = requests;
        // The statement's ways looked at again one by one, each statement prepared once: about five requests a way
        // (each prepared again for every way: ten).
        EXPECT_LE(requests - reference, 7 * static_cast<std::int64_t>(ways.size()))
            << "without a held way: " << reference;
        database->Rollback(import);
        editor->Rollback(unsaved);
        editor->Disconnect();
    }
}

// A way that the editor takes between the look at a step's ways and their take, in the import's own transaction (whose
// bound is minutes): the take waits a few seconds for it, not the bound, and refuses it alone, told busy; the other
// way is taken and gets its period, and the transaction goes on. Taken together with the other way, and alone.
TEST_P(GorsHeldWays, AWayTakenBetweenTheLookAndTheTakeIsRefusedAfterAShortWaitNotTheTransactionsBound)
{
    UseCurrent();
    InsertWay(1, "100", 0, 12, "2");
    context.ways[L"100 - 2"] = 12;
    // The ways' records of changes, which the editor's edit then holds.
    for (const char* way : {"11", "12"})
        Exec(std::string("insert into srv_way_change (adm_way_id) values (") + way + ")");
    const VPeriodTable braces = PeriodTableOf("APR_RAILS_BRACE");
    const std::vector<std::int64_t> ways{11, 12};
    for (const bool together : {true, false})
    {
        SCOPED_TRACE(together ? "taken together" : "taken alone");
        VIBTransaction import;
        database->StartTransaction(import);
        VWaysLooked looked = LookAtWays(*database, import, ways);
        ASSERT_EQ(looked.ways.at(11), VWayLooked::Free);
        const auto editor = Connect();
        VIBTransaction unsaved;
        editor->StartTransaction(unsaved);
        editor->ExecuteSql(unsaved, "update srv_way_change set date_comp = current_timestamp where adm_way_id = 11");
        std::atomic<bool> done = false;
        std::unordered_map<std::int64_t, std::int64_t> made;
        std::wstring refusal;
        bool elevenTaken = true;
        bool twelveTaken = false;
        std::string failure;
        VTestThread importing(
            [&]
            {
                try
                {
                    if (together)
                        made = MakeNewPeriodsOfWays(*database, import, braces, ways, looked);
                    const VPeriodKind kind{braces.periodTable, braces.trainType};
                    elevenTaken = TakeWayForImport(*database, import, kind, 11, L"Путь 11", &refusal, &looked);
                    twelveTaken = TakeWayForImport(*database, import, kind, 12, L"Путь 12", nullptr, &looked);
                }
                catch (...)
                {
                    failure = WStringToString(CurrentErrorText(VErrorText::FullText));
                }
                done = true;
            });
        const bool endedWhileHeld = WaitFor([&] { return done.load(); }, std::chrono::seconds(60));
        editor->Rollback(unsaved);
        importing.Join();
        editor->Disconnect();
        EXPECT_TRUE(endedWhileHeld);
        EXPECT_EQ(failure, "");
        EXPECT_FALSE(elevenTaken);
        EXPECT_NE(refusal.find(L"путь занят другой программой"), std::wstring::npos) << WStringToString(refusal);
        EXPECT_TRUE(twelveTaken);
        if (together)
        {
            EXPECT_FALSE(made.contains(11));
            EXPECT_TRUE(made.contains(12));
        }
        // The transaction goes on with what it did: way 12's period is in it.
        VIBDataHandlerParameter periods;
        database->QueryWithParams(import, "select adm_way_id from apr_rails_brace_period", {}, periods);
        EXPECT_EQ(periods.GetRowCount(), together ? 1u : 0u);
        database->Commit(import);
        Exec("delete from apr_rails_brace_period");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsHeldWays, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

// Three ways taken in one statement while another program holds the second, uncommitted: another import its own row
// (the new way's first), or the editor its row of changes. The statement waits there, and meanwhile the editor saves a
// current period of the third way, of the kind taken and another, or of the other kind alone. Once the other program
// lets go, the third way is told made meanwhile and gets no period of the take's own, as if it had been looked at once
// the second was taken (the editor's period is the way's one current period when the import commits), or, of the other
// kind alone, gets its period of the kind; a later take of the way for the other kind is refused, also in a
// transaction that holds as many notes as the server keeps.
TEST_P(GorsHeldWays, APeriodSavedWhileTheTakeWaitsAtAnEarlierWayIsToldMadeMeanwhile)
{
    UseCurrent();
    struct Case
    {
        const char* name;
        bool rowOfChanges;
        int notes;
        // The editor's period of the kind taken, or of another kind alone.
        bool ofTheKind;
    };
    const VPeriodTable braces = PeriodTableOf("APR_RAILS_BRACE");
    const VPeriodTable sapsan = PeriodTableOf("___SPEED_SAPSAN___");
    const auto watcher = Connect();
    int first = 100;
    for (const Case& test : {Case{"its own row held by another import", false, 0, true},
                             Case{"its row of changes held by the editor", true, 0, true},
                             Case{"another kind, its own row held", false, 0, false},
                             Case{"another kind, its own row held, the notes full", false, 1000, false}})
    {
        SCOPED_TRACE(test.name);
        const std::vector<std::int64_t> ways = NewWays(first, 3);
        first += 10;
        const std::string held = std::to_string(ways[1]);
        // The row of the import's work just before the held way: the first way's own row made, or, where the
        // statement waits at the second way's rows of changes, the first way's row of changes locked.
        std::string beforeTheHeld = "select id from srv_way_change where id = " + std::to_string(-ways[0]);
        if (test.rowOfChanges)
        {
            Exec("insert into srv_way_change (adm_way_id) values (" + std::to_string(ways[0]) + ")");
            Exec("insert into srv_way_change (adm_way_id) values (" + held + ")");
            beforeTheHeld = "select id from srv_way_change where id = " +
                            Rows("select id from srv_way_change where adm_way_id = " + std::to_string(ways[0])).at(0);
        }
        const auto other = Connect();
        VIBTransaction holding;
        other->StartTransaction(holding);
        other->ExecuteSql(holding, (test.rowOfChanges ? "update srv_way_change set date_comp = current_timestamp where "
                                                        "adm_way_id = " +
                                                            held
                                                      : "insert into srv_way_change (id, adm_way_id) values (-" + held +
                                                            ", " + held + ")")
                                       .c_str());
        const std::int64_t before = RecordWaits(*database);
        const std::string importer = Rows("select current_connection from rdb$database").at(0);
        VIBTransaction import;
        database->StartTransaction(import);
        if (test.notes > 0)
            database->ExecuteSql(import,
                                 ("execute block as declare i integer = 0; declare n integer; begin while (i < " +
                                  std::to_string(test.notes) +
                                  ") do begin n = rdb$set_context('USER_TRANSACTION', 'NOTE_' || i, 1); i = i "
                                  "+ 1; end end")
                                     .c_str());
        std::vector<way_change::VWayTaken> taken;
        std::string failure;
        VTestThread importing(
            [&]
            {
                try
                {
                    taken = way_change::TakeWays(*database, import, braces.periodTable, braces.trainType, ways, ways,
                                                 false);
                }
                catch (...)
                {
                    failure = WStringToString(CurrentErrorText(VErrorText::FullText));
                }
            });
        // The take has made the row before the held way's and begun its wait at the held way, which the server
        // counts as it begins and another connection's look shows: a row let go before would not be waited for.
        const bool waited = WaitFor([&] { return HeldUncommitted(*watcher, beforeTheHeld); }) &&
                            WaitFor([&] { return RecordWaits(*watcher, importer) - before == 1; });
        const auto editor = Connect();
        VIBTransaction saving;
        editor->StartTransaction(saving);
        if (test.ofTheKind)
            editor->ExecuteSql(saving,
                               ("insert into " + braces.periodTable + " (adm_way_id, start_date, end_date) values (" +
                                std::to_string(ways[2]) + ", '2000-01-01', '9999-12-31')")
                                   .c_str());
        editor->ExecuteSql(
            saving,
            ("insert into " + sapsan.periodTable + " (adm_way_id, start_date, end_date, enu_type_train_id) values (" +
             std::to_string(ways[2]) + ", '2000-01-01', '9999-12-31', " + std::to_string(*sapsan.trainType) + ")")
                .c_str());
        editor->Commit(saving);
        other->Rollback(holding);
        importing.Join();
        EXPECT_TRUE(waited);
        EXPECT_EQ(RecordWaits(*database) - before, 1) << "the take waited once, at the held way";
        EXPECT_EQ(failure, "");
        const auto told = std::find_if(taken.begin(), taken.end(),
                                       [&](const way_change::VWayTaken& way) { return way.wayId == ways[2]; });
        ASSERT_NE(told, taken.end());
        EXPECT_EQ(told->take, test.ofTheKind ? way_change::VWayTake::MadeMeanwhile : way_change::VWayTake::Taken);
        EXPECT_EQ(told->period.has_value(), !test.ofTheKind);
        EXPECT_FALSE(LockWayForItsPeriods(*database, import, {sapsan.periodTable, sapsan.trainType}, ways[2], L"Период",
                                          nullptr));
        database->Rollback(import);
        for (const auto& connection : {other, editor})
            connection->Disconnect();
    }
    watcher->Disconnect();
}

// Three new ways taken in one statement: the statement waits at the first way's own row, which another import holds,
// and meanwhile the editor saves a current period of the third way. Once the other import lets go, the second way's
// new period meets one that a program taking no lock then commits, and the statement is refused after the first way
// was told. The third way, which that refusal left untold, is refused as made meanwhile when it is taken again in the
// same transaction, and gets no period of the take's own beside the editor's.
TEST_P(GorsHeldWays, AWayLeftUntoldByARefusalAtAnEarlierWaysPeriodIsToldMadeMeanwhileWhenTakenAgain)
{
    UseCurrent();
    const VPeriodTable braces = PeriodTableOf("APR_RAILS_BRACE");
    const auto watcher = Connect();
    const std::vector<std::int64_t> ways = NewWays(300, 3);
    // The rows of the import's work just before each wait: the first way's row of changes locked (the look at the
    // ways follows, then the own row that the other import holds), and the first way's new period made.
    Exec("insert into srv_way_change (adm_way_id) values (" + std::to_string(ways[0]) + ")");
    const std::string rowsLocked =
        "select id from srv_way_change where id = " +
        Rows("select id from srv_way_change where adm_way_id = " + std::to_string(ways[0])).at(0);
    const std::string firstPeriodMade =
        "select id from " + braces.periodTable + " where adm_way_id = " + std::to_string(ways[0]);
    const auto period = [&](const boost::shared_ptr<VIBDatabase>& program, VIBTransaction& transaction,
                            std::int64_t way, const char* start)
    {
        program->ExecuteSql(transaction,
                            ("insert into " + braces.periodTable + " (adm_way_id, start_date, end_date) values (" +
                             std::to_string(way) + ", '" + start + "', '9999-12-31')")
                                .c_str());
    };
    const auto other = Connect();
    VIBTransaction holding;
    other->StartTransaction(holding);
    other->ExecuteSql(holding, ("insert into srv_way_change (id, adm_way_id) values (-" + std::to_string(ways[0]) +
                                ", " + std::to_string(ways[0]) + ")")
                                   .c_str());
    // The period that the take would make of the second way, saved but not yet committed by a program taking no lock.
    const auto loader = Connect();
    VIBTransaction loading;
    loader->StartTransaction(loading);
    period(loader, loading, ways[1], "1970-01-01");
    const std::int64_t before = RecordWaits(*database);
    VIBTransaction import;
    database->StartTransaction(import);
    std::string failure;
    VTestThread importing(
        [&]
        {
            try
            {
                way_change::TakeWays(*database, import, braces.periodTable, braces.trainType, ways, ways, false);
            }
            catch (...)
            {
                failure = WStringToString(CurrentErrorText(VErrorText::FullText));
            }
        });
    EXPECT_TRUE(WaitFor([&] { return HeldUncommitted(*watcher, rowsLocked); }));
    const auto editor = Connect();
    VIBTransaction saving;
    editor->StartTransaction(saving);
    period(editor, saving, ways[2], "2000-01-01");
    editor->Commit(saving);
    other->Rollback(holding);
    EXPECT_TRUE(WaitFor([&] { return HeldUncommitted(*watcher, firstPeriodMade); }));
    loader->Commit(loading);
    importing.Join();
    EXPECT_EQ(RecordWaits(*database) - before, 2)
        << "the take waited at the first way's own row and the second's period";
    EXPECT_NE(failure, "");
    const std::vector<way_change::VWayTaken> again =
        way_change::TakeWays(*database, import, braces.periodTable, braces.trainType, {ways[2]}, {ways[2]}, false);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front().take, way_change::VWayTake::MadeMeanwhile);
    EXPECT_FALSE(again.front().period.has_value());
    database->Rollback(import);
    for (const auto& connection : {other, loader, editor, watcher})
        connection->Disconnect();
}

// A way that another program holds or changes while an import takes it, on the server and in a file of the embedded
// engine: the other program is a second connection, as the editor's transaction is.

#include "brenk/gors/package/tests/GorsPeriodKeysFixture.h"

#include "baselib/strlib/Strings.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <cstdint>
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
} // namespace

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
        const auto editor = Connect();
        VIBTransaction unsaved;
        editor->StartTransaction(unsaved);
        editor->ExecuteSql(unsaved, "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (11, "
                                    "'2000-01-01', '2001-01-01')");
        VIBTransaction import;
        database->StartTransaction(import);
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

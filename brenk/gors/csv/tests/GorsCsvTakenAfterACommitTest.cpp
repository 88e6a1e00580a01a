// A CSV import whose way another run took and committed on after the import's transaction began, before the import
// took it: the import runs in the transaction its caller lends, which it never ends nor begins again (what it read
// before the take, its stored rows among them, stands for that transaction alone), so that the way is refused, its
// stored rows kept, whether the transaction held the caller's work or nothing yet, and the caller's work stays
// uncommitted.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class GorsCsvTakenAfterACommit : public GorsCsvBothKindsTest
{
};

TEST_P(GorsCsvTakenAfterACommit,
       AWayThatAnotherRunCommittedOnSinceTheLentTransactionBeganIsRefusedAndTheTransactionKept)
{
    Exec("insert into srv_way_change (adm_way_id) values (11)");
    const std::wstring path =
        Write("км.csv", {"Нестандартные километры",
                         0,
                         {{"Москва — Курск", kDirection, kWay, {{"7", {{"", "", "6", "900", ""}}}}}},
                         {}});
    struct Case
    {
        const char* name;
        // The caller's own statement run in the lent transaction before the import, if any.
        const char* callersWork;
    };
    const Case cases[] = {
        {"a lent transaction that holds nothing", nullptr},
        {"a lent transaction of the caller's work",
         "insert into adm_distantion (id, adm_road_id, code, name, start_date) values (99, "
         "(select id from adm_road where code = '1'), '99', 'ПЧ-99', '2000-01-01')"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Exec("delete from tpl_nst_km");
        Exec("delete from tpl_nst_km_period");
        Exec("delete from apr_waycat_period");
        // The way's stored rows, which the file's rows would replace.
        Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (11, '2000-01-01', "
             "'9999-12-31')");
        Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values ((select id from "
             "tpl_nst_km_period where adm_way_id = 11), 3, 1000, 1, 1001)");
        const auto other = ConnectAnother();
        VIBTransaction lent;
        context.database->StartTransaction(lent);
        if (test.callersWork != nullptr)
            context.database->ExecuteSql(lent, test.callersWork);
        VHookAtABar progress(
            2,
            [&]
            {
                VIBTransaction writing;
                other->StartTransactionWithoutWaiting(writing);
                other->ExecuteSql(writing, "insert into apr_waycat_period (adm_way_id, start_date, end_date) values "
                                           "(11, '2000-01-01', '2001-01-01')");
                other->Commit(writing);
            });
        const std::size_t logged = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals totals = ImportGorsPassportCsv(*context.database, lent, {path}, &progress);
        // The caller's work is still its own: no other program sees it before the caller commits.
        VIBTransaction look;
        other->StartReadOnlyTransaction(look);
        VIBDataHandlerParameter seen;
        other->QueryWithParams(look, "select count(*) from adm_distantion where id = 99", {}, seen);
        other->Commit(look);
        EXPECT_EQ(seen.GetField(0, 0).GetInt(), 0);
        // Nor is it undone: the lent transaction holds it still.
        VIBDataHandlerParameter held;
        context.database->QueryWithParams(lent, "select count(*) from adm_distantion where id = 99", {}, held);
        EXPECT_EQ(held.GetField(0, 0).GetInt(), test.callersWork != nullptr ? 1 : 0);
        if (test.callersWork != nullptr)
            context.database->Rollback(lent);
        else
            context.database->Commit(lent);
        other->Disconnect();
        EXPECT_NE(totals.failures, 0u);
        EXPECT_EQ(Rows("select km, len from tpl_nst_km"), std::vector<std::string>{"3|1000"});
        EXPECT_EQ(Rows("select count(*) from apr_waycat_period"), std::vector<std::string>{"1"});
        std::vector<std::string> told;
        for (const std::wstring& line : LogSince(logged))
            if (line.find(L"другой программой") != std::wstring::npos)
                told.push_back(WStringToUtf8(line));
        EXPECT_FALSE(told.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsCsvTakenAfterACommit,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

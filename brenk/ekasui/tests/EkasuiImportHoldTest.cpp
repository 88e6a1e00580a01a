// An import's hold of the ways that it began, on the server and in a first-run file of the embedded engine: another
// import meets a way kept across the first one's step commits and is refused it after a moment, as busy, from then
// on; the first one's own steps write the way and commit beside the hold without waiting for it; the hold lets its
// ways go at its end and with its connection; a way kept costs one statement, whatever the number of takes.

#include "brenk/ekasui/tests/EkasuiTestDatabase.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "brenk/passport/VImportHold.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
const VPeriodKind Braces{"apr_rails_brace_period", std::nullopt};

// A step of the import over its connection: a period of the way written and committed, in a transaction that waits
// for no row, so that a step that would wait for its own hold is refused.
void WriteAStep(VIBDatabase& database, int way, const std::string& start)
{
    VIBTransaction step;
    database.StartTransactionWithoutWaiting(step);
    const std::string insert = "insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values (" +
                               std::to_string(way) + ", '" + start + "', '" + start + "')";
    database.ExecuteImmediate(step, insert.c_str());
    database.Commit(step);
}
} // namespace

class EkasuiImportHold : public EkasuiBothKindsDbTest
{
protected:
    void SetUp() override
    {
        EkasuiBothKindsDbTest::SetUp();
        for (int way = 1; way <= 2; ++way)
            AddWay(1, "100", 0, way, std::to_string(way));
    }
};

TEST_P(EkasuiImportHold, AWayKeptAcrossStepsIsRefusedToAnotherImportUntilTheFirstEnds)
{
    const boost::shared_ptr<VIBDatabase> first = ConnectAnother();
    const boost::shared_ptr<VIBDatabase> second = ConnectAnother();
    std::optional<VImportHold> firstHold(std::in_place, *first);
    ASSERT_TRUE(firstHold->Keep(1));
    // Two steps of the first import over way 1, each committed: its writes never wait for its own hold.
    WriteAStep(*first, 1, "2021-01-01");
    WriteAStep(*first, 1, "2022-01-01");
    EXPECT_TRUE(firstHold->Keep(1));
    EXPECT_EQ(firstHold->Requests(), 1U) << "a way kept is kept without a statement of its own";
    {
        VImportHold secondHold(*second);
        EXPECT_FALSE(secondHold.Keep(1));
        EXPECT_TRUE(secondHold.Keep(2));
        // Its take of the way through the imports' one take is refused as busy, at once after the first refusal.
        VIBTransaction step;
        second->StartTransaction(step);
        std::wstring refusal;
        EXPECT_FALSE(TakeWayForImport(*second, step, Braces, 1, L"Период скреплений", &refusal));
        EXPECT_NE(refusal.find(L"занят другой программой"), std::wstring::npos) << WStringToString(refusal);
        EXPECT_TRUE(TakeWayForImport(*second, step, Braces, 2, L"Период скреплений", &refusal));
        second->Rollback(step);
        const std::uint64_t asked = secondHold.Requests();
        EXPECT_FALSE(secondHold.Keep(1));
        EXPECT_EQ(secondHold.Requests(), asked) << "a way refused once is refused without another moment";
        // A way refused stays refused to that import once the first one ends: its earlier rows were not written.
        firstHold.reset();
        EXPECT_FALSE(secondHold.Keep(1));
    }
    // The next import keeps the way that the first let go at its end.
    VImportHold next(*second);
    EXPECT_TRUE(next.Keep(1));
    // The first import's steps are there, whole.
    EXPECT_EQ(Rows("select count(*) from apr_rails_brace_period where adm_way_id = 1"), std::vector<std::string>{"2"});
}

// The editor's look at a way before its save (WayHeldByAnother) meets an import's hold between two of its steps as
// it meets a step: the way told busy after the moment, and free once the import ends.
TEST_P(EkasuiImportHold, AnEditorsSaveBetweenAnImportsStepsIsToldTheWayBusy)
{
    const boost::shared_ptr<VIBDatabase> importer = ConnectAnother();
    const boost::shared_ptr<VIBDatabase> editor = ConnectAnother();
    std::optional<VImportHold> hold(std::in_place, *importer);
    ASSERT_TRUE(hold->Keep(1));
    WriteAStep(*importer, 1, "2021-01-01");
    VIBTransaction edit;
    editor->StartTransaction(edit);
    std::wstring refusal;
    EXPECT_TRUE(WayHeldByAnother(*editor, edit, 1, L"Период пути", &refusal));
    EXPECT_NE(refusal.find(L"занят другой программой"), std::wstring::npos) << WStringToString(refusal);
    EXPECT_FALSE(WayHeldByAnother(*editor, edit, 2, L"Период пути"));
    hold.reset();
    EXPECT_FALSE(WayHeldByAnother(*editor, edit, 1, L"Период пути"));
    editor->Rollback(edit);
}

TEST_P(EkasuiImportHold, AHoldEndsWithItsConnection)
{
    const boost::shared_ptr<VIBDatabase> first = ConnectAnother();
    const boost::shared_ptr<VIBDatabase> second = ConnectAnother();
    VImportHold firstHold(*first);
    ASSERT_TRUE(firstHold.Keep(1));
    first->Disconnect();
    VImportHold secondHold(*second);
    EXPECT_TRUE(secondHold.Keep(1));
}

// What a hold costs its connection, from its start to its end, where its import takes each way again at every step
// (as a run of many commit steps does): the same as over one step, and one statement more a way kept.
TEST_P(EkasuiImportHold, AHoldCostsOneStatementAWayWhateverTheStepsThatTakeItAgain)
{
    for (int way = 3; way <= 20; ++way)
        AddWay(1, "100", 0, way, std::to_string(way));
    const boost::shared_ptr<VIBDatabase> importer = ConnectAnother();
    const auto cost = [&](int ways, int steps)
    {
        const std::uint64_t before = importer->Requests();
        {
            VImportHold hold(*importer);
            for (int step = 0; step < steps; ++step)
                for (int way = 1; way <= ways; ++way)
                    EXPECT_TRUE(hold.Keep(way));
        }
        return importer->Requests() - before;
    };
    // The statements of the hold and the connection prepared once.
    cost(1, 1);
    struct Case
    {
        int ways;
        int steps;
    };
    for (const Case& test : {Case{1, 10}, Case{4, 10}, Case{20, 3}})
    {
        SCOPED_TRACE(std::to_string(test.ways) + " ways, " + std::to_string(test.steps) + " steps");
        EXPECT_EQ(cost(test.ways, test.steps), cost(test.ways, 1)) << "a step that takes its ways again costs nothing";
    }
    EXPECT_EQ(cost(20, 1) - cost(4, 1), 16U);
}

// An import that meets many ways that another keeps (more than a group of them) is told within about one moment,
// not a moment a way: once a way was refused after its moment, the run's later ways are refused at once where held,
// and kept where free, also those of the group after its first refusal.
TEST_P(EkasuiImportHold, ManyHeldWaysAreRefusedWithinAboutOneMomentWhole)
{
    constexpr int Ways = 45;
    for (int way = 3; way <= Ways; ++way)
        AddWay(1, "100", 0, way, std::to_string(way));
    const boost::shared_ptr<VIBDatabase> first = ConnectAnother();
    const boost::shared_ptr<VIBDatabase> second = ConnectAnother();
    // Forty ways held, every ninth one free.
    std::vector<std::int64_t> all;
    std::set<std::int64_t> held;
    for (int way = 1; way <= Ways; ++way)
    {
        all.push_back(way);
        if (way % 9 != 0)
            held.insert(way);
    }
    VImportHold firstHold(*first);
    ASSERT_TRUE(firstHold.Keep(std::vector<std::int64_t>(held.begin(), held.end())).empty());
    VImportHold secondHold(*second);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(secondHold.Keep(all), held);
    const auto waited = std::chrono::steady_clock::now() - start;
    for (int way = 9; way <= Ways; way += 9)
        EXPECT_TRUE(secondHold.Kept(way)) << way;
    // A moment a way would be more than forty of them.
    EXPECT_LT(waited, std::chrono::seconds(4 * kMomentWaitSeconds))
        << std::chrono::duration_cast<std::chrono::seconds>(waited).count() << " s";
}

INSTANTIATE_TEST_SUITE_P(Kinds, EkasuiImportHold, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

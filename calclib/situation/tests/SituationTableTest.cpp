#include "baselib/threads/tests/VTestThread.h"
#include "calclib/situation/VSituationTable.h"

#include "calclib/aprinfo/records/VAprinfoKmRecord.h"
#include "calclib/aprinfo/records/VAprinfoRecords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

namespace
{

VAprinfoKmRecord Km(std::int32_t number, double base, double end)
{
    VAprinfoKmRecord record;
    record.km = number;
    record.base = base;
    record.end = end;
    return record;
}

VAprinfoSpeedRecord Speed(double base, double end, std::int32_t passenger)
{
    VAprinfoSpeedRecord record;
    record.base = base;
    record.end = end;
    record.spd = VSpeeds(VSpeed(passenger), UnsetSpeed);
    return record;
}

} // namespace

TEST(SituationTable, KmRangesAreHalfOpenAndAMissGivesTheEmptyRecord)
{
    VSituationTable<VAprinfoKmRecord> table;
    table.SetRecords({Km(1, 100, 1100), Km(2, 1100, 2100), Km(3, 2100, 3000)});
    struct Case
    {
        double x;
        std::size_t index;
        std::int32_t km;
    };
    // In coordinate order and back again, so that the cursor's record is tried first and then left.
    const Case cases[] = {{99.9, 3, 0}, {100, 0, 1},  {1099.9, 0, 1}, {1100, 1, 2}, {2100, 2, 3},
                          {3000, 3, 0}, {2500, 2, 3}, {150, 0, 1},    {-5, 3, 0},   {1100, 1, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(c.index, table.FindIndex(c.x, VRecordEnd::Open));
        EXPECT_EQ(c.km, table.Find(c.x, VRecordEnd::Open).km);
    }
}

TEST(SituationTable, AtASharedSpeedBorderTheRecordOfThePreviousSearchWins)
{
    VSituationTable<VAprinfoSpeedRecord> table;
    table.SetRecords({Speed(0, 5000, 120), Speed(5000, 9000, 100)});
    // Fresh cursor: the first record in list order.
    EXPECT_EQ(0u, table.FindIndex(5000, VRecordEnd::Closed));
    EXPECT_EQ(1u, table.FindIndex(6000, VRecordEnd::Closed));
    EXPECT_EQ(100, table.Find(5000, VRecordEnd::Closed).spd.GetSpeed(0).GetValue());
    EXPECT_EQ(0u, table.FindIndex(4000, VRecordEnd::Closed));
    EXPECT_EQ(120, table.Find(5000, VRecordEnd::Closed).spd.GetSpeed(0).GetValue());
    EXPECT_EQ(1u, table.FindIndex(9000, VRecordEnd::Closed));
    EXPECT_TRUE(table.Find(9000.5, VRecordEnd::Closed).spd.IsEmpty());
}

TEST(SituationTable, UnorderedRecordsAreScannedInListOrder)
{
    VSituationTable<VAprinfoKmRecord> table;
    // Ends not ascending: the first record in list order that holds x, whatever the cursor did before.
    table.SetRecords({Km(5, 2000, 3000), Km(4, 1000, 2000), Km(3, 0, 1000)});
    EXPECT_EQ(2u, table.FindIndex(500, VRecordEnd::Open));
    EXPECT_EQ(1u, table.FindIndex(1500, VRecordEnd::Open));
    EXPECT_EQ(0u, table.FindIndex(2000, VRecordEnd::Open));
}

TEST(SituationTable, ACopyHasTheRecordsWithItsCursorAtTheEnd)
{
    VSituationTable<VAprinfoSpeedRecord> table;
    table.SetRecords({Speed(0, 5000, 120), Speed(5000, 9000, 100)});
    ASSERT_EQ(1u, table.FindIndex(5000.5, VRecordEnd::Closed));
    ASSERT_EQ(1u, table.FindIndex(5000, VRecordEnd::Closed));
    const VSituationTable<VAprinfoSpeedRecord> copy(table);
    EXPECT_EQ(2u, copy.GetCount());
    // The copy's cursor starts at the end, so the shared border goes to the first record again.
    EXPECT_EQ(0u, copy.FindIndex(5000, VRecordEnd::Closed));
}

namespace
{

// Two callers take turns on one table, one of them keeping a span; every answer must be the one that the same
// turns give when both callers search every time.
void ExpectSpansAnswerAsSearches(const std::vector<VAprinfoKmRecord>& records)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double xs[] = {-inf, -1,   0,    0.5,  100,  200,  250,    300,  400,  500, 999.9,
                         1000, 1200, 1500, 1999, 2000, 2500, 2999.9, 3000, 3500, inf, nan};
    VSituationTable<VAprinfoKmRecord> spanned;
    VSituationTable<VAprinfoKmRecord> searched;
    spanned.SetRecords(records);
    searched.SetRecords(records);
    VTableSpan span;
    std::uint32_t state = 12345;
    for (int step = 0; step < 4000; ++step)
    {
        state = state * 1103515245u + 12345u;
        const std::size_t pick = (state >> 16) % (2 * std::size(xs));
        const double x = xs[pick / 2];
        SCOPED_TRACE(testing::Message() << "step " << step << ", x " << x);
        if (pick % 2 == 0)
        {
            EXPECT_EQ(searched.FindIndex(x, VRecordEnd::Open), spanned.FindIndex(x, span));
        }
        else
        {
            // The other caller searches, in both forms.
            EXPECT_EQ(searched.FindIndex(x, VRecordEnd::Open), spanned.FindIndex(x, VRecordEnd::Open));
            EXPECT_EQ(searched.Find(x, VRecordEnd::Open).km, spanned.Find(x, VRecordEnd::Open).km);
        }
    }
}

} // namespace

TEST(SituationTable, ACallerThatKeepsASpanGetsTheAnswersOfTheSearchesItSkips)
{
    const std::vector<std::vector<VAprinfoKmRecord>> tables = {
        {Km(1, 0, 1000), Km(2, 1000, 2000), Km(3, 2000, 3000)},
        {Km(1, 100, 200), Km(2, 300, 400), Km(3, 1000, 3000)},
        // Overlapping and nested records: the answer depends on the cursor.
        {Km(1, 0, 1500), Km(2, 1000, 2000), Km(3, 1500, 3000)},
        {Km(1, 0, 3000), Km(2, 1000, 2000), Km(3, 1200, 1500)},
        // Not in coordinate order, empty and reversed records.
        {Km(3, 2000, 3000), Km(1, 0, 1000), Km(2, 1000, 2000)},
        {Km(1, 0, 1000), Km(2, 500, 500), Km(3, 1000, 1000), Km(4, 1000, 2000), Km(5, 3000, 2500)},
        {Km(1, 0, 1000), Km(2, std::numeric_limits<double>::quiet_NaN(), 1500), Km(3, 1000, 2000)},
        {},
    };
    for (std::size_t t = 0; t < tables.size(); ++t)
    {
        SCOPED_TRACE(t);
        ExpectSpansAnswerAsSearches(tables[t]);
    }
}

TEST(SituationTable, ASpanOfRecordsThatWereReplacedIsNotUsed)
{
    VSituationTable<VAprinfoKmRecord> table;
    table.SetRecords({Km(1, 0, 1000), Km(2, 1000, 2000)});
    VTableSpan span;
    ASSERT_EQ(0u, table.FindIndex(500, span));
    ASSERT_EQ(2u, table.FindIndex(5000, span));
    // A new ride assigned into the table, as an install does, and then records set directly.
    VSituationTable<VAprinfoKmRecord> next;
    next.SetRecords({Km(7, 4000, 6000)});
    table = next;
    EXPECT_EQ(0u, table.FindIndex(5000, span));
    table.SetRecords({Km(8, 0, 400), Km(9, 400, 600), Km(10, 4000, 6000)});
    EXPECT_EQ(2u, table.FindIndex(5000, span));
    EXPECT_EQ(1u, table.FindIndex(500, span));
}

TEST(SituationTable, SearchesOfSeveralThreadsAtOnceEachGetTheRecordThatHoldsTheirCoordinate)
{
    // Each thread searches its own coordinates, so the cursor that another thread left points at a record that
    // holds or does not hold them at any moment.
    std::vector<VAprinfoKmRecord> records;
    for (std::int32_t km = 0; km < 8; ++km)
        records.push_back(Km(km, 1000.0 * km, 1000.0 * (km + 1)));
    VSituationTable<VAprinfoKmRecord> table;
    table.SetRecords(records);
    std::atomic<int> wrong{0};
    std::vector<VTestThread> threads;
    for (std::int32_t t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int step = 0; step < 200000; ++step)
                {
                    const std::int32_t km = (t + step % 3) % 8;
                    const double x = 1000.0 * km + 1 + 10 * t + step % 7; // inside, off the shared ends
                    if (table.FindIndex(x, VRecordEnd::Open) != static_cast<std::size_t>(km) ||
                        table.Find(x, VRecordEnd::Closed).km != km)
                        ++wrong;
                }
            });
    for (VTestThread& thread : threads)
        thread.Join();
    EXPECT_EQ(0, wrong.load());
}

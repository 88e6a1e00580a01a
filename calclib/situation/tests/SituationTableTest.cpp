#include "calclib/situation/VSituationTable.h"

#include "calclib/aprinfo/records/VAprinfoKmRecord.h"
#include "calclib/aprinfo/records/VAprinfoRecords.h"

#include <gtest/gtest.h>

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

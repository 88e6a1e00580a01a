// Replacing the speeds by order by a list that covers the a-priori range.

#include "calclib/aprinfo/VAprinfo.h"

#include <gtest/gtest.h>

namespace
{
VAprinfoSpeedRecord Speed(double base, double end, std::int32_t passenger)
{
    VAprinfoSpeedRecord record;
    record.base = base;
    record.end = end;
    record.spd.SetSpeed(PassengerCategory, passenger);
    return record;
}
} // namespace

TEST(AprinfoSpeedList, JoinedListReplacesTheSpeedsAndRefusedOnesChangeNothing)
{
    VAprinfo a(1);
    a.absCoordBase = 0;
    a.absCoordEnd = 3000;
    a.speedList.Add(Speed(0, 3000, 80));
    a.speedList.SetDefault(true);

    struct Case
    {
        std::vector<VAprinfoSpeedRecord> records;
        bool accepted;
    };
    const Case refused[] = {
        {{}, false},
        {{Speed(10, 3000, 100)}, false},                                              // begins after the range
        {{Speed(0, 2990, 100)}, false},                                               // ends before it
        {{Speed(0, 1000, 100), Speed(1006, 3000, 60)}, false},                        // a gap of 6 m
        {{Speed(0, 1000, 100), Speed(1200, 1100, 60), Speed(1100, 3000, 60)}, false}, // reversed
    };
    for (const Case& c : refused)
    {
        EXPECT_FALSE(a.SetSpeedList(c.records, 5, L""));
        EXPECT_EQ(a.GetSpeed(PassengerCategory, 2000).GetValue(), 80);
        EXPECT_TRUE(a.speedList.IsDefault());
    }

    // A gap of 5 m is closed: the later record begins where the earlier ends.
    ASSERT_TRUE(a.SetSpeedList({Speed(0, 1000, 100), Speed(1005, 3000, 60)}, 5, L"план"));
    EXPECT_FALSE(a.speedList.IsDefault());
    EXPECT_EQ(a.speedStatus, 5);
    EXPECT_EQ(a.speedDescription, L"план");
    ASSERT_EQ(a.speedList.GetCount(), 2u);
    EXPECT_EQ(a.speedList.GetItem(1).base, 1000);
    EXPECT_EQ(a.GetSpeed(PassengerCategory, 500).GetValue(), 100);
    EXPECT_EQ(a.GetSpeed(PassengerCategory, 1002).GetValue(), 60);
}

/*
 * Checks speed lookups over sections that carry one speed per train category. Speed and Passenger
 * build the sections, which go straight into the permanent or the temporary list, and the queries
 * then read them at a point or over a range. The tests cover the ramps between neighbouring
 * sections, the highest and lowest speeds with unset values in between, and the temporary
 * restrictions.
 */
#include "calclib/aprinfo/VAprinfo.h"

#include <gtest/gtest.h>

namespace
{

// Works for any record type with base, end and spd, so the same helper builds permanent sections
// and temporary restrictions.
template <class R = VAprinfoSpeedRecord> R Speed(double base, double end, VSpeeds speeds)
{
    R record;
    record.base = base;
    record.end = end;
    record.spd = speeds;
    return record;
}

// Sets the passenger category only, leaving the others unset.
VSpeeds Passenger(std::int32_t speed)
{
    VSpeeds speeds;
    speeds.SetSpeed(PassengerCategory, speed);
    return speeds;
}

} // namespace

TEST(AprinfoSpeeds, RampsTowardsALowerSection)
{
    VAprinfo a(1);
    // From 120 down to 60 at 0.5 km/h per metre takes 120 m, so the ramp runs from 880 to 1000 and
    // 950 gives 60 + 50 * 0.5 = 85. The way up mirrors it from 2000 to 2120, with 2100 giving 110.
    // The end of the last section is exclusive, hence -1 at 3000.
    a.speedList.Add(Speed(0, 1000, Passenger(120)));
    a.speedList.Add(Speed(1000, 2000, Passenger(60)));
    a.speedList.Add(Speed(2000, 3000, Passenger(120)));
    struct Case
    {
        double x;
        std::int32_t speed;
    };
    // The ramp has the least slope, 0.5 km/h per metre; 999 gives 60.5, rounded to even.
    for (const Case& c : std::vector<Case>{{500, 120},
                                           {880, 120},
                                           {950, 85},
                                           {998, 61},
                                           {999, 60},
                                           {1500, 60},
                                           {2001, 60},
                                           {2002, 61},
                                           {2100, 110},
                                           {2900, 120},
                                           {3000, -1}})
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(a.GetSpeedWithRamps(PassengerCategory, c.x), c.speed);
    }

    // Without a neighbouring section there is nothing to ramp to, so both lookups must agree right
    // up to the end.
    VAprinfo single(1);
    single.speedList.Add(Speed(0, 1000, Passenger(80)));
    for (double x : {0.0, 500.0, 999.0})
        EXPECT_EQ(single.GetSpeedWithRamps(PassengerCategory, x), single.GetSpeed(PassengerCategory, x).GetValue());
}

TEST(AprinfoSpeeds, HighestAndLowestOverARange)
{
    VAprinfo a(1);
    a.speedList.Add(Speed(0, 100, Passenger(80)));
    a.speedList.Add(Speed(100, 200, VSpeeds()));
    a.speedList.Add(Speed(200, 300, VSpeeds(VSpeed(100), VSpeed(70))));
    // The section at 100-200 has no speeds and is passed over. If unset values took part in the
    // comparison, the minimum would not be 80.
    EXPECT_EQ(a.GetMinSpeedForCategory(PassengerCategory, 0, 200), VSpeed(80));
    EXPECT_EQ(a.GetMaxSpeedForCategory(PassengerCategory, 0, 200), VSpeed(80)); // the third only touches
    EXPECT_EQ(a.GetMaxSpeedForCategory(PassengerCategory, 0, 250), VSpeed(100));
    EXPECT_EQ(a.GetMaxSpeedForCategory(PassengerCategory, 500, 600), UnsetSpeed);
    EXPECT_EQ(a.GetMinSpeedForCategory(PassengerCategory, 500, 600), UnsetSpeed);
    EXPECT_TRUE(a.GetMaxSpeeds(500, 600).IsEmpty());
    const VSpeeds max = a.GetMaxSpeeds(0, 300);
    EXPECT_EQ(max.GetSpeed(FreightCategory), VSpeed(70));
    // The lowest value is sought across both categories: passenger has 80 and 100, freight has 70,
    // so the result is 70.
    EXPECT_EQ(a.GetMinSpeedForCategories({PassengerCategory, FreightCategory}, 0, 300), VSpeed(70));
    // No categories to look at gives the same unset result as a range without sections.
    EXPECT_EQ(a.GetMaxSpeedForCategories({}, 0, 300), UnsetSpeed);
    EXPECT_EQ(a.GetMinSpeedsInRange(0, 300).GetSpeed(PassengerCategory), VSpeed(80));
    EXPECT_EQ(a.GetSpeeds(250).GetSpeed(FreightCategory), VSpeed(70));
    EXPECT_TRUE(a.GetSpeeds(400).IsEmpty());
    EXPECT_FALSE(a.HasSpecialSpeeds());

    VSpeeds special;
    special.SetSpeed(5, 200);
    a.speedList.Add(Speed(300, 400, special));
    EXPECT_TRUE(a.HasSpecialSpeeds());
    EXPECT_TRUE(a.HasSpecialSpeedSection(350, 360));
    // The special section starts at 300, where this range ends, and merely touching it does not
    // count.
    EXPECT_FALSE(a.HasSpecialSpeedSection(100, 300));
}

TEST(AprinfoSpeeds, TemporaryRestrictionsOfTrainCategories)
{
    VAprinfo a(1);
    a.absCoordEnd = 1000;
    VSpeeds emptyFreight;
    emptyFreight.SetSpeed(EmptyFreightCategory, 40);
    auto other = Speed<VAprinfoTempSpeedRecord>(0, 100, emptyFreight);
    other.reason_id = 3;
    a.speedTmpList.Add(other);
    a.speedTmpList.Add(Speed<VAprinfoTempSpeedRecord>(100, 200, Passenger(25)));
    // The range holds both restrictions, yet this call returns one and GetAllTempSpeedRecords
    // returns two, so it selects by more than position.
    EXPECT_EQ(a.GetTempSpeedRecords(0, 1000, VSelectClip::Keep).size(), 1u);
    EXPECT_EQ(a.GetAllTempSpeedRecords().size(), 2u);
    EXPECT_EQ(a.GetTempSpeedReason(50), 3);
    EXPECT_EQ(a.GetTempSpeedReason(500), 0);
    EXPECT_EQ(a.GetMinTempSpeedForCategory(PassengerCategory, 0, 1000), VSpeed(25));
    // The minimum is kept for each category, so the restriction to 40 for empty freight trains is
    // not hidden by the passenger 25.
    EXPECT_EQ(a.GetMinTempSpeeds(0, 1000).GetSpeed(EmptyFreightCategory), VSpeed(40));
    EXPECT_EQ(a.GetTempSpeeds(150).GetSpeed(PassengerCategory), VSpeed(25));
}

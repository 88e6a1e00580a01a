// The numbers of an a-priori block (and of the database) may be any 32-bit value: what the container computes from
// them stays defined and follows the values, whatever they are.

#include "calclib/aprinfo/tests/AprinfoLegacyBytes.h"
#include "calclib/aprinfo/tests/AprinfoTestRecords.h"
#include "calclib/aprinfo/VAprinfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

namespace
{

constexpr std::int32_t LEAST = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t GREATEST = std::numeric_limits<std::int32_t>::max();
// The values sit where 32-bit arithmetic breaks: LEAST has no positive counterpart, doubling 1 <<
// 30 overflows, and GREATEST - LEAST does not fit. Ordinary pairs such as 1520 and 1525 keep the
// normal path covered.
const std::vector<std::int32_t> NUMBERS = {LEAST, LEAST + 1, -(1 << 30), -1521,   -1,           0,       1,
                                           5,     1520,      1525,       1 << 30, GREATEST - 1, GREATEST};

// Each list in the block starts with its code, and LIST_END closes the block.
constexpr std::uint32_t KM_LIST = 100;
constexpr std::uint32_t WIDTH_NORMS = 103;
constexpr std::uint32_t SPEEDS_THREE = 118;
constexpr std::uint32_t LIST_END = 255;

std::int32_t Sign(std::int32_t value)
{
    return (value > 0) - (value < 0);
}

// A version-1 block over [10, 5000] with five kilometres; the lists follow.
VLegacyBytes BlockWithKilometres()
{
    // The block is returned open: the caller appends its own lists and then LIST_END before
    // reading it.
    VLegacyBytes b(7, "", "1", "1");
    b.Put(KM_LIST).Put<std::int32_t>(5).Put<std::uint32_t>(0);
    for (std::int32_t km = 0; km < 5; ++km)
        b.Put<double>(km * 1000.0).Put<double>(km * 1000.0 + 1000).Put(km + 1).Put<std::int32_t>(1000);
    return b;
}

// Three sections of a list of the index form: the outer value, the inner one over [1000, 1100), the outer again.
void PutThreeNorms(VLegacyBytes& b, std::int32_t outer, std::int32_t inner)
{
    // The types are spelled out because a bare 0 or 3 would be deduced as int, while the borders
    // have to go in as doubles.
    b.Put(WIDTH_NORMS).Put<std::int32_t>(3);
    b.Put<double>(0).Put<double>(1000).Put(outer);
    b.Put<double>(1000).Put<double>(1100).Put(inner);
    b.Put<double>(1100).Put<double>(5000).Put(outer);
}

} // namespace

TEST(AprinfoOutsideNumbers, GaugeNormsOfAnyNumberGiveTheirProfile)
{
    for (std::int32_t outer : NUMBERS)
    {
        for (std::int32_t inner : NUMBERS)
        {
            SCOPED_TRACE(testing::Message() << outer << " " << inner);
            VLegacyBytes b = BlockWithKilometres();
            PutThreeNorms(b, outer, inner);
            b.Put(LIST_END);
            VAprinfo a;
            ASSERT_TRUE(b.Read(a));
            // The inner norm stays only where its 100 m hold its ramps of 5 m per mm on both sides.
            const double difference = std::fabs(static_cast<double>(inner) - outer);
            const bool kept = difference != 0 && 2 * 5 * difference < 100;
            const std::vector<VAprinfoWidthRecord>& widths = a.crvPassport.widthList.GetRecords();
            // A kept norm gives five records: outer, ramp, inner, ramp, outer. Otherwise the outer
            // norm covers the whole block in one record.
            ASSERT_EQ(widths.size(), kept ? 5u : 1u);
            EXPECT_DOUBLE_EQ(widths.front().base, 10);
            EXPECT_DOUBLE_EQ(widths.back().end, 5000);
            EXPECT_EQ(widths.front().width_begin, static_cast<float>(outer));
            if (kept)
            {
                EXPECT_EQ(widths[2].width_begin, static_cast<float>(inner));
            }
        }
    }
}

TEST(AprinfoOutsideNumbers, SpeedsOfAnyNumberRampBetweenTheirValues)
{
    for (std::int32_t outer : NUMBERS)
    {
        for (std::int32_t inner : NUMBERS)
        {
            SCOPED_TRACE(testing::Message() << outer << " " << inner);
            VLegacyBytes b = BlockWithKilometres();
            b.Put(SPEEDS_THREE).Put<std::int32_t>(3);
            for (auto [base, end, speed] :
                 {std::tuple{0.0, 1000.0, outer}, {1000.0, 2000.0, inner}, {2000.0, 5000.0, outer}})
                b.Put(base).Put(end).Put(speed).Put(speed).Put(speed);
            b.Put(LIST_END);
            VAprinfo a;
            ASSERT_TRUE(b.Read(a));
            // The points lie inside the sections, 1 m before each change and exactly on it. A
            // border belongs to the section that starts there: 1000 is inner, 2000 is outer.
            for (double x : {500.0, 999.0, 1000.0, 1500.0, 1999.0, 2000.0, 4000.0})
            {
                SCOPED_TRACE(x);
                const std::int32_t here = x >= 1000 && x < 2000 ? inner : outer;
                const std::int32_t speed = a.GetSpeedWithRamps(PassengerCategory, x);
                // A ramp may only lower the speed of its own section, and never below the lower
                // neighbour. With outer 5 and inner 1, the speed at 999 must lie between 1 and 5.
                EXPECT_LE(speed, here);
                EXPECT_GE(speed, std::min(outer, inner));
            }
        }
    }
}

TEST(AprinfoOutsideNumbers, ACurveOfAnyOrientationHasItsSide)
{
    for (std::int32_t orientation : NUMBERS)
    {
        SCOPED_TRACE(orientation);
        VAprinfo a;
        a.crvPassport.curvePlanList.Add(RampedCurve(orientation, 600));
        // The curve must be in the list before CheckPlan runs, since the thread and width lists
        // checked below follow from it.
        a.crvPassport.CheckPlan(0, 1000, a);

        // Only the sign of the orientation counts. LEAST gives side -1, sign 1 and radius -600,
        // although -LEAST itself does not fit in 32 bits; orientation 0 gives 0 throughout.
        const std::int32_t side = Sign(orientation);
        EXPECT_EQ(a.GetPassportCurveOrientation(200), side);
        EXPECT_EQ(a.GetPassportCurveSign(200), -side);
        ASSERT_EQ(a.crvPassport.threadList.GetCount(), 3u);
        EXPECT_EQ(a.crvPassport.threadList.GetItem(1).value, -side);
        ASSERT_EQ(a.crvPassport.widthList.GetCount(), 5u);
        EXPECT_FLOAT_EQ(a.crvPassport.widthList.GetItem(2).Radius, static_cast<float>(side * 600));
    }
}

TEST(AprinfoOutsideNumbers, PicketsOfAnyNumberAndLength)
{
    for (std::int32_t number : NUMBERS)
    {
        for (std::int32_t length : NUMBERS)
        {
            for (std::int32_t direction : {1, -1})
            {
                SCOPED_TRACE(testing::Message() << number << " " << length << " " << direction);
                VAprinfoKmRecord km;
                km.km = 3;
                km.base = 2000;
                km.BuildPicketsFromLengths({{number, length}}, direction, VKmAnchor::AtBegin);
                // A picket without length is not stored, so the checks of its values are skipped.
                if (length == 0)
                {
                    EXPECT_TRUE(km.pk.empty());
                    continue;
                }
                ASSERT_EQ(km.pk.size(), 1u);
                // The expected values are computed in double, because -1 * LEAST and LEAST - 1
                // both leave the 32-bit range. For number 5 the kilometre starts at metre (5 - 1)
                // * 100 = 400.
                EXPECT_EQ(km.pk[0].len, static_cast<float>(static_cast<double>(direction) * length));
                EXPECT_EQ(km.start_m, static_cast<float>((static_cast<double>(number) - 1) * 100));
            }
        }
    }
}

TEST(AprinfoOutsideNumbers, PicketsOfKilometresNumberedFarApart)
{
    VAprinfo a;
    a.absCoordBase = 0;
    a.absCoordEnd = 2000;
    // The two kilometres adjoin in coordinates while their numbers span the whole 32-bit range, so
    // a walk over the numbers between them would take billions of steps.
    for (auto [number, base] : {std::pair{LEAST, 0.0}, {GREATEST, 1000.0}})
    {
        VAprinfoKmRecord km;
        km.km = number;
        km.base = base;
        km.end = base + 1000;
        km.len = 1000;
        km.BuildPickets();
        a.kmList.Add(km);
    }
    // Only the two listed kilometres have pickets, whatever the numbers between them.
    const std::vector<VPicket> pickets = a.GetPickets(0, 2000, VSelectClip::Keep);
    // Each kilometre of 1000 m has ten pickets of 100 m, so two give twenty.
    ASSERT_EQ(pickets.size(), 20u);
    EXPECT_EQ(pickets.front().km, LEAST);
    EXPECT_EQ(pickets.back().km, GREATEST);
}

TEST(AprinfoOutsideNumbers, CountsOfAnyNumberReadWhatTheBlockHolds)
{
    for (std::int32_t count : NUMBERS)
    {
        SCOPED_TRACE(count);
        // One norm record follows the count: a negative count reads none, a count above one runs out of data.
        VLegacyBytes b = BlockWithKilometres();
        b.Put(WIDTH_NORMS).Put(count).Put<double>(0).Put<double>(5000).Put<std::int32_t>(1530);
        b.Put(LIST_END);
        VAprinfo a;
        const bool read = b.Read(a);
        // With a count of 5, for example, the first record is read and the block ends before the
        // second is complete, so the read must fail with this message.
        if (count > 1)
        {
            EXPECT_FALSE(read);
            EXPECT_EQ(a.message, L"Неожиданный конец блока");
            continue;
        }
        // The record that a count of 0 or less leaves unread is taken for the next list code, which no list has.
        EXPECT_EQ(read, count == 1);
        if (read)
        {
            // The single record spans the whole block, so its norm of 1530 holds at coordinate
            // 100.
            EXPECT_EQ(a.GetStraightWidthNorm(100), 1530);
        }
    }
}

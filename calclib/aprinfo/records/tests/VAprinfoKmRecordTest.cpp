/*
 * Pins down how a kilometre record maps between metre marks, absolute coordinates and pickets.
 * MakeKm gives a record whose pickets are still to be made; the tests build them with BuildPickets
 * or BuildPicketsFromLengths, or fill pk by hand. In the coordinate tests start_m is the lowest
 * metre mark in both directions, and the sign of len gives the direction: with a negative len the
 * metres count down as the absolute coordinate grows.
 */
#include "calclib/aprinfo/records/VAprinfoKmRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

VAprinfoKmRecord MakeKm(double base, double end, float start_m, float len)
{
    VAprinfoKmRecord km;
    km.km = 12;
    km.base = base;
    km.end = end;
    km.start_m = start_m;
    km.len = len;
    return km;
}

struct PicketCase
{
    float start_m;
    float len;
    std::vector<std::int32_t> numbers; // along the absolute coordinate
    std::vector<float> lengths;
    std::vector<float> starts;
};

} // namespace

TEST(KmRecord, BuildPicketsFollowsTheHundredMetreGrid)
{
    // Grid marks lie at metres 1, 101, 201 and so on. From mark 1, 930 m leave a tail of 30 m,
    // which joins picket 9 and makes it 130; 1070 m leave 70 m, which become picket 11. From mark
    // 60, the 41 m before mark 101 go to picket 2: 100 + 41 = 141, while its start_m stays 101.
    const std::vector<PicketCase> cases = {
        {1,
         1000,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
         {1, 101, 201, 301, 401, 501, 601, 701, 801, 901}},
        {1,
         930,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {100, 100, 100, 100, 100, 100, 100, 100, 130},
         {1, 101, 201, 301, 401, 501, 601, 701, 801}},
        {1,
         1070,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 70},
         {1, 101, 201, 301, 401, 501, 601, 701, 801, 901, 1001}},
        {60,
         940,
         {2, 3, 4, 5, 6, 7, 8, 9, 10},
         {141, 100, 100, 100, 100, 100, 100, 100, 99},
         {101, 201, 301, 401, 501, 601, 701, 801, 901}},
        {1,
         -1000,
         {10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
         {-100, -100, -100, -100, -100, -100, -100, -100, -100, -100},
         {901, 801, 701, 601, 501, 401, 301, 201, 101, 1}},
        {1, 0, {}, {}, {}},
        {500, 0, {5}, {0}, {500}},
    };
    for (const PicketCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "start_m " << c.start_m << " len " << c.len);
        VAprinfoKmRecord km = MakeKm(5000, 5000 + std::fabs(c.len), c.start_m, c.len);
        km.BuildPickets();
        ASSERT_EQ(km.pk.size(), c.numbers.size());
        // Pickets must follow one another from base without gaps. fabs is needed because reversed
        // lengths are negative while the coordinates still grow.
        double running = 5000;
        for (std::size_t i = 0; i < km.pk.size(); ++i)
        {
            EXPECT_EQ(km.pk[i].pk, c.numbers[i]);
            EXPECT_EQ(km.pk[i].km, 12);
            EXPECT_FLOAT_EQ(km.pk[i].len, c.lengths[i]);
            EXPECT_FLOAT_EQ(km.pk[i].start_m, c.starts[i]);
            EXPECT_DOUBLE_EQ(km.pk[i].base, running);
            running += std::fabs(c.lengths[i]);
            EXPECT_DOUBLE_EQ(km.pk[i].end, running);
            EXPECT_EQ(km.pk[i].classId, 0u);
        }
    }
}

TEST(KmRecord, WayCoordIsClampedToTheKilometre)
{
    const VAprinfoKmRecord forward = MakeKm(5000, 6000, 1, 1000);
    EXPECT_FLOAT_EQ(forward.GetWayCoord(5500).m, 501);
    EXPECT_FLOAT_EQ(forward.GetWayCoord(4000).m, 1);
    EXPECT_FLOAT_EQ(forward.GetWayCoord(7000).m, 1001);
    EXPECT_EQ(forward.GetWayCoord(7000).km, 12);

    const VAprinfoKmRecord reverse = MakeKm(5000, 6000, 1, -1000);
    // Metres are counted back from end here: 1 + (6000 - 5500) = 501. A coordinate below base is
    // held at base, giving 1 + 1000.
    EXPECT_FLOAT_EQ(reverse.GetWayCoord(5500).m, 501);
    EXPECT_FLOAT_EQ(reverse.GetWayCoord(4000).m, 1001);
    EXPECT_FLOAT_EQ(reverse.GetWayCoord(7000).m, 1);
}

TEST(KmRecord, AbsCoordOfAMetreClampsUnlessAskedNotTo)
{
    const VAprinfoKmRecord forward = MakeKm(5000, 6000, 1, 1000);
    EXPECT_DOUBLE_EQ(forward.GetAbsCoord(0), 5000);
    // 5000 + (0 - 1) = 4999, where the clamped call stops at base.
    EXPECT_DOUBLE_EQ(forward.GetAbsCoord(0, VAprinfoKmRecord::VClamp::Unclamped), 4999);
    EXPECT_DOUBLE_EQ(forward.GetAbsCoord(2000), 6000);
    EXPECT_DOUBLE_EQ(forward.GetAbsCoord(501), 5500);
    const VAprinfoKmRecord reverse = MakeKm(5000, 6000, 1, -1000);
    EXPECT_DOUBLE_EQ(reverse.GetAbsCoord(0), 6000);
    EXPECT_DOUBLE_EQ(reverse.GetAbsCoord(2000), 5000);
    EXPECT_DOUBLE_EQ(reverse.GetAbsCoord(101), 5900);
    // The closing mark, 1 + 1000, still belongs to the kilometre.
    EXPECT_TRUE(forward.ContainsMetre(1001));
    EXPECT_FALSE(forward.ContainsMetre(1001.5f));
}

TEST(KmRecord, PicketsFromLengthsAnchorAtEitherEnd)
{
    const std::map<std::int32_t, std::int32_t> lengths{{1, 100}, {2, 100}, {3, 50}};

    VAprinfoKmRecord atBegin = MakeKm(5000, 0, 0, 0);
    // AtBegin keeps base and derives end: 5000 + 250 = 5250.
    atBegin.BuildPicketsFromLengths(lengths, 1, VKmAnchor::AtBegin);
    EXPECT_FLOAT_EQ(atBegin.start_m, 0);
    EXPECT_FLOAT_EQ(atBegin.len, 250);
    EXPECT_DOUBLE_EQ(atBegin.end, 5250);
    ASSERT_EQ(atBegin.pk.size(), 3u);
    EXPECT_DOUBLE_EQ(atBegin.pk[2].base, 5200);
    EXPECT_DOUBLE_EQ(atBegin.pk[2].end, 5250);
    EXPECT_FLOAT_EQ(atBegin.pk[1].start_m, 100);
    EXPECT_FLOAT_EQ(atBegin.pk[2].start_m, 200);

    VAprinfoKmRecord atEnd = MakeKm(0, 7000, 0, 0);
    // AtEnd keeps end and derives base: 7000 - 250 = 6750. Direction -1 also reverses the order,
    // so picket 3 with its 50 m comes first, from 6750 to 6800.
    atEnd.BuildPicketsFromLengths(lengths, -1, VKmAnchor::AtEnd);
    EXPECT_FLOAT_EQ(atEnd.len, -250);
    EXPECT_DOUBLE_EQ(atEnd.base, 6750);
    ASSERT_EQ(atEnd.pk.size(), 3u);
    EXPECT_EQ(atEnd.pk[0].pk, 3);
    EXPECT_DOUBLE_EQ(atEnd.pk[0].base, 6750);
    EXPECT_DOUBLE_EQ(atEnd.pk[0].end, 6800);
    EXPECT_EQ(atEnd.pk[2].pk, 1);
    EXPECT_DOUBLE_EQ(atEnd.pk[2].end, 7000);

    VAprinfoKmRecord empty = MakeKm(0, 7000, 5, 0);
    // Without any length the record shrinks to its anchor, and start_m goes from 5 back to 0.
    empty.BuildPicketsFromLengths({{1, 0}, {2, 0}}, 1, VKmAnchor::AtEnd);
    EXPECT_TRUE(empty.pk.empty());
    EXPECT_FLOAT_EQ(empty.start_m, 0);
    EXPECT_DOUBLE_EQ(empty.base, 7000);
}

TEST(KmRecord, PicketInfosSkipEmptyPicketsAndCarryWayCoordinates)
{
    VAprinfoKmRecord km = MakeKm(5000, 6000, 1, 1000);
    km.BuildPickets();
    // Empties picket 4, so nine infos remain and index 3 holds picket 5, from mark 401 to 501.
    km.pk[3].len = 0;
    const std::vector<VPicketInfo> infos = km.GetPicketInfos();
    ASSERT_EQ(infos.size(), 9u);
    EXPECT_EQ(infos[0].size, 52u);
    EXPECT_EQ(infos[0].section.size, 20);
    EXPECT_EQ(infos[3].pk, 5);
    EXPECT_FLOAT_EQ(infos[3].section.start.m, 401);
    EXPECT_FLOAT_EQ(infos[3].section.end.m, 501);
}

TEST(KmRecord, StandardKilometreHasTenPicketsInItsDirection)
{
    VAprinfoKmRecord km = MakeKm(0, 1000, 0, 1000);
    km.pk.clear();
    for (int i = 0; i < 10; ++i)
    {
        VAprinfoPkRecord picket;
        picket.pk = i + 1;
        picket.len = 100;
        km.pk.push_back(picket);
    }
    EXPECT_TRUE(km.IsStandard());
    // Even 0.01 short of 100 rules the kilometre out.
    km.pk[4].len = 99.99f;
    EXPECT_FALSE(km.IsStandard());
    km.pk[4].len = 100;
    km.len = -1000;
    for (auto& picket : km.pk)
        picket.len = -100;
    EXPECT_FALSE(km.IsStandard()); // reversed but counting upward
    for (int i = 0; i < 10; ++i)
        km.pk[i].pk = 10 - i;
    EXPECT_TRUE(km.IsStandard());
}

TEST(KmRecord, LengthsFromDamagedDataGiveBoundedPickets)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    struct Case
    {
        float start_m;
        float len;
        std::size_t most;
    };
    // The last number is an upper bound, so 0 demands no pickets. Near 1e9 neighbouring floats are
    // 64 apart, too coarse for exact hundred-metre marks, so that case only limits the count to
    // 10.
    for (const Case& c : std::vector<Case>{{1, nan, 0}, {nan, 1000, 0}, {1, huge, VAprinfoKmRecord::MAX_PICKETS},
                                           {1, -huge, VAprinfoKmRecord::MAX_PICKETS}, {huge, 1000, 0},
                                           {1e9f, 1000, 10}})
    {
        SCOPED_TRACE(testing::Message() << c.start_m << " " << c.len);
        VAprinfoKmRecord km = MakeKm(0, 1000, c.start_m, c.len);
        km.BuildPickets();
        EXPECT_LE(km.pk.size(), c.most);
    }
}

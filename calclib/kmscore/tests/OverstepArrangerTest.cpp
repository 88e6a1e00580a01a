/*
 * Feeds oversteps and then travel positions to the rising and falling arrangers and checks what
 * each releases, in what order and when. Put with an overstep queues it, Put with a number moves
 * the current position, and Ready collects what has become available.
 */
#include <gtest/gtest.h>

#include <vector>

#include "calclib/kmscore/VOverstepArranger.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
VBasicOverstepPtr At(double coord)
{
    return MakeTestOverstep(coord - 1, coord + 1, 10, 2);
}

// Stops when HasData turns false, so oversteps still held back stay in the arranger for later
// checks.
template <typename Arranger> std::vector<VBasicOverstepPtr> Ready(Arranger& arranger)
{
    std::vector<VBasicOverstepPtr> out;
    while (arranger.HasData())
    {
        out.push_back(arranger.Front());
        arranger.Pop();
    }
    return out;
}
} // namespace

TEST(OverstepArranger, ReleasesInTheOrderOfTravelOnce150MetresBehind)
{
    VOverstepArrangerRising arranger;
    const auto a = At(300), b = At(100), c = At(200), d = At(100);
    for (const auto& overstep : {a, b, c, d})
        arranger.Put(overstep);
    // The centres at 100 are exactly 150 behind here, and nothing may come out yet.
    arranger.Put(250.0);
    EXPECT_TRUE(Ready(arranger).empty());
    arranger.Put(340.0);
    // Equal coordinates keep their arrival order.
    EXPECT_EQ(Ready(arranger), (std::vector<VBasicOverstepPtr>{b, d}));
    // 360 - 200 = 160 frees c, while a is just 60 behind.
    arranger.Put(360.0);
    EXPECT_EQ(Ready(arranger), (std::vector<VBasicOverstepPtr>{c}));
    EXPECT_FALSE(arranger.IsEmpty());
    // Pop also removes an overstep that HasData does not yet offer.
    arranger.Pop();
    EXPECT_TRUE(arranger.IsEmpty());
}

TEST(OverstepArranger, FallingCoordinatesReleaseTheLargestFirst)
{
    VOverstepArrangerFalling arranger;
    const auto a = At(900), b = At(950), c = At(700);
    for (const auto& overstep : {a, b, c})
        arranger.Put(overstep);
    // 950 and 900 lie 230 and 180 behind; 700 is still ahead.
    arranger.Put(720.0);
    EXPECT_EQ(Ready(arranger), (std::vector<VBasicOverstepPtr>{b, a}));
    // Within 150 m of the current coordinate an overstep waits for the end of data.
    EXPECT_FALSE(arranger.HasData());
    EXPECT_FALSE(arranger.IsEmpty());
}

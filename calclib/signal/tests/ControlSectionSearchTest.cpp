#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/signal/VControlSectionSearch.h"

namespace
{

double CoordOf(std::uint64_t i)
{
    return 500 + 0.25 * static_cast<double>(i);
}

bool In(double x, double a, double b)
{
    return x >= a - 1e-9 && x <= b + 1e-9;
}

// WIDTH and LEVEL are loaded; reading any other parameter is a fault of the search.
VControlSectionRide Ride()
{
    VControlSectionRide ride;
    ride.count = 401; // 500 .. 600 m
    ride.isLoaded = [](std::int32_t code) { return code == PRM_WIDTH || code == PRM_LEVEL; };
    ride.pointAt = [](std::int32_t code, std::uint64_t i)
    {
        if (code != PRM_WIDTH && code != PRM_LEVEL)
            throw std::logic_error("a parameter that is not loaded was read");
        const double x = CoordOf(i);
        VPoint point;
        point.InitFlagged(x, code == PRM_WIDTH ? (x < 550 ? 1522.0 : 1526.0) : 10.0, 0);
        return point;
    };
    // Gauge sections on [510, 520] and from 580 m to the end; a level section on [530, 540].
    ride.inSection = [](std::int32_t kind, double x)
    { return (kind == 1 && (In(x, 510, 520) || x >= 580)) || (kind == 0 && In(x, 530, 540)); };
    return ride;
}

} // namespace

TEST(ControlSectionSearch, SectionsOfTheLoadedParametersInOrderOfTravel)
{
    VFixedSituation situation;
    std::vector<VControlSectionFeed> feeds = MakeControlSectionFeeds(PRM_WIDTH);
    ASSERT_EQ(feeds.size(), 17u);
    VOverstepList list;
    ASSERT_TRUE(LoadControlSectionOversteps(list, feeds, Ride(), situation));
    // The chosen gauge and WIDTH itself on the first section, the level, then the gauge section that reaches
    // the end of the ride.
    const std::vector<std::int32_t> kinds{29, 44, 10036, 10037, 30, 45, 29, 44, 10036, 10037};
    ASSERT_EQ(list.GetCount(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(list.GetItem(i)->GetTypeCode(), kinds[i]) << i;
    EXPECT_DOUBLE_EQ(list.GetItem(0)->GetStart(), 510);
    EXPECT_DOUBLE_EQ(list.GetItem(0)->GetEnd(), 520);
    EXPECT_DOUBLE_EQ(list.GetItem(0)->GetValue(), 1522);
    EXPECT_DOUBLE_EQ(list.GetItem(4)->GetValue(), 10);
    EXPECT_DOUBLE_EQ(list.GetItem(6)->GetStart(), 580);
    EXPECT_DOUBLE_EQ(list.GetItem(6)->GetEnd(), 600);
    EXPECT_DOUBLE_EQ(list.GetItem(6)->GetValue(), 1526);

    // Loaded lists are not searched again.
    ASSERT_TRUE(LoadControlSectionOversteps(list, feeds, Ride(), situation));
    EXPECT_EQ(list.GetCount(), kinds.size());
}

TEST(ControlSectionSearch, AccumulatorEvaluatesTwoKindsOverItsPoints)
{
    VFixedSituation situation;
    ControlSectionAccumulator accumulator(PRM_LEVEL, 30, 45);
    EXPECT_FALSE(accumulator.HasPoints());
    EXPECT_TRUE(accumulator.Evaluate(situation).empty());
    for (double v : {3.0, -3.0, 3.0, -3.0})
    {
        VPoint point;
        point.InitFlagged(100 + v, v, 0);
        accumulator.Put(point);
    }
    const std::vector<VBasicOverstepPtr> oversteps = accumulator.Evaluate(situation);
    ASSERT_EQ(oversteps.size(), 2u);
    EXPECT_DOUBLE_EQ(oversteps[0]->GetValue(), 0); // the mean
    EXPECT_DOUBLE_EQ(oversteps[1]->GetValue(), 3); // the deviation
    accumulator.Clear();
    EXPECT_FALSE(accumulator.HasPoints());
    // A norm code without check-section nominal values is refused.
    EXPECT_ANY_THROW(ControlSectionAccumulator(PRM_WIDTH + 1000, 1, 2));
}

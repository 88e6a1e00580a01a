// The order an extremum's maker keeps for its points is the order of those points, as the coordinates rise,
// fall, stand still, turn back or are undefined on the way.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "calclib/signal/VFindExtremum.h"

TEST(ExtremumOrder, KeptOrderIsTheOrderOfThePoints)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<double> coords;
    };
    std::vector<double> rising;
    std::vector<double> falling;
    std::vector<double> turning;
    std::vector<double> undefined;
    for (int i = 0; i < 200; ++i)
    {
        // Integer division gives neighbouring points the same coordinate: i = 6 and i = 7 both
        // land on 0.75.
        rising.push_back(0.25 * (i / 2));
        falling.push_back(-0.25 * i);
        // Climbs to 20 at i = 80, then retraces the same coordinates: i = 79 and i = 81 are both
        // at 19.75.
        turning.push_back(i < 80 ? 0.25 * i : 40 - 0.25 * i);
        undefined.push_back(i == 70 ? nan : 0.25 * i);
    }
    for (const Case& c :
         std::vector<Case>{{"rising", rising}, {"falling", falling}, {"turning", turning}, {"undefined", undefined}})
    {
        SCOPED_TRACE(c.name);
        VFindExtremum finder(1, 10);
        std::vector<VExtremumPtr> found;
        for (std::size_t i = 0; i < c.coords.size(); ++i)
        {
            VPoint point;
            // The sine turns about every 9.4 points, so 200 points offer some twenty peaks and
            // troughs.
            point.Init(c.coords[i], std::sin(static_cast<double>(i) / 3));
            finder.Put(point);
            // Draining after each Put collects extremums while the finder is still taking points,
            // so their order is checked as built mid-stream.
            for (; finder.HasData(); finder.Pop())
                found.push_back(finder.Front());
        }
        finder.Clear();
        finder.Flush();
        for (; !finder.IsEmpty(); finder.Pop())
            found.push_back(finder.Front());
        // Without this, a finder that gave out nothing would pass, since the loop below would
        // check nothing.
        ASSERT_GT(found.size(), 5u);
        for (const VExtremumPtr& extremum : found)
        {
            ASSERT_TRUE(extremum->pointsOrder.has_value());
            // The expected order is worked out afresh from the extremum's own points.
            EXPECT_EQ(*extremum->pointsOrder, PointDequeCoordOrder(extremum->points)) << extremum->point.coord;
        }
    }
}

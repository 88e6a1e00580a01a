// Waves made one after another with the hint of the last stretch take the same points as waves made alone,
// whether the next ends lie near the last, far from them or off the source.

#include <gtest/gtest.h>

#include <vector>

#include "calclib/signal/VWave.h"

TEST(WaveStretchHint, HintedWavesTakeThePointsOfWavesMadeAlone)
{
    for (const double step : {0.25, -0.25})
    {
        SCOPED_TRACE(step);
        std::vector<VPoint> points(400);
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i].Init(step * static_cast<double>(i / 3 * 3), static_cast<double>(i));
        const VPointSpan source(points);
        const std::int32_t order = PointDequeCoordOrder(source);
        VStretchHint hint;
        // Near the last ends, a jump, ends the other way round, a stretch beyond the source.
        const std::vector<std::pair<double, double>> ends{{10, 20}, {9, 20},   {8.5, 19}, {60, 90}, {20, 2},
                                                          {-5, 3},  {95, 120}, {30, 30},  {29, 31}};
        for (const auto& [x1, x2] : ends)
        {
            VPoint a;
            a.Init(step > 0 ? x1 : -x1, 1);
            VPoint b;
            b.Init(step > 0 ? x2 : -x2, 2);
            const VWavePtr alone = MakeWave(a, b, source, order);
            const VWavePtr hinted = MakeWave(a, b, source, order, hint);
            ASSERT_EQ(hinted->points.size(), alone->points.size()) << x1 << " " << x2;
            EXPECT_EQ(hinted->points.begin(), alone->points.begin());
        }
    }
}

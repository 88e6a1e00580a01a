#include <gtest/gtest.h>

#include <vector>

#include "calclib/signal/VOtvodCalculator.h"
#include "calclib/signal/VWave.h"

namespace
{

VPoint At(double coord, double value, std::uint8_t corrupt = 0, std::uint8_t sideway = 0)
{
    VPoint point;
    point.InitFlagged(coord, value, corrupt);
    point.sideway = sideway;
    return point;
}

// Points at the given coordinates with value = coordinate.
VPointSequence Line(const std::vector<double>& coords)
{
    VPointSequence points;
    for (double x : coords)
        points.push_back(At(x, x));
    return points;
}

VWave Wave(double x1, double y1, double x2, double y2, VPointSequence points)
{
    VWave wave;
    wave.first = At(x1, y1);
    wave.second = At(x2, y2);
    wave.points = std::move(points);
    return wave;
}

} // namespace

TEST(Wave, MeasuresAgainstLines)
{
    const VWave wave = Wave(10, 2, 14, 10, {});
    EXPECT_EQ(wave.Length(), 4);
    EXPECT_EQ(wave.Height(), 8);
    EXPECT_EQ(wave.MidCoord(), 12);
    EXPECT_EQ(wave.Range(), zel::interval<double>(10, 14, true, true));
    EXPECT_EQ(wave.Slope(), 2);
    const VLineEquation one = HorizontalLine(1);
    const VLineEquation two = HorizontalLine(2);
    EXPECT_DOUBLE_EQ(wave.SlopeAboveLines(one, two), 9.0 / 4);
    EXPECT_DOUBLE_EQ(wave.HeightAboveLines(one, two), 7);
    EXPECT_DOUBLE_EQ(wave.HeightAboveLine(one), 8);
    // Against the rising line y = x the wave is level.
    EXPECT_DOUBLE_EQ(wave.HeightAboveLine(LineByTwoPoints({0, 0}, {1, 1})), 4);
    const VWave point = Wave(5, 1, 5, 3, {});
    EXPECT_EQ(point.Slope(), 0);
    EXPECT_EQ(point.SlopeAboveLines(one, two), 0);
}

TEST(Wave, CoverageMiddleAndFlatness)
{
    struct Case
    {
        std::vector<double> coords;
        bool covered;
        double middle;
    };
    const std::vector<Case> cases{
        {{9, 10, 11, 12, 13, 14, 15}, true, 12},
        {{15, 14, 13, 12, 11, 10}, true, 12},
        {{11, 12, 13, 14, 15}, false, 12},
        // 11 and 13 lie at equal distance from the middle: the earlier one.
        {{9, 11, 13, 15}, true, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.coords.size());
        const VWave wave = Wave(10, 0, 14, 0, Line(c.coords));
        EXPECT_EQ(wave.IsCovered(), c.covered);
        EXPECT_EQ(wave.MiddlePoint().coord, c.middle);
    }
    EXPECT_FALSE(Wave(10, 0, 14, 0, {}).IsCovered());
    EXPECT_TRUE(Wave(10, 0, 14, 0, {}).AllValid());
    EXPECT_FALSE(Wave(10, 0, 14, 0, {At(12, 0, 0, 1)}).AllValid());

    // Values 11, 12, 13 within 1 m of the middle spread by 2.
    const VWave flat = Wave(10, 0, 14, 0, Line({9, 10, 11, 12, 13, 14, 15}));
    EXPECT_FALSE(flat.IsFlatAtMiddle(2, 2));
    EXPECT_TRUE(flat.IsFlatAtMiddle(2, 2.01));
    // No point within the window: flat for any positive threshold.
    const VWave sparse = Wave(10, 0, 14, 0, Line({9, 11, 13, 15}));
    EXPECT_TRUE(sparse.IsFlatAtMiddle(0.5, 1e-9));
    EXPECT_FALSE(sparse.IsFlatAtMiddle(0.5, 0));
    EXPECT_FALSE(Wave(10, 0, 14, 0, {}).IsFlatAtMiddle(100, 100));
}

TEST(Wave, SplitEndsMeasuresInwardFromBothEnds)
{
    // Towards decreasing coordinates: the head ends near 13, the tail starts near 11.
    const VWave falling = Wave(14, 5, 10, -5, Line({16, 15, 14, 13, 12, 11, 10, 9, 8}));
    const auto [head, tail] = falling.SplitEnds(1);
    EXPECT_EQ(head->first.coord, 14);
    EXPECT_EQ(head->second.coord, 13);
    EXPECT_EQ(tail->first.coord, 11);
    EXPECT_EQ(tail->second.coord, 10);
    EXPECT_EQ(head->points.front().coord, 15);
    EXPECT_EQ(head->points.back().coord, 12);

    const VWave rising = Wave(10, -5, 14, 5, Line({8, 9, 10, 11, 12, 13, 14, 15, 16}));
    const auto [up, down] = rising.SplitEnds(1.5);
    // 11.5 is as near 11 as 12: the earlier point.
    EXPECT_EQ(up->second.coord, 11);
    EXPECT_EQ(down->first.coord, 12);
}

TEST(SymmetricBase, CalculatorsPickThePointsNearestHalfTheBase)
{
    // Base 4: the ahead arm runs 0, 1, 2, 3 from the centre, the behind arm -3, -2, -1, 0 up to it; the
    // points 2 m away are ahead[2] and behind[1].
    VPointSequence ahead{At(0, 5), At(1, -3), At(2, 4), At(3, 0, 1)};
    ahead[0].dpp = 17;
    VPointSequence behind{At(-3, 0, 1), At(-2, 2.5), At(-1, 6), At(0, 5)};
    VPointSequence out;
    VAbsMinCalculator()(4, ahead, behind, out);
    VOtvodCalculator()(4, ahead, behind, out);
    ASSERT_EQ(out.size(), 2u);
    // The corrupt points beyond the chosen ones are outside both windows.
    EXPECT_EQ(out[0].value, 2.5);
    EXPECT_EQ(out[0].corrupt, 0);
    EXPECT_EQ(out[0].dpp, 17);
    EXPECT_EQ(out[0].coord, 0);
    EXPECT_DOUBLE_EQ(out[1].value, (4 - 2.5) / 4);
    EXPECT_EQ(out[1].corrupt, 0);

    // Equal magnitudes: the ahead value wins. A corrupt chosen point flags the minimum but not the ramp; a
    // side-track point between them flags both.
    behind[1].value = 3;
    ahead[2].corrupt = 1;
    behind[2].sideway = 1;
    out.clear();
    VAbsMinCalculator()(4, ahead, behind, out);
    VOtvodCalculator()(4, ahead, behind, out);
    EXPECT_EQ(out[0].value, -3);
    EXPECT_EQ(out[0].corrupt, 1);
    EXPECT_EQ(out[0].sideway, 1);
    EXPECT_EQ(out[1].corrupt, 0);
    EXPECT_EQ(out[1].sideway, 1);
}

TEST(SymmetricBase, TiesPickTheEarlierAheadAndTheLaterBehind)
{
    // Half the base is 2: 1 and 3 miss it equally on both arms.
    const VArmIndices indices = NearestHalfBase(4, Line({0, 1, 3}), Line({-3, -1, 0}));
    EXPECT_EQ(indices.ahead, 1u);
    EXPECT_EQ(indices.behind, 1u);
    VPointSequence out;
    VOtvodCalculator()(4, Line({0, 1, 3}), Line({-3, -1, 0}), out);
    EXPECT_DOUBLE_EQ(out[0].value, 1);
}

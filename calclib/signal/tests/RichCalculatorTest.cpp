// The rich of both rails recomputed on the symmetric chord.

#include <gtest/gtest.h>

#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/signal/VRichCalculator.h"

namespace
{
// A step exact in binary, so the 10 m half-chords fall on frames exactly.
constexpr double STEP = 0.25;
// On a circle of radius R the versine of a chord with arms a and b is a·b / (2R).
constexpr double RADIUS = 1000;
// 71.34 / 2000 m, that is 35.67 mm.
constexpr double MEASURED = 17.4 * 4.1 / (2 * RADIUS) * 1000;   // mm on the car's chord
// 100 / 2000 m, that is 50 mm; the distance from 35.67 shows whether a result was really converted
// to the new chord.
constexpr double SYMMETRIC = 10.0 * 10.0 / (2 * RADIUS) * 1000; // mm on 10 m + 10 m

// One corrupt flag serves both rails, and so does the one curvature.
VKespParameterPtr MakeFrame(double x, float richLeft, float richRight, bool corrupt = false, float curv = 0,
                            float orientation = 1)
{
    auto frame = std::make_shared<VKespParameter>();
    frame->absCoord = x;
    frame->carOrientation = orientation;
    frame->Slot(PRM_RICH_LEFT).value = richLeft;
    frame->Slot(PRM_RICH_LEFT).corrupt = corrupt;
    frame->Slot(PRM_RICH_RIGHT).value = richRight;
    frame->Slot(PRM_RICH_RIGHT).corrupt = corrupt;
    frame->Slot(PRM_CURV).value = curv;
    return frame;
}

// Runs frames through a calculator to the end of data; the frames in the order they left.
std::vector<VKespParameterPtr> RunToEnd(VRichCalculator& calculator, const std::vector<VKespParameterPtr>& frames)
{
    // Frames are taken as soon as they are ready, as in a running stream; the rest come out after
    // Flush. The returned pointers keep the frames alive after the calculator is gone.
    std::vector<VKespParameterPtr> out;
    for (const auto& frame : frames)
    {
        calculator.Put(frame);
        while (calculator.HasData())
        {
            out.push_back(calculator.Front());
            calculator.Pop();
        }
    }
    calculator.Clear();
    calculator.Flush();
    while (!calculator.IsEmpty())
    {
        out.push_back(calculator.Front());
        calculator.Pop();
    }
    return out;
}

// The length is inclusive, so 1500 m gives 6001 frames and 0 m gives one. Via curvature the riches
// are 99 and corrupt, far from 35.67, so using them by mistake would show in the result.
std::vector<VKespParameterPtr> Circle(double length, bool viaCurvature = false, float orientation = 1)
{
    std::vector<VKespParameterPtr> frames;
    // Curvature is 50000 / R, here 50.
    const float curv = static_cast<float>(50000 / RADIUS);
    for (int i = 0; i * STEP <= length; ++i)
        frames.push_back(viaCurvature ? MakeFrame(i * STEP, 99, 99, true, curv, orientation)
                                      : MakeFrame(i * STEP, static_cast<float>(MEASURED), static_cast<float>(-MEASURED),
                                                  false, 0, orientation));
    return frames;
}

TEST(RichConversions, AreInverse)
{
    EXPECT_NEAR(CurvFromRich(RichFromCurv(50, 17.4, 4.1), 17.4, 4.1), 50, 1e-12);
    // Ties the curvature unit to the geometry: 50 on these arms has to be the 35.67 mm of the
    // circle.
    EXPECT_NEAR(RichFromCurv(50000 / RADIUS, 17.4, 4.1), MEASURED, 1e-9);
}

TEST(RichCalculator, CircleGivesTheSymmetricVersineAndKeepsTheOrder)
{
    const auto frames = Circle(1500);
    VRichCalculator calculator;
    const auto out = RunToEnd(calculator, frames);
    ASSERT_EQ(out.size(), frames.size());
    // The W of the calculator: the longer arm plus 10 m.
    const double margin = 17.4 + 10;
    std::size_t measured = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        ASSERT_EQ(out[i], frames[i]);
        const double x = out[i]->absCoord;
        const VConstValueChecker& left = out[i]->Slot(PRM_RICH_LEFT);
        const VConstValueChecker& right = out[i]->Slot(PRM_RICH_RIGHT);
        // Results need 2 · 27.4 + 1 = 55.8 m to both ends, so on the 0.25 m grid they run from 56
        // m to 1444 m. The 1e-9 absorbs rounding at the limits.
        if (x < 2 * margin + 1 - 1e-9 || x > 1500 - 2 * margin - 1 + 1e-9)
        {
            SCOPED_TRACE(x);
            EXPECT_TRUE(left.corrupt);
            EXPECT_EQ(left.value, 0.0f);
            EXPECT_TRUE(right.corrupt);
            continue;
        }
        ++measured;
        ASSERT_FALSE(left.corrupt) << x;
        EXPECT_NEAR(left.value, SYMMETRIC, 0.2) << x;
        EXPECT_NEAR(right.value, -SYMMETRIC, 0.2) << x;
    }
    // 5553 of the 6001 frames are expected to be measured, about 92.5 %.
    EXPECT_GT(measured, out.size() * 9 / 10);
    // More than one window is needed for the check to cover the seams between them.
    EXPECT_GT(calculator.GetComputationCount(), 1u);
    EXPECT_LE(calculator.GetMaxIterations(), 30u);
}

TEST(RichCalculator, StraightTrackConvergesAtTheFirstIteration)
{
    std::vector<VKespParameterPtr> frames;
    for (int i = 0; i * STEP <= 600; ++i)
        frames.push_back(MakeFrame(i * STEP, 0, 0));
    VRichCalculator calculator;
    const auto out = RunToEnd(calculator, frames);
    const VKespParameter& middle = *out[out.size() / 2];
    EXPECT_FALSE(middle.Slot(PRM_RICH_LEFT).corrupt);
    EXPECT_NEAR(middle.Slot(PRM_RICH_LEFT).value, 0, 1e-9);
    // The integrated line already has zero versines, so the first pass finds no error and the
    // iteration ends there.
    EXPECT_EQ(calculator.GetMinIterations(), 1u);
    EXPECT_EQ(calculator.GetMaxIterations(), 1u);
    EXPECT_EQ(calculator.GetMedianIterations(), 1.0);
}

TEST(RichCalculator, CorruptRichIsTakenFromCurvature)
{
    const auto out = []
    {
        VRichCalculator calculator;
        return RunToEnd(calculator, Circle(400, true));
    }();
    const VKespParameter& middle = *out[out.size() / 2];
    EXPECT_FALSE(middle.Slot(PRM_RICH_LEFT).corrupt);
    EXPECT_NEAR(middle.Slot(PRM_RICH_LEFT).value, SYMMETRIC, 0.2);
    // Positive here, unlike the circle given by riches, because both rails take the sign of the
    // one curvature.
    EXPECT_NEAR(middle.Slot(PRM_RICH_RIGHT).value, SYMMETRIC, 0.2);
}

// Reversing swaps the arms, but a·b / (2R) is the same either way, so neither the size nor the
// sign of the result may change.
TEST(RichCalculator, ReverseOrientationKeepsACircle)
{
    VRichCalculator calculator;
    const auto out = RunToEnd(calculator, Circle(400, false, -1));
    EXPECT_NEAR(out[out.size() / 2]->Slot(PRM_RICH_LEFT).value, SYMMETRIC, 0.2);
}

TEST(RichCalculator, ShortRidesLeaveEveryFrameCorrupt)
{
    struct Case
    {
        double length;
        std::uint64_t computations;
    };
    // Up to 2·W (54.8 m) nothing is computed; below about 4·W + 2 m nothing is far enough from both ends.
    for (const Case c : {Case{50, 0}, Case{100, 1}, Case{0, 0}})
    {
        SCOPED_TRACE(c.length);
        VRichCalculator calculator;
        const auto frames = Circle(c.length);
        const auto out = RunToEnd(calculator, frames);
        ASSERT_EQ(out.size(), frames.size());
        for (const auto& frame : out)
        {
            EXPECT_TRUE(frame->Slot(PRM_RICH_LEFT).corrupt);
            EXPECT_EQ(frame->Slot(PRM_RICH_LEFT).value, 0.0f);
            EXPECT_TRUE(frame->Slot(PRM_RICH_RIGHT).corrupt);
        }
        EXPECT_EQ(calculator.GetComputationCount(), c.computations);
    }
}

TEST(MedianEstimator, FollowsTheMedian)
{
    VMedianEstimator median;
    EXPECT_EQ(median.GetEstimate(), 0);
    median.Add(7);
    median.Add(3);
    median.Add(5);
    EXPECT_EQ(median.GetEstimate(), 5);
    // 37 and 1001 share no factor, so each value from 0 to 1000 comes once in scrambled order,
    // with a median of 500. The wide tolerance allows for an estimate rather than an exact median,
    // and for the three values added before.
    for (int i = 0; i < 1001; ++i)
        median.Add((i * 37) % 1001);
    EXPECT_NEAR(median.GetEstimate(), 500, 25);
}
} // namespace

// Zero lines of the curves built while the ride streams.

#include <gtest/gtest.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/detectors/VCurveDetector.h"
#include "calclib/detectors/VZeroLineCreator.h"
#include "calclib/detectors/tests/FrameChainSupport.h"

using testkit::VSyntheticRide;

namespace
{
class ZeroLineCreation : public testing::Test
{
protected:
    void SetUp() override { ResetChainOptions(); }
    void TearDown() override { ResetChainOptions(); }
};

struct VBuild
{
    bool plan = true;
    std::int32_t side = 0;
    bool passport = false;
    double first = 0;
    double last = 0;
    std::size_t size = 0;
};

struct VRecordingBuilder : VCurveZeroLineBuilder
{
    std::vector<VBuild> builds;
    void Record(bool plan, const VFrameRun& run, std::int32_t side, bool passport)
    {
        builds.push_back({plan, side, passport, run.front()->absCoord, run.back()->absCoord, run.size()});
    }
    void BuildPlanZeroLine(const VFrameRun& run, std::int32_t side, bool passport) override
    {
        Record(true, run, side, passport);
    }
    void BuildLevelZeroLine(const VFrameRun& run, std::int32_t side, bool passport) override
    {
        Record(false, run, side, passport);
    }
};

// The means and level weights as the mean and weight calculators leave them: the measured values, weight 1.
void FillMeans(const std::vector<VKespParameterPtr>& frames)
{
    for (const auto& f : frames)
    {
        f->means[0].curv = f->Slot(PRM_CURV);
        f->means[0].level = f->Slot(PRM_LEVEL);
        f->levelWeightLeft = 1;
        f->levelWeightRight = 1;
    }
}

// The frames with their curve sides from the two curve detectors, then through the creator; the largest
// number of frames the creator held at once.
std::size_t RunChain(const std::vector<VKespParameterPtr>& frames, VZeroLineCreator& creator, bool detect = true)
{
    VCurveDetector left(-1, false);
    VCurveDetector right(1, false);
    std::vector<VKespParameterPtr> out;
    std::size_t in = 0;
    std::size_t held = 0;
    auto sink = MakeDataSink<VKespParameterPtr>([&](const VKespParameterPtr& f) { out.push_back(f); });
    auto counted = MakeDataSink<VKespParameterPtr>(
        [&](const VKespParameterPtr& f)
        {
            creator.Put(f);
            ++in;
            PumpTo(creator, sink);
            held = std::max(held, in - out.size());
        });
    for (const auto& f : frames)
    {
        if (!detect)
        {
            counted.Put(f);
            continue;
        }
        left.Put(f);
        PumpTo(left, right);
        PumpTo(right, counted);
    }
    if (detect)
    {
        FinishAndPump(left, right);
        FinishAndPump(right, counted);
    }
    FinishAndPump(creator, sink);
    EXPECT_EQ(out, frames) << "every frame leaves once, in ride order";
    return held;
}

TEST_F(ZeroLineCreation, EveryCurveOfTheRideGetsItsPlanAndLevelLines)
{
    const VSyntheticRide ride;
    const auto frames = ReadFrames(ride, {PRM_CURV, PRM_LEVEL, PRM_KURS});
    FillMeans(frames);
    VRecordingBuilder builder;
    VZeroLineCreator creator(builder);
    const std::size_t held = RunChain(frames, creator);
    ASSERT_EQ(builder.builds.size(), 4u);
    // Right curve at 2000-2420 m, left curve at 6300-6720 m; the level run ends before the curve run.
    const VBuild& plan1 = builder.builds[0];
    const VBuild& level1 = builder.builds[1];
    EXPECT_TRUE(plan1.plan);
    EXPECT_EQ(plan1.side, 1);
    EXPECT_TRUE(plan1.passport);
    EXPECT_NEAR(plan1.first, 2002, 0.5);
    EXPECT_NEAR(plan1.last, 2418, 0.5);
    EXPECT_FALSE(level1.plan);
    EXPECT_EQ(level1.side, 1);
    EXPECT_TRUE(level1.passport);
    EXPECT_NEAR(level1.first, 2000.75, 0.5);
    EXPECT_NEAR(level1.last, 2419.25, 0.5);
    EXPECT_EQ(builder.builds[2].side, -1);
    EXPECT_EQ(builder.builds[3].side, -1);
    EXPECT_GT(builder.builds[2].first, 6300);
    // No more than a curve's frames are ever held.
    EXPECT_LT(held, 430 * 4);
}

TEST_F(ZeroLineCreation, CurvesCutByTheRideAreMirroredAndBuiltWithoutThePassport)
{
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000});
    ride.AddCurve({0, 0, 100, 20, 800, 60, 1});
    ride.AddCurve({880, 20, 200, 0, 800, 60, -1});
    const auto frames = ReadFrames(ride, {PRM_CURV, PRM_LEVEL, PRM_KURS});
    FillMeans(frames);
    VRecordingBuilder builder;
    VZeroLineCreator creator(builder);
    VLogCapture log;
    RunChain(frames, creator);

    std::vector<VBuild> plans;
    for (const VBuild& b : builder.builds)
        if (b.plan)
            plans.push_back(b);
    ASSERT_EQ(plans.size(), 2u);
    // Cut at the start: the copies of the run's frames lie before it, mirrored about the first frame.
    EXPECT_FALSE(plans[0].passport);
    EXPECT_EQ(plans[0].first, -plans[0].last);
    EXPECT_EQ(plans[0].size % 2, 0u);
    // Cut at the end: the copies after the last frame, the first frame not mirrored.
    EXPECT_FALSE(plans[1].passport);
    EXPECT_EQ(plans[1].side, -1);
    EXPECT_EQ(plans[1].size % 2, 1u);
    // The farthest copy mirrors the run's second frame, a frame step after its first.
    EXPECT_NEAR(plans[1].last, 2 * frames.back()->absCoord - (plans[1].first + 0.25), 1e-9);
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Обрезанная кривая в начале проезда (план)"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Обрезанная кривая в конце проезда (план)"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Обрезанная кривая в начале проезда (уровень)"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Обрезанная кривая в конце проезда (уровень)"));
}

// Frames every metre with the given curve side and level.
std::vector<VKespParameterPtr> MarkedFrames(std::size_t count, const std::function<std::int32_t(std::size_t)>& side,
                                            const std::function<float(std::size_t)>& level)
{
    std::vector<VKespParameterPtr> frames;
    for (std::size_t i = 0; i < count; ++i)
    {
        auto f = MakeFrame(static_cast<double>(i));
        f->curveSign = side(i);
        f->Slot(PRM_LEVEL).value = level(i);
        f->Slot(PRM_LEVEL).corrupt = false;
        f->Slot(PRM_CURV).value = static_cast<float>(f->curveSign * 62.5);
        f->Slot(PRM_CURV).corrupt = false;
        frames.push_back(f);
    }
    FillMeans(frames);
    return frames;
}

TEST_F(ZeroLineCreation, AOneFrameCurveRunIsDroppedAndHoldsNothingBack)
{
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000});
    ReadFrames(ride, {});
    SetDetectOption(L"USE_COURSE", L"Нет");
    // A stray curve frame at 100 m, a curve at 500-599 m.
    const auto frames = MarkedFrames(
        800, [](std::size_t i) { return i == 100 || (i >= 500 && i < 600) ? 1 : 0; }, [](std::size_t) { return 0.f; });
    VRecordingBuilder builder;
    VZeroLineCreator creator(builder);
    const std::size_t held = RunChain(frames, creator, false);
    ASSERT_EQ(builder.builds.size(), 1u);
    EXPECT_EQ(builder.builds[0].first, 500);
    EXPECT_EQ(builder.builds[0].last, 599);
    // Only the curve's own frames were ever held.
    EXPECT_EQ(held, 100u);
}

TEST_F(ZeroLineCreation, ALevelRunNeedsMoreThanFiftyFramesOfItsCurve)
{
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000});
    ReadFrames(ride, {});
    SetDetectOption(L"USE_COURSE", L"Нет");
    for (std::size_t curveFrames : {50u, 51u})
    {
        SCOPED_TRACE(curveFrames);
        // Level 30 mm over 300-399 m; curve frames from 300 m on.
        const auto frames = MarkedFrames(
            600, [&](std::size_t i) { return i >= 300 && i < 300 + curveFrames ? 1 : 0; },
            [](std::size_t i) { return i >= 300 && i < 400 ? 30.f : 0.f; });
        VRecordingBuilder builder;
        VZeroLineCreator creator(builder);
        RunChain(frames, creator, false);
        const bool level =
            std::any_of(builder.builds.begin(), builder.builds.end(), [](const VBuild& b) { return !b.plan; });
        EXPECT_EQ(level, curveFrames > 50);
    }
}

TEST_F(ZeroLineCreation, StraightTrackPassesEveryFrameAtOnce)
{
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000});
    ReadFrames(ride, {});
    const auto frames = MarkedFrames(
        300, [](std::size_t) { return 0; }, [](std::size_t i) { return i % 2 ? 0.9f : -0.9f; });
    VRecordingBuilder builder;
    VZeroLineCreator creator(builder);
    EXPECT_EQ(RunChain(frames, creator, false), 0u);
    EXPECT_TRUE(builder.builds.empty());
}

TEST_F(ZeroLineCreation, MirroredRunsReflectAboutTheirEnds)
{
    VFrameRun run{MakeFrame(10), MakeFrame(11), MakeFrame(13)};
    run[1]->Slot(PRM_LEVEL).value = 7;
    VFrameRun start = run;
    CompleteRunAtStart(start);
    std::vector<double> xs;
    for (const auto& f : start)
        xs.push_back(f->absCoord);
    EXPECT_EQ(xs, (std::vector<double>{7, 9, 10, 10, 11, 13}));
    EXPECT_EQ(start[1]->Slot(PRM_LEVEL).value, 7);
    EXPECT_NE(start[1], run[1]);
    VFrameRun end = run;
    CompleteRunAtEnd(end);
    xs.clear();
    for (const auto& f : end)
        xs.push_back(f->absCoord);
    EXPECT_EQ(xs, (std::vector<double>{10, 11, 13, 13, 15}));
}
} // namespace

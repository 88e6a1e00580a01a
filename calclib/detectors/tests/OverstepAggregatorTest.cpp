/*
 * Sends points through an aggregator wired from small nodes and checks what leaves it and in which
 * order. A section node marks where each section closed, a pit detector reports defects, and an
 * echo node answers the detector's oversteps with marks of its own. The tests feed frames, drain
 * the output and reduce it to pairs of type and coordinate, which show the release order. They
 * cover rising and falling coordinates, standing still, a stretch without a-priori data, and
 * output that nobody reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/detectors/VOverstepAggregator.h"
#include "calclib/detectors/VWaveOverstepDetector.h"
#include "calclib/detectors/tests/DetectorTestSupport.h"
#include "calclib/overstep/VPitOverstep.h"

using testkit::VSyntheticDefect;

namespace
{
// The two marks must differ from each other and from the pit type code, since the tests tell the
// sources of the output apart by type alone.
constexpr std::uint32_t SECTION_MARK = 900;
constexpr std::uint32_t ECHO_MARK = 901;

// Builds a zero-length overstep at one coordinate, then overwrites its kind; Kinds reads that back
// through GetTypeCode.
VBasicOverstepPtr Mark(std::uint32_t kind, double at)
{
    auto overstep = MakeTestOverstep(at, at, 0, 1);
    overstep->kind = kind;
    return overstep;
}

// Closes a section at every Flush: one mark at the last coordinate it saw.
class VSectionNode : public VQueuedDataProcessor<VPoint, VBasicOverstepPtr>
{
public:
    void Put(const VPoint& point) override { last = point.coord, open = true; }
    void Flush() override
    {
        if (open)
            Emit(Mark(SECTION_MARK, last));
        // Cleared even when nothing was emitted, so two flushes with no point between them give
        // one mark, not two.
        open = false;
    }

private:
    double last = 0;
    bool open = false;
};

// Answers every overstep it sees with a mark at its coordinate.
class VEchoNode : public VQueuedDataProcessor<VBasicOverstepPtr, VBasicOverstepPtr>
{
public:
    void Put(const VBasicOverstepPtr& overstep) override { Emit(Mark(ECHO_MARK, overstep->GetCoord())); }
};

// Points are frames: kilometres of 1000 m, a-priori data everywhere but [gapFrom, gapTo).
class VPointAggregator : public VOverstepAggregator<VPoint>
{
public:
    // A negative speed goes with a ride towards falling coordinates. The name given to the base
    // class is the one that appears in the log message for unread output.
    VPointAggregator(const VFixedDetectorSituation& situation, double speed = 60)
        : VOverstepAggregator(L"VPointAggregator"), speed(speed)
    {
        auto channelState = std::make_shared<VFrameGroup>();
        channelState->AddProcessor(std::make_shared<VSectionNode>());
        auto detectors = std::make_shared<VFrameGroup>();
        detectors->AddProcessor(std::make_shared<VPitOverstepDetector>(-1, situation, situation));
        auto groups = std::make_shared<VOverstepGroup>();
        groups->AddProcessor(std::make_shared<VEchoNode>());
        // The expected output has an echo after each pit but none after a section mark: oversteps
        // of the group added with true reach the overstep group, those of the group added with
        // false do not.
        AddFrameGroup(channelState, false);
        AddFrameGroup(detectors, true);
        SetOverstepGroup(groups);
    }

    // With both bounds at -1 the half-open interval is empty, so by default no frame lacks
    // a-priori data. Set them before putting frames.
    double gapFrom = -1;
    double gapTo = -1;
    std::vector<std::pair<std::int32_t, std::int32_t>> settled;

private:
    VAggregatorFrameFacts FactsOf(const VPoint& point) const override
    {
        VAggregatorFrameFacts facts;
        facts.absCoord = point.coord;
        facts.speed = speed;
        // The index comes from the coordinate alone: 999.75 gives 0 and 1000 gives 1. It matches
        // the ride only while its kilometres are 1000 m long and start at 0. Coordinates must not
        // be negative, because the result is converted to an unsigned type.
        facts.kmIndex = static_cast<std::uint64_t>(std::floor(point.coord / 1000));
        facts.hasAprinfo = !(gapFrom <= point.coord && point.coord < gapTo);
        return facts;
    }
    // Records each call instead of acting on it, so a test can check both the values and how often
    // the direction was settled.
    void OnDirectionSettled(std::int32_t direction, std::int32_t orientation) override
    {
        settled.emplace_back(direction, orientation);
    }

    double speed;
};

// Drains after each point, so the result keeps the order of release, then ends the ride with Clear
// and Flush and takes what is left. The aggregator is empty on return, and a test can go on using
// it.
std::vector<VBasicOverstepPtr> Drive(VOverstepAggregator<VPoint>& aggregator, const std::vector<VPoint>& points)
{
    std::vector<VBasicOverstepPtr> out;
    for (const VPoint& point : points)
    {
        aggregator.Put(point);
        for (; aggregator.HasData(); aggregator.Pop())
            out.push_back(aggregator.Front());
    }
    aggregator.Clear();
    aggregator.Flush();
    for (; !aggregator.IsEmpty(); aggregator.Pop())
        out.push_back(aggregator.Front());
    return out;
}

std::vector<std::pair<int, double>> Kinds(const std::vector<VBasicOverstepPtr>& oversteps)
{
    std::vector<std::pair<int, double>> out;
    for (const auto& overstep : oversteps)
        out.emplace_back(overstep->GetTypeCode(), overstep->GetCoord());
    return out;
}
} // namespace

TEST(OverstepAggregator, ReleasesEverythingInTheOrderOfTravelWithSectionsClosedAtKilometreChanges)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    testkit::VSyntheticRide ride = StraightRide();
    ride.SetKilometres(100, std::vector<double>(3, 1000));
    for (double at : {6.0, 1500.0, 2994.0})
        ride.AddDefect(VSyntheticDefect{PRM_PIT_LEFT, at, 8, 18});
    VFixedDetectorSituation situation;
    VPointAggregator aggregator(situation);
    const auto found = Kinds(Drive(aggregator, ReadChannel(ride, PRM_PIT_LEFT)));
    // A single entry: the section closings later in the ride do not settle the direction again.
    ASSERT_EQ(aggregator.settled, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1}}));

    // Every pit reaches the output before its echo from the overstep group; a section closes at the last frame
    // of each kilometre and at the end of the ride.
    // The ride's last frame, at 3000 m, opens a kilometre of its own.
    ASSERT_EQ(found.size(), 10u);
    const std::vector<int> kinds{PIT_LEFT_TYPE, ECHO_MARK,     SECTION_MARK, PIT_LEFT_TYPE, ECHO_MARK,
                                 SECTION_MARK,  PIT_LEFT_TYPE, ECHO_MARK,    SECTION_MARK,  SECTION_MARK};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(found[i].first, kinds[i]) << i;
    // The mark lies at 1000, a coordinate that FactsOf already counts to index 1, not at the last
    // one below it.
    EXPECT_EQ(found[2].second, 1000);
    EXPECT_EQ(found[5].second, 2000);
    EXPECT_EQ(found[8].second, 3000);
    EXPECT_EQ(found[9].second, 3000);
    EXPECT_NEAR(found[0].second, 6, 4);
    EXPECT_NEAR(found[6].second, 2994, 4);
}

TEST(OverstepAggregator, FallingCoordinatesReleaseTheLargestFirst)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    testkit::VSyntheticRide ride = StraightRide();
    ride.SetKilometres(100, std::vector<double>(2, 1000));
    for (double at : {300.0, 1700.0})
        ride.AddDefect(VSyntheticDefect{PRM_PIT_LEFT, at, 8, 18});
    auto points = ReadChannel(ride, PRM_PIT_LEFT);
    std::reverse(points.begin(), points.end());
    VFixedDetectorSituation situation;
    // Both the point order and the sign of the speed are turned round, so the expected pair of -1
    // does not show which of them decides which value.
    VPointAggregator aggregator(situation, -40);
    const auto found = Kinds(Drive(aggregator, points));
    EXPECT_EQ(aggregator.settled, (std::vector<std::pair<std::int32_t, std::int32_t>>{{-1, -1}}));
    ASSERT_EQ(found.size(), 6u);
    // Equal neighbours are allowed because an echo carries the coordinate of the overstep it
    // answers.
    for (std::size_t i = 1; i < found.size(); ++i)
        EXPECT_GE(found[i - 1].second, found[i].second);
    EXPECT_EQ(found[2], (std::pair<int, double>{SECTION_MARK, 1000}));
}

TEST(OverstepAggregator, NothingLeavesBeforeTheFirstMoveAndFramesOutsideThePassportCloseSections)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedDetectorSituation situation;
    VPointAggregator aggregator(situation);
    aggregator.gapFrom = 400;
    aggregator.gapTo = 500;
    std::vector<VPoint> points(4);
    // All four frames stand at 10 m although FactsOf reports a speed of 60: speed alone does not
    // start the release, a change of coordinate does.
    for (auto& point : points)
        point.Init(10, 0);
    for (const VPoint& point : points)
        aggregator.Put(point);
    EXPECT_FALSE(aggregator.HasOutputNode());
    // Standing still, a section boundary keeps what the groups hold.
    aggregator.Flush();
    EXPECT_TRUE(aggregator.IsEmpty());

    std::vector<VPoint> ride;
    // Steps of 0.25 are exact in binary, so x hits 400 and 800 exactly and the marks can be
    // compared with plain equality.
    for (double x = 10; x <= 800; x += 0.25)
        ride.emplace_back().Init(x, 0);
    // The same aggregator goes on from 10 m, so the standing frames add no mark of their own to
    // the two expected.
    const auto found = Kinds(Drive(aggregator, ride));
    // The frame at 400 m, outside the passport, closes the section the frames before it opened.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (std::pair<int, double>{SECTION_MARK, 400}));
    EXPECT_EQ(found[1], (std::pair<int, double>{SECTION_MARK, 800}));
}

TEST(OverstepAggregator, UnreadOutputIsLoggedUnderItsName)
{
    VLogCapture log;
    VFixedDetectorSituation situation;
    {
        // The inner block ends the aggregator's life before the log is read, since the message is
        // written when it is destroyed with output still queued.
        VPointAggregator aggregator(situation);
        for (double x : {1.0, 2.0, 3.0})
            aggregator.Put(VPoint{x, 0});
        aggregator.Clear();
        aggregator.Flush();
        // Without this check a missing message could simply mean that there was nothing to read.
        ASSERT_FALSE(aggregator.IsEmpty());
    }
    EXPECT_TRUE(log.Has(LogLevelError, L"VPointAggregator: Необработанные данные..."));
}

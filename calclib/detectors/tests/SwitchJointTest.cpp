// Switch marks and rail gaps fed back into the track situation.

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "calclib/detectors/VSwitchDetector.h"
#include "calclib/detectors/tests/FrameChainSupport.h"

using testkit::VSyntheticRide;

namespace
{
class SwitchJoint : public testing::Test
{
protected:
    void SetUp() override { ResetChainOptions(); }
    void TearDown() override { ResetChainOptions(); }
};

TEST_F(SwitchJoint, TheFirstMarkWhoseChannelIsOnDecidesTheMeasurement)
{
    struct Case
    {
        std::vector<std::size_t> flags;
        std::vector<const wchar_t*> off;
        std::int32_t kind; // 0: no measurement
        std::int32_t side;
    };
    const std::vector<Case> cases = {
        {{7, 8}, {}, 1, -1},
        {{7, 8}, {L"USE_SWITCHES_LEFT"}, 1, 1},
        {{4}, {L"USE_SWITCHES_LEFT", L"USE_SWITCHES_RIGHT", L"USE_SWITCHES_LEFT_PPR", L"USE_SWITCHES_RIGHT_PPR"}, 1, 0},
        {{4, 11}, {}, 1, 0},
        {{11, 9}, {}, 1, -1},
        {{12}, {}, 1, 1},
        {{9}, {}, 2, -1},
        {{10, 9}, {L"USE_SWITCHES_LEFT_PPR"}, 2, 1},
        {{9, 11}, {L"USE_SWITCHES_LEFT_PPR"}, 0, 0},
        {{}, {}, 0, 0},
        {{1, 6}, {}, 0, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        ResetChainOptions();
        for (const wchar_t* gate : cases[i].off)
            SetDetectOption(gate, L"Нет");
        auto frame = MakeFrame(812.5);
        for (std::size_t flag : cases[i].flags)
            frame->opMark.flags[flag] = true;
        frame->Slot(PRM_KURS).value = 42;
        frame->Slot(PRM_KURS).corrupt = false;
        const auto position = VSwitchDetector::MeasurementOf(*frame);
        ASSERT_EQ(position.has_value(), cases[i].kind != 0);
        if (!position)
            continue;
        EXPECT_EQ(position->kind, cases[i].kind);
        EXPECT_EQ(position->side, cases[i].side);
        EXPECT_DOUBLE_EQ(position->coord, 812.5);
        EXPECT_EQ(position->value, 42);
    }
}

TEST_F(SwitchJoint, TheSwitchMarkOfARideReachesItsSwitchBeforeTheFramesLeave)
{
    VSyntheticRide ride;
    ride.AddOpMark({8205, {7}});
    const auto frames = ReadFrames(ride, {PRM_OP_MARKS, PRM_KURS});
    VSwitchDetector detector;
    std::size_t released = 0;
    for (const auto& frame : frames)
    {
        detector.Put(frame);
        for (; detector.HasData(); ++released)
        {
            // The frame leaving lies just over 60 m behind the newest.
            EXPECT_NEAR(frame->absCoord - detector.Front()->absCoord, 60.25, 1e-9);
            detector.Pop();
        }
    }
    detector.Clear();
    detector.Flush();
    std::size_t rest = 0;
    for (; !detector.IsEmpty(); ++rest)
        detector.Pop();
    EXPECT_EQ(rest, 241u);
    EXPECT_EQ(released + rest, frames.size());

    const auto& cards = VSituation::Instance().GetSwitches().cards;
    ASSERT_EQ(cards.size(), 1u);
    std::vector<std::pair<double, std::int32_t>> seen;
    for (const SwitchPosition& p : cards.front().positions)
        seen.emplace_back(p.coord, p.side);
    // The passport's own mark (side unknown) and the operator's left mark.
    EXPECT_EQ(seen, (std::vector<std::pair<double, std::int32_t>>{{8200, 0}, {8205, -1}}));
}

namespace
{
// Holds every frame until the newest is more than 100 m past it, as the stages before the switch stage do.
class VHoldingStage : public VQueuedDataProcessor<VKespParameterPtr, VKespParameterPtr>
{
public:
    void Put(const VKespParameterPtr& frame) override
    {
        held.push_back(frame);
        for (; frame->absCoord - held.front()->absCoord > 100; held.pop_front())
            Emit(held.front());
    }
    void Flush() override
    {
        for (; !held.empty(); held.pop_front())
            Emit(held.front());
    }

private:
    std::deque<VKespParameterPtr> held;
};
} // namespace

// Whether the switch stage reads the marks itself or a reader before the stages that hold the frames reads them,
// a frame leaves it with the switches of the frames up to the first more than 60 m past it registered, no more;
// after a reader the frames leave as they arrive.
TEST_F(SwitchJoint, AFrameLeavesWithTheSwitchesOfTheNext60mRegisteredWhereverTheMarksAreRead)
{
    for (const bool reader : {false, true})
    {
        SCOPED_TRACE(reader ? "read before a stage that holds 100 m" : "read by the switch stage");
        VSyntheticRide ride;
        ride.AddOpMark({8205, {7}});
        const auto frames = ReadFrames(ride, {PRM_OP_MARKS, PRM_KURS});
        VDataChain<VKespParameterPtr> chain;
        std::shared_ptr<VSwitchMarks> marks;
        if (reader)
        {
            marks = std::make_shared<VSwitchMarks>();
            chain.AddProcessor(std::make_shared<VSwitchMarkReader>(marks));
            chain.AddProcessor(std::make_shared<VHoldingStage>());
        }
        chain.AddProcessor(std::make_shared<VSwitchDetector>(marks));
        const auto& cards = VSituation::Instance().GetSwitches().cards;
        ASSERT_EQ(cards.size(), 1u);
        std::size_t released = 0;
        for (const auto& frame : frames)
        {
            chain.Put(frame);
            for (; chain.HasData(); chain.Pop(), ++released)
            {
                const double x = chain.Front()->absCoord;
                EXPECT_NEAR(frame->absCoord - x, reader ? 100.25 : 60.25, 1e-9);
                // The passport's own mark of 8200 m and the operator's of 8205 m are measured when the frame
                // 60.25 m before each leaves.
                std::size_t measured = 0;
                for (const double mark : {8200.0, 8205.0})
                    measured += mark - x < 60.3 ? 1 : 0;
                EXPECT_EQ(cards.front().positions.size(), measured) << x;
            }
        }
        chain.Flush();
        for (; !chain.IsEmpty(); chain.Pop())
            ++released;
        EXPECT_EQ(released, frames.size());
        EXPECT_EQ(cards.front().positions.size(), 2u);
    }
}

TEST_F(SwitchJoint, MeasuredGapsAreReportedAndMissingOrCorruptOnesAreNot)
{
    VSyntheticRide ride;
    ride.SetKilometres(100, {500});
    ride.AddCorrupt({PRM_ZAZOR_RIGHT, 0, 500});
    auto frames = ReadFrames(ride, {PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT});
    const auto left = ride.GetJointFrames(-1);
    ASSERT_GT(left.size(), 3u);
    frames[left[2]]->Slot(PRM_ZAZOR_LEFT).corrupt = true;
    VJointDetector detector;
    EXPECT_EQ(RunFrames(detector, frames).size(), frames.size());

    std::deque<double> expected;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (i != 2)
            expected.push_back(ride.GetCoord(left[i]));
    EXPECT_EQ(VSituation::Instance().GetJointDetections(-1), expected);
    EXPECT_TRUE(VSituation::Instance().GetJointDetections(1).empty());
}
} // namespace

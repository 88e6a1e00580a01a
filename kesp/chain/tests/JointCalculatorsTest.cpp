// The joint, gap and rail calculators and validators over the frame records of test-kit rides.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

#include "baselib/dataflow/VDataProcessor.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VDetectOptions.h"
#include "kesp/chain/FrameJointFields.h"
#include "kesp/chain/VButtstrapCalculator.h"
#include "kesp/chain/VJointCalculator.h"
#include "kesp/chain/VJointValidator.h"
#include "kesp/chain/VRailCalculator.h"
#include "kesp/chain/VZazorCalculator.h"
#include "kesp/chain/VZazorValidator.h"
#include "kesp/chain/tests/RideFrames.h"

using testkit::VSyntheticRide;
using VStage = VDataProcessor<VKespParameterPtr, VKespParameterPtr>;

namespace
{
// A ride without joints: no gap channel is loaded, so every gap, rail length and step reads -1.
VSyntheticRide PlainRide(double step)
{
    VSyntheticRide ride;
    ride.SetStep(step);
    return ride;
}

// The record of the list at the coordinate.
VKespParameter& At(const std::vector<VKespParameterPtr>& frames, double coord)
{
    const auto found = std::find_if(frames.begin(), frames.end(),
                                    [&](const VKespParameterPtr& frame) { return frame->absCoord == coord; });
    EXPECT_NE(found, frames.end()) << coord;
    return **found;
}

// The index of the record at the coordinate.
std::size_t IndexAt(const std::vector<VKespParameterPtr>& frames, double coord)
{
    const auto found = std::find_if(frames.begin(), frames.end(),
                                    [&](const VKespParameterPtr& frame) { return frame->absCoord == coord; });
    EXPECT_NE(found, frames.end()) << coord;
    return static_cast<std::size_t>(found - frames.begin());
}

void SetValue(VKespParameter& frame, std::int32_t code, float value, bool corrupt = false)
{
    VConstValueChecker& slot = frame.Slot(code);
    slot.value = value;
    slot.corrupt = corrupt;
    slot.inCorrupt = corrupt;
}

void ExpectSameRecordsInOrder(const std::vector<VKespParameterPtr>& in, const StageRun& run)
{
    ASSERT_EQ(run.out.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(run.out[i], in[i]) << i;
}

class JointNodes : public testing::Test
{
protected:
    void SetUp() override { ResetDetectOptions(); }
    void TearDown() override { ResetDetectOptions(); }
};
} // namespace

// A sign is moved onto the anchor within the distance, before or after it; the record that gave it gets the anchor's
// former field; the records between are released together at the put that completes the joint.
TEST_F(JointNodes, CorrectionCalculatorsMoveASignOntoTheNearbyGap)
{
    struct Case
    {
        std::string name;
        std::function<std::unique_ptr<VStage>()> make;
        // Sets the signs on the records of 90-115 m.
        std::function<void(const std::vector<VKespParameterPtr>&)> place;
        double from;      // where the quantity was reported
        double to;        // where it ends
        double completed; // the coordinate whose put releases the joint; 0 when only the span limit does
        std::function<bool(const VKespParameter&)> carries;
    };
    const auto railLeft = [](const VKespParameter& f) { return f.Slot(PRM_RAIL_LEN_LEFT).value == 24.5f; };
    const auto railRight = [](const VKespParameter& f) { return f.Slot(PRM_RAIL_LEN_RIGHT).value == 24.5f; };
    const auto magLeft = [](const VKespParameter& f) { return f.Slot(PRM_MAG_ZAZOR_LEFT).value == 7.0f; };
    const auto strapRight = [](const VKespParameter& f) { return ButtstrapFlag(f, 1); };
    const std::vector<Case> cases = {
        {"rail length after the gap", [] { return std::make_unique<VRailCalculatorLeft>(); },
         [](const auto& f)
         {
             SetValue(At(f, 100), PRM_ZAZOR_LEFT, 12);
             SetValue(At(f, 103), PRM_RAIL_LEN_LEFT, 24.5f);
         },
         103, 100, 103, railLeft},
        {"rail length beyond the distance", [] { return std::make_unique<VRailCalculatorLeft>(); },
         [](const auto& f)
         {
             SetValue(At(f, 100), PRM_ZAZOR_LEFT, 12);
             SetValue(At(f, 106), PRM_RAIL_LEN_LEFT, 24.5f);
         },
         106, 106, 0, railLeft},
        {"rail length before the gap", [] { return std::make_unique<VRailCalculatorLeft>(); },
         [](const auto& f)
         {
             SetValue(At(f, 97), PRM_RAIL_LEN_LEFT, 24.5f);
             SetValue(At(f, 100), PRM_ZAZOR_LEFT, 12);
         },
         97, 100, 100, railLeft},
        {"rail length onto a magnetic gap", [] { return std::make_unique<VRailCalculatorRight>(); },
         [](const auto& f)
         {
             SetValue(At(f, 100), PRM_MAG_ZAZOR_RIGHT, 5);
             SetValue(At(f, 104.5), PRM_RAIL_LEN_RIGHT, 24.5f);
         },
         104.5, 100, 104.5, railRight},
        {"the other rail's gap is no anchor", [] { return std::make_unique<VRailCalculatorLeft>(); },
         [](const auto& f)
         {
             SetValue(At(f, 100), PRM_ZAZOR_RIGHT, 12);
             SetValue(At(f, 103), PRM_RAIL_LEN_LEFT, 24.5f);
         },
         103, 103, 0, railLeft},
        {"magnetic gap after the optical one", [] { return std::make_unique<VZazorCalculatorLeft>(); },
         [](const auto& f)
         {
             SetValue(At(f, 100), PRM_ZAZOR_LEFT, 12);
             SetValue(At(f, 102), PRM_MAG_ZAZOR_LEFT, 7, true);
         },
         102, 100, 102, magLeft},
        {"a magnetic gap is no anchor of the gap calculator", [] { return std::make_unique<VZazorCalculatorLeft>(); },
         [](const auto& f)
         {
             SetValue(At(f, 100), PRM_MAG_ZAZOR_LEFT, 3);
             SetValue(At(f, 102), PRM_MAG_ZAZOR_LEFT, 7);
         },
         102, 102, 0, magLeft},
        {"joint bar before a magnetic gap", [] { return std::make_unique<VButtstrapCalculatorRight>(); },
         [](const auto& f)
         {
             ButtstrapFlag(At(f, 98), 1) = true;
             SetValue(At(f, 100), PRM_MAG_ZAZOR_RIGHT, 4);
         },
         98, 100, 100, strapRight},
    };
    RideFrames ride(PlainRide(0.25));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<VKespParameterPtr> frames = ride.Range(90, 115);
        c.place(frames);
        const std::unique_ptr<VStage> stage = c.make();
        const StageRun run = Drive(*stage, frames);

        ExpectSameRecordsInOrder(frames, run);
        for (const VKespParameterPtr& frame : frames)
            EXPECT_EQ(c.carries(*frame), frame->absCoord == c.to) << frame->absCoord;
        // The record that gave the quantity holds the anchor's former, unmeasured field.
        if (c.from != c.to)
        {
            EXPECT_FALSE(c.carries(At(frames, c.from)));
        }
        // Records before the first sign leave at their own put; the joint leaves at the put that completes it.
        const std::size_t first = IndexAt(frames, std::min({c.from, c.to, 100.0}));
        for (std::size_t i = 0; i < first; ++i)
            EXPECT_EQ(run.outAfterPut[i], i + 1) << i;
        if (c.completed > 0)
        {
            const std::size_t completing = IndexAt(frames, c.completed);
            EXPECT_EQ(run.outAfterPut[completing], completing + 1);
            EXPECT_EQ(run.outAfterPut[completing - 1], first);
        }
    }
}

// The moved magnetic gap takes its corrupt mark with it; the optical gap's record keeps its own value.
TEST_F(JointNodes, AMovedCheckedValueKeepsItsMarksAndCode)
{
    RideFrames ride(PlainRide(0.25));
    const std::vector<VKespParameterPtr> frames = ride.Range(98, 104);
    SetValue(At(frames, 100), PRM_ZAZOR_LEFT, 12);
    SetValue(At(frames, 102), PRM_MAG_ZAZOR_LEFT, 7, true);
    At(frames, 102).Slot(PRM_MAG_ZAZOR_LEFT).repeatCount = 3;
    VZazorCalculatorLeft stage;
    Drive(stage, frames);

    const VConstValueChecker& moved = At(frames, 100).Slot(PRM_MAG_ZAZOR_LEFT);
    EXPECT_EQ(moved.value, 7.0f);
    EXPECT_TRUE(moved.corrupt);
    EXPECT_EQ(moved.repeatCount, 3u);
    const VConstValueChecker& left = At(frames, 102).Slot(PRM_MAG_ZAZOR_LEFT);
    EXPECT_EQ(left.value, -1.0f);
    EXPECT_FALSE(left.corrupt);
    EXPECT_EQ(moved.paramCode, left.paramCode);
    EXPECT_EQ(At(frames, 100).Slot(PRM_ZAZOR_LEFT).value, 12.0f);
}

// Signs counted: optical gap >= 0, magnetic gap > 0, joint bar. A corrupt mark the record already carries stays
// whatever ZAZOR_CORRUPT_DETECTION says.
TEST_F(JointNodes, GapValidatorConfirmsAGapByTwoSigns)
{
    struct Case
    {
        std::string name;
        std::int32_t side;
        float gap;
        float magnetic;
        bool strap;
        const wchar_t* detection;
        bool corruptBefore;
        float gapAfter;
        bool corruptAfter;
    };
    const std::vector<Case> cases = {
        {"no joint", -1, -1, -1, false, L"Да", false, -1, true},
        {"no joint, detection off", -1, -1, -1, false, L"Нет", false, -1, false},
        {"optical and magnetic", -1, 12, 8, false, L"Да", false, 12, false},
        {"optical and joint bar", 1, 12, -1, true, L"Да", false, 12, false},
        {"optical alone", 1, 12, -1, false, L"Да", false, 12, true},
        {"magnetic alone gets 0 mm", -1, -1, 6, false, L"Да", false, 0, true},
        {"joint bar and magnetic give 0 mm, confirmed", 1, -1, 6, true, L"Да", false, 0, false},
        {"magnetic 0 mm is no sign", -1, -1, 0, false, L"Да", false, -1, true},
        {"the decoder's corrupt mark stays with detection off", -1, 12, -1, false, L"Нет", true, 12, true},
        {"the decoder's corrupt mark stays on a confirmed gap", -1, 12, 8, false, L"Да", true, 12, true},
    };
    RideFrames ride(PlainRide(0.25));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VDetectOptions::Instance().GetVar(L"ZAZOR_CORRUPT_DETECTION").SetValue(c.detection);
        const VKespParameterPtr frame = ride.At(500);
        SetValue(*frame, ZazorCode(c.side), c.gap, c.corruptBefore);
        SetValue(*frame, MagZazorCode(c.side), c.magnetic);
        ButtstrapFlag(*frame, c.side) = c.strap;
        const VKespParameter other = *frame;
        VZazorValidator stage(c.side);
        const StageRun run = Drive(stage, {frame});

        ASSERT_EQ(run.outAfterPut, std::vector<std::size_t>{1});
        EXPECT_EQ(frame->Slot(ZazorCode(c.side)).value, c.gapAfter);
        EXPECT_EQ(frame->Slot(ZazorCode(c.side)).corrupt, c.corruptAfter);
        EXPECT_EQ(frame->Slot(ZazorCode(-c.side)).corrupt, other.Slot(ZazorCode(-c.side)).corrupt);
    }
    // Another side leaves the record as it was.
    const VKespParameterPtr frame = ride.At(500);
    const bool before = frame->Slot(PRM_ZAZOR_LEFT).corrupt;
    VZazorValidator none(0);
    Drive(none, {frame});
    EXPECT_EQ(frame->Slot(PRM_ZAZOR_LEFT).corrupt, before);
}

TEST_F(JointNodes, JointValidatorMarksTheGapsOfARecordWithFewerThanTwoSigns)
{
    struct Case
    {
        std::string name;
        std::function<void(VKespParameter&)> place;
        bool marked;
    };
    const std::vector<Case> cases = {
        {"none", [](VKespParameter&) {}, true},
        {"one optical gap", [](VKespParameter& f) { SetValue(f, PRM_ZAZOR_LEFT, 10); }, true},
        {"both optical gaps",
         [](VKespParameter& f)
         {
             SetValue(f, PRM_ZAZOR_LEFT, 10);
             SetValue(f, PRM_ZAZOR_RIGHT, 10);
         },
         false},
        {"PPR gap and joint bar",
         [](VKespParameter& f)
         {
             SetValue(f, PRM_PPR_ZAZOR_RIGHT, 9);
             ButtstrapFlag(f, -1) = true;
         },
         false},
        {"magnetic gap of 0 mm and an optical gap",
         [](VKespParameter& f)
         {
             SetValue(f, PRM_MAG_ZAZOR_LEFT, 0);
             SetValue(f, PRM_ZAZOR_LEFT, 10);
         },
         true},
    };
    RideFrames ride(PlainRide(0.25));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VKespParameterPtr frame = ride.At(700);
        for (std::int32_t code : {PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_PPR_ZAZOR_LEFT, PRM_PPR_ZAZOR_RIGHT})
            SetValue(*frame, code, frame->Slot(code).value);
        c.place(*frame);
        VJointValidator stage;
        const StageRun run = Drive(stage, {frame});
        ASSERT_EQ(run.outAfterPut, std::vector<std::size_t>{1});
        for (std::int32_t code : {PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_PPR_ZAZOR_LEFT, PRM_PPR_ZAZOR_RIGHT})
            EXPECT_EQ(frame->Slot(code).corrupt, c.marked) << code;
        EXPECT_FALSE(frame->Slot(PRM_MAG_ZAZOR_LEFT).corrupt);
    }
}

// Records every 0.5 m; an optical gap at 200.0 m (failed), a magnetic gap at 201.0 m and a joint bar at 202.5 m of
// the left rail: mean 201.17 m, so the gap and the joint bar move to the 201.0 m record, the gap with its mark.
TEST_F(JointNodes, JointCalculatorGathersTheSignsOfAJointOntoTheRecordNearestTheirMean)
{
    VLogCapture log;
    RideFrames ride(PlainRide(0.5));
    const std::vector<VKespParameterPtr> frames = ride.Range(195, 215);
    SetValue(At(frames, 200), PRM_ZAZOR_LEFT, 14, true);
    SetValue(At(frames, 201), PRM_MAG_ZAZOR_LEFT, 9);
    ButtstrapFlag(At(frames, 202.5), -1) = true;
    {
        VJointCalculator stage;
        const StageRun run = Drive(stage, frames);
        ExpectSameRecordsInOrder(frames, run);

        const VKespParameter& target = At(frames, 201);
        EXPECT_EQ(target.Slot(PRM_ZAZOR_LEFT).value, 14.0f);
        EXPECT_TRUE(target.Slot(PRM_ZAZOR_LEFT).corrupt);
        EXPECT_EQ(target.Slot(PRM_MAG_ZAZOR_LEFT).value, 9.0f);
        EXPECT_TRUE(ButtstrapFlag(target, -1));
        EXPECT_EQ(At(frames, 200).Slot(PRM_ZAZOR_LEFT).value, -1.0f);
        EXPECT_FALSE(At(frames, 200).Slot(PRM_ZAZOR_LEFT).corrupt);
        EXPECT_FALSE(ButtstrapFlag(At(frames, 202.5), -1));

        EXPECT_EQ(stage.GetShifts(8).count, 1u);
        EXPECT_DOUBLE_EQ(stage.GetShifts(8).mean, -1.0);
        EXPECT_EQ(stage.GetShifts(0).count, 1u);
        EXPECT_DOUBLE_EQ(stage.GetShifts(0).mean, 1.5);
        EXPECT_EQ(stage.GetShifts(10).count, 0u);
        // The joint is complete once the held records span more than 10 m (200 m to 210.5 m): the record after them
        // releases it and passes itself.
        EXPECT_EQ(run.outAfterPut[IndexAt(frames, 210.5)], IndexAt(frames, 200));
        EXPECT_EQ(run.outAfterPut[IndexAt(frames, 211)], IndexAt(frames, 211) + 1);
    }
    // Everything was flushed: nothing but the summary.
    EXPECT_TRUE(log.Texts(LogLevelError).empty());
    const std::vector<std::string> summary = log.Texts(LogLevelDebug);
    const auto head = std::find(summary.begin(), summary.end(), "Фазировка стыков:");
    ASSERT_NE(head, summary.end());
    ASSERT_GE(summary.end() - head, 13);
    EXPECT_EQ(head[1], "1 1.50 0.00");
    EXPECT_EQ(head[2], "0 0.00 0.00");
    EXPECT_EQ(head[9], "1 -1.00 0.00");
    EXPECT_EQ(head[11], "0 0.00 0.00");
}

// A second sign of a kind already held closes the joint before the new record is held.
TEST_F(JointNodes, JointCalculatorClosesAJointAtASecondSignOfOneKind)
{
    RideFrames ride(PlainRide(0.5));
    const std::vector<VKespParameterPtr> frames = ride.Range(195, 215);
    SetValue(At(frames, 200), PRM_ZAZOR_LEFT, 14);
    SetValue(At(frames, 201), PRM_ZAZOR_RIGHT, 11);
    SetValue(At(frames, 204), PRM_ZAZOR_LEFT, 6);
    VJointCalculator stage;
    const StageRun run = Drive(stage, frames);
    ExpectSameRecordsInOrder(frames, run);

    // The first joint (200 m and 201 m, mean 200.5 m) leaves at the put of 204 m; the second gap stays.
    EXPECT_EQ(run.outAfterPut[IndexAt(frames, 204)], IndexAt(frames, 204));
    const VKespParameter& middle = At(frames, 200.5);
    EXPECT_EQ(middle.Slot(PRM_ZAZOR_LEFT).value, 14.0f);
    EXPECT_EQ(middle.Slot(PRM_ZAZOR_RIGHT).value, 11.0f);
    EXPECT_EQ(At(frames, 204).Slot(PRM_ZAZOR_LEFT).value, 6.0f);
    EXPECT_EQ(stage.GetShifts(8).count, 1u);
    EXPECT_EQ(stage.GetShifts(9).count, 1u);
}

// Whichever kind opens the joint, a joint bar too, the second sign of the kind of any held record, not only of the
// first, closes it before the new record is held: the signs at 200 m and 201 m gather at 200.5 m, the one at 204 m
// stays.
TEST_F(JointNodes, JointCalculatorClosesAJointAtASecondSignOfTheKindOfAnyHeldRecord)
{
    struct Sign
    {
        std::string name;
        std::function<bool(const VKespParameter&)> has;
        std::function<void(VKespParameter&)> set;
    };
    const auto bar = [](std::int32_t side)
    {
        return Sign{side < 0 ? "left joint bar" : "right joint bar",
                    [side](const VKespParameter& r) { return ButtstrapFlag(r, side); },
                    [side](VKespParameter& r) { ButtstrapFlag(r, side) = true; }};
    };
    const auto value = [](const std::string& name, std::int32_t code)
    {
        return Sign{name, [code](const VKespParameter& r) { return r.Slot(code).value >= 0; },
                    [code](VKespParameter& r) { SetValue(r, code, 7); }};
    };
    const std::vector<std::pair<Sign, Sign>> cases = {
        {bar(-1), value("right optical gap", PRM_ZAZOR_RIGHT)},
        {value("left magnetic gap", PRM_MAG_ZAZOR_LEFT), bar(1)},
        {value("left PPR vertical step", PRM_STEP_VERTICAL_LEFT), value("right PPR gap", PRM_PPR_ZAZOR_RIGHT)},
    };
    RideFrames ride(PlainRide(0.5));
    for (const auto& [opening, second] : cases)
    {
        SCOPED_TRACE(opening.name + ", then " + second.name);
        const std::vector<VKespParameterPtr> frames = ride.Range(195, 215);
        opening.set(At(frames, 200));
        second.set(At(frames, 201));
        second.set(At(frames, 204));
        VJointCalculator stage;
        const StageRun run = Drive(stage, frames);
        EXPECT_EQ(run.outAfterPut[IndexAt(frames, 204)], IndexAt(frames, 204));
        EXPECT_TRUE(opening.has(At(frames, 200.5)));
        EXPECT_TRUE(second.has(At(frames, 200.5)));
        EXPECT_FALSE(opening.has(At(frames, 200)));
        EXPECT_FALSE(second.has(At(frames, 201)));
        EXPECT_TRUE(second.has(At(frames, 204)));
    }
}

// The look-ahead of a joint calculator that holds an open joint closes it, as the stage would, at a second sign of a
// kind it holds among the records given to it after the pause, whichever kind opened the joint.
TEST_F(JointNodes, ALookAheadClosesItsHeldJointAtASecondSignOfAKindHeld)
{
    struct Case
    {
        std::string name;
        std::function<void(VKespParameter&)> sign;
    };
    const std::vector<Case> cases = {
        {"optical gap", [](VKespParameter& r) { SetValue(r, PRM_ZAZOR_LEFT, 14); }},
        {"magnetic gap", [](VKespParameter& r) { SetValue(r, PRM_MAG_ZAZOR_RIGHT, 9); }},
        {"joint bar", [](VKespParameter& r) { ButtstrapFlag(r, -1) = true; }},
    };
    RideFrames ride(PlainRide(0.5));
    const auto fields = [](const std::vector<VKespParameterPtr>& records)
    {
        std::vector<std::tuple<double, float, float, bool>> values;
        for (const VKespParameterPtr& r : records)
            values.emplace_back(r->absCoord, r->Slot(PRM_ZAZOR_LEFT).value, r->Slot(PRM_MAG_ZAZOR_RIGHT).value,
                                ButtstrapFlag(*r, -1));
        return values;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The joint opens at 200 m; the pause comes at 201 m; the same kind again at 203 m closes it.
        const auto records = [&]
        {
            std::vector<VKespParameterPtr> frames = ride.Range(195, 215);
            c.sign(At(frames, 200));
            c.sign(At(frames, 203));
            return frames;
        };
        const std::vector<VKespParameterPtr> frames = records();
        const std::size_t paused = IndexAt(frames, 201) + 1;
        VJointCalculator stage;
        std::vector<VKespParameterPtr> given;
        for (std::size_t i = 0; i < paused; ++i)
            for (stage.Put(frames[i]); stage.HasData(); stage.Pop())
                given.push_back(stage.Front());

        const std::shared_ptr<VHoldingStage> twin = stage.LookAhead();
        for (std::size_t i = paused; i < frames.size(); ++i)
            for (twin->Put(frames[i]); twin->HasData(); twin->Pop())
                given.push_back(twin->Front());
        for (twin->Flush(); !twin->IsEmpty(); twin->Pop())
            given.push_back(twin->Front());

        VJointCalculator going;
        const StageRun run = Drive(going, records());
        EXPECT_EQ(fields(given), fields(run.out));
    }
}

// Signs of every kind put at random from a seed on the records of a ride, some a joint apart, some of one kind close
// together: look-aheads taken at random pauses, inside held joints and out of them, each given the rest of the ride,
// give what the stage run straight gives; so does the stage itself, given the rest after each look-ahead.
TEST_F(JointNodes, LookAheadsTakenAnywhereLeaveTheStageAsItWouldRunAndEachGivesWhatItWouldGive)
{
    const std::int32_t codes[] = {PRM_PPR_ZAZOR_LEFT,       PRM_PPR_ZAZOR_RIGHT,    PRM_STEP_VERTICAL_LEFT,
                                  PRM_STEP_VERTICAL_RIGHT,  PRM_STEP_HORIZONTAL_LEFT, PRM_STEP_HORIZONTAL_RIGHT,
                                  PRM_ZAZOR_LEFT,           PRM_ZAZOR_RIGHT,        PRM_MAG_ZAZOR_LEFT,
                                  PRM_MAG_ZAZOR_RIGHT};
    RideFrames ride(PlainRide(0.5));
    const auto records = [&]
    {
        std::mt19937 random(404);
        std::vector<VKespParameterPtr> frames = ride.Range(100, 400);
        for (const VKespParameterPtr& frame : frames)
        {
            if (random() % 4 != 0)
                continue;
            for (std::uint32_t k = 1 + random() % 2; k > 0; --k)
            {
                const std::size_t sign = random() % (std::size(codes) + 2);
                if (sign >= std::size(codes))
                    ButtstrapFlag(*frame, sign == std::size(codes) ? -1 : 1) = true;
                else
                    SetValue(*frame, codes[sign], static_cast<float>(random() % 30), random() % 4 == 0);
            }
        }
        return frames;
    };
    const auto fields = [&](const std::vector<VKespParameterPtr>& frames)
    {
        std::vector<std::vector<float>> values;
        for (const VKespParameterPtr& r : frames)
        {
            std::vector<float> row = {static_cast<float>(r->absCoord), ButtstrapFlag(*r, -1) ? 1.0f : 0.0f,
                                      ButtstrapFlag(*r, 1) ? 1.0f : 0.0f};
            for (const std::int32_t code : codes)
            {
                row.push_back(r->Slot(code).value);
                row.push_back(r->Slot(code).corrupt ? 1.0f : 0.0f);
            }
            values.push_back(row);
        }
        return values;
    };
    VJointCalculator going;
    const std::vector<std::vector<float>> straight = fields(Drive(going, records()).out);

    const std::vector<VKespParameterPtr> frames = records();
    std::mt19937 pauses(9);
    VJointCalculator stage;
    std::vector<VKespParameterPtr> given;
    int lookAheads = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        for (stage.Put(frames[i]); stage.HasData(); stage.Pop())
            given.push_back(stage.Front());
        if (pauses() % 7 != 0)
            continue;
        ++lookAheads;
        SCOPED_TRACE(testing::Message() << "paused after record " << i);
        const std::shared_ptr<VHoldingStage> twin = stage.LookAhead();
        std::vector<VKespParameterPtr> ahead = given;
        const std::vector<VKespParameterPtr> rest = records();
        for (std::size_t j = i + 1; j < rest.size(); ++j)
            for (twin->Put(rest[j]); twin->HasData(); twin->Pop())
                ahead.push_back(twin->Front());
        for (twin->Flush(); !twin->IsEmpty(); twin->Pop())
            ahead.push_back(twin->Front());
        ASSERT_EQ(fields(ahead), straight);
    }
    for (stage.Flush(); !stage.IsEmpty(); stage.Pop())
        given.push_back(stage.Front());
    EXPECT_GT(lookAheads, 50);
    EXPECT_EQ(fields(given), straight);
}

// A stage destroyed with records it never gave out names itself in the log.
TEST_F(JointNodes, AStageDestroyedWithHeldRecordsSaysSo)
{
    RideFrames ride(PlainRide(0.25));
    const std::vector<VKespParameterPtr> frames = ride.Range(99, 101);
    SetValue(At(frames, 100), PRM_ZAZOR_LEFT, 12);
    VLogCapture log;
    {
        VRailCalculatorLeft stage;
        for (const VKespParameterPtr& frame : frames)
            stage.Put(frame);
    }
    {
        VJointValidator stage;
        stage.Put(frames.front());
    }
    EXPECT_TRUE(log.Has(LogLevelError, L"VRailCalculatorLeft: Необработанные данные..."));
    EXPECT_TRUE(log.Has(LogLevelError, L"VJointValidator: Необработанные данные..."));
}

// The whole pre-chain over a kilometre of a ride with joints every 25 m (the right rail's 5 m on): no record is lost
// or reordered, every record passes each node, and the joint calculator gathers the two gaps of a joint onto the
// record between them, which the joint validator then confirms.
TEST_F(JointNodes, TheNodesInSeriesKeepEveryRecordOfARideWithJoints)
{
    VDetectOptions::Instance().GetVar(L"ZAZOR_CORRUPT_DETECTION").SetValue(L"Нет");
    RideFrames ride(PlainRide(0.25), {PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT});
    const std::vector<VKespParameterPtr> frames = ride.Range(1000, 2000);
    std::vector<std::pair<double, std::pair<float, float>>> joints;
    for (std::uint64_t left : ride.Ride().GetJointFrames(-1))
    {
        const double x = ride.Ride().GetCoord(left);
        if (x >= 1010 && x <= 1980)
            joints.push_back(
                {x + 2.5, {ride.Ride().GetGap(-1, left), ride.Ride().GetGap(1, ride.Ride().GetFrame(x + 5))}});
    }
    ASSERT_GT(joints.size(), 30u);

    VDataChain<VKespParameterPtr> chain;
    chain.AddProcessor(std::make_shared<VZazorCalculatorLeft>());
    chain.AddProcessor(std::make_shared<VZazorCalculatorRight>());
    chain.AddProcessor(std::make_shared<VRailCalculatorLeft>());
    chain.AddProcessor(std::make_shared<VRailCalculatorRight>());
    chain.AddProcessor(std::make_shared<VButtstrapCalculatorLeft>());
    chain.AddProcessor(std::make_shared<VButtstrapCalculatorRight>());
    chain.AddProcessor(std::make_shared<VZazorValidator>(-1));
    chain.AddProcessor(std::make_shared<VZazorValidator>(1));
    chain.AddProcessor(std::make_shared<VJointCalculator>());
    chain.AddProcessor(std::make_shared<VJointValidator>());
    const StageRun run = Drive(chain, frames);
    ExpectSameRecordsInOrder(frames, run);

    for (const auto& [x, gaps] : joints)
    {
        SCOPED_TRACE(x);
        const VKespParameter& joint = At(frames, x);
        EXPECT_EQ(joint.Slot(PRM_ZAZOR_LEFT).value, gaps.first);
        EXPECT_EQ(joint.Slot(PRM_ZAZOR_RIGHT).value, gaps.second);
        EXPECT_FALSE(joint.Slot(PRM_ZAZOR_LEFT).corrupt);
        EXPECT_EQ(At(frames, x - 2.5).Slot(PRM_ZAZOR_LEFT).value, -1.0f);
        EXPECT_TRUE(At(frames, x - 2.5).Slot(PRM_ZAZOR_LEFT).corrupt);
        EXPECT_EQ(At(frames, x + 2.5).Slot(PRM_ZAZOR_RIGHT).value, -1.0f);
    }
}

// While the frames pause, a stage that holds the records of an open joint gives a look-ahead: its twin's Flush gives
// copies of the held records as the stage's own Flush would give them now, and the stage goes on as if it had given
// none, its records untouched.
TEST_F(JointNodes, ALookAheadGivesWhatTheStagesFlushWouldAndLeavesTheStageAsItWas)
{
    struct Case
    {
        std::string name;
        std::function<std::shared_ptr<VHoldingStage>()> make;
        std::function<void(const std::vector<VKespParameterPtr>&)> place;
        // The coordinate of the last record put before the pause, inside the joint held.
        double pause;
    };
    const std::vector<Case> cases = {
        {"joint calculator", [] { return std::make_shared<VJointCalculator>(); },
         [](const auto& f)
         {
             SetValue(At(f, 200), PRM_ZAZOR_LEFT, 14);
             SetValue(At(f, 201), PRM_MAG_ZAZOR_LEFT, 9);
             ButtstrapFlag(At(f, 202.5), -1) = true;
         },
         204},
        {"rail calculator", [] { return std::make_shared<VRailCalculatorLeft>(); },
         [](const auto& f)
         {
             SetValue(At(f, 200), PRM_ZAZOR_LEFT, 12);
             SetValue(At(f, 202), PRM_RAIL_LEN_LEFT, 24.5f);
         },
         201.5},
    };
    RideFrames ride(PlainRide(0.5));
    // The fields a joint stage moves, of every record.
    const auto fields = [](const std::vector<VKespParameterPtr>& records)
    {
        std::vector<std::tuple<double, float, float, float, bool>> values;
        for (const VKespParameterPtr& r : records)
            values.emplace_back(r->absCoord, r->Slot(PRM_ZAZOR_LEFT).value, r->Slot(PRM_MAG_ZAZOR_LEFT).value,
                                r->Slot(PRM_RAIL_LEN_LEFT).value, ButtstrapFlag(*r, -1));
        return values;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto records = [&]
        {
            std::vector<VKespParameterPtr> frames = ride.Range(195, 215);
            c.place(frames);
            return frames;
        };
        const std::vector<VKespParameterPtr> frames = records();
        const std::size_t paused = IndexAt(frames, c.pause) + 1;
        const std::vector<VKespParameterPtr> before(frames.begin(),
                                                    frames.begin() + static_cast<std::ptrdiff_t>(paused));

        // What the stage's Flush gives of the records put before the pause, on records of their own.
        const std::vector<VKespParameterPtr> all = records();
        const std::vector<VKespParameterPtr> ended(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(paused));
        const std::shared_ptr<VHoldingStage> ending = c.make();
        const StageRun endedRun = Drive(*ending, ended);

        const std::shared_ptr<VHoldingStage> stage = c.make();
        std::vector<VKespParameterPtr> given;
        for (const VKespParameterPtr& frame : before)
            for (stage->Put(frame); stage->HasData(); stage->Pop())
                given.push_back(stage->Front());
        ASSERT_LT(given.size(), before.size());
        const auto heldFields = fields({before.begin() + static_cast<std::ptrdiff_t>(given.size()), before.end()});

        const std::shared_ptr<VHoldingStage> twin = stage->LookAhead();
        std::vector<VKespParameterPtr> ahead;
        for (twin->Flush(); !twin->IsEmpty(); twin->Pop())
            ahead.push_back(twin->Front());
        ASSERT_EQ(given.size() + ahead.size(), before.size());
        for (std::size_t i = 0; i < ahead.size(); ++i)
            EXPECT_NE(ahead[i], before[given.size() + i]) << "a copy, not the record itself";
        EXPECT_EQ(fields(ahead),
                  fields({endedRun.out.begin() + static_cast<std::ptrdiff_t>(given.size()), endedRun.out.end()}));
        EXPECT_EQ(heldFields, fields({before.begin() + static_cast<std::ptrdiff_t>(given.size()), before.end()}));

        // The stage goes on as one that never paused.
        const std::vector<VKespParameterPtr> rest(frames.begin() + static_cast<std::ptrdiff_t>(paused), frames.end());
        for (const VKespParameterPtr& frame : rest)
            for (stage->Put(frame); stage->HasData(); stage->Pop())
                given.push_back(stage->Front());
        for (stage->Flush(); !stage->IsEmpty(); stage->Pop())
            given.push_back(stage->Front());
        const std::vector<VKespParameterPtr> unpaused = records();
        const std::shared_ptr<VHoldingStage> going = c.make();
        EXPECT_EQ(fields(given), fields(Drive(*going, unpaused).out));
    }
}

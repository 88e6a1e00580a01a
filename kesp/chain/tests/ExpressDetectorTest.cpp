// The express evaluation of the on-board chain: gauge, wear and gap records against the fixed thresholds, driven
// through the express node as the chain drives it, on the track situation of a test-kit ride.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/joints/VWayMarkerCorrection.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VSituation.h"
#include "kesp/chain/VExpressOverstep.h"
#include "kesp/chain/VKESPExpressDetector.h"
#include "kesp/chain/tests/RideFrames.h"

using testkit::VSyntheticRide;

namespace
{
// One measured point for Records. The default for corrupt lets a sound reading be written with two
// numbers, {10.0, 1549}, and a bad one with a third, {10.25, 1552, true}.
struct Reading
{
    double coord;
    double value;
    bool corrupt = false;
};

// Writes into the process-wide options, so the value outlasts the call until ResetDetectOptions.
// Set it before a node is constructed: the twin test below shows that a node already built keeps
// the thresholds and channels it started with.
void SetOption(const wchar_t* key, const wchar_t* value)
{
    VDetectOptions::Instance().GetVar(key).SetValue(value);
}

class ExpressDetector : public ::testing::Test
{
protected:
    // The reset comes first so that the gauge source chosen after it stays in force. The situation
    // is installed before any node runs, because the expected way coordinates are read back from
    // it.
    void SetUp() override
    {
        ResetDetectOptions();
        SetOption(L"WIDTH_SOURCE", L"стандарт");
        InstallRideSituation(frames);
        ClearCorrection();
    }
    // Options and the marker correction are singletons shared by the tests of the process.
    // Clearing them on both sides of a test keeps one test's thresholds or 9 m shift out of the
    // next.
    void TearDown() override
    {
        ClearCorrection();
        ResetDetectOptions();
    }

    static void ClearCorrection()
    {
        std::lock_guard<std::recursive_mutex> lock(VWayMarkerCorrection::Mutex());
        VWayMarkerCorrection::Instance().Clear();
    }

    // A correction of 9 m over the whole ride: the odometer ran 9 m ahead at the first kilometre post.
    void CorrectByNineMetres()
    {
        // The passport puts kilometre post 1 at 500 and the measured post with the same id is
        // bound at 509, so coordinates are to move back by 509 - 500 = 9 m. The closing ASSERT
        // leaves only this helper: on failure the calling test is marked failed but runs on.
        SetOption(L"NO_CORRECTION_DELAY", L"Да");
        posts.markers_passport.AddUnique(Post(500, 1));
        std::lock_guard<std::recursive_mutex> lock(VWayMarkerCorrection::Mutex());
        VWayMarkerCorrection& correction = VWayMarkerCorrection::Instance();
        correction.Reset(posts, 100, VWayMarkerCorrection::Unlimited);
        correction.BindMarker(Post(509, 1));
        ASSERT_TRUE(correction.HasDeviations());
    }

    static VWayMarker Post(double abscoord, std::int64_t km)
    {
        VWayMarker marker;
        marker.type = 1;
        marker.abscoord = abscoord;
        marker.id = km;
        marker.source = L"измерения";
        return marker;
    }

    // Records of one channel slot, the readings in order, each on a fresh record.
    static std::vector<VKespParameterPtr> Records(std::int32_t code, const std::vector<Reading>& readings)
    {
        std::vector<VKespParameterPtr> records;
        for (const Reading& reading : readings)
        {
            auto record = std::make_shared<VKespParameter>();
            record->absCoord = reading.coord;
            record->correctedCoord = reading.coord;
            // A gauge of 1520 lies between the two gauge thresholds, so gap and wear records raise
            // no gauge overstep of their own. It has to be written before the tested slot: when
            // code is PRM_WIDTH the next line replaces it with the reading.
            record->Slot(PRM_WIDTH).value = 1520;
            record->Slot(code).value = static_cast<float>(reading.value);
            record->Slot(code).corrupt = reading.corrupt ? 1 : 0;
            records.push_back(record);
        }
        return records;
    }

    // Every overstep the node gives, taken after each record as the chain takes them, and at the end of the ride.
    static std::vector<VBasicOverstepPtr> Run(const std::vector<VKespParameterPtr>& records, bool endRide = true)
    {
        // The node is built on every call, so it works by the options in force at that moment and
        // starts with no run held. Tests rely on this when they change an option between two
        // calls.
        VKESPExpressDetector node;
        std::vector<VBasicOverstepPtr> found;
        const auto take = [&]
        {
            while (node.HasData())
            {
                found.push_back(node.Front());
                node.Pop();
            }
        };
        for (const auto& record : records)
        {
            node.Put(record);
            take();
        }
        // A run still open after the last record is judged only by Flush. Passing endRide as false
        // leaves it unjudged, which lets a test tell an open run from one that has ended.
        if (endRide)
        {
            node.Flush();
            take();
        }
        return found;
    }

    RideFrames frames{VSyntheticRide()};
    VAprinfo posts{1};
};

// The run is the three middle points, 1549, 1552 and 1550, from 10.0 to 10.5. The first 1540
// shares the coordinate 10.0 but lies below the threshold, and the last 1540 closes the run; a
// test that needs an open run drops that last point.
const std::vector<Reading> WideRun = {{10.0, 1540}, {10.0, 1549}, {10.25, 1552}, {10.5, 1550}, {10.75, 1540}};
} // namespace

TEST_F(ExpressDetector, AWideningRunBecomesOneOverstepOnItsPoints)
{
    const auto found = Run(Records(PRM_WIDTH, WideRun));
    ASSERT_EQ(found.size(), 1u);
    const VBasicOverstep& widening = *found[0];
    EXPECT_TRUE(dynamic_cast<const VWidenExpress*>(&widening));
    EXPECT_EQ(widening.GetTypeCode(), 1);
    EXPECT_EQ(widening.GetGroup(), 5);
    // The overstep stands where the gauge peaks, 1552 at 10.25, not where the run begins.
    EXPECT_DOUBLE_EQ(widening.GetExactCoord(), 10.25);
    EXPECT_DOUBLE_EQ(widening.GetValue(), 1552);
    EXPECT_DOUBLE_EQ(widening.GetMaxValue(), 1552);
    // The minimum is taken within the run, so the 1540 readings on either side do not count.
    EXPECT_DOUBLE_EQ(widening.GetMinValue(), 1549);
    // The points span 10.5 - 10.0 = 0.5 m, which is reported as a whole metre.
    EXPECT_DOUBLE_EQ(widening.GetLength(), 1);
    EXPECT_EQ(widening.GetDegree(), 0u);
    EXPECT_FALSE(widening.HasRestriction());
    EXPECT_EQ(widening.GetRestrictionSpeedsText(), L"");
    EXPECT_EQ(widening.GetWayCoord().km, VSituation::Instance().GetWayCoord(10).km);
    // Without a marker correction the row carries the remark that its coordinate is inexact. The
    // test with deviations below expects no remark.
    EXPECT_EQ(widening.GetComments(), std::vector<std::wstring>{L"неточная координата"});
}

TEST_F(ExpressDetector, RunsThatMakeNoOverstep)
{
    struct Case
    {
        const char* name;
        std::int32_t code;
        std::vector<Reading> readings;
    };
    // Each case sits next to one that does give an overstep. 1549 and 1550 alone would span 0.5 m,
    // but the corrupt 1552 between them spoils the run; a gap of 26.0 is not enough, while 26.5 is
    // in a later test; a gap of 40 counts when its reading is sound.
    const std::vector<Case> cases = {
        {"one point at the threshold: span 0", PRM_WIDTH, {{9.75, 1540}, {10, 1548}, {10.25, 1540}}},
        {"a corrupt point in the run", PRM_WIDTH, {{10, 1549}, {10.25, 1552, true}, {10.5, 1550}, {10.75, 1540}}},
        {"gauge just above the narrowing threshold", PRM_WIDTH, {{10, 1511}, {10.25, 1530}}},
        {"a gap of exactly the threshold", PRM_ZAZOR_LEFT, {{10, 26.0}}},
        {"a corrupt gap reading above it", PRM_ZAZOR_LEFT, {{10, 40.0, true}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Run flushes at the end, so an empty result means the readings were judged and rejected,
        // not that a run is still held.
        EXPECT_TRUE(Run(Records(c.code, c.readings)).empty());
    }
}

TEST_F(ExpressDetector, NarrowingTakesTheSmallestGauge)
{
    // The run covers 20 to 22 and the 1520 at 23 closes it. For a narrowing the extreme is the
    // smallest reading, 1504.4 at 21, reported rounded as 1504.
    const auto found = Run(Records(PRM_WIDTH, {{20, 1509.6}, {21, 1504.4}, {22, 1508}, {23, 1520}}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(dynamic_cast<const VNarrowExpress*>(found[0].get()));
    EXPECT_EQ(found[0]->GetTypeCode(), 2);
    EXPECT_DOUBLE_EQ(found[0]->GetValue(), 1504);
    EXPECT_DOUBLE_EQ(found[0]->GetLength(), 2);
    EXPECT_DOUBLE_EQ(found[0]->GetExactCoord(), 21);
}

TEST_F(ExpressDetector, AGapAboveTheThresholdIsAPointOverstepOfItsSide)
{
    // Only 26.5 exceeds the threshold, and one reading is enough for a gap, unlike a gauge run,
    // which needs a span. The value is rounded half up to 27, and a point has length 0 with an
    // empty length text.
    const auto found = Run(Records(PRM_ZAZOR_RIGHT, {{30, 12}, {30.25, 26.5}, {30.5, 10}}));
    ASSERT_EQ(found.size(), 1u);
    const VBasicOverstep& gap = *found[0];
    EXPECT_TRUE(dynamic_cast<const VZazorExpress*>(&gap));
    EXPECT_EQ(gap.GetTypeCode(), 22);
    EXPECT_EQ(gap.GetSide(), 1);
    EXPECT_EQ(gap.GetGroup(), 6);
    EXPECT_DOUBLE_EQ(gap.GetValue(), 27);
    EXPECT_DOUBLE_EQ(gap.GetLength(), 0);
    EXPECT_EQ(gap.GetLengthText(), L"");
    EXPECT_DOUBLE_EQ(gap.GetExactCoord(), 30.25);
}

TEST_F(ExpressDetector, WearShorterThanFiveMetresCountsOnlyOutsideTheInstruction436)
{
    SetOption(L"WEAR_SOURCE", L"ППР по рабочей грани");
    std::vector<Reading> wear;
    // Steps of 0.5 are exact in binary, so the loop does reach 43 and gives seven readings
    // spanning 3 m. The reading of 5 added after it ends the run.
    for (double x = 40; x <= 43; x += 0.5)
        wear.push_back({x, 20});
    wear.push_back({43.5, 5});
    // The same records pass through two nodes, with INSTRUCTION the only thing changed between
    // them, so the difference between no overstep and one comes from that option alone.
    const auto records = Records(PRM_PPR_IZN_INT_LEFT, wear);

    SetOption(L"INSTRUCTION", L"ЦДИ-436/р");
    EXPECT_TRUE(Run(records).empty());

    SetOption(L"INSTRUCTION", L"ЦП-617");
    const auto found = Run(records);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(dynamic_cast<const VWearExpress*>(found[0].get()));
    EXPECT_EQ(found[0]->GetTypeCode(), 33);
    EXPECT_EQ(found[0]->GetSide(), -1);
    EXPECT_DOUBLE_EQ(found[0]->GetLength(), 3);
}

TEST_F(ExpressDetector, ARunOpenAtTheEndOfTheRideIsJudgedThere)
{
    // Leaving out the final 1540 removes the reading that would have closed the run.
    const std::vector<Reading> open(WideRun.begin(), WideRun.end() - 1);
    EXPECT_TRUE(Run(Records(PRM_WIDTH, open), false).empty()) << "nothing before the end of the ride";
    const auto found = Run(Records(PRM_WIDTH, open));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_DOUBLE_EQ(found[0]->GetValue(), 1552);
}

TEST_F(ExpressDetector, WithDeviationsTheEndsAndTheCoordinateAreCorrectedTogether)
{
    CorrectByNineMetres();
    const auto found = Run(Records(PRM_WIDTH, {{100, 1550}, {104.25, 1551}, {108, 1549}, {109, 1530}}));
    ASSERT_EQ(found.size(), 1u);
    const VBasicOverstep& widening = *found[0];
    // Both ends and the peak move by the same 9 m: 100 to 91, 108 to 99 and 104.25 to 95.25. The
    // length therefore stays 108 - 100 = 8.
    EXPECT_DOUBLE_EQ(widening.GetStart(), 91);
    EXPECT_DOUBLE_EQ(widening.GetEnd(), 99);
    EXPECT_DOUBLE_EQ(widening.GetExactCoord(), 95.25);
    // The way coordinate is that of the whole metre 95, although the exact coordinate is 95.25.
    EXPECT_DOUBLE_EQ(widening.GetWayCoord().m, VSituation::Instance().GetWayCoord(95).m);
    EXPECT_DOUBLE_EQ(widening.GetLength(), 8);
    EXPECT_TRUE(widening.GetComments().empty());
}

TEST_F(ExpressDetector, OnlyTheChannelsInUseAreChecked)
{
    SetOption(L"USE_WIDTH", L"Нет");
    SetOption(L"USE_ZAZOR_RIGHT", L"Нет");
    EXPECT_TRUE(Run(Records(PRM_WIDTH, WideRun)).empty());
    EXPECT_TRUE(Run(Records(PRM_ZAZOR_RIGHT, {{30, 40}})).empty());
    // The control: the same reading of 40 on the left rail, whose channel was not switched off,
    // still gives its overstep.
    EXPECT_EQ(Run(Records(PRM_ZAZOR_LEFT, {{30, 40}})).size(), 1u);
}

// The twin of a node in the middle of a widening, made after the thresholds and the channels in use changed: it
// judges by the node's thresholds and channels, and holds no run of the node's, which goes on unchanged.
TEST_F(ExpressDetector, ATwinJudgesAsItsNodeDoesFromNothingHeld)
{
    SetOption(L"USE_ZAZOR_RIGHT", L"Нет");
    VKESPExpressDetector node;
    const std::vector<VKespParameterPtr> wide = Records(PRM_WIDTH, WideRun);
    // After 1540, 1549 and 1552 the node holds an open run that began at 10.0, with its peak
    // already seen at 10.25.
    for (std::size_t i = 0; i < 3; ++i)
        node.Put(wide[i]);
    // Both changes would show if the twin read the current options: at 1560 its 1551 would be no
    // widening, and with the right channel on the gap of 40 would add a second overstep.
    SetOption(L"EXPRESS_WIDEN_THRESHOLD", L"1560.0");
    SetOption(L"USE_ZAZOR_RIGHT", L"Да");
    const std::unique_ptr<VKESPExpressDetector> twin = node.Twin();
    const auto drain = [](VKESPExpressDetector& detector)
    {
        std::vector<VBasicOverstepPtr> found;
        for (detector.Flush(); !detector.IsEmpty(); detector.Pop())
            found.push_back(detector.Front());
        return found;
    };
    for (const auto& record : Records(PRM_WIDTH, {{20.0, 1540}, {20.25, 1551}, {20.5, 1550}, {20.75, 1540}}))
        twin->Put(record);
    for (const auto& record : Records(PRM_ZAZOR_RIGHT, {{30, 40}}))
        twin->Put(record);
    const std::vector<VBasicOverstepPtr> fromTwin = drain(*twin);
    // One overstep, with its peak at 20.25, also shows that the node's open run was not carried
    // over, since that run's higher 1552 stands at 10.25.
    ASSERT_EQ(fromTwin.size(), 1u);
    EXPECT_DOUBLE_EQ(fromTwin[0]->GetExactCoord(), 20.25);
    // The node receives its last two records only after the twin has been flushed and emptied. Its
    // peak at 10.25 came before the twin was made, so finding it shows that the held run survived.
    for (std::size_t i = 3; i < wide.size(); ++i)
        node.Put(wide[i]);
    const std::vector<VBasicOverstepPtr> fromNode = drain(node);
    ASSERT_EQ(fromNode.size(), 1u);
    EXPECT_DOUBLE_EQ(fromNode[0]->GetExactCoord(), 10.25);
}

TEST_F(ExpressDetector, ANodeLeftWithOverstepsSaysSo)
{
    // The capture is opened outside the inner block because the message is written when the node
    // is destroyed at the end of that block.
    VLogCapture log;
    {
        VKESPExpressDetector node;
        for (const auto& record : Records(PRM_ZAZOR_LEFT, {{30, 40}}))
            node.Put(record);
    }
    EXPECT_TRUE(log.Has(LogLevelError, L"VKESPExpressDetector: Необработанные данные..."));
}

TEST(ExpressDetectorOnARide, ATestKitRideGivesItsWideningAndItsWideGapAndNothingElse)
{
    VSyntheticRide ride;
    ride.AddDefect({PRM_WIDTH, 300, 10, 40});
    ride.AddDefect({PRM_ZAZOR_LEFT, 500, 10, 30});
    RideFrames frames(ride, {PRM_WIDTH, PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT});
    // A plain TEST has no fixture to prepare the shared options, so they are reset and set here,
    // before the node is built.
    ResetDetectOptions();
    VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
    InstallRideSituation(frames);

    VKESPExpressDetector node;
    std::vector<VBasicOverstepPtr> found;
    for (const auto& record : frames.Range(0, ride.GetLength()))
    {
        node.Put(record);
        while (node.HasData())
        {
            found.push_back(node.Front());
            node.Pop();
        }
    }
    node.Flush();
    EXPECT_TRUE(node.IsEmpty());

    double widest = 0;
    // The expected value is computed from the ride's own gauge frames around the defect, then
    // rounded half up as the node's values are.
    for (std::uint64_t i = ride.GetFrame(290); i <= ride.GetFrame(310); ++i)
        widest = std::max(widest, ride.Value(PRM_WIDTH, i));
    ASSERT_EQ(found.size(), 2u);
    const VBasicOverstep& widening = *found[0];
    EXPECT_TRUE(dynamic_cast<const VWidenExpress*>(&widening));
    EXPECT_NEAR(widening.GetExactCoord(), 300, 0.5);
    EXPECT_DOUBLE_EQ(widening.GetValue(), std::floor(widest + 0.5));
    EXPECT_GT(widening.GetLength(), 1);
    const VBasicOverstep& gap = *found[1];
    EXPECT_TRUE(dynamic_cast<const VZazorExpress*>(&gap));
    EXPECT_EQ(gap.GetSide(), -1);
    // Joints of the test-kit ride stand 25 m apart, so the one nearest to 500 is at most 12.5 m
    // away.
    EXPECT_NEAR(gap.GetExactCoord(), 500, 12.5);
    EXPECT_DOUBLE_EQ(gap.GetValue(), 30);
    ResetDetectOptions();
}

// How far the records have gone past a row, in the direction of their last move, against the reach: a row behind the
// records by more than the reach is passed, one within it, under them or ahead is not, whichever way the car runs, and
// a car that stands after its run keeps the direction it came in.
TEST_F(ExpressDetector, ARowIsPassedOnceTheRecordsWentOnMoreThanTheReachPastItsFarEnd)
{
    struct Case
    {
        const char* name;
        std::vector<double> coords;
        double start;
        double end;
        bool passed;
    };
    // With a reach of 100 the far end depends on the direction. Running up to 111.5, the records
    // are 111.5 - 11 = 100.5 past the end at 11, so the row is passed; at 111 they are exactly 100
    // past, which is not enough. Running down to -90.5, the far end is 10 and the distance is
    // again 100.5. After 300, 400, 350 the last move is downward, so the row at 10 still lies
    // ahead.
    const std::vector<Case> cases = {
        {"no record", {}, 10, 11, false},
        {"one record, no move", {200}, 10, 11, false},
        {"past by more than the reach", {100, 111.5}, 10, 11, true},
        {"past by the reach", {100, 111}, 10, 11, false},
        {"the row given end first", {100, 111.5}, 11, 10, true},
        {"under the records", {5, 10.5}, 10, 11, false},
        {"ahead", {-200, -150}, 10, 11, false},
        {"against the kilometres, past", {0, -90.5}, 10, 11, true},
        {"against the kilometres, within the reach", {0, -89.5}, 10, 11, false},
        {"turned back toward it", {300, 400, 350}, 10, 11, false},
        {"standing after the run", {100, 150, 150, 150}, 10, 11, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Reading> readings;
        for (const double coord : c.coords)
            readings.push_back({coord, 1520});
        VKESPExpressDetector node;
        for (const VKespParameterPtr& record : Records(PRM_WIDTH, readings))
            node.Put(record);
        // The row is a real widening made by a separate node, so its readings do not affect the
        // last move of the node under test. The third reading repeats the end coordinate with a
        // normal gauge to close the run without lengthening it.
        const VBasicOverstepPtr row = Run(Records(PRM_WIDTH, {{c.start, 1549}, {c.end, 1550}, {c.end, 1520}})).at(0);
        EXPECT_EQ(node.PassedBy(*row, 100), c.passed);
    }
}

// A row shown from a run the detection still holds open (a widening that goes on under the car) is the start of the
// row the run gives when it ends, which stands in its place: however far the open run has gone past the row's far
// end, the row is not passed; once the run has ended and the records went on past it, it is.
TEST_F(ExpressDetector, ARowOfARunStillOpenIsNotPassedHoweverFarTheRunGoesOn)
{
    std::vector<Reading> wide;
    for (double coord = 10; coord <= 50; coord += 0.25)
        wide.push_back({coord, 1552});
    // The wide readings stop at 50 with the run still open, so this row exists only because Run
    // flushes. It ends at 50, while the node below gets the same run carried on to 300 and is not
    // flushed.
    const VBasicOverstepPtr shown = Run(Records(PRM_WIDTH, wide)).at(0);
    VKESPExpressDetector node;
    std::vector<Reading> goesOn = wide;
    for (double coord = 50.25; coord <= 300; coord += 0.25)
        goesOn.push_back({coord, 1552});
    for (const VKespParameterPtr& record : Records(PRM_WIDTH, goesOn))
        node.Put(record);
    // By distance alone the row would be passed, 300 - 50 = 250 against a reach of 100; the open
    // run is what holds it back.
    EXPECT_FALSE(node.PassedBy(*shown, 100));
    std::vector<Reading> after;
    for (double coord = 300.25; coord <= 500; coord += 0.25)
        after.push_back({coord, 1520});
    for (const VKespParameterPtr& record : Records(PRM_WIDTH, after))
        node.Put(record);
    // The 1520 at 300.25 ended the run, and at 500 the records are 200 m beyond even the full
    // run's end at 300.
    EXPECT_TRUE(node.PassedBy(*shown, 100));
}

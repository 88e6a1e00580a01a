// Plan irregularities of a test-kit ride, the horizontal accelerations they cause and the oversteps of both.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VJaggyPlan.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VAccelerationOverstep.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"

using testkit::VSyntheticRide;

namespace
{
// A straight 10 km ride at 150 km/h up to 5000 m and 180 km/h after, with a bridge at 1000-1100 m and a station
// at 7800-8800 m with a switch at 8200 m.
class JaggyPlan : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options are shared by the whole process and one test below switches this one to the
        // opposite value, so it is set again before each test.
        VDetectOptions::Instance().GetVar(L"JAGGY_PLAN_ON_CURVES").SetValue(L"Нет");
        // Without this mark the load of the irregularities fails, as the options test below shows.
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        ride.ClearPassport();
        ride.SetKilometres(100, std::vector<double>(10, 1000));
        ride.AddSpeed({0, 5000, 150, 90});
        // The range ends past the 10000 m of the ride, so that the last frame has a permitted
        // speed too.
        ride.AddSpeed({5000, 10001, 180, 90});
        ride.AddBridge({1000, 1100});
        ride.AddStation({7800, 8800, 8300, L"Станция", 1234});
        ride.AddSwitch({8200, -1, L"1"});
        path = folder.Path() / testkit::RideFileName;
    }

    // Pass false when the file was changed after it was written. Writing the ride again would put
    // back its original contents and lose the curve marks or the removed block.
    std::unique_ptr<VDataSet> Open(bool write = true)
    {
        if (write)
            ride.Write(path);
        auto dataSet = std::make_unique<VDataSet>();
        // EXPECT is used because ASSERT can't be placed in a function that returns a value. A
        // failed open is reported, yet the caller still gets the data set.
        EXPECT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        // Fill takes the frame coordinates from the data set, so they must be there before a test
        // fills any series.
        EXPECT_TRUE(dataSet->Load(PRM_ABS_COORD));
        return dataSet;
    }

    // Writes the ride with a curve (and a model curve) marked from start (the passport's shape) and, when to > from, an
    // exit to a side track over [from, to].
    void WriteMarked(double start, double from = 0, double to = 0)
    {
        ride.Write(path);
        VDataSet marked;
        ASSERT_TRUE(marked.Open(platform::ToWide(path), VFileOpenMode::Read));
        ASSERT_TRUE(marked.Load(PRM_ABS_COORD));
        VCurve curve;
        // The four points bound a 60 m entry, a 300 m middle part and a 60 m exit. A start at 3000
        // gives 3000, 3060, 3360 and 3420 m.
        for (double x : {start, start + 60, start + 360, start + 420})
        {
            // The outer two points carry zeros and the inner two the full values, so plan and
            // level rise and fall over the same stretches.
            const bool inside = x != start && x != start + 420;
            curve.AddPlanMark(ride.GetFrame(x), inside ? 62.5 : 0);
            curve.AddLevelMark(ride.GetFrame(x), inside ? 90 : 0);
        }
        for (std::int32_t code : {PRM_CURVE_MARKS, PRM_MODEL_CURVES})
        {
            // One curve object serves both lists, so its model flag must be set in each round
            // before it is appended.
            curve.SetModel(code == PRM_MODEL_CURVES);
            marked.GetCurveList(code).Append(curve);
            // A list filled by hand is marked loaded and its code is marked changed before the
            // save below.
            marked.GetCurveList(code).loaded = true;
            marked.MarkChanged(code);
        }
        // With the default arguments both ends are 0 and no side track is written.
        if (to > from)
        {
            marked.GetSidewayList().Add({ride.GetFrame(from), ride.GetFrame(to), SIDEWAY_EXIT});
            marked.GetSidewayList().loaded = true;
            marked.MarkChanged(PRM_SIDEWAYS);
        }
        ASSERT_TRUE(marked.Save(L"")) << marked.GetLastError();
    }

    // Fills a series by the coordinate of each frame, as if computed.
    static VParameter& Fill(VDataSet& dataSet, std::int32_t code, const std::function<double(double)>& value)
    {
        VParameter& series = dataSet.GetParameter(code);
        const VAbsCoordData& coords = dataSet.GetAbsCoord();
        series.Create(coords.GetCount(), 0, 0.0f);
        for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
            series.GetItem(i) = static_cast<float>(value(coords.GetItem(i)));
        // The values were written straight into the items, so anything cached from earlier values
        // has to be dropped.
        series.ResetCaches();
        return series;
    }

    // A negative half sine of the amplitude over (from, from + length).
    static double Dip(double x, double from, double length, double amplitude)
    {
        // Both ends are open and give 0. In the middle the value is the negative amplitude: a dip
        // from 500 over 40 m with amplitude 35 is -35 at 520.
        return x > from && x < from + length ? -amplitude * std::sin(std::numbers::pi * (x - from) / length) : 0;
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
};

// Runs before any test of the process fills the detection options.
TEST(JaggyPlanOptions, DetectionOptionsNeverFilledFailTheLoad)
{
    // Another test of the same process may have filled the shared options already, and then this
    // state can't be observed. For the same reason the test doesn't use the fixture, whose SetUp
    // marks the options as filled.
    if (VDetectOptions::IsInitialized())
        GTEST_SKIP() << "the detection options are filled in this process";
    TempFolder folder;
    VSyntheticRide ride;
    const std::filesystem::path path = folder.Path() / testkit::RideFileName;
    ride.Write(path);
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    // The plan offset loads without the detection options, which pins the failure below on the
    // step that comes after it.
    ASSERT_TRUE(dataSet.Load(PRM_PLAN_OFFSET)) << dataSet.GetLastError();
    EXPECT_FALSE(dataSet.Load(PRM_JAGGY_PLAN_OVERSTEP));
    // The oversteps were asked for, but the error names the irregularities they are found in, the
    // step that really failed.
    const std::wstring start =
        MakeNotLoadedText(PRM_JAGGY_PLAN, L"") + L" (Object class VDetectOptions is not initialaized.";
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the text and leaves its tail open.
    EXPECT_EQ(dataSet.GetLastError().rfind(start, 0), 0u) << dataSet.GetLastError();
    EXPECT_FALSE(dataSet.GetParameter(PRM_JAGGY_PLAN).loaded);
    EXPECT_FALSE(dataSet.IsLoaded(PRM_JAGGY_PLAN));
}

TEST(JaggyPlanDegree, LimitsOfTheSpeedAndLength)
{
    struct Case
    {
        std::int32_t speed;
        double length;
        double amplitude;
        std::int32_t degree;
    };
    // The amplitude limits are inclusive: at 150 km/h, 34.9 gives 0, 35 gives 1, 59.9 gives 1 and
    // 60 gives 2. At 180 km/h the limits change at a length of 100 m and at 220 km/h at 150 m,
    // where the boundary itself belongs to the longer waves. Speeds of 251 and -1 give 0 even for
    // a large amplitude.
    const Case cases[] = {
        {150, 500, 35, 1},  {150, 10, 59.9, 1}, {150, 10, 60, 2},    {150, 10, 34.9, 0}, {140, 10, 35, 0},
        {180, 99.9, 25, 1}, {180, 100, 25, 0},  {180, 100, 30, 1},   {180, 99, 50, 2},   {180, 100, 79.9, 1},
        {180, 100, 80, 2},  {220, 149, 30, 1},  {220, 150, 44.9, 0}, {220, 150, 89, 1},  {220, 149, 60, 2},
        {220, 150, 90, 2},  {251, 10, 100, 0},  {-1, 10, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetJaggyPlanDegree(c.speed, c.length, c.amplitude), c.degree)
            << c.speed << " km/h, " << c.length << " m, " << c.amplitude << " mm";
}

TEST_F(JaggyPlan, HalfWavesAreRatedByTheSpeedAtTheirMiddle)
{
    const auto dataSet = Open();
    Fill(*dataSet, PRM_JAGGY_PLAN,
         [](double x)
         {
             // At 150 km/h, 35 is degree 1, 60 on the bridge is degree 2 and 34.9 is nothing. The
             // 70 at 2000 m would be degree 2, but the course set below makes a curve of that
             // place and it must not be reported.
             return Dip(x, 500, 40, 35) + Dip(x, 1020, 40, 60) + Dip(x, 1500, 40, 34.9) + Dip(x, 2000, 40, 70) +
                    // 180 km/h: 25 mm is degree 1 below 100 m only.
                    Dip(x, 6000, 99, 26) + Dip(x, 6500, 102, 26) + Dip(x, 8180, 40, 60) +
                    // A positive half-wave between two negative ones.
                    (x > 3000 && x < 3040 ? 40 * std::sin(std::numbers::pi * (x - 3000) / 40) : 0) +
                    Dip(x, 2960, 40.25, 1) + Dip(x, 3040, 40, 1) +
                    // Cut off by the end of the ride.
                    Dip(x, 9960, 80, 50);
         });
    // The track turns by 30' along the half-wave at 2000 m: a curve.
    ASSERT_TRUE(dataSet->Load(PRM_COURSE));
    // The course is loaded before it is filled, so that these values replace the ride's own. It
    // climbs from 0 to half a degree between 2000 and 2040 m and then stays there.
    Fill(*dataSet, PRM_COURSE,
         [](double x) { return x < 2000 ? 0 : std::min(x - 2000, 40.0) / 40 * 0.5 * std::numbers::pi / 180; });

    ASSERT_TRUE(dataSet->Load(PRM_JAGGY_PLAN_OVERSTEP)) << dataSet->GetLastError();
    const VOverstepList& list = dataSet->GetOversteps().Get(PRM_JAGGY_PLAN_OVERSTEP);
    // A half-wave runs from its first frame of the sign to the first frame of the next.
    struct Expected
    {
        double coord;
        double value;
        double length;
        std::wstring description;
    };
    // Degree 1 is written as "В" and degree 2 as "П". Frames are 0.25 m apart, so the first dip
    // runs from 500.25 to 540, which is 39.75 m. The positive wave runs from 3000.25 to 3040.25, a
    // full 40 m, because frame 3040 holds 0 and the next negative value comes one frame later.
    const Expected expected[] = {{520, -35, 39.75, L"В "},
                                 {1040, -60, 39.75, L"П [мост]"},
                                 {3020, 40, 40, L"В "},
                                 {6049.5, -26, 98.75, L"В "},
                                 {8200, -60, 39.75, L"П [стрелка] [станция]"},
                                 {10000, -50, 39.75, L"П "}};
    ASSERT_EQ(list.GetCount(), std::size(expected));
    for (std::size_t k = 0; k < list.GetCount(); ++k)
    {
        SCOPED_TRACE(expected[k].coord);
        // The cast to a reference throws if the list holds an overstep of another type.
        const auto& o = dynamic_cast<const VJaggyPlanOverstep&>(*list.GetItem(k));
        // The tolerance is just over one frame step of 0.25 m.
        EXPECT_NEAR(o.GetExactCoord(), expected[k].coord, 0.26);
        EXPECT_NEAR(o.GetValue(), expected[k].value, 0.01);
        EXPECT_EQ(o.GetMaxValue(), o.GetValue());
        EXPECT_EQ(o.GetDescription(), expected[k].description);
        EXPECT_EQ(o.GetKind(), JAGGY_PLAN_OVERSTEP_TYPE);
        EXPECT_NEAR(o.GetLength(), expected[k].length, 1e-6);
        // The steepest slope over the ramp base stays below that of the sine itself.
        EXPECT_GT(o.GetRamp(), 0);
        // A sine of amplitude A and half-wave length L is steepest at its ends, with a slope of A
        // * pi / L. For 35 mm over 40 m that is about 2.75 mm/m, and a slope taken over a finite
        // base must stay below it.
        EXPECT_LT(o.GetRamp(), std::fabs(expected[k].value) * std::numbers::pi / std::round(expected[k].length));
    }
    // The first kilometre of the ride is number 100, so 520 m along the ride is kilometre 100,
    // metre 520.
    EXPECT_EQ(dynamic_cast<const VJaggyPlanOverstep&>(*list.GetItem(0)).GetWayCoord(), VWayCoord(100, 520));
    EXPECT_TRUE(dataSet->IsLoaded(PRM_JAGGY_PLAN_OVERSTEP));
}

TEST_F(JaggyPlan, SeriesFollowsThePlanOffsetAwayFromCurvesAndSideways)
{
    WriteMarked(3000, 7000, 7100);
    for (const wchar_t* onCurves : {L"Нет", L"Да"})
    {
        SCOPED_TRACE(onCurves);
        // The option must be set before the load, and each round opens a new data set, as the
        // irregularities are computed under the value in force at that moment.
        VDetectOptions::Instance().GetVar(L"JAGGY_PLAN_ON_CURVES").SetValue(onCurves);
        VDataSet dataSet;
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
        ASSERT_TRUE(dataSet.Load(PRM_JAGGY_PLAN)) << dataSet.GetLastError();
        // Asking for the irregularities alone has to bring in the series and the list they are
        // computed from.
        for (std::int32_t code : {PRM_PLAN_OFFSET, PRM_PLAN_ELEM_LIST, PRM_COURSE})
            EXPECT_TRUE(dataSet.IsLoaded(code)) << code;
        VParameter& jaggy = dataSet.GetParameter(PRM_JAGGY_PLAN);
        VParameter& offset = dataSet.GetParameter(PRM_PLAN_OFFSET);
        const VAbsCoordData& coords = dataSet.GetAbsCoord();
        ASSERT_EQ(jaggy.GetCount(), ride.GetFrameCount());
        // 150 km/h: a 100 m window, 180 km/h: 120 m; the mean of the bases across the change at 5000 m.
        for (const auto& [x, window] :
             {std::pair{1500.0, 100.0}, {4995.0, (15 * 100 + 6 * 120) / 21.0}, {6000.0, 120.0}})
        {
            SCOPED_TRACE(x);
            const std::uint64_t i = ride.GetFrame(x);
            EXPECT_FALSE(jaggy.IsCorrupt(i));
            const double mean = offset.GetMean(coords.FindIndex(x - window / 2, VClamp::Off),
                                               coords.FindIndex(x + window / 2, VClamp::Off));
            // An irregularity is ten times the offset minus its mean over the window centred on
            // the frame. At 1500 m the window is 1450 to 1550 m, and at 4995 m the averaged window
            // is about 105.7 m long. The tolerance grows with the mean because the series hold
            // floats.
            EXPECT_NEAR(jaggy.GetItem(i), 10 * (offset.GetItem(i) - mean), 1e-3 + 1e-5 * std::fabs(mean));
        }
        // Only the frames near the curve depend on the option. Those near the side track are
        // corrupt in both rounds.
        const bool curvesOut = std::wstring(onCurves) == L"Нет";
        // The curve's window edge: 3000 - 50, the sideway's 7000 - 60.
        for (const auto& [x, corrupt] : {std::pair{2949.0, false},
                                         {2951.0, curvesOut},
                                         {3200.0, curvesOut},
                                         {6939.0, false},
                                         {6941.0, true},
                                         {7050.0, true},
                                         {7161.0, false}})
        {
            SCOPED_TRACE(x);
            const std::uint64_t i = ride.GetFrame(x);
            // A frame is corrupt as soon as its window touches the excluded stretch, so the
            // stretch grows by half a window at both ends. At 180 km/h the side track 7000-7100 m
            // spoils 6940 to 7160 m.
            EXPECT_EQ(jaggy.IsCorrupt(i), corrupt);
            if (corrupt)
            {
                EXPECT_EQ(jaggy.GetItem(i), 0.0f);
            }
        }
        EXPECT_EQ(jaggy.GetText(), L"");
    }
}

TEST_F(JaggyPlan, ZeroPlanOffsetGivesZerosAndNoOversteps)
{
    const auto dataSet = Open();
    // With zeros everywhere each value equals the mean of its window, so the differences are
    // exactly 0.
    Fill(*dataSet, PRM_PLAN_OFFSET, [](double) { return 0; });
    ASSERT_TRUE(dataSet->Load(PRM_JAGGY_PLAN_OVERSTEP)) << dataSet->GetLastError();
    VParameter& jaggy = dataSet->GetParameter(PRM_JAGGY_PLAN);
    EXPECT_TRUE(jaggy.loaded);
    EXPECT_EQ(jaggy.GetCount(), ride.GetFrameCount());
    // A search for a non-zero value that finds none gives BAD_INDEX. The series is still loaded
    // and full length, so a ride without irregularities differs from a failed load.
    EXPECT_EQ(jaggy.GetFirstNonZeroIndex(), BAD_INDEX);
    EXPECT_EQ(dataSet->GetOversteps().Get(PRM_JAGGY_PLAN_OVERSTEP).GetCount(), 0u);
}

TEST_F(JaggyPlan, AccelerationIsTheSecondDifferenceAtThePermittedSpeed)
{
    const auto dataSet = Open();
    // A parabola of 0.0002 mm/m² round 2000 m (second difference 0.0004) with a corrupt frame at 2100 m.
    VParameter& jaggy =
        Fill(*dataSet, PRM_JAGGY_PLAN, [](double x) { return x < 1000 ? 1 : 0.0002 * (x - 2000) * (x - 2000) + 1; });
    // The mark is set after the fill, since Fill creates the series anew.
    jaggy.SetCorrupt(ride.GetFrame(2100), true);
    ASSERT_TRUE(dataSet->Load(PRM_JAGGY_ACCELERATION_HORIZONTAL)) << dataSet->GetLastError();
    const VParameter& acceleration = dataSet->GetParameter(PRM_JAGGY_ACCELERATION_HORIZONTAL);
    // Converts 150 km/h to about 41.67 m/s.
    const double v = 150 / 3.6;
    // The second difference times the speed squared is in mm/s², and dividing by 1000 gives m/s²:
    // 0.0004 * 1736.1 / 1000 is about 0.0007.
    EXPECT_NEAR(acceleration.GetItem(ride.GetFrame(2000)), 0.0004 * v * v / 1000, 1e-4);
    // The second difference of a parabola is the same everywhere, so the distance from its lowest
    // point makes no difference.
    EXPECT_NEAR(acceleration.GetItem(ride.GetFrame(1500)), 0.0004 * v * v / 1000, 1e-4);
    // A corrupt irregularity within half the base of 20 m.
    EXPECT_TRUE(acceleration.IsCorrupt(ride.GetFrame(2091)));
    EXPECT_EQ(acceleration.GetItem(ride.GetFrame(2091)), 0.0f);
    EXPECT_FALSE(acceleration.IsCorrupt(ride.GetFrame(2089)));
    // Before the irregularities change there is nothing to accelerate.
    EXPECT_EQ(acceleration.GetItem(ride.GetFrame(500)), 0.0f);
}

TEST_F(JaggyPlan, AccelerationOverstepsAreRunsLongerThanTheShortestLength)
{
    WriteMarked(6000);
    // The ride is not written again, which would wipe out the curves just marked.
    const auto dataSet = Open(false);
    ASSERT_TRUE(dataSet->Load(PRM_JAGGY_PLAN)) << dataSet->GetLastError();
    const auto within = [](double x, double from, double to) { return x >= from && x <= to; };
    Fill(*dataSet, PRM_JAGGY_ACCELERATION_HORIZONTAL,
         [&](double x)
         {
             // The run at 2000 m is one frame longer than the 10 m at 1000 m, so the pair marks
             // both sides of the length limit. The last run reaches the end of the ride and has no
             // frame after it to close it.
             if (within(x, 1000, 1010) || within(x, 2000, 2010.25) || within(x, 6100, 6150) || within(x, 9985, 10000))
                 return 0.3;
             if (within(x, 3000, 3020))
                 return -0.3;
             // 0.19 lasts for 100 m, so only its size can keep it out of the list.
             return within(x, 4000, 4100) ? 0.19 : 0.0;
         });
    ASSERT_TRUE(dataSet->Load(PRM_ACCELERATION_HORIZONTAL_OVERSTEP)) << dataSet->GetLastError();
    const VOverstepList& list = dataSet->GetOversteps().Get(PRM_ACCELERATION_HORIZONTAL_OVERSTEP);
    // 1000-1010 is exactly the shortest length, 6100-6150 lies in the model curve and 0.19 is no excess.
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetItem(0)->GetStart(), 2000);
    EXPECT_EQ(list.GetItem(1)->GetStart(), 3000);
    // The excess is judged by magnitude, but the reported value keeps its sign.
    EXPECT_NEAR(list.GetItem(1)->GetValue(), -0.3, 1e-6);
    // A run still open at the last frame has to be closed there and not lost.
    EXPECT_EQ(list.GetItem(2)->GetEnd(), 10000);
    for (std::size_t k = 0; k < list.GetCount(); ++k)
        EXPECT_EQ(list.GetItem(k)->GetKind(), ACCELERATION_HORIZONTAL_TYPE);
}

TEST_F(JaggyPlan, NewPlanOffsetMakesEverythingFromItStale)
{
    const auto dataSet = Open();
    ASSERT_TRUE(dataSet->Load(PRM_ACCELERATION_HORIZONTAL_OVERSTEP)) << dataSet->GetLastError();
    ASSERT_TRUE(dataSet->Load(PRM_JAGGY_PLAN_OVERSTEP)) << dataSet->GetLastError();
    // Unloading returns the codes that became unloaded with the given one. The two branches,
    // oversteps of the irregularities and accelerations with their own oversteps, both hang on the
    // plan offset.
    const std::set<std::int32_t> unloaded = dataSet->UnloadParameter(PRM_PLAN_OFFSET);
    for (std::int32_t code : {PRM_JAGGY_PLAN, PRM_JAGGY_ACCELERATION_HORIZONTAL, PRM_JAGGY_PLAN_OVERSTEP,
                              PRM_ACCELERATION_HORIZONTAL_OVERSTEP})
    {
        EXPECT_TRUE(unloaded.contains(code)) << code;
        EXPECT_FALSE(dataSet->IsLoaded(code)) << code;
    }
    // The state is kept in the series and in the overstep lists as well as in the data set, so
    // each of them is checked for a leftover flag.
    EXPECT_FALSE(dataSet->GetParameter(PRM_JAGGY_PLAN).loaded);
    EXPECT_FALSE(dataSet->GetOversteps().Get(PRM_JAGGY_PLAN_OVERSTEP).loaded);
    EXPECT_FALSE(dataSet->GetOversteps().Get(PRM_ACCELERATION_HORIZONTAL_OVERSTEP).loaded);
    // And they come back.
    EXPECT_TRUE(dataSet->Load(PRM_ACCELERATION_HORIZONTAL_OVERSTEP)) << dataSet->GetLastError();
    // Loading the end of one branch rebuilds the steps before it, so the irregularities are back
    // without being asked for.
    EXPECT_TRUE(dataSet->IsLoaded(PRM_JAGGY_PLAN));
}

TEST_F(JaggyPlan, MissingCourseLeavesItsOwnError)
{
    ride.Write(path);
    {
        // The inner block ends the life of the writing data set before the file is opened again
        // for reading.
        VDataSet writable;
        ASSERT_TRUE(writable.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(writable.RemoveParameterBlock(PRM_KURS));
    }
    // Writing the ride again would restore the removed block.
    const auto dataSet = Open(false);
    for (std::int32_t code : {PRM_JAGGY_PLAN, PRM_JAGGY_ACCELERATION_HORIZONTAL, PRM_JAGGY_PLAN_OVERSTEP,
                              PRM_ACCELERATION_HORIZONTAL_OVERSTEP})
    {
        SCOPED_TRACE(code);
        EXPECT_FALSE(dataSet->Load(code));
        // Whichever of the four codes is asked for, the error is that of the plan, the step where
        // the chain breaks, and the later steps must not cover it with their own text.
        EXPECT_EQ(dataSet->GetLastError(), MakeNotLoadedText(PRM_PLAN, L"Не удалось загрузить скорректированный курс"));
        EXPECT_FALSE(dataSet->IsLoaded(code));
    }
    EXPECT_FALSE(dataSet->GetOversteps().Get(PRM_JAGGY_PLAN_OVERSTEP).loaded);
}
} // namespace

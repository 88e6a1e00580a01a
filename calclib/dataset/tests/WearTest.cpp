// Combined, reduced and gauge-correction wear, the active gauge and the wear per picket.

#include <gtest/gtest.h>

#include <cmath>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VPicketWear.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VPlanElemList.h"

using testkit::VSyntheticRide;

namespace
{
// Middles of the circles of the standard passport: a curve of sign +1 and one of sign -1.
constexpr double RIGHT_CURVE = 2210;
constexpr double LEFT_CURVE = 6505;
constexpr double STRAIGHT = 5000;

// Each test gets its own temporary folder, ride file and data set, so channels a test overwrites
// do not reach the next one. The two option objects are shared by the whole process, which is why
// they go back to their defaults both before and after a test.
class Wear : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::Instance().SetDefaults();
        VCalcOptions::Instance().SetDefaults();
        // Each wear bump sits on one rail at the middle of one curve: 6 mm on the left rail at
        // 2210 m, 8 mm on the right rail at 6505 m. The different heights let a test tell from the
        // value which rail and which curve it came from. All of this must be added before the ride
        // is written, since the data set reads the file.
        ride.AddDefect({PRM_WEAR_LEFT, RIGHT_CURVE, 60, 6});
        ride.AddDefect({PRM_WEAR_RIGHT, LEFT_CURVE, 60, 8});
        ride.AddCorrupt({PRM_WIDTH, 3000, 3010});
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
        ASSERT_TRUE(dataSet.Load(PRM_APRINFO)) << dataSet.GetLastError();
    }
    void TearDown() override
    {
        VDetectOptions::Instance().SetDefaults();
        VCalcOptions::Instance().SetDefaults();
    }

    // A PPR channel of constant value, loaded as if read from the file; corrupt over [from, to] m.
    void SetSeries(std::int32_t code, float value, double from = -1, double to = -1)
    {
        ASSERT_TRUE(dataSet.Load(PRM_CORRUPT));
        VParameter& series = dataSet.GetParameter(code);
        series.Create(dataSet.GetFrameCount(), 1, value);
        // With the default from of -1 the condition is false at once and nothing is marked.
        // Otherwise both ends are included, so 160 to 170 m at a step of 0.25 m marks 10 / 0.25 +
        // 1 = 41 frames; the counts expected below rest on this.
        for (std::uint64_t i = ride.GetFrame(from); from >= 0 && i <= ride.GetFrame(to); ++i)
            series.SetCorrupt(i, true);
        series.loaded = true;
        dataSet.MarkChanged(code);
    }
    static void SetOption(const wchar_t* key, const wchar_t* value)
    {
        VOptionVar& var = VDetectOptions::Instance().GetVar(key);
        // The value joins the choices before it is set, so a test can also use a word the option
        // does not list itself.
        var.AddChoice(value);
        ASSERT_TRUE(var.SetValue(value));
    }
    // The coordinate is turned into a frame number of the ride, so the channel must already be
    // loaded and hold one value per frame.
    float At(std::int32_t code, double x) { return dataSet.GetParameter(code).GetItem(ride.GetFrame(x)); }
    bool CorruptAt(std::int32_t code, double x) { return dataSet.GetParameter(code).IsCorrupt(ride.GetFrame(x)); }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet dataSet;
};

TEST_F(Wear, CombinedWearTakesTheLoadedRailOfTheCurve)
{
    SetOption(L"WEAR_SOURCE", L"ППР");
    // The rails get different constants, 2 on the left and 5 on the right, so each result shows
    // which rail was taken. Only the right rail is corrupt, over 2 m around the middle of the left
    // curve.
    SetSeries(PRM_PPR_IZN_LEFT, 2);
    SetSeries(PRM_PPR_IZN_RIGHT, 5, LEFT_CURVE - 1, LEFT_CURVE + 1);
    for (std::int32_t code : {PRM_UNI_WEAR, PRM_UNI_WEAR_UNLOADED, PRM_SUM_WEAR})
        ASSERT_TRUE(dataSet.Load(code)) << dataSet.GetLastError();

    // The loaded rail is the left one in the right curve and the right one in the left curve; the
    // unloaded wear takes the opposite rail. The value 5 is read 10 m before the middle of the
    // left curve to stay clear of the corrupt stretch. At the middle itself only the loaded wear
    // is corrupt, because the unloaded one comes from the left rail, which is valid there.
    EXPECT_EQ(At(PRM_UNI_WEAR, RIGHT_CURVE), 2.0f);
    EXPECT_EQ(At(PRM_UNI_WEAR, LEFT_CURVE - 10), 5.0f);
    EXPECT_TRUE(CorruptAt(PRM_UNI_WEAR, LEFT_CURVE));
    EXPECT_EQ(At(PRM_UNI_WEAR_UNLOADED, RIGHT_CURVE), 5.0f);
    EXPECT_EQ(At(PRM_UNI_WEAR_UNLOADED, LEFT_CURVE), 2.0f);
    EXPECT_FALSE(CorruptAt(PRM_UNI_WEAR_UNLOADED, LEFT_CURVE));
    // On a straight: 0 and valid, whatever the channels read.
    EXPECT_EQ(At(PRM_UNI_WEAR, STRAIGHT), 0.0f);
    EXPECT_FALSE(CorruptAt(PRM_UNI_WEAR, STRAIGHT));
    // The total PPR wear whatever the source says.
    EXPECT_EQ(At(PRM_SUM_WEAR, LEFT_CURVE - 10), 5.0f);
    EXPECT_EQ(dataSet.GetParameter(PRM_UNI_WEAR).GetCount(), dataSet.GetFrameCount());
}

TEST_F(Wear, SourceOutsideTheChoicesFallsBackOnTheSensors)
{
    SetOption(L"WEAR_SOURCE", L"датчики");
    ASSERT_TRUE(dataSet.Load(PRM_UNI_WEAR)) << dataSet.GetLastError();
    // The ride computes in double while the channel holds float, hence the cast before comparing.
    EXPECT_FLOAT_EQ(At(PRM_UNI_WEAR, RIGHT_CURVE),
                    static_cast<float>(ride.Value(PRM_WEAR_LEFT, ride.GetFrame(RIGHT_CURVE))));
    EXPECT_FLOAT_EQ(At(PRM_UNI_WEAR, LEFT_CURVE),
                    static_cast<float>(ride.Value(PRM_WEAR_RIGHT, ride.GetFrame(LEFT_CURVE))));
    // Pins the height itself: the two comparisons above would also hold if the ride had no wear at
    // these places.
    EXPECT_NEAR(At(PRM_UNI_WEAR, LEFT_CURVE), 8, 0.01);
}

TEST_F(Wear, MissingSourceChannelsLeaveCurvesCorrupt)
{
    // The default source is the PPR working face, which the ride does not have.
    ASSERT_TRUE(dataSet.Load(PRM_UNI_WEAR)) << dataSet.GetLastError();
    // The value 0 is the same as on a straight, so only the corrupt flag tells missing wear from
    // no wear.
    EXPECT_EQ(At(PRM_UNI_WEAR, RIGHT_CURVE), 0.0f);
    EXPECT_TRUE(CorruptAt(PRM_UNI_WEAR, RIGHT_CURVE));
    EXPECT_FALSE(CorruptAt(PRM_UNI_WEAR, STRAIGHT));
    // A second load is success at once.
    EXPECT_TRUE(dataSet.Load(PRM_UNI_WEAR));
}

TEST_F(Wear, GaugeCorrectionWearFallsBackOnTheSensors)
{
    // "ППР по рабочей грани" needs the outer-face channels too; without them the sensors are used.
    SetSeries(PRM_PPR_IZN_INT_LEFT, 1);
    SetSeries(PRM_PPR_IZN_INT_RIGHT, 1);
    ASSERT_TRUE(dataSet.Load(PRM_WIDTH_CORRECTION_WEAR)) << dataSet.GetLastError();
    EXPECT_NEAR(At(PRM_WIDTH_CORRECTION_WEAR, RIGHT_CURVE), 6, 0.01);
    EXPECT_NEAR(At(PRM_WIDTH_CORRECTION_WEAR, LEFT_CURVE), 8, 0.01);
    EXPECT_EQ(At(PRM_WIDTH_CORRECTION_WEAR, STRAIGHT), 0.0f);
}

TEST_F(Wear, ReducedWearIsVerticalPlusHalfTheTotal)
{
    SetSeries(PRM_PPR_IZN_VERT_LEFT, 4, 100, 110);
    SetSeries(PRM_PPR_IZN_LEFT, 3);
    ASSERT_TRUE(dataSet.Load(PRM_REDUCED_WEAR_LEFT)) << dataSet.GetLastError();
    // 4 + 0.5 × 3 = 5.5 mm. At 105 m only the vertical wear is corrupt, and that is enough to make
    // the result corrupt.
    EXPECT_FLOAT_EQ(At(PRM_REDUCED_WEAR_LEFT, 50), 5.5f);
    EXPECT_FALSE(CorruptAt(PRM_REDUCED_WEAR_LEFT, 50));
    EXPECT_TRUE(CorruptAt(PRM_REDUCED_WEAR_LEFT, 105));
    // The right rail has no PPR wear in this ride.
    EXPECT_FALSE(dataSet.Load(PRM_REDUCED_WEAR_RIGHT));
    EXPECT_NE(dataSet.GetLastError().find(L"Необходимый параметр не загружен"), std::wstring::npos)
        << dataSet.GetLastError();
}

TEST_F(Wear, ActiveWidthCopiesTheChosenGaugeChannel)
{
    SetOption(L"WIDTH_SOURCE", L"стандарт");
    ASSERT_TRUE(dataSet.Load(PRM_ACTIVE_WIDTH)) << dataSet.GetLastError();
    ASSERT_TRUE(dataSet.Load(PRM_WIDTH));
    EXPECT_EQ(dataSet.GetParameter(PRM_ACTIVE_WIDTH).GetCount(), dataSet.GetParameter(PRM_WIDTH).GetCount());
    // Compared exactly, since the values are copied and not computed. The corrupt flags have to
    // come along too: 3005 m lies in the stretch of gauge that SetUp marks corrupt.
    EXPECT_EQ(At(PRM_ACTIVE_WIDTH, 1000), At(PRM_WIDTH, 1000));
    EXPECT_TRUE(CorruptAt(PRM_ACTIVE_WIDTH, 3005));
    EXPECT_FALSE(CorruptAt(PRM_ACTIVE_WIDTH, 2000));
}

TEST_F(Wear, PicketWearOfTheCodesThatLoad)
{
    SetOption(L"WEAR_SOURCE", L"датчики");
    std::vector<VPicketWear> pickets;
    ASSERT_EQ(ComputePicketWear(dataSet, pickets), L"");
    ASSERT_FALSE(pickets.empty());
    // A code that cannot be loaded is not an error: it is missing from the set of every record,
    // and its fields stay 0 or empty. The sensors give both combined wears here, while the ride
    // has no PPR channels.
    const std::set<std::int32_t> expected{PRM_UNI_WEAR, PRM_UNI_WEAR_UNLOADED, PRM_PLAN_ELEM_LIST};
    for (const VPicketWear& record : pickets)
    {
        EXPECT_EQ(record.codes.codes, expected);
        EXPECT_EQ(record.wear_vert_avg_l, 0.0f);
        EXPECT_EQ(record.ppr_width_max, 0.0f);
        EXPECT_TRUE(record.wear_vert_distribution_l.empty());
    }
    EXPECT_TRUE(pickets.front().codes.Contains(PRM_UNI_WEAR));
    EXPECT_FALSE(pickets.front().codes.Contains(PRM_PPR_WIDTH));

    // The picket of the wear bump in the right curve: mean over its frames, maximum, whole millimetres.
    const auto found =
        std::find_if(pickets.begin(), pickets.end(),
                     [](const VPicketWear& r) { return r.picket.base <= RIGHT_CURVE && r.picket.end > RIGHT_CURVE; });
    ASSERT_NE(found, pickets.end());
    const std::uint64_t first = ride.GetFrame(found->picket.base);
    const std::uint64_t last = ride.GetFrame(found->picket.end);
    double sum = 0;
    double max = 0;
    // The mean takes in the frame at the end of the picket, the maximum does not: a 100 m picket
    // at 0.25 m has 401 frames in the mean and 400 in the maximum. The left sensor can stand in
    // for the combined wear because the picket lies wholly in the right curve.
    for (std::uint64_t i = first; i <= last; ++i)
    {
        sum += ride.Value(PRM_WEAR_LEFT, i);
        if (i < last)
            max = std::max(max, ride.Value(PRM_WEAR_LEFT, i));
    }
    EXPECT_EQ(found->wear_avg, std::round(sum / static_cast<double>(last - first + 1)));
    EXPECT_EQ(found->wear_max, std::round(max));
    EXPECT_EQ(found->wear_max, 6.0f);
}

TEST_F(Wear, PicketWearDistributesTheVerticalWear)
{
    SetSeries(PRM_PPR_IZN_VERT_LEFT, 2.4f, 150, 160);
    std::vector<VPicketWear> pickets;
    ASSERT_EQ(ComputePicketWear(dataSet, pickets), L"");
    ASSERT_GE(pickets.size(), 2u);
    const VPicketWear& second = pickets[1];
    ASSERT_TRUE(second.codes.Contains(PRM_PPR_IZN_VERT_LEFT));
    // The mean of 2.4 mm is rounded to 2, and the distribution is keyed by whole millimetres as
    // well, so the constant wear fills a single entry.
    EXPECT_EQ(second.wear_vert_avg_l, 2.0f);
    ASSERT_EQ(second.wear_vert_distribution_l.size(), 1u);
    // The entry holds metres, one step per valid frame. A picket of 100 m has 401 frames or 100.25
    // m, less 41 corrupt frames or 10.25 m, which leaves 90 m.
    const double length = second.picket.end - second.picket.base;
    // The corrupt frames of 150-160 m are left out.
    EXPECT_NEAR(second.wear_vert_distribution_l.at(2), length + ride.GetStep() - 10.25, 0.3);
}

TEST_F(Wear, PicketWearSplitsTheReducedWearByPlanElement)
{
    SetSeries(PRM_PPR_IZN_VERT_LEFT, 4, 160, 170);
    SetSeries(PRM_PPR_IZN_LEFT, 2);
    SetSeries(PRM_PPR_IZN_VERT_RIGHT, 2);
    SetSeries(PRM_PPR_IZN_RIGHT, 2);
    // Gives one frame of the straight a reduced wear of 10 + 0.5 × 2 = 11 mm against 5 mm
    // elsewhere on the left rail. It has to follow SetSeries, which creates the whole channel
    // anew.
    dataSet.GetParameter(PRM_PPR_IZN_VERT_LEFT).GetItem(ride.GetFrame(120)) = 10;
    // A straight to 150 m, a transition and an incomplete curve to 320 m, then a straight again.
    VPlanElemList& elements = dataSet.GetPlanElemList(PRM_PLAN_ELEM_LIST);
    const auto add = [&](std::int32_t kind, double from, double to)
    {
        VPlanElement element;
        element.kind = kind;
        element.absStart = from;
        element.absEnd = to;
        elements.Add(element);
    };
    add(PLAN_ELEM_STRAIGHT, 0, 150);
    add(PLAN_ELEM_TRANSITION, 150, 250);
    add(PLAN_ELEM_INCOMPLETE_CURVE, 250, 320);
    add(PLAN_ELEM_STRAIGHT, 320, 20000);
    // Marked as loaded so that the picket wear is split by these elements and not by a list built
    // from the ride.
    elements.loaded = true;
    dataSet.MarkChanged(PRM_PLAN_ELEM_LIST);

    std::vector<VPicketWear> pickets;
    ASSERT_EQ(ComputePicketWear(dataSet, pickets), L"");
    const auto picket = [&](double x)
    {
        const auto found = std::find_if(pickets.begin(), pickets.end(),
                                        [x](const VPicketWear& r) { return r.picket.base <= x && r.picket.end > x; });
        EXPECT_NE(found, pickets.end());
        return *found;
    };

    // 100-200 m: 100 m to 150 m on the straight (the shared boundary in the straight), the rest on the
    // transition less the 41 corrupt frames of 160-170 m; the last frame of the picket is not counted.
    const VPicketWear mixed = picket(150);
    ASSERT_TRUE(mixed.codes.Contains(PRM_REDUCED_WEAR_LEFT));
    EXPECT_TRUE(mixed.has_curve);
    // Straight: 50 / 0.25 + 1 = 201 frames with both ends. Transition: 150.25 to 199.75 m, 199
    // frames. Together they make the 400 frames of the picket without its end.
    EXPECT_EQ(mixed.priv_pr_count_l, 201u);
    EXPECT_EQ(mixed.priv_curve_count_l, 199u - 41u);
    EXPECT_EQ(mixed.priv_pr_count_r, 201u);
    EXPECT_EQ(mixed.priv_curve_count_r, 199u);
    EXPECT_EQ(mixed.wear_priv_pr_max_l, 11.0f);
    // (200 × 5 + 11) / 201 is about 5.03, rounded to 5: the single peak shows in the maximum of
    // the straight but not in its mean, and not at all in the figures of the curve.
    EXPECT_EQ(mixed.wear_priv_pr_avg_l, 5.0f);
    EXPECT_EQ(mixed.wear_priv_curve_max_l, 5.0f);
    EXPECT_EQ(mixed.wear_priv_curve_avg_l, 5.0f);
    EXPECT_EQ(mixed.wear_priv_curve_avg_r, 3.0f);

    const VPicketWear incomplete = picket(350);
    EXPECT_TRUE(incomplete.has_curve);
    // The incomplete curve counts as a curve from 300 to 320 m: 20 / 0.25 + 1 = 81 frames. The
    // frame at 320 m goes to the element that ends there, as the one at 150 m does.
    EXPECT_EQ(incomplete.priv_curve_count_l, 81u);

    const VPicketWear straight = picket(550);
    EXPECT_FALSE(straight.has_curve);
    EXPECT_EQ(straight.priv_curve_count_l + straight.priv_curve_count_r, 0u);
    // With no curve frames the mean and the maximum are plain 0, so the counts must be read to
    // tell this from zero wear.
    EXPECT_EQ(straight.wear_priv_curve_avg_l, 0.0f);
    EXPECT_EQ(straight.wear_priv_curve_max_r, 0.0f);
    EXPECT_EQ(straight.wear_priv_pr_avg_r, 3.0f);
}
} // namespace

TEST_F(Wear, PicketWearSplitsTheReducedWearByStraightsAndCurves)
{
    SetSeries(PRM_PPR_IZN_VERT_LEFT, 4);
    SetSeries(PRM_PPR_IZN_LEFT, 3);
    // The right curve of the passport marked as a curve of the ride.
    ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
    VCurve curve;
    for (double x : {2000.0, 2060.0, 2360.0, 2420.0})
    {
        // The outer marks are 0 and the inner two carry the full value: a transition of 60 m, a
        // circle from 2060 to 2360 m and a transition of 60 m again.
        const bool inside = x != 2000.0 && x != 2420.0;
        curve.AddPlanMark(ride.GetFrame(x), inside ? 62.5 : 0);
        curve.AddLevelMark(ride.GetFrame(x), inside ? 90 : 0);
    }
    VCurveList& curves = dataSet.GetCurveList(PRM_CURVE_MARKS);
    curves.Append(curve);
    curves.loaded = true;
    std::vector<VPicketWear> pickets;
    ASSERT_EQ(ComputePicketWear(dataSet, pickets), L"");
    const auto at = [&](double x)
    {
        const auto found = std::find_if(pickets.begin(), pickets.end(),
                                        [x](const VPicketWear& r) { return r.picket.base <= x && r.picket.end > x; });
        EXPECT_NE(found, pickets.end());
        return *found;
    };
    // 4 + 0.5 × 3 = 5.5 mm, rounded to 6.
    const VPicketWear onCurve = at(2250);
    EXPECT_TRUE(onCurve.has_curve);
    EXPECT_GT(onCurve.priv_curve_count_l, 0u);
    // The picket around 2250 m lies wholly within the circle, so none of its frames count as
    // straight.
    EXPECT_EQ(onCurve.priv_pr_count_l, 0u);
    EXPECT_EQ(onCurve.wear_priv_curve_avg_l, 6.0f);
    EXPECT_EQ(onCurve.wear_priv_curve_max_l, 6.0f);
    // Only the left rail was given PPR channels, so the right one has no reduced wear to count,
    // even on the curve.
    EXPECT_EQ(onCurve.priv_curve_count_r, 0u);
    const VPicketWear onStraight = at(STRAIGHT + 50);
    EXPECT_FALSE(onStraight.has_curve);
    EXPECT_EQ(onStraight.priv_curve_count_l, 0u);
    EXPECT_GT(onStraight.priv_pr_count_l, 0u);
    EXPECT_EQ(onStraight.wear_priv_pr_avg_l, 6.0f);
}

// The ideal plans and plan offsets of a test-kit ride, from its curve marking and its model curves.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <numbers>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VIdealPlan.h"
#include "calclib/dataset/VPlan.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VCurveList.h"

using testkit::VSyntheticRide;

namespace
{
// A ride whose course swings the track 5 cm aside over 40 m at 1000 m, with the right curve of the passport
// marked as a model curve.
class DataSetPlan : public testing::Test
{
protected:
    static constexpr double BumpAt = 1000;
    static constexpr double BumpLength = 40;
    static constexpr double BumpSize = 0.05; // m

    // Prepares the ride file that the tests open afresh: writes the synthetic ride, bends its
    // course and adds model curves through a data set, then saves. The changes must reach the
    // file, because the tests use their own VDataSet objects.
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        VDataSet dataSet;
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
        ASSERT_TRUE(dataSet.Load(PRM_KURS));
        VParameter& kurs = dataSet.GetParameter(PRM_KURS);
        const double begin = BumpAt - BumpLength / 2;
        for (std::uint64_t i = 0; i < kurs.GetCount(); ++i)
        {
            // The added course is one full sine from 980 to 1020 m with amplitude 0.05 * pi / 40,
            // about 0.0039. Taken as an angle in radians and integrated over distance, it shifts
            // the track by 0.05 * (1 - cos(2 * pi * u / 40)) / 2 at u metres past the start: 0 at
            // both ends, 0.05 m at u = 20. The full period leaves the direction after the bump
            // unchanged.
            const double x = ride.GetCoord(i);
            if (x > begin && x < begin + BumpLength)
                kurs.GetItem(i) += static_cast<float>(BumpSize * std::numbers::pi / BumpLength *
                                                      std::sin(2 * std::numbers::pi * (x - begin) / BumpLength));
        }
        kurs.ResetCaches();
        dataSet.MarkChanged(PRM_KURS);
        VCurveList& model = dataSet.GetCurveList(PRM_MODEL_CURVES);
        VCurve curve;
        // The four marks form a trapezoid: the value rises from 0 at 2000 m to full at 2060 m,
        // holds to 2360 m and is back to 0 at 2420 m. The exact comparison of doubles works
        // because x takes the very literals it is compared with.
        for (double x : {2000.0, 2060.0, 2360.0, 2420.0})
        {
            const bool inside = x != 2000.0 && x != 2420.0;
            curve.AddPlanMark(ride.GetFrame(x), inside ? 62.5 : 0);
            curve.AddLevelMark(ride.GetFrame(x), inside ? 90 : 0);
        }
        model.Append(curve);
        model.loaded = true;
        dataSet.MarkChanged(PRM_MODEL_CURVES);
        ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
};

TEST_F(DataSetPlan, OffsetOfTheModelPlanShowsTheSwing)
{
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    // Asking for the offset alone has to pull in the chain it is computed from; the loop below
    // checks those parameters.
    ASSERT_TRUE(dataSet.Load(PRM_MODEL_PLAN_OFFSET)) << dataSet.GetLastError();
    for (std::int32_t code : {PRM_PLAN, PRM_MODEL_IDEAL_PLAN, PRM_MODEL_PLAN_ELEM_LIST, PRM_MODEL_CURVES})
        EXPECT_TRUE(dataSet.IsLoaded(code)) << code;
    const VParameter& offset = dataSet.GetParameter(PRM_MODEL_PLAN_OFFSET);
    ASSERT_EQ(offset.GetCount(), ride.GetFrameCount());
    // Hundredths of a metre.
    EXPECT_NEAR(std::abs(offset.GetItem(ride.GetFrame(BumpAt))), 100 * BumpSize, 0.3);
    // 1500 m lies between the bump, which ends at 1020 m, and the curve, which starts at 2000 m,
    // so both plans should agree there.
    EXPECT_NEAR(offset.GetItem(ride.GetFrame(1500)), 0, 0.05);
    // The curve integrated from its marks follows the measured one.
    EXPECT_NEAR(offset.GetItem(ride.GetFrame(2200)), 0, 0.5);
    EXPECT_EQ(offset.GetItem(0), 0.0f);
    EXPECT_EQ(offset.GetItem(ride.GetFrameCount() - 1), 0.0f);

    // The ideal plan meets the measured plan at the ends of every element.
    const VPlan& plan = dataSet.GetPlan();
    const VIdealPlan& ideal = dataSet.GetIdealPlan(PRM_MODEL_IDEAL_PLAN);
    const std::uint64_t end = ride.GetFrameCount() - 1;
    EXPECT_DOUBLE_EQ(ideal.GetItem(end).x, plan.GetItem(end).x);
    EXPECT_DOUBLE_EQ(ideal.GetItem(end).y, plan.GetItem(end).y);

    // New model curves make both stale.
    const std::set<std::int32_t> unloaded = dataSet.UnloadParameter(PRM_MODEL_CURVES);
    EXPECT_TRUE(unloaded.contains(PRM_MODEL_IDEAL_PLAN));
    EXPECT_TRUE(unloaded.contains(PRM_MODEL_PLAN_OFFSET));
    EXPECT_EQ(dataSet.GetIdealPlan(PRM_MODEL_IDEAL_PLAN).GetCount(), 0u);
}

TEST_F(DataSetPlan, WithoutMarkingTheIdealPlanIsTheChordOfTheRide)
{
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(dataSet.Load(PRM_PLAN_OFFSET)) << dataSet.GetLastError();
    const VPlan& plan = dataSet.GetPlan();
    const VIdealPlan& ideal = dataSet.GetIdealPlan(PRM_IDEAL_PLAN);
    const std::uint64_t last = ride.GetFrameCount() - 1;
    const VPlanePoint a = plan.GetItem(0);
    const VPlanePoint b = plan.GetItem(last);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    for (double x : {BumpAt, 2200.0, 6500.0})
    {
        SCOPED_TRACE(x);
        const std::uint64_t i = ride.GetFrame(x);
        // Ideal points are spread evenly by frame number along the chord: a frame a quarter of the
        // way to last sits a quarter of the way from a to b.
        const double t = static_cast<double>(i) / static_cast<double>(last);
        EXPECT_NEAR(ideal.GetItem(i).x, a.x + (b.x - a.x) * t, 1e-6);
        EXPECT_NEAR(ideal.GetItem(i).y, a.y + (b.y - a.y) * t, 1e-6);
        const VPlanePoint p = plan.GetItem(i);
        // The cross product of the chord and the vector from a to p, divided by the chord length,
        // is the signed perpendicular distance of the measured point. The comparison drops the
        // signs, and its tolerance grows with the distance: 2 m gives 200 hundredths and allows
        // 0.21.
        const double distance = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length;
        EXPECT_NEAR(std::abs(dataSet.GetParameter(PRM_PLAN_OFFSET).GetItem(i)), 100 * std::abs(distance),
                    1e-3 * 100 * std::abs(distance) + 0.01);
    }
}

TEST_F(DataSetPlan, ModelIdealPlanNeedsTheModelCurves)
{
    // Overwrites the file from SetUp with a plain ride, which removes the saved model curves.
    ride.Write(path);
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_FALSE(dataSet.Load(PRM_MODEL_IDEAL_PLAN));
    // With position 0, rfind can match only at the start, so this is a prefix check; the message
    // may go on after the parameter name.
    EXPECT_EQ(dataSet.GetLastError().rfind(L"Не загружен параметр: " + GetParameterDisplayName(PRM_MODEL_CURVES), 0),
              0u)
        << dataSet.GetLastError();
    EXPECT_FALSE(dataSet.IsLoaded(PRM_MODEL_IDEAL_PLAN));
}

TEST(DataSetListGetters, AnotherCodeIsAnIncorrectParameterCode)
{
    VDataSet data;
    // Each getter gets a code it does not serve, and the error details must hold that code in
    // brackets: 30 for PRM_CURV, 22 for PRM_CURVE_MARKS, 23 for PRM_MODEL_CURVES. No ride is
    // opened, so the refusal cannot depend on loaded data.
    const std::pair<std::function<void()>, std::wstring> getters[] = {
        {[&] { data.GetCurveList(PRM_CURV); }, L"(30)"},
        {[&] { data.GetPlanElemList(PRM_CURVE_MARKS); }, L"(22)"},
        {[&] { data.GetIdealPlan(PRM_MODEL_CURVES); }, L"(23)"},
        {[&] { data.GetListForCode(PRM_CURV); }, L"(30)"},
    };
    for (const auto& [get, details] : getters)
    {
        try
        {
            get();
            ADD_FAILURE() << "no error for " << WStringToString(details);
        }
        catch (const VSimpleException& error)
        {
            EXPECT_EQ(error.what(), std::wstring(L"Некорректный код параметра"));
            EXPECT_EQ(error.GetDetails(), details);
        }
    }
}
} // namespace

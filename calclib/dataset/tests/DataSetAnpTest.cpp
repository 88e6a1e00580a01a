// The unbalanced acceleration of a test-kit ride by train category, its rate of change, its model from the model
// curves and the climbing speed: what they are on the curves of the passport, which inputs they take, and how
// they go when their inputs are unloaded.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VAnpModel.h"
#include "calclib/dataset/VClimbingSpeed.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"

using testkit::VSyntheticRide;

namespace
{
// The standard ride: a right curve of R 800 with 90 mm from 2000 m (transitions of 60 m, circle 2060-2360 m) at
// 120/80 km/h, and a left one of R 600 from 6300 m at 100/70 km/h.
class DataSetAnp : public testing::Test
{
protected:
    static constexpr double OnCircle = 2200;
    static constexpr double OnTransition = 2030;

    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
    }

    std::uint64_t At(double x) const { return ride.GetFrame(x); }
    float Value(std::int32_t code, double x, std::uint16_t category = 0)
    {
        return dataSet.GetParameter(code, category).GetItem(At(x));
    }
    // The passport speeds replaced: the speeds of each record from the callback.
    template <class F> void SetSpeeds(F speeds)
    {
        ASSERT_TRUE(dataSet.Load(PRM_APRINFO)) << dataSet.GetLastError();
        std::vector<VAprinfoSpeedRecord> records = dataSet.GetAprinfo().GetAllSpeedRecords();
        for (VAprinfoSpeedRecord& record : records)
            record.spd = speeds(record);
        ASSERT_TRUE(dataSet.GetAprinfo().SetSpeedList(records, 0, L"тест"));
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet dataSet;
};

TEST_F(DataSetAnp, AccelerationOnTheCircleByCategory)
{
    // a = v² / R − g h / S: 0.835 m/s² at 120 km/h, 0.066 at 80, -0.203 at 60 (category 3: 0.75 of freight).
    const struct
    {
        std::uint16_t category;
        double expected;
    } cases[]{{0, 0.835}, {1, 0.066}, {3, -0.203}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.category);
        ASSERT_TRUE(dataSet.Load(PRM_ANP_REAL, c.category)) << dataSet.GetLastError();
        const VParameter& anp = dataSet.GetParameter(PRM_ANP_REAL, c.category);
        ASSERT_EQ(anp.GetCount(), ride.GetFrameCount());
        EXPECT_NEAR(anp.GetItem(At(OnCircle)), c.expected, 0.01);
        EXPECT_NEAR(anp.GetItem(At(1000)), 0, 1e-6);
        EXPECT_EQ(anp.GetItem(0), 0);
    }
    // The left curve of R 600 with 120 mm at 100 km/h: the acceleration leans to its side.
    EXPECT_NEAR(Value(PRM_ANP_REAL, 6500), AnpByCurvature(100, ride.PassportCurvature(6500), ride.PassportLevel(6500)),
                0.01);
    EXPECT_LT(Value(PRM_ANP_REAL, 6500), -0.5);
    // One category map entry each, one loaded code.
    EXPECT_TRUE(dataSet.IsLoaded(PRM_ANP_REAL));
    EXPECT_THROW(dataSet.GetParameter(PRM_ANP_REAL, 2), VSimpleException);
}

TEST_F(DataSetAnp, HighSpeedCategoriesTakeTheCurvatureOfAllTrains)
{
    // AWMA_CURV and AWMA_LEVEL only for the high-speed categories.
    ASSERT_TRUE(dataSet.Load(PRM_ANP_REAL, 1)) << dataSet.GetLastError();
    EXPECT_TRUE(dataSet.IsLoaded(PRM_AWMA_CURV_LOW));
    EXPECT_TRUE(dataSet.IsLoaded(PRM_AWMA_LEVEL_LOW));
    EXPECT_FALSE(dataSet.IsLoaded(PRM_AWMA_CURV));
    EXPECT_FALSE(dataSet.IsLoaded(PRM_AWMA_LEVEL));

    SetSpeeds([](const VAprinfoSpeedRecord& r)
              { return VSpeeds(r.spd.GetSpeed(0), r.spd.GetSpeed(1), VSpeed(-1), VSpeed(160)); });
    ASSERT_TRUE(dataSet.Load(PRM_ANP_REAL, 4)) << dataSet.GetLastError();
    EXPECT_TRUE(dataSet.IsLoaded(PRM_AWMA_CURV));
    EXPECT_TRUE(dataSet.IsLoaded(PRM_AWMA_LEVEL));
    const std::uint64_t i = At(OnTransition);
    EXPECT_FLOAT_EQ(dataSet.GetParameter(PRM_ANP_REAL, 4).GetItem(i),
                    static_cast<float>(AnpByCurvature(160, dataSet.GetParameter(PRM_AWMA_CURV).GetItem(i),
                                                      dataSet.GetParameter(PRM_AWMA_LEVEL).GetItem(i))));
}

TEST_F(DataSetAnp, AverageWeightTrainsRunAtThreeQuartersOfTheFreightSpeed)
{
    // 0.75 × 120 = 90 on the first curve; 0.75 × 110 = 82.5, to 82 (halves to even), on the second.
    SetSpeeds([](const VAprinfoSpeedRecord& r)
              { return VSpeeds(r.spd.GetSpeed(0), VSpeed(r.base < 5000 ? 120 : 110)); });
    ASSERT_TRUE(dataSet.Load(PRM_ANP_REAL, 3)) << dataSet.GetLastError();
    const VParameter& curv = dataSet.GetParameter(PRM_AWMA_CURV_LOW);
    const VParameter& level = dataSet.GetParameter(PRM_AWMA_LEVEL_LOW);
    for (const auto& [x, v] : {std::pair{OnCircle, 90}, std::pair{6500.0, 82}})
    {
        const std::uint64_t i = At(x);
        EXPECT_FLOAT_EQ(Value(PRM_ANP_REAL, x, 3),
                        static_cast<float>(AnpByCurvature(v, curv.GetItem(i), level.GetItem(i))))
            << x;
    }
}

TEST_F(DataSetAnp, FramesWithoutSpeedOrOnASidewayGiveZero)
{
    // No speed at all after 5000 m; an exit to a side track over the circle of the first curve.
    SetSpeeds([](const VAprinfoSpeedRecord& r) { return r.base < 5000 ? r.spd : VSpeeds(VSpeed(-1), VSpeed(-1)); });
    dataSet.AddSideway(2150, 2250, SIDEWAY_EXIT);
    ASSERT_TRUE(dataSet.Load(PRM_PSI_REAL, 0)) << dataSet.GetLastError();
    for (std::int32_t code : {PRM_ANP_REAL, PRM_PSI_REAL})
    {
        SCOPED_TRACE(code);
        const VParameter& series = dataSet.GetParameter(code, 0);
        EXPECT_EQ(series.GetItem(At(2200)), 0);
        EXPECT_TRUE(series.IsCorrupt(At(2200)));
        EXPECT_FALSE(series.IsCorrupt(At(2300)));
        // The second curve has no speed: nothing there, and no corrupt bit.
        EXPECT_EQ(series.GetItem(At(6330)), 0);
        EXPECT_FALSE(series.IsCorrupt(At(6330)));
    }
    EXPECT_NEAR(Value(PRM_ANP_REAL, 2300), 0.835, 0.01);
    // Nothing climbs where no train runs.
    ASSERT_TRUE(dataSet.Load(PRM_CLIMBING_SPEED)) << dataSet.GetLastError();
    EXPECT_EQ(Value(PRM_CLIMBING_SPEED, 6330), 0);
    EXPECT_NEAR(Value(PRM_CLIMBING_SPEED, OnTransition), 1.5 * 120 / 3.6, 0.5);
}

TEST_F(DataSetAnp, RateOfChangeAlongTheTransition)
{
    ASSERT_TRUE(dataSet.Load(PRM_PSI_REAL, 0)) << dataSet.GetLastError();
    EXPECT_TRUE(dataSet.IsLoaded(PRM_ANP_REAL));
    const VParameter& psi = dataSet.GetPsiParameter(0);
    ASSERT_EQ(psi.GetCount(), ride.GetFrameCount());
    // Between the frames 17.5 m before and after, at 120 km/h.
    const VParameter& curv = dataSet.GetParameter(PRM_AWMA_CURV_LOW);
    const VParameter& level = dataSet.GetParameter(PRM_AWMA_LEVEL_LOW);
    const std::uint64_t p = At(OnTransition - 17.5);
    const std::uint64_t q = At(OnTransition + 17.5);
    const double a1 = AnpByCurvature(120, curv.GetItem(p), level.GetItem(p));
    const double a2 = AnpByCurvature(120, curv.GetItem(q), level.GetItem(q));
    EXPECT_FLOAT_EQ(psi.GetItem(At(OnTransition)), static_cast<float>((a2 - a1) * 120 / (35 * 3.6)));
    EXPECT_GT(psi.GetItem(At(OnTransition)), 0.3);
    EXPECT_NEAR(psi.GetItem(At(OnCircle)), 0, 1e-4);
    // Half a window from either end the window leaves the ride.
    EXPECT_EQ(psi.GetItem(At(10)), 0);
    EXPECT_EQ(psi.GetItem(ride.GetFrameCount() - 20), 0);
    EXPECT_THROW(dataSet.GetPsiParameter(1), VSimpleException);
}

TEST_F(DataSetAnp, ClimbingSpeedOnTheLevelRamp)
{
    ASSERT_TRUE(dataSet.Load(PRM_CLIMBING_SPEED)) << dataSet.GetLastError();
    // 90 mm over 60 m at 120 km/h: 1.5 mm/m × 33.3 m/s.
    EXPECT_NEAR(Value(PRM_CLIMBING_SPEED, OnTransition), 1.5 * 120 / 3.6, 0.5);
    EXPECT_NEAR(Value(PRM_CLIMBING_SPEED, OnCircle), 0, 0.05);
    // Leaving the left curve at 100 km/h the level of -90 mm comes back up.
    EXPECT_NEAR(Value(PRM_CLIMBING_SPEED, 6300 + 60 + 300 + 30), 1.5 * 100 / 3.6, 0.5);
    EXPECT_EQ(dataSet.GetParameter(PRM_CLIMBING_SPEED).GetItem(ride.GetFrameCount() - 2), 0);

    // Without LEVEL there is nothing to climb.
    VDataSet other;
    ASSERT_TRUE(other.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(other.Load(PRM_ABS_COORD));
    VClimbingSpeed climbing;
    EXPECT_FALSE(climbing.Load(other));
    EXPECT_EQ(climbing.message, L"Необходимый параметр не загружен");
}

TEST_F(DataSetAnp, ModelFromTheModelCurves)
{
    // Without model curves there is no model; the entry of the category stays.
    EXPECT_FALSE(dataSet.Load(PRM_ANP_MODEL_PSP, 0));
    EXPECT_EQ(dataSet.GetLastError(), L"Не загружен параметр: " + GetParameterDisplayName(PRM_ANP_MODEL_PSP) +
                                          L" (Необходимый параметр не загружен)");
    EXPECT_FALSE(dataSet.GetAnpModel(0).loaded);
    EXPECT_THROW(dataSet.GetAnpModel(1), VSimpleException);

    VCurveList& model = dataSet.GetCurveList(PRM_MODEL_CURVES);
    VCurve curve;
    for (double x : {2000.0, 2060.0, 2360.0, 2420.0})
    {
        const bool inside = x != 2000.0 && x != 2420.0;
        curve.AddPlanMark(At(x), inside ? 62.5 : 0);
        curve.AddLevelMark(At(x + 2), inside ? 90 : 0);
    }
    curve.SetSpeeds(VSpeeds(VSpeed(120), VSpeed(80)));
    model.Append(curve);
    model.loaded = true;
    dataSet.ResetAnpModels();

    const VAnpModel& anp = dataSet.GetAnpModel(0);
    ASSERT_TRUE(anp.loaded);
    ASSERT_EQ(anp.GetCount(), 8u);
    for (std::uint64_t k = 1; k < anp.GetCount(); ++k)
        EXPECT_LE(anp.GetItem(k - 1).index, anp.GetItem(k).index);
    // The greatest at the plan mark that ends the transition, where the model level is 87 mm.
    EXPECT_NEAR(anp.GetMaxPoint().value, AnpByCurvature(120, 62.5, 87), 1e-6);
    EXPECT_EQ(anp.GetMaxPoint().index, At(2060));
    EXPECT_NEAR(dataSet.GetAnpModel(1).GetMaxPoint().value, AnpByCurvature(80, 62.5, 87), 1e-6);

    // A faster curve after a change of the model curves.
    model.GetItem(0).SetSpeeds(VSpeeds(VSpeed(140), VSpeed(80)));
    dataSet.ResetAnpModels();
    EXPECT_NEAR(dataSet.GetAnpModel(0).GetMaxPoint().value, AnpByCurvature(140, 62.5, 87), 1e-6);
}

TEST(AnpModel, NoExtremePointWithoutRecords)
{
    VAnpModel empty;
    EXPECT_THROW(empty.GetMaxPoint(), std::out_of_range);
    EXPECT_THROW(empty.GetMinPoint(), std::out_of_range);
}

TEST_F(DataSetAnp, ExtremePointsOfTheModelAreTheFirstOfEqualOnes)
{
    VCurveList& model = dataSet.GetCurveList(PRM_MODEL_CURVES);
    VCurve curve;
    for (double x : {2000.0, 2060.0, 2360.0, 2420.0})
    {
        curve.AddPlanMark(At(x), 10);
        curve.AddLevelMark(At(x), 0);
    }
    curve.SetSpeeds(VSpeeds(VSpeed(120), VSpeed(80)));
    model.Append(curve);
    model.loaded = true;
    ASSERT_TRUE(dataSet.Load(PRM_ANP_MODEL_PSP, 0)) << dataSet.GetLastError();
    VAnpModel& anp = dataSet.GetAnpModel(0);
    ASSERT_GE(anp.GetCount(), 3u);
    for (std::uint64_t k = 0; k < anp.GetCount(); ++k)
        anp.GetItem(k).value = 0.5;
    anp.GetItem(anp.GetCount() - 1).value = 0.1;
    EXPECT_EQ(&anp.GetMaxPoint(), &anp.GetItem(0));
    EXPECT_EQ(&anp.GetMinPoint(), &anp.GetItem(anp.GetCount() - 1));
    anp.GetItem(anp.GetCount() - 1).value = 0.5;
    EXPECT_EQ(&anp.GetMinPoint(), &anp.GetItem(0));
}

TEST_F(DataSetAnp, UnloadingTheLevelTakesEveryCategoryWithIt)
{
    for (std::uint16_t category : {0, 1})
        ASSERT_TRUE(dataSet.Load(PRM_PSI_REAL, category)) << dataSet.GetLastError();
    ASSERT_TRUE(dataSet.Load(PRM_CLIMBING_SPEED));
    const std::set<std::int32_t> unloaded = dataSet.UnloadParameter(PRM_LEVEL);
    for (std::int32_t code : {PRM_ANP_REAL, PRM_PSI_REAL, PRM_CLIMBING_SPEED})
    {
        EXPECT_TRUE(unloaded.contains(code)) << code;
        EXPECT_FALSE(dataSet.IsLoaded(code)) << code;
    }
    EXPECT_FALSE(dataSet.GetParameter(PRM_ANP_REAL, 1).loaded);
    EXPECT_FALSE(dataSet.GetPsiParameter(1).loaded);

    // Loaded again, the series is as before.
    ASSERT_TRUE(dataSet.Load(PRM_ANP_REAL, 1)) << dataSet.GetLastError();
    EXPECT_NEAR(Value(PRM_ANP_REAL, OnCircle, 1), 0.066, 0.01);

    // A category dropped from its map is gone.
    dataSet.UnloadCategoryParameter(PRM_ANP_REAL, 1);
    EXPECT_THROW(dataSet.GetParameter(PRM_ANP_REAL, 1), VSimpleException);
    EXPECT_TRUE(dataSet.IsLoaded(PRM_ANP_REAL));
}

} // namespace

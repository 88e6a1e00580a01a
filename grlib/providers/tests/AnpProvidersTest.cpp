// The unbalanced-acceleration providers over the standard test-kit ride: its right curve of R 800 with 90 mm from
// 2000 m (transitions of 60 m, circle 2060-2360 m) at 120/80 km/h.

#include <stdexcept>
#include <string>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VAnpModel.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/providers/VAnpExperimentData.h"
#include "grlib/providers/VAnpModelData.h"
#include "grlib/providers/VAnpRealData.h"
#include "grlib/providers/VCurveAnpData.h"
#include "grlib/providers/tests/RideProviderFixture.h"

namespace
{

constexpr std::int32_t Passenger = 0;
constexpr std::int32_t Freight = 1;
// 50000 / 800.
constexpr double CircleCurvature = 62.5;

class AnpProviders : public RideProviderFixture
{
protected:
    void SetUp() override
    {
        RideProviderFixture::SetUp();
        Open(testkit::VSyntheticRide());
        ASSERT_TRUE(dataSet->Load(PRM_ABS_COORD));
    }

    // The curve of the passport marked in the list of the kind; level marks 2 m after the plan marks.
    void MarkCurve(std::int32_t kind)
    {
        VCurveList& list = dataSet->GetCurveList(kind);
        VCurve curve;
        curve.SetModel(kind == PRM_MODEL_CURVES);
        for (double x : {2000.0, 2060.0, 2360.0, 2420.0})
        {
            const bool inside = x != 2000.0 && x != 2420.0;
            curve.AddPlanMark(At(x), inside ? CircleCurvature : 0);
            curve.AddLevelMark(At(x + 2), inside ? 90 : 0);
        }
        curve.SetSpeeds(VSpeeds(VSpeed(120), VSpeed(80)));
        list.Append(curve);
        list.loaded = true;
    }
};

TEST_F(AnpProviders, ModelAnpFollowsTheTrainCategory)
{
    MarkCurve(PRM_MODEL_CURVES);
    VAnpModelData anp(dataSet, Passenger);
    EXPECT_EQ(anp.GetName(), L"пасс");
    EXPECT_EQ(anp.GetSpeed(), Passenger);
    ASSERT_EQ(anp.GetCount(), 8u);
    const VAnpModel& model = dataSet->GetAnpModel(Passenger);
    double lowest = anp.GetY(0);
    for (std::uint64_t k = 0; k < anp.GetCount(); ++k)
    {
        EXPECT_DOUBLE_EQ(anp.GetX(k), ride.GetCoord(model.GetItem(k).index));
        EXPECT_EQ(anp.GetFlags(k), 0u);
        lowest = std::min(lowest, anp.GetY(k));
    }
    EXPECT_GE(anp.GetX(0), 2000);
    EXPECT_LE(anp.GetX(7), 2422);
    // The greatest at the end of the first transition, where the model level is 87 mm.
    EXPECT_NEAR(anp.GetMaxY(), AnpByCurvature(120, CircleCurvature, 87), 1e-6);
    EXPECT_DOUBLE_EQ(anp.GetMinY(), lowest);
    // The x extremes are those of the ride, not of the items.
    EXPECT_DOUBLE_EQ(anp.GetMinX(), 0);
    EXPECT_DOUBLE_EQ(anp.GetMaxX(), ride.GetLength());

    anp.SetSpeed(Freight);
    EXPECT_EQ(anp.GetName(), L"груз");
    EXPECT_EQ(anp.GetSpeed(), Freight);
    EXPECT_NEAR(anp.GetMaxY(), AnpByCurvature(80, CircleCurvature, 87), 1e-6);
}

TEST_F(AnpProviders, ADroppedModelListIsAnErrorUntilLoadedAgain)
{
    // Without model curves the list of the category is there but empty.
    VAnpModelData anp(dataSet, Passenger);
    EXPECT_EQ(anp.GetCount(), 0u);
    EXPECT_DOUBLE_EQ(anp.GetMinY(), 0);
    EXPECT_DOUBLE_EQ(anp.GetMaxY(), 0);

    MarkCurve(PRM_MODEL_CURVES);
    dataSet->UnloadCategoryParameter(PRM_ANP_MODEL_PSP, Passenger);
    try
    {
        anp.GetCount();
        ADD_FAILURE() << "no error";
    }
    catch (const VSimpleException& error)
    {
        EXPECT_EQ(error.what(), L"Некорректный код параметра");
        EXPECT_EQ(error.GetDetails(), L"Модельное Анп для скорости пасс");
    }
    anp.SetSpeed(Passenger);
    EXPECT_EQ(anp.GetCount(), 8u);
}

TEST_F(AnpProviders, CurveAnpIsACopyOfTheCurveSeries)
{
    MarkCurve(PRM_CURVE_MARKS);
    const VCurveAnpData passenger(dataSet, 0, Passenger, PRM_CURVE_MARKS);
    EXPECT_EQ(passenger.GetName(), L"пасс");
    EXPECT_EQ(passenger.GetCurveIndex(), 0u);
    ASSERT_GT(passenger.GetCount(), 1u);
    // Consecutive frames of a range around the marks.
    EXPECT_DOUBLE_EQ(passenger.GetX(1) - passenger.GetX(0), ride.GetStep());
    EXPECT_DOUBLE_EQ(passenger.GetMinX(), passenger.GetX(0));
    EXPECT_DOUBLE_EQ(passenger.GetMaxX(), passenger.GetX(passenger.GetCount() - 1));
    EXPECT_LE(passenger.GetMinX(), 2000);
    EXPECT_GE(passenger.GetMaxX(), 2420);
    // v² / R - g h / S on the circle: 0.835 m/s² at 120 km/h, 0.066 at 80.
    EXPECT_NEAR(passenger.GetYAt(2200), 0.835, 0.02);
    EXPECT_NEAR(passenger.GetMaxY(), 0.835, 0.02);
    EXPECT_NEAR(VCurveAnpData(dataSet, 0, Freight, PRM_CURVE_MARKS).GetYAt(2200), 0.066, 0.02);
    EXPECT_THROW(passenger.GetX(passenger.GetCount()), std::out_of_range);

    // Later edits of the curve do not reach the copy.
    const double before = passenger.GetYAt(2200);
    VCurve& curve = dataSet->GetCurveList(PRM_CURVE_MARKS).GetItem(0);
    while (curve.RemovePlanMark(0))
        ;
    EXPECT_DOUBLE_EQ(passenger.GetYAt(2200), before);

    // A curve without a calculation range gives no points.
    dataSet->GetCurveList(PRM_CURVE_MARKS).Append(VCurve());
    const VCurveAnpData empty(dataSet, 1, Passenger, PRM_CURVE_MARKS);
    EXPECT_EQ(empty.GetCount(), 0u);
    for (double extreme : {empty.GetMinX(), empty.GetMaxX(), empty.GetMinY(), empty.GetMaxY()})
        EXPECT_DOUBLE_EQ(extreme, 0);

    EXPECT_THROW(VCurveAnpData(dataSet, 2, Passenger, PRM_CURVE_MARKS), std::out_of_range);
    EXPECT_THROW(VCurveAnpData(dataSet, 0, Passenger, PRM_SIDEWAYS), VSimpleException);
}

TEST_F(AnpProviders, MeasuredAnpOfTheCategory)
{
    VAnpRealData anp(dataSet, Passenger);
    EXPECT_EQ(anp.GetName(), L"пасс");
    ASSERT_EQ(anp.GetCount(), ride.GetFrameCount());
    EXPECT_DOUBLE_EQ(anp.GetX(At(2200)), 2200);
    // v² / R - g h / S on the circle: 0.835 m/s² at 120 km/h, 0.066 at 80.
    EXPECT_NEAR(anp.GetY(At(2200)), 0.835, 0.01);
    EXPECT_NEAR(anp.GetMaxY(), 0.835, 0.02);
    // The left curve of R 600 at 6300 m leans the other way.
    EXPECT_LT(anp.GetMinY(), -0.5);
    EXPECT_DOUBLE_EQ(anp.GetMinX(), 0);
    EXPECT_DOUBLE_EQ(anp.GetMaxX(), ride.GetLength());
    EXPECT_EQ(anp.GetFlags(At(2200)), 0u);

    anp.SetSpeed(Freight);
    EXPECT_EQ(anp.GetName(), L"груз");
    EXPECT_EQ(anp.GetSpeed(), Freight);
    EXPECT_NEAR(anp.GetY(At(2200)), 0.066, 0.01);
}

TEST_F(AnpProviders, ExperimentAnpFromCurvatureLevelAndPassportSpeed)
{
    // Curvature 50 (R 1000) and 50 mm everywhere; no speeds at all from 8000 m on.
    ASSERT_TRUE(dataSet->Load(PRM_APRINFO)) << WStringToString(dataSet->GetLastError());
    std::vector<VAprinfoSpeedRecord> speeds = dataSet->GetAprinfo().GetAllSpeedRecords();
    VAprinfoSpeedRecord none = speeds.back();
    none.base = 8000;
    speeds.back().end = 8000;
    none.spd = VSpeeds(VSpeed(-1), VSpeed(-1));
    speeds.push_back(none);
    ASSERT_TRUE(dataSet->GetAprinfo().SetSpeedList(speeds, 0, L"тест"));
    for (std::int32_t code : {PRM_CURV, PRM_LEVEL})
    {
        ASSERT_TRUE(dataSet->Load(code));
        VParameter& series = dataSet->GetParameter(code);
        for (std::uint64_t i = 0; i < series.GetCount(); ++i)
            series.GetItem(i) = 50;
    }

    VAnpExperimentData anp(dataSet, Passenger);
    EXPECT_EQ(anp.GetName(), L"пасс");
    ASSERT_EQ(anp.GetCount(), ride.GetFrameCount());
    const struct
    {
        std::int32_t category;
        double x;
        double expected;
    } cases[]{
        // 120²·50 / 650000 - 0.305; after 5000 m 100 km/h.
        {Passenger, 1000, 0.802692},
        {Passenger, 6000, 0.464231},
        // 80 km/h: 0.4923 - 0.305.
        {Freight, 1000, 0.187308},
        // V = -1 where the passport has no speed.
        {Freight, 9000, 50.0 / 650000 - 0.305},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.category << " " << c.x);
        anp.SetSpeed(c.category);
        EXPECT_EQ(anp.GetName(), AnpCategoryText(c.category));
        EXPECT_NEAR(anp.GetY(At(c.x)), c.expected, 1e-5);
        EXPECT_DOUBLE_EQ(anp.GetX(At(c.x)), c.x);
        EXPECT_DOUBLE_EQ(anp.GetMinY(), -1);
        EXPECT_DOUBLE_EQ(anp.GetMaxY(), 1);
    }
    // The mean over 10 m: a step of the level at 2000 m is smoothed over 5 m each side.
    VParameter& level = dataSet->GetParameter(PRM_LEVEL);
    for (std::uint64_t i = At(2000); i < level.GetCount(); ++i)
        level.GetItem(i) = 0;
    anp.SetSpeed(Freight);
    const double high = AnpByCurvature(80, 50, 50);
    const double low = AnpByCurvature(80, 50, 0);
    EXPECT_NEAR(anp.GetY(At(1990)), high, 1e-5);
    EXPECT_NEAR(anp.GetY(At(2010)), low, 1e-5);
    EXPECT_NEAR(anp.GetY(At(2000)), (high + low) / 2, 0.01);
    EXPECT_DOUBLE_EQ(anp.GetMaxX(), ride.GetLength());
}

TEST(AnpProvidersNull, AnEmptyDataSetIsRefused)
{
    const std::shared_ptr<VDataSet> none;
    EXPECT_THROW(VAnpModelData(none, Passenger), std::runtime_error);
    EXPECT_THROW(VAnpRealData(none, Passenger), std::runtime_error);
    EXPECT_THROW(VAnpExperimentData(none, Passenger), std::runtime_error);
    try
    {
        VCurveAnpData(none, 0, Passenger, PRM_CURVE_MARKS);
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_TRUE(std::string(error.what()).starts_with("Null pointer VCurveAnpData.cpp:")) << error.what();
    }
}

TEST(AnpCategoryText, OnlyTrainCategoriesHaveAText)
{
    const struct
    {
        std::int32_t category;
        std::wstring text;
    } cases[]{{-1, L""}, {0, L"пасс"}, {13, L"эксперимент"}, {14, L""}, {65536, L""}};
    for (const auto& c : cases)
        EXPECT_EQ(AnpCategoryText(c.category), c.text) << c.category;
}

} // namespace

// The cost of the windows over coordinates of every shape, counted in the points and nodes the window queries visit:
// the loads of the series made of windows around each frame, the slope list of the gradient, every window statistic
// of the expression language and the parameter's own operations over a window around each point, over shapes drawn
// from several seeds at two sizes, cost no more than n log n between the sizes, however long a car stood, however
// far the coordinate jumped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VUklonList.h"
#include "calclib/dataset/testkit/VCoordinateShape.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/params/VWindowWork.h"
#include "calclib/signal/SpeedDependedBase.h"
#include "calclib/signal/VParameterFunctions.h"
#include "calclib/signal/VStatistics.h"
#include "calclib/signal/VWindowStatistics.h"

using testkit::VCoordinateShape;

namespace
{
// Every seed from 1 to 24: the shapes of the generator that once broke the bound among them.
const std::vector<std::uint32_t> Seeds = []
{
    std::vector<std::uint32_t> seeds(24);
    std::iota(seeds.begin(), seeds.end(), 1U);
    return seeds;
}();

// The work of run.
std::uint64_t WorkOf(const std::function<void()>& run)
{
    const std::uint64_t before = VWindowWork::Total();
    run();
    return VWindowWork::Total() - before;
}

void ExpectGrowth(std::uint64_t small, std::uint64_t large, std::uint64_t smallPoints, std::uint64_t largePoints)
{
    ASSERT_GT(small, 0U);
    EXPECT_LE(static_cast<double>(large), VCoordinateShape::AllowedWork(small, smallPoints, largePoints))
        << "work " << small << " at " << smallPoints << " points, " << large << " at " << largePoints;
}

// A channel over the shape: a long wave with noise, a corrupt point now and then, a speed of 120 km/h.
struct VChannel
{
    VAbsCoordData coords;
    VParameter p;
    VParameter speed;
    VParameter result;

    VChannel(const VCoordinateShape& shape, std::uint64_t n)
    {
        std::mt19937 random(11);
        std::normal_distribution<float> noise(0, 2);
        coords.Create(n, 0, 0.0);
        shape.Apply(coords);
        p.Create(n, 0, 0.0f);
        speed.Create(n, 0, 120.0f);
        result.Create(n, 0, 0.0f);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            p.GetItem(i) = 5 + 5 * static_cast<float>(std::sin(static_cast<double>(i) * 1e-3)) + noise(random);
            p.SetCorrupt(i, i % 5000 == 0);
        }
        p.ResetCaches();
    }
};

using W = VWindowStatistics;
constexpr double WINDOW = 20;

struct VStatisticCase
{
    const char* name;
    std::function<void(VChannel&)> run;
};

const std::vector<VStatisticCase>& Statistics()
{
    static const std::vector<VStatisticCase> cases{
        {"MEAN", [](VChannel& c) { W::CalcMean(c.p, WINDOW, c.result, c.coords); }},
        {"AWMA", [](VChannel& c) { W::CalcAwma(c.p, WINDOW, c.result, c.coords); }},
        {"SKO", [](VChannel& c) { W::CalcSko(c.p, WINDOW, c.result, c.coords); }},
        {"SNR", [](VChannel& c) { W::CalcSnr(c.p, WINDOW, c.result, c.coords); }},
        {"MEDIAN", [](VChannel& c) { W::CalcMedian(c.p, WINDOW, c.result, c.coords); }},
        {"MIN", [](VChannel& c) { W::CalcMin(c.p, WINDOW, c.result, c.coords); }},
        {"MIN_ABS", [](VChannel& c) { W::CalcMinAbs(c.p, WINDOW, c.result, c.coords); }},
        {"RANGE", [](VChannel& c) { W::CalcRange(c.p, WINDOW, c.result, c.coords); }},
        {"TIME_MEAN", [](VChannel& c) { W::CalcTimeMean(c.p, 1, c.result, c.coords, c.speed); }},
        {"TIME_SKO", [](VChannel& c) { W::CalcTimeSko(c.p, 1, c.result, c.coords, c.speed); }},
        {"TIME_RANGE", [](VChannel& c) { W::CalcTimeRange(c.p, 1, c.result, c.coords, c.speed); }},
        {"PK_SKO",
         [](VChannel& c)
         {
             W::CalcPicketSko(c.p, c.result, c.coords,
                              [](double x)
                              {
                                  const double start = 100 * std::floor(x / 100);
                                  return std::optional<VPicketSpan>(VPicketSpan{start, start + 100});
                              });
         }},
        {"VAR_MEAN",
         [](VChannel& c)
         {
             VParameterFunctions::CalcVarMean(
                 c.p, c.result, c.coords, JAGGY_BASE(),
                 [](double x) { return static_cast<std::int64_t>(x / 2000) % 2 == 0 ? VSpeed(100) : VSpeed(160); });
         }},
        // The parameter's operations over a window around every point.
        {"MEAN_ABS",
         [](VChannel& c)
         {
             for (std::uint64_t i = 0; i < c.coords.GetCount(); ++i)
             {
                 const double x = c.coords.GetItem(i);
                 c.result.GetItem(i) = static_cast<float>(c.p.GetMeanAbs(
                     c.coords.FindIndex(x - WINDOW / 2, VClamp::On), c.coords.FindIndex(x + WINDOW / 2, VClamp::On)));
             }
         }},
        {"MAX_SLOPE", [](VChannel& c) { c.p.GetMaxSlopeAround(0, c.coords.GetCount() - 1, WINDOW, c.coords); }},
        {"ANP_MEAN",
         [](VChannel& c)
         {
             W::CalcMeanOnAnpBase(c.p, c.result, c.coords,
                                  [](double x)
                                  { return static_cast<std::int64_t>(x / 2000) % 2 == 0 ? VSpeed(100) : VSpeed(160); });
         }},
    };
    return cases;
}

TEST(WindowCost, EveryStatisticCostsNLogNOverEveryShape)
{
    constexpr std::uint64_t small = 8000;
    constexpr std::uint64_t large = 32000;
    for (std::uint32_t seed : Seeds)
    {
        const VCoordinateShape shape(seed);
        SCOPED_TRACE(shape.Describe());
        VChannel smallChannel(shape, small);
        VChannel largeChannel(shape, large);
        for (const VStatisticCase& statistic : Statistics())
        {
            SCOPED_TRACE(statistic.name);
            const std::uint64_t smallWork = WorkOf([&] { statistic.run(smallChannel); });
            const std::uint64_t largeWork = WorkOf([&] { statistic.run(largeChannel); });
            ExpectGrowth(smallWork, largeWork, small, large);
        }
    }
}

// The picket statistics over the channel's shape: every geometry and PPR channel the channel's values with its
// corrupt points, the mean and the deviation of its valid points taken in each window of every picket.
void RunPicketStatistics(VChannel& c)
{
    const auto [lowest, highest] = std::minmax_element(c.coords.GetValues().begin(), c.coords.GetValues().end());
    VAprinfo aprinfo;
    ASSERT_TRUE(aprinfo.MakeDefaultRange(std::floor(*lowest), std::ceil(*highest) + 1, 1));
    c.coords.loaded = true;
    c.p.loaded = true;
    const std::vector<VStatPlanElement> planElements;
    VStatisticsInput in;
    in.aprinfo = &aprinfo;
    in.absCoord = &c.coords;
    in.level = &c.p;
    for (const VParameter** channel : {&in.levelZline, &in.pitLeft, &in.pitRight, &in.width, &in.richLeft,
                                       &in.richRight, &in.pprPodLeft, &in.pprPodRight, &in.pprNakLeft, &in.pprNakRight})
        *channel = &c.p;
    in.planElements = &planElements;
    VStatistics statistics;
    ASSERT_TRUE(statistics.Load(in)) << statistics.message;
}

// The forms over the valid points as their callers take them: the picket statistics, and over a window around every
// point. Their windows are cheap, so they run over more shapes than the statistics above: only a few of the shapes
// give the picket statistics windows that hold much of the ride.
constexpr std::uint32_t VALID_FORM_SEEDS = 24;

const std::vector<VStatisticCase>& ValidForms()
{
    static const std::vector<VStatisticCase> cases{
        {"PICKETS", RunPicketStatistics},
        {"MEAN_AND_SKO_OF_VALID",
         [](VChannel& c)
         {
             for (std::uint64_t i = 0; i < c.coords.GetCount(); ++i)
             {
                 const double x = c.coords.GetItem(i);
                 const std::uint64_t a = c.coords.FindIndex(x - WINDOW / 2, VClamp::On);
                 const std::uint64_t b = c.coords.FindIndex(x + WINDOW / 2, VClamp::On);
                 const double mean = c.p.GetMeanOfValid(std::min(a, b), std::max(a, b));
                 c.result.GetItem(i) = static_cast<float>(c.p.GetStdDevOfValid(std::min(a, b), std::max(a, b), mean));
             }
         }},
        {"CORRUPT_AROUND",
         [](VChannel& c)
         {
             for (std::uint64_t i = 0; i < c.coords.GetCount(); ++i)
                 c.result.SetCorrupt(i, c.p.GetCorruptCountAround(i, WINDOW, c.coords) > 0);
         }},
        {"CORRUPT_PERCENT",
         [](VChannel& c)
         {
             for (std::uint64_t i = 0; i + 1 < c.coords.GetCount(); ++i)
             {
                 const double x = c.coords.GetItem(i);
                 const std::uint64_t a = c.coords.FindIndex(x - WINDOW / 2, VClamp::On);
                 const std::uint64_t b = c.coords.FindIndex(x + WINDOW / 2, VClamp::On);
                 c.result.GetItem(i) = static_cast<float>(c.p.GetCorruptPercent(std::min(a, b), std::max(a, b)));
             }
         }},
    };
    return cases;
}

TEST(WindowCost, TheFormsOverValidPointsAndThePicketStatisticsCostNLogNOverEveryShape)
{
    constexpr std::uint64_t small = 8000;
    constexpr std::uint64_t large = 32000;
    for (std::uint32_t seed = 1; seed <= VALID_FORM_SEEDS; ++seed)
    {
        const VCoordinateShape shape(seed);
        SCOPED_TRACE(shape.Describe());
        VChannel smallChannel(shape, small);
        VChannel largeChannel(shape, large);
        for (const VStatisticCase& form : ValidForms())
        {
            SCOPED_TRACE(form.name);
            const std::uint64_t smallWork = WorkOf([&] { form.run(smallChannel); });
            const std::uint64_t largeWork = WorkOf([&] { form.run(largeChannel); });
            ExpectGrowth(smallWork, largeWork, small, large);
        }
    }
}

// The series a data set makes of windows around each frame: the moving means over their bases, the plan
// irregularities and the horizontal accelerations they cause.
const std::vector<std::int32_t> WindowCodes{PRM_MID_LEVEL,      PRM_MID_CURV,
                                            PRM_AWMA_LEVEL_LOW, PRM_AWMA_CURV_LOW,
                                            PRM_JAGGY_PLAN,     PRM_JAGGY_ACCELERATION_HORIZONTAL,
                                            PRM_JAGGY_PROFILE,  PRM_JAGGY_ACCELERATION_VERTICAL};

class WindowCostOfLoads : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
    }

    // The standard ride of so many kilometres with its coordinate of the shape and a gradient profile of the seed,
    // saved; the level and the curvature lifted by 1, so that every frame has a value and every window a mean.
    std::filesystem::path Write(const VCoordinateShape& shape, std::uint32_t seed, std::uint64_t kilometres)
    {
        ride.ClearPassport();
        ride.SetGradientProfile(seed);
        ride.SetKilometres(1, std::vector<double>(kilometres, 1000));
        ride.AddSpeed({0, ride.GetLength() + 1, 160, 90});
        const std::filesystem::path path = folder.Path() / ("shaped-" + std::to_string(kilometres) + ".c4f");
        ride.Write(path);
        VDataSet dataSet;
        EXPECT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << dataSet.GetLastError();
        for (std::int32_t code : {PRM_ABS_COORD, PRM_LEVEL, PRM_CURV})
            EXPECT_TRUE(dataSet.Load(code)) << dataSet.GetLastError();
        for (std::int32_t code : {PRM_LEVEL, PRM_CURV})
            dataSet.GetParameter(code).AddToValues(1);
        shape.Apply(dataSet.GetAbsCoord());
        for (std::int32_t code : {PRM_ABS_COORD, PRM_LEVEL, PRM_CURV})
            dataSet.MarkChanged(code);
        EXPECT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
        return path;
    }

    // The work of each load, in the order of WindowCodes, its inputs read first, and then of the slope list of the
    // gradient.
    static std::vector<std::uint64_t> LoadWork(const std::filesystem::path& path)
    {
        VDataSet dataSet;
        EXPECT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
        for (std::int32_t code : {PRM_ABS_COORD, PRM_LEVEL, PRM_CURV, PRM_GRADIENT, PRM_APRINFO, PRM_PLAN_ELEM_LIST})
            EXPECT_TRUE(dataSet.Load(code)) << dataSet.GetLastError();
        VParameter& offset = dataSet.GetParameter(PRM_PLAN_OFFSET);
        offset.Create(dataSet.GetFrameCount(), 0, 0.0f);
        for (std::uint64_t i = 0; i < offset.GetCount(); ++i)
        {
            const auto frame = static_cast<double>(i);
            offset.GetItem(i) = static_cast<float>(20 * std::sin(1e-4 * frame) + 2 * std::sin(0.05 * frame));
        }
        offset.ResetCaches();
        std::vector<std::uint64_t> work;
        for (std::int32_t code : WindowCodes)
            work.push_back(WorkOf([&] { EXPECT_TRUE(dataSet.Load(code)) << dataSet.GetLastError(); }));
        work.push_back(WorkOf(
            [&]
            {
                VUklonList slopes;
                EXPECT_TRUE(slopes.Calculate(dataSet.GetAbsCoord(), dataSet.GetParameter(PRM_GRADIENT),
                                             dataSet.GetFileAprinfo()));
            }));
        return work;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
};

TEST_F(WindowCostOfLoads, EveryLoadOfWindowsCostsNLogNOverEveryShape)
{
    constexpr std::uint64_t small = 4;
    constexpr std::uint64_t large = 16;
    for (std::uint32_t seed : Seeds)
    {
        const VCoordinateShape shape(seed);
        SCOPED_TRACE(shape.Describe());
        const std::vector<std::uint64_t> smallWork = LoadWork(Write(shape, seed, small));
        const std::vector<std::uint64_t> largeWork = LoadWork(Write(shape, seed, large));
        for (std::size_t k = 0; k < smallWork.size(); ++k)
        {
            SCOPED_TRACE(k < WindowCodes.size() ? GetParameterDisplayName(WindowCodes[k]) : L"slope list");
            ExpectGrowth(smallWork[k], largeWork[k], small * 4000, large * 4000);
        }
    }
}

} // namespace

// The overstep lists a data set computes from the channels of a test-kit ride with one defect placed for each
// list: every list finds its defect and nothing else, keeps what it found on a second load, and is dropped with
// the channel it comes from.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VImpulseOverstep.h"
#include "calclib/dataset/VRailJaggyKm.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/signal/VOverstepList.h"
#include "calclib/signal/VPrNgrAreas.h"
#include "calclib/signal/VStatistics.h"
#include "calclib/situation/VCurveList.h"

using testkit::VSyntheticRide;

namespace
{
// A float channel: its normal value, and another value over [from, to] m.
struct VChannel
{
    float normal = 0;
    float defect = 0;
    double from = 0;
    double to = 0;
};

class DataSetOverstepWiring : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
    }

    std::unique_ptr<VDataSet> Reopen()
    {
        auto dataSet = std::make_unique<VDataSet>();
        EXPECT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        return dataSet;
    }

    // Writes the channels, WIDTH_FRONT as WIDTH plus its value, and one marked curve of R 600 over 6300-6600 m.
    void WriteRide(const std::map<std::int32_t, VChannel>& channels)
    {
        auto dataSet = Reopen();
        const std::uint64_t n = dataSet->GetFrameCount();
        for (const auto& [code, channel] : channels)
        {
            VParameter& series = dataSet->GetParameter(code);
            series.Create(n, 0, 0.0f);
            for (std::uint64_t i = 0; i < n; ++i)
            {
                const double x = ride.GetCoord(i);
                const float value = x >= channel.from && x <= channel.to ? channel.defect : channel.normal;
                series.GetItem(i) =
                    code == PRM_WIDTH_FRONT ? static_cast<float>(ride.Value(PRM_WIDTH, i)) + value : value;
            }
            series.ResetCaches();
            dataSet->MarkChanged(code);
        }
        VCurve curve;
        const std::uint64_t first = ride.GetFrame(6300);
        const std::uint64_t step = ride.GetFrame(100);
        for (int k = 0; k < 4; ++k)
        {
            const bool inner = k == 1 || k == 2;
            curve.AddPlanMark(first + k * step, inner ? -83.0 : 0.0);
            curve.AddLevelMark(first + k * step, inner ? -70.0 : 0.0);
        }
        dataSet->GetCurveList(PRM_CURVE_MARKS).Append(curve);
        dataSet->GetCurveList(PRM_CURVE_MARKS).loaded = true;
        dataSet->MarkChanged(PRM_CURVE_MARKS);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
};

// The ride of the table: one defect a list, each at its own place.
const std::map<std::int32_t, VChannel> Channels{
    {PRM_WIDTH_FRONT, {0, 15, 6430, 6470}},
    {PRM_PPR_POD_LEFT, {5, 12, 1500, 1510}},
    {PRM_PPR_POD_RIGHT, {5, 5, 0, 0}},
    {PRM_EQUIVALENT_CONICITY, {0.2f, 0.6f, 3000, 3010}},
    {PRM_PPR_IZN_EXT_LEFT, {5, 5, 0, 0}},
    {PRM_PPR_IZN_EXT_RIGHT, {5, 20, 1000, 1010}},
    {PRM_BALLAST_ARM_LEFT, {450, 300, 4500, 4510}},
    {PRM_BALLAST_ARM_RIGHT, {450, 450, 0, 0}},
    {PRM_SLEEPER_BOX_DEPTH_LEFT, {230, 600, 5500, 5510}},
    {PRM_SLEEPER_BOX_DEPTH_RIGHT, {230, 600, 5500, 5510}},
    {PRM_USK_VERT, {0, 3, 7000, 7010}},
    {PRM_USK_HOR, {0, 4, 7000, 7010}},
    {PRM_USK_LINEAR, {0, 12, 7000, 7010}},
};

struct VOverstepCase
{
    std::int32_t code;
    // Oversteps found, and the stretch (m) in which every one of them lies.
    std::size_t count;
    double from;
    double to;
};

const VOverstepCase Cases[]{
    {PRM_DIFF_WIDTH_OVERSTEP, 1, 6420, 6480},
    {PRM_CANTING_LEFT_OVERSTEPS, 1, 1495, 1515},
    {PRM_CANTING_RIGHT_OVERSTEPS, 0, 0, 0},
    {PRM_EQUIVALENT_CONICITY_OVERSTEP, 1, 2995, 3015},
    {PRM_EXT_WEAR_LEFT_OVERSTEPS, 0, 0, 0},
    {PRM_EXT_WEAR_RIGHT_OVERSTEPS, 1, 995, 1015},
    {PRM_BALLAST_ARM_LEFT_OVERSTEPS, 1, 4495, 4515},
    {PRM_BALLAST_ARM_RIGHT_OVERSTEPS, 0, 0, 0},
    {PRM_BALLAST_DEPTH_OVERSTEP, 1, 5495, 5515},
    // The kit's passport has no check sections.
    {PRM_CONTROL_SECTION_OVERSTEP, 0, 0, 0},
    {PRM_SUMMARY_ACCELERATION_OVERSTEPS, 1, 6995, 7015},
    {PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS, 1, 6950, 7060},
};
} // namespace

TEST_F(DataSetOverstepWiring, EachListFindsItsDefectOnly)
{
    WriteRide(Channels);
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_APRINFO)) << dataSet->GetLastError();
    for (const VOverstepCase& c : Cases)
    {
        SCOPED_TRACE(GetParameterCodeName(c.code));
        ASSERT_TRUE(dataSet->Load(c.code)) << dataSet->GetLastError();
        EXPECT_TRUE(dataSet->IsLoaded(c.code));
        const VOverstepList& list = dataSet->GetOversteps().Get(c.code);
        EXPECT_TRUE(list.loaded);
        ASSERT_EQ(list.GetCount(), c.count);
        for (std::size_t i = 0; i < list.GetCount(); ++i)
        {
            EXPECT_GE(list.GetItem(i)->GetStart(), c.from);
            EXPECT_LE(list.GetItem(i)->GetEnd(), c.to);
        }
        // A second load keeps the list as it is.
        ASSERT_TRUE(dataSet->Load(c.code));
        EXPECT_EQ(dataSet->GetOversteps().Get(c.code).GetCount(), c.count);
    }
}

TEST_F(DataSetOverstepWiring, ListsGoWithTheChannelsTheyComeFrom)
{
    WriteRide(Channels);
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_APRINFO));
    for (std::int32_t code :
         {PRM_EXT_WEAR_RIGHT_OVERSTEPS, PRM_SUMMARY_ACCELERATION_OVERSTEPS, PRM_DIFF_WIDTH_OVERSTEP})
        ASSERT_TRUE(dataSet->Load(code)) << dataSet->GetLastError();

    EXPECT_TRUE(dataSet->UnloadParameter(PRM_PPR_IZN_EXT_RIGHT).contains(PRM_EXT_WEAR_RIGHT_OVERSTEPS));
    EXPECT_EQ(dataSet->GetOversteps().Get(PRM_EXT_WEAR_RIGHT_OVERSTEPS).GetCount(), 0u);
    EXPECT_FALSE(dataSet->GetOversteps().Get(PRM_EXT_WEAR_RIGHT_OVERSTEPS).loaded);
    // Through the series made of the channel.
    const std::set<std::int32_t> unloaded = dataSet->UnloadParameter(PRM_USK_VERT);
    EXPECT_TRUE(unloaded.contains(PRM_USK_SUMMARY));
    EXPECT_TRUE(unloaded.contains(PRM_SUMMARY_ACCELERATION_OVERSTEPS));
    EXPECT_TRUE(dataSet->UnloadParameter(PRM_CURVE_MARKS).contains(PRM_DIFF_WIDTH_OVERSTEP));

    // Loaded again from the same channels, the lists find the same.
    ASSERT_TRUE(dataSet->Load(PRM_EXT_WEAR_RIGHT_OVERSTEPS));
    EXPECT_EQ(dataSet->GetOversteps().Get(PRM_EXT_WEAR_RIGHT_OVERSTEPS).GetCount(), 1u);
}

TEST_F(DataSetOverstepWiring, PprAreasFollowTheCantAndInclinationChannels)
{
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_APRINFO));
    EXPECT_FALSE(dataSet->Load(PRM_PR_NGR_AREAS));
    EXPECT_EQ(dataSet->GetLastError().rfind(L"Не загружен параметр: " + GetParameterDisplayName(PRM_PPR_POD_LEFT), 0),
              0u)
        << dataSet->GetLastError();
    dataSet.reset();
    WriteRide({{PRM_PPR_POD_LEFT, {5, 5, 0, 0}},
               {PRM_PPR_POD_RIGHT, {5, 5, 0, 0}},
               {PRM_PPR_NAK_LEFT, {5, 5, 0, 0}},
               {PRM_PPR_NAK_RIGHT, {5, 5, 0, 0}}});
    dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_APRINFO));
    ASSERT_TRUE(dataSet->Load(PRM_PR_NGR_AREAS)) << dataSet->GetLastError();
    EXPECT_TRUE(dataSet->GetPrNgrAreas().loaded);
    EXPECT_TRUE(dataSet->UnloadParameter(PRM_PPR_NAK_RIGHT).contains(PRM_PR_NGR_AREAS));
    EXPECT_FALSE(dataSet->GetPrNgrAreas().loaded);
}

TEST_F(DataSetOverstepWiring, StatisticsWithTheGaugeTheFileHas)
{
    // The gauge chosen is one the ride lacks: the measured one is used instead, and the log says so.
    VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"спереди");
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    auto dataSet = Reopen();
    const bool loaded = dataSet->Load(PRM_STATISTICS);
    VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").ResetToDefault();
    ASSERT_TRUE(loaded) << dataSet->GetLastError();
    bool replaced = false;
    for (std::size_t i = 0; i < VProgramLog::Instance().GetVisibleCount(); ++i)
        replaced = replaced || VProgramLog::Instance().GetVisibleRecord(i).GetText() ==
                                   L"Для оценки ШК использован параметр " + GetParameterDisplayName(PRM_WIDTH);
    EXPECT_TRUE(replaced);
    const VStatistics& statistics = dataSet->GetStatistics();
    EXPECT_EQ(statistics.kms.GetCount(), 10u);
    EXPECT_GT(statistics.pickets.GetCount(), 100u);
    EXPECT_TRUE(dataSet->IsLoaded(PRM_LEVEL_ZLINE));
    // A second load finds the lists filled.
    ASSERT_TRUE(dataSet->Load(PRM_STATISTICS));
    EXPECT_EQ(dataSet->GetStatistics().kms.GetCount(), 10u);
    EXPECT_TRUE(dataSet->UnloadParameter(PRM_PIT_LEFT).contains(PRM_STATISTICS));
    EXPECT_EQ(dataSet->GetStatistics().kms.GetCount(), 0u);
}

TEST_F(DataSetOverstepWiring, StatisticsOfARideWhoseLevelIsZero)
{
    // A level sensor not fitted: the channel is recorded as zeros.
    WriteRide({{PRM_LEVEL, {0, 0, 0, 0}}});
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_STATISTICS)) << dataSet->GetLastError();
    const VStatistics& statistics = dataSet->GetStatistics();
    EXPECT_EQ(statistics.kms.GetCount(), 10u);
    ASSERT_GT(statistics.pickets.GetCount(), 100u);
    for (const VStatData& picket : statistics.pickets.records)
    {
        SCOPED_TRACE(std::to_string(picket.km) + " km " + std::to_string(picket.picket));
        // The level less its mean around each point is 0 throughout, and the gauge is the measured one.
        EXPECT_EQ(picket.mo_lvl_diff, 0);
        EXPECT_EQ(picket.sko_lvl_diff, 0);
        EXPECT_GT(picket.calc_points, 0u);
        EXPECT_NEAR(picket.mo_width, ride.Value(PRM_WIDTH, ride.GetFrame((picket.start_abs + picket.end_abs) / 2)), 15);
    }
}

TEST_F(DataSetOverstepWiring, MissingInputsFailWithTheirTexts)
{
    auto dataSet = Reopen();
    // The situation is built only from a-priori data loaded before.
    EXPECT_FALSE(dataSet->Load(PRM_EQUIVALENT_CONICITY_OVERSTEP));
    EXPECT_EQ(
        dataSet->GetLastError().rfind(L"Не загружен параметр: " + GetParameterDisplayName(PRM_EQUIVALENT_CONICITY), 0),
        0u)
        << dataSet->GetLastError();
    dataSet.reset();
    WriteRide({{PRM_EQUIVALENT_CONICITY, {0.2f, 0.6f, 3000, 3010}}});
    dataSet = Reopen();
    EXPECT_FALSE(dataSet->Load(PRM_EQUIVALENT_CONICITY_OVERSTEP));
    EXPECT_EQ(dataSet->GetLastError(), MakeNotLoadedText(PRM_SITUATION, L"Не загружена априорная информация"));
    // The ride has no body accelerations.
    EXPECT_FALSE(dataSet->Load(PRM_SUMMARY_ACCELERATION_OVERSTEPS));
    EXPECT_EQ(dataSet->GetLastError(), MakeNotLoadedText(PRM_SUMMARY_ACCELERATION_OVERSTEPS, L"Ошибка при загрузке"));
    EXPECT_FALSE(dataSet->IsLoaded(PRM_SUMMARY_ACCELERATION_OVERSTEPS));
    EXPECT_THROW(dataSet->GetOversteps().Get(PRM_LEVEL), VSimpleException);
}

TEST_F(DataSetOverstepWiring, ImpulseOverstepsOfTheLongBaseSignal)
{
    // The PPR irregularities (the default source); the base-10 lists read the long ones. A run on the switch and
    // one of 2.04 mm, which rounds to the 2 mm threshold, give nothing.
    std::map<std::int32_t, VChannel> channels;
    for (std::int32_t code :
         {PRM_NER_SHORT_LEFT, PRM_NER_SHORT_RIGHT, PRM_NER_MID_LEFT, PRM_NER_MID_RIGHT, PRM_NER_LONG_RIGHT})
        channels[code] = {0.5f, 0.5f, 0, 0};
    channels[PRM_NER_LONG_LEFT] = {0.5f, 3.0f, 1500, 1503};
    WriteRide(channels);
    {
        auto dataSet = Reopen();
        VParameter& series = dataSet->GetParameter(PRM_NER_LONG_LEFT);
        ASSERT_TRUE(dataSet->Load(PRM_NER_LONG_LEFT));
        for (double x = 8199; x <= 8201; x += 0.25)
            series.GetItem(ride.GetFrame(x)) = 3.0f;
        for (double x = 3000; x <= 3002; x += 0.25)
            series.GetItem(ride.GetFrame(x)) = 2.04f;
        dataSet->MarkChanged(PRM_NER_LONG_LEFT);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }
    auto dataSet = Reopen();
    for (std::int32_t code = PRM_IMPULSE_LEFT_OVERSTEP02; code <= PRM_IMPULSE_RIGHT_OVERSTEP15; ++code)
    {
        SCOPED_TRACE(code);
        ASSERT_TRUE(dataSet->Load(code)) << dataSet->GetLastError();
        EXPECT_EQ(dataSet->GetOversteps().Get(code).GetCount(), code == PRM_IMPULSE_LEFT_OVERSTEP10 ? 1u : 0u);
    }
    const VBasicOverstep& overstep = *dataSet->GetOversteps().Get(PRM_IMPULSE_LEFT_OVERSTEP10).GetItem(0);
    EXPECT_NEAR(overstep.GetStart(), 1500, 0.3);
    EXPECT_NEAR(overstep.GetEnd(), 1503, 0.3);
    EXPECT_EQ(overstep.GetValue(), 3.0);
    EXPECT_EQ(overstep.GetNorma(), 2.0);
    EXPECT_EQ(overstep.GetSide(), -1);
    EXPECT_EQ(overstep.GetGroup(), 2);
    EXPECT_EQ(overstep.GetWayCoord().km, 101);

    // The kilometre statistics of the same signals: 0.5 mm lies inside the bands of the medium and long waves at
    // 120 km/h, not inside that of the short ones; the frames at the operator's kilometre-post marks, when the
    // marks are loaded, are left out.
    ASSERT_TRUE(dataSet->Load(PRM_OP_MARKS));
    ASSERT_TRUE(dataSet->Load(PRM_RAIL_JAGGY_KM_LIST)) << dataSet->GetLastError();
    const VRailJaggyKmList& kms = dataSet->GetRailJaggyKmList();
    ASSERT_EQ(kms.kilometres.size(), 10u);
    const VRailJaggyKm& first = kms.kilometres.front();
    EXPECT_EQ(first.name, L"100");
    ASSERT_EQ(first.results.size(), 6u);
    EXPECT_EQ(first.GetMean(1, IMPULSE_BASE_07), 0.5);
    EXPECT_EQ(first.GetSko(1, IMPULSE_BASE_07), 0.0);
    EXPECT_EQ(first.GetShare(1, IMPULSE_BASE_02), 0.0);
    EXPECT_LT(first.GetShare(1, IMPULSE_BASE_15), 1.0);
    EXPECT_GT(first.GetShare(1, IMPULSE_BASE_15), 0.97);
    EXPECT_EQ(GetGrindingPassCount(first, IMPULSE_BASE_07), 3);
    EXPECT_NEAR(first.GetRailStateIndex(1), 0.4 / 2.8 * 0.8 * first.GetShare(1, IMPULSE_BASE_07) / 2.8, 1e-12);
    // The left long signal has the 3 mm run at 1500 m, beyond the band: the second kilometre's maximum stays 0.5.
    EXPECT_EQ(kms.kilometres[1].GetMax(-1, IMPULSE_BASE_15), 0.5);

    const std::set<std::int32_t> unloaded = dataSet->UnloadParameter(PRM_NER_LONG_LEFT);
    EXPECT_TRUE(unloaded.contains(PRM_IMPULSE_LEFT_OVERSTEP10));
    EXPECT_TRUE(unloaded.contains(PRM_RAIL_JAGGY_KM_LIST));
    EXPECT_FALSE(dataSet->GetRailJaggyKmList().computed);
    // The sensor family has no channels in this ride: the channel of the code must load.
    VCalcOptions::Instance().GetVar(L"IMPULSE_SOURCE").SetValue(L"БК");
    EXPECT_FALSE(dataSet->Load(PRM_IMPULSE_LEFT_OVERSTEP10));
    EXPECT_EQ(dataSet->GetLastError().rfind(L"Не загружен параметр: " + GetParameterDisplayName(PRM_SHNL02), 0), 0u)
        << dataSet->GetLastError();
    VCalcOptions::Instance().GetVar(L"IMPULSE_SOURCE").ResetToDefault();
}

// The kilometre-level oversteps the rater adds over a stored synthetic ride: the combinations К100, К60, Ш10 and
// 3Ст under ЦП-617, the summary rail cant and inclination oversteps under ЦДИ-436/р, and the ratings they bring.

#include <gtest/gtest.h>

#include <map>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/kmscore/VKmRater.h"
#include "calclib/kmscore/tests/KmTestSupport.h"
#include "calclib/overstep/VCantingOverstep.h"
#include "calclib/overstep/VGroupRestrictionOverstep.h"
#include "calclib/overstep/VW10Overstep.h"

namespace
{
class KmRaterCombinations : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallDefaultDetectOptions();
        testkit::VSyntheticRide ride;
        ride.SetStep(1);
        const auto path = folder.Path() / "ride.c4f";
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
        for (std::int32_t code : {PRM_APRINFO, PRM_ABS_COORD, PRM_SPEED, PRM_LEVEL, PRM_CURV, PRM_WIDTH, PRM_PIT_LEFT,
                                  PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT})
            ASSERT_TRUE(dataSet.Load(code)) << code;
        aprinfo = dataSet.GetAprinfo();
    }

    // count oversteps of the kind and degree every 5 m from the coordinate, with set speeds 120/80.
    void Place(int count, std::uint32_t kind, std::size_t degree, double from, std::int32_t side = 0, double value = 10)
    {
        for (int i = 0; i < count; ++i)
        {
            auto overstep = KmOverstep(kind, degree, 0, VSpeeds(), from + 5 * i, from + 5 * i + 2);
            overstep->side = side;
            overstep->value = value;
            oversteps.push_back(overstep);
        }
    }

    // Km number to rated km of the ride up to 4000 m.
    std::map<std::int32_t, VKESPKmDataPtr> Rate()
    {
        VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
        VSituation::Install(aprinfo);
        VKESPKmProcessorExperiment processor;
        VKmRater rater(VSituation::Instance(), overstepSituation);
        for (const VBasicOverstepPtr& overstep : oversteps)
            processor.OverstepInput().Put(overstep);
        std::vector<VKespParameterPtr> frames;
        for (std::uint64_t i = 0; i < dataSet.GetFrameCount() && dataSet.GetAbsCoord().GetItem(i) < 4000; ++i)
            frames.push_back(dataSet.GetFrameRecord(aprinfo, i));
        std::map<std::int32_t, VKESPKmDataPtr> kms;
        for (const VKESPKmDataPtr& km : Drain(processor, frames))
            for (const VKESPKmDataPtr& rated : Drain(rater, std::vector<VKESPKmDataPtr>{km}))
                kms[rated->km] = rated;
        return kms;
    }

    // The kinds the rater added after the oversteps placed on the km.
    static std::vector<std::uint32_t> Added(const VKESPKmData& km, std::size_t placed)
    {
        std::vector<std::uint32_t> kinds;
        for (std::size_t i = placed; i < km.oversteps.size(); ++i)
            kinds.push_back(km.oversteps[i]->GetKind());
        return kinds;
    }

    TempFolder folder;
    VDataSet dataSet;
    VAprinfo aprinfo;
    VFixedSituation overstepSituation;
    std::vector<VBasicOverstepPtr> oversteps;
};

using Kinds = std::vector<std::uint32_t>;
} // namespace

TEST_F(KmRaterCombinations, Cp617AddsTheCombinationsOfEachKm)
{
    VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-617");
    // Km 101: 61 degree-2 pits at 120 km/h. Km 102: 101 degree-2 pits and 11 degree-3 narrowings, one excluded
    // level overstep of degree 3. Km 103: one degree-3 level overstep.
    Place(61, 5, 2, 1100);
    Place(101, 6, 2, 2000);
    Place(11, 2, 3, 2600);
    Place(1, 9, 3, 2900);
    oversteps.back()->Exclude(L"Не оценивается");
    Place(1, 9, 3, 3500);
    const auto kms = Rate();
    ASSERT_EQ(kms.size(), 4u);
    EXPECT_EQ(Added(*kms.at(100), 0), Kinds{});
    EXPECT_EQ(kms.at(100)->GetKmRating(), 5);
    EXPECT_EQ(Added(*kms.at(101), 61), Kinds{K60_TYPE});
    // К100, К60, Ш10 in this order; the excluded level overstep gives no 3Ст.
    EXPECT_EQ(Added(*kms.at(102), 113), (Kinds{K100_TYPE, K60_TYPE, W10_TYPE}));
    EXPECT_EQ(Added(*kms.at(103), 1), Kinds{D3_TYPE});
    // К60 lowers the speeds to 60 km/h: a restriction, so the counter scores 500.
    EXPECT_TRUE(kms.at(101)->oversteps.back()->HasRestriction());
    EXPECT_EQ(kms.at(101)->GetKmScore(), 500);
    EXPECT_EQ(kms.at(101)->GetKmRating(), 2);
}

TEST_F(KmRaterCombinations, Instruction436AddsTheSummariesOfRailCantAndInclination)
{
    // Km 101: rail cant of the left rail above 5 and of the right rail at most 5, inclination of the left rail;
    // 61 degree-2 pits, which make no К60 under ЦДИ-436/р.
    Place(1, CANTING_LEFT_TYPE, 0, 1200, -1, 7);
    Place(1, NPK_LEFT_TYPE, 0, 1300, -1, 4);
    Place(1, CANTING_RIGHT_TYPE, 0, 1400, 1, 3);
    Place(61, 5, 2, 1500);
    const auto kms = Rate();
    ASSERT_EQ(kms.size(), 4u);
    // The cant summaries by rail come first, then the inclination summary.
    EXPECT_EQ(Added(*kms.at(101), 64),
              (Kinds{SUMMARY_CANTING_LEFT_TYPE, SUMMARY_CANTING_RIGHT_TYPE, SUMMARY_NPK_LEFT_TYPE}));
    EXPECT_EQ(Added(*kms.at(100), 0), Kinds{});
    EXPECT_FALSE(kms.at(101)->IsExcludedOrCorrupt());
}

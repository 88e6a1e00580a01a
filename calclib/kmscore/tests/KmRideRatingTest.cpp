// Kilometre ratings over a stored synthetic ride: its frame records go through the kilometre processor of the
// re-decoding and the rater, with oversteps placed on the ride, under each instruction that can be chosen.

#include <gtest/gtest.h>

#include <map>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/kmscore/VKmRater.h"
#include "calclib/kmscore/tests/KmTestSupport.h"

namespace
{
class KmRideRating : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallDefaultDetectOptions();
        testkit::VSyntheticRide ride;
        ride.SetStep(1);
        // 401 of the 1000 frames of km 102 have a failed gauge channel.
        ride.AddCorrupt({PRM_WIDTH, 2000, 2400});
        const auto path = folder.Path() / "ride.c4f";
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
        for (std::int32_t code : {PRM_APRINFO, PRM_ABS_COORD, PRM_SPEED, PRM_LEVEL, PRM_CURV, PRM_WIDTH, PRM_PIT_LEFT,
                                  PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT})
            ASSERT_TRUE(dataSet.Load(code)) << code;
        aprinfo = dataSet.GetAprinfo();
        VAprinfoDivisionRecord division;
        division.base = 0;
        division.end = 20000;
        division.isThere = 1;
        aprinfo.divisionList.Clear();
        aprinfo.divisionList.Add(division);
    }

    // Km number to rated km of the ride up to 4000 m, with six degree-2 pits of 5 points on km 101 and one on
    // km 102.
    std::map<std::int32_t, VKESPKmDataPtr> Rate()
    {
        // The synthetic ride records the standard gauge channel only.
        VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
        VSituation::Install(aprinfo);
        VKESPKmProcessorExperiment processor;
        VKmRater rater(VSituation::Instance(), overstepSituation);
        for (int i = 0; i < 6; ++i)
            processor.OverstepInput().Put(KmOverstep(5, 2, 5, VSpeeds(), 1400 + 50 * i, 1404 + 50 * i));
        processor.OverstepInput().Put(KmOverstep(5, 2, 5, VSpeeds(), 2700, 2704));
        std::map<std::int32_t, VKESPKmDataPtr> kms;
        const auto take = [&]
        {
            while (processor.HasData())
            {
                rater.Put(processor.Front());
                processor.Pop();
            }
            while (rater.HasData())
            {
                kms[rater.Front()->km] = rater.Front();
                rater.Pop();
            }
        };
        for (std::uint64_t i = 0; i < dataSet.GetFrameCount() && dataSet.GetAbsCoord().GetItem(i) < 4000; ++i)
        {
            processor.Put(dataSet.GetFrameRecord(aprinfo, i));
            take();
        }
        processor.Flush();
        while (!processor.IsEmpty())
        {
            rater.Put(processor.Front());
            processor.Pop();
        }
        take();
        return kms;
    }

    TempFolder folder;
    VDataSet dataSet;
    VAprinfo aprinfo;
    VFixedSituation overstepSituation;
};
} // namespace

TEST_F(KmRideRating, Instruction436)
{
    const auto kms = Rate();
    ASSERT_EQ(kms.size(), 4u);
    EXPECT_EQ(kms.at(100)->GetKmRating(), 5);
    // 30 points at 120 km/h.
    EXPECT_EQ(kms.at(101)->GetKmScore(), 30);
    EXPECT_EQ(kms.at(101)->GetKmRating(), 3);
    // Too many corrupt frames: the failure marker, the pit excluded, the km not rated.
    const VKESPKmData& corrupt = *kms.at(102);
    EXPECT_TRUE(corrupt.HasCorruptMarker());
    EXPECT_EQ(corrupt.GetKmRating(), 0);
    EXPECT_EQ(corrupt.GetScoreText(1), L"Оценка км прекращена ");
    ASSERT_FALSE(corrupt.oversteps.empty());
    EXPECT_EQ(corrupt.oversteps.front()->GetExclusionReason(), L"Км исключен из оценки");
    // The marker is dated as the kilometre's frames are, not 1970.
    const VBasicOverstep& marker = *corrupt.oversteps.back();
    EXPECT_EQ(marker.GetTypeCode(), KM_CORRUPT_TYPE);
    ASSERT_GT(corrupt.GetFrameCount(), 0u);
    EXPECT_GT(corrupt.GetFrame(0)->time, 0);
    EXPECT_EQ(marker.GetTime(), corrupt.GetFrame(0)->time);
    EXPECT_EQ(kms.at(103)->GetKmRating(), 5);
}

TEST_F(KmRideRating, InstructionCp617)
{
    VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-617");
    const auto kms = Rate();
    ASSERT_EQ(kms.size(), 4u);
    EXPECT_EQ(kms.at(101)->instruction, INSTRUCTION_CP617);
    // Six degree-2 pits above 60 km/h: 40 points.
    EXPECT_EQ(kms.at(101)->GetKmScore(), 40);
    EXPECT_EQ(kms.at(101)->GetKmRating(), 4);
    // The rater marks nothing under ЦП-617.
    EXPECT_FALSE(kms.at(102)->IsExcludedOrCorrupt());
    EXPECT_EQ(kms.at(102)->GetKmRating(), 5);
    EXPECT_EQ(kms.at(100)->GetKmScore(), 10);
}

TEST_F(KmRideRating, KmWithoutSetSpeedsGetsItsMarker)
{
    // The passport speeds leave out km 103.
    std::vector<VAprinfoSpeedRecord>& speeds = aprinfo.speedList.GetRecords();
    ASSERT_FALSE(speeds.empty());
    VAprinfoSpeedRecord after = speeds.front();
    after.base = 4000;
    speeds.front().end = 3000;
    speeds.insert(speeds.begin() + 1, after);
    const auto kms = Rate();
    ASSERT_EQ(kms.size(), 4u);
    EXPECT_TRUE(kms.at(103)->HasNoSpeedsMarker());
    EXPECT_EQ(kms.at(103)->oversteps.back()->GetTime(), kms.at(103)->GetFrame(0)->time);
    EXPECT_EQ(kms.at(103)->GetKmRating(), 0);
    EXPECT_EQ(kms.at(103)->GetRestrictionText(MainTypeCodes()), L"не заданы установленные скорости ");
    EXPECT_FALSE(kms.at(101)->HasNoSpeedsMarker());
}

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/kmscore/VKmDataBuild.h"
#include "calclib/kmscore/VKmRater.h"
#include "calclib/kmscore/tests/KmTestSupport.h"
#include "calclib/overstep/VCurveInfoOverstep.h"
#include "calclib/situation/VSituationOverstepLookups.h"

namespace
{
struct VPlacedOverstep : VTestOverstep
{
    using VBasicOverstep::kmDivisionIndex;
};

boost::shared_ptr<VPlacedOverstep> PlacedOverstep(double at)
{
    auto overstep = boost::shared_ptr<VPlacedOverstep>(new VPlacedOverstep);
    overstep->start = at - 2;
    overstep->end = at + 2;
    overstep->coord = at;
    overstep->kind = 11;
    overstep->degree = 2;
    overstep->kmDivisionIndex = VSituation::Instance().GetKmAndDivisionIndex(at);
    return overstep;
}

template <class Processor> std::vector<VKESPKmDataPtr> RunRide(Processor& processor, double from, double to)
{
    return Drain(processor, MakeFrames(from, to, 1));
}

class KmProcessor : public testing::Test
{
protected:
    void SetUp() override { InstallKmTestSituation(); }
};
} // namespace

TEST_F(KmProcessor, CutsTheRideAtEveryKmAndDivisionWithNeighbourFrames)
{
    VKESPKmProcessor processor;
    const std::vector<VKESPKmDataPtr> kms = RunRide(processor, 0, 3999);
    ASSERT_EQ(kms.size(), 5u);
    const std::int32_t numbers[] = {100, 101, 102, 102, 103};
    for (std::size_t i = 0; i < kms.size(); ++i)
        EXPECT_EQ(kms[i]->km, numbers[i]) << i;
    // The division boundary at 2500 m opens the second km 102 there.
    EXPECT_DOUBLE_EQ(kms[3]->coord, 2500);
    EXPECT_NE(kms[2]->kmDivisionIndex, kms[3]->kmDivisionIndex);
    // Km 101 starts with the last 15 m of km 100 (984..999 m); km 100 gets the frames of km 101 while km 101
    // spans less than 30 m (up to 1013 m).
    EXPECT_DOUBLE_EQ(kms[0]->records.back()->absCoord, 1013);
    EXPECT_DOUBLE_EQ(kms[1]->records.front()->absCoord, 984);
    const auto own = kms[1]->GetOwnFrameRange(VSituation::Instance());
    EXPECT_DOUBLE_EQ(kms[1]->records[static_cast<std::size_t>(own.first)]->absCoord, 1000);
    EXPECT_DOUBLE_EQ(kms[1]->records[static_cast<std::size_t>(own.second)]->absCoord, 1999);
    EXPECT_EQ(kms[0]->speeds, VSpeeds(VSpeed(120), VSpeed(80)));
    EXPECT_TRUE(kms[0]->isFirstKm);
    EXPECT_FALSE(kms[1]->isFirstKm);
    EXPECT_EQ(kms[0]->GetMeanSpeed(), 60);
    EXPECT_EQ(kms[0]->frames.size(), kms[0]->records.size());
}

TEST_F(KmProcessor, AKmWhoseRecordsGoKeepsItsOwnRangeAndCheckedLength)
{
    std::vector<VKespParameterPtr> frames = MakeFrames(0, 3999, 1);
    for (std::size_t i = 1500; i < 1600; ++i)
        frames[i]->sideway = 1;
    VKESPKmProcessor processor;
    const std::vector<VKESPKmDataPtr> kms = Drain(processor, frames);
    ASSERT_EQ(kms.size(), 5u);
    const VSituation& situation = VSituation::Instance();
    VKESPKmData& km = *kms[1];
    const auto own = km.GetOwnFrameRange(situation);
    // Own frames 1000..1999 m less the side track of 1500..1599 m.
    EXPECT_DOUBLE_EQ(km.GetCheckedLength(situation), 900);
    // A holder that keeps the km lets its records go; the views answer alike.
    km.records.clear();
    EXPECT_EQ(km.GetOwnFrameRange(situation), own);
    EXPECT_DOUBLE_EQ(km.GetCheckedLength(situation), 900);
    ASSERT_EQ(km.GetSidewayIntervals(situation).size(), 1u);
    EXPECT_DOUBLE_EQ(km.GetSidewayIntervals(situation).front().left, 1500);
}

TEST_F(KmProcessor, WithoutExpansionEachKmHoldsOnlyItsOwnFrames)
{
    VScopedDetectOption expand(L"EXPAND_VISIBLE_RANGE", L"Нет");
    VKESPKmProcessorExperiment processor;
    const std::vector<VKESPKmDataPtr> kms = RunRide(processor, 0, 2100);
    ASSERT_EQ(kms.size(), 3u);
    EXPECT_EQ(kms[0]->records.size(), 1000u);
    EXPECT_DOUBLE_EQ(kms[1]->records.front()->absCoord, 1000);
}

TEST_F(KmProcessor, ExperimentExtendsEachKmBy25MetresOnBothSides)
{
    VKESPKmProcessorExperiment processor;
    const std::vector<VKESPKmDataPtr> kms = RunRide(processor, 0, 2999);
    ASSERT_GE(kms.size(), 3u);
    // The look-ahead holds 26 frames (1000..1026 m) when km 101 opens; the look-behind 974..999 m.
    EXPECT_DOUBLE_EQ(kms[0]->records.back()->absCoord, 1026);
    EXPECT_DOUBLE_EQ(kms[1]->records.front()->absCoord, 974);
}

TEST_F(KmProcessor, KmsWithinTwoKilometresAreHeldBack)
{
    VKESPKmProcessor processor;
    for (const VKespParameterPtr& frame : MakeFrames(0, 2400, 1))
        processor.Put(frame);
    // Three kms pending (100, 101, 102), opened within 2000 m of each other.
    EXPECT_FALSE(processor.HasData());
    EXPECT_FALSE(processor.IsEmpty());
    for (const VKespParameterPtr& frame : MakeFrames(2401, 2600, 1))
        processor.Put(frame);
    // The second km 102 opened at 2500 m: 2500 m after km 100.
    EXPECT_TRUE(processor.HasData());
    EXPECT_EQ(processor.Front()->km, 100);
}

TEST_F(KmProcessor, FramesOfACurveReachTheKmsOnlyWhenTheCurveEnds)
{
    VScopedDetectOption curvature(L"USE_CURV", L"Да");
    VKESPKmProcessor processor;
    for (const VKespParameterPtr& frame : MakeFrames(0, 2400, 1))
        processor.Put(frame);
    // A curve from 2450 m: its frames, those across the division boundary at 2500 m included, are held.
    for (double x = 2401; x <= 2600; ++x)
        processor.Put(MakeFrame(x, false, 60, x >= 2450 ? 1 : 0));
    EXPECT_FALSE(processor.HasData());
    // The first frame after the curve lets them all through: the second km 102 opens at 2500 m.
    processor.Put(MakeFrame(2601));
    ASSERT_TRUE(processor.HasData());
    EXPECT_EQ(processor.Front()->km, 100);
}

TEST_F(KmProcessor, AnEarlyOverstepWaitsForItsKmAndAStrayOneIsLogged)
{
    VLogCapture log;
    {
        VKESPKmProcessor processor;
        auto early = PlacedOverstep(1500);
        processor.OverstepInput().Put(early);
        auto stray = PlacedOverstep(1500);
        stray->kmDivisionIndex = 12345;
        processor.PutOverstep(stray);
        const std::vector<VKESPKmDataPtr> kms = RunRide(processor, 0, 1999);
        ASSERT_EQ(kms.size(), 2u);
        ASSERT_EQ(kms[1]->oversteps.size(), 1u);
        EXPECT_EQ(kms[1]->oversteps[0], early);
        EXPECT_TRUE(kms[0]->oversteps.empty());
    }
    std::size_t lines = 0;
    for (const std::string& text : log.Texts(LogLevelError))
        lines += text.rfind("Не обработано отступление: ", 0) == 0;
    EXPECT_EQ(lines, 1u);
}

// The summary of a curve takes no situation but its kilometre, and by that it is placed as every other overstep.
TEST_F(KmProcessor, TheSummaryOfACurveGoesToTheKmItLiesIn)
{
    VLogCapture log;
    {
        VKESPKmProcessor processor;
        const VSituationOverstepLookups lookups(VSituation::Instance());
        const auto summary = boost::make_shared<VSummaryCurveOverstep>(
            std::vector<VBasicOverstepPtr>{PlacedOverstep(1450), PlacedOverstep(1550)}, lookups);
        processor.PutOverstep(summary);
        const std::vector<VKESPKmDataPtr> kms = RunRide(processor, 0, 1999);
        ASSERT_EQ(kms.size(), 2u);
        EXPECT_TRUE(kms[0]->oversteps.empty());
        ASSERT_EQ(kms[1]->oversteps.size(), 1u);
        EXPECT_EQ(kms[1]->oversteps[0], summary);
    }
    EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{});
}

namespace
{
class KmRater : public KmProcessor
{
protected:
    // Km 101 with 30 own frames, the first `bad` of them corrupt, and a pit overstep of group 1.
    VKESPKmDataPtr Km(int bad)
    {
        VKESPKmDataPtr km = MakeKmData(101, 1000, VSituation::Instance(), INSTRUCTION_436);
        for (int i = 0; i < 30; ++i)
            km->AddFrame(MakeFrame(1000 + 10 * i, i < bad));
        km->AddOverstep(KmOverstep(5, 2, 10, VSpeeds(), 1100, 1105));
        return km;
    }
    VFixedSituation overstepSituation;
};
} // namespace

TEST_F(KmRater, MoreThanAThirdOfCorruptFramesMarksTheKm)
{
    VKmRater rater(VSituation::Instance(), overstepSituation);
    VKESPKmDataPtr fine = Km(10);
    rater.Put(fine);
    EXPECT_FALSE(fine->HasCorruptMarker());
    EXPECT_EQ(fine->GetKmRating(), 5 - 1); // 10 penalty points at 120 km/h

    VKESPKmDataPtr corrupt = Km(11);
    rater.Put(corrupt);
    ASSERT_TRUE(corrupt->HasCorruptMarker());
    EXPECT_TRUE(corrupt->oversteps[0]->IsExcluded());
    EXPECT_EQ(corrupt->oversteps[0]->GetExclusionReason(), L"Км исключен из оценки");
    EXPECT_EQ(corrupt->GetKmRating(), 0);
    const VBasicOverstepPtr& marker = corrupt->oversteps.back();
    EXPECT_EQ(marker->GetTypeCode(), 10035);
    EXPECT_DOUBLE_EQ(marker->GetCoord(), 1999);
    EXPECT_DOUBLE_EQ(marker->GetLength(), 1000);

    // Both kms are released at once, in order.
    ASSERT_TRUE(rater.HasData());
    EXPECT_EQ(rater.Front(), fine);
}

// The marks are read from the records the km holds, not by the range of its views: a km whose records went, its
// views kept, has none to read, and one that holds its records without views is read whole.
TEST_F(KmRater, MarksReadTheRecordsTheKmHolds)
{
    VKmRater rater(VSituation::Instance(), overstepSituation);
    VKESPKmDataPtr without = Km(20);
    without->records.clear();
    without->speeds = VSpeeds();
    rater.Put(without);
    EXPECT_FALSE(without->HasCorruptMarker());
    EXPECT_TRUE(without->HasNoSpeedsMarker());
    EXPECT_EQ(without->frames.size(), 30u);

    VKESPKmDataPtr unviewed = Km(11);
    unviewed->frames.clear();
    rater.Put(unviewed);
    EXPECT_TRUE(unviewed->HasCorruptMarker());
}

TEST_F(KmRater, SideTrackFramesExcludeTheOverstepsOverThem)
{
    VKmRater rater(VSituation::Instance(), overstepSituation);
    VKESPKmDataPtr km = Km(0);
    km->records[10]->sideway = 1; // at 1100 m, the overstep's start
    km->AddOverstep(KmOverstep(13, 2, 5, VSpeeds(), 1300, 1310));
    rater.Put(km);
    EXPECT_EQ(km->oversteps[0]->GetExclusionReason(), L"Съезд на боковой путь");
    EXPECT_FALSE(km->oversteps[1]->IsExcluded());
}

TEST_F(KmRater, KmWithSpeedsOfOtherCategoriesOnlyHasNoSetSpeeds)
{
    VKmRater rater(VSituation::Instance(), overstepSituation);
    VKESPKmDataPtr km = Km(0);
    km->speeds = VSpeeds();
    km->speeds.SetSpeed(4, VSpeed(200)); // сапсан only: neither passenger nor freight
    rater.Put(km);
    ASSERT_TRUE(km->HasNoSpeedsMarker());
    EXPECT_EQ(km->GetKmRating(), 0);
}

TEST_F(KmRater, KmWithoutSetSpeedsGetsItsMarkerExceptUnderCp617)
{
    {
        VKmRater rater(VSituation::Instance(), overstepSituation);
        VKESPKmDataPtr km = Km(0);
        km->speeds = VSpeeds();
        rater.Put(km);
        ASSERT_TRUE(km->HasNoSpeedsMarker());
        EXPECT_EQ(km->oversteps.back()->GetTypeCode(), 10080);
        EXPECT_EQ(km->GetKmRating(), 0);
    }
    {
        VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-617");
        VKmRater rater(VSituation::Instance(), overstepSituation);
        VKESPKmDataPtr km = Km(20);
        km->instruction = INSTRUCTION_CP617;
        km->speeds = VSpeeds();
        rater.Put(km);
        EXPECT_FALSE(km->IsExcludedOrCorrupt());
        EXPECT_EQ(km->GetKmRating(), 5);
    }
}

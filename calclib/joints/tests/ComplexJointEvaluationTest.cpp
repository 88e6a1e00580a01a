// The complex evaluation of the joints of a test-kit ride: pairing of the gaps of both rails, the oversteps and
// marks found at a joint, the stored block and the defects merged back, and the failures of the evaluation.

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

using testkit::VSyntheticRide;

namespace
{
class ComplexJointEvaluation : public testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
    }

    std::unique_ptr<VDataSet> Open()
    {
        auto dataSet = std::make_unique<VDataSet>();
        EXPECT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        for (std::int32_t code :
             {PRM_DPP, PRM_APRINFO, PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_OP_MARKS})
            EXPECT_TRUE(dataSet->Load(code)) << dataSet->GetLastError();
        return dataSet;
    }

    // The gap lists of both rails replaced by gaps at the coordinates.
    void SetGaps(VDataSet& dataSet, const std::vector<double>& left, const std::vector<double>& right)
    {
        for (auto [list, coords] :
             {std::pair{&dataSet.GetZazorListLeft(), &left}, std::pair{&dataSet.GetZazorListRight(), &right}})
        {
            list->ClearRecords();
            for (double x : *coords)
                list->Add(VZazor(static_cast<std::int64_t>(ride.GetFrame(x)), 12.4f, 0));
        }
    }

    std::uint32_t Dpp(double x) const { return static_cast<std::uint32_t>(ride.Value(PRM_DPP, ride.GetFrame(x))); }

    VInstructionGuard instruction{L"ЦДИ-436/р"};
    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
};
} // namespace

TEST_F(ComplexJointEvaluation, GapsOfBothRailsCloserThanTwoMetresAreOneJoint)
{
    auto dataSet = Open();
    // 100.0 pairs with 101.5 (not 102.5); 300.0 and 302.0 stay apart; the right gap at 500 is alone.
    SetGaps(*dataSet, {100.0, 300.0}, {102.5, 101.5, 302.0, 500.0});
    ASSERT_TRUE(EvaluateComplexJoints(*dataSet)) << dataSet->GetComplexJointList().GetErrorText();
    const VComplexJointList& list = dataSet->GetComplexJointList();
    ASSERT_EQ(list.GetCount(), 5u);
    std::vector<double> coords;
    for (const VComplexJoint& joint : list.joints)
        coords.push_back(joint.GetCoord());
    EXPECT_EQ(coords, (std::vector<double>{100.75, 102.5, 300.0, 302.0, 500.0}));

    const VComplexJoint& both = list.GetJoint(0);
    EXPECT_TRUE(both.HasSide(-1) && both.HasSide(1));
    EXPECT_EQ(both.GetDpp(), Dpp(100.0));
    EXPECT_EQ(both.GetSideResult(1).index, static_cast<std::int64_t>(ride.GetFrame(101.5)));
    EXPECT_EQ(both.GetWayCoord().km, 100);
    EXPECT_EQ(both.GetGapValue(-1), 12);

    // A right-only joint: its left side stands at the right side's frame without a gap.
    const VComplexJoint& rightOnly = list.GetJoint(1);
    EXPECT_FALSE(rightOnly.HasSide(-1));
    EXPECT_EQ(rightOnly.GetSide(-1).coord, 102.5);
    EXPECT_EQ(rightOnly.GetSide(-1).dpp, Dpp(102.5));
    EXPECT_EQ(rightOnly.GetSide(-1).gap.index, static_cast<std::int64_t>(ride.GetFrame(102.5)));
    EXPECT_EQ(rightOnly.GetMeasuredGap(-1), -1);
    EXPECT_FALSE(rightOnly.GetSideResult(-1).IsValid());
    EXPECT_EQ(rightOnly.GetGapValue(-1), -1);

    // Every side inside the pit channel gets a pit evaluation, an empty one where no pit is found.
    for (const VComplexJoint& joint : list.joints)
        for (std::int32_t side : {-1, 1})
            EXPECT_TRUE(joint.HasEvaluation(side)) << joint.GetCoord();
    // No steps were measured.
    EXPECT_EQ(both.GetVerticalStep(-1), -1);
}

TEST_F(ComplexJointEvaluation, OverstepsAndMarksAtTheJoint)
{
    auto dataSet = Open();
    SetGaps(*dataSet, {1200.0}, {1200.5});
    const std::uint32_t jointDpp = Dpp(1200.0);

    // Two left pits over the joint (the first one counts), a right pit elsewhere, a left gap overstep at the left
    // side's count and one of the right rail at another count.
    const auto overstep = [](std::uint32_t kind, std::uint32_t from, std::uint32_t to, std::uint32_t at, double value)
    {
        auto o = MakeTestOverstep(1195, 1205, value, 5);
        o->kind = kind;
        o->startDpp = to; // given reversed: the smaller of both is the start
        o->endDpp = from;
        o->dpp = at;
        o->restrictionSpeeds = VSpeeds(60, 60);
        return VBasicOverstepPtr(o);
    };
    dataSet->GetOverstepCorrectionList().AddDetected({
        overstep(5, jointDpp - 10, jointDpp + 10, jointDpp, 21),
        overstep(5, jointDpp - 20, jointDpp + 20, jointDpp, 35),
        overstep(6, jointDpp + 100, jointDpp + 200, jointDpp + 150, 44),
        overstep(21, jointDpp, jointDpp, jointDpp, 30),
        overstep(22, jointDpp, jointDpp, jointDpp + 1, 31),
    });
    VOpMark mark;
    mark.index = ride.GetFrame(1200.5);
    mark.flags[14] = true;
    dataSet->GetOpMarkList().Add(mark);

    ASSERT_TRUE(EvaluateComplexJoints(*dataSet)) << dataSet->GetComplexJointList().GetErrorText();
    ASSERT_EQ(dataSet->GetComplexJointList().GetCount(), 1u);
    const VComplexJoint& joint = dataSet->GetComplexJointList().GetJoint(0);
    // The first pit of the list over the joint's count is the left one; the right pit lies elsewhere.
    const auto& current = dataSet->GetOverstepCorrectionList().GetCurrent();
    const auto firstPit =
        std::find_if(current.begin(), current.end(), [](const auto& o) { return o->GetTypeCode() == 5; });
    EXPECT_EQ(joint.GetPitValue(-1), (*firstPit)->GetValue());
    EXPECT_NE(joint.GetPitValue(1), 44);
    EXPECT_TRUE(joint.HasMark(-1));
    EXPECT_EQ(joint.GetGapValue(-1), 30);
    EXPECT_FALSE(joint.HasMark(1));
    EXPECT_TRUE(joint.HasSpeedLimit(-1));
    EXPECT_EQ(joint.GetSpeedLimit(-1), 60);
    EXPECT_FALSE(joint.HasJointBarMark(-1));
    ASSERT_TRUE(joint.HasJointBarMark(1));
    EXPECT_TRUE(joint.GetJointBarMark(1));

    // The joint dialog's deferred exclusion of a gap overstep, and its withdrawal.
    VComplexJoint edited = joint;
    EXPECT_FALSE(edited.IsGapExcluded(-1));
    edited.SetGapDeferredExclusion(-1, true);
    EXPECT_TRUE(edited.IsGapExcluded(-1));
    edited.SetGapDeferredExclusion(-1, false);
    EXPECT_FALSE(edited.IsGapExcluded(-1));
    EXPECT_THROW(edited.SetGapDeferredExclusion(1, true), std::out_of_range);
}

TEST_F(ComplexJointEvaluation, StoredRecordsAndDefectsComeBackWithTheJoints)
{
    {
        auto dataSet = Open();
        ASSERT_TRUE(EvaluateComplexJoints(*dataSet));
        VComplexJointList& list = dataSet->GetComplexJointList();
        // The test-kit joints lie 5 m apart on both rails: none is paired.
        ASSERT_EQ(list.GetCount(), ride.GetJointFrames(-1).size() + ride.GetJointFrames(1).size());
        VComplexJoint& first = list.GetJoint(0);
        ASSERT_TRUE(first.HasSide(-1));
        first.GetSide(-1).jointKind = 2;
        first.GetSide(-1).fasteningKind = 7;
        first.GetSide(-1).verticalStep = 3;
        first.SetCrossTieType(5);
        first.GetSideResult(-1).lost_bolts = 4;
        dataSet->GetJointDefectList().records = list.CollectDefects();
        dataSet->MarkChanged(PRM_COMPLEX_JOINTS);
        dataSet->MarkChanged(PRM_JOINT_DEFECTS);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }
    VDataSet stored;
    ASSERT_TRUE(stored.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(stored.Load(PRM_COMPLEX_JOINTS)) << stored.GetLastError();
    const VComplexJoint& first = stored.GetComplexJointList().GetJoint(0);
    EXPECT_EQ(first.GetSide(-1).jointKind, 2);
    EXPECT_EQ(first.GetSide(-1).fasteningKind, 7);
    EXPECT_EQ(first.GetVerticalStep(-1), 3);
    EXPECT_EQ(first.GetHorizontalStep(-1), -1);
    EXPECT_EQ(first.GetCrossTieType(), 5);
    EXPECT_EQ(first.GetSideResult(-1).lost_bolts, 4);
    // A side without a stored value keeps what the evaluation found.
    EXPECT_EQ(first.GetSide(1).jointKind, -1);
    EXPECT_EQ(stored.GetComplexJointList().GetJoint(1).GetSide(1).jointKind, 0);

    // The joints near an impulse irregularity are asked of this list.
    EXPECT_TRUE(stored.GetComplexJointList().HasJointNear(first.GetCoord() + 5.9));
    EXPECT_FALSE(stored.GetComplexJointList().HasJointNear(first.GetCoord() - 6.0));
    EXPECT_TRUE(stored.GetComplexJointList().HasJointOfKindNear(first.GetCoord(), -1));
    EXPECT_FALSE(stored.GetComplexJointList().HasJointOfKindNear(first.GetCoord(), 1));

    // The standard copy takes the joints of the range with their defects.
    VDataSet copy;
    VDataSet::CopyParameters(copy, stored, VWaySection(VWayCoord(100, 0), VWayCoord(100, 500)), nullptr);
    EXPECT_TRUE(copy.IsChanged(PRM_COMPLEX_JOINTS));
    EXPECT_TRUE(copy.IsChanged(PRM_JOINT_DEFECTS));
    EXPECT_EQ(copy.GetComplexJointList().GetCount(), 40u);
    EXPECT_EQ(copy.GetJointDefectList().records.size(), 40u);
    EXPECT_EQ(copy.GetJointDefectList().records.front().lost_bolts, 4);

    // The copy block by block keeps the stored records within the odometer range of the copy.
    VDataSet blockCopy;
    VDataSet::CopyParametersToNewFile(blockCopy, platform::ToWide(path),
                                      VWaySection(VWayCoord(100, 0), VWayCoord(100, 500)), nullptr);
    EXPECT_TRUE(blockCopy.IsChanged(PRM_COMPLEX_JOINTS));
    EXPECT_EQ(blockCopy.GetComplexJointList().storedRecords.size(), 40u);
    EXPECT_EQ(blockCopy.GetComplexJointList().storedRecords.front().fasteningKind[0], 7);
    EXPECT_EQ(blockCopy.GetComplexJointList().GetCount(), 0u);
}

TEST_F(ComplexJointEvaluation, ImpulseIrregularitiesAtAnEvaluatedJointAreLeftOut)
{
    VCalcOptions::SetInitialized();
    {
        auto dataSet = Open();
        // Two runs of 3 mm on the left long-base signal: one at the left joint of 1510 m, one 8.5 m from the joints.
        VParameter& signal = dataSet->GetParameter(PRM_NER_LONG_LEFT);
        ASSERT_TRUE(signal.Create(ride.GetFrameCount(), 1, 0.5f));
        for (double from : {1508.0, 3200.0})
            for (double x = from; x <= from + 3; x += 0.25)
                signal.GetItem(ride.GetFrame(x)) = 3.0f;
        dataSet->MarkChanged(PRM_NER_LONG_LEFT);
        // The list loads only with the short-base signal of its rail.
        ASSERT_TRUE(dataSet->GetParameter(PRM_NER_SHORT_LEFT).Create(ride.GetFrameCount(), 1, 0.5f));
        dataSet->MarkChanged(PRM_NER_SHORT_LEFT);
        ASSERT_TRUE(EvaluateComplexJoints(*dataSet));
        dataSet->MarkChanged(PRM_COMPLEX_JOINTS);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }
    VDataSet stored;
    ASSERT_TRUE(stored.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(stored.Load(PRM_IMPULSE_LEFT_OVERSTEP10)) << stored.GetLastError();
    EXPECT_TRUE(stored.IsLoaded(PRM_COMPLEX_JOINTS));
    const VOverstepList& found = stored.GetOversteps().Get(PRM_IMPULSE_LEFT_OVERSTEP10);
    ASSERT_EQ(found.GetCount(), 1u);
    EXPECT_NEAR(found.GetItem(0)->GetStart(), 3200, 0.3);
}

TEST_F(ComplexJointEvaluation, FailuresOfTheEvaluation)
{
    {
        VDataSet fresh;
        ASSERT_TRUE(fresh.Open(platform::ToWide(path), VFileOpenMode::Read));
        EXPECT_FALSE(fresh.Load(PRM_COMPLEX_JOINTS));
        EXPECT_EQ(fresh.GetLastError(),
                  L"Не загружен параметр: Комплексная оценка стыка (В файле отсутствует комплексная оценка стыка)");
    }

    auto dataSet = Open();
    SetGaps(*dataSet, {}, {});
    EXPECT_FALSE(EvaluateComplexJoints(*dataSet));
    EXPECT_EQ(dataSet->GetComplexJointList().GetErrorText(), L"Необходимый параметр не загружен: " +
                                                                 GetParameterDisplayName(PRM_ZAZOR_LEFT) + L", " +
                                                                 GetParameterDisplayName(PRM_ZAZOR_RIGHT));

    SetGaps(*dataSet, {100.0}, {});
    VUlongParameter& dpp = dataSet->GetUlongParameter(PRM_DPP);
    for (std::uint64_t i = 0; i < dpp.GetCount(); ++i)
        dpp.GetItem(i) = 0;
    EXPECT_FALSE(EvaluateComplexJoints(*dataSet));
    EXPECT_EQ(dataSet->GetComplexJointList().GetErrorText(), L"Отсутствуют корректные данные ДПП");

    // Nothing to save: the file keeps no block, and the log line names the reason.
    VLogCapture log;
    dataSet->MarkChanged(PRM_COMPLEX_JOINTS);
    EXPECT_FALSE(dataSet->Save(L""));
    EXPECT_EQ(dataSet->GetLastError(), L"Следующие параметры не были записаны:\nКомплексная оценка стыка");
    EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось записать в файл параметр: Комплексная оценка стыка (Список "
                                       L"стыков пуст)"));
    EXPECT_FALSE(dataSet->HasBlock(PRM_COMPLEX_JOINTS));
}

TEST_F(ComplexJointEvaluation, StoredBlockOfAnotherTagFails)
{
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        VDataBlock block;
        ASSERT_TRUE(block.Create(237, VElementType::UserDefined, 256, 2, 128, 0, VBlockLayout::Records,
                                 VBlockCompression::Plain));
        std::fill_n(block.GetWritableData(), 256, std::uint8_t{0});
        le::Store<std::uint32_t>(block.GetWritableData(), VComplexJointRecord::TAG);
        le::Store<std::uint32_t>(block.GetWritableData() + 128, 0x12345678);
        ASSERT_TRUE(block.Write(file));
        file.Close();
    }
    auto dataSet = Open();
    EXPECT_FALSE(dataSet->Load(PRM_COMPLEX_JOINTS));
    EXPECT_EQ(dataSet->GetLastError(),
              L"Не загружен параметр: Комплексная оценка стыка (Ошибка чтения записи комплексной оценки стыка)");
    EXPECT_TRUE(dataSet->GetComplexJointList().storedRecords.empty());
}

TEST_F(ComplexJointEvaluation, RetriedLoadReadsTheStoredRecordsOnce)
{
    {
        auto dataSet = Open();
        ASSERT_TRUE(EvaluateComplexJoints(*dataSet));
        dataSet->MarkChanged(PRM_COMPLEX_JOINTS);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }
    VDataSet stored;
    ASSERT_TRUE(stored.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(stored.Load(PRM_DPP));
    VUlongParameter& dpp = stored.GetUlongParameter(PRM_DPP);
    const std::vector<std::uint32_t> counts(dpp.GetValues().begin(), dpp.GetValues().end());
    for (std::uint64_t i = 0; i < dpp.GetCount(); ++i)
        dpp.GetItem(i) = 0;
    EXPECT_FALSE(stored.Load(PRM_COMPLEX_JOINTS));
    for (std::uint64_t i = 0; i < dpp.GetCount(); ++i)
        dpp.GetItem(i) = counts[i];
    ASSERT_TRUE(stored.Load(PRM_COMPLEX_JOINTS)) << stored.GetLastError();
    EXPECT_EQ(stored.GetComplexJointList().storedRecords.size(), stored.GetComplexJointList().GetCount());
}

TEST(ComplexJointNames, KindTables)
{
    EXPECT_EQ(GetFasteningTypeName(0), L"Некорректное значение");
    EXPECT_EQ(GetFasteningTypeName(21), L"СБ-3");
    EXPECT_EQ(GetSleeperTypeName(17), L"ЖБ (до 2005)");
    EXPECT_EQ(GetSleeperTypeName(18), L"Некорректное значение");
    EXPECT_EQ(GetJointKindName(0), L"Болтовой");
    EXPECT_EQ(GetJointKindName(-1), L"Не определено");
    EXPECT_EQ(GetJointBarKindName(0), L"Некорректное значение");
    EXPECT_EQ(GetJointBarKindName(2), L"Четырехдырная");
}

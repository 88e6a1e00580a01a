// The stored overstep record: what it keeps of the detected overstep and of the instruction in force, and the
// texts of its correction.

#include <gtest/gtest.h>

#include "calclib/correction/VOverstepAnalysis.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
// Builds a fresh overstep on each call, from 100 to 110 with value 25. The tests below expect
// these figures, so changing one here changes their results.
boost::shared_ptr<VTestOverstep> Detected()
{
    auto overstep = MakeTestOverstep(100, 110, 25, 10);
    overstep->kind = 13; // rich, group 1
    overstep->degree = 3;
    overstep->penalty = 7;
    return overstep;
}
} // namespace

TEST(OverstepAnalysis, KeepsTheScoringOfTheDetectedOverstep)
{
    // Both passes start from a detected penalty of 7. The record keeps it under the first
    // instruction but gives 0 under the second.
    for (const auto& [option, instruction, penalty] : {std::tuple{L"ЦДИ-436/р", 2, 7}, std::tuple{L"ЦП-617", 3, 0}})
    {
        // The option must be in force before the record is made, because the expected instruction
        // number and penalty depend on it.
        VInstructionGuard guard(option);
        const auto detected = Detected();
        const VOverstepAnalysis record(detected);
        EXPECT_EQ(record.GetInstruction(), instruction);
        EXPECT_EQ(record.GetPenalty(), penalty) << instruction;
        EXPECT_EQ(record.GetGroup(), 1);
        EXPECT_EQ(record.GetAmount(), 1);
        EXPECT_EQ(record.GetValue(), 25);
        EXPECT_EQ(record.GetTypeCode(), 13);
        EXPECT_EQ(record.GetHash(), detected->GetDescriptionHash());
        EXPECT_FALSE(record.IsCorrected());
    }
}

TEST(OverstepAnalysis, CopyKeepsHashAndCorrection)
{
    VInstructionGuard guard(L"ЦДИ-436/р");
    VOverstepAnalysis record(Detected());
    // Kind 1, reason 4 and point 1, in the order in which the correction text below joins their
    // names with slashes.
    record.SetCorrection(1, 4, 1);
    record.SetNumberInRow(-1);
    // Set before copying, so that the unchanged copy below shows that this flag is not carried
    // over, unlike the hash, number and correction.
    record.SetChanged();
    const VOverstepAnalysisPtr copy = VOverstepAnalysis::CopyFrom(record);
    EXPECT_TRUE(copy->IsCorrected());
    EXPECT_EQ(copy->GetHash(), record.GetHash());
    EXPECT_EQ(copy->GetNumberInRow(), -1);
    EXPECT_EQ(copy->GetPenalty(), 7);
    EXPECT_FALSE(copy->IsChanged());
    EXPECT_EQ(copy->GetCorrectionText(),
              record.GetDescription() + L" [Удаление/Решение руководителя смены [РПС]/аппаратный сбой]");
    // A record without a correction still gets a bracketed suffix, the name of point 0.
    EXPECT_EQ(VOverstepAnalysis().GetCorrectionText(), VOverstepAnalysis().GetDescription() + L" [нет корректировки]");
}

TEST(OverstepAnalysis, NameTables)
{
    EXPECT_EQ(CorrectionKindName(6), L"");
    EXPECT_EQ(CorrectionReasonText(0), L"");
    // Reason 0 gives no text at all, while reason 5 keeps its space and brackets around an empty
    // name.
    EXPECT_EQ(CorrectionReasonText(5), L" []");
    EXPECT_EQ(CorrectionPointName(0), L"нет корректировки");
    EXPECT_EQ(CorrectionPointName(4), L"нарушение технологии");
}

TEST(OverstepAnalysis, DeferredMarkersAndRangeTest)
{
    VInstructionGuard guard(L"ЦДИ-436/р");
    VOverstepAnalysis record(Detected());
    // The trailing space alone keeps this from counting as the marker. The exact text set next
    // takes effect despite this earlier call.
    record.Exclude(L"DEFERRED_EXCLUSION ");
    EXPECT_FALSE(record.IsDeferredExclusion());
    record.Exclude(L"DEFERRED_EXCLUSION");
    EXPECT_TRUE(record.IsDeferredExclusion());
    EXPECT_FALSE(record.IsDeferredUnexclusion());
    // [100, 110]: a range that only touches its end does not meet it.
    EXPECT_TRUE(record.IntersectsRange(VRange(105, 200)));
    EXPECT_FALSE(record.IntersectsRange(VRange(110, 200)));
}

// The stored overstep record: what it keeps of the detected overstep and of the instruction in force, and the
// texts of its correction.

#include <gtest/gtest.h>

#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
// A finished overstep of 25 mm over 10 m, with kind, degree and penalty filled in before a record
// is made from it, since the record takes them over at construction.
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
    // The literals decay to pointers, so both tuples have one type and can form the list. The
    // penalty of 7 is kept under the first instruction, while under the second the record holds 0.
    for (const auto& [option, instruction, penalty] : {std::tuple{L"ЦДИ-436/р", 2, 7}, std::tuple{L"ЦП-617", 3, 0}})
    {
        VInstructionGuard guard(option);
        const auto detected = Detected();
        const VOverstepAnalysis record(detected);
        EXPECT_EQ(record.GetInstruction(), instruction);
        EXPECT_EQ(record.GetPenalty(), penalty) << instruction;
        EXPECT_EQ(record.GetGroup(), 1);
        EXPECT_EQ(record.GetAmount(), 1);
        EXPECT_EQ(record.GetValue(), 25);
        EXPECT_EQ(record.GetTypeCode(), 13);
        // The hash equals that of the detected overstep, which ties the record to it.
        EXPECT_EQ(record.GetHash(), detected->GetDescriptionHash());
        EXPECT_FALSE(record.IsCorrected());
    }
}

TEST(OverstepAnalysis, CopyKeepsHashAndCorrection)
{
    VInstructionGuard guard(L"ЦДИ-436/р");
    VOverstepAnalysis record(Detected());
    record.SetCorrection(1, 4, 1);
    record.SetNumberInRow(-1);
    // The mark is set so that its absence from the copy can be seen: correction, row number,
    // penalty and hash are carried over, but a fresh copy counts as unchanged.
    record.SetChanged();
    const VOverstepAnalysisPtr copy = VOverstepAnalysis::CopyFrom(record);
    EXPECT_TRUE(copy->IsCorrected());
    EXPECT_EQ(copy->GetHash(), record.GetHash());
    EXPECT_EQ(copy->GetNumberInRow(), -1);
    EXPECT_EQ(copy->GetPenalty(), 7);
    EXPECT_FALSE(copy->IsChanged());
    EXPECT_EQ(copy->GetCorrectionText(),
              record.GetDescription() + L" [Удаление/Решение руководителя смены [РПС]/аппаратный сбой]");
    // A record without a correction still gets a bracketed text, here behind the description of an
    // empty record.
    EXPECT_EQ(VOverstepAnalysis().GetCorrectionText(), VOverstepAnalysis().GetDescription() + L" [нет корректировки]");
}

TEST(OverstepAnalysis, NameTables)
{
    EXPECT_EQ(CorrectionKindName(6), L"");
    // Code 0 gives no text at all, whereas code 5 has no name but still gives the brackets around
    // it.
    EXPECT_EQ(CorrectionReasonText(0), L"");
    EXPECT_EQ(CorrectionReasonText(5), L" []");
    EXPECT_EQ(CorrectionPointName(0), L"нет корректировки");
    EXPECT_EQ(CorrectionPointName(4), L"нарушение технологии");
}

TEST(OverstepAnalysis, DeferredMarkersAndRangeTest)
{
    VInstructionGuard guard(L"ЦДИ-436/р");
    VOverstepAnalysis record(Detected());
    // The marker must match exactly; one trailing space makes it an ordinary reason. The next call
    // replaces the reason, so the same record then counts as deferred.
    record.Exclude(L"DEFERRED_EXCLUSION ");
    EXPECT_FALSE(record.IsDeferredExclusion());
    record.Exclude(L"DEFERRED_EXCLUSION");
    EXPECT_TRUE(record.IsDeferredExclusion());
    EXPECT_FALSE(record.IsDeferredUnexclusion());
    // [100, 110]: a range that only touches its end does not meet it.
    EXPECT_TRUE(record.IntersectsRange(VRange(105, 200)));
    EXPECT_FALSE(record.IntersectsRange(VRange(110, 200)));
}

TEST(OverstepAnalysis, HandEditsKeepTheHash)
{
    VInstructionGuard guard(L"ЦДИ-436/р");
    VOverstepAnalysis record(Detected());
    // Taken before the edits. Type, value, length and coordinate all change below, and the hash
    // must not follow, or the record could no longer be matched to the overstep it came from.
    const std::uint64_t hash = record.GetHash();
    record.SetAmount(3);
    record.SetPenalty(50);
    record.SetType(6);
    record.SetValue(40);
    record.SetLength(12);
    record.SetNorma(25);
    record.SetRange(200, 212);
    record.SetCoordinate(VWayCoord(7, 206), 206);
    // The order is point counter, latitude, longitude, altitude. The middle, start and end points
    // get different numbers, so a setter that wrote to the wrong point would show.
    record.SetPoint(1000, 55.5, 37.5, 150);
    record.SetStartPoint(990, 55.4, 37.4, 149);
    record.SetEndPoint(1010, 55.6, 37.6, 151);
    record.SetBpd(80, 650);
    record.SetPermittedSpeeds(VSpeeds(100, 70));
    // A tab separates comments, so this one string is read back as two entries.
    record.SetComment(L"первый\tвторой");
    record.SetPrefix(L"и");
    EXPECT_EQ(record.GetHash(), hash);
    EXPECT_EQ(record.GetAmount(), 3);
    EXPECT_EQ(record.GetPenalty(), 50);
    EXPECT_EQ(record.GetTypeCode(), 6);
    EXPECT_EQ(record.GetValue(), 40);
    EXPECT_EQ(record.GetLength(), 12);
    EXPECT_EQ(record.GetNorma(), 25);
    EXPECT_EQ(record.GetExactCoord(), 206);
    EXPECT_EQ(record.GetWayCoord().km, 7);
    EXPECT_EQ(record.GetDpp(), 1000u);
    EXPECT_EQ(record.GetStartDpp(), 990u);
    EXPECT_EQ(record.GetEndDpp(), 1010u);
    EXPECT_EQ(record.GetStartLatitude(), 55.4);
    EXPECT_EQ(record.GetEndAltitude(), 151);
    EXPECT_EQ(record.GetLongitude(), 37.5);
    EXPECT_EQ(record.GetBpdLevel(), 80);
    EXPECT_EQ(record.GetBpdRadius(), 650);
    EXPECT_EQ(record.GetSpeeds(), VSpeeds(100, 70));
    EXPECT_EQ(record.GetComments(), (std::vector<std::wstring>{L"первый", L"второй"}));
    EXPECT_EQ(record.GetPrefixText(), L"и");
}

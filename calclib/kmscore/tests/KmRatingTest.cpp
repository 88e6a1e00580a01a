/*
 * Builds kilometres in memory from hand-made oversteps and checks the scores, ratings and texts
 * they yield under ЦДИ-436/р, ЦП-515 and ЦП-617. KmWith joins an instruction, set speeds and a
 * list of oversteps into one kilometre, and the score and rating getters are then asked directly,
 * with no ride or processor in between. Under ЦДИ-436/р the expected score is a sum of penalties
 * and surcharges, while the other two instructions give stepped scores of 10, 40, 150 or 500 from
 * the number and degree of the oversteps.
 */
#include <gtest/gtest.h>

#include "calclib/kmscore/tests/KmTestSupport.h"

namespace
{
const VSpeeds Fast{VSpeed(120), VSpeed(80)};
// The first speed is exactly 60 because the lower speed band includes that limit.
const VSpeeds Slow{VSpeed(60), VSpeed(50)};
const VSpeeds Restricted{VSpeed(40), VSpeed(40)};

// Each pass makes a new overstep, so the entries share no state. Restriction speeds equal to the
// set speeds lower nothing, so the oversteps are scored by their number and not as a restriction.
std::vector<VBasicOverstepPtr> Repeat(std::uint32_t kind, std::size_t degree, int count, VSpeeds speeds = Fast)
{
    std::vector<VBasicOverstepPtr> list;
    for (int i = 0; i < count; ++i)
    {
        auto o = KmOverstep(kind, degree);
        o->speeds = speeds;
        o->restrictionSpeeds = speeds;
        list.push_back(o);
    }
    return list;
}
} // namespace

TEST(KmRating, CleanKmIsExcellentUnderEveryInstruction)
{
    for (std::int32_t instruction : {INSTRUCTION_CP515, INSTRUCTION_436, INSTRUCTION_CP617})
    {
        const VKESPKmData km = KmWith(instruction, Fast, {});
        EXPECT_EQ(km.GetKmRating(), 5) << instruction;
        // Under ЦДИ-436/р a clean kilometre has no penalty to add up, while the stepped scores
        // start at 10.
        EXPECT_EQ(km.GetKmScore(), instruction == INSTRUCTION_436 ? 0 : 10) << instruction;
    }
}

TEST(KmRating, UnknownInstructionIsAnError)
{
    const VKESPKmData km = KmWith(INSTRUCTION_UNKNOWN, Fast, {});
    EXPECT_THROW(km.GetKmRating(), VException);
    EXPECT_THROW(km.GetKmScore(), VException);
    // The counter refuses an unknown code on construction, whereas the name lookup below answers
    // code 0 with a text.
    EXPECT_THROW(VKmOverstepCounter(7), VException);
    EXPECT_EQ(GetInstructionName(0), L"Неизвестно");
}

TEST(KmRating, PenaltyThresholdsOf436BySpeedAndLineClass)
{
    struct Case
    {
        int penalty;
        VSpeeds speeds;
        std::int32_t lineClass;
        int rating;
    };
    // The rows stand in pairs on both sides of a limit: 5/6, 25/26 and 100/101 at 120 km/h, 10/11,
    // 40/41 and 200/201 at 60 km/h. Line class 7 moves the first limit at 120 km/h from 5 to 10.
    const Case cases[] = {
        {5, Fast, 0, 5},   {6, Fast, 0, 4},   {25, Fast, 0, 4}, {26, Fast, 0, 3}, {100, Fast, 0, 3},
        {101, Fast, 0, 2}, {10, Slow, 0, 5},  {11, Slow, 0, 4}, {40, Slow, 0, 4}, {41, Slow, 0, 3},
        {200, Slow, 0, 3}, {201, Slow, 0, 2}, {10, Fast, 7, 5}, {11, Fast, 7, 4},
    };
    for (const Case& c : cases)
    {
        const VKESPKmData km = KmWith(INSTRUCTION_436, c.speeds, {KmOverstep(13, 2, c.penalty)}, c.lineClass);
        EXPECT_EQ(km.GetKmRating(), c.rating) << c.penalty << " class " << c.lineClass;
        EXPECT_EQ(km.GetKmScore(), c.penalty);
    }
}

TEST(KmRating, OneRestrictingOverstepMakesA436KmUnsatisfactory)
{
    // The penalty is 0, so the rating of 2 comes from the restriction to 40 km/h alone.
    const VKESPKmData km = KmWith(INSTRUCTION_436, Fast, {KmOverstep(11, 3, 0, Restricted)});
    EXPECT_TRUE(km.HasMainRestriction());
    EXPECT_EQ(km.GetKmRating(), 2);
    EXPECT_EQ(km.GetKmRating436(), 2);
    EXPECT_EQ(km.GetMainRating(), 2);
    // The curve and extra groups stay clean.
    EXPECT_FALSE(km.HasCurveRestriction());
    EXPECT_FALSE(km.HasExtraRestriction());
}

TEST(KmRating, SurchargesOfTheExtraAndCurveGroups)
{
    // The restricting overstep gives 3 + 50 = 53, the plain one below 3 + 20 = 23.
    EXPECT_EQ(KmWith(INSTRUCTION_436, Fast, {KmOverstep(21, 2, 3, Restricted)}).GetPenaltySum(ExtraTypeCodes()), 53);
    EXPECT_EQ(KmWith(INSTRUCTION_436, Fast, {KmOverstep(22, 2, 3)}).GetPenaltySum(ExtraTypeCodes()), 23);
    // A restricting and a plain gap together add 50 once.
    EXPECT_EQ(KmWith(INSTRUCTION_436, Fast, {KmOverstep(21, 2, 0, Restricted), KmOverstep(22, 2)})
                  .GetPenaltySum(ExtraTypeCodes()),
              50);
    auto profile = KmOverstep(90, 2, 1);
    profile->AddComment(L"П");
    // With the comment П set, 1 point becomes 1 + 50 = 51.
    EXPECT_EQ(KmWith(INSTRUCTION_436, Fast, {profile}).GetExtraScore(), 51);
    EXPECT_EQ(KmWith(INSTRUCTION_436, Fast, {KmOverstep(20100, 2)}).GetExtraScore(), 50);
    EXPECT_EQ(KmWith(INSTRUCTION_436, Fast, {KmOverstep(10083, 2, 2)}).GetCurveScore(), 52);
    // The pit variant surcharge: degree 2, not restricting.
    EXPECT_EQ(KmWith(INSTRUCTION_436, Fast, {KmOverstep(0x2000005, 2, 4)}).GetKmScore(), 54);
    EXPECT_EQ(KmWith(INSTRUCTION_436, Fast, {KmOverstep(0x2000005, 3, 4)}).GetKmScore(), 4);
    // Other instructions have no curve and extra scores.
    EXPECT_EQ(KmWith(INSTRUCTION_CP515, Fast, {KmOverstep(10083, 2, 2)}).GetCurveScore(), 0);
}

TEST(KmRating, ExcludedOverstepsScoreNothingButRaiseTheCounterSpeed)
{
    auto excluded = KmOverstep(13, 2, 30, Restricted);
    excluded->Exclude(L"Сбой");
    // Counted, the 30 points would give a 3 at this speed and the restriction a 2.
    EXPECT_EQ(KmWith(INSTRUCTION_436, Fast, {excluded}).GetKmRating(), 5);
    EXPECT_EQ(KmWith(INSTRUCTION_436, Fast, {excluded}).GetKmScore(), 0);

    // ЦП-515: five degree-2 pits at 60 km/h score 40 (more than 3); the excluded overstep at 120 km/h lifts
    // the counter's speed above 60, where five are not more than 5.
    auto slowPits = Repeat(5, 2, 5, Slow);
    EXPECT_EQ(KmWith(INSTRUCTION_CP515, Slow, slowPits).GetKmScore(), 40);
    auto fastExcluded = KmOverstep(5, 2);
    fastExcluded->Exclude(L"Сбой");
    slowPits.insert(slowPits.begin(), fastExcluded);
    // The excluded pit raises the speed but is not counted itself: six pits above 60 km/h would
    // score 40, as in the table of the next test.
    EXPECT_EQ(KmWith(INSTRUCTION_CP515, Slow, slowPits).GetKmScore(), 10);
}

TEST(KmRating, CounterScoresOfCp515AndCp617)
{
    struct Case
    {
        std::int32_t instruction;
        std::vector<VBasicOverstepPtr> oversteps;
        int score;
        int rating;
    };
    const Case cases[] = {
        {INSTRUCTION_CP617, Repeat(5, 2, 61), 500, 2},
        {INSTRUCTION_CP515, Repeat(5, 2, 61), 150, 3},
        {INSTRUCTION_CP515, Repeat(5, 2, 6), 40, 4},
        {INSTRUCTION_CP515, Repeat(5, 2, 5), 10, 5},
        {INSTRUCTION_CP515, Repeat(1, 3, 1), 150, 3},
        {INSTRUCTION_CP617, Repeat(5, 3, 7), 500, 2},
        {INSTRUCTION_CP617, Repeat(5, 3, 4, Slow), 500, 2},
        {INSTRUCTION_CP617, Repeat(5, 2, 13, Slow), 150, 3},
        {INSTRUCTION_CP515, {KmOverstep(13, 3, 0, Restricted)}, 500, 2},
        // Type code 0 is no geometry degree.
        {INSTRUCTION_CP515, Repeat(0, 2, 30, Slow), 10, 5},
        {INSTRUCTION_CP515, Repeat(0, 3, 30, Slow), 10, 5},
    };
    for (const Case& c : cases)
    {
        // The kilometre's set speeds are Fast in every row; the Slow rows differ by the speeds
        // their oversteps carry.
        const VKESPKmData km = KmWith(c.instruction, Fast, c.oversteps);
        EXPECT_EQ(km.GetKmScore(), c.score) << c.instruction << " " << c.oversteps.size();
        EXPECT_EQ(km.GetKmRating(), c.rating) << c.instruction << " " << c.oversteps.size();
    }
}

TEST(KmRating, RestrictionOfDegree3WithTPlusOrIsIsNotCountedAsRestricted)
{
    auto rich = KmOverstep(13, 3, 0, Restricted);
    // Without this comment the same restricted overstep scores 500 under ЦП-515.
    rich->AddComment(L"t+");
    // Degree 3 of set A still gives 150 at 120 km/h.
    EXPECT_EQ(KmWith(INSTRUCTION_CP515, Fast, {rich}).GetKmScore(), 150);
}

TEST(KmRating, MarkedKmIsNotRatedAndExcludesLaterOversteps)
{
    VKESPKmData km = KmWith(INSTRUCTION_436, Fast, {KmOverstep(13, 2, 30, Restricted)});
    // The marker goes straight into the list, past AddOverstep, so the earlier overstep is not
    // excluded itself. The marker's presence alone must silence its 30 points and its restriction.
    km.oversteps.push_back(KmOverstep(KM_CORRUPT_TYPE, 0));
    EXPECT_EQ(km.GetKmRating436(), 0);
    EXPECT_EQ(km.GetPenaltySum(MainTypeCodes()), 0);
    EXPECT_FALSE(km.HasMainRestriction());
    EXPECT_EQ(km.GetAmountBySetAndDegree(MainTypeCodes(), 2), 0);
    EXPECT_TRUE(km.GetRestrictionSpeedsOfKinds(MainTypeCodes()).IsEmpty());
    auto later = KmOverstep(11, 2);
    // AddOverstep excludes the overstep as it is added, so the marker has to be in the list
    // already.
    km.AddOverstep(later);
    EXPECT_TRUE(later->IsExcluded());
    EXPECT_EQ(later->GetExclusionReason(), L"Км исключен из оценки");
}

TEST(KmRating, InstructionOptionAndFamilies)
{
    // The defaults must be in place before an option is overridden for one pass of the loop.
    InstallDefaultDetectOptions();
    for (auto [text, code] : {std::pair{L"ЦДИ-436/р", 2}, {L"ЦП-617", 3}})
    {
        VScopedDetectOption option(L"INSTRUCTION", text);
        EXPECT_EQ(GetInstructionOption(), code) << code;
    }
    // ЦП-617, code 3, belongs to family 1, while ЦДИ-436/р has family 2.
    EXPECT_EQ(GetInstructionFamily(3), 1);
    EXPECT_EQ(GetInstructionFamily(2), 2);
    // An unknown number becomes 0 here and does not throw.
    EXPECT_EQ(InstructionFromInt(9), 0);
    EXPECT_EQ(GetRatingLetter(4), L"Х");
    // Rating 0 is that of a kilometre that is not rated, shown as a dash.
    EXPECT_EQ(GetRatingLetter(0), L"-");
}

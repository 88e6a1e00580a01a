/*
 * Checks how oversteps are ranked, excluded and scored. Make turns small specifications into test
 * oversteps, and the comparison is run on them under two instructions, since the instruction in
 * force decides which property counts first. The other tests build oversteps directly and follow
 * the severity class, the mark of an exclusion reason and the penalty check. A VInstructionGuard
 * stays alive through the comparisons and penalty checks, because it sets a shared option they
 * depend on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/overstep/VOverstepSeverity.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
// The cases use designated initializers, which C++ accepts only in declaration order, so moving a
// field here breaks those lists.
struct Spec
{
    VSpeeds restriction = VSpeeds(); // empty: restricts nothing
    int penalty = 0;
    double value = 0;
    double length = 0;
    double coord = 0;
    std::size_t degree = 0;
};

VBasicOverstepPtr Make(const Spec& spec)
{
    auto overstep = MakeTestOverstep(spec.coord, spec.coord, spec.value, spec.length);
    overstep->speeds = VSpeeds(VSpeed(120), VSpeed(80));
    // Restriction speeds equal to the set speeds of 120/80 restrict nothing, so they replace an
    // empty restriction.
    overstep->restrictionSpeeds = spec.restriction.IsEmpty() ? overstep->speeds : spec.restriction;
    overstep->penalty = spec.penalty;
    overstep->degree = spec.degree;
    return overstep;
}

VSpeeds PF(int passenger, int freight)
{
    return VSpeeds(VSpeed(passenger), VSpeed(freight));
}
} // namespace

TEST(OverstepSeverity, RulesUnderCdi436)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    struct Case
    {
        const char* name;
        Spec lesser, greater;
    };
    // The rows follow the order of the rules: a penalty of 500 and a value of 90 still lose to a
    // restriction of 100/80 with penalty 0, and a penalty of 20 beats a value of 50.
    const std::vector<Case> cases{
        {"restricting beats any penalty", {.penalty = 500, .value = 90}, {.restriction = PF(100, 80), .penalty = 0}},
        {"lower restriction", {.restriction = PF(100, 80), .penalty = 900}, {.restriction = PF(60, 60)}},
        {"penalty", {.penalty = 10, .value = 50}, {.penalty = 20, .value = 5}},
        {"value", {.penalty = 10, .value = 5, .length = 1}, {.penalty = 10, .value = 6, .length = 9}},
        {"shorter", {.value = 5, .length = 9}, {.value = 5, .length = 3}},
        {"larger coordinate", {.value = 5, .length = 3, .coord = 10}, {.value = 5, .length = 3, .coord = 11}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VBasicOverstepPtr lesser = Make(c.lesser);
        const VBasicOverstepPtr greater = Make(c.greater);
        EXPECT_TRUE(CompareOverstepsBySeverity(lesser, greater));
        // A comparison that always answered true would pass the first check; the swapped call
        // rules it out.
        EXPECT_FALSE(CompareOverstepsBySeverity(greater, lesser));
    }
}

TEST(OverstepSeverity, DegreeThenValueUnderOtherInstructions)
{
    VInstructionGuard instruction(L"ЦП-617");
    // Restriction, penalty and value all speak for degree 2 here, yet degree 3 is the more severe,
    // so the degree is compared before them.
    const VBasicOverstepPtr degree2 = Make({.restriction = PF(15, 15), .penalty = 500, .value = 90, .degree = 2});
    const VBasicOverstepPtr degree3 = Make({.value = 10, .degree = 3});
    const VBasicOverstepPtr degree3Larger = Make({.value = 11, .degree = 3});
    EXPECT_TRUE(CompareOverstepsBySeverity(degree2, degree3));
    EXPECT_FALSE(CompareOverstepsBySeverity(degree3, degree2));
    EXPECT_TRUE(CompareOverstepsBySeverity(degree3, degree3Larger));
}

// Restrictions that cross (one lower for passengers, the other for freight) would be more severe than each other
// by the category-wise rule alone; sorting needs a strict weak ordering, which is checked here on every triple.
TEST(OverstepSeverity, IsAStrictWeakOrderingAlsoForCrossingRestrictions)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    // Elements 0 to 2 cross pairwise: passenger 60, 80, 100 against freight 90, 50, 40. Elements 0
    // and 4 are alike, so two separate oversteps reach the equivalence branch. The last checks use
    // indices, so new elements belong at the end.
    std::vector<VBasicOverstepPtr> oversteps{
        Make({.restriction = PF(60, 90)}), Make({.restriction = PF(80, 50)}), Make({.restriction = PF(100, 40)}),
        Make({.restriction = PF(60, 40)}), Make({.restriction = PF(60, 90)}), Make({.penalty = 50}),
        Make({.penalty = 50, .value = 3}), Make({.value = 3, .length = 2}),   Make({})};
    oversteps.push_back(Make({.restriction = VSpeeds(VSpeed(60), VSpeed(-1))}));
    const auto less = CompareOverstepsBySeverity;
    for (const auto& a : oversteps)
    {
        EXPECT_FALSE(less(a, a));
        for (const auto& b : oversteps)
        {
            EXPECT_FALSE(less(a, b) && less(b, a));
            for (const auto& c : oversteps)
            {
                if (less(a, b) && less(b, c))
                {
                    EXPECT_TRUE(less(a, c));
                }
                // Two oversteps are equivalent if neither is less. This has to be transitive as
                // well: if a matched b and b matched c but a were less than c, the sorted order
                // would depend on the order of the input.
                const bool abEquivalent = !less(a, b) && !less(b, a);
                const bool bcEquivalent = !less(b, c) && !less(c, b);
                if (abEquivalent && bcEquivalent)
                {
                    EXPECT_TRUE(!less(a, c) && !less(c, a));
                }
            }
        }
    }
    // The tie of crossing restrictions goes to the lower passenger restriction.
    EXPECT_TRUE(less(oversteps[1], oversteps[0]));
    // Pointers are compared, so it must be this very overstep, restricted to 60/40.
    EXPECT_EQ(*std::max_element(oversteps.begin(), oversteps.end(), less), oversteps[3]);
}

TEST(OverstepSeverity, SeverityClass)
{
    struct Case
    {
        std::size_t degree;
        bool closeToUpper, restricts, excluded;
        int expected;
    };
    // Degree 3, degree 2 with closeToUpper, or a restriction at degree 1 gives class 4; degrees 0
    // to 2 without these give 3. Exclusion overrides the rest: degree 4 with a restriction gives
    // 0.
    const std::vector<Case> cases{{0, false, false, false, 3}, {1, false, false, false, 3}, {2, false, false, false, 3},
                                  {2, true, false, false, 4},  {3, false, false, false, 4}, {1, false, true, false, 4},
                                  {4, false, true, true, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.degree);
        auto overstep = MakeTestOverstep(0, 0);
        overstep->degree = c.degree;
        overstep->closeToUpper = c.closeToUpper;
        overstep->speeds = PF(120, 80);
        overstep->restrictionSpeeds = c.restricts ? PF(60, 60) : overstep->speeds;
        if (c.excluded)
            overstep->Exclude(L"Сбой аппаратуры");
        EXPECT_EQ(overstep->GetSeverityClass(), c.expected);
    }
}

TEST(OverstepExclusion, MarksAndCloseToUnsafe)
{
    VTestOverstep overstep;
    // With false the call leaves a single "?" comment, even when made twice, and does not exclude
    // the overstep.
    overstep.MarkCloseToUnsafe(false);
    overstep.MarkCloseToUnsafe(false);
    EXPECT_TRUE(overstep.IsCloseToUnsafe());
    EXPECT_FALSE(overstep.IsExcluded());
    EXPECT_EQ(overstep.GetComments(), std::vector<std::wstring>{L"?"});
    EXPECT_EQ(GetExclusionMark(overstep), L"");

    overstep.MarkCloseToUnsafe(true);
    EXPECT_TRUE(overstep.IsExcluded());
    EXPECT_EQ(GetExclusionMark(overstep), L"~");
    // A further Exclude replaces the reason, and the mark follows the latest one. This reason has
    // an empty mark, so an empty mark does not prove that an overstep is included.
    overstep.Exclude(L"близкое к предельному");
    EXPECT_EQ(GetExclusionMark(overstep), L"");
    overstep.Exclude(L"Ошибка ПМО");
    EXPECT_EQ(GetExclusionMark(overstep), L"У");
    overstep.Exclude(L"Крестовина");
    EXPECT_EQ(GetExclusionMark(overstep), L"?");
    overstep.Include();
    EXPECT_FALSE(overstep.IsExcluded());
    EXPECT_EQ(overstep.GetExclusionReason(), L"");
}

TEST(OverstepPenaltyCheck, FlagsImplausibleScores)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    struct Case
    {
        std::size_t degree;
        bool restricts;
        int score;
        bool error;
        int scoreAfter;
    };
    // A degree 1 score other than 0 is an error and is reset to 0, even with a restriction: 150
    // becomes 0. Degree 2 fails with 0 points. A restricting degree 3 passes with 100 and fails
    // with 99, but the 99 is kept.
    const std::vector<Case> cases{{1, false, 5, true, 0},  {2, false, 0, true, 0},    {3, true, 100, false, 100},
                                  {3, true, 99, true, 99}, {2, false, 20, false, 20}, {0, false, 0, false, 0},
                                  {1, true, 150, true, 0}};
    VLogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.degree << " " << c.score);
        auto overstep = MakeTestOverstep(0, 0);
        overstep->degree = c.degree;
        overstep->speeds = PF(120, 80);
        overstep->restrictionSpeeds = c.restricts ? PF(60, 60) : overstep->speeds;
        int score = c.score;
        EXPECT_EQ(overstep->CheckPenaltyScore(score), c.error);
        EXPECT_EQ(score, c.scoreAfter);
        // CheckPenaltyScore may have changed the score, 5 to 0 in the first row, so VerifyPenalty
        // gets the given score anew.
        score = c.score;
        EXPECT_EQ(overstep->VerifyPenalty(score, 0, 0, 0), c.error);
        EXPECT_EQ(score, c.scoreAfter);
    }
    EXPECT_FALSE(log.Texts(LogLevelDebug).empty());
}

TEST(OverstepPenaltyCheck, VerifyPenaltyLogsTheLookupAndTheScoreAsGiven)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    auto overstep = MakeTestOverstep(0, 0);
    overstep->degree = 1;
    overstep->speeds = PF(120, 80);
    overstep->restrictionSpeeds = overstep->speeds;
    VLogCapture log;
    int score = 25;
    EXPECT_TRUE(overstep->VerifyPenalty(score, 20, 650, 0));
    EXPECT_EQ(score, 0);
    // The text carries the arguments 20 and 650 and the score as passed in, 25, although score
    // itself is 0 by now.
    const std::wstring expected =
        L"Penalty table verification warning: " + overstep->GetDescription() + L"  Прк 120/80 Норма 20 R 650 Балл 25";
    EXPECT_TRUE(log.Has(LogLevelDebug, expected));
}

TEST(OverstepPenaltyCheck, VerifyPenaltyDoesNothingUnderCP617)
{
    VInstructionGuard instruction(L"ЦП-617");
    auto overstep = MakeTestOverstep(0, 0);
    overstep->degree = 1;
    VLogCapture log;
    int score = 25;
    // Degree 1 with 25 points is an error in the test above, so it is the instruction that makes
    // the call return false, keep the score and log nothing.
    EXPECT_FALSE(overstep->VerifyPenalty(score, 20, 650, 3));
    EXPECT_EQ(score, 25);
    EXPECT_TRUE(log.Lines().empty());
}

/*
 * Conditions are joined with all-of, any-of and not, and the tests check the order of evaluation
 * and that the joined conditions hold their own members. A counting condition shows how often a
 * member was asked; range conditions show the combined result.
 */
#include <gtest/gtest.h>

#include <memory>

#include "calclib/overstep/VOverstepCondition.h"
#include "calclib/signal/VRangeCondition.h"

namespace
{
// Answers a fixed value and counts the tests made of it and of its copies.
class VCountingCondition : public VOverstepCondition
{
public:
    // The counter is held by shared pointer, so a copy stored inside a composite adds to the same
    // number the test reads.
    VCountingCondition(bool answer, std::shared_ptr<int> calls) : answer(answer), calls(std::move(calls)) {}
    bool Test(double, double) const override
    {
        ++*calls;
        return answer;
    }

private:
    bool answer;
    std::shared_ptr<int> calls;
};
} // namespace

TEST(OverstepCondition, CompositesStopAtTheFirstDecidingMember)
{
    const auto firstCalls = std::make_shared<int>(0);
    const auto secondCalls = std::make_shared<int>(0);
    const VAllOfCondition<VCountingCondition, VCountingCondition> all(VCountingCondition(false, firstCalls),
                                                                      VCountingCondition(true, secondCalls));
    EXPECT_FALSE(all.Test(1, 1));
    EXPECT_EQ(*firstCalls, 1);
    EXPECT_EQ(*secondCalls, 0);

    const VAnyOfCondition<VCountingCondition, VCountingCondition> any(VCountingCondition(true, firstCalls),
                                                                      VCountingCondition(false, secondCalls));
    EXPECT_TRUE(any.Test(1, 1));
    // The count runs on from the first composite: 1 + 1 = 2.
    EXPECT_EQ(*firstCalls, 2);
    EXPECT_EQ(*secondCalls, 0);

    const VAnyOfCondition<VCountingCondition, VCountingCondition> second(VCountingCondition(false, firstCalls),
                                                                         VCountingCondition(true, secondCalls));
    EXPECT_TRUE(second.Test(1, 1));
    EXPECT_EQ(*secondCalls, 1);
}

TEST(OverstepCondition, CompositesCombineRangesAndCopiesOutliveTheirOriginals)
{
    using VBand = VAllOfCondition<VNotCondition<VRangeCondition>, VRangeCondition>;
    // Values in [10, 20] but not in [15, 20], runs of any length up to 100 m.
    auto original = std::make_unique<VBand>(VNotCondition<VRangeCondition>(VRangeCondition({15, 20}, {0, 100})),
                                            VRangeCondition({10, 20}, {0, 100}));
    const VBand copy = *original;
    // The source is destroyed before the copy is used, so a copy that merely referred to the
    // original's members would fail here.
    original.reset();
    struct Case
    {
        double value, length;
        bool expected;
    };
    // 10 passes and 15 does not because both ranges include their lower bound. The last row fails
    // on length alone: 12 lies in the band, but 101 m exceeds 100.
    const std::vector<Case> cases{{9, 1, false}, {10, 1, true}, {14.9, 1, true}, {15, 1, false}, {12, 101, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(copy.Test(c.value, c.length), c.expected);
    }
    const VAnyOfCondition<VBand, VRangeCondition> either(copy, VRangeCondition({30, 40}, {0, 5}));
    EXPECT_TRUE(either.Test(35, 1));
    EXPECT_TRUE(either.Test(12, 1));
    // 35 mm is covered by the second range, which ends at 5 m, and the band does not reach that
    // value.
    EXPECT_FALSE(either.Test(35, 6));
}

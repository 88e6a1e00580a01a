/*
 * Checks how a selector groups candidates into clusters by distance, keeps the worst, drops its
 * close neighbours and orders what it releases. Candidates go in through Put, Clear or Flush ends
 * the open cluster, and Drain collects the result. The expected lists compare pointers, so even
 * candidates with equal values are told apart.
 */
#include <gtest/gtest.h>

#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/kmscore/VWorstOverstepSelector.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
// A 1 m candidate from the coordinate on; under ЦП-617 the larger degree, then the larger value is the more
// severe.
VBasicOverstepPtr Candidate(double at, std::size_t degree, double value = 10)
{
    auto overstep = MakeTestOverstep(at, at + 1, value, 1);
    overstep->coord = at;
    overstep->degree = degree;
    return overstep;
}

std::vector<VBasicOverstepPtr> Drain(VWorstOverstepSelector& selector)
{
    std::vector<VBasicOverstepPtr> out;
    // Asks IsEmpty, not HasData, so that candidates selected but still kept back are taken too.
    while (!selector.IsEmpty())
    {
        out.push_back(selector.Front());
        selector.Pop();
    }
    return out;
}
} // namespace

TEST(WorstOverstepSelector, KeepsTheWorstOfAClusterAndDropsItsNeighbours)
{
    // Set before any candidate is put in, since the order of severity these tests expect holds
    // under this instruction.
    VInstructionGuard instruction(L"ЦП-617");
    VWorstOverstepSelector selector(4, true);
    selector.SetDirection(-1);
    const std::vector<VBasicOverstepPtr> cluster{Candidate(100, 1), Candidate(102, 2), Candidate(104, 3)};
    for (const auto& candidate : cluster)
        selector.Put(candidate);
    // The candidates stand 2 m apart, within the distance of 4, so the cluster is still open and
    // nothing has been selected.
    EXPECT_TRUE(selector.IsEmpty());
    EXPECT_EQ(selector.GetRange(), zel::interval<double>(100, 104, true, true));

    // 115 is 11 m past the last candidate, more than 4, so it closes the cluster.
    const auto far = Candidate(115, 1);
    selector.Put(far);
    // The worst is selected but kept back; the far one opens the next cluster.
    EXPECT_FALSE(selector.HasData());
    EXPECT_FALSE(selector.IsEmpty());
    EXPECT_EQ(selector.GetRange(), zel::interval<double>(115, 115, true, true));
    // The nearest ends of the first and the worst lie 3 m apart: a duplicate of the worst.
    selector.Clear();
    EXPECT_EQ(Drain(selector), (std::vector<VBasicOverstepPtr>{cluster[2], far}));
    EXPECT_TRUE(selector.GetRange().empty());
}

TEST(WorstOverstepSelector, TheRangeOfAClusterOnFallingCoordinatesRunsFromItsLastToItsFirstCandidate)
{
    VInstructionGuard instruction(L"ЦП-617");
    VWorstOverstepSelector selector(4, true);
    selector.SetDirection(1);
    selector.Put(Candidate(210, 1));
    // Steps of 3 m and then 2 m stay within the 4, while the later 190 is 15 m away and starts a
    // new range.
    selector.Put(Candidate(207, 2));
    selector.Put(Candidate(205, 1));
    EXPECT_EQ(selector.GetRange(), zel::interval<double>(205, 210, true, true));
    selector.Put(Candidate(190, 1));
    EXPECT_EQ(selector.GetRange(), zel::interval<double>(190, 190, true, true));
    selector.Clear();
    // Emptied so that the selector does not end with leftovers, which it would log as an error.
    Drain(selector);
}

TEST(WorstOverstepSelector, CandidatesFartherThanTheDuplicateDistanceSurviveAWideCluster)
{
    VInstructionGuard instruction(L"ЦП-617");
    // With 30 both candidates share one cluster, though their nearest ends, 201 and 207, are 6 m
    // apart.
    VWorstOverstepSelector selector(30, true);
    selector.SetDirection(1);
    const auto weaker = Candidate(200, 2);
    const auto worse = Candidate(207, 3);
    selector.Put(weaker);
    selector.Put(worse);
    selector.Flush();
    // Falling coordinates: the larger coordinate leaves first.
    EXPECT_EQ(Drain(selector), (std::vector<VBasicOverstepPtr>{worse, weaker}));
}

TEST(WorstOverstepSelector, EqualCoordinatesKeepTheirOrderAndADisabledSelectorPassesAll)
{
    VInstructionGuard instruction(L"ЦП-617");
    VWorstOverstepSelector selector(30, true);
    selector.SetDirection(-1);
    const auto first = Candidate(300, 3, 20);
    const auto second = Candidate(300, 3, 20);
    selector.Put(first);
    // Lies 200 m away, far beyond the 30, and comes between the two equal candidates; the output
    // must still give them side by side, in the order they were put in.
    selector.Put(Candidate(500, 1));
    selector.Put(second);
    selector.Flush();
    const auto out = Drain(selector);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], first);
    EXPECT_EQ(out[1], second);

    VWorstOverstepSelector off(30, false);
    // No Flush is needed here: a disabled selector has its candidates ready at once.
    off.Put(first);
    off.Put(second);
    EXPECT_TRUE(off.HasData());
    EXPECT_EQ(Drain(off), (std::vector<VBasicOverstepPtr>{first, second}));
}

TEST(WorstOverstepSelector, LeftoversAreLoggedWhenItEnds)
{
    // Opened outside the inner block, so it is still capturing when the selector is destroyed at
    // the closing brace.
    VLogCapture log;
    {
        VWorstOverstepSelector selector(4, true);
        selector.Put(Candidate(10, 1));
    }
    EXPECT_TRUE(log.Has(LogLevelError, L"VWorstOverstepSelector: input buffer is not empty"));
}

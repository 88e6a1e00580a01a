/*
 * Feeds hand-made single oversteps to the pit and distortion group detectors and checks when they
 * merge into one group overstep. Singles enter through Put, PutCoord reports how far the car has
 * gone, and Flush closes what is open; Drain then empties the output queue. A group can thus be
 * closed by a distant single, by the car moving on or by a flush, and the tests exercise each way.
 */
#include <gtest/gtest.h>

#include "calclib/detectors/VEarlierGroupDetectors.h"
#include "calclib/detectors/tests/FrameChainSupport.h"
#include "calclib/overstep/VGroupOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
// A pit (kind 5 left, 6 right) or a distortion (11) 4 m long at the coordinate.
VBasicOverstepPtr Single(std::uint32_t kind, double at, double value = 16, std::size_t degree = 2, double length = 4)
{
    // The coordinate is the middle of the overstep: with the default length, 100 spans 98 to 102.
    auto overstep = MakeTestOverstep(at - length / 2, at + length / 2, value, length);
    overstep->kind = kind;
    overstep->degree = degree;
    overstep->speeds = overstep->restrictionSpeeds = VSpeeds(VSpeed(120), VSpeed(80));
    return overstep;
}

// Takes only what is already queued. A group still being collected leaves the node empty, as the
// check at 170 m relies on.
template <typename Node> std::vector<VBasicOverstepPtr> Drain(Node& node)
{
    std::vector<VBasicOverstepPtr> out;
    for (; !node.IsEmpty(); node.Pop())
        out.push_back(node.Front());
    return out;
}

class EarlierGroups : public testing::Test
{
protected:
    void SetUp() override { ResetChainOptions(); }
    VFixedSituation situation;
};
} // namespace

TEST_F(EarlierGroups, ThreePitsOnEachRailMakeAGroup)
{
    VEarlierPitGroupDetector detector(situation);
    for (double x : {100.0, 110.0, 120.0})
    {
        detector.Put(Single(5, x));
        detector.Put(Single(6, x + 2));
    }
    detector.Flush();
    const auto out = Drain(detector);
    ASSERT_EQ(out.size(), 1U);
    EXPECT_TRUE(out.front()->HasRestriction());

    // Two on one rail: nothing, and both rails start afresh.
    for (double x : {200.0, 210.0})
        detector.Put(Single(5, x));
    for (double x : {200.0, 210.0, 220.0})
        detector.Put(Single(6, x));
    detector.Flush();
    // Had the flush kept the earlier pits, this one would be the third on its rail after 200 and
    // 210 and would complete a group with the other rail's three.
    detector.Put(Single(5, 230));
    detector.Flush();
    EXPECT_TRUE(Drain(detector).empty());
}

TEST_F(EarlierGroups, ShallowAndFirstDegreePitsNeverJoin)
{
    // Each case spoils one left pit only, by 15 mm of depth or by degree 1. That leaves two left
    // pits against three right ones, one short of a group.
    for (const auto& [value, degree] : {std::pair{15.0, std::size_t{2}}, std::pair{16.0, std::size_t{1}}})
    {
        VEarlierPitGroupDetector detector(situation);
        detector.Put(Single(5, 100, value, degree));
        for (double x : {110.0, 120.0})
            detector.Put(Single(5, x));
        for (double x : {100.0, 110.0, 120.0})
            detector.Put(Single(6, x));
        detector.Flush();
        EXPECT_TRUE(Drain(detector).empty()) << value << " mm, degree " << degree;
    }
}

TEST_F(EarlierGroups, AFarPitOrTheCarLeavingClosesTheGroup)
{
    VEarlierPitGroupDetector detector(situation);
    for (double x : {100.0, 110.0, 120.0})
    {
        detector.Put(Single(5, x));
        detector.Put(Single(6, x));
    }
    // 20 m ends apart from the third: the group so far is reported at once.
    detector.Put(Single(5, 140));
    // No Flush comes before this, so the group must have been closed by the Put of the pit at 140.
    EXPECT_EQ(Drain(detector).size(), 1U);

    VEarlierPitGroupDetector leaving(situation);
    for (double x : {100.0, 110.0, 120.0})
    {
        leaving.Put(Single(5, x));
        leaving.Put(Single(6, x));
    }
    leaving.PutCoord(170);
    // The last pits are centred on 120, so at 170 the car is exactly 50 m on and the group stays
    // open; half a metre more closes it.
    EXPECT_TRUE(leaving.IsEmpty());
    leaving.PutCoord(170.5);
    EXPECT_EQ(Drain(leaving).size(), 1U);
}

TEST_F(EarlierGroups, ShortDistortionsInSeriesMakeAGroup)
{
    VEarlierDistortionGroupDetector detector(situation);
    for (double x : {100.0, 110.0, 120.0})
        detector.Put(Single(11, x, 17));
    // A long distortion does not count; one 30 m on starts a new group.
    detector.Put(Single(11, 125, 17, 2, 10));
    detector.Put(Single(11, 156, 17));
    EXPECT_EQ(Drain(detector).size(), 1U);
    detector.Put(Single(11, 170, 17));
    // The car is now 101 m past the centre of the last distortion. The loop below accepts an empty
    // queue as well as groups that do restrict.
    detector.PutCoord(271);
    // Two members: a group that restricts nothing is not reported.
    for (const VBasicOverstepPtr& o : Drain(detector))
        EXPECT_TRUE(o->HasRestriction());
}

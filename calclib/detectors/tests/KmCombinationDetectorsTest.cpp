// The combinations of the oversteps of one kilometre: К100 and К60 over degree-2 oversteps above 60 km/h, Ш10
// over degree-3 gauge oversteps above 25 km/h, 3Ст over any degree-3 pit, rich, distortion or level overstep.

#include <gtest/gtest.h>

#include <vector>

#include "calclib/detectors/VKmCombinationDetectors.h"
#include "calclib/overstep/VGroupRestrictionOverstep.h"
#include "calclib/overstep/VW10Overstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
std::vector<VBasicOverstepPtr> Many(int count, std::uint32_t kind, std::size_t degree, int speed)
{
    std::vector<VBasicOverstepPtr> oversteps;
    for (int i = 0; i < count; ++i)
    {
        auto overstep = MakeTestOverstep(1000 + 5 * i, 1002 + 5 * i, 10, 2);
        overstep->kind = kind;
        overstep->degree = degree;
        overstep->speeds = VSpeeds(VSpeed(speed), VSpeed(speed - 20));
        overstep->restrictionSpeeds = overstep->speeds;
        oversteps.push_back(overstep);
    }
    return oversteps;
}

// The kinds that the detector emits for the oversteps.
std::vector<std::uint32_t> Emitted(VKmCombinationDetector& detector, const std::vector<VBasicOverstepPtr>& oversteps)
{
    for (const VBasicOverstepPtr& overstep : oversteps)
        detector.Put(overstep);
    detector.Flush();
    std::vector<std::uint32_t> kinds;
    while (!detector.IsEmpty())
    {
        kinds.push_back(detector.Front()->GetKind());
        detector.Pop();
    }
    return kinds;
}

using Kinds = std::vector<std::uint32_t>;
} // namespace

TEST(KmCombinationDetectors, BoundsOfTheCountsAndSpeeds)
{
    VInstructionGuard instruction(L"ЦП-617");
    VFixedSituation situation;
    struct Case
    {
        int count;
        std::uint32_t kind;
        std::size_t degree;
        int speed;
        Kinds k100, k60, w10, d3;
    };
    const Case cases[] = {
        // 61 degree-2 pits at 100 km/h: К60 only; 101: both; exactly 60 or 100: neither.
        {61, 5, 2, 100, {}, {K60_TYPE}, {}, {}},
        {60, 6, 2, 100, {}, {}, {}, {}},
        {101, 5, 2, 100, {K100_TYPE}, {K60_TYPE}, {}, {}},
        {100, 5, 2, 100, {}, {K60_TYPE}, {}, {}},
        // The lower speed bound is open, the upper one closed.
        {101, 13, 2, 60, {}, {}, {}, {}},
        {101, 13, 2, 140, {K100_TYPE}, {K60_TYPE}, {}, {}},
        {101, 13, 2, 141, {}, {}, {}, {}},
        // Degree-2 gauge oversteps count for К100, not for К60.
        {101, 1, 2, 100, {K100_TYPE}, {}, {}, {}},
        // Eleven degree-3 narrowings at 30 km/h: Ш10; at 25 km/h, or ten of them: none.
        {11, 2, 3, 30, {}, {}, {W10_TYPE}, {}},
        {11, 2, 3, 25, {}, {}, {}, {}},
        {10, 1, 3, 30, {}, {}, {}, {}},
        // One degree-3 level overstep: 3Ст, at any speed; a degree-3 gauge overstep gives none.
        {1, 9, 3, 20, {}, {}, {}, {D3_TYPE}},
        {1, 1, 3, 100, {}, {}, {}, {}},
        {1, 11, 2, 100, {}, {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        const auto oversteps = Many(c.count, c.kind, c.degree, c.speed);
        VK100OverstepDetector k100(situation);
        VK60OverstepDetector k60(situation);
        VW10OverstepDetector w10(situation);
        VD3OverstepDetector d3(situation);
        const std::string label = std::to_string(c.count) + " of " + std::to_string(c.kind) + " degree " +
                                  std::to_string(c.degree) + " at " + std::to_string(c.speed);
        EXPECT_EQ(Emitted(k100, oversteps), c.k100) << label;
        EXPECT_EQ(Emitted(k60, oversteps), c.k60) << label;
        EXPECT_EQ(Emitted(w10, oversteps), c.w10) << label;
        EXPECT_EQ(Emitted(d3, oversteps), c.d3) << label;
    }
}

TEST(KmCombinationDetectors, ExcludedAndFastOverstepsCountForNone)
{
    VInstructionGuard instruction(L"ЦП-617");
    VFixedSituation situation;
    auto oversteps = Many(101, 5, 2, 100);
    oversteps.front()->Exclude(L"Не оценивается");
    VK100OverstepDetector k100(situation);
    EXPECT_EQ(Emitted(k100, oversteps), Kinds{});
    auto level = Many(1, 9, 3, 100);
    level.front()->Exclude(L"Не оценивается");
    VD3OverstepDetector d3(situation);
    EXPECT_EQ(Emitted(d3, level), Kinds{});
    // The greatest of the set speeds decides: 250 km/h of a special category takes the pits out of the band.
    auto unset = Many(61, 5, 2, 100);
    for (const VBasicOverstepPtr& o : unset)
        boost::static_pointer_cast<VTestOverstep>(o)->speeds.SetSpeed(4, VSpeed(250));
    VK60OverstepDetector k60(situation);
    EXPECT_EQ(Emitted(k60, unset), Kinds{});
}

TEST(KmCombinationDetectors, CombinationSpansTheHeldOversteps)
{
    VInstructionGuard instruction(L"ЦП-617");
    VFixedSituation situation;
    auto oversteps = Many(61, 5, 2, 100);
    // Not held: another degree.
    oversteps.push_back(Many(1, 5, 3, 100).front());
    VK60OverstepDetector k60(situation);
    for (const VBasicOverstepPtr& o : oversteps)
        k60.Put(o);
    k60.Flush();
    ASSERT_FALSE(k60.IsEmpty());
    const auto& combination = dynamic_cast<const VGroupRestrictionOverstep&>(*k60.Front());
    EXPECT_EQ(combination.GetMembers().size(), 61u);
    EXPECT_EQ(combination.GetStart(), 1001);
    EXPECT_EQ(combination.GetEnd(), 1301);
    k60.Pop();
}

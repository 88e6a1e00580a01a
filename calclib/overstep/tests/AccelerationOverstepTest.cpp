/*
 * Checks the acceleration, jaggy profile and profile oversteps against fixed points and speeds.
 * The condition tests probe values on both sides of each limit. The overstep tests build whole
 * objects from a made-up situation and compare value, place, comments and description text.
 */
#include <gtest/gtest.h>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/overstep/VAccelerationOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

namespace
{
// Acceleration points at 100, 101 and 103.4 m with the two extremes given; irregularity companions.
VExcess Candidate(double maxValue, double minValue, std::vector<double> irregularities)
{
    VExcess excess;
    // The points span 3.4 m, which the tests expect as a length of 4. The uneven spacing also
    // keeps the middle point at 101 apart from the middle of the run at 101.7.
    excess.points = {FamilyPoint(100, maxValue, 1), FamilyPoint(101, minValue, 2), FamilyPoint(103.4, 0.1, 3)};
    for (std::size_t i = 0; i < irregularities.size(); ++i)
        excess.companions.push_back(FamilyPoint(100 + i, irregularities[i]));
    return excess;
}

VPointSequence ProfilePoints(double extreme)
{
    // The extreme sits on the inner point, at 204 m with count 8, so a result taken from either
    // end would show up in the place or the count.
    return {FamilyPoint(200, 10, 7), FamilyPoint(204, extreme, 8), FamilyPoint(208, -5, 9)};
}
} // namespace

TEST(AccelerationCondition, SpeedAboveOneFortyAndAmplitude)
{
    // The sign does not matter, but both limits are strict: 140 km/h fails even at 0.5, and 0.2
    // fails even at 200 km/h. Without speeds nothing holds.
    EXPECT_TRUE(VAccelerationHorizontalCondition(PF(141, 80)).Test(-0.21, 0));
    EXPECT_FALSE(VAccelerationHorizontalCondition(PF(140, 80)).Test(0.5, 0));
    EXPECT_FALSE(VAccelerationVerticalCondition(PF(200, 80)).Test(0.2, 0));
    EXPECT_FALSE(VAccelerationVerticalCondition(VSpeeds()).Test(1, 0));
}

TEST(AccelerationOverstep, ValueKeepsTheSignOfTheLargerExtreme)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.speeds = PF(160, 90);
    // -0.31 outweighs 0.25 by magnitude and keeps its sign, and the place is its point at 101. The
    // companion magnitude 7.5 appears in the comment as 8.
    const VAccelerationHorizontalOverstep negative(Candidate(0.25, -0.31, {3.2, -7.5, 7.5}), situation);
    EXPECT_EQ(negative.GetValue(), -0.31);
    EXPECT_EQ(negative.GetNorma(), 0.2);
    EXPECT_EQ(negative.GetLength(), 4);
    EXPECT_EQ(negative.GetKind(), ACCELERATION_HORIZONTAL_TYPE);
    EXPECT_EQ(negative.GetGroup(), 2);
    EXPECT_EQ(negative.GetExactCoord(), 101);
    EXPECT_EQ(negative.GetComments(), std::vector<std::wstring>{L"Макс.нер.8"}); // the earlier of -7.5 and 7.5
    EXPECT_EQ(negative.GetDescription(), L"12 км 345 м УДНг  -0.31 4   ");
    EXPECT_EQ(negative.GetDescriptionHash(), Fnv1a64(u"12 км 345 м УДНг  -0.31 4   "));
    ExpectRoundTrip(negative);

    // 0.306 is expected as 0.31, so the value is kept to two decimals. With no companions there is
    // no irregularity comment.
    const VAccelerationVerticalOverstep positive(Candidate(0.306, -0.2, {}), situation);
    EXPECT_EQ(positive.GetValue(), 0.31);
    EXPECT_EQ(positive.GetKind(), ACCELERATION_VERTICAL_TYPE);
    EXPECT_TRUE(positive.GetComments().empty());
    EXPECT_EQ(positive.GetDescription(), L"12 км 345 м УДНв  0.31 4   ");
}

TEST(AccelerationOverstep, LightFormFromTheAprioriData)
{
    VAprinfo aprinfo;
    // Asserted, because the kilometre and metre expected below come from this range.
    ASSERT_TRUE(aprinfo.MakeDefaultRange(0, 2500, 1));
    const VPointSequence points{FamilyPoint(1200, 0.3), FamilyPoint(1201, -0.25), FamilyPoint(1202.5, 0)};
    const VAccelerationVerticalOverstep overstep(points, aprinfo);
    // The largest value, 0.3, lies at 1200, so this expects the middle of the run and not the
    // place of the peak. Coordinate 1201 reads as km 2, m 201 because kilometres count from 1.
    EXPECT_EQ(overstep.GetExactCoord(), 1201);
    EXPECT_EQ(overstep.GetWayCoord().km, 2);
    EXPECT_EQ(overstep.GetWayCoord().m, 201);
    EXPECT_EQ(overstep.GetValue(), 0.3);
    EXPECT_EQ(overstep.GetLength(), 3);
    // This form gets no situation, so the norm stays 0 and the speeds stay empty.
    EXPECT_EQ(overstep.GetNorma(), 0);
    EXPECT_TRUE(overstep.GetSpeeds().IsEmpty());
}

TEST(JaggyProfileCondition, LimitsByTheGreatestSpeed)
{
    struct Case
    {
        std::int32_t kind;
        int speed;
        double value;
        bool expected;
    };
    // The pairs straddle the limits. For kind 2 at 100 km/h, 60.4 rounds to 60 and fails while
    // 60.5 rounds to 61 and holds; at 101 km/h 50.5 is already enough. Kind 1 fails at 60 and at
    // 251 km/h even with 90, so its speed range is bounded on both sides, and the negative value
    // for kind 0 shows that the sign is ignored.
    const std::vector<Case> cases{
        {2, 100, 60.4, false}, {2, 100, 60.5, true}, {2, 101, 50.5, true}, {2, 250, 50.4, false},
        {1, 61, 50.5, true},   {1, 160, 40.5, true}, {1, 60, 90, false},   {1, 251, 90, false},
        {0, 80, -40.6, true},  {0, 120, 90, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.speed << " " << c.value);
        // The second speed is 60, no higher than any speed in the table, so the greatest speed is
        // the one under test.
        EXPECT_EQ(VJaggyProfileCondition(c.kind, PF(c.speed, 60)).Test(c.value, 0), c.expected);
    }
    EXPECT_FALSE(VJaggyProfileCondition(2, VSpeeds()).Test(100, 0));
}

TEST(ProfileOverstep, LimitCommentsAndSeverity)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.speeds = PF(100, 80);
    // Start, end and their counts come from the two bounding points at 199 and 209, not from the
    // profile points at 200 to 208, which would give a length of 8.
    const VProfileOverstep lower(ProfilePoints(55.4), FamilyPoint(199, 0, 5), FamilyPoint(209, 0, 10), situation);
    EXPECT_EQ(lower.GetValue(), 55);
    EXPECT_EQ(lower.GetStart(), 199);
    EXPECT_EQ(lower.GetEnd(), 209);
    EXPECT_EQ(lower.GetStartDpp(), 5u);
    EXPECT_EQ(lower.GetEndDpp(), 10u);
    EXPECT_EQ(lower.GetDpp(), 8u);
    EXPECT_EQ(lower.GetLength(), 10);
    EXPECT_EQ(lower.GetComments(), std::vector<std::wstring>{L"В"});
    EXPECT_EQ(lower.GetSeverityClass(), 3);
    EXPECT_TRUE(lower.IsShown());
    EXPECT_EQ(lower.GetDescription(), L"12 км 345 м (204.00) Нер.Проф.  55 10   В");
    EXPECT_EQ(lower.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (204.00) Нер.Проф.  55 10   В"));
    ExpectRoundTrip(lower);

    situation.speeds = PF(160, 80);
    situation.subgrade = true;
    // A negative extreme is reported by magnitude, -51 as 51. The greater speed changes the
    // comment and severity although the value is smaller than before.
    const VProfileOverstep upper(ProfilePoints(-51), FamilyPoint(199, 0), FamilyPoint(209, 0), situation);
    EXPECT_EQ(upper.GetValue(), 51);
    EXPECT_EQ(upper.GetComments(), (std::vector<std::wstring>{L"П", L"дз"}));
    EXPECT_EQ(upper.GetSeverityClass(), 4);

    situation.speeds = PF(60, 60);
    // The situation is shared by the three cases, so the flag has to be cleared or дз would appear
    // again.
    situation.subgrade = false;
    // At 60 km/h a value of 45 reaches no limit: the overstep is excluded with severity 0 but
    // still appears in the report.
    const VProfileOverstep none(ProfilePoints(45), FamilyPoint(199, 0), FamilyPoint(209, 0), situation);
    EXPECT_TRUE(none.IsExcluded());
    EXPECT_EQ(none.GetExclusionReason(), L"Близкое к предельному");
    EXPECT_EQ(none.GetComments(), std::vector<std::wstring>{L"?"});
    EXPECT_EQ(none.GetSeverityClass(), 0);
    EXPECT_TRUE(none.IsShownInReport());
}

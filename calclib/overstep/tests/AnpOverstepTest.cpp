/*
 * Builds runs of synthetic frame records and checks the figures read from them and the oversteps
 * made from them. CurvatureFor turns a wanted acceleration into a curvature, Record spreads it
 * over the nine channels of one record, and FrameRun pushes one record per metre. The tests hand
 * such a run and a situation to an overstep constructor, then compare value, length, coordinate,
 * restriction speeds and texts. Situation fields and guards must be set before the construction
 * that is to see them, and several tests change one situation between constructions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "calclib/overstep/VAnpOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

namespace
{
// Curvature that gives the acceleration at the speed on level 0.
double CurvatureFor(double anp, double speed)
{
    // Inverts acceleration = curvature * speed² / 650000: 0.75 at 120 km/h needs 0.75 * 650000 /
    // 14400 = 33.85. The speed must not be zero.
    return anp * 650000 / (speed * speed);
}

VAnpFrameRecord Record(double x, double curvature, double level = 0, std::uint8_t corrupt = 0, double course = 0,
                       double wear = 0)
{
    std::array<VPoint, 9> points;
    // All channels share the coordinate x, and x cut to a whole number is also the dpp, so a test
    // can tell from a dpp which record was picked.
    for (VPoint& point : points)
        point = FamilyPoint(x, 0, static_cast<std::int32_t>(x));
    points[VAnpFrameRecord::COURSE].value = course;
    points[VAnpFrameRecord::CURV_A].value = points[VAnpFrameRecord::CURV_B].value = curvature;
    points[VAnpFrameRecord::LEVEL_A].value = points[VAnpFrameRecord::LEVEL_B].value = level;
    points[VAnpFrameRecord::CURV].value = curvature;
    points[VAnpFrameRecord::LEVEL].value = level;
    points[VAnpFrameRecord::WEAR].value = wear;
    points[VAnpFrameRecord::CURV_B].corrupt = corrupt;
    points[VAnpFrameRecord::CURV].corrupt = corrupt;
    return VAnpFrameRecord(points);
}

// Records every metre from `from` to `to` with the acceleration at 120 km/h.
VAnpFrameRun FrameRun(double from, double to, double anpAt120, std::size_t corruptEvery = 0)
{
    VAnpFrameRun run;
    std::size_t i = 0;
    // Both ends are included, so 0 to 9 gives ten records. With corruptEvery = 2 the indexes 0, 2,
    // 4, 6 and 8 are marked; the test for zero comes first because i % 0 is undefined.
    for (double x = from; x <= to; x += 1, ++i)
        run.Push(Record(x, CurvatureFor(anpAt120, 120), 0,
                        corruptEvery != 0 && i % corruptEvery == 0 ? 1 : 0));
    return run;
}
} // namespace

TEST(AnpFrameRun, SignLengthRadiusAndWear)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.planZeroLineRadius = 620;
    VAnpFrameRun run;
    EXPECT_EQ(run.GetRunLength(), 0);
    // The wear values 4, 6 and 9 feed the limit checked below. Their deviation 2.05 divides by the
    // count of three, and 1.5 * 2.05 gives the 3.08 in the sum.
    run.Push(Record(100, -50, 0, 0, 0.10, 4));
    run.Push(Record(110, -50, 0, 0, 0.15, 6));
    run.Push(Record(125, 20, 0, 0, 0.15, 9));
    EXPECT_EQ(run.GetSign(), -1);
    EXPECT_EQ(run.GetRunLength(), 25);
    EXPECT_EQ(run.GetMiddle().GetCoord(), 110);
    // Mean 6.33, deviation 2.05: floor(3.08 + 6.33 + 0.5) = 9.
    EXPECT_EQ(run.GetWearLimit(), 9);
    EXPECT_EQ(run.GetRadius(situation), 500); // 25 / 0.05 by the course
    {
        // With the course switched off, the same run takes its radius from planZeroLineRadius.
        VOptionGuard course(L"USE_COURSE", L"Нет");
        EXPECT_EQ(run.GetRadius(situation), 620);
    }
    // The course does not change over these 30 m, so length / change has a zero divisor; the
    // expected radius is the fixed 50000.
    VAnpFrameRun straight;
    straight.Push(Record(0, 0, 0, 0, 0.2));
    straight.Push(Record(30, 0, 0, 0, 0.2));
    EXPECT_EQ(straight.GetRadius(situation), 50000);
    // By the course this run would give 20 / 0.1 = 200. The plan radius is expected instead, so 20
    // m is too short for the course, while the 25 m above are enough.
    VAnpFrameRun twenty;
    twenty.Push(Record(0, 0, 0, 0, 0.1));
    twenty.Push(Record(20, 0, 0, 0, 0.2));
    EXPECT_EQ(twenty.GetRadius(situation), 620);
    EXPECT_THROW(VAnpFrameRun().GetFirst(), std::out_of_range);
}

TEST(AnpFrameRun, UsableShareAndSearches)
{
    VFamilySituation situation;
    // Every second record corrupt: 50 per cent usable.
    const VAnpFrameRun half = FrameRun(0, 9, 0.75, 2);
    // The limit is inclusive: exactly half of the records still satisfies 50.
    EXPECT_TRUE(half.IsUsable(50));
    EXPECT_FALSE(half.IsUsable(51));
    // Records of opposite sign to the run give (0, 0).
    VAnpFrameRun opposite;
    opposite.Push(Record(0, 10));
    opposite.Push(Record(1, 10, 200)); // the level outweighs the curve
    opposite.Push(Record(2, 10, 200));
    const VAnpFramePoint none = opposite.GetMaxAnp(0, situation);
    EXPECT_EQ(none.coord, 0);
    EXPECT_GT(none.value, 0); // the first record still accelerates outwards
    const VAnpFrameRun run = FrameRun(0, 10, 0.75);
    const VAnpFramePoint best = run.GetMaxAnpAtSpeed(0, VSpeed(120));
    EXPECT_EQ(best.coord, 0); // equal values: the first stays
    EXPECT_EQ(best.value, 0.75);
    EXPECT_EQ(run.GetMaxAnpAtSpeed(0, VSpeed()).value, 0);
    // The interval is closed and the values are equal, so its left end 4 wins.
    EXPECT_EQ(run.GetMaxAnpInRange(0, VSpeed(120), zel::interval<double>(4, 6, true, true)).coord, 4);
    EXPECT_EQ(run.GetMeanAnpAtSpeed(0, VSpeed(200), situation), 0.75); // the own 120 km/h is lower
    EXPECT_NEAR(run.GetMedianCoordAbove(0, VSpeed(100), situation), 5, 1);
    EXPECT_EQ(run.GetMedianCoordAbove(0, VSpeed(120), situation), 5);
}

TEST(AnpOverstepOld, LowersThePassengerSpeedWhileAboveTheRule)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    // At 115 km/h the acceleration falls to 0.75 * (115 / 120)² = 0.689, which ends the lowering
    // after one step of 5.
    const VAnpOverstepOld overstep(FrameRun(100, 125, 0.75), situation);
    EXPECT_EQ(overstep.GetValue(), 0.75);
    EXPECT_EQ(overstep.GetLength(), 25);
    EXPECT_EQ(overstep.GetExactCoord(), 100);
    EXPECT_EQ(overstep.GetKind(), ANP_OLD_TYPE);
    // The 26 records have the one at index 13, coordinate 113, as their middle. The coordinate is
    // 100 instead, since the first of equal values is kept.
    EXPECT_EQ(overstep.GetDpp(), 113u);
    EXPECT_EQ(overstep.GetStartDpp(), 100u);
    EXPECT_EQ(overstep.GetEndDpp(), 125u);
    // 0.69 at 115 km/h.
    EXPECT_EQ(overstep.GetRestrictionSpeeds(), PF(115, 80));
    EXPECT_TRUE(overstep.GetComments().empty());
    EXPECT_EQ(overstep.GetDescription(), L"12 км 345 м (100.00) Уск  0.75 25  115/- ");
    // The expected hash is taken over a UTF-16 literal, whose units do not depend on the
    // platform's width of wchar_t.
    EXPECT_EQ(overstep.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (100.00) Уск  0.75 25  115/- "));
    ExpectRoundTrip(overstep);
    // How the car ran comes from the situation.
    EXPECT_EQ(overstep.GetMovementDirection(), situation.direction);
    EXPECT_EQ(overstep.GetCarOrientation(), situation.orientation);

    // The acceleration is the same as before; only the length of 20 m instead of 25 m takes the
    // restriction away and leaves the "?" comment.
    const VAnpOverstepOld shortRun(FrameRun(100, 120, 0.75), situation);
    EXPECT_FALSE(shortRun.HasRestriction());
    EXPECT_EQ(shortRun.GetComments(), std::vector<std::wstring>{L"?"});

    situation.speeds = VSpeeds(VSpeed(120), VSpeed(80), VSpeed(-1), VSpeed(200));
    const VAnpOverstepTalgo talgo(FrameRun(100, 125, 0.75), situation);
    EXPECT_EQ(talgo.GetKind(), ANP_OLD_TYPE);
    EXPECT_EQ(talgo.GetValue(), 2.08); // 0.75 at 120 is 2.08 at 200 km/h
    EXPECT_TRUE(talgo.IsRestrictedFor(10));
}

TEST(AnpAverageOverstep, RestrictsTheCategoryToTheNorm)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.rangeSpeeds = PF(120, 80);
    // The norm 0.7 is broken at 120 and kept at 115, where 0.75 becomes 0.69, so only the
    // passenger speed drops.
    const VAnpAverageOverstep average(FrameRun(100, 130, 0.75), 0, situation);
    EXPECT_EQ(average.GetValue(), 0.75);
    EXPECT_EQ(average.GetNorma(), 0.7);
    EXPECT_EQ(average.GetLength(), 30);
    EXPECT_EQ(average.GetRestrictionSpeeds(), PF(115, 80));
    EXPECT_EQ(situation.lastRange.left, 100);
    EXPECT_EQ(situation.lastRange.right, 130);
    EXPECT_NEAR(average.GetExactCoord(), 115, 3); // the median of the records faster than 115
    EXPECT_FALSE(average.IsExcluded());
    EXPECT_EQ(average.GetValueText(), L"0.75");
    ExpectRoundTrip(average);

    // 0.68 lies above the close-to-unsafe norm 0.65 only.
    const VAnpAverageOverstep close(FrameRun(100, 130, 0.68), 0, situation);
    EXPECT_FALSE(close.HasRestriction());
    EXPECT_TRUE(close.IsExcluded());
    EXPECT_EQ(close.GetComments(), (std::vector<std::wstring>{L"?", L"пасс"}));

    // On a switch in a sharp curve over a short run: not tested at all.
    situation.switches = {100, 130};
    situation.planZeroLineRadius = 300;
    // The records all have course 0, and an unchanged course reads as radius 50000. Switching the
    // course off lets the sharp 300 take effect.
    VOptionGuard course(L"USE_COURSE", L"Нет");
    const VAnpAverageOverstep onSwitch(FrameRun(100, 125, 0.75), 0, situation);
    EXPECT_FALSE(onSwitch.HasRestriction());
    EXPECT_FALSE(onSwitch.IsCloseToUnsafe());
    // Same switch and curve, but 30 m instead of 25 m: the run is long enough to be tested again.
    EXPECT_TRUE(VAnpAverageOverstep(FrameRun(100, 130, 0.75), 0, situation).HasRestriction());
}

TEST(AnpAverageOverstep, ExcludedBelowHalfUsable)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    // An acceleration of 0.5 lies below both 0.65 and 0.7, so the exclusion can come only from the
    // share of usable records.
    VAnpFrameRun run;
    // 49 of 100 usable.
    for (int i = 0; i < 100; ++i)
        run.Push(Record(100 + i, CurvatureFor(0.5, 120), 0, i < 51 ? 1 : 0));
    const VAnpAverageOverstep average(run, 0, situation);
    EXPECT_TRUE(average.IsExcluded());
    EXPECT_EQ(average.GetExclusionReason(), L"Сбой аппаратуры");
    EXPECT_TRUE(average.HasComment(L"сбой", false));
    run.Push(Record(200, CurvatureFor(0.5, 120)));
    run.Push(Record(201, CurvatureFor(0.5, 120)));
    EXPECT_FALSE(VAnpAverageOverstep(run, 0, situation).IsExcluded()); // 51 of 102
}

TEST(AnpHorizontalOverstep, LowersWhileTheRangeBreaksTheMargin)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    // The peak 0.954 at 106 supplies the coordinate in the description, and the span 105 to 107
    // its length 2.
    const VExcessPtr excess = VExcess::FromPoints({FamilyPoint(105, 0.9), FamilyPoint(106, 0.954), FamilyPoint(107, 0.8)});
    const VAnpHorizontalOverstep horizontal(*excess, FrameRun(100, 130, 0.95), 0, situation);
    EXPECT_EQ(horizontal.GetValue(), 0.95);
    EXPECT_EQ(horizontal.GetNorma(), 0.9);
    EXPECT_EQ(horizontal.GetPprKadrCode(), 0u);
    // 0.95 at 120 is 0.91 at 117 and 0.89 at 115.
    EXPECT_EQ(horizontal.GetRestrictionSpeeds(), PF(115, 80));
    EXPECT_EQ(horizontal.GetDescription(), L"12 км 345 м (106.00) Аг  0.95 2  115/- ");
    ExpectRoundTrip(horizontal);

    const VAnpHorizontalOverstep freight(*excess, FrameRun(100, 130, 0.95), 1, situation);
    EXPECT_FALSE(freight.HasRestriction()); // 0.95 at 120 is 0.42 at 80
    EXPECT_EQ(freight.GetComments(), std::vector<std::wstring>{L"груз"});
}

TEST(AnpAverageGroupOverstep, RepresentativeAndRestriction)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.rangeSpeeds = PF(120, 80);
    // The members are deliberately out of coordinate order, with the greatest value in the middle,
    // so neither the first nor the last can pass for the representative.
    std::vector<VBasicOverstepPtr> members;
    for (auto [from, anp] : std::vector<std::pair<double, double>>{{70, 0.5}, {110, 0.75}, {90, 0.6}})
        members.push_back(VBasicOverstepPtr(new VAnpAverageOverstep(FrameRun(from, from + 60, anp), 0, situation)));
    VAnpAverageGroupOverstep group(members, situation);
    EXPECT_EQ(group.GetValue(), 0.75);
    EXPECT_EQ(group.GetExactCoord(), members[1]->GetCoord());
    // The first member spans 70 to 130, so the expected start is 100, the middle of that span.
    EXPECT_EQ(group.GetStart(), members[0]->GetStart() + 30);
    EXPECT_TRUE(group.HasRestriction());
    EXPECT_EQ(group.GetPenalty(), 50);
    EXPECT_EQ(group.GetKind(), ANP_AVERAGE_GROUP_TYPE);
    group.Exclude(L"x");
    EXPECT_EQ(group.GetPenalty(), 0);
    // A single member of 0.5 stays under the norm, so the group has nothing to restrict.
    const VAnpAverageGroupOverstep calm({members[0]}, situation);
    EXPECT_FALSE(calm.HasRestriction());
    EXPECT_THROW(VAnpAverageGroupOverstep({}, situation), std::out_of_range);
}

#include <gtest/gtest.h>

#include "baselib/tagtree/VTagTree.h"
#include "calclib/norms/PenaltyLengthCorrection.h"
#include "calclib/norms/VDetectTables.h"
#include "calclib/overstep/VNarrowOverstep.h"
#include "calclib/overstep/VWidenOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/overstep/tests/WaveTestSupport.h"

namespace
{
// Points from `from` to `to` metres every metre, each of the gauge; the middle one of the extreme gauge.
VExcessPtr Excess(double from, double to, double gauge, double extreme)
{
    VPointSequence points;
    for (double x = from; x <= to; ++x)
        points.push_back(WavePoint(x, gauge, static_cast<std::int32_t>(x)));
    points[points.size() / 2].value = extreme;
    return VExcess::FromPoints(points);
}

VWidenOverstep Widen(const VFixedSituation& situation, double gauge, std::size_t degree, double metres = 4)
{
    return VWidenOverstep(Excess(100, 100 + metres, 1530, gauge), degree, situation);
}

VNarrowOverstep Narrow(const VFixedSituation& situation, double gauge, std::size_t degree, double metres = 4)
{
    return VNarrowOverstep(Excess(100, 100 + metres, 1515, gauge), degree, situation);
}
} // namespace

TEST(WidenOverstep, PositionValueAndDescription)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.widenNorm = 1524;
    situation.curveWear = 2;
    const VWidenOverstep widen = Widen(situation, 1539.6, 2, 8);
    EXPECT_EQ(widen.GetKind(), WIDEN_TYPE);
    EXPECT_EQ(widen.GetValue(), 1540);
    EXPECT_EQ(widen.GetMaxValue(), 1539.6);
    EXPECT_EQ(widen.GetLength(), 8);
    EXPECT_EQ(widen.GetExactCoord(), 104);
    EXPECT_EQ(widen.GetNorma(), 1524);
    EXPECT_EQ(widen.GetNominalGauge(), 1524);
    EXPECT_EQ(widen.GetCurveWear(), 2);
    EXPECT_EQ(widen.GetGroup(), 1);
    EXPECT_EQ(widen.GetAmount(), 2);
    EXPECT_EQ(widen.GetDescription(), L"12 км 345 м (104.00) Уш 2 1540 8 2  ");
    EXPECT_EQ(widen.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (104.00) Уш 2 1540 8 2  "));

    VTagTree tree;
    widen.WriteTags(tree, L"w", 0);
    VTestOverstep read;
    read.ReadTags(tree, L"w", 0);
    EXPECT_EQ(read.GetKind(), WIDEN_TYPE);
    EXPECT_EQ(read.GetNorma(), 1524);
    EXPECT_EQ(read.GetValue(), 1540);
    EXPECT_EQ(tree.GetInt(MakeIndexedKey(L"w", 0, L"amount"), -1), 2);
}

TEST(WidenOverstep, GaugeWideningOnASwitch)
{
    // Every instruction, every degree: above 1546 mm on a switch the track is closed.
    for (const wchar_t* name : {L"ЦДИ-436/р", L"ЦП-617"})
    {
        VInstructionGuard instruction(name);
        VFixedSituation situation;
        situation.switches = {100, 101};
        const VWidenOverstep closed = Widen(situation, 1547, 2);
        EXPECT_TRUE(closed.HasComment(L"ШК>1546", false));
        EXPECT_EQ(closed.GetRestrictionSpeeds(), PF(0, 0));
        const VWidenOverstep open = Widen(situation, 1546, 2);
        EXPECT_FALSE(open.HasComment(L"ШК>1546", false));
        EXPECT_EQ(open.GetRestrictionSpeeds(), PF(120, 80));
    }
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    EXPECT_FALSE(Widen(situation, 1547, 2).HasComment(L"ШК>1546", false)); // no switch
    situation.switches = {100, 101};
    EXPECT_EQ(Widen(situation, 1547, 2).GetDescription(), L"12 км 345 м (102.00) Уш 2 1547 4 1 0/0 ШК>1546");
}

TEST(WidenOverstep, DegreeFourAndCloseToUnsafe)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // 25 mm over 1520 is of degree 4 at 120/80 (above 22) and not at 60/60 (above 26).
    const VWidenOverstep restricted = Widen(situation, 1545, 4);
    EXPECT_EQ(restricted.GetRestrictionSpeeds(), PF(60, 60));
    EXPECT_EQ(restricted.GetAmount(), 1);
    EXPECT_GE(restricted.GetPenalty(), 100);
    // Above 1548 mm a widening is of degree 4 at every speed.
    EXPECT_EQ(Widen(situation, 1549, 4).GetRestrictionSpeeds(), PF(0, 0));

    VWidenOverstep candidate = Widen(situation, 1545, 0);
    EXPECT_TRUE(candidate.IsCloseToUnsafe());
    EXPECT_TRUE(candidate.IsExcluded());
    EXPECT_EQ(candidate.GetExclusionReason(), L"Близкое к предельному");
    EXPECT_TRUE(candidate.HasComment(L"?", false));
    candidate.Include();
    candidate.SetRestrictionSpeeds(PF(60, 60));
    EXPECT_EQ(candidate.GetPenalty(), 0); // degree 0 scores nothing even when restricted

    situation.expansionJoints = {110, 111};
    situation.subgrade = true;
    EXPECT_EQ(Widen(situation, 1538, 2).GetComments(), (std::vector<std::wstring>{L"ур.пр.", L"дз"}));
}

TEST(WidenOverstep, CP617Rules)
{
    VInstructionGuard instruction(L"ЦП-617");
    VFixedSituation situation;
    // Degree 2 at 120/80 on 1520 is (8; 14]: the threshold is ceil((42 + 8) / 4 - 0.5) = 12.
    EXPECT_TRUE(Widen(situation, 1533, 2).IsCloseToUpper());
    EXPECT_FALSE(Widen(situation, 1532, 2).IsCloseToUpper());
    // Degree 3 (14; 16]: 16 would be of degree 4 with one millimetre more; so is it close to unsafe.
    const VWidenOverstep upper = Widen(situation, 1536, 3);
    EXPECT_TRUE(upper.IsCloseToUpper());
    EXPECT_TRUE(upper.IsCloseToUnsafe());
    EXPECT_FALSE(Widen(situation, 1535, 3).IsCloseToUpper());
    // A curve of radius 1100: no degree 2 at all.
    situation.planRadius = 1100;
    EXPECT_FALSE(VWidenCondition(2, PF(120, 80), 1520, 1520, 1100, 0).Test(1532, 4));
    EXPECT_TRUE(VWidenCondition(2, PF(120, 80), 1520, 1520, 1200, 0).Test(1532, 4));
    situation.switches = {100, 101};
    const VWidenOverstep onSwitch = Widen(situation, 1532, 2);
    EXPECT_TRUE(onSwitch.IsExcluded());
    EXPECT_TRUE(onSwitch.HasComment(L"стр.", false));
    // At most 50 km/h the degree-2 band starts at 10.
    EXPECT_FALSE(VWidenCondition(2, PF(40, 40), 1520, 1520, 5000, 0).Test(1530, 4));
    EXPECT_TRUE(VWidenCondition(2, PF(40, 40), 1520, 1520, 5000, 0).Test(1531, 4));
}

// At 50 km/h and below only the degree-2 band of ЦП-617 starts at 10 mm; degrees 3 and 4 keep their rows, (20; 26]
// and above 26 at 26-60 km/h on 1520, so a 1531 mm gauge is of degree 2 alone and restricts nothing.
TEST(WidenCondition, UnderCP617TheLowSpeedBoundIsOfDegreeTwo)
{
    VInstructionGuard instruction(L"ЦП-617");
    struct Case
    {
        std::size_t degree;
        double gauge;
        bool expected;
    };
    const std::vector<Case> cases{
        {2, 1530, false}, {2, 1531, true},  {2, 1540, true},  {2, 1541, false}, {3, 1531, false},
        {3, 1541, true},  {3, 1546, true},  {3, 1547, false}, {4, 1531, false}, {4, 1546, false},
        {4, 1547, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "degree " << c.degree << " gauge " << c.gauge);
        EXPECT_EQ(VWidenCondition(c.degree, PF(40, 40), 1520, 1520, 5000, 0).Test(c.gauge, 4), c.expected);
    }
    VFixedSituation situation;
    situation.speeds = PF(40, 40);
    const VWidenOverstep degree2 = Widen(situation, 1531, 2);
    EXPECT_FALSE(degree2.HasRestriction());
    EXPECT_FALSE(degree2.IsCloseToUnsafe());
}

// A lookup that finds no row holds no value, and the sleeper shifts do not turn it into a band: under ЦДИ-436/р
// at 130 km/h (freight 100) the 1530 mm table has no row, so nothing there is a narrowing, while at 110 km/h the
// degree-3 band (14; 15] moves up by 2 on concrete sleepers.
TEST(NarrowCondition, NoRowNoNarrowingWhateverTheSleepers)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    struct Case
    {
        int speed;
        std::size_t degree;
        double gauge;
        bool expected;
    };
    const std::vector<Case> cases{
        {130, 3, 1529, false}, {130, 3, 1528, false}, {130, 4, 1500, false}, {130, 1, 1525, false},
        {110, 3, 1514, true},  {110, 3, 1516, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.speed << " km/h, degree " << c.degree << " gauge " << c.gauge);
        EXPECT_EQ(VNarrowCondition(c.degree, PF(c.speed, 100), 1530, 1530, 50000, true).Test(c.gauge, 4),
                  c.expected);
    }
}

TEST(WidenCondition, WearAndLengthUnderCDI436)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    const VSpeeds speeds = PF(120, 80);
    // Degree 2 at 120/80 on 1520 is (16; 18]; with wear 1 it runs from 17 to 18.
    EXPECT_TRUE(VWidenCondition(2, speeds, 1520, 1520, 50000, 0).Test(1537, 4));
    EXPECT_FALSE(VWidenCondition(2, speeds, 1520, 1520, 50000, 1).Test(1537, 4));
    EXPECT_TRUE(VWidenCondition(2, speeds, 1520, 1520, 50000, 1).Test(1538, 4));
    // Degree 1 (9; 16] grows by the wear at its high end.
    EXPECT_TRUE(VWidenCondition(1, speeds, 1520, 1520, 50000, 1).Test(1537, 4));
    // Degree 3 (18; 22] starts no lower than the raised degree-2 low bound.
    EXPECT_FALSE(VWidenCondition(3, speeds, 1520, 1520, 50000, 3).Test(1539, 4));
    EXPECT_TRUE(VWidenCondition(3, speeds, 1520, 1520, 50000, 3).Test(1540, 4));
    // Above 140 km/h the wear does not count.
    EXPECT_TRUE(VWidenCondition(2, PF(160, 80), 1520, 1520, 50000, 3).Test(1531, 4));
    // Lengths up to 300 m, 300 included; above 1548 mm only degree 4, whatever the length.
    EXPECT_TRUE(VWidenCondition(2, speeds, 1520, 1520, 50000, 0).Test(1537, 300));
    EXPECT_FALSE(VWidenCondition(2, speeds, 1520, 1520, 50000, 0).Test(1537, 300.5));
    EXPECT_TRUE(VWidenCondition(4, speeds, 1520, 1520, 50000, 0).Test(1549, 500));
    EXPECT_FALSE(VWidenCondition(3, speeds, 1520, 1520, 50000, 0).Test(1549, 4));
    EXPECT_FALSE(VWidenCondition(4, VSpeeds(), 1520, 1520, 50000, 0).Test(1560, 4));
}

TEST(WidenOverstep, AmountsAndPenalty)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    const VWidenOverstep one = Widen(situation, 1538, 2, 1);
    EXPECT_EQ(one.GetAmount(), 0);
    EXPECT_EQ(one.GetAmountText(), L"");
    EXPECT_EQ(Widen(situation, 1538, 2, 2).GetAmount(), 1);
    EXPECT_EQ(Widen(situation, 1538, 2, 6).GetAmount(), 2);
    EXPECT_EQ(Widen(situation, 1538, 2, 6).GetAmountAtSpeeds(PF(60, 60)), 2);

    const VDetectTables& tables = GetNormTables();
    const VWidenOverstep scored = Widen(situation, 1538, 2, 8);
    EXPECT_EQ(scored.GetPenalty(),
              AdjustGaugePenaltyByLength(8, FindPenaltyPoints(tables.GetWidenTable(), 1520, 120, 1538, 8, 50000)));
    EXPECT_GT(scored.GetPenalty(), 0);
}

TEST(WidenOverstep, AmountAtSpeedsUnderCP617)
{
    VInstructionGuard instruction(L"ЦП-617");
    VFixedSituation situation;
    // Points 100 to 112 of 1530 (degree 2) with degree-3 gauges at 103 and 109: 6 m, so 2 units.
    VExcessPtr excess = Excess(100, 112, 1530, 1530);
    auto points = excess->points;
    points[3].value = points[9].value = 1535;
    const VWidenOverstep widen(VExcess::FromPoints(points), 3, situation);
    EXPECT_EQ(widen.GetAmountAtSpeeds(PF(120, 80)), 2);
    EXPECT_EQ(widen.GetAmount(), 3);
    EXPECT_EQ(VWidenOverstep(Excess(100, 112, 1530, 1531), 2, situation).GetAmountAtSpeeds(PF(120, 80)), 0);
}

TEST(NarrowOverstep, ConstructionCommentsAndDescription)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.concreteSleepers = true;
    situation.subgrade = true;
    const VNarrowOverstep narrow = Narrow(situation, 1512.5, 3, 8);
    EXPECT_EQ(narrow.GetKind(), NARROW_TYPE);
    EXPECT_EQ(narrow.GetValue(), 1513);
    EXPECT_EQ(narrow.GetMinValue(), 1512.5);
    EXPECT_EQ(narrow.GetNorma(), 1520);
    EXPECT_TRUE(narrow.HasConcreteSleepers());
    EXPECT_EQ(narrow.GetComments(), (std::vector<std::wstring>{L"дз", L"ЖБ96"}));
    EXPECT_EQ(narrow.GetAmountText(), L"2");
    EXPECT_EQ(narrow.GetDescription(), L"12 км 345 м (104.00) Суж 3 1513 8 2  дз ЖБ96");
    EXPECT_EQ(narrow.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (104.00) Суж 3 1513 8 2  дз ЖБ96"));

    VTagTree tree;
    narrow.WriteTags(tree, L"n", 5);
    VTestOverstep read;
    read.ReadTags(tree, L"n", 5);
    EXPECT_EQ(read.GetKind(), NARROW_TYPE);
    EXPECT_EQ(read.GetComments(), narrow.GetComments());
    EXPECT_EQ(read.GetDegree(), 3u);

    VInstructionGuard cp617(L"ЦП-617");
    situation.switches = {100, 101};
    const VNarrowOverstep onSwitch = Narrow(situation, 1512, 2);
    EXPECT_EQ(onSwitch.GetComments(), (std::vector<std::wstring>{L"стр.", L"ЖБ2005"}));
    EXPECT_TRUE(onSwitch.IsExcluded());
    EXPECT_EQ(onSwitch.GetPenalty(), 0);
    EXPECT_FALSE(onSwitch.IsCloseToUnsafe());
}

TEST(NarrowOverstep, DegreeFourAndAmounts)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // 10 mm below 1520 is of degree 4 (above 8) at every speed up to 140: the restriction ends at 0.
    const VNarrowOverstep deep = Narrow(situation, 1510, 4, 9);
    EXPECT_EQ(deep.GetRestrictionSpeeds(), PF(0, 0));
    EXPECT_EQ(deep.GetAmount(), 1);
    EXPECT_GE(deep.GetPenalty(), 100);
    EXPECT_EQ(Narrow(situation, 1513, 2, 1).GetAmount(), 0);
    EXPECT_EQ(Narrow(situation, 1513, 2, 1).GetAmountText(), L"0");
    VInstructionGuard cp617(L"ЦП-617");
    EXPECT_EQ(Narrow(situation, 1513, 2, 1).GetAmount(), 1);
    EXPECT_EQ(Narrow(situation, 1513, 2, 5).GetAmount(), 2);
}

TEST(NarrowCondition, ConcreteSleepersShiftTheBand)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    struct Case
    {
        int speed;
        bool concrete;
        double gauge; // degree 3 at 141-160 on 1520 is (7; 8]
        bool expected;
    };
    const std::vector<Case> cases{
        {150, false, 1512, true}, {150, true, 1512, false}, {150, true, 1510, true},  {150, false, 1510, false},
        {210, true, 1514, true},  {210, false, 1514, true}, {210, true, 1515, false}, // (5; 6] at 201-250
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.concrete << " " << c.gauge);
        const VNarrowCondition condition(3, PF(c.speed, 80), 1520, 1520, 50000, c.concrete);
        EXPECT_EQ(condition.Test(c.gauge, 4), c.expected);
    }
    // 300 m is too long for a narrowing.
    EXPECT_TRUE(VNarrowCondition(3, PF(150, 80), 1520, 1520, 50000, false).Test(1512, 299));
    EXPECT_FALSE(VNarrowCondition(3, PF(150, 80), 1520, 1520, 50000, false).Test(1512, 300));
    EXPECT_FALSE(VNarrowCondition(3, VSpeeds(), 1520, 1520, 50000, false).Test(1512, 4));
}

TEST(NarrowOverstep, PenaltyTableBySleepers)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    const VDetectTables& tables = GetNormTables();
    VFixedSituation situation;
    situation.speeds = PF(180, 80);
    const int plain = AdjustGaugePenaltyByLength(4, FindPenaltyPoints(tables.GetNarrowTable(), 1520, 180, 1513, 4, 0));
    const int sleepers =
        AdjustGaugePenaltyByLength(4, FindPenaltyPoints(tables.GetNarrowTableBySleepers(), 1520, 180, 1513, 4, 0));
    ASSERT_NE(plain, sleepers);
    EXPECT_EQ(Narrow(situation, 1513, 2).GetPenalty(), plain);
    situation.concreteSleepers = true;
    EXPECT_EQ(Narrow(situation, 1513, 2).GetPenalty(), sleepers);
}

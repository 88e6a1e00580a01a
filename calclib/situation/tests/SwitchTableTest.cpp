#include "calclib/situation/VSwitchTable.h"

#include "SituationTestSupport.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"

#include <gtest/gtest.h>

namespace
{

// A mark outside the switch table: 2.5 m before o, 25 m from o to x, 2.5 m beyond x.
const std::wstring PLAIN_MARK = L"X";

SwitchPosition Report(std::int32_t kind, double coord, std::int32_t side = 0)
{
    return {kind, coord, side, 0};
}

VSwitchTable TableOf(const std::vector<VAprinfoSwitchRecord>& records)
{
    VSwitchTable table;
    table.Build(records);
    return table;
}

} // namespace

TEST(SwitchTable, AReportIsAssignedOnlyBelowTheThresholdFromTheReferencePoint)
{
    InstallDefaultDetectOptions();
    VLogCapture log;
    VSwitchTable table = TableOf({MakeSwitch(1000, 1, -1, PLAIN_MARK, L"7"), MakeSwitch(2000, 1, -1, PLAIN_MARK)});
    table.AddSwitchPosition(Report(SWITCH_POINT_KIND, 1029.9));
    ASSERT_EQ(1u, table.cards[0].positions.size());
    EXPECT_TRUE(log.Has(LogLevelDebug, L"1029.90 - Положение стрелки 7"));

    table.AddSwitchPosition(Report(SWITCH_POINT_KIND, 1030));
    EXPECT_EQ(1u, table.cards[0].positions.size());
    EXPECT_TRUE(table.cards[1].positions.empty());
    EXPECT_TRUE(log.Has(LogLevelDebug, L"1030.00 - Положение стрелки (не найдена в БПД) x"));

    // A frog report is measured against x (o + 25 m), and goes to the nearer card.
    table.AddSwitchPosition(Report(SWITCH_FROG_KIND, 2020));
    ASSERT_EQ(1u, table.cards[1].positions.size());
    EXPECT_EQ(SWITCH_FROG_KIND, table.cards[1].positions[0].kind);
}

TEST(SwitchTable, TheCorrectionComesFromTheNearestReportRoundedHalfUp)
{
    InstallDefaultDetectOptions();
    struct Case
    {
        std::vector<double> offsets;
        double correction;
    };
    const Case cases[] = {{{}, 0}, {{3, -2}, -2}, {{2.5}, 3}, {{-2.5}, -2}, {{2, -2}, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.correction);
        VSwitchTable table = TableOf({MakeSwitch(1000, 1, -1, PLAIN_MARK)});
        for (double offset : c.offsets)
            table.AddSwitchPosition(Report(SWITCH_POINT_KIND, 1000 + offset));
        const SwitchCardRecord& card = table.cards[0];
        EXPECT_EQ(c.correction, card.GetCorrection());
        EXPECT_EQ(1025 + c.correction, card.GetCorrectedPoint(SWITCH_FROG_KIND));
        EXPECT_EQ(997.5 + c.correction, card.GetCorrectedFrontEnd());
    }
}

TEST(SwitchTable, UnknownDirectionAndSideComeFromTheMeasuredPositionsUnlessSwitchedOff)
{
    InstallDefaultDetectOptions();
    VAprinfoSwitchRecord record = MakeSwitch(1000, 1, 0, PLAIN_MARK);
    record.dir = 0;
    VSwitchTable table = TableOf({record});
    table.AddSwitchPosition(Report(SWITCH_POINT_KIND, 1001));
    table.AddSwitchPosition(Report(SWITCH_FROG_KIND, 1026, 1));
    const SwitchCardRecord& card = table.cards[0];
    // The frog after the point: direction -1, and the side is the frog's own.
    EXPECT_EQ(-1, card.GetDirection());
    EXPECT_EQ(1, card.GetSide());
    EXPECT_TRUE(card.MatchesSide(1));
    EXPECT_FALSE(card.MatchesSide(-1));
    {
        VScopedDetectOption off(L"SWITCH_SIDE_CORRECTION", L"Нет");
        EXPECT_EQ(0, card.GetDirection());
        EXPECT_EQ(0, card.GetSide());
    }
    // A crossover keeps its passport side.
    VAprinfoSwitchRecord crossover = record;
    crossover.cross_mark = L"Гл.пер.2/9";
    VSwitchTable crossovers = TableOf({crossover});
    crossovers.AddSwitchPosition(Report(SWITCH_POINT_KIND, 1001));
    crossovers.AddSwitchPosition(Report(SWITCH_FROG_KIND, 1026, 1));
    EXPECT_EQ(-1, crossovers.cards[0].GetDirection());
    EXPECT_EQ(0, crossovers.cards[0].GetSide());
}

TEST(SwitchTable, WorkingRangesFollowTheCorrection)
{
    InstallDefaultDetectOptions();
    VSwitchTable table = TableOf({MakeSwitch(1000, 1, -1, PLAIN_MARK), MakeSwitch(2000, -1, -1, PLAIN_MARK)});
    table.AddSwitchPosition(Report(SWITCH_POINT_KIND, 1002));
    const SwitchCardRecord& forward = table.cards[0];
    EXPECT_EQ(zel::interval<double>(999.5, 1029.5), forward.GetWorkingRange());
    EXPECT_EQ(zel::interval<double>(999.5, 1039.5), forward.GetExtendedRange());
    EXPECT_EQ(zel::interval<double>(999.5, 1002), forward.GetPointSpan());
    // Facing the other way: the rear end lies before the point, and the extension goes that way.
    const SwitchCardRecord& backward = table.cards[1];
    EXPECT_EQ(zel::interval<double>(1972.5, 2002.5), backward.GetWorkingRange());
    EXPECT_EQ(zel::interval<double>(1962.5, 2002.5), backward.GetExtendedRange());
}

TEST(SwitchTable, TheSearchStartReachesBack60MetresBeforeTheRange)
{
    InstallDefaultDetectOptions();
    // The working range of the first card ends at 1027.5.
    const VSwitchTable table = TableOf({MakeSwitch(1000, 1, -1, PLAIN_MARK), MakeSwitch(3000, 1, -1, PLAIN_MARK)});
    EXPECT_EQ(0u, table.GetSearchStart(1027.5 + 59));
    EXPECT_EQ(1u, table.GetSearchStart(1027.5 + 61));
    EXPECT_EQ(2u, table.GetSearchStart(3100));
    EXPECT_TRUE(table.FindSwitchInRange(zel::interval<double>(1027.5, 1100)).found);
    EXPECT_FALSE(table.FindSwitchInRange(zel::interval<double>(1027.5, 1100, false, true)).found);
    EXPECT_EQ((VSwitchAnswer{true, true}), table.FindSwitchInRange(zel::interval<double>(2990, 3000)));
    EXPECT_EQ(1u, table.GetSwitchesInRange(1020, 2990).size());
    EXPECT_EQ(2u, table.GetSwitchesInRange(1020, 2997.5).size());
}

TEST(SwitchTable, FrogMarksAreComparedExactly)
{
    struct Case
    {
        std::wstring mark;
        bool doubleCrossover;
        bool listed;
        bool mainCrossover;
    };
    const Case cases[] = {{L"Дв.перекр.", true, false, false}, {L"1/11п", false, true, false},
                          {L"1/11", false, false, false},      {L"1/22п ", false, false, false},
                          {L"Гл.пер.2/6", false, false, true}, {L"гл.пер.2/6", false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.mark));
        const SwitchCardRecord card = SwitchCardRecord::Init(MakeSwitch(0, 1, 1, c.mark));
        EXPECT_EQ(c.doubleCrossover, IsDoubleCrossover(card));
        EXPECT_EQ(c.listed, IsListedFrogMark(card));
        EXPECT_EQ(c.mainCrossover, IsMainCrossover(card));
    }
}

TEST(SwitchTable, IntervalsOverlapWhereTheyShareAPoint)
{
    using I = zel::interval<double>;
    struct Case
    {
        I a;
        I b;
        bool overlap;
    };
    const Case cases[] = {{I(0, 10), I(10, 20), true},
                          {I(0, 10, true, false), I(10, 20), false},
                          {I(0, 10), I(10, 20, false, true), false},
                          {I(0, 10), I(10.5, 20), false},
                          {I(2, 3, false, false), I(0, 10), true},
                          {I(0, 10), I(5, 5), true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.overlap, IntervalsOverlap(c.a, c.b));
        EXPECT_EQ(c.overlap, IntervalsOverlap(c.b, c.a));
    }
}

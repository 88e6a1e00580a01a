/*
 * Builds scoring sections over synthetic rides and checks their limits, exclusions, totals and
 * printed rows. VRideCoords supplies a coordinate per metre and any side tracks, the fixture's
 * Built turns these and the passport into sections, AddOverstep places oversteps on them, and the
 * rows or totals are read last. Side tracks have to be added before Built, which hands them over
 * while building. Three tests skip the ride and fill a VKmResultRow by hand.
 */
#include <gtest/gtest.h>

#include "calclib/kmscore/VKmScoreSections.h"
#include "calclib/kmscore/tests/KmTestSupport.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
const VSpeeds Restricted{VSpeed(40), VSpeed(40)};

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// A ride every metre over [from, to].
struct VRideCoords
{
    // Both ends are held, so 0 to 4000 gives 4001 coordinates, each at the index of its distance
    // from the start.
    VRideCoords(double from, double to) : from(from)
    {
        coords.Create(static_cast<std::uint64_t>(to - from) + 1, 0, 0);
        for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
            coords.GetItem(i) = from + static_cast<double>(i);
    }
    // A sideway entry over [a, b] m.
    void AddExit(double a, double b, std::int32_t kind = SIDEWAY_EXIT)
    {
        // A sideway is given by indexes into coords, not by metres: on a ride from 500 m, an exit
        // at 600 m begins at index 100. Neither end may lie before the start, since a negative
        // double has no valid unsigned conversion.
        sideways.Add(VSideway{static_cast<std::uint64_t>(a - from), static_cast<std::uint64_t>(b - from), kind});
    }
    double from;
    VAbsCoordData coords;
    VSidewayList sideways;
};

class KmScoreSections : public testing::Test
{
protected:
    void SetUp() override { InstallDefaultDetectOptions(); }

    VKmScoreSections Built(const VAprinfo& aprinfo, const VRideCoords& ride, std::int32_t instruction = INSTRUCTION_436)
    {
        VKmScoreSections sections(aprinfo, instruction);
        sections.Build(ride.coords, aprinfo, ride.sideways);
        return sections;
    }

    // googletest makes a new fixture for each test, so a test may change this passport without
    // affecting the others.
    VAprinfo passport = KmTestPassport();
};
} // namespace

// Four kilometres give five sections: the division limit at 2500 m cuts km 102 into rows 2 and 3
// and moves km 103 to row 4. The coordinate at exactly 4000 m opens no sixth.
TEST_F(KmScoreSections, DivisionsCutKilometresAndOnlyTheLastPieceRunsOpen)
{
    const VRideCoords ride(0, 4000);
    const VKmScoreSections sections = Built(passport, ride);
    ASSERT_EQ(sections.GetCount(), 5u);
    const VKmResultRow& first = sections.GetRow(2);
    const VKmResultRow& second = sections.GetRow(3);
    EXPECT_EQ(first.km, 102);
    EXPECT_EQ(second.km, 102);
    EXPECT_DOUBLE_EQ(first.placeInKm.begin, 0);
    EXPECT_DOUBLE_EQ(first.placeInKm.end, 500);
    EXPECT_DOUBLE_EQ(second.placeInKm.begin, 500);
    // The open end is the greatest float widened to double, yet the checked share below stays
    // finite: 500 m of 1000 m.
    EXPECT_DOUBLE_EQ(second.placeInKm.end, 3.4028234663852886e38);
    EXPECT_EQ(first.pchu, L"1");
    EXPECT_DOUBLE_EQ(second.GetCheckedFraction(), 0.5);
    EXPECT_THROW(sections.GetRow(5), std::out_of_range);
}

TEST_F(KmScoreSections, DistanceWithoutDivisionsGivesZeroCodes)
{
    passport.divisionList.Clear();
    const VKmScoreSections sections = Built(passport, VRideCoords(0, 1999));
    ASSERT_EQ(sections.GetCount(), 2u);
    EXPECT_EQ(sections.GetRow(0).pchu, L"0");
    EXPECT_EQ(sections.GetRow(0).pd, L"0");
    EXPECT_EQ(sections.GetRow(0).pdb, L"0");
}

TEST_F(KmScoreSections, SideTrackExitsAreExcludedInTheSectionsOwnCoordinates)
{
    VRideCoords ride(0, 4000);
    ride.AddExit(1000, 1150);              // the start of km 101
    ride.AddExit(2600, 2700);              // inside the section of km 102 that begins at 2500 m
    ride.AddExit(3100, 3200, SIDEWAY_WAY); // not an exit
    VKmScoreSections sections = Built(passport, ride);
    EXPECT_DOUBLE_EQ(sections.GetRow(1).GetCheckedLength(), 850);
    EXPECT_DOUBLE_EQ(sections.GetRow(4).GetCheckedLength(), 1000);
    // Centred on 1100, 2650 and 2750 m: the first two lie on the exits of rows 1 and 3, the last
    // is past the exit, so row 3 excludes one and keeps one.
    sections.AddOverstep(KmOverstep(11, 2, 0, VSpeeds(), 1095, 1105));
    sections.AddOverstep(KmOverstep(11, 2, 0, VSpeeds(), 2645, 2655));
    sections.AddOverstep(KmOverstep(11, 2, 0, VSpeeds(), 2745, 2755));
    EXPECT_EQ(sections.GetRow(1).excludedIntervalOverstepCount, 1);
    EXPECT_TRUE(sections.GetRow(1).kmData.oversteps.empty());
    EXPECT_EQ(sections.GetRow(3).excludedIntervalOverstepCount, 1);
    EXPECT_EQ(sections.GetRow(3).kmData.oversteps.size(), 1u);
    EXPECT_TRUE(Contains(sections.GetRow(3).GetSpeedText(), L"искл. участок 100м"));
}

TEST_F(KmScoreSections, OverlappingExclusionsJoinAndTouchingOnesStayApart)
{
    VKmResultRow row;
    // Intervals go in as ride coordinates and are stored from the start of range, so 1100 becomes
    // 100. The first two share 50 m and merge; the third only touches them at 1300 and stays
    // separate. Excluding 200 m and 100 m leaves 700 m; unmerged, the shared 50 m would be
    // subtracted twice.
    row.range = row.coveredRange = VRange(1000, 2000);
    row.AddExcludedInterval(VRange(1100, 1200));
    row.AddExcludedInterval(VRange(1150, 1300));
    row.AddExcludedInterval(VRange(1300, 1400));
    ASSERT_EQ(row.excludedIntervals.size(), 2u);
    EXPECT_EQ(row.excludedIntervals[0], VRange(100, 300));
    EXPECT_EQ(row.excludedIntervals[1], VRange(300, 400));
    EXPECT_DOUBLE_EQ(row.GetCheckedLength(), 700);
}

TEST_F(KmScoreSections, SelectionTotalsAndTheAverageOfNoCheckedKm)
{
    VKmScoreSections sections = Built(passport, VRideCoords(0, 4000));
    // Km 101 gets 30 points and is rated 3; km 100 gets a restricting degree 4 overstep and is
    // rated 2. The other three sections stay without oversteps.
    sections.AddOverstep(KmOverstep(11, 2, 30, VSpeeds(), 1495, 1505));
    sections.AddOverstep(KmOverstep(1, 4, 0, Restricted, 500, 510));
    EXPECT_NEAR(sections.GetCheckedKmTotal(), 4.0, 1e-9);
    EXPECT_NEAR(sections.GetCheckedKmByRating(2), 1.0, 1e-9);
    EXPECT_NEAR(sections.GetCheckedKmByRating(3), 1.0, 1e-9);
    EXPECT_NEAR(sections.GetRestrictedCheckedKm(true, true), 1.0, 1e-9);
    EXPECT_EQ(sections.GetAmountOfKinds(TotalOverstepKinds(), 4), 1);
    // The quotient is 7.5; its fraction is dropped, not rounded up.
    EXPECT_EQ(sections.GetAverageScore(INSTRUCTION_436), 7); // 30 points over 4 checked km

    // Empty arguments filter nothing, while a text that fits no section empties the selection.
    // Count, totals and summary row all follow the selection.
    sections.Select(L"", L"", L"", L"", L"");
    EXPECT_EQ(sections.GetCount(), 5u);
    sections.Select(L"", L"", L"нет такого", L"", L"");
    EXPECT_EQ(sections.GetCount(), 0u);
    EXPECT_EQ(sections.GetCheckedKmTotal(), 0);
    EXPECT_FALSE(sections.GetAverageScore(INSTRUCTION_436).has_value());
    EXPECT_TRUE(
        Contains(sections.WriteSummaryRowHtml(L"ПЧ<1>", INSTRUCTION_436), L"<tr><th>ПЧ&lt;1&gt;</th><td>0.000</td>"));
    EXPECT_TRUE(Contains(sections.WriteSummaryRowHtml(L"x", INSTRUCTION_436), L"<td>&ndash;</td></tr>\n"));
    // The sections come back with their oversteps still placed: 2.000, 0.000, 1.000 and 1.000 km
    // add up to the 4.000 checked.
    sections.ResetOrder();
    EXPECT_TRUE(Contains(sections.WriteSummaryRowHtml(L"Итого", INSTRUCTION_436),
                         L"<tr><th>Итого</th><td>4.000</td><td>2.000</td><td>0.000</td><td>1.000</td><td>1.000</td>"
                         L"<td>1.000</td><td>1</td><td>0</td><td>7</td></tr>\n"))
        << sections.WriteSummaryRowHtml(L"Итого", INSTRUCTION_436);
}

// A true result does not mean that a note was added: the last overstep here returns true and adds
// none. Type 76 returns false and adds none, although it restricts.
TEST_F(KmScoreSections, NotesOfRestrictingOversteps)
{
    VKmResultRow row;
    row.kmData.instruction = INSTRUCTION_436;
    auto rich = KmOverstep(13, 3, 0, Restricted);
    rich->wayCoord = VWayCoord(101, 345);
    rich->value = 25;
    rich->length = 12;
    EXPECT_TRUE(row.AddOverstepNote(*rich));
    auto gap = KmOverstep(22, 2);
    gap->wayCoord = VWayCoord(101, 50);
    gap->value = 30;
    gap->length = 3;
    EXPECT_TRUE(row.AddOverstepNote(*gap));
    EXPECT_FALSE(row.AddOverstepNote(*KmOverstep(76, 3, 0, Restricted)));
    ASSERT_EQ(row.notes.size(), 2u);
    EXPECT_EQ(row.notes[0].rfind(L"пк4 V=", 0), 0u);
    EXPECT_TRUE(Contains(row.notes[0], L" 25/12 "));
    // The gap gets a note without restricting: no V= part, and its value without the length of 3.
    EXPECT_EQ(row.notes[1], L"пк1 " + gap->GetTypeText() + L" 30 ");
    // Not restricting, not an extra kind: no note.
    EXPECT_TRUE(row.AddOverstepNote(*KmOverstep(13, 2)));
    EXPECT_EQ(row.notes.size(), 2u);
}

TEST_F(KmScoreSections, KmTableRows)
{
    const std::wstring head = WriteKmTableHead(true);
    EXPECT_EQ(head.rfind(L"<thead>\n<tr><th rowspan=2>№ км</th><th rowspan=2>Пров.км</th>\n", 0), 0u);
    EXPECT_TRUE(Contains(head, L"<th rowspan=2>Примечания</th><th rowspan=2>Начало абс.</th>"));
    EXPECT_FALSE(Contains(WriteKmTableHead(false), L"Начало абс."));

    VKmResultRow row;
    row.km = 101;
    row.range = VRange(1000, 1400);
    row.coveredRange = VRange(1000, 1300);
    row.kmData.instruction = INSTRUCTION_436;
    row.kmData.absStart = 1000;
    row.kmData.absEnd = 2000;
    const std::wstring clean = row.WriteHtml(false);
    EXPECT_EQ(
        clean.rfind(L"<tr><th>101</th><td class=center>0.750</td>\n<td class=center>&nbsp;&nbsp;/&nbsp;&nbsp;</td>", 0),
        0u)
        << clean;
    // With no set speeds the cell after the rating reads -1 and the restriction cell is blank;
    // below, the same two cells read 120 and 40.
    EXPECT_TRUE(Contains(clean, L"<td class=center>0/0/0</td><td class=center>О</td><td class=center>-1</td>"
                                L"<td class=center>&nbsp;</td>"));
    EXPECT_TRUE(Contains(clean, L"<b>ГРК:</b> &ndash;<br><b>Крв:</b> &ndash;<br><b>Доп:</b> &ndash;</td>"));

    row.kmData.speeds = VSpeeds(VSpeed(120), VSpeed(80));
    row.kmData.AddOverstep(KmOverstep(13, 3, 0, Restricted));
    const std::wstring bad = row.WriteHtml(true);
    EXPECT_EQ(bad.rfind(L"<tr class=bad>", 0), 0u);
    EXPECT_TRUE(Contains(bad, L"<td class=center>Н</td><td class=center>120</td><td class=center>40</td>"));
    // Start, end and length come from range: neither the covered 300 m nor the km's absEnd of 2000
    // appears.
    EXPECT_TRUE(Contains(bad, L"<td class=center>1000</td><td class=center>1400</td><td class=center>400</td>"));
}

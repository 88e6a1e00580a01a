// The lists of rides registered in the database over hand-made ride descriptions: the columns of both way kinds,
// their cells, and the filters of every mode.

#include <boost/make_shared.hpp>

#include "baselib/strlib/Strings.h"
#include "baselib/types/Directions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/lists/VMenuActionRegistry.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/lists/tests/ListCtrlDriving.h"
#include "uilib/trees/VNamedItemList.h"

using namespace list_test;

namespace
{
using RidePtr = boost::shared_ptr<VTrailDescription>;

// Both date bounds for the filter calls that pass false as their date flag. The rides are dated 14
// May 2025, so they would fall outside a range made of this one moment; that they still show
// proves the bounds are then ignored.
const wxDateTime AnyDay = wxDateTime::Now();

// Builds a ride with just the fields the tests compare; counts and flags keep the defaults of
// VTrailDescription, and a test sets those it needs. The section runs between whole kilometres, so
// 100 and 109 appear as "100 км 0 м" and "109 км 0 м".
RidePtr Ride(const std::wstring& name, const std::wstring& dir, const std::wstring& way, std::int32_t startKm,
             std::int32_t endKm, std::vector<std::wstring> roads = {})
{
    auto ride = boost::make_shared<VTrailDescription>();
    ride->File = VFileName(name);
    // Two tests depend on this date: the main way row shows it as 14.05.2025, and the station
    // filter for 15 to 16 May must leave the ride out.
    ride->DateTrail = {2025, 5, 14, 9, 30, 0, 0};
    ride->DirCode = dir;
    ride->WayCode = way;
    ride->Section = VWaySection(VWayCoord(startKm, 0), VWayCoord(endKm, 0));
    ride->DirTypeId = 0;
    ride->Roads = std::move(roads);
    return ride;
}

// Turns pairs of direction and kilometre into a selection whose items all lie on way "1" and span
// ten kilometres: {A, 10} becomes km 10 to 20 of direction A. No pairs give a selection without
// items that still has its type set.
VNamedItemList Sections(const std::vector<std::pair<std::wstring, std::int32_t>>& starts)
{
    VNamedItemList selection;
    for (const auto& [dir, km] : starts)
    {
        VNamedItem item;
        item.name = dir;
        item.text = L"1";
        item.range = VWaySection(VWayCoord(km, 0), VWayCoord(km + 10, 0));
        selection.AddItem(item);
    }
    // The same number as the DirTypeId given to the rides, so selection and rides agree on the
    // direction type.
    selection.SetType(0);
    return selection;
}

class TrailListCtrl : public ::testing::Test
{
protected:
    void SetUp() override { EnsureWxStarted(); }

    // Zero stationWays gives the list of main way rides, another value the list of station rides;
    // the second number and the action set have to change together with it. The list is a child
    // window of the frame, so wx deletes it with its parent and the test keeps just a reference.
    VTrailListCtrl& MakeList(int stationWays)
    {
        return *new VTrailListCtrl(frame.frame, stationWays, stationWays == 0 ? 74 : 76,
                                   stationWays == 0 ? &actions.mainWayRides : &actions.stationRides,
                                   boost::make_shared<VIBDatabase>());
    }

    VListFrame frame;
    VMenuActionRegistry actions;
};

TEST_F(TrailListCtrl, MainWayRidesShowTwentyOneColumnsWithTheirCountsAndMarks)
{
    VTrailListCtrl& list = MakeList(0);
    // The file name carries a folder here, and row 0 is expected to have the mark in column 0; the
    // next ride has a bare name and must show none.
    auto local = Ride(L"/rides/local.c4f", L"10101", L"1", 100, 109);
    local->DateComp = {2025, 6, 1, 12, 0, 0, 0};
    local->Nvps = L"ЦНИИ-4";
    local->CrvCount = 3;
    local->CrvOptics = true;
    local->StatCount = 5;
    local->PrNgrCount = 1;
    local->RailGapPicCount = 2;
    local->TypeOfTrail = 1;
    auto remote = Ride(L"remote.c4f", L"10101", L"2", 1, 2);
    remote->CrvOptics = true; // no curves: no mark
    // The counterpart of the ride before: a curve but no optics. Its count 1 appears in column 11
    // while column 12 stays blank, so the optics mark needs both a curve count and the flag.
    auto noOptics = Ride(L"nooptics.c4f", L"10101", L"2", 1, 2);
    noOptics->CrvCount = 1;
    // The rides are put straight into the full list, with no database read; the rows appear once
    // ApplyFilter has chosen among them.
    list.GetAll().GetItems() = {local, remote, noOptics};
    list.ApplyFilter(0, VNamedItemList(), AnyDay, AnyDay, false, 0, L"");
    ASSERT_EQ(list.GetColumnCount(), 21);
    EXPECT_EQ(Heading(list, 12), L"Опт");
    EXPECT_EQ(Heading(list, 20), L"Камера");
    // Some counts are shown as numbers and others as a mark: the 3 curves stand in column 11 and
    // the 2 gap pictures in column 20, while StatCount 5 and PrNgrCount 1 yield no digit, just a
    // ✓.
    const std::vector<std::wstring> row0 = {L"✓",  L"local.c4f", L"ЦНИИ-4", L"14.05.2025", L"01.06.2025",
                                            L"10101", L"1",      L"100 км 0 м", L"109 км 0 м", RideKindShortText(1),
                                            L"",   L"3",         L"✓",      L"",           L"✓",
                                            L"",   L"",          L"",       L"✓",          L"",
                                            L"2"};
    for (int column = 0; column < 21; ++column)
        EXPECT_EQ(list.GetItemText(0, column).ToStdWstring(), row0[static_cast<size_t>(column)]) << column;
    EXPECT_EQ(list.GetItemText(1, 0).ToStdWstring(), L"") << "the file is not in the local ride folder";
    EXPECT_EQ(list.GetItemText(1, 12).ToStdWstring(), L"");
    EXPECT_EQ(list.GetItemText(2, 11).ToStdWstring(), L"1");
    EXPECT_EQ(list.GetItemText(2, 12).ToStdWstring(), L"");
}

TEST_F(TrailListCtrl, StationWayRidesShowSevenColumns)
{
    VTrailListCtrl& list = MakeList(1);
    auto ride = Ride(L"st.s4f", L"", L"3", 0, 0);
    ride->IsStation = true;
    ride->AttachToKnown = 1;
    ride->AttachCount = 4;
    list.GetAll().GetItems() = {ride};
    list.ApplyStationFilter(0, L"", false, AnyDay, AnyDay);
    ASSERT_EQ(list.GetColumnCount(), 7);
    EXPECT_EQ(Heading(list, 5), L"Привязки");
    EXPECT_EQ(Heading(list, 6), L"Крив");
    EXPECT_EQ(list.GetItemText(0, 1).ToStdWstring(), L"st.s4f");
    // Column 5 joins two fields, AttachToKnown 1 and AttachCount 4, into "1/4".
    EXPECT_EQ(list.GetItemText(0, 5).ToStdWstring(), L"1/4");
    // The ride has no curves, and the cell is left blank instead of showing 0.
    EXPECT_EQ(list.GetItemText(0, 6).ToStdWstring(), L"");
    // The columns are numbered 0 to 6, so 7 is one past the last; the text callback must answer
    // with an empty string there.
    EXPECT_EQ(list.OnGetItemText(0, 7).ToStdWstring(), L"");
}

TEST_F(TrailListCtrl, EveryModeOfTheFilterChoosesItsRides)
{
    VTrailListCtrl& list = MakeList(0);
    // The three rides tell the filters apart: a lies inside A 10 to 20, b inside B 50 to 60, and
    // far shares direction A but lies at km 40 to 45, outside the selected section.
    list.GetAll().GetItems() = {
        Ride(L"a.c4f", L"A", L"1", 12, 14, {L"10", L"20"}),
        Ride(L"b.c4f", L"B", L"1", 52, 54, {L"100"}),
        Ride(L"far.c4f", L"A", L"1", 40, 45, {L"10"}),
    };
    const VNamedItemList aAndB = Sections({{L"A", 10}, {L"B", 50}});
    const VNamedItemList empty = Sections({});
    struct Case
    {
        int mode;
        int kind;
        const VNamedItemList* selection;
        std::wstring road;
        std::vector<std::wstring> shown;
    };
    // With both sections selected, mode 0 goes by the first item: kind 2 keeps its direction (a
    // and far), kind 3 also its kilometres (a alone). Mode 1 kind 2 takes in both sections. Road
    // "10" must match whole, as b with road "100" is left out. An empty selection shows everything
    // in mode 0 kind 3 but nothing in mode 1 kind 3, and mode 4 shows nothing.
    for (const Case& c : std::vector<Case>{
             {0, 0, &aAndB, L"", {L"a.c4f", L"b.c4f", L"far.c4f"}},
             {0, 2, &aAndB, L"", {L"a.c4f", L"far.c4f"}},
             {0, 3, &aAndB, L"", {L"a.c4f"}},
             {0, 3, &empty, L"", {L"a.c4f", L"b.c4f", L"far.c4f"}},
             {0, 5, &aAndB, L"", {}},
             {1, 1, &empty, L"10", {L"a.c4f", L"far.c4f"}},
             {1, 2, &aAndB, L"", {L"a.c4f", L"b.c4f"}},
             {1, 2, &empty, L"", {}},
             {1, 3, &aAndB, L"", {L"a.c4f"}},
             // An empty selection matches no section instead of failing half-way through the list.
             {1, 3, &empty, L"", {}},
             {2, 7, &aAndB, L"", {L"a.c4f"}},
             {2, 7, &empty, L"", {}},
             {3, 1, &aAndB, L"", {L"a.c4f", L"b.c4f"}},
             {3, 2, &empty, L"", {}},
             {3, 3, &aAndB, L"", {}},
             {4, 0, &aAndB, L"", {}},
         })
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind);
        // The same list serves all cases. {0, 5} leaves no rows and the case after it shows two,
        // so each call has to start from the full list and not from the rows left by the previous
        // one.
        list.ApplyFilter(c.mode, *c.selection, AnyDay, AnyDay, false, c.kind, c.road);
        EXPECT_EQ(ColumnTexts(list, 1), c.shown);
    }
}

TEST_F(TrailListCtrl, TheStationFilterMatchesStationParkAndWayCode)
{
    VTrailListCtrl& list = MakeList(1);
    auto ride = Ride(L"st.s4f", L"", L"3", 0, 0);
    ride->StCode = L"123";
    ride->StName = L"Узловая";
    ride->Park = L"П1";
    list.GetAll().GetItems() = {ride};
    // The text is way code, park, then station code and name joined by " - ", separated by
    // semicolons. Changing just the way from 3 to 4 below must lose the ride.
    list.ApplyStationFilter(3, L"3;П1;123 - Узловая", false, AnyDay, AnyDay);
    EXPECT_EQ(list.GetItemCount(), 1);
    list.ApplyStationFilter(3, L"4;П1;123 - Узловая", false, AnyDay, AnyDay);
    EXPECT_EQ(list.GetItemCount(), 0);
    list.ApplyStationFilter(0, L"", true, wxDateTime(15, wxDateTime::May, 2025), wxDateTime(16, wxDateTime::May, 2025));
    EXPECT_EQ(list.GetItemCount(), 0) << "the ride date lies before the range";
}
} // namespace

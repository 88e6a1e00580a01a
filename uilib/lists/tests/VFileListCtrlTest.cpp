// The list of main-way ride files and the list of station-way ride files over descriptions of test-kit rides and
// of hand-made descriptions: the cells at known rows, sorting by a column click with the selection kept on the same
// rides, the filters by the trees and by the dates, the keys and right clicks, and the list saved as CSV.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <boost/make_shared.hpp>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/texttable/tests/CsvReader.h"
#include "baselib/types/Directions.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/ListCtrlExport.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VMenuActionRegistry.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/tests/ListCtrlDriving.h"
#include "uilib/trees/VNamedItemList.h"

using namespace list_test;
namespace fs = std::filesystem;

namespace
{
using FilePtr = boost::shared_ptr<VFileDescription>;

// Stands in for both date limits wherever the date filter is off, so its value never decides which
// rows are shown.
const wxDateTime AnyDay = wxDateTime::Now();

// A test-kit ride of the date, direction and way, written into the folder and described as the list reads it.
FilePtr RideFile(const TempFolder& folder, const std::string& name, const VDateTime& date, std::uint32_t direction,
                 const std::string& way)
{
    // The file has to be on disk before the description is made: with true as its second argument
    // the description takes its fields from the file, and the tests then expect this date,
    // direction and way in the cells.
    testkit::VSyntheticRide ride;
    ride.rideDate = date;
    ride.directionCode = direction;
    ride.wayText = way;
    ride.Write(folder.Path() / name);
    return boost::make_shared<VFileDescription>(VFileName(platform::ToWide(folder.Path() / name)), true);
}

// Makes a description with no file behind it: false leaves the fields to be filled here, so a test
// controls exactly what the list shows and filters. The dirType is matched against the kind of a
// tree selection; 0 goes with kind 0, 1 with kind 1, and the filter test also uses -1 for an
// unknown one.
FilePtr Described(const std::wstring& name, const VDateTime& date, const std::wstring& dir, const std::wstring& way,
                  const VWaySection& section, std::int32_t dirType = 0)
{
    auto file = boost::make_shared<VFileDescription>(VFileName(L"/data/" + name), false);
    file->RailDate = date;
    file->Dir = dir;
    file->Way = way;
    file->Section = section;
    file->DirType = dirType;
    return file;
}

// Takes each end as kilometres and metres, so Section(19, 500, 30, 0) runs from 19 km 500 m to 30
// km 0 m.
VWaySection Section(std::int32_t startKm, float startM, std::int32_t endKm, float endM)
{
    return VWaySection(VWayCoord(startKm, startM), VWayCoord(endKm, endM));
}

// Builds the selection that a tree node hands to ApplyFilter, holding a single way section. The
// direction goes into the item's name and the way into its text, while the kind belongs to the
// selection as a whole. How many of these are compared depends on the depth given to the filter.
VNamedItemList WaySelection(const std::wstring& dir, const std::wstring& way, const VWaySection& section,
                            std::int32_t kind = 0)
{
    VNamedItemList selection;
    VNamedItem item;
    item.name = dir;
    item.text = way;
    item.range = section;
    selection.AddItem(item);
    selection.SetType(kind);
    return selection;
}

// Gives each test its own frame, menu actions and list. The list is a child window of the frame,
// which destroys it, so the raw pointer here must not be deleted.
class FileListCtrl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        list = new VFileListCtrl(frame.frame, 73, &actions.mainWayFiles, boost::make_shared<VIBDatabase>());
        frame.frame->Show();
    }

    // Shows every file of m_all, unfiltered.
    void Show(const std::vector<FilePtr>& files)
    {
        // Replacing the full set does not by itself change the rows; the filter call after it
        // works out what is shown. An empty selection at depth 0 with the dates off lets every
        // file through, in the order given unless a sort is in force.
        list->GetAll().GetItems() = files;
        list->ApplyFilter(VNamedItemList(), AnyDay, AnyDay, false, 0);
    }

    VListFrame frame;
    VMenuActionRegistry actions;
    VFileListCtrl* list = nullptr;
};

TEST_F(FileListCtrl, ShowsTheCellsOfTestKitRidesAtTheirRows)
{
    // Declared before the rides so that the folder outlives every use of the files written into
    // it.
    TempFolder folder;
    Show({RideFile(folder, "may.c4f", {2025, 5, 14, 9, 30, 0, 0}, 10101, "1"),
          RideFile(folder, "march.c4f", {2025, 3, 2, 8, 0, 0, 0}, 10102, "2")});
    ASSERT_EQ(list->GetColumnCount(), 19);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(Heading(*list, 14), L"Заз Опт/ППР/РА");
    struct Cell
    {
        long row;
        int column;
        std::wstring text;
    };
    // No column has been clicked, so the rows keep the order of the files passed in: row 0 is the
    // May ride and row 1 the March one.
    for (const Cell& cell : std::vector<Cell>{{0, 0, L""},
                                              {0, 1, L"14.05.2025"},
                                              {0, 3, L"10101"},
                                              {0, 4, L"1"},
                                              {0, 5, L"100 км 0 м"},
                                              {0, 7, L"may.c4f"},
                                              {0, 11, L""},
                                              {0, 18, L""},
                                              {1, 1, L"02.03.2025"},
                                              {1, 3, L"10102"},
                                              {1, 4, L"2"},
                                              {1, 7, L"march.c4f"}})
    {
        SCOPED_TRACE(testing::Message() << cell.row << ":" << cell.column);
        EXPECT_EQ(list->GetItemText(cell.row, cell.column).ToStdWstring(), cell.text);
    }
    // The test kit writes rail gaps on both sides and no pictures.
    const VFileDescription& may = *list->GetShown().GetItems()[0];
    // The cell holds three left+right pairs divided by slashes, and a pair with zeros on both
    // sides is written as a dash. The expected text is built from the counts the description read,
    // so it does not depend on how many gaps the kit writes.
    EXPECT_EQ(list->GetItemText(0, 14).ToStdWstring(),
              std::to_wstring(may.CntZazStdLeft) + L"+" + std::to_wstring(may.CntZazStdRight) + L"/-/-");
    // Makes sure that the ride really has gaps, as the dash form above is only used when at least
    // one pair is not zero. Column 15 has no pictures at all and so stays empty instead of showing
    // dashes.
    EXPECT_GT(may.CntZazStdLeft + may.CntZazStdRight, 0);
    EXPECT_EQ(list->GetItemText(0, 15).ToStdWstring(), L"");
    // Outside the rows and the columns.
    EXPECT_EQ(list->OnGetItemText(0, 19).ToStdWstring(), L"");
    // Rows 0 and 1 exist, so row 2 is one past the end, just as column 19 is one past the last
    // column, 18. Both must give an empty text.
    EXPECT_EQ(list->OnGetItemText(2, 1).ToStdWstring(), L"");
}

TEST_F(FileListCtrl, WritesCountsGapsAndPicturesAsTheirColumnsSay)
{
    // Only some of the counts are set, so that one file shows full pairs, half-empty pairs and
    // wholly zero pairs side by side.
    auto file = Described(L"counts.c4f", {2025, 1, 1}, L"1", L"1", Section(12, 345.6f, 20, 0));
    file->IsInBase = true;
    file->HaveKOS = true;
    file->TypeOfTrail = 1;
    file->CntOversteps = 7;
    file->CntZazStdLeft = 12;
    file->CntZazStdRight = 10;
    file->CntZazRALeft = 3;
    file->CntPicRARight = 4;
    Show({file, Described(L"empty.c4f", {2025, 1, 1}, L"1", L"1", Section(1, 0, 2, 0))});
    EXPECT_EQ(list->GetItemText(0, 0).ToStdWstring(), L"✓");
    // Metres are rounded to whole ones, not cut off: 345.6 becomes 346.
    EXPECT_EQ(list->GetItemText(0, 5).ToStdWstring(), L"12 км 346 м");
    EXPECT_EQ(list->GetItemText(0, 8).ToStdWstring(), RideKindShortText(1));
    EXPECT_EQ(list->GetItemText(0, 10).ToStdWstring(), L"7");
    // The pairs are 12 and 10, then 0 and 0, then 3 and 0. Only the pair that is zero on both
    // sides shrinks to a dash; a zero beside a non-zero count is written out, hence 3+0.
    EXPECT_EQ(list->GetItemText(0, 14).ToStdWstring(), L"12+10/-/3+0");
    EXPECT_EQ(list->GetItemText(0, 15).ToStdWstring(), L"-/0+4");
    EXPECT_EQ(list->GetItemText(0, 18).ToStdWstring(), L"✓");
    // The second file has none of these flags or counts. Zero counts leave the cell blank instead
    // of showing 0 or a row of dashes.
    for (const int column : {0, 10, 14, 15, 18})
        EXPECT_EQ(list->GetItemText(1, column).ToStdWstring(), L"") << column;
}

TEST_F(FileListCtrl, AColumnClickSortsASecondReversesAndTheSelectionStaysOnTheSameRides)
{
    // The rides are given as b, c, a, an order that neither the names nor the dates produce in
    // either direction, so each sort below has to move rows.
    Show({Described(L"b.c4f", {2025, 2, 1}, L"1", L"1", Section(1, 0, 2, 0)),
          Described(L"c.c4f", {2025, 3, 1}, L"1", L"1", Section(1, 0, 2, 0)),
          Described(L"a.c4f", {2025, 1, 1}, L"1", L"1", Section(1, 0, 2, 0))});
    // Rows 0 and 2 are the rides b and a. The checks after each sort look for these two names, not
    // for these row numbers.
    SelectRows(*list, {0, 2});
    ASSERT_EQ(list->GetSelected().GetCount(), 2u) << "the selection follows the rows";
    int ownerSelections = 0;
    // Bound after the rows were selected, so the counter sees only selection events that the
    // sorting itself lets through to the frame. It must still be 0 at the end, or an owner would
    // take a sort for a new choice.
    frame.frame->Bind(wxEVT_LIST_ITEM_SELECTED, [&ownerSelections](wxListEvent&) { ++ownerSelections; });

    // "Файл": by path, then reversed, then in its own order again.
    for (const auto& order : std::vector<std::vector<std::wstring>>{
             {L"a.c4f", L"b.c4f", L"c.c4f"}, {L"c.c4f", L"b.c4f", L"a.c4f"}, {L"a.c4f", L"b.c4f", L"c.c4f"}})
    {
        ClickColumn(*list, 7);
        EXPECT_EQ(ColumnTexts(*list, 7), order);
        EXPECT_EQ(SelectedTexts(*list, 7).size(), 2u);
        // The names are compared as a set because their order turns round with the sort; together
        // with the count of 2 this pins the selection to a and b.
        for (const std::wstring& name : SelectedTexts(*list, 7))
            EXPECT_TRUE(name == L"a.c4f" || name == L"b.c4f") << name;
    }
    // "Дата поездки": the latest first.
    ClickColumn(*list, 1);
    EXPECT_EQ(ColumnTexts(*list, 7), (std::vector<std::wstring>{L"c.c4f", L"b.c4f", L"a.c4f"}));
    // With the latest ride first the rows are c, b, a, so b and a are now at rows 1 and 2. The
    // focus is on b and therefore at row 1.
    EXPECT_EQ(SelectedRows(*list), (std::vector<long>{1, 2}));
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 1) << "the focus goes with the ride";
    // The sort state is the column number plus one: the date column 1 gives 2. The sign is
    // positive for the column's own first order, which for dates is the latest first, and negative
    // for the reverse.
    EXPECT_EQ(list->GetSortState(), 2);
    // "КОС" has no order: rows and selection stay.
    ClickColumn(*list, 18);
    EXPECT_EQ(ColumnTexts(*list, 7), (std::vector<std::wstring>{L"c.c4f", L"b.c4f", L"a.c4f"}));
    EXPECT_EQ(SelectedRows(*list), (std::vector<long>{1, 2}));
    EXPECT_EQ(ownerSelections, 0) << "sorting is no new choice of the user";
}

TEST_F(FileListCtrl, ARestoredSortSettingOrdersTheRowsAtTheNextFilter)
{
    list->GetAll().GetItems() = {Described(L"b.c4f", {2025, 2, 1}, L"1", L"1", Section(1, 0, 2, 0)),
                                 Described(L"c.c4f", {2025, 3, 1}, L"1", L"1", Section(1, 0, 2, 0)),
                                 Described(L"a.c4f", {2025, 1, 1}, L"1", L"1", Section(1, 0, 2, 0))};
    struct Case
    {
        std::int32_t setting;
        std::vector<std::wstring> order;
    };
    // Setting -2 is the date column reversed, so the earliest comes first; 2 is the same column in
    // its own order; -8 is the file column 7 reversed.
    for (const Case& c : std::vector<Case>{{-2, {L"a.c4f", L"b.c4f", L"c.c4f"}},
                                           {2, {L"c.c4f", L"b.c4f", L"a.c4f"}},
                                           {-8, {L"c.c4f", L"b.c4f", L"a.c4f"}}})
    {
        SCOPED_TRACE(c.setting);
        // The setting is only put in place here; the rows are expected in the new order after the
        // filter has been applied.
        list->SetSortState(c.setting);
        list->ApplyFilter(VNamedItemList(), AnyDay, AnyDay, false, 0);
        EXPECT_EQ(ColumnTexts(*list, 7), c.order);
        EXPECT_EQ(list->GetSortState(), c.setting);
    }
    // A click on the remembered column reverses it.
    ClickColumn(*list, 7);
    // The last case left -8, so the click turns the reversed file order into the plain one instead
    // of starting the column afresh.
    EXPECT_EQ(ColumnTexts(*list, 7), (std::vector<std::wstring>{L"a.c4f", L"b.c4f", L"c.c4f"}));
}

TEST_F(FileListCtrl, TheTreeSelectionFilterShowsTheFilesOfTheChosenNode)
{
    // Each file differs from the selection A, 1, 10 to 20 km in one respect. The first two
    // straddle the far end: one begins at 19 km 500 m and overlaps, the other begins 1 m past 20
    // km. The third ends exactly at 10 km, the near end.
    const std::vector<FilePtr> files = {
        Described(L"overlaps.c4f", {2025, 1, 1}, L"A", L"1", Section(19, 500, 30, 0)),
        Described(L"after.c4f", {2025, 1, 1}, L"A", L"1", Section(20, 1, 30, 0)),
        Described(L"touches.c4f", {2025, 1, 1}, L"A", L"1", Section(5, 0, 10, 0)),
        Described(L"otherway.c4f", {2025, 1, 1}, L"A", L"2", Section(12, 0, 14, 0)),
        Described(L"otherdir.c4f", {2025, 1, 1}, L"B", L"1", Section(12, 0, 14, 0)),
        Described(L"station.c4f", {2025, 1, 1}, L"A", L"1", Section(12, 0, 14, 0), 1),
        Described(L"unknown.c4f", {2025, 1, 1}, L"A", L"1", Section(12, 0, 14, 0), -1),
    };
    list->GetAll().GetItems() = files;
    struct Case
    {
        int depth;
        std::int32_t kind;
        std::vector<std::wstring> shown;
    };
    const VWaySection section = Section(10, 0, 20, 0);
    // Each depth adds a condition: 0 none, 1 the kind, 2 also the direction, 3 also the way and
    // the section. Depth 4 gives the same files as 3, and depth 5 none. Touching at 10 km counts
    // as overlapping, so touches.c4f stays at depth 3. An unknown direction type of -1 is shown
    // under kind 0 but not under kind 1.
    for (const Case& c : std::vector<Case>{
             {0, 0, {L"overlaps.c4f", L"after.c4f", L"touches.c4f", L"otherway.c4f", L"otherdir.c4f", L"station.c4f",
                     L"unknown.c4f"}},
             {1, 0, {L"overlaps.c4f", L"after.c4f", L"touches.c4f", L"otherway.c4f", L"otherdir.c4f",
                     L"unknown.c4f"}},
             {1, 1, {L"station.c4f"}},
             {2, 0, {L"overlaps.c4f", L"after.c4f", L"touches.c4f", L"otherway.c4f", L"unknown.c4f"}},
             {3, 0, {L"overlaps.c4f", L"touches.c4f", L"unknown.c4f"}},
             {4, 0, {L"overlaps.c4f", L"touches.c4f", L"unknown.c4f"}},
             {5, 0, {}},
         })
    {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " kind " << c.kind);
        list->ApplyFilter(WaySelection(L"A", L"1", section, c.kind), AnyDay, AnyDay, false, c.depth);
        EXPECT_EQ(ColumnTexts(*list, 7), c.shown);
    }
    // A node without way sections takes every file of the direction kind.
    VNamedItemList none;
    // With no items there is no direction, way or section to compare even at depth 3, and only the
    // kind is left: six of the seven files, all but the station one.
    none.SetType(0);
    list->ApplyFilter(none, AnyDay, AnyDay, false, 3);
    EXPECT_EQ(list->GetItemCount(), 6);
}

TEST_F(FileListCtrl, TheDateFilterTakesTheClosedRangeAndHidesZeroDates)
{
    // The files sit just outside and just inside May, to the minute or second. The last two have
    // no usable date: one is default-made, the other is 30 February.
    list->GetAll().GetItems() = {
        Described(L"before.c4f", {2025, 4, 30, 23, 59, 0, 0}, L"1", L"1", Section(1, 0, 2, 0)),
        Described(L"first.c4f", {2025, 5, 1, 0, 0, 0, 0}, L"1", L"1", Section(1, 0, 2, 0)),
        Described(L"last.c4f", {2025, 5, 31, 23, 59, 59, 0}, L"1", L"1", Section(1, 0, 2, 0)),
        Described(L"after.c4f", {2025, 6, 1, 0, 0, 1, 0}, L"1", L"1", Section(1, 0, 2, 0)),
        Described(L"zero.c4f", VDateTime(), L"1", L"1", Section(1, 0, 2, 0)),
        Described(L"nodate.c4f", {2025, 2, 30}, L"1", L"1", Section(1, 0, 2, 0)),
    };
    const wxDateTime first(1, wxDateTime::May, 2025);
    // This is the midnight that begins 31 May, yet the ride at 23:59:59 of that day is expected,
    // so the last day counts as a whole.
    const wxDateTime last(31, wxDateTime::May, 2025);
    list->ApplyFilter(VNamedItemList(), first, last, true, 0);
    EXPECT_EQ(ColumnTexts(*list, 7), (std::vector<std::wstring>{L"first.c4f", L"last.c4f"}));
    // The same limits with the flag off must bring back all six files, those without a date
    // included.
    list->ApplyFilter(VNamedItemList(), first, last, false, 0);
    EXPECT_EQ(list->GetItemCount(), 6);
}

// A ride whose last block the end of the file cuts short beside a whole one: its row keeps its stretch and is drawn
// in the colour of errors, as a damaged file's is.
TEST_F(FileListCtrl, ARideCutShortShowsItsFieldsInTheColourOfErrors)
{
    TempFolder folder;
    const FilePtr whole = RideFile(folder, "whole.c4f", {2025, 5, 14, 9, 30, 0, 0}, 10101, "1");
    const fs::path cut = folder.Path() / "cut.c4f";
    testkit::VSyntheticRide ride;
    ride.Write(cut);
    // Losing 100 bytes from the end shortens only the tail, so the fields of the ride can still be
    // read. The next check confirms that such a file does not count as damaged, although its row
    // gets the same colour.
    fs::resize_file(cut, fs::file_size(cut) - 100);
    const FilePtr shortened = boost::make_shared<VFileDescription>(VFileName(platform::ToWide(cut)), true);
    EXPECT_FALSE(shortened->IsDamaged()) << WStringToString(shortened->Damage);
    Show({whole, shortened});
    ASSERT_EQ(ColumnTexts(*list, 7), (std::vector<std::wstring>{L"whole.c4f", L"cut.c4f"}));
    EXPECT_EQ(list->GetItemText(1, 2).ToStdWstring(), shortened->Peregon);
    // Checked before the attribute is dereferenced below. A row in the ordinary colours has no
    // attribute at all, which is why row 0 is expected to give null.
    ASSERT_NE(list->OnGetItemAttr(1), nullptr);
    EXPECT_EQ(list->OnGetItemAttr(1)->GetTextColour(), wxColour(192, 0, 0));
    EXPECT_EQ(list->OnGetItemAttr(0), nullptr);
}

// A test-kit ride of no ride kind beside a whole one: its row says what is wrong with the file where the stretch
// would be, is drawn in the colour of errors, and stays on show whatever node and days the filters choose, having
// neither.
TEST_F(FileListCtrl, ADamagedFileShowsItsDamageInTheColourOfErrorsUnderEveryFilter)
{
    TempFolder folder;
    const FilePtr whole = RideFile(folder, "whole.c4f", {2025, 5, 14, 9, 30, 0, 0}, 10101, "1");
    const fs::path cut = folder.Path() / "cut.c4f";
    testkit::VSyntheticRide().Write(cut);
    std::string bytes;
    {
        // The whole file is read into memory first, since opening it for writing below empties it.
        // The inner block closes the reading stream before that happens.
        std::ifstream in(cut, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before the description reads it.
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << testkit::OfNoRideKind(bytes);
    const FilePtr damaged = boost::make_shared<VFileDescription>(VFileName(platform::ToWide(cut)), true);
    Show({whole, damaged});
    ASSERT_EQ(ColumnTexts(*list, 7), (std::vector<std::wstring>{L"whole.c4f", L"cut.c4f"}));
    // The message takes the place of the stretch in column 2, and the direction in column 3 stays
    // empty.
    EXPECT_EQ(list->GetItemText(1, 2).ToStdWstring(), L"Файл поврежден: неверный тип файла");
    EXPECT_EQ(list->GetItemText(1, 3).ToStdWstring(), L"");
    ASSERT_NE(list->OnGetItemAttr(1), nullptr);
    EXPECT_EQ(list->OnGetItemAttr(1)->GetTextColour(), wxColour(192, 0, 0));
    EXPECT_EQ(list->OnGetItemAttr(0), nullptr);

    struct Case
    {
        const char* what;
        VNamedItemList selection;
        int depth;
        bool useDates;
        std::vector<std::wstring> shown;
    };
    // The first case matches the whole ride, so both rows appear. Each of the other three shuts it
    // out in a different way, by direction, by kind or by date, which leaves the damaged file
    // alone on show.
    const std::vector<Case> cases = {
        {"the ride's way section",
         WaySelection(L"10101", L"1", Section(100, 0, 101, 0)),
         3,
         false,
         {L"whole.c4f", L"cut.c4f"}},
        {"another direction", WaySelection(L"B", L"1", Section(100, 0, 101, 0)), 2, false, {L"cut.c4f"}},
        {"station ways", WaySelection(L"10101", L"1", Section(100, 0, 101, 0), 1), 1, false, {L"cut.c4f"}},
        {"other days", VNamedItemList(), 0, true, {L"cut.c4f"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The two days in January 2024 matter only in the last case, where the dates are switched
        // on; the whole ride is from May 2025 and falls outside them.
        list->ApplyFilter(c.selection, wxDateTime(1, wxDateTime::Jan, 2024), wxDateTime(2, wxDateTime::Jan, 2024),
                          c.useDates, c.depth);
        EXPECT_EQ(ColumnTexts(*list, 7), c.shown);
    }
}

TEST_F(FileListCtrl, AFilterKeepsTheOrderAndTheSelectedRidesThatStayShown)
{
    list->GetAll().GetItems() = {
        Described(L"a.c4f", {2025, 5, 1}, L"1", L"1", Section(1, 0, 2, 0)),
        Described(L"b.c4f", {2025, 5, 2}, L"1", L"1", Section(1, 0, 2, 0)),
        Described(L"c.c4f", {2025, 6, 3}, L"1", L"1", Section(1, 0, 2, 0)),
        Described(L"d.c4f", {2025, 5, 4}, L"1", L"1", Section(1, 0, 2, 0)),
    };
    list->ApplyFilter(VNamedItemList(), AnyDay, AnyDay, false, 0);
    ClickColumn(*list, 7);
    // The second click reverses the file order, so the rows are d, c, b, a before the filter is
    // applied.
    ClickColumn(*list, 7);
    SelectRows(*list, {0, 1, 3}); // d, c, a
    list->ApplyFilter(VNamedItemList(), wxDateTime(1, wxDateTime::May, 2025), wxDateTime(31, wxDateTime::May, 2025),
                      true, 0);
    EXPECT_EQ(ColumnTexts(*list, 7), (std::vector<std::wstring>{L"d.c4f", L"b.c4f", L"a.c4f"}));
    // The June ride c was selected but is filtered out, and b stays shown without ever having been
    // selected. The rows become d, b, a with d and a selected, at rows 0 and 2.
    EXPECT_EQ(SelectedTexts(*list, 7), (std::vector<std::wstring>{L"d.c4f", L"a.c4f"}));
    ASSERT_EQ(list->GetSelected().GetCount(), 2u);
    // The selected rides are held in row order, so the second one is a.
    EXPECT_EQ(list->GetSelected().GetItems()[1]->GetName(), L"a.c4f");
}

TEST_F(FileListCtrl, CtrlASelectsEveryRowAndARightClickChoosesTheRowsUnderThePointer)
{
    Show({Described(L"a.c4f", {2025, 5, 1}, L"1", L"1", Section(1, 0, 2, 0)),
          Described(L"b.c4f", {2025, 5, 2}, L"1", L"1", Section(1, 0, 2, 0)),
          Described(L"c.c4f", {2025, 5, 3}, L"1", L"1", Section(1, 0, 2, 0))});
    PumpEvents();
    for (const bool alt : {false, true})
    {
        // Cleared on each pass, or the second key press would find all rows selected already by
        // the first.
        SelectRows(*list, {});
        PressKey(*list, 'A', true, alt);
        EXPECT_EQ(SelectedRows(*list), (std::vector<long>{0, 1, 2})) << alt;
        EXPECT_EQ(list->GetSelected().GetCount(), 3u);
    }
    // A selected row of a multiple selection keeps the selection; an unselected row is then selected alone. The
    // owner sees every press, to pop up its menu.
    int ownerPresses = 0;
    // Mouse events do not climb to the parent window by themselves in wxWidgets, so this counter
    // rises only if the list passes them on.
    frame.frame->Bind(wxEVT_RIGHT_DOWN, [&ownerPresses](wxMouseEvent&) { ++ownerPresses; });
    SelectRows(*list, {0, 2});
    RightDown(*list, RowPoint(*list, 2));
    EXPECT_EQ(SelectedRows(*list), (std::vector<long>{0, 2}));
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 2);
    RightDown(*list, RowPoint(*list, 1));
    EXPECT_EQ(SelectedRows(*list), (std::vector<long>{1}));
    EXPECT_EQ(list->GetSelected().GetCount(), 1u);
    // Below the last row nothing stays selected.
    RightDown(*list, RowPoint(*list, 2) + wxPoint(0, 200));
    EXPECT_EQ(SelectedRows(*list), std::vector<long>{});
    EXPECT_EQ(ownerPresses, 3);
}

TEST_F(FileListCtrl, TheOwnerReceivesDeleteAndCtrlRAndTheAltLayoutKeys)
{
    std::vector<int> keys;
    // Key events, too, do not travel to the parent window on their own, so what arrives here is
    // what the list chose to forward.
    frame.frame->Bind(wxEVT_KEY_DOWN, [&keys](wxKeyEvent& event) { keys.push_back(event.GetKeyCode()); });
    PressKey(*list, WXK_DELETE, false, false);
    PressKey(*list, 'R', true, false);
    PressKey(*list, 'S', false, true);
    // A plain letter without Ctrl or Alt is not meant for the owner and must be missing from the
    // keys collected.
    PressKey(*list, 'Q', false, false);
    EXPECT_EQ(keys, (std::vector<int>{WXK_DELETE, 'R', 'S'}));
}

TEST_F(FileListCtrl, SavedAsCsvTheListReadsBackWithItsQuotedFields)
{
    auto quoted = Described(L"a.c4f", {2025, 5, 1}, L"1", L"1", Section(1, 0, 2, 0));
    // Holds a semicolon, a comma and quotation marks, so with either of the two characters as
    // separator the field has to be quoted and its inner quotes escaped to survive the trip.
    quoted->Peregon = L"Москва; \"Тверь\", 2";
    Show({quoted, Described(L"b.c4f", {2025, 5, 2}, L"2", L"1", Section(3, 0, 4, 0))});
    TempFolder folder;
    const std::filesystem::path path = folder.Path() / "list.csv";
    ASSERT_TRUE(ExportFileListHtml(*list, platform::ToWide(path), VListExportKind::SeparatedText));
    // Read with the same separator that the list settings give; a fixed one could split the fields
    // differently.
    const csv_test::Rows rows = csv_test::ReadCsv(path.string(), WStringToString(GetListSeparator()));
    // One row of headings and two rides.
    ASSERT_EQ(rows.size(), 3u);
    // The 19 columns are followed by one empty field, which the separator after the last column
    // creates.
    ASSERT_EQ(rows[0].size(), 20u) << "every field is followed by the separator";
    EXPECT_EQ(rows[0][1], "Дата поездки");
    EXPECT_EQ(rows[0][14], "Заз Опт/ППР/РА");
    EXPECT_EQ(rows[1][2], "Москва; \"Тверь\", 2");
    EXPECT_EQ(rows[1][7], "a.c4f");
    EXPECT_EQ(rows[2][1], "02.05.2025");
    EXPECT_EQ(rows[2][5], "3 км 0 м");
}

using StationPtr = boost::shared_ptr<VStationDescription>;

// The station counterpart of Described, also without a file behind it. The date is fixed because
// the tests using it leave the date filter off.
StationPtr Station(const std::wstring& name, const std::wstring& code, const std::wstring& station,
                   const std::wstring& park, const std::wstring& way)
{
    auto file = boost::make_shared<VStationDescription>(VFileName(L"/data/" + name), false);
    file->RailDate = {2025, 5, 14};
    file->StCode = code;
    file->StName = station;
    file->Park = park;
    file->Way = way;
    return file;
}

// As with the other fixture, the frame owns the list. There is no helper for showing files here,
// because this filter takes a depth and a node path in place of a tree selection.
class StationListCtrl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        list = new VStationListCtrl(frame.frame, 75, &actions.stationFiles, boost::make_shared<VIBDatabase>());
    }

    VListFrame frame;
    VMenuActionRegistry actions;
    VStationListCtrl* list = nullptr;
};

TEST_F(StationListCtrl, ShowsTheCellsOfATestKitStationRide)
{
    TempFolder folder;
    testkit::VSyntheticRide ride;
    ride.SetStationRide(123, L"Узловая", L"П1");
    ride.wayText = "5";
    ride.Write(folder.Path() / "station.s4f");
    auto file =
        boost::make_shared<VStationDescription>(VFileName(platform::ToWide(folder.Path() / "station.s4f")), true);
    // Set by hand after the file has been read, to give the cell 2/3 known values: the first
    // number goes before the slash and the count after it.
    file->AttachToKnown = 2;
    file->AttachCount = 3;
    list->GetAll().GetItems() = {file};
    list->ApplyFilter(0, L"", false, AnyDay, AnyDay);
    ASSERT_EQ(list->GetColumnCount(), 10);
    ASSERT_EQ(list->GetItemCount(), 1);
    // The date comes from the test kit itself, as this ride sets none.
    const std::vector<std::wstring> expected = {L"",     L"14.05.2025", L"123", L"Узловая",
                                                L"П1",   L"5",          L"station.s4f",
                                                L"2/3",  L"-",          L"-"};
    for (int column = 0; column < 10; ++column)
        EXPECT_EQ(list->GetItemText(0, column).ToStdWstring(), expected[static_cast<size_t>(column)]) << column;
}

TEST_F(StationListCtrl, ADamagedFileShowsItsDamageInTheColourOfErrorsUnderEveryNode)
{
    TempFolder folder;
    const fs::path cut = folder.Path() / "cut.s4f";
    testkit::VSyntheticRide ride;
    ride.SetStationRide(123, L"Узловая", L"П1");
    ride.Write(cut);
    // Keeps only the first 1000 bytes. Unlike a file missing a little of its tail, this one counts
    // as damaged and shows a message instead of its fields.
    fs::resize_file(cut, 1000);
    list->GetAll().GetItems() = {Station(L"p1.s4f", L"123", L"Узловая", L"П1", L"1"),
                                 boost::make_shared<VStationDescription>(VFileName(platform::ToWide(cut)), true)};
    // The path names a station that neither file belongs to. The intact one disappears, while the
    // damaged one stays because it has no station to be judged by.
    list->ApplyFilter(1, L"123 - Другая", false, AnyDay, AnyDay);
    ASSERT_EQ(ColumnTexts(*list, 6), std::vector<std::wstring>{L"cut.s4f"});
    // The message stands in the station name's column. Only its beginning is compared, as the rest
    // depends on the kind of damage; the full text is printed if the check fails.
    EXPECT_TRUE(list->GetItemText(0, 3).StartsWith(wxString::FromUTF8("Файл поврежден: ")))
        << list->GetItemText(0, 3).utf8_string();
    ASSERT_NE(list->OnGetItemAttr(0), nullptr);
    EXPECT_EQ(list->OnGetItemAttr(0)->GetTextColour(), wxColour(192, 0, 0));
}

TEST_F(StationListCtrl, ThePathOfTheStationTreeNodeChoosesTheFiles)
{
    // The third station shares the code 123 and the beginning of the name with the others, so a
    // match by code or by prefix alone would wrongly let it in.
    list->GetAll().GetItems() = {
        Station(L"p1.s4f", L"123", L"Узловая", L"П1", L"1"),
        Station(L"p1w2.s4f", L"123", L"Узловая", L"П1", L"2"),
        Station(L"other.s4f", L"123", L"Узловая-2", L"П1", L"1"),
        Station(L"p2.s4f", L"123", L"Узловая", L"П2", L"1"),
    };
    struct Case
    {
        int depth;
        std::wstring path;
        std::vector<std::wstring> shown;
    };
    // A path runs from the chosen node up to the station: way, then park, then the code and name
    // joined by a dash, divided by semicolons. The depth says how many parts there are, so
    // 2;П1;123 - Узловая at depth 3 leaves only the file of way 2.
    for (const Case& c : std::vector<Case>{
             {0, L"", {L"p1.s4f", L"p1w2.s4f", L"other.s4f", L"p2.s4f"}},
             {1, L"123 - Узловая", {L"p1.s4f", L"p1w2.s4f", L"p2.s4f"}},
             {2, L"П1;123 - Узловая", {L"p1.s4f", L"p1w2.s4f"}},
             {3, L"2;П1;123 - Узловая", {L"p1w2.s4f"}},
             // A path shorter than its depth, or a deeper node, chooses nothing.
             {3, L"П1;123 - Узловая", {}},
             {4, L"1;2;П1;123 - Узловая", {}},
         })
    {
        SCOPED_TRACE(testing::Message() << c.depth << " " << WStringToString(c.path));
        list->ApplyFilter(c.depth, c.path, false, AnyDay, AnyDay);
        EXPECT_EQ(ColumnTexts(*list, 6), c.shown);
    }
}
} // namespace

/*
 * Drives SortByColumn of the file, station and database ride lists through tables of cases. A case
 * fills two blank descriptions so that one key decides between them, and CheckColumnKey then plays
 * the clicks and re-sorts on a new list. The result is read back in two ways: the order of the
 * items, and a signed sort state that holds the column plus one, negative when reversed and 0
 * before a first sort. The later tests cover what the tables can't: columns without a key, a
 * longer run of clicks, and the two comparison functions for dates and texts.
 */
#include "uilib/lists/DescriptionOrder.h"
#include "uilib/lists/VListFiles.h"
#include "uilib/lists/VListStations.h"
#include "uilib/lists/VListTrails.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Two descriptions that differ in the key of the column: `first` must come before `second`.
template <typename Description> struct Case
{
    // Counted from zero. The sort state adds one, because column 0 would otherwise have no sign to
    // reverse: it gives 1 and -1, column 10 gives 11 and -11.
    std::int32_t column;
    std::string name;
    // Gets two default descriptions and sets only the fields the case is about, plus now and then
    // a lower-ranking field that points the other way, to prove which one is compared first.
    std::function<void(Description& first, Description& second)> make;
};

// Sorting [second, first] by the column gives [first, second]; a second click reverses; a re-sort with keep holds
// the reversed order; a click on another column with a key starts in that column's own order.
template <typename List, typename Description> void CheckColumnKey(const Case<Description>& c)
{
    // The cases share the assertions below, so a failure needs the case name to be traced to its
    // row.
    SCOPED_TRACE(c.name);
    List list;
    auto first = boost::make_shared<Description>();
    auto second = boost::make_shared<Description>();
    c.make(*first, *second);
    // The wrong order on purpose: a sort that did nothing would fail the first check.
    list.GetItems() = {second, first};

    list.SortByColumn(c.column, false);
    // The vectors hold shared pointers, so this compares the identity of the items and not their
    // contents.
    EXPECT_EQ(list.GetItems(), (std::vector{first, second}));
    EXPECT_EQ(list.GetSortState(), c.column + 1);

    list.SortByColumn(c.column, false);
    EXPECT_EQ(list.GetItems(), (std::vector{second, first}));
    EXPECT_EQ(list.GetSortState(), -(c.column + 1));

    // Refilled in another order, as after a reload: the last order comes back.
    list.GetItems() = {first, second};
    // The column is asked from the list while its state is negative, so GetSortColumn has to drop
    // both the sign and the added one: -11 must give 10.
    list.SortByColumn(list.GetSortColumn(), true);
    EXPECT_EQ(list.GetItems(), (std::vector{second, first}));
    EXPECT_EQ(list.GetSortState(), -(c.column + 1));

    // The same column once more, now without a refill. With false here the state would turn
    // positive again.
    list.SortByColumn(c.column, true);
    EXPECT_EQ(list.GetSortState(), -(c.column + 1)) << "keep holds the direction";
}

// Only the day and the millisecond vary, so two dates from here differ in nothing else.
VDateTime Date(std::uint16_t day, std::uint16_t millisecond = 0)
{
    return VDateTime(2024, 3, day, 10, 0, 0, millisecond);
}
} // namespace

// Columns 0, 1 and 9 put the marked or later ride first; the others run upwards from the smaller
// value.
TEST(ListSort, EveryColumnOfTheMainWayFileListOrdersByItsKey)
{
    using D = VFileDescription;
    const std::vector<Case<D>> cases = {
        {0, "registered first", [](D& a, D&) { a.IsInBase = true; }},
        {1, "later ride first",
         [](D& a, D& b)
         {
             a.RailDate = Date(5);
             b.RailDate = Date(4);
         }},
        {2, "stretch",
         [](D& a, D& b)
         {
             // Differs in case alone: the capital has the smaller UTF-16 unit and goes first.
             a.Peregon = L"Клин";
             b.Peregon = L"клин";
         }},
        {3, "direction, a prefix first",
         [](D& a, D& b)
         {
             a.Dir = L"101";
             b.Dir = L"1010";
         }},
        {4, "way",
         [](D& a, D& b)
         {
             a.Way = L"1";
             b.Way = L"2";
         }},
        {5, "start metre",
         [](D& a, D& b)
         {
             // The metres compare as numbers. As texts, "300" would come before "50".
             a.Section.start = {12, 50};
             b.Section.start = {12, 300};
         }},
        {6, "end km",
         [](D& a, D& b)
         {
             // The kilometre outranks the metre: 11 km 900 m lies before 12 km 0 m although 900 is
             // greater than 0.
             a.Section.end = {11, 900};
             b.Section.end = {12, 0};
         }},
        {7, "path by folder first",
         [](D& a, D& b)
         {
             // The casts assign just the file name base of the description. The names z and a run
             // against the folders a and b, so comparing names first would fail.
             static_cast<VFileName&>(a) = VFileName(L"/data/a/z.c4f");
             static_cast<VFileName&>(b) = VFileName(L"/data/b/a.c4f");
         }},
        {8, "ride type",
         [](D& a, D& b)
         {
             a.TypeOfTrail = -1;
             b.TypeOfTrail = 3;
         }},
        {9, "PPR first", [](D& a, D&) { a.HavePPR = true; }},
        {10, "oversteps",
         [](D& a, D& b)
         {
             // 2 before 10 holds for numbers only; as text "10" would come first.
             a.CntOversteps = 2;
             b.CntOversteps = 10;
         }},
        {11, "curves", [](D&, D& b) { b.CntCurves = 1; }},
        {12, "model curves", [](D&, D& b) { b.CntModelCurves = 1; }},
        {13, "profile marks", [](D&, D& b) { b.CntPrfMarks = 1; }},
        {14, "sum of the six gap counts",
         [](D& a, D& b)
         {
             // 5 against 3 + 3 = 6. No single count of b exceeds 5, so the case passes only if the
             // counts are added up.
             a.CntZazStdLeft = 5;
             b.CntZazPPRRight = 3;
             b.CntZazRARight = 3;
         }},
        {15, "sum of the four picture counts",
         [](D& a, D& b)
         {
             // Again the sum decides: 4 against 2 + 3 = 5, with both parts of b below 4.
             a.CntPicStdRight = 4;
             b.CntPicStdLeft = 2;
             b.CntPicRALeft = 3;
         }},
        {16, "tape records", [](D&, D& b) { b.CntTrackMsr = 1; }},
        {17, "cross-section diagrams", [](D&, D& b) { b.CntPprGraph = 1; }},
    };
    // The list type can't be deduced from the case and is named here; the description type follows
    // from the argument.
    for (const Case<D>& c : cases)
        CheckColumnKey<VListFiles>(c);
}

// Column 2 is left out because it has no key, which a later test checks. Unlike in the file list,
// the larger number of curves or profile marks goes first here.
TEST(ListSort, EveryColumnOfTheStationFileListOrdersByItsKey)
{
    using D = VStationDescription;
    const std::vector<Case<D>> cases = {
        {0, "registered first", [](D& a, D&) { a.IsInBase = true; }},
        {1, "later ride first",
         [](D& a, D& b)
         {
             a.RailDate = Date(5);
             b.RailDate = Date(1);
         }},
        {3, "station",
         [](D& a, D& b)
         {
             a.StName = L"Бор";
             b.StName = L"Бордо";
         }},
        {4, "park",
         [](D& a, D& b)
         {
             a.Park = L"А";
             b.Park = L"Б";
         }},
        {5, "way",
         [](D& a, D& b)
         {
             // Ways are texts: "10" precedes "9" because the unit of 1 is smaller than that of 9.
             a.Way = L"10";
             b.Way = L"9";
         }},
        {6, "path",
         [](D& a, D& b)
         {
             static_cast<VFileName&>(a) = VFileName(L"/data/a.s4f");
             static_cast<VFileName&>(b) = VFileName(L"/data/b.s4f");
         }},
        {7, "more marks bound to known objects first",
         [](D& a, D& b)
         {
             // 3 known marks win against 1, although b has 9 marks in total. This and the next two
             // cases walk down the tie-breakers of column 7.
             a.AttachToKnown = 3;
             b.AttachToKnown = 1;
             b.AttachCount = 9;
         }},
        {7, "then more bound marks",
         [](D& a, D& b)
         {
             // A tie at 2 known marks passes the choice to the totals, 6 against 4. Registering b
             // shows that registration ranks below them.
             a.AttachToKnown = b.AttachToKnown = 2;
             a.AttachCount = 6;
             b.AttachCount = 4;
             b.IsInBase = true;
         }},
        {7, "then registered files",
         [](D& a, D& b)
         {
             // Both mark counts tie, so registration is what remains to decide.
             a.AttachToKnown = b.AttachToKnown = 2;
             a.AttachCount = b.AttachCount = 4;
             a.IsInBase = true;
         }},
        {8, "more curves first", [](D& a, D&) { a.CntCurves = 2; }},
        {9, "more profile marks first", [](D& a, D&) { a.CntPrfMarks = 2; }},
    };
    for (const Case<D>& c : cases)
        CheckColumnKey<VListStations>(c);
}

// Columns 5 and 6 take their key from the kind of way, so they have separate cases for main and
// station ways.
TEST(ListSort, EveryColumnOfTheDatabaseRideListOrdersByItsKey)
{
    using D = VTrailDescription;
    const std::vector<Case<D>> cases = {
        {0, "file found in the local folder first",
         [](D& a, D& b)
         {
             // The file with a folder wins although its name, z, sorts after a.
             a.File = VFileName(L"/data/z.c4f");
             b.File = VFileName(std::wstring(), L"a.c4f");
         }},
        {1, "file name part",
         [](D& a, D& b)
         {
             // Here the name alone counts, and the folders z and a would give the opposite order.
             // The path column of the file list works the other way round.
             a.File = VFileName(L"/z/a.c4f");
             b.File = VFileName(L"/a/b.c4f");
         }},
        {2, "car",
         [](D& a, D& b)
         {
             a.Nvps = L"ЦНИИ-2";
             b.Nvps = L"ЦНИИ-4";
         }},
        {3, "later ride first",
         [](D& a, D& b)
         {
             a.DateTrail = Date(9);
             b.DateTrail = Date(8);
         }},
        {4, "later registration first",
         [](D& a, D& b)
         {
             a.DateComp = Date(9);
             b.DateComp = Date(8);
         }},
        {5, "main way: direction code",
         [](D& a, D& b)
         {
             a.DirCode = L"10101";
             b.DirCode = L"20202";
         }},
        {5, "station way: more known marks first",
         [](D& a, D& b)
         {
             // 2 known marks beat none, even against a total of 8.
             a.IsStation = b.IsStation = true;
             a.AttachToKnown = 2;
             b.AttachCount = 8;
         }},
        {5, "station way: then more marks",
         [](D& a, D& b)
         {
             a.IsStation = b.IsStation = true;
             a.AttachCount = 8;
             b.AttachCount = 7;
         }},
        {6, "main way: way code",
         [](D& a, D& b)
         {
             a.WayCode = L"1";
             b.WayCode = L"2";
         }},
        {6, "station way: rides with curves first",
         [](D& a, D& b)
         {
             a.IsStation = b.IsStation = true;
             // One curve puts a first in spite of its way code, 9 against 0, so for station ways
             // the curves outrank the code.
             a.CrvCount = 1;
             a.WayCode = L"9";
             b.WayCode = L"0";
         }},
        {7, "start",
         [](D& a, D& b)
         {
             a.Section.start = {12, 50};
             b.Section.start = {12, 300};
         }},
        {8, "end",
         [](D& a, D& b)
         {
             a.Section.end = {3, 0};
             b.Section.end = {4, 0};
         }},
        {9, "ride type descending",
         [](D& a, D& b)
         {
             // The opposite direction to the ride type column of the file list, where the smaller
             // value leads.
             a.TypeOfTrail = 2;
             b.TypeOfTrail = 1;
         }},
        {10, "oversteps descending", [](D& a, D&) { a.OtstCount = 7; }},
        {11, "curves", [](D&, D& b) { b.CrvCount = 3; }},
        {12, "optical curves first", [](D& a, D&) { a.CrvOptics = true; }},
        {13, "passport curves", [](D&, D& b) { b.PaspCount = 1; }},
        {14, "statistics", [](D&, D& b) { b.StatCount = 1; }},
        {15, "gaps", [](D&, D& b) { b.ZazCount = 1; }},
        {16, "profile", [](D&, D& b) { b.ProfCount = 1; }},
        {17, "unbalanced accelerations", [](D&, D& b) { b.JagUskorCount = 1; }},
        {18, "unloaded-side wear", [](D&, D& b) { b.PrNgrCount = 1; }},
        {19, "way markers", [](D&, D& b) { b.WayMarkerCount = 1; }},
        {20, "gap pictures",
         [](D& a, D& b)
         {
             // -1 is a value of its own and sorts before 0; treating the two as equal would break
             // this case.
             a.RailGapPicCount = -1;
             b.RailGapPicCount = 0;
         }},
    };
    for (const Case<D>& c : cases)
        CheckColumnKey<VListTrails>(c);
}

TEST(ListSort, AColumnWithoutAKeyChangesNeitherOrderNorState)
{
    VListFiles files;
    auto a = boost::make_shared<VFileDescription>();
    auto b = boost::make_shared<VFileDescription>();
    // The first click on column 10 gives b, a and the second gives a, b with state -11. The list
    // is thus in a reversed sort that a stray change would disturb.
    a->CntOversteps = 5;
    files.GetItems() = {a, b};
    files.SortByColumn(10, false);
    files.SortByColumn(10, false);
    ASSERT_EQ(files.GetItems(), (std::vector{a, b}));
    // 18 and 19 lie just past the last column with a key, 17, and -1 is what GetSortColumn returns
    // for an unsorted list.
    for (const std::int32_t column : {18, 19, -1})
    {
        SCOPED_TRACE(column);
        files.SortByColumn(column, false);
        EXPECT_EQ(files.GetItems(), (std::vector{a, b}));
        EXPECT_EQ(files.GetSortState(), -11);
    }

    VListStations stations;
    auto s = boost::make_shared<VStationDescription>();
    auto t = boost::make_shared<VStationDescription>();
    // The codes are in falling order, so a sort by station code would swap the two items and be
    // noticed.
    s->StCode = L"2";
    t->StCode = L"1";
    stations.GetItems() = {s, t};
    stations.SortByColumn(2, false);
    EXPECT_EQ(stations.GetItems(), (std::vector{s, t}));
    EXPECT_EQ(stations.GetSortState(), 0);
    EXPECT_EQ(stations.GetSortColumn(), -1);

    VListTrails trails;
    trails.SortByColumn(21, false);
    EXPECT_EQ(trails.GetSortState(), 0);
}

TEST(ListSort, ThreeClicksOnTheRideDateGiveLatestEarliestLatest)
{
    VListFiles files;
    // Neither rising nor falling, so the first click has to move items.
    for (const std::uint16_t day : {3, 1, 2})
    {
        auto item = boost::make_shared<VFileDescription>();
        item->RailDate = Date(day);
        files.GetItems().push_back(item);
    }
    const auto days = [&files]
    {
        std::vector<int> result;
        for (const auto& item : files.GetItems())
            result.push_back(item->RailDate.day);
        return result;
    };
    files.SortByColumn(1, false);
    EXPECT_EQ(days(), (std::vector{3, 2, 1}));
    files.SortByColumn(1, false);
    EXPECT_EQ(days(), (std::vector{1, 2, 3}));
    files.SortByColumn(1, false);
    EXPECT_EQ(days(), (std::vector{3, 2, 1}));
    // Column 1 in its own order: 1 + 1, positive after an odd number of clicks.
    EXPECT_EQ(files.GetSortState(), 2);

    // A click on another column starts with that column's own order.
    files.SortByColumn(1, false);
    // The fourth click left the state at -2. The reversed direction must not carry over to column
    // 0.
    files.SortByColumn(0, false);
    EXPECT_EQ(files.GetSortState(), 1);
}

TEST(ListSort, KeysCompareTextsByUtf16UnitsAndDatesToTheSecond)
{
    EXPECT_TRUE(DateComesBefore(Date(2), Date(1)));
    // Both dates fall in the same second, so neither comes before the other in either direction,
    // and the sort treats them as equal.
    EXPECT_FALSE(DateComesBefore(Date(1, 900), Date(1, 100)));
    EXPECT_FALSE(DateComesBefore(Date(1, 100), Date(1, 900)));

    EXPECT_TRUE(TextComesBefore(L"A", L"a")) << "case-sensitive";
    EXPECT_TRUE(TextComesBefore(L"Ab", L"Abc"));
    EXPECT_FALSE(TextComesBefore(L"Abc", L"Ab"));
    // Equal texts must give false, since a sort needs a strict order.
    EXPECT_FALSE(TextComesBefore(L"x", L"x"));
    // U+1F600 is the pair D83D DE00 in UTF-16, and D7FF is below D83D.
    EXPECT_TRUE(TextComesBefore(L"\uD7FF", L"\U0001F600"));
    // Comparing whole code points would reverse this one, as 1F600 is greater than FFFD. The units
    // D83D and FFFD decide instead, also where wchar_t is 32 bits wide.
    EXPECT_TRUE(TextComesBefore(L"\U0001F600", L"\uFFFD")) << "a surrogate pair sorts below U+E000";
    // The first units are equal here, so the second ones decide: DE00 against DE01.
    EXPECT_TRUE(TextComesBefore(L"\U0001F600", L"\U0001F601"));
}

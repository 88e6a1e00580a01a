// The repair list over the suite database: the records and cells of the loader, the filters by date and
// direction-way, sorting by a header click, selection by id with its queries, deletion by id and the repairs
// ready for evaluation.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/lists/VListTrails.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/lists/tests/RepairTestData.h"

namespace
{
// wxDateTime counts months from zero, hence the minus one: month 5 becomes 4, which is May.
wxDateTime Day(int year, int month, int day)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year);
}

// The text is converted to UTF-8 so that it can be compared with the narrow Cyrillic literals of
// the tests.
std::string Cell(const VRepairListCtrl& list, long row, long column)
{
    return list.OnGetItemText(row, column).ToStdString(wxConvUTF8);
}

// The ids of the shown rows, in row order.
std::vector<std::int32_t> ShownIds(const VRepairListCtrl& list)
{
    std::vector<std::int32_t> ids;
    for (const auto& record : list.GetShown().GetItems())
        ids.push_back(record->Id);
    return ids;
}
} // namespace

// Two connections are at work. The list reads and deletes through shared, while Number still
// answers after shared is disconnected, so its checks look at the database from outside the list's
// connection.
class RepairList : public RepairDb
{
protected:
    void SetUp() override
    {
        RepairDb::SetUp();
        EnsureWxStarted();
        frame = new wxFrame(nullptr, wxID_ANY, L"Ремонты");
        list = new VRepairListCtrl(frame, 21);
    }
    void TearDown() override
    {
        // The window goes before the database fixture, the reverse of SetUp, so the list is gone
        // by the time the base class tears down.
        DestroyMadeWindow(frame);
        RepairDb::TearDown();
    }

    // The full list read again and every repair shown.
    void ShowAll(const std::wstring& road = L"Все дороги")
    {
        list->Reload(*shared, road);
        // With both flags off neither the invalid default dates nor the text restrict the rows.
        list->ApplyFilter(false, wxDateTime(), wxDateTime(), false, L"");
    }

    // Another direction with ways of the codes; the ids of its ways in order.
    std::vector<std::int32_t> AddDirection(int id, const std::string& code, const std::vector<std::string>& ways)
    {
        Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (" + std::to_string(id) + ", '" +
             code + "', 'Направление', 0)");
        std::vector<std::int32_t> ids;
        for (const std::string& way : ways)
        {
            // The id is built from the direction and the position of the way: direction 2 with
            // three ways gives 200, 201 and 202. More than a hundred ways would run into the ids
            // of the next direction.
            const int wayId = id * 100 + static_cast<int>(ids.size());
            Exec("insert into adm_way (id, adm_direction_id, code) values (" + std::to_string(wayId) + ", " +
                 std::to_string(id) + ", '" + way + "')");
            ids.push_back(wayId);
        }
        return ids;
    }

    wxFrame* frame = nullptr;
    // A child of the frame, destroyed with it, so it is never deleted on its own.
    VRepairListCtrl* list = nullptr;
};

TEST_F(RepairList, ShowsEachRepairWithItsStoredEvaluationAndTheRoadIsABoundValue)
{
    // The end lies at 6 km 250.4 m, and the cell is expected to show whole metres, "6 км 250 м".
    const std::int32_t evaluated = AddRepair({2024, 5, 6}, {2024, 5, 20}, 3, 0, 6, 250.4f);
    const std::int32_t plain = AddRepair({2024, 7, 1}, {2024, 7, 9}, 7, 100, 8, 0);
    const std::int64_t before = RegisterRide(WriteRide("до ремонта.c4f", {2024, 5, 1, 10, 0, 0}));
    const std::int64_t after = RegisterRide(WriteRide("после ремонта.c4f", {2024, 5, 25, 10, 0, 0}));
    ASSERT_GT(before, 0);
    ASSERT_GT(after, 0);
    // Only the first repair gets an evaluation, so the second shows which cells stay empty without
    // one.
    AddEstimate(evaluated, before, after, "2024-06-02 12:00:00");

    ShowAll();
    ASSERT_EQ(list->GetItemCount(), 2);
    ASSERT_EQ(ShownIds(*list), (std::vector<std::int32_t>{evaluated, plain}));
    // Columns 0 to 11 in order: direction and way codes, kind of repair, first and last day, start
    // and end, the mark of an evaluation, the rides before and after, an empty cell and the day of
    // the evaluation.
    const std::vector<std::string> first{"12345", "1", "Средний ремонт пути", "06.05.2024", "20.05.2024",
                                         "3 км 0 м", "6 км 250 м", WStringToUtf8(CheckMarkText(true)),
                                         "до ремонта.c4f", "после ремонта.c4f", "", "02.06.2024"};
    for (long column = 0; column < 12; ++column)
        EXPECT_EQ(Cell(*list, 0, column), first[static_cast<std::size_t>(column)]) << column;
    for (long column : {7, 8, 9, 10, 11})
        EXPECT_EQ(Cell(*list, 1, column), "") << column;
    // A row or column one past the end gives an empty text instead of an error: the rows are 0 and
    // 1, the columns 0 to 11.
    EXPECT_EQ(Cell(*list, 2, 0), "");
    EXPECT_EQ(Cell(*list, 0, 12), "");
    const auto& record = *list->GetShown().GetItems()[0];
    EXPECT_EQ(record.SpeedBefore, 120);
    EXPECT_EQ(record.Section.size, 20);

    // The road of the passport holds the way; a name with an apostrophe is a road of none.
    ShowAll(L"Московская");
    EXPECT_EQ(list->GetItemCount(), 2);
    // As a bound value the apostrophe is plain data. Pasted into the statement it would end the
    // literal early, and the reload would fail instead of finding no rows.
    ShowAll(L"О'Нил");
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(RepairList, TheFiltersKeepRepairsInsideTheDaysAndUnderTheDirectionWayPrefix)
{
    // Way 1 is a prefix of way 10 but not of way 2, which tells a prefix match from an exact one.
    const std::vector<std::int32_t> ways12 = AddDirection(2, "12", {"1", "10", "2"});
    // The code 012 contains 12 but does not start with it, so a match anywhere in the text would
    // wrongly let this direction through.
    const std::vector<std::int32_t> ways012 = AddDirection(3, "012", {"1"});
    // The days are nested: a runs from the 10th to the 20th, b from the 11th to the 19th, c and d
    // from the 12th to the 18th. Narrowing the range by a day therefore drops a first.
    const std::int32_t a = AddRepair({2024, 5, 10}, {2024, 5, 20}, 1, 0, 2, 0, ways12[0]);
    const std::int32_t b = AddRepair({2024, 5, 11}, {2024, 5, 19}, 1, 0, 2, 0, ways12[1]);
    const std::int32_t c = AddRepair({2024, 5, 12}, {2024, 5, 18}, 1, 0, 2, 0, ways12[2]);
    const std::int32_t d = AddRepair({2024, 5, 12}, {2024, 5, 18}, 1, 0, 2, 0, ways012[0]);
    // Read once for all cases: each filter has to start from the full list, or a narrow case would
    // leave too few rows for the next.
    list->Reload(*shared, L"Все дороги");
    struct Case
    {
        bool dates;
        wxDateTime from;
        wxDateTime to;
        bool dirWay;
        std::wstring text;
        std::vector<std::int32_t> shown;
    };
    // d comes first although it was added last and starts no earlier than the others, so the
    // direction code outranks the date, and 012 sorts before 12 as text. The filter text is
    // matched against the start of direction-way: "12-1" fits 12-1 and 12-10, "12-10-" is longer
    // than either, and an empty text fits all four.
    const Case cases[] = {
        {false, {}, {}, false, L"", {d, a, b, c}},
        // Strictly inside the days: a repair that starts on the from day or ends on the to day is left out.
        {true, Day(2024, 5, 10), Day(2024, 5, 20), false, L"", {d, b, c}},
        {true, Day(2024, 5, 9), Day(2024, 5, 21), false, L"", {d, a, b, c}},
        {false, {}, {}, true, L"12-1", {a, b}},
        {false, {}, {}, true, L"12", {a, b, c}},
        {false, {}, {}, true, L"012-1", {d}},
        {false, {}, {}, true, L"12-10-", {}},
        {false, {}, {}, true, L"", {d, a, b, c}},
        {true, Day(2024, 5, 10), Day(2024, 5, 20), true, L"12-1", {b}},
    };
    for (const Case& each : cases)
    {
        list->ApplyFilter(each.dates, each.from, each.to, each.dirWay, each.text);
        EXPECT_EQ(ShownIds(*list), each.shown) << WStringToUtf8(each.text);
        // The control asks for cells by row number, so its row count has to follow the shown
        // records; a larger count would ask for rows that are gone.
        EXPECT_EQ(list->GetItemCount(), static_cast<long>(each.shown.size()));
    }
}

TEST_F(RepairList, AHeaderClickSortsASecondReversesAndARebuildKeepsTheOrder)
{
    // Dates and kilometres run in opposite orders: by date early, middle, late, by start kilometre
    // late (1), middle (3), early (5). The result therefore tells which column was sorted.
    const std::int32_t late = AddRepair({2024, 8, 1}, {2024, 8, 5}, 1, 0, 2, 0);
    const std::int32_t early = AddRepair({2024, 3, 1}, {2024, 3, 5}, 5, 0, 6, 0);
    const std::int32_t middle = AddRepair({2024, 5, 1}, {2024, 5, 5}, 3, 0, 4, 0);
    ShowAll();
    const auto click = [&](int column)
    {
        // The event carries the zero-based column and is handled before the call returns, so the
        // new order can be read at once.
        wxListEvent event(wxEVT_LIST_COL_CLICK, list->GetId());
        event.m_col = column;
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
    };
    click(3);
    EXPECT_EQ(ShownIds(*list), (std::vector<std::int32_t>{early, middle, late}));
    // The state is the column number plus one, negative for descending: column 3 gives 4, then -4.
    // Without the one, column 0 could not carry a sign.
    EXPECT_EQ(list->GetSortState(), 4);
    click(3);
    EXPECT_EQ(ShownIds(*list), (std::vector<std::int32_t>{late, middle, early}));
    EXPECT_EQ(list->GetSortState(), -4);
    // Column 8 names the ride before the repair, which none of these three has, so the rows keep
    // their order.
    click(8);
    EXPECT_EQ(ShownIds(*list), (std::vector<std::int32_t>{late, middle, early}));
    list->ApplyFilter(false, wxDateTime(), wxDateTime(), false, L"");
    EXPECT_EQ(ShownIds(*list), (std::vector<std::int32_t>{late, middle, early}));
    // Ascending by start kilometre, 1, 3, 5, is the order already shown, so this click alone
    // proves nothing; the next one, which reverses it, shows that column 5 took over the sort.
    click(5);
    EXPECT_EQ(ShownIds(*list), (std::vector<std::int32_t>{late, middle, early}));
    click(5);
    EXPECT_EQ(ShownIds(*list), (std::vector<std::int32_t>{early, middle, late}));
}

TEST_F(RepairList, SelectingByIdSelectsItsRowAndSetsTheQueriesOfTheRepair)
{
    AddRepair({2024, 3, 1}, {2024, 3, 5}, 5, 0, 6, 0);
    const std::int32_t chosen = AddRepair({2024, 5, 1}, {2024, 5, 5}, 3, 400, 4, 0);
    ShowAll();
    // With nothing selected GetSelected still gives a record, one with the id -1, so callers need
    // no null check but must know that id.
    EXPECT_EQ(list->GetSelected()->Id, -1);
    EXPECT_EQ(list->GetSelectedIdText(), L"-1");
    // No condition stands between the table and the ordering: without a selected repair the query
    // covers all rides.
    EXPECT_NE(list->GetRideQuery().find(L"from MSR_TRAIL t order by"), std::wstring::npos);

    list->SelectById(chosen);
    EXPECT_EQ(list->GetSelected()->Id, chosen);
    EXPECT_EQ(list->GetSelectedIdText(), std::to_wstring(chosen));
    EXPECT_NE(list->GetSectionQuery().find(L"where r.id='" + std::to_wstring(chosen) + L"'"), std::wstring::npos);
    // The ride query finds the section by direction, way and start, 3 km 400 m, whereas the
    // section query above uses the repair's id.
    EXPECT_NE(list->GetRideQuery().find(L"d.code='12345' and w.code='1' and s.start_km=3 and s.start_m=400"),
              std::wstring::npos);
    // Both queries run on the server as they stand.
    for (const std::wstring& query : {list->GetSectionQuery(), list->GetRideQuery()})
    {
        VIBTransaction transaction;
        db.StartTransaction(transaction);
        VIBDataHandlerParameter rows;
        // Running the texts catches a wrong table or column name, which the searches for fragments
        // above would not. The transaction is rolled back, as nothing is to be kept.
        EXPECT_NO_THROW(db.ExecuteQueryW(transaction, query, rows)) << WStringToUtf8(query);
        db.Rollback(transaction);
    }

    // An id not shown and -1 keep the selection.
    for (const std::int32_t other : {-1, chosen + 100})
    {
        // -1 is also the id of the record that stands for no selection, yet passing it does not
        // clear the selection.
        list->SelectById(other);
        EXPECT_EQ(list->GetSelected()->Id, chosen);
    }
}

TEST_F(RepairList, DeletingARepairDeletesItAloneByItsId)
{
    // Two repairs of one way, the same days and kilometres but for the start metre.
    const std::int32_t first = AddRepair({2024, 5, 1}, {2024, 5, 5}, 3, 0, 4, 0);
    // A delete by way and days would take both repairs; the id alone separates them.
    const std::int32_t second = AddRepair({2024, 5, 1}, {2024, 5, 5}, 3, 500, 4, 0);
    ShowAll();
    list->SelectById(second);
    list->DeleteSelected(*shared);
    // Counted over a connection other than the one that deleted, so the deletion has to be
    // committed to be seen here.
    EXPECT_EQ(Number("select count(*) from repair_project where id = " + std::to_string(first)), 1);
    EXPECT_EQ(Number("select count(*) from repair_project where id = " + std::to_string(second)), 0);
    // The full list has dropped the repair without a reload.
    ASSERT_EQ(list->GetAll().GetCount(), 1u);
    EXPECT_EQ(list->GetAll().GetItems()[0]->Id, first);

    // Without a connection the repair stays, in the database and in the list, and the failure is shown.
    VListRepairs repairs = list->GetAll();
    shared->Disconnect();
    {
        VModalDialogRecorder boxes;
        // The failure comes back as false along with a message box, not as an exception.
        EXPECT_FALSE(repairs.Delete(first, *shared));
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Ошибка"));
        // Only the start of the message is fixed, since the rest may depend on the database's own
        // error text.
        EXPECT_TRUE(boxes.GetDialogs()[0].message.StartsWith(wxString::FromUTF8("Не удалось удалить ремонт")));
    }
    EXPECT_EQ(repairs.GetCount(), 1u);
    EXPECT_EQ(Number("select count(*) from repair_project"), 1);
}

TEST_F(RepairList, ReadyForEvaluationAreTheRepairsWithSpeedsAndARideOverThemAfterTheWorks)
{
    const std::int32_t ready = AddRepair({2024, 5, 1}, {2024, 5, 5}, 3, 0, 6, 0);
    // Its works end before the ride and it covers the same kilometres as the ready one, so the
    // absent speeds alone rule it out.
    const std::int32_t noSpeeds = AddRepair({2024, 4, 1}, {2024, 4, 5}, 3, 0, 6, 0);
    // Has speeds and the right kilometres, but its works end on 5 July, after the ride of 10 June.
    const std::int32_t noRideAfter = AddRepair({2024, 7, 1}, {2024, 7, 5}, 3, 0, 6, 0);
    // Beyond the rides' kilometres.
    const std::int32_t uncovered = AddRepair({2024, 5, 1}, {2024, 5, 5}, 9, 0, 12, 0);
    for (const std::int32_t id : {ready, noRideAfter, uncovered})
        AddProjectSpeed(id);
    RegisterRide(WriteRide("июнь.c4f", {2024, 6, 10, 9, 0, 0}));
    VListTrails rides;
    // The local ride list hides the fixture's member of the same name, so the folder has to be
    // reached through this.
    std::wstring folder = platform::ToWide(this->rides.Path());
    rides.ReadFromDatabase(*shared, MainWayTrails, folder);
    ASSERT_EQ(rides.GetCount(), 1u);

    ShowAll();
    // A header order set before does not apply to this list.
    list->SetSortState(-1);
    // Unlike ApplyFilter this asks the database, which is why it needs the connection and can
    // fail.
    list->ShowReadyForEstimate(rides, *shared);
    EXPECT_EQ(ShownIds(*list), (std::vector<std::int32_t>{ready}));
    EXPECT_EQ(list->GetItemCount(), 1);
    (void)noSpeeds;

    // A query that fails leaves the rows as they were.
    ShowAll();
    // Has to follow ShowAll, which reads through the same connection.
    shared->Disconnect();
    // The exception reaches the caller, so the shown rows may be replaced only after the query has
    // succeeded; all four repairs have to remain.
    EXPECT_ANY_THROW(list->ShowReadyForEstimate(rides, *shared));
    EXPECT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetShown().GetCount(), 4u);
}

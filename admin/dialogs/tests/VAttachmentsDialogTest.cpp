// The operator-mark object binding dialog and the track object list it picks objects from, over the station way
// of the test passport with the objects, marks and bindings that the fixture adds; the bindings that "ОК" leaves
// are read back from the database.

#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <algorithm>

#include <boost/make_shared.hpp>
#include <wx/listctrl.h>

#include "admin/dialogs/VAttachmentsDialog.h"
#include "admin/dialogs/VObjectListDialog.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/common/tests/DialogDriving.h"

using namespace dialog_test;

namespace
{
// Must equal the filename of the stw_trail row that SetUp inserts: the marks belong to that row,
// and a dialog opened with another name lists none.
const std::wstring Ride = L"bind.s4f";

// Texts of one column from top to bottom, in the order shown, so a comparison with a literal
// vector checks the row order too. An empty list gives an empty vector.
std::vector<std::wstring> Column(const wxListCtrl& list, int column)
{
    std::vector<std::wstring> texts;
    for (long row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.GetItemText(row, column).ToStdWstring());
    return texts;
}

// Compares the whole text of column 0 and returns the first match, or -1 when no row has it.
// Select asserts on that -1, while Picking tests for it and goes on.
long FindRow(const wxListCtrl& list, const std::wstring& text)
{
    for (long row = 0; row < list.GetItemCount(); ++row)
        if (list.GetItemText(row, 0).ToStdWstring() == text)
            return row;
    return -1;
}

// Delivers the event at once, so the handlers have finished when this returns. It does not touch
// the row's state in the control; a caller that needs the row selected must set that itself, as
// Select does.
void SendListEvent(wxListCtrl& list, wxEventType type, long row)
{
    wxListEvent event(type, list.GetId());
    event.SetEventObject(&list);
    event.SetIndex(row);
    list.HandleWindowEvent(event);
}

// Selects the row as a click would, with the selection event the dialogs listen to.
void Select(wxListCtrl& list, long row)
{
    // ASSERT_GE may be used here because the function returns void. It leaves this function, not
    // the test that called it.
    ASSERT_GE(row, 0);
    // The state is set before the event goes out, so that a handler asking the control for its
    // selection already finds the row.
    list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    SendListEvent(list, wxEVT_LIST_ITEM_SELECTED, row);
}

// Sends the events in the order a real double click produces them: the row is selected first and
// activated second.
void DoubleClick(wxListCtrl& list, long row)
{
    Select(list, row);
    SendListEvent(list, wxEVT_LIST_ITEM_ACTIVATED, row);
}

// Stands in for choosing a menu item without opening a menu. With ID_BIND the call returns only
// after the object list opened by the handler has been closed, so the result can be checked on the
// next line.
void Command(wxDialog& dialog, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&dialog);
    dialog.HandleWindowEvent(event);
}

// Rows have fixed ids from 901 on and are deleted before they are inserted, because SetUp runs for
// each test. Mark 901 lies at 250.5 and has no binding; mark 902 lies at 10 and is bound to points
// 901 and 902. Point 903, the signal, is bound to neither. The tests rely on exactly this layout.
class AttachmentsDialog : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        // wxWidgets has to be running before a test constructs its first dialog.
        EnsureWxStarted();
        // Way "3" of park 1 holds two switches and a signal without a type; mark 902 is bound to both switches.
        for (const char* sql :
             {"delete from stw_trail where id = 901", "delete from stw_point_to_object where id between 901 and 903",
              "delete from stw_object where id between 901 and 903", "delete from enu_object_type where id = 901",
              "insert into enu_object_type (id, name, stype, code) values (901, 'стрелка', 'стр.', 'SW')",
              "insert into stw_object (id, stw_park_id, enu_object_type_id, name) values (901, 1, 901, 'Стрелка 1')",
              "insert into stw_object (id, stw_park_id, enu_object_type_id, name) values (902, 1, 901, 'Стрелка 2')",
              "insert into stw_object (id, stw_park_id, name) values (903, 1, 'Светофор Н')",
              "insert into stw_point_to_object (id, stw_way_id, stw_object_id, km, m, height) "
              "values (901, 1, 901, 4, 100, 12.346)",
              "insert into stw_point_to_object (id, stw_way_id, stw_object_id, km, m, height_apr) "
              "values (902, 1, 902, 4, 200, 7.5)",
              "insert into stw_point_to_object (id, stw_way_id, stw_object_id, height, height_apr) "
              "values (903, 1, 903, 0, 0)",
              "insert into stw_trail (id, stw_way_id, filename) values (901, 1, 'bind.s4f')",
              "insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (901, 901, 4, 250.5)",
              "insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (902, 901, 1, 10)",
              "insert into stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) values (902, 901)",
              "insert into stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) values (902, 902)"})
            Exec(sql);
        // The dialogs get a connection of their own, while BoundPoints reads through db. What a
        // test reads back is therefore what the dialog has committed, not its pending work.
        database = boost::make_shared<VIBDatabase>();
        Connect(*database);
    }

    // The points bound to the mark in the database, in ascending order.
    std::vector<int> BoundPoints(int mark)
    {
        // A new transaction for each call, so that a call made after "ОК" sees the new bindings
        // even if an earlier call has already read the table.
        VIBTransaction transaction;
        db.StartTransaction(transaction);
        VIBDataHandlerParameter rows;
        db.ExecuteQuery(transaction,
                        ("select stw_point_to_object_id from stw_opmark_to_point where stw_opmark_id = " +
                         std::to_string(mark) + " order by 1")
                            .c_str(),
                        rows);
        db.Commit(transaction);
        std::vector<int> points;
        for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
            points.push_back(ReadInt(rows, i, 0));
        return points;
    }

    // Opens the object list directly, without the binding dialog. Each excluded entry is a key
    // made of the listed name, a space and the way code: "стр. Стрелка 1" on way "3" becomes "стр.
    // Стрелка 1 3".
    std::unique_ptr<VObjectListDialog> Objects(const std::vector<std::wstring>& excluded)
    {
        return std::make_unique<VObjectListDialog>(nullptr, Ride, database, excluded, L"3", L"1");
    }

    // An answer to the boxes the binding dialog opens: the object list, where the named object is double-clicked
    // (its listed names are kept in offered), and error boxes, answered OK.
    VModalDialogRecorder::Answer Picking(const std::wstring& name, std::vector<std::wstring>& offered)
    {
        // The name is copied because the answer is used after Picking has returned. The offered
        // vector is held by reference and must outlive the modal run.
        return [name, &offered](wxDialog* shown)
        {
            // The type of the window tells the two kinds of box apart: whatever is not the object
            // list is treated as an error box and closed with OK.
            auto* objects = dynamic_cast<VObjectListDialog*>(shown);
            if (!objects)
                return int(wxID_OK);
            // At this point the list is not yet running its modal loop, so the double click is
            // queued and happens once the loop processes events. The wxID_NONE returned below lets
            // the list really be shown.
            objects->CallAfter(
                [objects, name, &offered]
                {
                    // The names are taken before the double click, which may close the list.
                    offered = Column(*objects->GetList(), VObjectListDialog::COLUMN_OBJECT);
                    const long row = FindRow(*objects->GetList(), name);
                    if (row >= 0)
                        DoubleClick(*objects->GetList(), row);
                    // A successful double click has already ended the modal loop, and ending it
                    // twice is an error. If the name was not listed, the list is still modal and
                    // is cancelled here, otherwise the test would hang.
                    if (objects->IsModal())
                        objects->EndModal(wxID_CANCEL);
                });
            return int(wxID_NONE);
        };
    }

    boost::shared_ptr<VIBDatabase> database;
};

// Mark 901 is inserted first and has the lower id, yet it must come second: the order follows the
// coordinates, 10 before 250.5.
TEST_F(AttachmentsDialog, ListsTheMarksInMeasuredOrderWithTheirBoundObjects)
{
    VAttachmentsDialog dialog(nullptr, Ride, L"3", database);
    const wxListCtrl& list = *dialog.GetList();
    EXPECT_EQ(Column(list, 0), (std::vector<std::wstring>{L"мост", L"стрелка"}));
    EXPECT_EQ(Column(list, 1), (std::vector<std::wstring>{L"10.00", L"250.50"}));
    EXPECT_EQ(Column(list, 2), (std::vector<std::wstring>{L"стр. Стрелка 1;стр. Стрелка 2", L"-"}));
    // One way code for each bound object, joined like the names, so two switches on way "3" give
    // "3;3". A mark without bindings shows a dash in this and the other binding columns.
    EXPECT_EQ(Column(list, 3), (std::vector<std::wstring>{L"3;3", L"-"}));
    // Each height is the last non-zero one among the bound points.
    EXPECT_EQ(Column(list, 4), (std::vector<std::wstring>{L"12.35", L"-"}));
    // The two heights come from different points: 12.346 is the height of point 901, shown as
    // 12.35, and 7.5 is the height_apr of point 902. The value missing in the other point must not
    // replace either.
    EXPECT_EQ(Column(list, 5), (std::vector<std::wstring>{L"7.50", L"-"}));
}

TEST_F(AttachmentsDialog, TheObjectListLeavesOutTheBoundObjectsAndListsAnObjectWithoutType)
{
    struct Case
    {
        std::vector<std::wstring> excluded;
        std::vector<std::wstring> listed;
    };
    // The signal has no type, so its name stands without a prefix, both in the list and in its
    // key.
    const std::vector<Case> cases{
        {{}, {L"стр. Стрелка 1", L"стр. Стрелка 2", L"Светофор Н"}},
        {{L"стр. Стрелка 1 3"}, {L"стр. Стрелка 2", L"Светофор Н"}},
        {{L"стр. Стрелка 1 3", L"Светофор Н 3"}, {L"стр. Стрелка 2"}},
        // A key of another way code leaves the object of this way listed.
        {{L"стр. Стрелка 2 5"}, {L"стр. Стрелка 1", L"стр. Стрелка 2", L"Светофор Н"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.excluded.size());
        const auto dialog = Objects(c.excluded);
        std::vector<std::wstring> listed = Column(*dialog->GetList(), VObjectListDialog::COLUMN_OBJECT);
        std::vector<std::wstring> expected = c.listed;
        // Both sides are sorted because the order of the objects is not what this test fixes.
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
    }
    // The columns are checked on an unfiltered list, which holds both the signal and the first
    // switch.
    const auto dialog = Objects({});
    const wxListCtrl& list = *dialog->GetList();
    const long signal = FindRow(list, L"Светофор Н");
    ASSERT_GE(signal, 0);
    EXPECT_EQ(list.GetItemText(signal, VObjectListDialog::COLUMN_COORD), "-") << "no km and m";
    // The signal's heights are stored as 0, not null, and still appear as a dash: zero counts as
    // no height.
    EXPECT_EQ(list.GetItemText(signal, VObjectListDialog::COLUMN_HEIGHT), "-");
    EXPECT_EQ(list.GetItemText(signal, VObjectListDialog::COLUMN_HEIGHT_APR), "-");
    const long first = FindRow(list, L"стр. Стрелка 1");
    // The server writes the metres with the decimals that fit the text of eight characters.
    EXPECT_TRUE(list.GetItemText(first, VObjectListDialog::COLUMN_COORD).StartsWith(wxString::FromUTF8("4 км 100")));
    EXPECT_TRUE(list.GetItemText(first, VObjectListDialog::COLUMN_COORD).EndsWith(wxString::FromUTF8(" м")));
    EXPECT_EQ(list.GetItemText(first, VObjectListDialog::COLUMN_HEIGHT), "12.35");
}

TEST_F(AttachmentsDialog, TheObjectListReturnsTheDoubleClickedObjectWithItsListedHeights)
{
    const auto dialog = Objects({});
    // Nothing is selected when the list opens, so OK starts disabled.
    EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());
    int result = 0;
    RunModal(
        *dialog, [&] { DoubleClick(*dialog->GetList(), FindRow(*dialog->GetList(), L"стр. Стрелка 1")); }, result);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog->GetObjectName(), L"стр. Стрелка 1");
    // The dialog gives back the listed value, not the stored one: 12.346 was rounded to 12.35 for
    // the column, and 12.35 is what the caller receives.
    EXPECT_FLOAT_EQ(dialog->GetHeight(), 12.35f);
    // Point 901 has no height_apr; the missing value comes back as zero.
    EXPECT_FLOAT_EQ(dialog->GetAprHeight(), 0.0f);
    EXPECT_EQ(dialog->GetWayCode(), L"3");
}

TEST_F(AttachmentsDialog, TheObjectListAsksForAnObjectBeforeOk)
{
    const auto dialog = Objects({});
    wxListCtrl& list = *dialog->GetList();
    int result = 0;
    const auto boxes = RunModal(
        *dialog,
        [&]
        {
            // Pressed with no row selected, which must bring up the message checked below and
            // leave the dialog open.
            Press(dialog->GetOkButton());
            Select(list, FindRow(list, L"стр. Стрелка 2"));
            EXPECT_TRUE(dialog->GetOkButton()->IsEnabled());
            // Just the event is sent; the row keeps its selected state in the control. The button
            // is disabled by the event, yet the next press still finds "Стрелка 2" selected and
            // closes the dialog.
            SendListEvent(list, wxEVT_LIST_ITEM_DESELECTED, 0);
            EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());
            Press(dialog->GetOkButton());
        },
        result);
    // One box for two presses: the first had no object, the second had one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, wxString::FromUTF8("Необходимо выбрать объект для привязки"));
    EXPECT_EQ(result, wxID_OK) << "the second press takes the selected row";
    EXPECT_EQ(dialog->GetObjectName(), L"стр. Стрелка 2");
    EXPECT_FLOAT_EQ(dialog->GetAprHeight(), 7.5f);
}

TEST_F(AttachmentsDialog, BindingAnObjectWithoutTypeReachesTheDatabaseOnOk)
{
    VAttachmentsDialog dialog(nullptr, Ride, L"3", database);
    std::vector<std::wstring> offered;
    int result = 0;
    RunModal(
        dialog,
        [&]
        {
            // Row 1 is mark 901 at 250.5, the one without bindings.
            Select(*dialog.GetList(), 1);
            Command(dialog, VAttachmentsDialog::ID_BIND);
            EXPECT_EQ(dialog.GetList()->GetItemText(1, 2), wxString::FromUTF8("Светофор Н"));
            // The list already shows the signal while the table is unchanged: edits are collected
            // in the dialog and written on OK.
            EXPECT_EQ(BoundPoints(901), std::vector<int>{}) << "nothing is written before OK";
            Press(dialog.GetOkButton());
        },
        result, Picking(L"Светофор Н", offered));
    EXPECT_EQ(result, wxID_OK);
    // Objects bound to another mark of the ride are left out too, not just those of the selected
    // mark. Points 901 and 902 belong to mark 902, which leaves the signal.
    EXPECT_EQ(offered, std::vector<std::wstring>{L"Светофор Н"}) << "both switches are bound to the other mark";
    EXPECT_EQ(BoundPoints(901), std::vector<int>{903});
    // Writing the new binding must not disturb those of the other mark.
    EXPECT_EQ(BoundPoints(902), (std::vector<int>{901, 902}));
}

TEST_F(AttachmentsDialog, AnObjectIsOfferedAgainOnceItsBindingIsRemovedAndTheEditsRunInOrder)
{
    VAttachmentsDialog dialog(nullptr, Ride, L"3", database);
    std::vector<std::wstring> offered;
    int result = 0;
    RunModal(
        dialog,
        [&]
        {
            // Row 0 is mark 902, bound to both switches.
            Select(*dialog.GetList(), 0);
            Command(dialog, VAttachmentsDialog::ID_DELETE_BINDING);
            EXPECT_EQ(dialog.GetList()->GetItemText(0, 4), "-");
            // A double click on a mark opens the object list just as ID_BIND does.
            DoubleClick(*dialog.GetList(), 0);
            Press(dialog.GetOkButton());
        },
        result, Picking(L"стр. Стрелка 2", offered));
    EXPECT_EQ(result, wxID_OK);
    // Both switches are free again although the removal has not been written, so they are offered
    // together with the signal.
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_EQ(dialog.GetList()->GetItemText(0, 5), "7.50");
    // The edits are a delete of points 901 and 902 followed by an insert of 902, which leaves 902.
    // In the opposite order the delete would take the new binding away as well.
    EXPECT_EQ(BoundPoints(902), std::vector<int>{902}) << "the delete ran before the insert";
}

TEST_F(AttachmentsDialog, RemovingAllBindingsIsWrittenOnlyOnOk)
{
    // Cancel has to come first: it expects both bindings still in the table, and the OK round
    // removes them for good.
    for (int button : {wxID_CANCEL, wxID_OK})
    {
        SCOPED_TRACE(button);
        VAttachmentsDialog dialog(nullptr, Ride, L"3", database);
        int result = 0;
        RunModal(
            dialog,
            [&]
            {
                // No row is selected beforehand; this command works on the whole list.
                Command(dialog, VAttachmentsDialog::ID_DELETE_ALL_BINDINGS);
                EXPECT_EQ(Column(*dialog.GetList(), 2), (std::vector<std::wstring>{L"-", L"-"}));
                Press(static_cast<wxButton*>(dialog.FindWindow(button)));
            },
            result);
        EXPECT_EQ(result, button);
        EXPECT_EQ(BoundPoints(902), button == wxID_OK ? std::vector<int>{} : (std::vector<int>{901, 902}));
    }
}

TEST_F(AttachmentsDialog, AFailedEditKeepsTheDatabaseAndTheDialogOpen)
{
    VAttachmentsDialog dialog(nullptr, Ride, L"3", database);
    std::vector<std::wstring> offered;
    int result = 0;
    const auto boxes = RunModal(
        dialog,
        [&]
        {
            // Two edits are collected: a delete for mark 902 that can be written, then an insert
            // for mark 901 that cannot. The order matters, since the test needs a successful edit
            // before the failing one.
            Select(*dialog.GetList(), 0);
            Command(dialog, VAttachmentsDialog::ID_DELETE_BINDING);
            Select(*dialog.GetList(), 1);
            Command(dialog, VAttachmentsDialog::ID_BIND);
            // The chosen object disappears before OK: its binding cannot be written.
            Exec("delete from stw_object where id = 903");
            Press(dialog.GetOkButton());
        },
        result, Picking(L"Светофор Н", offered));
    // RunModal gives wxID_ABORT when the dialog has not closed itself by the end of the steps.
    EXPECT_EQ(result, wxID_ABORT) << "the dialog stays open";
    EXPECT_EQ(boxes.size(), 2u) << "the object list and the error box";
    // All edits of one OK share a transaction, so a failure in the second also undoes the first.
    EXPECT_EQ(BoundPoints(902), (std::vector<int>{901, 902})) << "the delete before it was rolled back";
    EXPECT_EQ(BoundPoints(901), std::vector<int>{});
}

TEST_F(AttachmentsDialog, ARideWithoutMarksShowsAnEmptyListAndEndsWithOk)
{
    // The fixture adds no trail with this name, so there are no marks to list and no edits to
    // write.
    VAttachmentsDialog dialog(nullptr, L"ride_without_marks.s4f", L"3", database);
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 0);
    int result = 0;
    RunModal(
        dialog, [&] { Press(dialog.GetOkButton()); }, result);
    EXPECT_EQ(result, wxID_OK);
}
} // namespace

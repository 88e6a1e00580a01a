// The list of main-way rides over a suite database with the test passport: the rides the list reloads from the
// database, and the delete action run through the list's menu event, which deletes the selected rides and tells
// the owner which files and lists to bring up to date.

#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <boost/make_shared.hpp>

#include "dblib/dblib/VIBDataHandler.h"
#include "uilib/lists/VMenuActionRegistry.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/lists/tests/ListCtrlDriving.h"
#include "uilib/trees/VNamedItemList.h"

using namespace list_test;

namespace
{
// The list and its action work on a connection of their own, while the fixture's db prepares the
// rows and counts them afterwards. A deletion is seen by that count only once it is committed.
class TrailListDb : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        EnsureWxStarted();
        // The rides have fixed ids and the database is shared by the suite, so rows left by an
        // earlier test would clash with the inserts.
        Exec("delete from msr_trail where id between 911 and 914");
        // Only the first ride has a car name and a curve count, which the cell test reads. The
        // other three differ in name, day and kilometres, and the last one is never selected for
        // deletion.
        for (const char* sql :
             {"insert into msr_trail (id, adm_way_id, filename, nvps, date_trail, start_km, start_m, end_km, end_m, "
              "enu_type_of_trail_id, crv_count) values (911, 1, 'first.c4f', 'ЦНИИ-4', '2025-05-14 09:30:00', 1, 100, "
              "3, 500, 1, 2)",
              "insert into msr_trail (id, adm_way_id, filename, date_trail, start_km, start_m, end_km, end_m) values "
              "(912, 1, 'second.c4f', '2025-05-12 09:30:00', 4, 0, 5, 0)",
              "insert into msr_trail (id, adm_way_id, filename, date_trail, start_km, start_m, end_km, end_m) values "
              "(913, 1, 'third.c4f', '2025-05-10 09:30:00', 6, 0, 7, 0)",
              "insert into msr_trail (id, adm_way_id, filename, date_trail, start_km, start_m, end_km, end_m) values "
              "(914, 1, 'kept.c4f', '2025-05-01 09:30:00', 8, 0, 9, 0)"})
            Exec(sql);
        database = boost::make_shared<VIBDatabase>();
        // Connected before the list is made, as both the reload and the delete action use this
        // connection.
        Connect(*database);
        // Keeps copies, because the event itself ends with its delivery.
        frame.frame->Bind(VEVT_UPDATE_LIST, [this](VUpdateListEvent& event) { updates.push_back(event); });
        list = new VTrailListCtrl(frame.frame, 0, 74, &registry.mainWayRides, database);
    }

    std::int64_t Rides()
    {
        VIBTransaction transaction;
        // A new transaction for each count, so that it sees what has been committed since the last
        // one.
        db.StartTransaction(transaction);
        VIBDataHandlerParameter result;
        db.ExecuteQuery(transaction, "select count(*) from msr_trail where id between 911 and 914", result);
        db.Commit(transaction);
        return result.GetField(0, 0).GetInt();
    }

    // The reloaded rides of the test, newest first, as the list shows them unfiltered.
    void ReloadAndShow()
    {
        std::wstring localFolder;
        list->Reload(*database, nullptr, localFolder);
        list->ApplyFilter(0, VNamedItemList(), wxDateTime::Now(), wxDateTime::Now(), false, 0, L"");
    }

    // Finds the row by the file name in column 1, or gives -1. The database may hold rides of its
    // own, so the tests do not assume row numbers, and a number found is good only until the next
    // reload.
    long RowOf(const std::wstring& name)
    {
        const std::vector<std::wstring> names = ColumnTexts(*list, 1);
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<long>(found - names.begin());
    }

    boost::shared_ptr<VIBDatabase> database;
    VListFrame frame;
    VMenuActionRegistry registry;
    VTrailListCtrl* list = nullptr;
    std::vector<VUpdateListEvent> updates;
};

TEST_F(TrailListDb, ReloadShowsTheRegisteredRidesWithTheirCells)
{
    ReloadAndShow();
    const long first = RowOf(L"first.c4f");
    // Stops here if the ride is absent, since the cells below would otherwise be asked for at row
    // -1.
    ASSERT_NE(first, -1);
    EXPECT_NE(RowOf(L"kept.c4f"), -1);
    // The stored values of ride 911 reach the cells formatted: 2025-05-14 becomes 14.05.2025,
    // kilometre 1 and metre 100 become one text, and the curve count 2 stands in column 11.
    EXPECT_EQ(list->GetItemText(first, 2).ToStdWstring(), L"ЦНИИ-4");
    EXPECT_EQ(list->GetItemText(first, 3).ToStdWstring(), L"14.05.2025");
    EXPECT_EQ(list->GetItemText(first, 7).ToStdWstring(), L"1 км 100 м");
    EXPECT_EQ(list->GetItemText(first, 8).ToStdWstring(), L"3 км 500 м");
    EXPECT_EQ(list->GetItemText(first, 11).ToStdWstring(), L"2");
    EXPECT_EQ(list->GetItemText(first, 0).ToStdWstring(), L"") << "no local ride folder";

    // A second reload replaces the rides instead of adding them again.
    const long rows = list->GetItemCount();
    ReloadAndShow();
    EXPECT_EQ(list->GetItemCount(), rows);
}

TEST_F(TrailListDb, TheDeleteActionDeletesTheThreeSelectedRidesAndPostsOneUpdate)
{
    ReloadAndShow();
    SelectRows(*list, {RowOf(L"first.c4f"), RowOf(L"second.c4f"), RowOf(L"third.c4f")});
    // Makes sure that all three rows were found and selected before anything is deleted.
    ASSERT_EQ(list->GetSelected().GetCount(), 3u);
    // The seventh id of the registry, 10007, is the delete action of the ride list; the file list
    // has its own under 10005.
    const int deleteId = VMenuActionRegistry::BaseId + 6;
    ASSERT_TRUE(list->PrepareActionMenu().IsEnabled(deleteId));
    VModalDialogRecorder boxes;
    wxCommandEvent event(wxEVT_MENU, deleteId);
    event.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(event);
    // The streamed message is evaluated only when the expectation fails, and then there is a first
    // dialog to read.
    EXPECT_TRUE(boxes.GetDialogs().empty()) << boxes.GetDialogs()[0].message;
    // Four rides less the three selected. The deletion is finished when ProcessEvent returns,
    // before any update is delivered.
    EXPECT_EQ(Rides(), 1);

    PumpEvents();
    ASSERT_EQ(updates.size(), 1u);
    // A set, so the order of the files in the event does not matter.
    std::set<std::wstring> names;
    for (const VFileName& file : updates[0].GetFiles())
        names.insert(file.GetName());
    EXPECT_EQ(names, (std::set<std::wstring>{L"first.c4f", L"second.c4f", L"third.c4f"}));
    EXPECT_EQ(updates[0].GetLists(), std::set<int>{DatabaseRideList});

    // The list shows what the database holds once it is reloaded.
    ReloadAndShow();
    EXPECT_EQ(RowOf(L"first.c4f"), -1);
    EXPECT_NE(RowOf(L"kept.c4f"), -1);
}
} // namespace

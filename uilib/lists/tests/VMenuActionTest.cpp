// The context actions of the ride lists: the menu built from an action map, the actions of the main window's
// registry, and a run through the control's menu event, which shows the action's error and posts the update to
// the owner.

#include <boost/make_shared.hpp>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VMenuActionRegistry.h"
#include "uilib/lists/tests/ListCtrlDriving.h"
#include "uilib/trees/VNamedItemList.h"

using namespace list_test;

namespace
{
// An action of a test: its name and the files, database and error of its runs.
class VNamedAction : public VMenuAction
{
public:
    // In the initialisers the parameters hide the members of the same names, so the moves take
    // from the parameters.
    explicit VNamedAction(std::wstring name, std::wstring error = L"") : name(std::move(name)), error(std::move(error))
    {
    }
    std::wstring GetName() const override { return name; }
    // Zero selected rows make the action unsuitable and one or more make it suitable; the test of
    // the disabled menu item relies on both sides of this.
    bool IsApplicable(size_t selectedCount) const override { return selectedCount != 0; }
    void Execute(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files) override
    {
        // The files are copied, one entry per call, so a test can count the runs and read their
        // files after the command has ended.
        runs.push_back(files);
        // A bare address, kept for an identity check and never followed, so it holds no share in
        // the database.
        usedDatabase = database.get();
        // The error goes into the member inherited from VMenuAction, which is how a run reports
        // failure: Execute returns nothing and throws nothing here.
        m_error = error;
    }
    std::set<int> GetListsToUpdate() const override { return {FolderFileList, DatabaseRideList}; }

    std::vector<std::vector<VFileName>> runs;
    const VIBDatabase* usedDatabase = nullptr;

private:
    std::wstring name;
    std::wstring error;
};

// The menu's items as "text" and submenus as "text{...}", in order.
std::wstring MenuText(const wxMenu& menu)
{
    // A nested call starts with its own empty text, so a submenu's first item gets no comma after
    // the brace. A submenu Отчёты holding the item Кривые with id 1 gives "Отчёты{Кривые#1}".
    std::wstring text;
    for (const wxMenuItem* item : menu.GetMenuItems())
    {
        if (!text.empty())
            text += L", ";
        text += item->GetItemLabelText().ToStdWstring();
        // A submenu is written without an id, so the expected text pins the ids of the choosable
        // items alone.
        if (item->IsSubMenu())
            text += L"{" + MenuText(*item->GetSubMenu()) + L"}";
        else
            text += L"#" + std::to_wstring(item->GetId());
    }
    return text;
}

TEST(ActionMenu, SubmenusComeFromTheNamePathsOncePerPathAtTheirFirstAction)
{
    VMenuActionMap actions;
    // Set first but expected last: the menu follows the ids, not the order of the Set calls.
    actions.Set(5, std::make_shared<VNamedAction>(L"Последний"));
    actions.Set(1, std::make_shared<VNamedAction>(L"Отчёты\\Кривые"));
    actions.Set(2, std::make_shared<VNamedAction>(L"Простой"));
    // A forward slash here and a backslash in action 1 lead to the same submenu. It stands where
    // action 1 put it, so this item comes before action 2 in the menu in spite of its higher id.
    actions.Set(3, std::make_shared<VNamedAction>(L"Отчёты/Модельные кривые"));
    // Both separators in one name give two levels: Ещё inside the existing Отчёты, with Глубокий
    // as its item.
    actions.Set(4, std::make_shared<VNamedAction>(L"Отчёты/Ещё\\Глубокий"));
    wxMenu menu;
    BuildActionMenu(actions, menu);
    EXPECT_EQ(MenuText(menu), L"Отчёты{Кривые#1, Модельные кривые#3, Ещё{Глубокий#4}}, Простой#2, Последний#5");
    // Positions count from zero in id order: position 0 is id 1, position 4 is id 5, and position
    // 5 is past the five actions and throws.
    EXPECT_EQ(actions.GetIdAt(0), 1);
    EXPECT_EQ(actions.GetIdAt(4), 5);
    EXPECT_THROW(actions.GetIdAt(5), std::out_of_range);

    // Setting an id already in use replaces its action, so the count stays at five.
    actions.Set(2, std::make_shared<VNamedAction>(L"Замена"));
    EXPECT_EQ(actions.GetCount(), 5u);
    EXPECT_EQ(actions.Get(2).GetName(), L"Замена");
}

TEST(ActionMenu, TheMainWindowsListsOfferOnlyActionsThatDoSomething)
{
    const VMenuActionRegistry registry;
    struct Case
    {
        // Points into the registry above, which has to outlive the table.
        const VMenuActionMap* map;
        std::wstring menu;
    };
    for (const Case& c : std::vector<Case>{{&registry.mainWayFiles,
                                            L"Информация о файле#10001, Удалить поездки из базы#10005"},
                                           {&registry.mainWayRides,
                                            L"Обновить поездки в базе#10006, Удалить поездки из базы#10007"},
                                           {&registry.stationFiles, L""},
                                           {&registry.stationRides, L""}})
    {
        wxMenu menu;
        BuildActionMenu(*c.map, menu);
        EXPECT_EQ(MenuText(menu), c.menu);
    }
    for (const VMenuAction* action :
         {&registry.mainWayFiles.Get(10005), &registry.mainWayRides.Get(10006), &registry.mainWayRides.Get(10007)})
        EXPECT_EQ(action->GetListsToUpdate(), std::set<int>{DatabaseRideList}) << WStringToString(action->GetName());
    // Showing information changes no data, so the set of lists to update is empty.
    EXPECT_EQ(registry.mainWayFiles.Get(10001).GetListsToUpdate(), std::set<int>{});
    // The two delete actions are objects of their own.
    EXPECT_NE(&registry.mainWayFiles.Get(10005), &registry.mainWayRides.Get(10007));
}

boost::shared_ptr<VFileDescription> File(const std::wstring& path)
{
    auto file = boost::make_shared<VFileDescription>(VFileName(path), false);
    file->RailDate = {2025, 5, 14};
    return file;
}

class ListAction : public ::testing::Test
{
protected:
    // MakeList stores the action under this id and the menu event carries the same one; the
    // control can find the action only if they agree.
    static constexpr int Id = 20001;

    void SetUp() override
    {
        EnsureWxStarted();
        // The event is copied because the reference is good only while the handler runs.
        frame.frame->Bind(VEVT_UPDATE_LIST, [this](VUpdateListEvent& event) { updates.push_back(event); });
    }

    // A list of three files with the action under Id.
    VFileListCtrl& MakeList(std::shared_ptr<VNamedAction> action)
    {
        actions.Set(Id, std::move(action));
        // Made with new and never deleted here: the parent frame destroys its child windows.
        auto& list = *new VFileListCtrl(frame.frame, 73, &actions, database);
        // The full list is filled directly, without reading a folder. The tests select by row
        // number and count on a, b and c being rows 0, 1 and 2 after the unfiltered ApplyFilter.
        list.GetAll().GetItems() = {File(L"/data/a.c4f"), File(L"/data/b.c4f"), File(L"/data/c.c4f")};
        list.ApplyFilter(VNamedItemList(), wxDateTime::Now(), wxDateTime::Now(), false, 0);
        return list;
    }

    static void ChooseMenuItem(wxListCtrl& list, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(&list);
        // ProcessEvent runs the handler before it returns, so the action and its dialogs are over
        // by the next line of a test; posted events still wait for PumpEvents.
        list.GetEventHandler()->ProcessEvent(event);
    }

    VListFrame frame;
    VMenuActionMap actions;
    // Never connected by this fixture; the tests compare its address or just pass it on.
    boost::shared_ptr<VIBDatabase> database = boost::make_shared<VIBDatabase>();
    std::vector<VUpdateListEvent> updates;
};

TEST_F(ListAction, RunsOnTheSelectedFilesAndPostsTheUpdateToTheOwnerAfterwards)
{
    auto action = std::make_shared<VNamedAction>(L"Действие");
    VFileListCtrl& list = MakeList(action);
    // The gap at row 1 shows that the selected files are passed on, not the range between the
    // first and the last.
    SelectRows(list, {0, 2});
    // The recorder has to exist before the command, since it collects the dialogs the command
    // opens.
    VModalDialogRecorder boxes;
    ChooseMenuItem(list, Id);
    ASSERT_EQ(action->runs.size(), 1u);
    ASSERT_EQ(action->runs[0].size(), 2u);
    EXPECT_EQ(action->runs[0][0].GetFullName(), L"/data/a.c4f");
    EXPECT_EQ(action->runs[0][1].GetFullName(), L"/data/c.c4f");
    EXPECT_EQ(action->usedDatabase, database.get());
    EXPECT_TRUE(boxes.GetDialogs().empty());
    EXPECT_TRUE(updates.empty()) << "queued, not handled inside the menu command";

    PumpEvents();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].GetId(), 0);
    ASSERT_EQ(updates[0].GetFiles().size(), 2u);
    EXPECT_EQ(updates[0].GetFiles()[1].GetName(), L"c.c4f");
    EXPECT_EQ(updates[0].GetLists(), (std::set<int>{FolderFileList, DatabaseRideList}));
}

TEST_F(ListAction, ShowsTheErrorOfTheRunAndStillPostsTheUpdate)
{
    // The line breaks, the blank line and the Cyrillic word have to reach the message box
    // unchanged.
    VFileListCtrl& list = MakeList(std::make_shared<VNamedAction>(L"Действие", L"delete from msr_trail\n\nотказ"));
    SelectRows(list, {1});
    VModalDialogRecorder boxes;
    ChooseMenuItem(list, Id);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Ошибка"));
    EXPECT_EQ(boxes.GetDialogs()[0].message, wxString::FromUTF8("delete from msr_trail\n\nотказ"));
    // A failed run may have changed part of the data, so the owner is told of the files even after
    // an error.
    PumpEvents();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].GetFiles()[0].GetName(), L"b.c4f");
}

TEST_F(ListAction, AnActionThatDoesNotSuitTheSelectionIsNeitherOfferedNorRun)
{
    auto action = std::make_shared<VNamedAction>(L"Действие");
    VFileListCtrl& list = MakeList(action);
    SelectRows(list, {});
    EXPECT_FALSE(list.PrepareActionMenu().IsEnabled(Id));
    // The event goes straight to the control, past the disabled item, so the control itself has to
    // check the selection before it runs the action.
    ChooseMenuItem(list, Id);
    // Without pumping, a wrongly posted update would still sit in the queue and the check for no
    // updates would pass for nothing.
    PumpEvents();
    EXPECT_TRUE(action->runs.empty());
    EXPECT_TRUE(updates.empty());
    SelectRows(list, {1});
    EXPECT_TRUE(list.PrepareActionMenu().IsEnabled(Id));
}

TEST_F(ListAction, FileInformationShowsTheDialogOfTheOneSelectedTestKitRide)
{
    TempFolder folder;
    // The information action needs a real ride on disk; other.c4f is just a name that makes a
    // second row.
    testkit::VSyntheticRide().Write(folder.Path() / "ride.c4f");
    VMenuActionRegistry registry;
    auto& list = *new VFileListCtrl(frame.frame, 73, &registry.mainWayFiles, database);
    list.GetAll().GetItems() = {File(platform::ToWide(folder.Path() / "ride.c4f")), File(L"/data/other.c4f")};
    list.ApplyFilter(VNamedItemList(), wxDateTime::Now(), wxDateTime::Now(), false, 0);
    // The information action has the first id of the registry, 10001 in the menu texts above.
    const int infoId = VMenuActionRegistry::BaseId;

    SelectRows(list, {0, 1});
    EXPECT_FALSE(list.PrepareActionMenu().IsEnabled(infoId)) << "one file at a time";
    SelectRows(list, {0});
    ASSERT_TRUE(list.PrepareActionMenu().IsEnabled(infoId));
    VModalDialogRecorder dialogs;
    ChooseMenuItem(list, infoId);
    ASSERT_EQ(dialogs.GetDialogs().size(), 1u);
    EXPECT_EQ(dialogs.GetDialogs()[0].title, wxString::FromUTF8("Информация о файле: ride.c4f"));
    PumpEvents();
    // An update is posted even when the action names no lists, so an owner must accept an event
    // with an empty set.
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_TRUE(updates[0].GetLists().empty());
}

TEST(UpdateListEvent, ACloneCarriesTheFilesAndTheLists)
{
    const VUpdateListEvent event({VFileName(L"/data/a.c4f")}, {DatabaseRideList});
    // Clone returns a bare pointer that the caller owns. wxWidgets clones an event to post it, so
    // whatever a clone dropped would never reach the owner.
    std::unique_ptr<wxEvent> clone(event.Clone());
    // The cast to a reference throws if the clone is of another class, so the test fails there
    // instead of reading through a null pointer.
    const auto& copy = dynamic_cast<const VUpdateListEvent&>(*clone);
    EXPECT_EQ(copy.GetEventType(), VEVT_UPDATE_LIST);
    EXPECT_EQ(copy.GetFiles()[0].GetFullName(), L"/data/a.c4f");
    EXPECT_EQ(copy.GetLists(), std::set<int>{DatabaseRideList});
}
} // namespace

// The tree bases on the test display: the root, the hot-key forwarding, the item depth, FindAndSelect, and the
// selection list and SQL literals that the database trees share.

#include "uilib/trees/VTree.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/trees/VNamedItemList.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <stdexcept>

namespace
{
// Needs no database: the trees are filled by hand or by their constructors, as children of panel.
class TreeBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "trees");
        panel = new wxPanel(frame);
        frame->Show();
    }
    void TearDown() override { DestroyMadeWindow(frame); }

    // Builds the event without sending it, so that a test can look at its skipped flag after the
    // tree has processed it.
    wxKeyEvent Key(int code, bool alt, bool control)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetAltDown(alt);
        event.SetControlDown(control);
        return event;
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};
} // namespace

TEST_F(TreeBase, EmptyRootTextLeavesTheTreeWithoutRoot)
{
    // An empty text means no root at all, not a root with a blank label.
    auto* tree = new VTree(panel, wxID_ANY, wxString(), DatabaseTreeStyle);
    EXPECT_FALSE(tree->GetRootItem().IsOk());
    auto* rooted = new VTree(panel, wxID_ANY, L"Все станции", DatabaseTreeStyle);
    ASSERT_TRUE(rooted->GetRootItem().IsOk());
    EXPECT_EQ(rooted->GetItemText(rooted->GetRootItem()), wxString(L"Все станции"));
}

TEST_F(TreeBase, ProgramHotKeysReachEveryAncestorAndOtherKeysAreSkipped)
{
    auto* tree = new VDualTree(panel, wxID_ANY, L"Все пути", L"Главные пути", L"Станционные пути", DatabaseTreeStyle);
    int panelKeys = 0;
    int frameKeys = 0;
    panel->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++panelKeys; });
    frame->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++frameKeys; });

    struct Case
    {
        int code;
        bool alt;
        bool control;
        bool forwarded;
    };
    // Alt with D, A or S and Ctrl with R are forwarded. The other rows take the same letters with
    // no modifier or the wrong one, so a check of the key code alone would fail them.
    const Case cases[] = {{'D', true, false, true}, {'A', true, false, true},   {'S', true, false, true},
                          {'R', false, true, true}, {'D', false, false, false}, {'R', true, false, false},
                          {'D', false, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(1, char(c.code)) + (c.alt ? " alt" : "") + (c.control ? " ctrl" : ""));
        // The counters are shared by all rows and must start at zero, as each row expects exactly
        // one call or none.
        panelKeys = frameKeys = 0;
        wxKeyEvent event = Key(c.code, c.alt, c.control);
        tree->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(panelKeys, c.forwarded ? 1 : 0);
        // The panel's handler does not skip the event, yet the frame gets it too: the tree calls
        // each ancestor itself and does not stop at the first that handles it.
        EXPECT_EQ(frameKeys, c.forwarded ? 1 : 0);
        // A forwarded key is used up. Any other key is skipped, which leaves it to the tree's own
        // key handling.
        EXPECT_EQ(event.GetSkipped(), !c.forwarded);
    }
}

TEST_F(TreeBase, DepthCountsAncestors)
{
    auto* tree = new VDualTree(panel, wxID_ANY, L"Все пути", L"Главные пути", L"Станционные пути", DatabaseTreeStyle);
    wxTreeItemIdValue cookie;
    // The constructor has already added two children below the root, in the order of its
    // arguments.
    const wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
    const wxTreeItemId second = tree->GetNextChild(tree->GetRootItem(), cookie);
    EXPECT_EQ(tree->GetItemText(first), wxString(L"Главные пути"));
    EXPECT_EQ(tree->GetItemText(second), wxString(L"Станционные пути"));
    // Two levels below a top item: root 0, first 1, "a" 2, "b" 3.
    const wxTreeItemId deep = tree->AppendItem(tree->AppendItem(first, "a"), "b");
    EXPECT_EQ(GetTreeItemDepth(*tree, tree->GetRootItem()), 0);
    EXPECT_EQ(GetTreeItemDepth(*tree, first), 1);
    EXPECT_EQ(GetTreeItemDepth(*tree, deep), 3);
    // An invalid id gives 0 just like the root, so a depth of 0 does not prove that the item
    // exists.
    EXPECT_EQ(GetTreeItemDepth(*tree, wxTreeItemId()), 0);
}

TEST_F(TreeBase, FindAndSelectEndsAtTheLastMatch)
{
    auto* tree = new VTree(panel, wxID_ANY, "root", DatabaseTreeStyle);
    const wxTreeItemId root = tree->GetRootItem();
    // This parent and a later one share their text, and each has a child "1". The search does not
    // stop at the first pair, so the child of the lower parent ends up selected.
    const wxTreeItemId firstParent = tree->AppendItem(root, L"10001 - Москва");
    const wxTreeItemId firstChild = tree->AppendItem(firstParent, "1");
    tree->AppendItem(root, "other");
    const wxTreeItemId secondParent = tree->AppendItem(root, L"10001 - Москва");
    tree->AppendItem(secondParent, "2");
    const wxTreeItemId secondChild = tree->AppendItem(secondParent, "1");

    tree->FindAndSelect(L"10001 - Москва", "1");
    EXPECT_EQ(tree->GetSelection(), secondChild);
    tree->FindAndSelect(L"10001 - москва", "1");
    EXPECT_EQ(tree->GetSelection(), secondChild);
    // The first child is selected here because no successful search would end on it. That makes it
    // visible that a search without a match leaves the selection alone.
    tree->SelectItem(firstChild);
    tree->FindAndSelect("missing", "1");
    EXPECT_EQ(tree->GetSelection(), firstChild);

    auto* bare = new VTree(panel, wxID_ANY, wxString(), DatabaseTreeStyle);
    // Without a root there is nothing to search, and the call must simply return.
    bare->FindAndSelect("a", "b");
    EXPECT_FALSE(bare->GetSelection().IsOk());
}

TEST(TreeSql, StringLiteralsDoubleInnerQuotes)
{
    EXPECT_EQ(SqlStringLiteral(L"10001"), L"'10001'");
    // The outer quotes are added and each inner one is doubled, also where two already stand
    // together: '' becomes ''''. Text that looks escaped gets no special treatment.
    EXPECT_EQ(SqlStringLiteral(L"О'Нил ''x"), L"'О''Нил ''''x'");
    EXPECT_EQ(SqlStringLiteral(L""), L"''");
}

TEST(NamedItemList, KeepsItemsSortedByNameTextAndStart)
{
    VNamedItemList list;
    EXPECT_EQ(list.GetType(), -1);
    const auto item = [](const wchar_t* name, const wchar_t* text, int km, float m) {
        return VNamedItem{name, text, VWaySection({km, m}, {km + 1, 0})};
    };
    // The items go in unsorted. The order is name, then text, then start, so the last one added,
    // way 1 at 7 km 20 m, comes first, and the first one added comes last.
    list.AddItem(item(L"2", L"1", 5, 0));
    list.AddItem(item(L"1", L"2", 1, 0));
    list.AddItem(item(L"1", L"1", 7, 500));
    list.AddItem(item(L"1", L"1", 7, 20));
    list.SetType(1);
    ASSERT_EQ(list.GetCount(), 4u);
    // Name, text and kilometre are equal for the first two items, so the metres decide: 20 before
    // 500.
    EXPECT_EQ(list.GetItem(0).range.start.m, 20);
    EXPECT_EQ(list.GetItem(1).range.start.m, 500);
    EXPECT_EQ(list.GetItem(2).text, L"2");
    EXPECT_EQ(list.GetItem(3).name, L"2");
    // Nothing here sets the size; 20 is what a section built from just a start and an end has.
    EXPECT_EQ(list.GetItem(0).range.size, 20);
    // Valid indexes run from 0 to 3; the count itself is already out of range.
    EXPECT_THROW(list.GetItem(4), std::out_of_range);

    const VNamedItemList copy = list;
    EXPECT_EQ(copy.GetCount(), 4u);
    EXPECT_EQ(copy.GetType(), 1);
    // Clear resets the type to -1 as well, so a reused list does not keep the type of its former
    // content.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetType(), -1);
}

// The graph area tree under the test display, editing a description in memory.

#include "uilib/trees/VGraphicsTree.h"
#include "grlib/drawing/VGraphDescription.h"
#include "uilib/common/tests/WxTestApp.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textdlg.h>

namespace
{
// The tree works on a pointer to the fixture's description, and the tests compare the two after
// each kind of edit. TearDown() destroys the frame, and the tree as its child, while the
// description member still exists.
class AreaTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        description.SetName(L"Вариант");
        frame = new wxFrame(nullptr, wxID_ANY, "areas", wxDefaultPosition, wxSize(400, 400));
    }
    void TearDown() override { DestroyMadeWindow(frame); }
    // Areas that the tree should start with must be in the description before this call, because
    // Fill() turns the lists into items.
    void Make()
    {
        tree = new VGraphicsTree(frame, &description, wxID_ANY);
        tree->Fill();
        frame->Show();
        PumpEvents();
    }
    // Direct children only. The ids are a snapshot: the id of an item deleted later must not be
    // used again.
    std::vector<wxTreeItemId> Children(const wxTreeItemId& parent) const
    {
        std::vector<wxTreeItemId> items;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
             item = tree->GetNextChild(parent, cookie))
            items.push_back(item);
        return items;
    }
    // The items mirror the lists: names, counts and the indices of the item data.
    void ExpectMirrored() const
    {
        const auto areas = Children(tree->GetRootItem());
        // The counts are asserted first because the loop uses the item number to index the list. A
        // fatal failure returns from this method only; the test goes on.
        ASSERT_EQ(areas.size(), description.areas.size());
        for (std::size_t i = 0; i < areas.size(); ++i)
        {
            EXPECT_EQ(tree->GetItemText(areas[i]).ToStdWstring(), description.areas[i].name);
            EXPECT_EQ(static_cast<VGraphicsTree::VAreaItemData*>(tree->GetItemData(areas[i]))->index, int(i));
            EXPECT_EQ(tree->GetIndex(areas[i]), int(i));
            const auto graphs = Children(areas[i]);
            ASSERT_EQ(graphs.size(), description.areas[i].axes.graphs.size());
            for (std::size_t j = 0; j < graphs.size(); ++j)
            {
                const auto* data = static_cast<VGraphicsTree::VGraphicsItemData*>(tree->GetItemData(graphs[j]));
                EXPECT_EQ(data->index, int(j));
                EXPECT_TRUE(data->isStatic);
                EXPECT_EQ(tree->GetIndex(graphs[j]), int(j));
                EXPECT_EQ(tree->GetItemText(graphs[j]).ToStdWstring(), description.areas[i].axes.graphs[j].name);
            }
        }
    }
    // Answers the count dialog with the text.
    static VModalDialogRecorder::Answer Typed(const wxString& text)
    {
        // Other dialogs are just answered with OK, which is how the error message after a bad
        // count gets closed.
        return [text](wxDialog* dialog)
        {
            if (auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog))
                entry->SetValue(text);
            return int(wxID_OK);
        };
    }
    // The event goes straight to the tree's handler, so the test does not depend on the tree
    // having the keyboard focus.
    void Key(int code)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(event);
    }
    void AddAreaWithGraphs(const std::wstring& name, std::initializer_list<const wchar_t*> graphs, int pos, int size)
    {
        VAreaDescription area(name);
        area.rel_pos = pos;
        area.rel_size = size;
        for (const wchar_t* graph : graphs)
        {
            area.axes.graphs.emplace_back();
            area.axes.graphs.back().name = graph;
        }
        // The area also gets a tool, which the tree must not show. ExpectMirrored() compares the
        // items with the graphs alone, so an item for the tool would fail the count.
        area.axes.tools.emplace_back();
        description.AddArea(area);
    }

    VGraphDescription description;
    wxFrame* frame = nullptr;
    VGraphicsTree* tree = nullptr;
};
} // namespace

TEST_F(AreaTree, FillMirrorsAreasAndStaticGraphsOnly)
{
    AddAreaWithGraphs(L"План", {L"Кривизна", L"Уровень"}, 0, 50);
    AddAreaWithGraphs(L"Профиль", {}, 50, 50);
    Make();
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), wxString(L"Вариант"));
    EXPECT_TRUE(tree->IsExpanded(tree->GetRootItem()));
    ExpectMirrored();
    const auto areas = Children(tree->GetRootItem());
    const auto graphs = Children(areas[0]);
    EXPECT_EQ(tree->GetDepth(tree->GetRootItem()), 0);
    EXPECT_EQ(tree->GetDepth(areas[1]), 1);
    EXPECT_EQ(tree->GetDepth(graphs[1]), 2);
    // The root stands for the whole description and has no place in a list, hence -1.
    EXPECT_EQ(tree->GetIndex(tree->GetRootItem()), -1);
    tree->SelectItem(graphs[1]);
    EXPECT_TRUE(tree->IsStaticGraphSelected());
    tree->SelectItem(areas[0]);
    EXPECT_FALSE(tree->IsStaticGraphSelected());
    EXPECT_TRUE(CaptureScreen(CapturePath("graph-area-tree.png")));
}

// The new areas divide the height below the existing ones, in whole per cents. An empty
// description has 100 free, so three areas get 100 / 3 = 33 each and start at 0, 33 and 66.
TEST_F(AreaTree, EmptyAreasShareTheFreeHeight)
{
    Make();
    tree->SelectItem(tree->GetRootItem());
    {
        VModalDialogRecorder three(Typed("3"));
        tree->AddEmptyAreas();
        ASSERT_EQ(three.GetDialogs().size(), 1u);
        EXPECT_EQ(three.GetDialogs()[0].title, wxString(L"Стандартные области"));
    }
    ASSERT_EQ(description.areas.size(), 3u);
    const int positions[] = {0, 33, 66};
    for (int i = 0; i < 3; ++i)
    {
        const VAreaDescription& area = description.areas[i];
        EXPECT_EQ(area.rel_pos, positions[i]);
        EXPECT_EQ(area.rel_size, 33);
        EXPECT_EQ(area.name, L"Область");
        EXPECT_EQ(area.axes.name, L"Область");
        EXPECT_TRUE(area.axes.show_y_scale);
        // Only the lowest of the new areas shows the x scale and coordinates; the y scale is on in
        // all three.
        EXPECT_EQ(area.axes.show_x_scale, i == 2);
        EXPECT_EQ(area.axes.show_x_coord, i == 2);
        EXPECT_TRUE(area.show_frame);
        EXPECT_FALSE(area.show_name);
    }
    ExpectMirrored();

    // One per cent is left: two more areas get nothing each, placed at 99.
    VModalDialogRecorder two(Typed("+2"));
    // The areas so far end at 66 + 33 = 99. The remaining 1 divided by 2 is 0 in whole numbers, so
    // both new areas start at 99 with size 0. The count also shows that a leading plus is
    // accepted.
    tree->AddEmptyAreas();
    ASSERT_EQ(description.areas.size(), 5u);
    EXPECT_EQ(description.areas[4].rel_pos, 99);
    EXPECT_EQ(description.areas[4].rel_size, 0);
    ExpectMirrored();
}

TEST_F(AreaTree, EmptyAreasRefuseBadCountsAndAFullDrawing)
{
    Make();
    // A sign without digits, an empty text, a fraction and a number too large for a 32-bit int are
    // refused like plain words. Two dialogs are expected: the one asking for the count and the
    // error message.
    for (const char* text : {"-1", "2.5", "abc", "", "+", "99999999999"})
    {
        VModalDialogRecorder typed(Typed(text));
        tree->AddEmptyAreas();
        ASSERT_EQ(typed.GetDialogs().size(), 2u) << text;
        EXPECT_EQ(typed.GetDialogs()[1].message, wxString(L"Необходимо ввести целое положительное число")) << text;
        EXPECT_EQ(typed.GetDialogs()[1].title, wxString(L"Ошибка"));
        EXPECT_NE(typed.GetDialogs()[1].style & wxICON_ERROR, 0);
    }
    {
        // Zero is not an error: only the count dialog appears, and nothing is added.
        VModalDialogRecorder zero(Typed("0"));
        tree->AddEmptyAreas();
        EXPECT_EQ(zero.GetDialogs().size(), 1u);
    }
    {
        VModalDialogRecorder cancel(wxID_CANCEL);
        tree->AddEmptyAreas();
    }
    EXPECT_TRUE(description.areas.empty());

    // This area reaches from 20 to 100, so nothing is free below it. The 20 per cent above it are
    // not used for new areas.
    AddAreaWithGraphs(L"Вся", {}, 20, 80);
    VModalDialogRecorder full(Typed("2"));
    tree->AddEmptyAreas();
    // The only dialog is the message, so the lack of space is found before a count is asked for,
    // and the typed "2" is not used.
    ASSERT_EQ(full.GetDialogs().size(), 1u);
    EXPECT_EQ(full.GetDialogs()[0].message, wxString(L"Недостаточно места для добавления областей"));
    EXPECT_EQ(description.areas.size(), 1u);
}

TEST_F(AreaTree, AreasAddAtTheEndOrAfterTheSelectedArea)
{
    AddAreaWithGraphs(L"A", {L"a1"}, 0, 30);
    AddAreaWithGraphs(L"B", {}, 30, 20);
    Make();
    tree->SelectItem(tree->GetRootItem());
    // With the root selected the area goes to the end of the list and starts where the last one
    // stops, at 30 + 20 = 50. Its size is 100 whatever is left.
    tree->AddArea();
    ASSERT_EQ(description.areas.size(), 3u);
    EXPECT_EQ(description.areas[2].rel_pos, 50);
    EXPECT_EQ(description.areas[2].rel_size, 100);
    ExpectMirrored();

    // Insert with the first area selected puts a new area after it, not a graph.
    const wxTreeItemId first = Children(tree->GetRootItem())[0];
    tree->SelectItem(first);
    Key(WXK_INSERT);
    ASSERT_EQ(description.areas.size(), 4u);
    EXPECT_EQ(description.areas[1].name, L"Область");
    // The new area starts at the end of the selected one, 0 + 30 = 30, and B moves from index 1 to
    // index 2.
    EXPECT_EQ(description.areas[1].rel_pos, 30);
    EXPECT_EQ(description.areas[2].name, L"B");
    EXPECT_EQ(description.areas[0].axes.graphs.size(), 1u);
    // Adding an area leaves the selection where it was, so the item ids from before must also stay
    // valid.
    EXPECT_EQ(tree->GetSelection(), first);
    ExpectMirrored();
}

TEST_F(AreaTree, GraphsAddToTheSelectedAreaOrTheAreaOfTheSelectedGraph)
{
    AddAreaWithGraphs(L"A", {}, 0, 50);
    AddAreaWithGraphs(L"B", {L"b1"}, 50, 50);
    Make();
    // These ids are used again after the graphs are added, so adding one must not rebuild the area
    // items.
    const auto areas = Children(tree->GetRootItem());
    tree->SelectItem(areas[0]);
    tree->AddGraph();
    EXPECT_TRUE(tree->IsExpanded(areas[0]));
    // The selected item is a graph here, so Insert adds another graph to the area that holds it,
    // after the existing b1.
    tree->SelectItem(Children(areas[1])[0]);
    Key(WXK_INSERT);
    ASSERT_EQ(description.areas[0].axes.graphs.size(), 1u);
    ASSERT_EQ(description.areas[1].axes.graphs.size(), 2u);
    // The reference points into the vector and holds only as long as no further graph is added to
    // this area.
    const VStaticGraphDescription& graph = description.areas[1].axes.graphs[1];
    EXPECT_EQ(graph.name, L"График");
    EXPECT_EQ(graph.type, L"LINE");
    EXPECT_EQ(graph.data_type, L"PARAMETER(WIDTH)");
    EXPECT_EQ(graph.clip, 12);
    EXPECT_EQ(graph.color, DefaultGraphColors);
    EXPECT_EQ(graph.fill_colors.GetCurrent(), 0xff0000ffu);
    EXPECT_EQ(graph.width, 0.2);
    ExpectMirrored();
}

TEST_F(AreaTree, DeletingAsksAndMovesTheSelection)
{
    AddAreaWithGraphs(L"A", {L"a1", L"a2", L"a3"}, 0, 30);
    AddAreaWithGraphs(L"B", {}, 30, 30);
    AddAreaWithGraphs(L"C", {}, 60, 30);
    Make();
    auto areas = Children(tree->GetRootItem());
    tree->SelectItem(areas[1]);
    {
        VModalDialogRecorder no(wxID_NO);
        tree->DeleteArea();
        ASSERT_EQ(no.GetDialogs().size(), 1u);
        EXPECT_EQ(no.GetDialogs()[0].message, wxString(L"Удалить область?"));
        EXPECT_EQ(no.GetDialogs()[0].title, wxString(L"Удаление"));
    }
    EXPECT_EQ(description.areas.size(), 3u);
    // This recorder stays for the rest of the test and says Yes to the later deletions too,
    // including those started with the Delete key.
    VModalDialogRecorder yes(wxID_YES);
    tree->DeleteArea();
    // After a deletion the selection goes to the entry before the deleted one, or to the parent if
    // it was the first.
    EXPECT_EQ(tree->GetSelection(), areas[0]);
    EXPECT_EQ(description.areas[1].name, L"C");
    // C keeps its position of 60; the height that B took from 30 to 60 is left as a gap.
    EXPECT_EQ(description.areas[1].rel_pos, 60);
    ExpectMirrored();

    auto graphs = Children(areas[0]);
    // Deleting a2, the middle graph, selects a1 and moves a3 from index 2 to index 1.
    tree->SelectItem(graphs[1]);
    Key(WXK_DELETE);
    EXPECT_EQ(tree->GetSelection(), graphs[0]);
    ASSERT_EQ(description.areas[0].axes.graphs.size(), 2u);
    EXPECT_EQ(description.areas[0].axes.graphs[1].name, L"a3");
    ExpectMirrored();
    // a1 is now the first graph, so the selection goes up to the area and not on to a3, which is
    // still there.
    tree->SelectItem(graphs[0]);
    tree->DeleteGraph();
    EXPECT_EQ(tree->GetSelection(), areas[0]);
    ExpectMirrored();

    // The first area goes and the root is selected.
    tree->SelectItem(areas[0]);
    Key(WXK_DELETE);
    EXPECT_EQ(tree->GetSelection(), tree->GetRootItem());
    ASSERT_EQ(description.areas.size(), 1u);
    ExpectMirrored();

    // The root is selected after the last step, and there the same key means all areas, with a
    // question of its own.
    Key(WXK_DELETE);
    EXPECT_EQ(yes.GetDialogs().back().message, wxString(L"Удалить все области?"));
    EXPECT_TRUE(description.areas.empty());
    ExpectMirrored();
}

TEST_F(AreaTree, MenuOffersTheCommandsOfTheClickedItem)
{
    AddAreaWithGraphs(L"A", {L"a1"}, 0, 100);
    Make();
    using T = VGraphicsTree;
    // The lists of true and false below follow this order.
    const int commands[] = {T::AddAreaCommand,        T::AddEmptyAreasCommand, T::DeleteAreaCommand,
                            T::DeleteAllAreasCommand, T::AddGraphCommand,      T::DeleteGraphCommand};
    auto enabled = [&]
    {
        std::vector<bool> states;
        for (int command : commands)
            states.push_back(tree->GetPopupMenu().IsEnabled(command));
        return states;
    };
    const wxTreeItemId area = Children(tree->GetRootItem())[0];
    const wxTreeItemId graph = Children(area)[0];
    // PrepareMenu() also selects the item it is given, so the command chosen next acts on the
    // clicked item.
    tree->PrepareMenu(graph);
    EXPECT_EQ(tree->GetSelection(), graph);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false, true, true}));
    tree->PrepareMenu(area);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, true, false}));
    tree->PrepareMenu(tree->GetRootItem());
    // The root offers the deletion of all areas because it has an area below it; deleting one area
    // needs an area to be selected.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, true, false, false}));
    // Only the items are removed; the description still holds area A. The deletion of all areas is
    // disabled afterwards, so that state follows the items in the tree.
    tree->DeleteChildren(tree->GetRootItem());
    // An invalid id is what a click beside the items gives. Adding areas is still offered.
    tree->PrepareMenu(wxTreeItemId());
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, false, false, false}));
    EXPECT_EQ(tree->GetPopupMenu().GetLabel(T::AddEmptyAreasCommand), wxString(L"Добавить пустые области"));

    // A command reaches the tree as a menu event.
    tree->SelectItem(tree->GetRootItem());
    // The tree was emptied above, so the list must be too. Otherwise the new area would be the
    // second in the list but the only item, and the comparison at the end would fail.
    description.areas.clear();
    wxCommandEvent command(wxEVT_MENU, T::AddAreaCommand);
    tree->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(description.areas.size(), 1u);
    ExpectMirrored();
}

TEST(ElementTypeNames, KeywordsAndNamesLookUpExactly)
{
    const VElementTypeNames& table = ElementTypeNames();
    // Keywords and names are parallel lists, so they must have the same length.
    ASSERT_EQ(table.keywords.size(), 23u);
    ASSERT_EQ(table.names.size(), 23u);
    EXPECT_EQ(table.GetName(L"LINE"), L"Линия");
    EXPECT_EQ(table.GetName(L"LONG_RAILS"), L"Плети бесстыкового пути");
    EXPECT_EQ(table.GetKeyword(L"Точки соединенные линиями"), L"POINT_LINE");
    // The lookup takes letter case into account in both directions, and a text that is not found
    // gives an empty string, not an error.
    EXPECT_EQ(table.GetName(L"line"), L"");
    EXPECT_EQ(table.GetKeyword(L"линия"), L"");
}

// The road tree filled from the suite's database and the route tree over routes of the test, under the test
// display; the SQL texts they hand on are run on the real server.

#include "uilib/trees/VRoadTree.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/trees/VRouteTree.h"
#include "uilib/trees/tests/TreeTestData.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

namespace
{
// The trees are created by the tests as children of panel, so destroying the frame removes them
// too.
class DatabaseTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the data cannot be prepared, the fatal failure ends SetUp and the test body is not
        // run.
        ASSERT_NO_THROW(EnsureTreeTestData());
        db = VSuiteDatabase::Instance().Connect();
        frame = new wxFrame(nullptr, wxID_ANY, "roads");
        panel = new wxPanel(frame);
        frame->Show();
    }
    void TearDown() override { DestroyMadeWindow(frame); }
    wxTreeItemId Child(wxTreeCtrl& tree, const wxTreeItemId& item, const std::string& text)
    {
        return FindChild(tree, item, text);
    }
    // Runs the text on the server, so a check on the number of rows also proves that the SQL is
    // valid.
    size_t RowCount(const std::wstring& sql) { return CountRows(*db, sql); }
    // Counts matches that do not overlap, since the search goes on behind each hit: "union union "
    // holds "union " twice, at 0 and at 6. The part must not be empty, because the search would
    // then never move forward.
    static size_t Count(const std::wstring& text, const std::wstring& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    boost::shared_ptr<VIBDatabase> db;
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

// The direction becomes the item's name and the way its text, the same layout that the road tree
// uses for its selected sections.
VNamedItem Section(const wchar_t* direction, const wchar_t* way, int startKm, float startM, int endKm, float endM)
{
    return {direction, way, VWaySection({startKm, startM}, {endKm, endM})};
}
} // namespace

TEST_F(DatabaseTree, RoadsLoadDistancesAndSectionsOnDemand)
{
    auto* tree = new VRoadTree(panel, wxID_ANY);
    tree->SetDatabase(db);
    const wxTreeItemId north = tree->AddRoad(L"R1", L"Северная");
    const wxTreeItemId empty = tree->AddRoad(L"R3", L"Станционная");

    // This road has no distances. Expanding it finds that out and takes the child mark away.
    tree->Expand(empty);
    EXPECT_FALSE(tree->ItemHasChildren(empty));

    tree->Expand(north);
    ASSERT_EQ(tree->GetChildrenCount(north, false), 3u);
    const wxTreeItemId bare = Child(*tree, north, "13 - Пустая");
    tree->Expand(bare);
    EXPECT_EQ(tree->GetChildrenCount(bare, false), 0u);
    // Unlike the empty road above, a distance without sections keeps its child mark after it has
    // been expanded.
    EXPECT_TRUE(tree->ItemHasChildren(bare));
    // Each load on demand has to end its transaction, or expanding nodes would pile up open ones.
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);

    tree->SelectItem(north);
    EXPECT_EQ(tree->GetDescription(), L"Северная");
    // A road lists no single sections as its selection, while its SQL still covers all of them: 4
    // rows, which agrees with 2 for distance 11, 2 for distance 12 and none for distance 13.
    EXPECT_EQ(tree->GetSelectedSections().GetCount(), 0u);
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 4u);
    EXPECT_EQ(RowCount(tree->GetTrailsSql()), 1u);

    const wxTreeItemId tver = Child(*tree, north, "11 - Тверская");
    // This distance was never expanded. Selecting it loads its sections, and the lookup of its
    // child further down relies on that.
    tree->SelectItem(tver);
    EXPECT_EQ(tree->GetDescription(), L"Северная ПЧ-11");
    ASSERT_EQ(tree->GetSelectedSections().GetCount(), 2u);
    EXPECT_EQ(tree->GetSelectedSections().GetItem(0).name, L"10001");
    EXPECT_EQ(tree->GetSelectedSections().GetItem(0).range, VWaySection({100, 0}, {105, 500}));
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 2u);
    EXPECT_EQ(RowCount(tree->GetTrailsSql()), 1u);

    tree->SelectItem(bare);
    EXPECT_EQ(tree->GetDescription(), L"Северная ПЧ-13");
    EXPECT_EQ(tree->GetSelectedSections().GetCount(), 0u);
    // A distance without sections must give SQL that finds nothing, not SQL without a restriction.
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 0u);

    tree->SelectItem(Child(*tree, tver, "10001 - 1 - 100 км 0 м : 105 км 500 м"));
    // The description grows with the depth: road, then distance, then direction and way joined by
    // a hyphen.
    EXPECT_EQ(tree->GetDescription(), L"Северная ПЧ-11 10001-1");
    ASSERT_EQ(tree->GetSelectedSections().GetCount(), 1u);
    EXPECT_EQ(tree->GetSelectedSections().GetItem(0).text, L"1");
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 1u);
    EXPECT_EQ(RowCount(tree->GetTrailsSql()), 1u);

    // The root stands for the whole database, so the trails are read without a restriction.
    tree->SelectItem(tree->GetRootItem());
    EXPECT_EQ(tree->GetDescription(), L"Вся БД");
    EXPECT_EQ(RowCount(tree->GetTrailsSql()), 1u);
}

TEST_F(DatabaseTree, SelectingAnUnloadedDistanceLoadsItsSections)
{
    auto* tree = new VRoadTree(panel, wxID_ANY);
    tree->SetDatabase(db);
    const wxTreeItemId north = tree->AddRoad(L"R1", L"Северная");
    // Loads the distances directly, without expanding the road. Their sections are still missing,
    // as the count of 0 below confirms.
    tree->LoadDistantions(north);
    const wxTreeItemId klin = Child(*tree, north, "12 - Клинская");
    EXPECT_EQ(tree->GetChildrenCount(klin, false), 0u);
    tree->SelectItem(klin);
    EXPECT_EQ(tree->GetChildrenCount(klin, false), 2u);
    EXPECT_EQ(tree->GetSelectedSections().GetCount(), 2u);
    // The only trail in the data is found under distance 11 in the test above, so distance 12 must
    // give none.
    EXPECT_EQ(RowCount(tree->GetTrailsSql()), 0u);
}

TEST_F(DatabaseTree, RouteSelectionGivesOneSelectPerSection)
{
    auto* tree = new VRouteTree(panel, wxID_ANY, L"Маршруты");
    // Before anything is selected the SQL covers the whole database: 7 sections, against 4 for the
    // road "Северная" alone.
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 7u);
    VNamedItemList route;
    route.SetName(L"Маршрут 1");
    // Differs from the -1 of a new list, so the later check on the type shows that it is carried
    // into the selection.
    route.SetType(0);
    route.AddItem(Section(L"10001", L"1", 100, 0, 103, 0));
    route.AddItem(Section(L"10001", L"2", 200, 0, 201, 0));
    // The apostrophe would end an SQL literal too early if it were not doubled. As the texts are
    // run on the server, wrong quoting fails the test.
    route.AddItem(Section(L"О'Нил", L"1", 5, 0, 6, 0));
    const wxTreeItemId routeItem = tree->AddRoute(route);
    VNamedItemList empty;
    empty.SetName(L"Пустой");
    const wxTreeItemId emptyItem = tree->AddRoute(empty);

    tree->SelectItem(routeItem);
    EXPECT_EQ(tree->GetDescription(), L"Маршрут 1");
    EXPECT_EQ(tree->GetSelectedSections().GetCount(), 3u);
    EXPECT_EQ(tree->GetSelectedSections().GetType(), 0);
    const std::wstring sections = tree->GetWaySectionsSql();
    EXPECT_EQ(Count(sections, L"select d.code as direction_code"), 3u);
    // One select for each section, joined by one union fewer: 3 sections give 2. The sort order is
    // given once, at the very end, and applies to the joined result.
    EXPECT_EQ(Count(sections, L"union "), 2u);
    EXPECT_TRUE(sections.ends_with(L" order by 1, 2, 4, 5"));
    EXPECT_EQ(RowCount(sections), 3u);
    // The trails take another form: a single query with one condition for each section, so 3
    // sections are linked by 2 "or".
    EXPECT_EQ(Count(tree->GetTrailsSql(), L"or (d.code = "), 2u);
    EXPECT_EQ(RowCount(tree->GetTrailsSql()), 1u);

    // Selecting one section narrows the selection and both SQL texts to it, while the description
    // remains that of the route.
    tree->SelectItem(Child(*tree, routeItem, "10001 - 2 - 200 км 0 м : 201 км 0 м"));
    EXPECT_EQ(tree->GetDescription(), L"Маршрут 1");
    ASSERT_EQ(tree->GetSelectedSections().GetCount(), 1u);
    EXPECT_EQ(tree->GetSelectedSections().GetItem(0).text, L"2");
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 1u);
    EXPECT_EQ(RowCount(tree->GetTrailsSql()), 0u);

    tree->SelectItem(emptyItem);
    EXPECT_EQ(tree->GetDescription(), L"Пустой");
    // A selected route without sections means no rows, in contrast to the unrestricted SQL seen
    // before any selection.
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 0u);
    EXPECT_EQ(RowCount(tree->GetTrailsSql()), 0u);
}

TEST_F(DatabaseTree, RouteMetresAreWrittenAsWholeNumbers)
{
    auto* tree = new VRouteTree(panel, wxID_ANY, L"");
    VNamedItemList route;
    route.SetName(L"Дробный");
    // Fractions are cut off, not rounded: 345.8 becomes 345 and 20.9 becomes 20, where rounding
    // would give 346 and 21. The way sections and the trails must both do this.
    route.AddItem(Section(L"10001", L"1", 12, 345.8f, 13, 20.9f));
    tree->SelectItem(tree->AddRoute(route));
    EXPECT_NE(tree->GetWaySectionsSql().find(L"12 as start_km, 345 as start_m, 13 as end_km, 20 as end_m"),
              std::wstring::npos);
    EXPECT_EQ(tree->GetWaySectionsSql().find(L"345.8"), std::wstring::npos);
    EXPECT_NE(tree->GetTrailsSql().find(L"get_abscoord_fast(t.adm_way_id, 12, 345,"), std::wstring::npos);
}

TEST_F(DatabaseTree, RouteIndexOutsideTheRoutesIsShownNotThrown)
{
    auto* tree = new VRouteTree(panel, wxID_ANY, L"");
    // The tree holds no routes, so index 5 is out of range. The item data belongs to the tree,
    // which deletes it along with the item.
    const wxTreeItemId bad =
        tree->AppendItem(tree->GetRootItem(), L"испорченный", -1, -1, new VRouteTree::VRouteItemData(5));
    // Called directly, the error reaches the caller. Through a selection, as below, it must end in
    // a message box, because nobody above the event handler could catch it usefully.
    EXPECT_THROW(tree->FillSelection(bad), std::out_of_range);
    // Has to be in place before the selection: it answers the modal box with OK, which would
    // otherwise wait for a user.
    VModalDialogRecorder boxes(wxID_OK);
    tree->SelectItem(bad);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString(L"Ошибка"));
}

TEST_F(DatabaseTree, RouteTreeHandsMouseAndKeysToTheWindowOfItsPane)
{
    // An extra level between tree and panel. It shows that the tree hands events to its parent's
    // parent and not to its direct parent.
    auto* inner = new wxPanel(panel);
    auto* tree = new VRouteTree(inner, wxID_ANY, L"");
    int rightClicks = 0;
    int keys = 0;
    int innerKeys = 0;
    panel->Bind(wxEVT_RIGHT_DOWN, [&](wxMouseEvent&) { ++rightClicks; });
    panel->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++keys; });
    inner->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++innerKeys; });

    wxMouseEvent click(wxEVT_RIGHT_DOWN);
    tree->GetEventHandler()->ProcessEvent(click);
    // Mouse events do not climb to parent windows by themselves, so this click can reach the panel
    // only because the tree passes it on.
    EXPECT_EQ(rightClicks, 1);
    // The event counts as handled, so the tree's default processing does not follow.
    EXPECT_FALSE(click.GetSkipped());

    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_F5;
    tree->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(keys, 1);
    // The key goes straight to the panel, without a stop at the window in between.
    EXPECT_EQ(innerKeys, 0);
    EXPECT_FALSE(key.GetSkipped());
}

// The station tree filled from the suite's database on the real server, under the test display.

#include "uilib/trees/VStationTree.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/trees/tests/TreeTestData.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace
{
// The station counts below hold for this road only, as LoadStations filters by road name.
const wchar_t* const Road = L"Станционная";

// The tree starts empty in each test. Which stations it shows depends on the LoadStations call
// that the test makes.
class StationTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_THROW(EnsureTreeTestData());
        db = VSuiteDatabase::Instance().Connect();
        frame = new wxFrame(nullptr, wxID_ANY, "stations");
        tree = new VStationTree(frame, wxID_ANY);
        frame->Show();
    }
    void TearDown() override { DestroyMadeWindow(frame); }
    wxTreeItemId Child(const wxTreeItemId& item, const std::string& text) { return FindChild(*tree, item, text); }

    boost::shared_ptr<VIBDatabase> db;
    wxFrame* frame = nullptr;
    VStationTree* tree = nullptr;
};
} // namespace

TEST_F(StationTree, AllStationsDecidesWhetherStationsWithoutParksAreListed)
{
    // With false only stations that have parks are listed. One of this road's 25 stations passes.
    tree->LoadStations(db, false, nullptr, Road);
    EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), false), 1u);
    EXPECT_TRUE(Child(tree->GetRootItem(), "S01 - Станция 01").IsOk());

    tree->LoadStations(db, true, nullptr, Road);
    // Exactly 25 also shows that a reload replaces the old content; the station loaded before is
    // not listed twice.
    EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), false), 25u);
    EXPECT_TRUE(tree->IsExpanded(tree->GetRootItem()));
    const wxTreeItemId bare = Child(tree->GetRootItem(), "S02 - Станция 02");
    // The child mark is set before anyone knows whether there are parks. Expanding looks them up
    // and removes the mark when there are none.
    EXPECT_TRUE(tree->ItemHasChildren(bare));
    tree->Expand(bare);
    EXPECT_FALSE(tree->ItemHasChildren(bare));
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    // The tree must be able to repaint after loading, so a freeze must not outlast the call.
    EXPECT_FALSE(tree->IsFrozen());

    // A road without stations leaves just the root and is not an error.
    tree->LoadStations(db, true, nullptr, L"Северная");
    EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), false), 0u);
}

TEST_F(StationTree, ProgressChangesAtEveryTenPerCent)
{
    VRecordingProgress progress;
    // The progress is passed as a pointer to a pointer, hence this variable. The other tests pass
    // nullptr to load without progress.
    VProgressInterface* holder = &progress;
    tree->LoadStations(db, true, &holder, Road);
    // 25 stations advance by 4 per cent each: 0, 4, 8 and so on up to 96. Progress is reported
    // only where the value is an exact multiple of ten, which happens at 0, 20, 40, 60 and 80. So
    // 10 or 30 never appear, and neither does 100. The first message comes before any percentage.
    EXPECT_EQ(progress.messages,
              (std::vector<std::wstring>{L"Загрузка станций...", L"Загрузка станций: Выполнено 0%",
                                         L"Загрузка станций: Выполнено 20%", L"Загрузка станций: Выполнено 40%",
                                         L"Загрузка станций: Выполнено 60%", L"Загрузка станций: Выполнено 80%"}));
    EXPECT_EQ(progress.positions, (std::vector<unsigned>{0, 20, 40, 60, 80}));
    EXPECT_EQ(progress.ranges, (std::vector<unsigned>{100}));
    EXPECT_EQ(progress.updates, 5);
}

TEST_F(StationTree, ParksAndWaysLoadOnDemand)
{
    tree->LoadStations(db, true, nullptr, Road);
    const wxTreeItemId station = Child(tree->GetRootItem(), "S01 - Станция 01");
    // Selecting is enough to load the parks; the station has not been expanded.
    tree->SelectItem(station);
    ASSERT_EQ(tree->GetChildrenCount(station, false), 2u);
    const VNamedItemList selected = tree->GetSelectedSections();
    ASSERT_EQ(selected.GetCount(), 1u);
    // A station is no way section, yet the selection holds one item, with blank name and text.
    EXPECT_TRUE(selected.GetItem(0).name.empty() && selected.GetItem(0).text.empty());
    EXPECT_EQ(selected.GetItem(0).range.size, 20);

    const wxTreeItemId park = Child(station, "Парк 1");
    tree->Expand(park);
    ASSERT_EQ(tree->GetChildrenCount(park, false), 2u);
    // Ways are the lowest level, so they carry no child mark from the start.
    EXPECT_FALSE(tree->ItemHasChildren(Child(park, "1")));
    const wxTreeItemId empty = Child(station, "Пустой парк");
    tree->Expand(empty);
    EXPECT_FALSE(tree->ItemHasChildren(empty));
}

TEST_F(StationTree, SelectPathReloadsOnTheWayAndFallsBackToTheRoot)
{
    tree->LoadStations(db, true, nullptr, Road);
    // The path runs from the item up to the station: way, park, station. Only stations are loaded
    // so far, so the parks and ways have to be fetched during the search.
    tree->SelectPath(L"2;Парк 1;S01 - Станция 01");
    ASSERT_TRUE(tree->GetSelection().IsOk());
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), wxString(L"2"));
    // Root 0, station 1, park 2, way 3.
    EXPECT_EQ(GetTreeItemDepth(*tree, tree->GetSelection()), 3);

    // No such station exists, so the search cannot even begin to descend. The earlier selection is
    // not kept but moves to the root.
    tree->SelectPath(L"Парк 1;S99 - Станция 99");
    EXPECT_EQ(tree->GetSelection(), tree->GetRootItem());
}

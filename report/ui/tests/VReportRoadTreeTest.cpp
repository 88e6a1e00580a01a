// The roads and distances tree over the suite database with the test passport (road 17 "Московская", its distance
// 21 with the section of way 1 of direction 12345) on the real server, on the test display: the roads, their
// distances and sections loaded on expansion, the selection that report building and the ride filter take, the
// progress of the loading and the failed loadings shown in an error box.

#include "report/ui/VReportRoadTree.h"

#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/lists/tests/RepairTestData.h"
#include "uilib/trees/tests/TreeTestData.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
const char* const PassportRoad = "17 - Московская";
const char* const PassportDistance = "21 - Орехово-Зуевская";
const char* const PassportSection = "12345 - 1 - 1 км 1 м : 12 км 500 м";

std::vector<std::string> ChildTexts(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    std::vector<std::string> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        texts.push_back(tree.GetItemText(child).utf8_string());
    return texts;
}
} // namespace

class RoadTree : public RepairDb
{
protected:
    void SetUp() override
    {
        RepairDb::SetUp();
        EnsureWxStarted();
        frame = new wxFrame(nullptr, wxID_ANY, L"Дороги и дистанции");
        tree = new VReportRoadTree(frame, 8);
        frame->Show();
        boxes = std::make_unique<VModalDialogRecorder>(wxID_OK);
    }
    void TearDown() override
    {
        boxes.reset();
        DestroyMadeWindow(frame);
        // The roads a test adds go, so that every test starts from the passport's one road.
        Exec("delete from adm_distantion where id >= 100");
        Exec("delete from adm_road where id >= 100");
        RepairDb::TearDown();
    }

    // Roads of the ids first, first + 1, ...
    void AddRoads(int first, int count)
    {
        for (int id = first; id < first + count; ++id)
            Exec("insert into adm_road (id, code, name) values (" + std::to_string(id) + ", 'Д" + std::to_string(id) +
                 "', 'Дорога " + std::to_string(id) + "')");
    }
    wxTreeItemId Child(const wxTreeItemId& item, const std::string& text) { return FindChild(*tree, item, text); }

    wxFrame* frame = nullptr;
    VReportRoadTree* tree = nullptr;
    std::unique_ptr<VModalDialogRecorder> boxes;
};

TEST_F(RoadTree, RoadsLoadAndExpandIntoDistancesAndSections)
{
    const wxTreeItemId root = tree->GetRootItem();
    EXPECT_EQ(tree->GetItemText(root), wxString(L"Все дороги"));
    EXPECT_EQ(tree->GetChildrenCount(root, false), 0u);

    tree->LoadRoads(shared, nullptr);
    EXPECT_EQ(ChildTexts(*tree, root), std::vector<std::string>{PassportRoad});
    EXPECT_TRUE(tree->IsExpanded(root));
    EXPECT_EQ(tree->GetDescription(), L"");
    const wxTreeItemId road = Child(root, PassportRoad);
    ASSERT_TRUE(road.IsOk());
    EXPECT_TRUE(tree->ItemHasChildren(road));
    EXPECT_EQ(tree->GetChildrenCount(road, false), 0u);

    tree->Expand(road);
    EXPECT_EQ(ChildTexts(*tree, road), std::vector<std::string>{PassportDistance});
    const wxTreeItemId distance = Child(road, PassportDistance);
    ASSERT_TRUE(distance.IsOk());
    tree->Expand(distance);
    EXPECT_EQ(ChildTexts(*tree, distance), std::vector<std::string>{PassportSection});

    EXPECT_TRUE(boxes->GetDialogs().empty());
    EXPECT_EQ(shared->GetOpenTransactionCount(), 0u);
}

TEST_F(RoadTree, SelectionGivesTheSectionsRidesAndRoadForReports)
{
    RegisterRide(WriteRide("поездка.c4f", {2024, 5, 1, 10, 0, 0}));
    tree->LoadRoads(shared, nullptr);
    const wxTreeItemId road = Child(tree->GetRootItem(), PassportRoad);
    ASSERT_TRUE(road.IsOk());

    tree->SelectItem(road);
    EXPECT_EQ(tree->GetSelectedRoadCode(), L"17");
    EXPECT_EQ(tree->GetDescription(), L"Московская");
    EXPECT_EQ(tree->GetSelectedSections().GetCount(), 0u);
    EXPECT_EQ(CountRows(*shared, tree->GetWaySectionsSql()), 1u);
    EXPECT_EQ(CountRows(*shared, tree->GetTrailsSql()), 1u);

    // Selecting a distance that was never expanded loads its sections for the ride filter.
    tree->Expand(road);
    const wxTreeItemId distance = Child(road, PassportDistance);
    ASSERT_TRUE(distance.IsOk());
    tree->SelectItem(distance);
    EXPECT_EQ(tree->GetSelectedRoadCode(), L"");
    EXPECT_EQ(tree->GetDescription(), L"Московская ПЧ-21");
    ASSERT_EQ(tree->GetSelectedSections().GetCount(), 1u);
    EXPECT_EQ(tree->GetSelectedSections().GetItem(0).name, L"12345");
    EXPECT_EQ(tree->GetSelectedSections().GetItem(0).text, L"1");
    EXPECT_EQ(tree->GetSelectedSections().GetItem(0).range, VWaySection({1, 1}, {12, 500}));
    EXPECT_EQ(CountRows(*shared, tree->GetWaySectionsSql()), 1u);
    EXPECT_EQ(CountRows(*shared, tree->GetTrailsSql()), 1u);

    tree->SelectItem(Child(distance, PassportSection));
    EXPECT_EQ(tree->GetSelectedRoadCode(), L"");
    EXPECT_EQ(tree->GetDescription(), L"Московская ПЧ-21 12345-1");
    EXPECT_EQ(tree->GetSelectedSections().GetCount(), 1u);
    EXPECT_EQ(CountRows(*shared, tree->GetWaySectionsSql()), 1u);
    EXPECT_EQ(CountRows(*shared, tree->GetTrailsSql()), 1u);

    tree->SelectItem(tree->GetRootItem());
    EXPECT_EQ(tree->GetSelectedRoadCode(), L"");
    EXPECT_EQ(tree->GetDescription(), L"Вся БД");
    EXPECT_EQ(tree->GetSelectedSections().GetCount(), 0u);
    EXPECT_EQ(CountRows(*shared, tree->GetTrailsSql()), 1u);
    EXPECT_TRUE(boxes->GetDialogs().empty());
}

// Codes with quotes are bound into the loaders' queries and written as literals into the selection's SQL.
TEST_F(RoadTree, CodesWithQuotesLoadAndSelect)
{
    Exec("insert into adm_road (id, code, name) values (100, 'О''Р', 'Кавычная')");
    Exec("insert into adm_distantion (id, adm_road_id, code, name, enu_dist_name_id) values (100, 100, '3''1', "
         "'Д''Арси', 1)");
    tree->LoadRoads(shared, nullptr);
    const wxTreeItemId road = Child(tree->GetRootItem(), "О'Р - Кавычная");
    ASSERT_TRUE(road.IsOk());
    tree->Expand(road);
    EXPECT_EQ(ChildTexts(*tree, road), std::vector<std::string>{"3'1 - Д'Арси"});

    tree->SelectItem(road);
    EXPECT_EQ(tree->GetSelectedRoadCode(), L"О'Р");
    EXPECT_EQ(CountRows(*shared, tree->GetWaySectionsSql()), 0u);
    EXPECT_EQ(CountRows(*shared, tree->GetTrailsSql()), 0u);
    tree->SelectItem(Child(road, "3'1 - Д'Арси"));
    EXPECT_EQ(tree->GetDescription(), L"Кавычная ПЧ-3'1");
    EXPECT_EQ(CountRows(*shared, tree->GetWaySectionsSql()), 0u);
    EXPECT_EQ(CountRows(*shared, tree->GetTrailsSql()), 0u);
    EXPECT_TRUE(boxes->GetDialogs().empty());
}

TEST_F(RoadTree, ProgressIsShownAtEveryTenthPercent)
{
    struct Case
    {
        int roads;
        std::vector<unsigned> percents;
    };
    // The passport's road and the added ones.
    for (const Case& test : {Case{3, {0}}, Case{20, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}}})
    {
        SCOPED_TRACE(test.roads);
        Exec("delete from adm_road where id >= 100");
        AddRoads(100, test.roads - 1);
        VRecordingProgress progress;
        tree->LoadRoads(shared, &progress);
        EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), false), static_cast<size_t>(test.roads));
        std::vector<std::wstring> messages{L"Загрузка дорог..."};
        for (const unsigned percent : test.percents)
            messages.push_back(L"Загрузка дорог: Выполнено " + std::to_wstring(percent) + L"%");
        EXPECT_EQ(progress.messages, messages);
        EXPECT_EQ(progress.ranges, std::vector<unsigned>{100});
        EXPECT_EQ(progress.positions, test.percents);
        EXPECT_EQ(progress.updates, static_cast<int>(test.percents.size()));
    }
}

TEST_F(RoadTree, ReloadingReplacesTheRoadsAndTheirSelectionAndNoDatabaseChangesNothing)
{
    tree->LoadRoads(shared, nullptr);
    const wxTreeItemId road = Child(tree->GetRootItem(), PassportRoad);
    ASSERT_TRUE(road.IsOk());
    tree->Expand(road);
    ASSERT_EQ(tree->GetChildrenCount(road, false), 1u);

    tree->SelectItem(road);
    AddRoads(100, 1);
    tree->LoadRoads(shared, nullptr);
    // The selected road went with the reload: the selection is the whole database again.
    EXPECT_EQ(tree->GetSelection(), tree->GetRootItem());
    EXPECT_EQ(tree->GetSelectedRoadCode(), L"");
    EXPECT_EQ(tree->GetDescription(), L"Вся БД");
    EXPECT_EQ(ChildTexts(*tree, tree->GetRootItem()).size(), 2u);
    const wxTreeItemId again = Child(tree->GetRootItem(), PassportRoad);
    ASSERT_TRUE(again.IsOk());
    EXPECT_FALSE(tree->IsExpanded(again));
    EXPECT_EQ(tree->GetChildrenCount(again, false), 0u);
    EXPECT_TRUE(tree->ItemHasChildren(again));
    tree->Expand(again);
    EXPECT_EQ(ChildTexts(*tree, again), std::vector<std::string>{PassportDistance});

    VRecordingProgress progress;
    tree->LoadRoads({}, &progress);
    EXPECT_EQ(ChildTexts(*tree, tree->GetRootItem()).size(), 2u);
    EXPECT_EQ(tree->GetChildrenCount(again, false), 1u);
    EXPECT_TRUE(progress.messages.empty());
    EXPECT_TRUE(boxes->GetDialogs().empty());
}

// The suite's database of this fixture gets a road that the connection cannot read.
class RoadTreeFailure : public RoadTree
{
};

TEST_F(RoadTreeFailure, FailedLoadingIsShownInAnErrorBox)
{
    tree->LoadRoads(shared, nullptr);
    ASSERT_EQ(tree->GetChildrenCount(tree->GetRootItem(), false), 1u);

    // The server refuses the row: the connection's character set cannot hold the name (the name check, which
    // would refuse it already, goes first).
    Exec("alter table adm_road drop constraint RNAME_NOT_SPACE");
    Exec("insert into adm_road (id, code, name) values (100, 'Ж', cast(x'E4B8AD' as varchar(4) character set utf8))");
    tree->LoadRoads(shared, nullptr);
    ASSERT_EQ(boxes->GetDialogs().size(), 1u);
    EXPECT_EQ(boxes->GetDialogs()[0].title, wxString(L"Ошибка"));
    EXPECT_NE(boxes->GetDialogs()[0].message.Find(L"transliterate"), wxNOT_FOUND);
    EXPECT_EQ(shared->GetOpenTransactionCount(), 0u);

    // A closed connection cannot start the transaction.
    Exec("delete from adm_road where id >= 100");
    shared->Disconnect();
    tree->LoadRoads(shared, nullptr);
    ASSERT_EQ(boxes->GetDialogs().size(), 2u);
    EXPECT_EQ(boxes->GetDialogs()[1].title, wxString(L"Ошибка"));
    EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), false), 0u);
}

// The direction tree filled from the suite's database on the real server, under the test display.

#include "uilib/trees/VDirectionTree.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/trees/tests/TreeTestData.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <algorithm>

namespace
{
// Gives each test its own frame and tree over the shared rows. Set-up does not load the tree; a
// test calls Load itself, with the road and the kind of listing it needs.
class DirectionTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A throw becomes a fatal failure here, which ends SetUp before a window is made and makes
        // googletest skip the test body.
        ASSERT_NO_THROW(EnsureTreeTestData());
        db = VSuiteDatabase::Instance().Connect();
        frame = new wxFrame(nullptr, wxID_ANY, "directions");
        // The frame is the tree's parent and destroys it, so TearDown deals with the frame alone.
        tree = new VDirectionTree(frame, wxID_ANY);
        frame->Show();
        // Handlers added with Bind are asked before those of an event table, so this one stands in
        // for the owner of the tree. Without Skip the event would stop here and not reach the
        // handlers after it.
        tree->Bind(wxEVT_TREE_SEL_CHANGED,
                   [this](wxTreeEvent& event)
                   {
                       ++ownerSelections;
                       event.Skip();
                   });
    }
    void TearDown() override { DestroyMadeWindow(frame); }

    // The texts of the children of an item.
    std::vector<std::string> Children(const wxTreeItemId& item)
    {
        // Sorted by the bytes of the UTF-8 texts, so expected lists do not depend on tree order.
        // Digits come before Cyrillic letters, which puts "10009" ahead of "О'Нил".
        std::vector<std::string> texts;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie))
            texts.push_back(tree->GetItemText(child).utf8_string());
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    wxTreeItemId Child(const wxTreeItemId& item, const std::string& text) { return FindChild(*tree, item, text); }
    // Index 0 gives the first group under the root, the main ways; another index gives the second,
    // the station ways.
    wxTreeItemId Group(int index)
    {
        wxTreeItemIdValue cookie;
        // The first child is fetched in both cases because GetNextChild continues from the cookie
        // that GetFirstChild sets.
        const wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
        return index == 0 ? first : tree->GetNextChild(tree->GetRootItem(), cookie);
    }
    size_t RowCount(const std::wstring& sql) { return CountRows(*db, sql); }
    void Load(bool allWays = true, const std::wstring& road = L"Все дороги", VProgressInterface* progress = nullptr)
    {
        // The tree takes the address of a progress pointer. Here it is the address of this
        // function's parameter, valid only until Load returns; without a progress display a null
        // is passed instead.
        tree->LoadWays(db, allWays, progress != nullptr ? &progress : nullptr, road);
    }

    boost::shared_ptr<VIBDatabase> db;
    wxFrame* frame = nullptr;
    VDirectionTree* tree = nullptr;
    // Counts selection events seen from outside the tree. Loading selects an item too, so a test
    // sets it to 0 before the step it measures.
    int ownerSelections = 0;
};
} // namespace

// Loads the same tree three times, and each load has to replace what the one before it listed.
TEST_F(DirectionTree, LoadWaysListsDirectionsByTypeRoadAndRides)
{
    VRecordingProgress progress;
    Load(true, L"Все дороги", &progress);
    // The first group holds the directions of types 0 and -1, the second those of types 2 and 3.
    EXPECT_EQ(Children(Group(0)), (std::vector<std::string>{"10001 - Москва - Тверь", "10002 - Клин - Дубна",
                                                            "10009 - Пустое", "О'Нил - Кавычка"}));
    EXPECT_EQ(Children(Group(1)), (std::vector<std::string>{"20002 - Парк А", "20003 - Парк Б"}));
    EXPECT_TRUE(tree->IsExpanded(Group(0)));
    EXPECT_EQ(tree->GetSelection(), Group(0));
    EXPECT_EQ(tree->GetDescription(), L"Главные пути");
    EXPECT_FALSE(tree->IsFrozen());
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);

    ASSERT_FALSE(progress.messages.empty());
    EXPECT_EQ(progress.messages.front(), L"Загрузка главных путей...");
    // The range is set once for each group: four main directions, then two station ones.
    EXPECT_EQ(progress.ranges, (std::vector<unsigned>{4, 2}));
    // Despite its name, this iterator marks where the station phase starts. The message before it
    // is therefore the last of the main phase, record 4 of 4.
    const auto main = std::find(progress.messages.begin(), progress.messages.end(), L"Загрузка станционных путей...");
    ASSERT_NE(main, progress.messages.end());
    // rfind with position 0 tries a match at the start only, so a result of 0 means the message
    // begins with this text.
    EXPECT_EQ((main - 1)->rfind(L"Загрузка главных путей :: запись 4 из 4 :: ", 0), 0u);
    EXPECT_EQ(progress.messages.back().rfind(L"Загрузка станционных путей :: запись 2 из 2 :: Парк ", 0), 0u);

    // Without all ways, only directions with a ride remain. The single ride is on way 941, which
    // belongs to 10001.
    Load(false);
    EXPECT_EQ(Children(Group(0)), (std::vector<std::string>{"10001 - Москва - Тверь"}));
    EXPECT_TRUE(Children(Group(1)).empty());

    // The road owns distances 911 and 912, whose sections lie on ways 941 to 943, that is in
    // directions 10001 and 10002. The other ways run through distance 921 of another road.
    Load(true, L"Северная");
    EXPECT_EQ(Children(Group(0)), (std::vector<std::string>{"10001 - Москва - Тверь", "10002 - Клин - Дубна"}));
    EXPECT_TRUE(Children(Group(1)).empty());
}

TEST_F(DirectionTree, ClosedDatabaseLeavesTheTreeAsItWas)
{
    Load();
    const auto before = Children(Group(0));
    boost::shared_ptr<VIBDatabase> closed(new VIBDatabase());
    // This road would cut the list from four directions to two, so an unchanged list shows that
    // the load did nothing.
    tree->LoadWays(closed, true, nullptr, L"Северная");
    EXPECT_EQ(Children(Group(0)), before);
    EXPECT_FALSE(tree->IsFrozen());
}

TEST_F(DirectionTree, SelectingADirectionLoadsItsSectionsAndGivesRunnableSql)
{
    Load();
    const wxTreeItemId direction = Child(Group(0), "10001 - Москва - Тверь");
    // Load has already selected the first group, so the count restarts and the 1 below belongs to
    // SelectItem.
    ownerSelections = 0;
    tree->SelectItem(direction);
    EXPECT_EQ(ownerSelections, 1);
    // Way 1 is one stretch although two distances share it: 100 to 105.5 km and 105.5 to 110 km
    // are joined. The space at the end is part of the item's text.
    EXPECT_EQ(Children(direction),
              (std::vector<std::string>{"1 - 100 км 0 м : 110 км 0 м ", "2 - 200 км 0 м : 201 км 0 м "}));
    const VNamedItemList& list = tree->GetSelectedSections();
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetType(), 0);
    EXPECT_EQ(list.GetItem(0).name, L"10001");
    EXPECT_EQ(list.GetItem(0).text, L"1");
    EXPECT_EQ(list.GetItem(0).range, VWaySection({100, 0}, {110, 0}));
    EXPECT_EQ(tree->GetDescription(), L"10001");
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 2u);
    EXPECT_EQ(RowCount(tree->GetTrailsSql()), 1u);
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);

    const wxTreeItemId section = Child(direction, "1 - 100 км 0 м : 110 км 0 м ");
    tree->SelectItem(section);
    // One level further down the joined stretch is split again into its distances.
    EXPECT_EQ(Children(section), (std::vector<std::string>{"ПЧ-11 (Тверская) - 100 км 0 м : 105 км 500 м",
                                                           "ПЧ-12 (Клинская) - 105 км 500 м : 110 км 0 м"}));
    EXPECT_EQ(tree->GetDescription(), L"10001-1 100 км 0 м - 110 км 0 м");
    ASSERT_EQ(tree->GetSelectedSections().GetCount(), 1u);
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 1u);
    EXPECT_EQ(RowCount(tree->GetTrailsSql()), 1u);

    tree->SelectItem(Child(section, "ПЧ-12 (Клинская) - 105 км 500 м : 110 км 0 м"));
    EXPECT_EQ(tree->GetDescription(), L"10001-1 105 км 500 м - 110 км 0 м");
    EXPECT_EQ(tree->GetSelectedSections().GetItem(0).range, VWaySection({105, 500}, {110, 0}));
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 1u);
    // The ride covers 101-102 km, which lies in the first distance only.
    EXPECT_EQ(RowCount(tree->GetTrailsSql()), 0u);

    // The root stands for the whole database: an empty list of type -1, and a query that gives one
    // row for each of the seven ways, though way 941 has two section rows.
    tree->SelectItem(tree->GetRootItem());
    EXPECT_EQ(tree->GetDescription(), L"Вся БД");
    EXPECT_EQ(tree->GetSelectedSections().GetCount(), 0u);
    EXPECT_EQ(tree->GetSelectedSections().GetType(), -1);
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 7u);
    EXPECT_EQ(RowCount(tree->GetTrailsSql()), 1u);

    tree->SelectItem(Group(1));
    EXPECT_EQ(tree->GetDescription(), L"Станционные пути");
    EXPECT_EQ(tree->GetSelectedSections().GetType(), 1);
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 2u);
}

// The type of the selected direction picks the condition put into the SQL, checked both as text
// and by the rows it finds.
TEST_F(DirectionTree, DirectionTypeDecidesTheCondition)
{
    Load();
    tree->SelectItem(Child(Group(1), "20002 - Парк А"));
    EXPECT_NE(tree->GetWaySectionsSql().find(L"d.enu_dir_type_id > 0 "), std::wstring::npos);
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 1u);
    EXPECT_EQ(tree->GetSelectedSections().GetType(), 2);

    tree->SelectItem(Child(Group(1), "20003 - Парк Б"));
    // This condition admits types of 0 and below, while the direction has type 3, so its query
    // finds no row.
    EXPECT_NE(tree->GetWaySectionsSql().find(L"(d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0) "), std::wstring::npos);
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 0u);
    EXPECT_EQ(DirectionTypeCondition(-1), L"(d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0) ");
    EXPECT_EQ(DirectionTypeCondition(1), L"d.enu_dir_type_id > 0 ");
}

// CountRows reports an SQL error as a failure, so each count also proves that the quote in the
// code did not break the statement.
TEST_F(DirectionTree, QuotedCodeGivesValidSql)
{
    Load();
    tree->SelectItem(Child(Group(0), "О'Нил - Кавычка"));
    EXPECT_EQ(tree->GetSelectedSections().GetCount(), 1u);
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 1u);
    EXPECT_EQ(RowCount(tree->GetTrailsSql()), 0u);
    tree->SelectItem(Child(Child(Group(0), "О'Нил - Кавычка"), "1 - 5 км 0 м : 6 км 0 м "));
    EXPECT_EQ(RowCount(tree->GetWaySectionsSql()), 1u);
}

// Directions get an expand button on loading, before their sections are read; expanding one that
// turns out empty has to take the button away.
TEST_F(DirectionTree, DirectionWithoutSectionsLosesItsButton)
{
    Load();
    const wxTreeItemId empty = Child(Group(0), "10009 - Пустое");
    EXPECT_TRUE(tree->ItemHasChildren(empty));
    // Period 957 belongs to way 947, the only way of this direction. The row goes after Load, so
    // the direction is already listed.
    VSuiteDatabase::Instance().Run({"delete from tpl_dist_section where tpl_dist_section_period_id = 957"});
    tree->Expand(empty);
    EXPECT_FALSE(tree->ItemHasChildren(empty));
    EXPECT_EQ(tree->GetChildrenCount(empty), 0u);
    // The shared rows are added once per process, so the section is put back for the other tests,
    // such as the count of seven ways. The checks above do not end the test on failure, so this
    // line is still reached.
    VSuiteDatabase::Instance().Run({"insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, "
                                    "start_km, start_m, end_km, end_m) values (957, 921, 7, 0, 8, 0)"});
}

TEST_F(DirectionTree, SelectPathFollowsSavedTextsAndFallsBackToMainWays)
{
    Load();
    // A saved path runs from the item up to its group, parted by semicolons, without the root.
    // Nothing below the directions has been opened yet, so following it has to load the levels on
    // the way.
    tree->SelectPath(L"ПЧ-11 (Тверская) - 100 км 0 м : 105 км 500 м;1 - 100 км 0 м : 110 км 0 м ;"
                     L"10001 - Москва - Тверь;Главные пути");
    ASSERT_TRUE(tree->GetSelection().IsOk());
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()).utf8_string(), "ПЧ-11 (Тверская) - 100 км 0 м : 105 км 500 м");
    // With the root at 0, the levels are group, direction, section and distance, which gives 4.
    EXPECT_EQ(GetTreeItemDepth(*tree, tree->GetSelection()), 4);

    // The direction exists but section 9 does not. The selection then goes to the main group, not
    // to the deepest item that matched.
    tree->SelectPath(L"9 - 1 км 0 м : 2 км 0 м ;10001 - Москва - Тверь;Главные пути");
    EXPECT_EQ(tree->GetSelection(), Group(0));
    tree->SelectPath(L"");
    EXPECT_EQ(tree->GetSelection(), tree->GetRootItem());
}

TEST_F(DirectionTree, LoaderErrorIsShownAndLeavesTheTreeUsable)
{
    Load();
    const wxTreeItemId direction = Child(Group(0), "10002 - Клин - Дубна");
    // The recorder must exist before Expand, since the error box is shown inside that call and is
    // answered with OK by the recorder.
    VModalDialogRecorder boxes(wxID_OK);
    db->Disconnect();
    tree->Expand(direction);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].title.utf8_string(), "Ошибка");
    EXPECT_TRUE(boxes.GetDialogs()[0].message.Contains(L"Нет соединения с базой данных."))
        << boxes.GetDialogs()[0].message.utf8_string();
    EXPECT_FALSE(tree->IsFrozen());
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    // Selecting still works with the connection gone.
    tree->SelectItem(tree->GetRootItem());
    EXPECT_EQ(tree->GetDescription(), L"Вся БД");
}

// The table pages in their window: the panes and the two view modes, the master/detail links travelling down the
// chains, the object pages present (the page set) and the status bar.

#include "brenk/pages/tests/TablePagesFixture.h"

#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "uilib/common/tests/WxTestApp.h"

#include <wx/aui/auibook.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<std::wstring> ShownPanes(wxAuiManager& manager)
{
    std::vector<std::wstring> names;
    wxAuiPaneInfoArray& panes = manager.GetAllPanes();
    for (std::size_t i = 0; i < panes.GetCount(); ++i)
        if (panes[i].IsShown())
            names.push_back(panes[i].name.ToStdWstring());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::wstring> Tabs(const wxAuiNotebook& notebook)
{
    std::vector<std::wstring> captions;
    for (std::size_t i = 0; i < notebook.GetPageCount(); ++i)
        captions.push_back(notebook.GetPageText(i).ToStdWstring());
    return captions;
}

// The statement in a transaction of its own, committed.
void Committed(VIBDatabase& database, const char* sql)
{
    VIBTransaction now;
    database.StartTransaction(now);
    database.ExecuteImmediate(now, sql);
    database.Commit(now);
}

// Roads 30 and 40 committed through the other connection (kept when a killed run left them) with a NOD of road 40 and
// the station 3999 of road 30 and of that NOD: the deletes of both roads change the station's row.
void CommitAStationOfBothRoads(VIBDatabase& other)
{
    for (const char* sql :
         {"insert into adm_road (code, name) select '30', 'Западная' from rdb$database where not exists (select 1 from "
          "adm_road where code = '30')",
          "insert into adm_road (code, name) select '40', 'Восточная' from rdb$database where not exists (select 1 "
          "from adm_road where code = '40')",
          "insert into adm_nod (adm_road_id, code, name) select id, '4001', 'НОД-40' from adm_road where code = '40' "
          "and not exists (select 1 from adm_nod n where n.adm_road_id = adm_road.id)",
          "insert into adm_station (code, name, adm_road_id, adm_nod_id) select '3999', 'Эпсилон', (select id from "
          "adm_road where code = '30'), (select n.id from adm_nod n join adm_road r on r.id = n.adm_road_id where "
          "r.code = '40') from rdb$database where not exists (select 1 from adm_station where code = '3999')"})
        Committed(other, sql);
}

// The roads of the codes, committed, seen by the window's transaction begun again, and all chosen in the roads' grid,
// which shows them in the order of the codes.
void ChooseRoads(VIBDatabase& database, VIBTransaction& transaction, VDBGrid& roads,
                 const std::vector<std::wstring>& chosen)
{
    database.Rollback(transaction);
    database.StartTransaction(transaction);
    roads.Reload();
    const std::vector<std::wstring> codes = Column(roads, 0);
    const auto rowOf = [&codes](const std::wstring& code)
    { return static_cast<int>(std::find(codes.begin(), codes.end(), code) - codes.begin()); };
    roads.ClearSelection();
    for (std::size_t n = 0; n < chosen.size(); ++n)
    {
        ASSERT_LT(rowOf(chosen[n]), static_cast<int>(codes.size()));
        if (n > 0)
        {
            ASSERT_LT(rowOf(chosen[n - 1]), rowOf(chosen[n]));
        }
        roads.SelectRow(rowOf(chosen[n]), n > 0);
    }
}

// The roads 30 and 40 committed through the other connection (kept when a killed run left them), seen by the window's
// transaction begun again, and both chosen in the roads' grid, 30 first.
void ChooseRoadsThirtyAndForty(VIBDatabase& other, VIBDatabase& database, VIBTransaction& transaction, VDBGrid& roads)
{
    for (const char* road : {"insert into adm_road (code, name) select '30', 'Западная' from rdb$database where not "
                             "exists (select 1 from adm_road where code = '30')",
                             "insert into adm_road (code, name) select '40', 'Восточная' from rdb$database where not "
                             "exists (select 1 from adm_road where code = '40')"})
        Committed(other, road);
    ChooseRoads(database, transaction, roads, {L"30", L"40"});
}

// Del on the rows chosen, answered Yes: the messages of the boxes shown after the question.
std::vector<std::wstring> DeleteChosen(VDBGrid& grid)
{
    VModalDialogRecorder dialogs(AnswerInTurn({Reply(wxID_YES), Reply(wxID_OK)}));
    PressKey(&grid, WXK_DELETE);
    std::vector<std::wstring> boxes;
    for (std::size_t n = 1; n < dialogs.GetDialogs().size(); ++n)
        boxes.push_back(dialogs.GetDialogs()[n].message.ToStdWstring());
    return boxes;
}

// As DeleteChosen, while the other connection holds its unsaved change, which it lets go once the delete has ended, or
// after a minute, so that a delete that waits for it ends too.
std::vector<std::wstring> DeleteChosenWhileHeld(VDBGrid& grid, VIBDatabase& other, VIBTransaction& held)
{
    std::atomic<bool> ended = false;
    VTestThread letGo(
        [&]
        {
            WaitFor([&] { return ended.load(); }, std::chrono::seconds(60));
            other.Rollback(held);
        });
    const std::vector<std::wstring> boxes = DeleteChosen(grid);
    ended = true;
    letGo.Join();
    return boxes;
}
} // namespace

TEST_F(TablePagesTest, PanesFollowTheViewModeAndEachModeKeepsItsLayout)
{
    wxAuiPaneInfoArray& panes = manager->GetAllPanes();
    ASSERT_EQ(panes.GetCount(), 17u);
    for (std::size_t i = 0; i < panes.GetCount(); ++i)
    {
        EXPECT_EQ(panes[i].name, panes[i].caption);
        EXPECT_TRUE(panes[i].IsDockable() && panes[i].IsMovable()) << panes[i].name;
        EXPECT_FALSE(panes[i].IsFloatable() || panes[i].HasCloseButton()) << panes[i].name;
    }
    EXPECT_EQ(ShownPanes(*manager), Sorted(VTablePages::MainWayPanes()));
    EXPECT_TRUE(Grid(L"Дороги")->IsShownOnScreen());
    EXPECT_EQ(Column(*Grid(L"Дороги"), 0), (std::vector<std::wstring>{L"10", L"20"}));

    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'S';
    EXPECT_FALSE(pages->HandleKey(key));
    key.SetAltDown(true);
    EXPECT_TRUE(pages->HandleKey(key));
    EXPECT_EQ(pages->GetViewMode(), 1);
    EXPECT_EQ(ShownPanes(*manager), Sorted(VTablePages::StationWayPanes()));
    EXPECT_FALSE(Grid(L"Дистанции")->IsShownOnScreen());
    const wxString mainLayout = pages->GetPerspective(0);
    EXPECT_FALSE(mainLayout.empty());

    // The mode already current changes nothing and stores no layout; any other mode only stores the layout.
    manager->GetPane(L"Парки").Hide();
    manager->Update();
    pages->SetViewMode(1);
    EXPECT_TRUE(pages->GetPerspective(1).empty());
    pages->SetViewMode(2);
    EXPECT_EQ(pages->GetViewMode(), 1);
    EXPECT_FALSE(pages->GetPerspective(1).empty());

    pages->SetViewMode(0);
    EXPECT_EQ(ShownPanes(*manager), Sorted(VTablePages::MainWayPanes()));
    pages->SetViewMode(1);
    EXPECT_FALSE(manager->GetPane(L"Парки").IsShown());
}

// A choice in "Дороги" travels down the shown chain to "ПДБ"; a grid that is adding a row passes nothing down; and
// nothing of the shared transaction is committed on the way.
TEST_F(TablePagesTest, ChosenMasterRowsRestrictTheirDetailGridsDownTheChain)
{
    Choose(Grid(L"Дороги"), 1);
    EXPECT_EQ(Column(*Grid(L"НОД"), 1), std::vector<std::wstring>{L"НОД юг"});
    EXPECT_EQ(Grid(L"Дистанции")->GetNumberRows(), 0);

    database->ExecuteImmediate(*transaction, "update adm_pdb set fio = 'Смирнов' where code = 'Б1'");
    Choose(Grid(L"Дороги"), 0);
    EXPECT_EQ(Column(*Grid(L"НОД"), 0), (std::vector<std::wstring>{L"Н1", L"Н2"}));
    EXPECT_EQ(Column(*Grid(L"Дистанции"), 2), std::vector<std::wstring>{L"Линейная"});
    EXPECT_EQ(Column(*Grid(L"ПЧУ"), 1), std::vector<std::wstring>{L"Иванов"});
    EXPECT_EQ(Column(*Grid(L"ПДБ"), 1), std::vector<std::wstring>{L"Смирнов"});
    // The identifier is read but not shown.
    EXPECT_EQ(Grid(L"НОД")->GetNumberCols(), 3);
    EXPECT_FALSE(Grid(L"НОД")->IsColShown(2));

    Choose(Grid(L"НОД"), 1);
    EXPECT_EQ(Grid(L"Дистанции")->GetNumberRows(), 0);
    EXPECT_EQ(Grid(L"ПДБ")->GetNumberRows(), 0);

    Choose(Grid(L"Направления"), 1);
    EXPECT_EQ(Column(*Grid(L"Направления"), 2), (std::vector<std::wstring>{L"Главный ход", L""}));
    EXPECT_EQ(Column(*Grid(L"Главные пути"), 0), std::vector<std::wstring>{L"1"});
    Choose(Grid(L"Направления"), 0);
    EXPECT_EQ(Column(*Grid(L"Главные пути"), 0), (std::vector<std::wstring>{L"1", L"2"}));

    // A row being added passes nothing down: the detail is emptied and offers no command.
    Grid(L"Направления")->SetEditMode(VGridEditMode::Adding);
    Choose(Grid(L"Направления"), 0);
    Grid(L"Направления")->SetEditMode(VGridEditMode::Browsing);
    EXPECT_EQ(Grid(L"Главные пути")->GetNumberRows(), 0);
    EXPECT_FALSE(Grid(L"Главные пути")->GetContextMenu().IsEnabled(VDBGrid::ID_ADD_RECORD));

    // The station mode shows the road's stations, one without a type and a NOD among them.
    pages->SetViewMode(1);
    PumpEvents();
    Choose(Grid(L"Дороги"), 0);
    EXPECT_EQ(Column(*Grid(L"Станции"), 1), (std::vector<std::wstring>{L"Альфа", L"Бета"}));
    EXPECT_EQ(Column(*Grid(L"Станции"), 3), (std::vector<std::wstring>{L"НОД-1", L""}));
    EXPECT_GE(Grid(L"Станции")->GetColSize(3), 140);

    const boost::shared_ptr<VIBDatabase> other = VSuiteDatabase::Instance().Connect();
    VIBTransaction read;
    other->StartTransaction(read);
    EXPECT_EQ(ReadRows(*other, read, "select fio from adm_pdb where code = 'Б1'"),
              std::vector<std::wstring>{L"Сидоров"});
    other->Rollback(read);
    EXPECT_EQ(Held("select fio from adm_pdb where code = 'Б1'"), std::vector<std::wstring>{L"Смирнов"});
}

TEST_F(TablePagesTest, ThePageSetChoosesTheObjectPages)
{
    wxAuiNotebook* notebook = pages->ObjectNotebook();
    EXPECT_EQ(notebook->GetPageCount(), 0u);
    EXPECT_EQ(ObjectPageDefinitions().size(), 40u);

    // Pages come in the order of the pages, whatever the set's order; a name of no page is ignored.
    pages->ApplyObjectPageSet(L"'ГНСС';'Нет такой';'Стрелки';");
    EXPECT_EQ(Tabs(*notebook), (std::vector<std::wstring>{L"Стрелки", L"ГНСС"}));
    EXPECT_EQ(pages->GetObjectPageSet(), L"'Стрелки';'ГНСС';");
    EXPECT_FALSE(pages->ObjectPageWindow(L"Кривые ДИ")->IsShown());

    // A page toggled on goes to the end, not activated; the repairs page shows only its selected tab.
    notebook->SetSelection(0);
    pages->ToggleObjectPage(L"Ремонты");
    EXPECT_EQ(Tabs(*notebook), (std::vector<std::wstring>{L"Стрелки", L"ГНСС", L"Ремонты"}));
    EXPECT_EQ(notebook->GetSelection(), 0);
    EXPECT_TRUE(Grid(L"Ремонты: Скорости пассажирские и грузовые")->IsShown());
    EXPECT_FALSE(Grid(L"Ремонты: Кривые")->IsShown());

    // The tab's close button only puts the page away.
    wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, notebook->GetId());
    close.SetSelection(0);
    close.SetEventObject(notebook);
    notebook->GetEventHandler()->ProcessEvent(close);
    EXPECT_EQ(Tabs(*notebook), (std::vector<std::wstring>{L"ГНСС", L"Ремонты"}));
    EXPECT_FALSE(Grid(L"Стрелки")->IsShown());

    pages->ToggleObjectPage(L"Глухие пересечения");
    pages->ShowAllObjectPages();
    EXPECT_EQ(notebook->GetPageCount(), 40u);
    EXPECT_TRUE(pages->IsObjectPageShown(L"Глухие пересечения")) << "every page, the diamond crossings too";
    const std::wstring all = pages->GetObjectPageSet();
    pages->ApplyObjectPageSet(all);
    EXPECT_EQ(pages->GetObjectPageSet(), all);

    manager->GetPane(VTablePages::ObjectsPane).Hide();
    pages->HideAllObjectPages();
    EXPECT_EQ(notebook->GetPageCount(), 0u);
    EXPECT_TRUE(manager->GetPane(VTablePages::ObjectsPane).IsShown());
    EXPECT_FALSE(Grid(L"Стрелки")->IsShown());
}

TEST_F(TablePagesTest, StatusBarNamesTheChosenWayInTheMainWaysMode)
{
    std::array<std::wstring, 2> written;
    pages->SetStatusListener([&written](const std::array<std::wstring, 2>& texts) { written = texts; });
    Choose(Grid(L"Направления"), 0);
    Choose(Grid(L"Главные пути"), 1);
    pages->UpdateStatusBar();
    EXPECT_EQ(written[0], L"ЕК АСУИ: ");
    EXPECT_EQ(written[1].rfind(L"Направление 100 путь 2 - ", 0), 0u) << written[1];
    pages->SetViewMode(1);
    EXPECT_EQ(written[1], L"");
}

// Once the window's transaction is committed and no next one begun (a GORS import's end whose beginning of it the
// database refused, which the window begins at its next use of the database), a way chosen is named in the status
// bar as before, without an error.
TEST_F(TablePagesTest, AWayChosenAfterTheWorkIsSavedIsNamedInTheStatusBar)
{
    std::array<std::wstring, 2> written;
    pages->SetStatusListener([&written](const std::array<std::wstring, 2>& texts) { written = texts; });
    Choose(Grid(L"Направления"), 0);
    Choose(Grid(L"Главные пути"), 0);
    database->Commit(*transaction);
    VModalDialogRecorder dialogs(AnswerInTurn({}));
    Choose(Grid(L"Главные пути"), 1);
    EXPECT_EQ(dialogs.GetDialogs().size(), 0u);
    EXPECT_EQ(written[1].rfind(L"Направление 100 путь 2 - ", 0), 0u) << written[1];
}

// A road deleted while another program (an import) writes a row that refers to it, which the delete would set to
// NULL: the delete is refused after one short wait with the reason, and the road and the row stay; the same delete
// after the pages' own unsaved row of the road goes in, as the look cannot tell whose row it met. The other program
// lets go once the delete has ended, or after a minute, so that a delete that waits for it ends too.
TEST_F(TablePagesTest, ARoadDeletedWhileAnotherProgramWritesARowOfItIsRefusedAfterOneShortWait)
{
    const std::string station = "insert into adm_station (adm_road_id, code, name) values ((select id from adm_road "
                                "where code='20'), '2001', 'Гамма')";
    const std::string road = "select name from adm_road where code = '20'";
    for (const bool own : {false, true})
    {
        SCOPED_TRACE(own ? "the pages' own row of the road" : "another program's row of the road");
        if (own)
            database->ExecuteImmediate(*transaction, station.c_str());
        const boost::shared_ptr<VIBDatabase> other = VSuiteDatabase::Instance().Connect();
        VIBTransaction import;
        other->StartTransaction(import);
        if (!own)
            other->ExecuteImmediate(import, station.c_str());
        std::atomic<bool> ended = false;
        VTestThread letGo(
            [&]
            {
                WaitFor([&] { return ended.load(); }, std::chrono::seconds(60));
                other->Rollback(import);
            });
        const std::vector<std::wstring> boxes = RefusedDelete(Grid(L"Дороги"), 1);
        ended = true;
        letGo.Join();
        other->Disconnect();
        if (own)
        {
            EXPECT_TRUE(boxes.empty()) << WStringToUtf8(boxes.empty() ? L"" : boxes[0]);
            EXPECT_TRUE(Held(road).empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(L"заняты другой программой"), std::wstring::npos) << WStringToUtf8(boxes[0]);
        EXPECT_EQ(Held(road), std::vector<std::wstring>{L"Южная"});
    }
}

// Two roads deleted at once while another program writes a row of the one deleted second (the grid deletes the rows
// from the last one selected): the other road goes, and that one is refused after one short wait with the reason, as it
// would be deleted alone: the window's delete of the first road is not its own unsaved work that the look cannot tell
// apart. The other program lets go once the delete has ended, or after a minute, so that a delete that waits for it
// ends too (and deletes the road).
TEST_F(TablePagesTest, TheSecondRoadOfADeleteOfManyThatAnotherProgramWritesARowOfIsRefusedAfterOneShortWait)
{
    const auto other = VSuiteDatabase::Instance().Connect();
    VDBGrid* roads = Grid(L"Дороги");
    ChooseRoadsThirtyAndForty(*other, *database, *transaction, *roads);
    VIBTransaction import;
    other->StartTransaction(import);
    other->ExecuteImmediate(import, "insert into adm_station (adm_road_id, code, name) values ((select id from "
                                    "adm_road where code='30'), '3001', 'Дельта')");
    const std::vector<std::wstring> boxes = DeleteChosenWhileHeld(*roads, *other, import);
    EXPECT_EQ(Held("select name from adm_road where code in ('30', '40') order by code"),
              std::vector<std::wstring>{L"Западная"});
    database->Rollback(*transaction);
    Committed(*other, "delete from adm_road where code in ('30', '40')");
    other->Disconnect();
    ASSERT_EQ(boxes.size(), 1u) << WStringToUtf8(boxes.empty() ? L"" : boxes[0]);
    EXPECT_NE(boxes[0].find(L"заняты другой программой"), std::wstring::npos) << WStringToUtf8(boxes[0]);
}

// Two roads deleted at once, no other program at work, where the delete of the first one sets to NULL the road of a
// station and the delete of the second (its NOD going with it) the NOD of the same station: a look at the second
// road taken after the window's delete of the first would meet the station's row that it changed, the window's own
// unsaved work, not another program's. Both roads go, without a refusal, and the station stays without its road and
// NOD.
TEST_F(TablePagesTest, ARowOfADeleteOfManyWhoseLookMeetsWhatAnEarlierRowChangedIsNotRefused)
{
    const auto other = VSuiteDatabase::Instance().Connect();
    VDBGrid* roads = Grid(L"Дороги");
    CommitAStationOfBothRoads(*other);
    ChooseRoadsThirtyAndForty(*other, *database, *transaction, *roads);
    const std::vector<std::wstring> boxes = DeleteChosen(*roads);
    const std::vector<std::wstring> left = Held("select name from adm_road where code in ('30', '40')");
    const std::vector<std::wstring> station =
        Held("select coalesce(adm_road_id, 0) || '|' || coalesce(adm_nod_id, 0) from adm_station where code = '3999'");
    database->Rollback(*transaction);
    Committed(*other, "delete from adm_station where code = '3999'");
    Committed(*other, "delete from adm_road where code in ('30', '40')");
    other->Disconnect();
    EXPECT_TRUE(boxes.empty()) << WStringToUtf8(boxes.empty() ? L"" : boxes[0]);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(station, std::vector<std::wstring>{L"0|0"});
}

// The same two roads, where the delete of the second one (road 30) meets both a station that the window's delete of
// the first changed and one that another program changes and has not committed, the window's own row first (written
// first): the look at the road cannot pass the window's own row to the other program's, yet the road is refused after
// one short wait with the reason, as it would be alone, and not left to a delete that waits for the other program.
// The other program lets go once the delete has ended, or after a minute, so that a delete that waits for it ends too.
TEST_F(TablePagesTest, ARowOfADeleteOfManyWhoseLookMeetsItsOwnRowBeforeAnotherProgramsIsRefusedAfterOneShortWait)
{
    const auto other = VSuiteDatabase::Instance().Connect();
    VDBGrid* roads = Grid(L"Дороги");
    CommitAStationOfBothRoads(*other);
    Committed(*other,
              "insert into adm_station (code, name, adm_road_id) select '3998', 'Дзета', (select id from adm_road "
              "where code = '30') from rdb$database where not exists (select 1 from adm_station where code = "
              "'3998')");
    ChooseRoadsThirtyAndForty(*other, *database, *transaction, *roads);
    VIBTransaction import;
    other->StartTransaction(import);
    other->ExecuteImmediate(import, "update adm_station set name = 'Дзета-2' where code = '3998'");
    const std::vector<std::wstring> boxes = DeleteChosenWhileHeld(*roads, *other, import);
    const std::vector<std::wstring> left = Held("select name from adm_road where code in ('30', '40') order by code");
    database->Rollback(*transaction);
    Committed(*other, "delete from adm_station where code in ('3998', '3999')");
    Committed(*other, "delete from adm_road where code in ('30', '40')");
    other->Disconnect();
    EXPECT_EQ(left, std::vector<std::wstring>{L"Западная"});
    ASSERT_EQ(boxes.size(), 1u) << WStringToUtf8(boxes.empty() ? L"" : boxes[0]);
    EXPECT_NE(boxes[0].find(L"заняты другой программой"), std::wstring::npos) << WStringToUtf8(boxes[0]);
}

// Three roads deleted at once (40, 35, 30 in turn), where the delete of the middle one fails with its box (a distance
// of road 30 refers to its NOD) and the delete of the last one (road 30) meets both a station that the window's delete
// of road 40 changed and one that another program changes and has not committed: after the failure's box the look at
// road 30 cannot pass the window's own row to the other program's either, yet the road is refused after one short wait
// with the reason, as it was found before the first delete, and not left to a delete that waits for the other program.
TEST_F(TablePagesTest, ARowOfADeleteOfManyAfterAFailedOneWhoseLookMeetsItsOwnRowBeforeAnotherProgramsIsRefused)
{
    const auto other = VSuiteDatabase::Instance().Connect();
    VDBGrid* roads = Grid(L"Дороги");
    CommitAStationOfBothRoads(*other);
    for (const char* sql :
         {"insert into adm_station (code, name, adm_road_id) select '3998', 'Дзета', (select id from adm_road where "
          "code = '30') from rdb$database where not exists (select 1 from adm_station where code = '3998')",
          "insert into adm_road (code, name) select '35', 'Средняя' from rdb$database where not exists (select 1 from "
          "adm_road where code = '35')",
          "insert into adm_nod (adm_road_id, code, name) select id, '3501', 'НОД-35' from adm_road where code = '30' "
          "and not exists (select 1 from adm_nod where code = '3501')",
          "insert into adm_distantion (adm_road_id, adm_nod_id, code, name) select r.id, n.id, 'ПЧ-3001', 'Средняя "
          "ПЧ' from adm_road r join adm_nod n on n.adm_road_id = r.id where r.code = '30' and n.code = '3501' and not "
          "exists (select 1 from adm_distantion where code = 'ПЧ-3001')",
          // The NOD goes over to road 35 with road 30's distance still on it: road 35's delete, which deletes its
          // NODs, is refused by the distance.
          "update adm_nod set adm_road_id = (select id from adm_road where code = '35') where code = '3501'"})
        Committed(*other, sql);
    ChooseRoads(*database, *transaction, *roads, {L"30", L"35", L"40"});
    VIBTransaction import;
    other->StartTransaction(import);
    other->ExecuteImmediate(import, "update adm_station set name = 'Дзета-2' where code = '3998'");
    const std::vector<std::wstring> boxes = DeleteChosenWhileHeld(*roads, *other, import);
    const std::vector<std::wstring> left =
        Held("select name from adm_road where code in ('30', '35', '40') order by code");
    database->Rollback(*transaction);
    Committed(*other, "delete from adm_distantion where code = 'ПЧ-3001'");
    Committed(*other, "delete from adm_station where code in ('3998', '3999')");
    Committed(*other, "delete from adm_road where code in ('30', '35', '40')");
    other->Disconnect();
    EXPECT_EQ(left, (std::vector<std::wstring>{L"Западная", L"Средняя"}));
    ASSERT_EQ(boxes.size(), 2u) << WStringToUtf8(boxes.empty() ? L"" : boxes.back());
    EXPECT_EQ(boxes[0].find(L"заняты другой программой"), std::wstring::npos) << WStringToUtf8(boxes[0]);
    EXPECT_NE(boxes[1].find(L"заняты другой программой"), std::wstring::npos) << WStringToUtf8(boxes[1]);
}

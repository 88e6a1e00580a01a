/*
 * Creates the table grids, arranges them as docked panes and notebook pages, and keeps detail
 * grids in step with the rows chosen above them. The constructor makes all grids first and then
 * registers the links, which look grids up by name. A chosen row reaches OnGridSelected, which
 * checks each link's guard and either empties the details with Reset or hands them to
 * GiveTemplates. That binds the current master texts into the templates and installs the check
 * that runs before the grid writes. Grids, status text and checks share one database and one
 * transaction, so the looks and locks belong to the same unit of work as the writes.
 */
#include "brenk/pages/VTablePages.h"

#include "baselib/strlib/Strings.h"
#include "brenk/pages/AdministrativePages.h"
#include "brenk/pages/CurvePages.h"
#include "brenk/pages/DeleteLook.h"
#include "brenk/pages/ObjectPages.h"
#include "brenk/pages/PeriodLock.h"
#include "brenk/pages/PeriodPages.h"
#include "brenk/pages/SectionPages.h"
#include "brenk/pages/SpeedRepairPages.h"
#include "brenk/pages/StationWayPages.h"
#include "dblib/dbfunc/DbFunctions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/dbgrid/VDBGrid.h"

#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/splitter.h>

#include <algorithm>
#include <exception>
#include <locale>
#include <optional>
#include <stdexcept>

namespace
{
// These names are compared by their text with the grid of a key, so they must equal the names the
// grids are created with.
const wchar_t Roads[] = L"Дороги";
const wchar_t MainWays[] = L"Главные пути";
const wchar_t Directions[] = L"Направления";

// The tabs of the repair page's notebook; the tab of the project's trains holds the grid of the chosen train's speeds
// beside them.
const std::vector<std::wstring> RepairTabs = {
    L"Скорости пассажирские и грузовые", L"Скоростные поезда",      L"Отступления", L"Кривые", L"Уровень",
    L"Проектные отметки профиля",        L"Опорные отметки профиля"};
// Must equal an entry of RepairTabs: both ObjectGridNames and CreateObjectPage compare each tab
// with it to find the one that holds two grids.
const wchar_t RepairTrainTab[] = L"Скоростные поезда";
// Not a tab of its own, so it is missing from RepairTabs; it names the second grid beside the
// trains.
const wchar_t RepairTrainSpeeds[] = L"Скорости скоростных поездов";
const std::vector<std::wstring> RailTabs = {L"Левая нить", L"Правая нить"};

// The caption in front keeps grid names unique: "Опорные отметки профиля" is both a page and a
// repair tab, and the tab's grid is called "Ремонты: Опорные отметки профиля".
std::wstring Inner(const std::wstring& caption, const std::wstring& part)
{
    return caption + L": " + part;
}

// No close button is included, so the tabs inside a page cannot be closed; the constructor adds
// one for the outer notebook alone.
constexpr long NotebookStyle =
    wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_TAB_SPLIT | wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON;

struct VPaneDock
{
    // Serves as the pane's name and caption and, apart from the notebook and the journal, as the
    // name of its grid.
    const wchar_t* name;
    int direction;
    // The order along the side. "Дистанции" and "Станции" both have position 2 at the top, as they
    // belong to different view modes.
    int position;
};

// The size a pane opens with on its side: the tables above show several rows, those on the left several columns,
// the journal a few lines; the centre takes the rest.
wxSize DockedSize(const wxWindow& window, int direction)
{
    // With characters 16 pixels high a line is 24 pixels, which gives 216 pixels to a pane at the
    // top and 168 to one at the bottom. The -1 leaves the other dimension open.
    const int line = window.GetCharHeight() + 8;
    switch (direction)
    {
    case wxAUI_DOCK_TOP:
        return {-1, 9 * line};
    case wxAUI_DOCK_LEFT:
        return {40 * window.GetCharWidth(), -1};
    case wxAUI_DOCK_BOTTOM:
        return {-1, 7 * line};
    default:
        return wxDefaultSize;
    }
}

// The panes of the table grids and the notebook, each docked at its side and position.
const std::vector<VPaneDock> PaneDocks = {
    {L"Дороги", wxAUI_DOCK_TOP, 0},
    {L"НОД", wxAUI_DOCK_TOP, 1},
    {L"Дистанции", wxAUI_DOCK_TOP, 2},
    {L"ПЧУ", wxAUI_DOCK_TOP, 3},
    {L"ПД", wxAUI_DOCK_TOP, 4},
    {L"ПДБ", wxAUI_DOCK_TOP, 5},
    {L"Направления", wxAUI_DOCK_LEFT, 0},
    {L"Главные пути", wxAUI_DOCK_LEFT, 1},
    {VTablePages::ObjectsPane, wxAUI_DOCK_CENTRE, 0},
    {L"Станции", wxAUI_DOCK_TOP, 2},
    {L"Парки", wxAUI_DOCK_TOP, 3},
    {L"Объекты ст. путей", wxAUI_DOCK_TOP, 4},
    {L"Станционные пути", wxAUI_DOCK_LEFT, 0},
    {L"Нестандартные пикеты", wxAUI_DOCK_LEFT, 1},
    {L"Привязки объектов ст. путей", wxAUI_DOCK_CENTRE, 0},
    {L"Функции привязки", wxAUI_DOCK_CENTRE, 1},
    {VTablePages::JournalPane, wxAUI_DOCK_BOTTOM, 0},
};

// The pane grids, in the order of their creation: those before the object pages, then those after them.
const std::vector<std::wstring> FirstPaneGrids = {L"Дороги",
                                                  L"НОД",
                                                  L"Дистанции",
                                                  L"ПЧУ",
                                                  L"ПД",
                                                  L"ПДБ",
                                                  L"Станции",
                                                  L"Парки",
                                                  L"Станционные пути",
                                                  L"Объекты ст. путей",
                                                  L"Направления",
                                                  L"Главные пути"};
const std::vector<std::wstring> LastPaneGrids = {L"Привязки объектов ст. путей", L"Функции привязки",
                                                 L"Нестандартные пикеты"};

VGridTemplate NoTemplate()
{
    return VGridTemplate();
}

// The looks of a delete of many rows, taken before its first row is deleted: the rows found free, and the first row
// refused with its refusal (the delete stops there).
struct VDeleteLooks
{
    // Empty at the start of each delete and handed to every look of it, so that the later looks
    // work with what the first one read.
    std::optional<bool> writtenBefore;
    // In the order of deletion. LookAgainAtRowsToCome relies on this to cut off the rows already
    // dealt with.
    std::vector<VGridRecord> looked;
    // Set together with the refusal: while this is empty there is nothing to throw again.
    std::optional<VGridRecord> refused;
    std::exception_ptr refusal;
};

// Looks at the rows in turn until one is refused, which ends the looks: the rows before it are noted as looked at.
template <class Look> void LookInTurn(const std::vector<VGridRecord>& rows, const Look& look, VDeleteLooks& looks)
{
    // The refused row is not cleared here; a caller that uses the looks a second time has to do
    // that itself.
    looks.looked.clear();
    for (const VGridRecord& record : rows)
    {
        try
        {
            look(record);
        }
        catch (...)
        {
            // Whatever the look throws counts as a refusal, a database error included. It is kept,
            // not thrown, so that the rows before it can still be deleted. With rows 7, 5, 2 and
            // row 5 refused, 7 is noted as looked at and 2 is not looked at.
            looks.refused = record;
            looks.refusal = std::current_exception();
            return;
        }
        looks.looked.push_back(record);
    }
}

// Looks at every row chosen in the grid, in the order the grid deletes them (from the last one chosen). A look taken
// at a later row after the window had deleted the earlier ones would meet the rows that their deletes changed (the
// window's own unsaved work) and could not see past them to a row that another program holds.
template <class Look> void LookAtChosenRows(const VDBGrid& grid, const Look& look, VDeleteLooks& looks)
{
    // Drops what an earlier delete left behind, the state read at its first row included.
    looks = {};
    const std::vector<int> chosen = grid.GetSelectedRows();
    std::vector<VGridRecord> rows;
    // Chosen rows 2, 5, 7 are looked at as 7, 5, 2.
    for (auto row = chosen.rbegin(); row != chosen.rend(); ++row)
        rows.push_back(grid.GetRecord(*row));
    LookInTurn(rows, look, looks);
}

// After a failed row's box, which let time pass, looks again at the rows still to come, from the record on, with
// what the window had written before the delete as read at its first row: a row that another program took meanwhile
// is refused when the look meets that program's row first. A look that meets the window's own row first (one that a
// delete of this write changed) cannot see past it, so the row refused before the first delete stays refused.
template <class Look> void LookAgainAtRowsToCome(const VGridRecord& record, const Look& look, VDeleteLooks& looks)
{
    // A record that is not among the rows looked at gives an empty range: nothing is looked at
    // again, and the check then looks at that record by itself.
    const auto from = std::find(looks.looked.begin(), looks.looked.end(), record);
    // A copy is needed, because LookInTurn clears the very list these rows come from.
    const std::vector<VGridRecord> rows(from, looks.looked.end());
    const std::optional<VGridRecord> refusedBefore = looks.refused;
    const std::exception_ptr refusalBefore = looks.refusal;
    // Emptied so that a refusal found now can be told from the earlier one. Say 5 and 3 are still
    // to come and 2 was refused before: if 3 is refused now it takes the place of 2, and if both
    // pass, 2 is put back.
    looks.refused.reset();
    LookInTurn(rows, look, looks);
    if (!looks.refused)
    {
        looks.refused = refusedBefore;
        looks.refusal = refusalBefore;
    }
}
} // namespace

// No grid bears this name or the next one: DockPanes puts the notebook and the journal there.
const wchar_t VTablePages::ObjectsPane[] = L"Объекты главных путей";
const wchar_t VTablePages::JournalPane[] = L"Журнал";

// Sets the flag on each window below and not just on the top one, because GiveTemplates asks a
// grid's own IsShown, which knows nothing of a hidden parent. Hiding goes through all children
// without exception; a null window is ignored.
void ShowWindowTree(wxWindow* window, bool show)
{
    if (window == nullptr)
        return;
    window->Show(show);
    auto* book = dynamic_cast<wxAuiNotebook*>(window);
    for (wxWindow* child : window->GetChildren())
    {
        if (show && book != nullptr)
        {
            // A notebook shows its selected page and its tab rows only; its other windows stay as it keeps them.
            if (book->GetPageIndex(child) != wxNOT_FOUND)
            {
                // The pages that are not selected keep their state, or they would be drawn over
                // the selected one.
                if (child == book->GetCurrentPage())
                    ShowWindowTree(child, true);
                continue;
            }
            if (dynamic_cast<wxAuiTabCtrl*>(child) == nullptr)
                continue;
        }
        ShowWindowTree(child, show);
    }
}

// A caption identifies its page in Page, in the page sets and in the names of its grids, so it
// must be unique and free of apostrophes, which delimit captions in a set.
const std::vector<VObjectPageDefinition>& ObjectPageDefinitions()
{
    using L = VObjectPageLayout;
    static const std::vector<VObjectPageDefinition> pages = {
        {L"Участки дистанций", L::Split},
        {L"Участки ПЧУ", L::Split},
        {L"Участки ПД", L::Split},
        {L"Участки ПДБ", L::Split},
        {L"Участки станций", L::Split},
        {L"Скорости по приказу", L::Split},
        {L"Временные ограничения", L::Split},
        {L"Планируемые скорости", L::Split},
        {L"Ширина колеи в прямых", L::Split},
        {L"Возвышение в прямых", L::Split},
        {L"Категория", L::Split},
        {L"Класс пути", L::Split},
        {L"Нестандартные километры", L::Split},
        {L"Опорные отметки профиля", L::Split},
        {L"Контрольные участки", L::Split},
        {L"Тип шпал", L::Split},
        {L"Переезды", L::Split},
        {L"Тип рельсов", L::Split},
        {L"Тип скреплений", L::Split},
        {L"Бесстыковые пути", L::LongRails},
        {L"Ремонты", L::Repairs},
        {L"Класс линии", L::Single},
        {L"Участки мостов", L::Split},
        {L"Участки туннелей", L::Split},
        {L"Диаметр отверстий в рельсах", L::Split},
        {L"Рихтовочная нить", L::Split},
        {L"Грузонапряженность", L::Split},
        {L"Стрелки", L::Split},
        {L"Глухие пересечения", L::Split},
        {L"Уравнительные приборы", L::Split},
        {L"Изолирующие стыки", L::Split},
        {L"Скорости по приказу (скоростные поезда)", L::Split},
        {L"RFID метки", L::Split},
        {L"Кривые ВЕЛТА", L::CurvesVelta},
        {L"Кривые ДИ", L::CurvesDi},
        {L"Объекты на профиле", L::Split},
        {L"Земляное полотно", L::Split},
        {L"ГНСС", L::Split},
        {L"Точки излома кривых (план)", L::Single},
        {L"Точки излома кривых (уровень)", L::Single},
    };
    return pages;
}

// The order is a contract with CreateObjectPage, which takes the grids by index: the upper grid
// comes first, then the lower ones.
std::vector<std::wstring> ObjectGridNames(const VObjectPageDefinition& page)
{
    const std::wstring& caption = page.caption;
    switch (page.layout)
    {
    case VObjectPageLayout::Split:
        return {caption, Inner(caption, L"объекты")};
    case VObjectPageLayout::Single:
        return {caption};
    case VObjectPageLayout::LongRails:
        return {caption, Inner(caption, RailTabs[0]), Inner(caption, RailTabs[1])};
    case VObjectPageLayout::Repairs:
    {
        std::vector<std::wstring> names = {caption};
        // Gives nine names in all: the page's own grid, one for each of the seven tabs, and the
        // speeds right after the trains.
        for (const std::wstring& tab : RepairTabs)
        {
            names.push_back(Inner(caption, tab));
            if (tab == RepairTrainTab)
                names.push_back(Inner(caption, RepairTrainSpeeds));
        }
        return names;
    }
    case VObjectPageLayout::CurvesVelta:
        return {caption, Inner(caption, L"кривые"), Inner(caption, L"элементарные кривые")};
    case VObjectPageLayout::CurvesDi:
        return {caption, Inner(caption, L"план"), Inner(caption, L"уровень")};
    }
    return {caption};
}

// Two captions give 'Стрелки';'Категория'; and none give an empty string. PageSetContains reads
// this format back.
std::wstring MakePageSet(const std::vector<std::wstring>& captions)
{
    std::wstring set;
    for (const std::wstring& caption : captions)
        set += L"'" + caption + L"';";
    return set;
}

bool PageSetContains(const std::wstring& set, const std::wstring& caption)
{
    // The quotes are part of the search: without them "Скорости по приказу" would also be found in
    // a set that holds just "Скорости по приказу (скоростные поезда)".
    return set.find(L"'" + caption + L"'") != std::wstring::npos;
}

// SetViewMode shows these panes when the mode has no usable saved layout. The names must be those
// under which DockPanes adds the panes.
const std::vector<std::wstring>& VTablePages::MainWayPanes()
{
    static const std::vector<std::wstring> panes = {L"Дороги",   L"НОД",     L"Дистанции",   L"ПЧУ",
                                                    L"ПД",       L"ПДБ",     L"Направления", L"Главные пути",
                                                    ObjectsPane, JournalPane};
    return panes;
}

// Roads, "НОД" and the journal are in both lists, so they stay in view in either mode.
const std::vector<std::wstring>& VTablePages::StationWayPanes()
{
    static const std::vector<std::wstring> panes = {L"Дороги",
                                                    L"НОД",
                                                    L"Станции",
                                                    L"Парки",
                                                    L"Объекты ст. путей",
                                                    L"Станционные пути",
                                                    L"Нестандартные пикеты",
                                                    L"Привязки объектов ст. путей",
                                                    L"Функции привязки",
                                                    JournalPane};
    return panes;
}

std::vector<std::wstring> VTablePages::ShowAllCaptions()
{
    std::vector<std::wstring> captions;
    for (const VObjectPageDefinition& page : ObjectPageDefinitions())
        captions.push_back(page.caption);
    return captions;
}

// The order of the steps matters: the notebook is the parent of the object pages, and the links
// can be added when all the grids they name exist.
VTablePages::VTablePages(wxWindow* parent, wxAuiManager& manager, boost::shared_ptr<VIBDatabase> database,
                         std::shared_ptr<VIBTransaction> transaction)
    : parent(parent), manager(manager), database(std::move(database)), transaction(std::move(transaction))
{
    // The members are tested through "this" because the parameters of the same names have been
    // moved from and are empty by now.
    if (parent == nullptr || !this->database || !this->transaction)
        throw std::runtime_error("Null pointer: the window, the database or the transaction of the table pages");
    for (const std::wstring& name : FirstPaneGrids)
        CreateTableGrid(parent, name);
    notebook = new wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 NotebookStyle | wxAUI_NB_CLOSE_ON_ACTIVE_TAB);
    for (const VObjectPageDefinition& page : ObjectPageDefinitions())
        CreateObjectPage(page);
    for (const std::wstring& name : LastPaneGrids)
        CreateTableGrid(parent, name);
    // The handler names this object, so the destructor has to take it off again.
    notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &VTablePages::OnPageClose, this);

    // The root grids are not shown yet: they load when the window shows them.
    for (const VDetailPage& root : AdministrativeRootPages())
        GiveTemplates(root);
    // Several families may add links to the same master. They are kept in the order of these
    // calls, and OnGridSelected works through them in that order.
    AddLinks(AdministrativeLinks());
    AddLinks(PeriodLinks());
    AddLinks(SectionPageLinks());
    AddLinks(SpeedRepairLinks());
    AddLinks(CurveLinks());
    AddLinks(ObjectLinks());
    AddLinks(StationWayLinks());
}

// The windows belong to their parent window, not to this object, so handlers left bound would call
// an object that is gone. The notebook and the master grids must still exist here, as both are
// used to unbind.
VTablePages::~VTablePages()
{
    notebook->Unbind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &VTablePages::OnPageClose, this);
    for (const auto& [master, masterLinks] : links)
        parent->Unbind(wxEVT_GRID_SELECT_CELL, &VTablePages::OnGridSelected, this, Grid(master)->GetId());
}

VDBGrid* VTablePages::CreateTableGrid(wxWindow* gridParent, const std::wstring& name)
{
    // A second grid of the same name would replace the first in the map, and links and keys would
    // then reach the wrong one.
    if (gridsByName.count(name) != 0)
        throw std::invalid_argument("A grid of this name exists already");
    // Each grid has an identifier of its own, since AddLinks binds the parent's handler by it. The
    // new grid is owned by its parent window; the list and the map just point to it.
    auto* grid = new VDBGrid(database, transaction, gridParent, wxWindow::NewControlId(), wxDefaultPosition,
                             wxDefaultSize, wxWANTS_CHARS);
    // OnGridSelected finds the links of a master by this name.
    grid->SetName(name);
    grids.push_back(grid);
    gridsByName[name] = grid;
    return grid;
}

wxWindow* VTablePages::CreateSplit(wxWindow* splitParent, const std::wstring& top, const std::wstring& bottom,
                                   bool border)
{
    auto* splitter =
        new wxSplitterWindow(splitParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, border ? wxSP_3D : wxSP_NOBORDER);
    // A minimum above zero also keeps the user from dragging the sash to the edge, which would
    // take one of the two grids out of the window.
    splitter->SetMinimumPaneSize(100);
    splitter->SplitHorizontally(CreateTableGrid(splitter, top), CreateTableGrid(splitter, bottom));
    return splitter;
}

wxAuiNotebook* VTablePages::CreateTabs(wxWindow* tabsParent)
{
    return new wxAuiNotebook(tabsParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, NotebookStyle);
}

// Builds the windows of one page and records them, without adding the page to the notebook;
// ShowPage does that when the page is wanted.
void VTablePages::CreateObjectPage(const VObjectPageDefinition& definition)
{
    const std::vector<std::wstring> names = ObjectGridNames(definition);
    wxWindow* window = nullptr;
    switch (definition.layout)
    {
    case VObjectPageLayout::Split:
        window = CreateSplit(notebook, names[0], names[1], false);
        break;
    case VObjectPageLayout::Single:
        window = CreateTableGrid(notebook, names[0]);
        break;
    case VObjectPageLayout::CurvesVelta:
    case VObjectPageLayout::CurvesDi:
    {
        auto* splitter = new wxSplitterWindow(notebook, wxID_ANY);
        splitter->SetMinimumPaneSize(100);
        VDBGrid* periods = CreateTableGrid(splitter, names[0]);
        // The lower half is a split of its own, so the three grids stand one above another with
        // two sashes.
        splitter->SplitHorizontally(periods, CreateSplit(splitter, names[1], names[2], true));
        window = splitter;
        break;
    }
    case VObjectPageLayout::LongRails:
    case VObjectPageLayout::Repairs:
    {
        auto* splitter = new wxSplitterWindow(notebook, wxID_ANY);
        splitter->SetMinimumPaneSize(100);
        VDBGrid* top = CreateTableGrid(splitter, names[0]);
        wxAuiNotebook* tabs = CreateTabs(splitter);
        // The tabs' grids are named here through Inner, not taken from the list of names, so this
        // and ObjectGridNames have to change together.
        const std::vector<std::wstring>& captions =
            definition.layout == VObjectPageLayout::LongRails ? RailTabs : RepairTabs;
        for (const std::wstring& tab : captions)
        {
            // The rail tabs never match, so the branch is taken on the repair page alone.
            if (tab == RepairTrainTab)
            {
                auto* trains = new wxSplitterWindow(tabs, wxID_ANY);
                trains->SetMinimumPaneSize(100);
                trains->SplitVertically(CreateTableGrid(trains, Inner(definition.caption, tab)),
                                        CreateTableGrid(trains, Inner(definition.caption, RepairTrainSpeeds)));
                tabs->AddPage(trains, tab, false);
            }
            else
                tabs->AddPage(CreateTableGrid(tabs, Inner(definition.caption, tab)), tab, false);
        }
        splitter->SplitHorizontally(top, tabs);
        window = splitter;
        break;
    }
    }
    // The page is a child of the notebook already, and if shown it would lie over the notebook's
    // contents before it has a tab.
    ShowWindowTree(window, false);
    pages.push_back({definition.caption, window});
}

void VTablePages::AddLinks(const std::vector<VMasterLink>& added)
{
    for (const VMasterLink& link : added)
    {
        // Called just for its exception: a misspelt name fails while the window is being built,
        // not when a row is chosen. The current-row grids and the keys of templates are not tried
        // here, so a wrong name there shows up on use.
        for (const VDetailPage& detail : link.details)
            Grid(detail.grid);
        for (const std::wstring& reset : link.resets)
            Grid(reset);
        std::vector<VMasterLink>& masterLinks = links[link.master];
        // One handler serves all links of a master. Binding it again for a second link would run
        // the whole list twice for each choice.
        if (masterLinks.empty())
            parent->Bind(wxEVT_GRID_SELECT_CELL, &VTablePages::OnGridSelected, this, Grid(link.master)->GetId());
        masterLinks.push_back(link);
    }
}

// The journal is the caller's window. The manager is not updated here, so the panes appear after
// its next Update.
void VTablePages::DockPanes(wxWindow* journal)
{
    for (const VPaneDock& dock : PaneDocks)
    {
        const std::wstring name = dock.name;
        // The two special names are tested before the lookup, because Grid would throw for them.
        wxWindow* window = name == ObjectsPane ? notebook : name == JournalPane ? journal : Grid(name);
        manager.AddPane(window, wxAuiPaneInfo()
                                    .Name(name)
                                    .Caption(name)
                                    .Direction(dock.direction)
                                    .Position(dock.position)
                                    .BestSize(DockedSize(*window, dock.direction))
                                    .Dockable(true)
                                    .Movable(true)
                                    .Floatable(false)
                                    .CloseButton(false));
    }
}

// Leaving mode 0 or 1 saves its layout, so that it comes back as the user left it. With a number
// other than 0 and 1, such as the 2 from HandleKey, the panes and the current mode stay as they
// are and just the status bar is refreshed.
void VTablePages::SetViewMode(int mode)
{
    if (mode == viewMode)
        return;
    if (viewMode == 0 || viewMode == 1)
        perspectives[static_cast<std::size_t>(viewMode)] = manager.SavePerspective();
    if (mode == 0 || mode == 1)
    {
        const wxString& layout = perspectives[static_cast<std::size_t>(mode)];
        // An empty layout or one the manager rejects falls back to the mode's list of panes, at
        // the places DockPanes gave them. The false puts off the redrawing to the single Update
        // below.
        if (layout.empty() || !manager.LoadPerspective(layout, false))
        {
            wxAuiPaneInfoArray& panes = manager.GetAllPanes();
            for (std::size_t i = 0; i < panes.GetCount(); ++i)
                panes[i].Hide();
            for (const std::wstring& name : mode == 0 ? MainWayPanes() : StationWayPanes())
                manager.GetPane(name).Show();
        }
        // Set before the status bar is refreshed, which asks the mode whether to describe the main
        // way.
        viewMode = mode;
        manager.Update();
        if (mode == 0)
        {
            Grid(Roads)->SetFocus();
            // The roads stand at the head of this view, so their data is read anew each time the
            // mode is entered.
            Grid(Roads)->Reload();
        }
    }
    UpdateStatusBar();
}

// Returns the layout saved when the mode was last left or the one set from outside, not the
// present arrangement of a mode on screen. A mode outside the stored range throws, a negative one
// too, as it turns into a huge index.
const wxString& VTablePages::GetPerspective(int mode) const
{
    return perspectives.at(static_cast<std::size_t>(mode));
}

// The layout is used when the mode is next entered. One set for the mode on screen is overwritten
// when that mode is left.
void VTablePages::SetPerspective(int mode, const wxString& layout)
{
    perspectives.at(static_cast<std::size_t>(mode)) = layout;
}

bool VTablePages::HandleKey(const wxKeyEvent& event)
{
    // Alt has to be the only modifier: Ctrl+Alt+A is left to others. The result tells the caller
    // whether the key was used up.
    if (event.GetModifiers() != wxMOD_ALT)
        return false;
    switch (event.GetKeyCode())
    {
    case 'A':
        SetViewMode(0);
        return true;
    case 'S':
        SetViewMode(1);
        return true;
    case 'D':
        SetViewMode(2);
        return true;
    default:
        return false;
    }
}

// The reference points into the list of pages, which grows in CreateObjectPage; it must not be
// kept across a call of that.
const VTablePages::VObjectPage& VTablePages::Page(const std::wstring& caption) const
{
    const auto page =
        std::find_if(pages.begin(), pages.end(), [&](const VObjectPage& each) { return each.caption == caption; });
    if (page == pages.end())
        throw std::out_of_range("No object page of this caption");
    return *page;
}

wxWindow* VTablePages::ObjectPageWindow(const std::wstring& caption) const
{
    return Page(caption).window;
}

// The captions come in the notebook's page order, but ApplyObjectPageSet looks at membership
// alone, so that order is not restored from the string.
std::wstring VTablePages::GetObjectPageSet() const
{
    std::vector<std::wstring> captions;
    for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
    {
        const wxWindow* window = notebook->GetPage(i);
        for (const VObjectPage& page : pages)
            if (page.window == window)
                captions.push_back(page.caption);
    }
    return MakePageSet(captions);
}

bool VTablePages::IsObjectPageShown(const std::wstring& caption) const
{
    return notebook->GetPageIndex(Page(caption).window) != wxNOT_FOUND;
}

void VTablePages::ShowPage(const VObjectPage& page, bool show)
{
    // Taken before anything changes; it tells whether there is a tab to add or to remove.
    const int index = notebook->GetPageIndex(page.window);
    if (show)
    {
        ShowWindowTree(page.window, true);
        if (index == wxNOT_FOUND)
            notebook->AddPage(page.window, page.caption, false);
        return;
    }
    // Hidden before its tab goes. RemovePage, unlike DeletePage, leaves the window alive, and its
    // grids stay reachable by name.
    ShowWindowTree(page.window, false);
    if (index != wxNOT_FOUND)
        notebook->RemovePage(static_cast<std::size_t>(index));
}

void VTablePages::SetPageShown(const std::wstring& set, const VObjectPage& page)
{
    const bool wanted = PageSetContains(set, page.caption);
    // A page that has its tab already is left alone: ShowPage would show its window even while
    // another tab is selected.
    if (wanted && notebook->GetPageIndex(page.window) != wxNOT_FOUND)
        return;
    ShowPage(page, wanted);
}

// The set is the whole wish: a page it does not name is taken out, so an empty set hides them all.
void VTablePages::ApplyObjectPageSet(const std::wstring& set)
{
    for (const VObjectPage& page : pages)
        SetPageShown(set, page);
}

void VTablePages::ToggleObjectPage(const std::wstring& caption)
{
    // The pane comes first, as it is not among those of the station way mode, where the page would
    // otherwise change out of sight.
    manager.GetPane(ObjectsPane).Show();
    const VObjectPage& page = Page(caption);
    ShowPage(page, notebook->GetPageIndex(page.window) == wxNOT_FOUND);
    manager.Update();
}

void VTablePages::ShowAllObjectPages()
{
    manager.GetPane(ObjectsPane).Show();
    // Goes through a set, so pages already open are not touched and the others are added in the
    // order of their definitions.
    ApplyObjectPageSet(MakePageSet(ShowAllCaptions()));
    manager.Update();
}

void VTablePages::HideAllObjectPages()
{
    manager.GetPane(ObjectsPane).Show();
    ApplyObjectPageSet(std::wstring());
    manager.Update();
}

void VTablePages::OnPageClose(wxAuiNotebookEvent& event)
{
    // The page is only put away: its grids keep their templates for when it is shown again.
    event.Veto();
    // The veto keeps the notebook from destroying the page, to whose windows the lists here still
    // point. The page is then taken out by hand, as ShowPage does it.
    const int index = event.GetSelection();
    if (index < 0 || static_cast<std::size_t>(index) >= notebook->GetPageCount())
        return;
    ShowWindowTree(notebook->GetPage(static_cast<std::size_t>(index)), false);
    notebook->RemovePage(static_cast<std::size_t>(index));
}

void VTablePages::SetStatusListener(std::function<void(const std::array<std::wstring, 2>&)> listener)
{
    // The listener is not called at once; it gets its first texts at the next UpdateStatusBar.
    statusListener = std::move(listener);
}

// Reads the version from the database on each call. The texts are stored even without a listener.
void VTablePages::UpdateStatusBar()
{
    statusTexts[0] = L"ЕК АСУИ: " + GetMaxEkasuiVersion(*database);
    statusTexts[1] = viewMode == 0 ? StatusWayText() : std::wstring();
    if (statusListener)
        statusListener(statusTexts);
}

std::wstring VTablePages::StatusWayText()
{
    VDBGrid* ways = Grid(MainWays);
    VDBGrid* directions = Grid(Directions);
    // An empty grid, or one whose current row lies past its last, has no row to describe, and the
    // way's text then stays empty.
    const auto hasCurrentRow = [](const VDBGrid* grid)
    { return grid->GetNumberRows() > 0 && grid->GetCurrentRow() < grid->GetNumberRows(); };
    if (!hasCurrentRow(ways) || !hasCurrentRow(directions))
        return std::wstring();
    const std::wstring way = ways->GetCurrentRowValue(0);
    const std::wstring direction = directions->GetCurrentRowValue(0);
    // The window's transaction, ended by a save or an import, begins at its next use, here as in the grids.
    if (transaction->handle == 0)
        database->StartTransaction(*transaction);
    // Filled with one row for each stretch of the way that is valid today.
    VIBDataHandlerParameter result;
    // The values follow the question marks: way first, then direction, as a way's code is looked
    // up within its direction. Both date bounds are exclusive, so a period that starts or ends
    // today is not listed.
    database->QueryWithParams(
        *transaction,
        "SELECT p.START_KM, p.START_M, p.END_KM, p.END_M FROM GET_WAY_COORD_DATE_PERIOD p inner join adm_way w on "
        "w.ID=p.ADM_WAY_ID inner join ADM_DIRECTION d on d.ID=w.ADM_DIRECTION_ID where w.CODE=? and d.CODE=? and "
        "p.START_DATE < CURRENT_DATE and CURRENT_DATE < p.END_DATE",
        {MakeTextParam(way), MakeTextParam(direction)}, result);
    std::wstring text = L"Направление " + direction + L" путь " + way + L" - ";
    // The classic locale writes numbers without grouping, so kilometre 1234 stays "1234" under any
    // user setting.
    const std::locale& classic = std::locale::classic();
    // A row of 10, 200, 35, 900 adds "10 км 200 м : 35 км 900 м ". Without rows the text ends
    // after the dash.
    for (std::size_t row = 0; row < result.GetRowCount(); ++row)
        text += result.GetField(row, 0).GetText(classic) + L" км " + result.GetField(row, 1).GetText(classic) +
                L" м : " + result.GetField(row, 2).GetText(classic) + L" км " +
                result.GetField(row, 3).GetText(classic) + L" м ";
    return text;
}

void VTablePages::HideCellEditors()
{
    // Goes through all grids, those of hidden panes and closed pages included.
    for (VDBGrid* grid : grids)
        grid->HideCellEditControl();
}

// Throws for an unknown name, so callers use the result without a test for null.
VDBGrid* VTablePages::Grid(const std::wstring& name) const
{
    const auto found = gridsByName.find(name);
    if (found == gridsByName.end())
        throw std::out_of_range("No table grid of this name");
    return found->second;
}

void VTablePages::OnGridSelected(wxGridEvent& event)
{
    // Lets the event go on to the other handlers, the grid's own among them.
    event.Skip();
    auto* master = dynamic_cast<VDBGrid*>(event.GetEventObject());
    // Rows outside the table are ignored, since they have no texts that could serve as keys.
    if (master == nullptr || event.GetRow() < 0 || event.GetRow() >= master->GetNumberRows())
        return;
    const auto masterLinks = links.find(master->GetName().ToStdWstring());
    if (masterLinks == links.end())
        return;
    for (const VMasterLink& link : masterLinks->second)
    {
        // A failed guard ends this link alone; the master's other links are still tried.
        if (!GuardHolds(link))
        {
            Reset(link);
            continue;
        }
        if (link.updatesStatusBar)
            UpdateStatusBar();
        // In the order of the link, so a detail that reads its keys from another detail has to
        // stand after it.
        for (const VDetailPage& detail : link.details)
            GiveTemplates(detail);
    }
}

// Works with ResetDetails, each calling the other, until a grid has no links or its links no
// resets. The resets must therefore never lead back to a grid above.
void VTablePages::Reset(const VMasterLink& link)
{
    for (const std::wstring& name : link.resets)
    {
        VDBGrid* grid = Grid(name);
        // The templates go as well as the rows, or a later reload would bring back the rows of a
        // parent no longer chosen.
        grid->SetQueries(NoTemplate(), NoTemplate(), NoTemplate(), NoTemplate());
        grid->ClearAll();
        ResetDetails(name);
    }
}

void VTablePages::ResetDetails(const std::wstring& master)
{
    // An empty grid raises no selection: what hangs below it is emptied here.
    const auto masterLinks = links.find(master);
    // A grid that is nobody's master ends the descent here.
    if (masterLinks == links.end())
        return;
    // The guards are not asked: with the master empty, whatever depends on its rows has to go.
    for (const VMasterLink& link : masterLinks->second)
        Reset(link);
}

bool VTablePages::GuardHolds(const VMasterLink& link) const
{
    // A link that does not ask for browsing is followed during an edit of the master too, as the
    // station way objects need for their bindings.
    if (link.browsing && Grid(link.master)->GetEditMode() != VGridEditMode::Browsing)
        return false;
    // An empty list holds at once. KeyText reads the current rows, so any grid that a detail's
    // keys name, other than the master, belongs in this list.
    return std::all_of(link.currentRows.begin(), link.currentRows.end(),
                       [this](const std::wstring& name)
                       {
                           const VDBGrid* grid = Grid(name);
                           return grid->GetCurrentRow() >= 0 && grid->GetCurrentRow() < grid->GetNumberRows();
                       });
}

// Installs one of four checks and the first case that fits wins: the main ways themselves, the
// directions, tables apart from a main way, and the rows of the chosen way. It is called with each
// set of templates, so the check belongs to the keys bound last.
void VTablePages::GiveWriteCheck(VDBGrid& grid, const VDetailPage& page, const VGridTemplate& remove)
{
    // Only the writing templates are asked below, not the select: a grid that reads by way but
    // writes without it does not count as the way's.
    const auto namesWay = [](const VPageQuery& query)
    {
        return std::any_of(query.keys.begin(), query.keys.end(),
                           [](const VPageKey& key) { return key.grid == MainWays; });
    };
    if (page.wayIdColumn)
    {
        // A way being added has no identifier yet: no other program sees it. The rows of a delete of many are ways
        // of their own, each looked at.
        grid.SetWriteCheck(
            [this, name = page.grid, column = *page.wayIdColumn](VDBGrid::VWrite, const VGridRecord& record,
                                                                 VDBGrid::VRowOfWrite)
            {
                if (column >= record.size() || !record[column])
                    return;
                // The direction's text is read when the write happens, not when the check is
                // installed. The identifier must be a number, or std::stoll throws and the check
                // ends with that.
                LookAtWayRowForPage(*database, *transaction, name, std::stoll(*record[column]),
                                    KeyText({Directions, 0}), record.empty() ? L"" : record[0].value_or(L""));
            });
        return;
    }
    if (page.directionIdColumn)
    {
        // A change of a direction leaves its ways as they are.
        grid.SetWriteCheck(
            [this, name = page.grid, column = *page.directionIdColumn](VDBGrid::VWrite kind, const VGridRecord& record,
                                                                       VDBGrid::VRowOfWrite)
            {
                // That the identifier's column exists also means the record has a first cell, so
                // its text can be read without a further test.
                if (kind == VDBGrid::VWrite::Delete && column < record.size() && record[column])
                    LookAtDirectionRowForPage(*database, *transaction, name, std::stoll(*record[column]),
                                              record[0].value_or(L""));
            });
        return;
    }
    // The check keeps its own copy of the bound delete template, and its looks behind a shared
    // pointer: the calls for the rows of one delete must find the same looks, even where the check
    // itself is copied.
    if (!page.ofChosenWay && !namesWay(page.insert) && !namesWay(page.update) && !namesWay(page.remove))
    {
        // A row that other tables refer to (a road, a station, a distance and its units): its delete looks first
        // whether another program holds what the delete changes.
        grid.SetWriteCheck(
            [this, &grid, name = page.grid, remove,
             looks = std::make_shared<VDeleteLooks>()](VDBGrid::VWrite kind, const VGridRecord& record,
                                                       VDBGrid::VRowOfWrite row)
            {
                // Inserts and updates pass without a look, and so does a grid that has no delete
                // template.
                if (kind != VDBGrid::VWrite::Delete || remove.empty())
                    return;
                const auto look = [&](const VGridRecord& deleted)
                {
                    // Binds the template to the row's old values, with no new ones, to get the
                    // delete of exactly this row; the look judges by that statement and its
                    // parameters.
                    const VGridStatement statement = BindGridTemplate(remove, grid.GetColumnNames(), &deleted, nullptr);
                    std::vector<VIBField> params;
                    // A null cell is passed on as a null, not as an empty text, so that conditions
                    // such as "is not distinct from" still fit.
                    for (const VGridValue& value : statement.values)
                        params.push_back(value ? MakeTextParam(*value) : MakeNullTextParam());
                    LookBeforeDeleteForPage(*database, *transaction, name, WStringToString(statement.text), params,
                                            looks->writtenBefore);
                };
                // Every path of a delete of many looks at all its rows before it deletes the first, or again before
                // the next after a failure: never one row alone after the window's deletes of the rows before it.
                if (row == VDBGrid::VRowOfWrite::First)
                    LookAtChosenRows(grid, look, *looks);
                else if (row == VDBGrid::VRowOfWrite::AfterFailure)
                    LookAgainAtRowsToCome(record, look, *looks);
                // Without a refused row the comparison is false, so the stored refusal is thrown
                // just when its own row is reached; the rows before it have been deleted by then.
                if (looks->refused == record)
                    std::rethrow_exception(looks->refusal);
                // Covers a record that the looks in turn did not include, for instance when the
                // grid reports no chosen rows: it gets its look here.
                if (std::find(looks->looked.begin(), looks->looked.end(), record) == looks->looked.end())
                    look(record);
            });
        return;
    }
    // The rows of a write of many rows are of one way: the look before its first row stands for them all, which that
    // row's write makes the transaction's own. A period grid locks the way before each period it writes, at once
    // after the first, which holds the way's own row.
    grid.SetWriteCheck(
        [this, name = page.grid, table = page.periodTable](VDBGrid::VWrite kind, const VGridRecord& record,
                                                           VDBGrid::VRowOfWrite row)
        {
            // Both texts are read at the moment of the write, from the rows current in the two
            // master grids.
            const std::wstring direction = KeyText({Directions, 0});
            const std::wstring way = KeyText({MainWays, 0});
            if (table.empty() || kind == VDBGrid::VWrite::Delete)
            {
                // A row after a failure is not a following one, so the way is looked at again
                // there, as time has passed.
                if (row != VDBGrid::VRowOfWrite::Following)
                    LookAtWayForPage(*database, *transaction, name, direction, way);
                return;
            }
            // The train type of a period of the high-speed trains is its third column, by name.
            const std::optional<std::wstring> trainType =
                table == "APR_SPEED_TR_PERIOD" && record.size() > 2 ? record[2] : std::nullopt;
            // Reached by inserts and updates of a period table, for every row. The train type is
            // passed for one table and stays empty for the others.
            LockWayForPeriodPage(*database, *transaction, table, direction, way, trainType);
        });
}

// Needs a current row in the grid the key names; the guard of the link has seen to that before the
// details get their templates.
std::wstring VTablePages::KeyText(const VPageKey& key) const
{
    return Grid(key.grid)->GetCurrentRowValue(key.column);
}

void VTablePages::GiveTemplates(const VDetailPage& page)
{
    // Takes the masters' texts as they are now. A later choice in a master has no effect on the
    // grid until its templates are given again. The keys keep their order, on which the binding of
    // the '%s' depends.
    const auto bound = [this](const VPageQuery& query)
    {
        std::vector<std::wstring> keys;
        keys.reserve(query.keys.size());
        for (const VPageKey& key : query.keys)
            keys.push_back(KeyText(key));
        return VGridTemplate(query.text, std::move(keys));
    };
    VDBGrid* grid = Grid(page.grid);
    for (const auto& [column, width] : page.minimalWidths)
        grid->SetColMinimalWidth(column, width);
    // Kept in a variable because the grid and its check must work with the same bound delete: the
    // look then concerns the very rows the delete will take.
    const VGridTemplate remove = bound(page.remove);
    grid->SetQueries(bound(page.select), bound(page.insert), bound(page.update), remove);
    GiveWriteCheck(*grid, page, remove);
    // The choice queries have keys too, such as the park whose objects a binding may name, so they
    // are bound anew together with the templates.
    for (const auto& [column, query] : page.choices)
        grid->SetColumnChoices(column, bound(query));
    // A shown grid has reloaded: without rows it chooses none, and its own details must not keep another row's.
    if (grid->IsShown() && grid->GetNumberRows() == 0)
        ResetDetails(page.grid);
}

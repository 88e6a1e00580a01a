#pragma once

// The table pages of the database editor's main window: every table grid of the track database, docked as panes of
// the window (the administrative and station tables) or as pages of the object notebook (the objects of the main
// ways), the two view modes with their layouts, the object pages present (the page set), the status bar texts, and
// the master/detail links: choosing a row of a master grid gives each of its detail grids templates restricted to
// that row (VTablePage.h). All grids share the window's transaction, which nothing here commits.
//
// The window owns the object and calls, in this order: the constructor (the grids, pages and notebook, the root
// grids' templates), DockPanes, SetViewMode, ApplyObjectPageSet. Grids are named by their pane or tab caption; the
// grids of an object page by ObjectGridNames.

#include "brenk/pages/VTablePage.h"

#include <boost/shared_ptr.hpp>

#include <wx/string.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class VDBGrid;
class VIBDatabase;
struct VIBTransaction;
class wxAuiManager;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxGridEvent;
class wxKeyEvent;
class wxWindow;

// Shows or hides a window and every window under it.
void ShowWindowTree(wxWindow* window, bool show);

// The layouts of the object pages.
enum class VObjectPageLayout
{
    // The period grid over the detail grid.
    Split,
    // One grid.
    Single,
    // The period grid over a notebook of the grids of the left and the right rail.
    LongRails,
    // The repair project grid over a notebook of seven tabs, one of them a splitter of the project's trains and the
    // chosen train's speeds.
    Repairs,
    // The period grid over the curves grid over the grid of the chosen curve's elementary curves.
    CurvesVelta,
    // The period grid over the grids of the plan and the level elements.
    CurvesDi,
};

struct VObjectPageDefinition
{
    std::wstring caption;
    VObjectPageLayout layout;
};

// The 40 object pages in the order of their creation and of ApplyObjectPageSet.
const std::vector<VObjectPageDefinition>& ObjectPageDefinitions();
// The names of the grids of an object page, the top grid (named by the caption) first.
std::vector<std::wstring> ObjectGridNames(const VObjectPageDefinition& page);

// The page set: each caption between single quotes followed by ";".
std::wstring MakePageSet(const std::vector<std::wstring>& captions);
bool PageSetContains(const std::wstring& set, const std::wstring& caption);

class VTablePages
{
public:
    // The pane names of the two view modes, in order.
    static const std::vector<std::wstring>& MainWayPanes();
    static const std::vector<std::wstring>& StationWayPanes();
    // The caption of the object notebook's pane and of the journal's.
    static const wchar_t ObjectsPane[];
    static const wchar_t JournalPane[];

    // Creates every grid, splitter and the object notebook as children of parent, binds the row-select handlers of
    // the links on parent and gives the root grids their templates. Null database or transaction: std::runtime_error.
    VTablePages(wxWindow* parent, wxAuiManager& manager, boost::shared_ptr<VIBDatabase> database,
                std::shared_ptr<VIBTransaction> transaction);
    ~VTablePages();
    VTablePages(const VTablePages&) = delete;
    VTablePages& operator=(const VTablePages&) = delete;

    // A table grid of the window, appended to the list of grids.
    VDBGrid* CreateTableGrid(wxWindow* parent, const std::wstring& name);
    // Binds more master/detail links (the families of pages): each master's handler runs its links in turn.
    void AddLinks(const std::vector<VMasterLink>& links);

    // Docks the panes, with the journal window as "Журнал".
    void DockPanes(wxWindow* journal);

    // 0 main ways, 1 station ways; any other mode only stores the current layout in its slot. The status bar follows.
    void SetViewMode(int mode);
    // -1 until the first switch.
    int GetViewMode() const { return viewMode; }
    // The AUI layouts of the two modes (0, 1), as the settings keep them.
    const wxString& GetPerspective(int mode) const;
    void SetPerspective(int mode, const wxString& layout);
    // Alt+A, Alt+S and Alt+D as SetViewMode (0, 1, 2); false for any other key, which goes on.
    bool HandleKey(const wxKeyEvent& event);

    // The object pages present, as a page set in tab order; applying a set adds its pages missing from the
    // notebook in the order of ObjectPageDefinitions and removes (hides) the others.
    std::wstring GetObjectPageSet() const;
    void ApplyObjectPageSet(const std::wstring& set);
    bool IsObjectPageShown(const std::wstring& caption) const;
    // The page's command of the View menu: adds the page at the end (not activated) or removes it.
    void ToggleObjectPage(const std::wstring& caption);
    // "Показать все" (every page) and "Убрать все".
    void ShowAllObjectPages();
    void HideAllObjectPages();
    // The captions of "Показать все": every object page's, in the order of ObjectPageDefinitions.
    static std::vector<std::wstring> ShowAllCaptions();

    // The two fields of the status bar, recomputed; the listener, when set, writes them into the window's bar.
    void UpdateStatusBar();
    const std::array<std::wstring, 2>& GetStatusTexts() const { return statusTexts; }
    void SetStatusListener(std::function<void(const std::array<std::wstring, 2>&)> listener);

    // Hides the cell edit control of every grid (before the window commits).
    void HideCellEditors();

    // A grid by name; an unknown name throws std::out_of_range.
    VDBGrid* Grid(const std::wstring& name) const;
    const std::vector<VDBGrid*>& Grids() const { return grids; }
    wxAuiNotebook* ObjectNotebook() const { return notebook; }
    // The window of an object page (its splitter or its grid).
    wxWindow* ObjectPageWindow(const std::wstring& caption) const;

private:
    struct VObjectPage
    {
        std::wstring caption;
        wxWindow* window = nullptr;
    };

    void CreateObjectPage(const VObjectPageDefinition& definition);
    wxWindow* CreateSplit(wxWindow* parent, const std::wstring& top, const std::wstring& bottom, bool border);
    wxAuiNotebook* CreateTabs(wxWindow* parent);
    const VObjectPage& Page(const std::wstring& caption) const;
    void ShowPage(const VObjectPage& page, bool show);
    void SetPageShown(const std::wstring& set, const VObjectPage& page);
    void OnPageClose(wxAuiNotebookEvent& event);
    void OnGridSelected(wxGridEvent& event);
    bool GuardHolds(const VMasterLink& link) const;
    // Empties the grids that a link empties when its guard fails, and whatever hangs below them.
    void Reset(const VMasterLink& link);
    void ResetDetails(const std::wstring& master);
    void GiveTemplates(const VDetailPage& page);
    // The look at the chosen main way that the page's writes of the way's rows take first, and a period grid's lock of
    // the way before it writes a period (PeriodLock.h); for a page whose writes name no main way, the look of its
    // deletes (remove, bound: DeleteLook.h).
    void GiveWriteCheck(VDBGrid& grid, const VDetailPage& page, const VGridTemplate& remove);
    std::wstring KeyText(const VPageKey& key) const;
    std::wstring StatusWayText();

    wxWindow* parent;
    wxAuiManager& manager;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    std::vector<VDBGrid*> grids;
    std::map<std::wstring, VDBGrid*> gridsByName;
    wxAuiNotebook* notebook = nullptr;
    std::vector<VObjectPage> pages;
    std::map<std::wstring, std::vector<VMasterLink>> links;
    int viewMode = -1;
    std::array<wxString, 2> perspectives;
    std::array<std::wstring, 2> statusTexts;
    std::function<void(const std::array<std::wstring, 2>&)> statusListener;
};

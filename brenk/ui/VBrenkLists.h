#pragma once

// The lists of the main window: the table pages with their grids over the shared transaction, the status bar
// they fill, the free query window made once with them, and the reloads and current rows the commands use.

#include <initializer_list>
#include <memory>

class VBrenkSession;
class VQueryWindow;
class VTablePages;
class wxAuiManager;
class wxFrame;
struct VCurveSelection;

class VBrenkLists
{
public:
    // The grid whose periods hold the a-priori curves of the current way.
    static constexpr const wchar_t* CurvesVelta = L"Кривые ВЕЛТА";

    VBrenkLists(wxFrame& frame, wxAuiManager& paneManager, const VBrenkSession& session);
    ~VBrenkLists();
    VBrenkLists(const VBrenkLists&) = delete;
    VBrenkLists& operator=(const VBrenkLists&) = delete;

    VTablePages& GetPages() const { return *pages; }
    VQueryWindow* GetQueryWindow() const { return queryWindow; }

    // Reloads the root grids "Дороги", "Направления" and "Станции"; their detail grids follow.
    void ReloadRootGrids();
    void Reload(std::initializer_list<const wchar_t*> grids);
    // The direction, the way and the period of "Кривые ВЕЛТА" of the current rows.
    VCurveSelection CurrentCurveSelection() const;

private:
    std::unique_ptr<VTablePages> pages;
    VQueryWindow* queryWindow = nullptr;
};

#pragma once

// The menu bar and the three context menus of the main window, built from one table of items over the window's
// command registry.

#include <wx/menu.h>

class VAdminCommandRegistry;
class wxFrame;

class VAdminMenus
{
public:
    // Sets the menu bar of the window and fills the context menus; every command shown is bound on the window to
    // its handler in the registry, which outlives the menus' window.
    VAdminMenus(wxFrame& window, const VAdminCommandRegistry& commands);

    wxMenu& GetFileListMenu() { return fileListMenu; }
    wxMenu& GetTrailListMenu() { return trailListMenu; }
    wxMenu& GetStationListMenu() { return stationListMenu; }

private:
    wxMenu fileListMenu;
    wxMenu trailListMenu;
    wxMenu stationListMenu;
};

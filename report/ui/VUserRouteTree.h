#pragma once

// The page of the user's routes: the routes tree over the route list and the route files of the routes folder,
// with the route commands of the main window. Each change goes to the route files when it is made: a new route is
// written, a renamed route is written under its new name and its old file removed, a deleted route's file is
// removed, and a route whose sections change is written again. A route's file in the routes folder is its name made
// safe as a file name (RouteFileName), so no name reaches a path outside the folder. Every failure is shown.

#include "report/routes/VXMLRouteList.h"
#include "uilib/trees/VRouteTree.h"

#include <boost/shared_ptr.hpp>

#include <string>

class VIBDatabase;

class VUserRouteTree : public VRouteTree
{
public:
    // routesFolder: VDirectory::GetRoutesDir; database: the main window's, for the section dialog.
    VUserRouteTree(wxWindow* parent, wxWindowID id, const std::wstring& routesFolder,
                   boost::shared_ptr<VIBDatabase> database);

    // Every "*.xml" lying directly in the routes folder; a file that does not read is written to the program log
    // and skipped.
    void LoadRoutesFolder();
    // Reads one route file into the list and rebuilds; a file that does not read throws (VXMLRouteList::Load) and
    // changes nothing.
    void LoadRouteFile(const std::wstring& path);

    const VXMLRouteList& GetRoutes() const { return routes; }
    // The route of the selected route or section item; null otherwise.
    const VRoute* GetSelectedRoute() const;
    // The section of the selected section item; null otherwise.
    const VRouteSection* GetSelectedSection() const;

    // The operations behind the commands; each shows what refuses or fails it and then answers false.
    bool AddRoute(const std::wstring& name);
    bool RenameRoute(const wxTreeItemId& item, const std::wstring& name);
    bool DeleteRoute(const wxTreeItemId& item);
    bool AddSection(size_t route, const VRouteSection& section);
    bool EditSection(const wxTreeItemId& item, const VRouteSection& section);
    bool DeleteSection(const wxTreeItemId& item);
    // The route of the item (of its parent for a section) written into the folder under the file name.
    bool ExportRoute(const std::wstring& folder, const wxTreeItemId& item, const std::wstring& fileName);
    // The route of the file joins the routes and is written into the routes folder; a route of its name, or a file
    // of that name in the folder, is replaced when the user agrees.
    bool ImportRoute(const std::wstring& path);

    // The commands of the route menu (menu ids 22 to 29) on the selected item, with their dialogs and questions.
    // Those that change the selection's sections answer true, so that the window refills its ride lists.
    void CreateRouteCommand();
    void RenameRouteCommand();
    bool DeleteRouteCommand();
    void ExportRouteCommand();
    void ImportRouteCommand();
    bool CreateSectionCommand();
    bool EditSectionCommand();
    bool DeleteSectionCommand();

private:
    // The route and section positions of an item: -1 where it has none.
    std::pair<std::int64_t, std::int64_t> Positions(const wxTreeItemId& item) const;
    // Rebuilds the tree from the route list and selects the item of the positions (nothing for route -1), its
    // route expanded when asked.
    void Rebuild(std::int64_t route, std::int64_t section, bool expand = false);
    std::wstring RouteFile(const std::wstring& name) const;
    // A route name with control characters, or one taken already by a route or by a file of the routes folder:
    // refused, with its message.
    bool NameTaken(const std::wstring& name);
    // Writes the route at the position into the routes folder; a failure is shown.
    bool SaveRoute(size_t route);

    VXMLRouteList routes;
    std::wstring routesFolder;
    boost::shared_ptr<VIBDatabase> database;
};

/*
 * Keeps the route list in memory, the XML files of the routes folder and the visible tree items in
 * step. An operation turns a tree item into list positions, changes the list and the file, and
 * then rebuilds the tree and selects an item by position, because a rebuild discards the old
 * items. Operations on whole routes let a failed file write or removal leave the list as it was,
 * while section changes go into the list first and are then saved. The commands add dialogs and
 * questions and pass the current selection to these operations.
 */
#include "report/ui/VUserRouteTree.h"

#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "report/ui/VUserRouteDialogs.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/VMessageBox.h"

#include <wx/filedlg.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
// Converts a route into the list type the base tree displays. The items keep the section order,
// since Rebuild finds a section by stepping to the child at its position.
VNamedItemList Selection(const VRoute& route)
{
    VNamedItemList list;
    list.SetName(route.GetName());
    for (size_t index = 0; index < route.GetCount(); ++index)
    {
        const VRouteSection& section = route.GetItem(index);
        VNamedItem item;
        item.name = section.direction;
        item.text = section.way;
        item.range.start = VWayCoord(section.startKm, section.startM);
        item.range.end = VWayCoord(section.endKm, section.endM);
        list.AddItem(item);
    }
    return list;
}

bool Ask(const wchar_t* question, const wchar_t* title, wxWindow* parent)
{
    // VMessageBox answers with a dialog id, so the result is compared with wxID_YES and not with
    // the wxYES style flag.
    return VMessageBox(question, title, wxYES_NO | wxICON_QUESTION, parent) == wxID_YES;
}

// Removes the file; a file that is not there counts as removed, a failure is shown.
bool RemoveFile(const std::wstring& path, wxWindow* parent)
{
    std::error_code error;
    // With an error_code, remove does not throw, and for a missing file it returns false without
    // setting an error. That is why the error decides and the return value is ignored.
    fs::remove(platform::ToPath(path), error);
    if (!error)
        return true;
    ShowErrorMessage(L"Не удалось удалить файл маршрута: " + path, parent);
    return false;
}
} // namespace

VUserRouteTree::VUserRouteTree(wxWindow* parent, wxWindowID id, const std::wstring& routesFolder,
                               boost::shared_ptr<VIBDatabase> database)
    : VRouteTree(parent, id, L""), routesFolder(routesFolder), database(std::move(database))
{
}

void VUserRouteTree::LoadRoutesFolder()
{
    for (const VFileName& file : ListFolderFiles(routesFolder, L"*.xml"))
    {
        // The try is inside the loop so that one unreadable file does not stop the others from
        // loading.
        try
        {
            routes.Load(file.GetFullName());
        }
        catch (const std::exception& error)
        {
            GetProgramLog().Write(VLogRecord(StringToWString(error.what()), LogLevelError));
        }
    }
    Rebuild(-1, -1);
}

void VUserRouteTree::LoadRouteFile(const std::wstring& path)
{
    routes.Load(path);
    Rebuild(static_cast<std::int64_t>(routes.GetCount()) - 1, -1);
}

// Depth 1 is a route and depth 2 a section, whose route comes from a second call on its parent:
// the third section of the second route gives {1, 2}. A section position is given only along with
// a valid route position, so callers that test just the section may use the route as well.
std::pair<std::int64_t, std::int64_t> VUserRouteTree::Positions(const wxTreeItemId& item) const
{
    if (!item.IsOk())
        return {-1, -1};
    const std::int32_t depth = GetTreeItemDepth(*this, item);
    if (depth == 1)
    {
        const auto* data = dynamic_cast<const VRouteItemData*>(GetItemData(item));
        return {data != nullptr ? static_cast<std::int64_t>(data->index) : -1, -1};
    }
    if (depth == 2)
    {
        const auto* data = dynamic_cast<const VRouteSectionItemData*>(GetItemData(item));
        const std::int64_t route = Positions(GetItemParent(item)).first;
        return {route, data != nullptr && route >= 0 ? static_cast<std::int64_t>(data->index) : -1};
    }
    return {-1, -1};
}

const VRoute* VUserRouteTree::GetSelectedRoute() const
{
    const std::int64_t route = Positions(GetSelection()).first;
    // The pointer leads into the route list, so it must not be kept across a change of the list.
    return route >= 0 && static_cast<size_t>(route) < routes.GetCount() ? &routes.At(route) : nullptr;
}

const VRouteSection* VUserRouteTree::GetSelectedSection() const
{
    const auto [route, section] = Positions(GetSelection());
    const VRoute* selected = GetSelectedRoute();
    return selected != nullptr && section >= 0 && static_cast<size_t>(section) < selected->GetCount()
               ? &selected->GetItem(section)
               : nullptr;
}

void VUserRouteTree::Rebuild(std::int64_t route, std::int64_t section, bool expand)
{
    // Painting is held back until Thaw, so the user does not see the tree being emptied and
    // refilled.
    Freeze();
    ClearRoutes();
    wxTreeItemId select;
    for (size_t index = 0; index < routes.GetCount(); ++index)
    {
        // The qualified name is needed: AddRoute of this class hides the base method and would
        // create a new route with its file.
        const wxTreeItemId item = VRouteTree::AddRoute(Selection(routes.At(index)));
        if (static_cast<std::int64_t>(index) != route)
            continue;
        select = item;
        if (section >= 0 && static_cast<size_t>(section) < routes.At(index).GetCount())
        {
            wxTreeItemIdValue cookie;
            wxTreeItemId child = GetFirstChild(item, cookie);
            // GetFirstChild already stands at position 0, so position 2 takes two further steps.
            // The range check above guarantees that the child exists.
            for (std::int64_t k = 0; k < section; ++k)
                child = GetNextChild(item, cookie);
            select = child;
        }
        if (expand)
            Expand(item);
    }
    Thaw();
    if (!select.IsOk())
        return;
    // A route hangs directly under the root, so only a section has a parent that must be opened to
    // show it.
    if (GetItemParent(select) != GetRootItem())
        Expand(GetItemParent(select));
    SelectItem(select);
    EnsureVisible(select);
}

std::wstring VUserRouteTree::RouteFile(const std::wstring& name) const
{
    return platform::ToWide(platform::ToPath(routesFolder) / platform::ToPath(RouteFileName(name)));
}

bool VUserRouteTree::NameTaken(const std::wstring& name)
{
    // XML 1.0 cannot hold them, so their file would not read back.
    if (std::any_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x20 || c == 0x7f; }))
    {
        ShowErrorMessage(L"Имя маршрута не может содержать управляющие символы", this);
        return true;
    }
    // The folder is checked as well as the list, because a file that failed to load lies there
    // without a route in the list. A route's own current name also counts as taken.
    if (routes.FindByName(name) < 0 && !fs::exists(platform::ToPath(RouteFile(name))))
        return false;
    VMessageBox(L"Маршрут с таким именем уже есть.", L"Ошибка", wxOK | wxICON_INFORMATION, this);
    return true;
}

bool VUserRouteTree::SaveRoute(size_t route)
{
    return ShowingErrors(this, [&] { VXMLRouteList::Save(routesFolder, routes.At(route), L""); });
}

bool VUserRouteTree::AddRoute(const std::wstring& name)
{
    if (NameTaken(name))
        return false;
    routes.AddRoute(name);
    // The route is saved from its place in the list and taken out again if that fails, so the list
    // does not show a route without a file. The last argument asks for a new file, so one that
    // appeared after NameTaken looked is not overwritten.
    if (!ShowingErrors(this, [&] { VXMLRouteList::Save(routesFolder, routes.At(routes.GetCount() - 1), L"", true); }))
    {
        routes.RemoveAt(routes.GetCount() - 1);
        return false;
    }
    Rebuild(static_cast<std::int64_t>(routes.GetCount()) - 1, -1);
    return true;
}

bool VUserRouteTree::RenameRoute(const wxTreeItemId& item, const std::wstring& name)
{
    const std::int64_t route = Positions(item).first;
    if (route < 0 || NameTaken(name))
        return false;
    // The change is made on a copy and the old path is taken before the name changes. The new file
    // is written before the old one is removed, so a failed write leaves the route, its name and
    // its old file in place.
    VRoute renamed = routes.At(route);
    const std::wstring oldFile = RouteFile(renamed.GetName());
    renamed.SetName(name);
    if (!ShowingErrors(this, [&] { VXMLRouteList::Save(routesFolder, renamed, L"", true); }))
        return false;
    routes.At(route) = renamed;
    RemoveFile(oldFile, this);
    Rebuild(route, -1);
    return true;
}

bool VUserRouteTree::DeleteRoute(const wxTreeItemId& item)
{
    const std::int64_t route = Positions(item).first;
    // The file goes first: if it cannot be removed the route stays in the list, otherwise the next
    // loading of the folder would bring it back.
    if (route < 0 || !RemoveFile(RouteFile(routes.At(route).GetName()), this))
        return false;
    routes.RemoveAt(route);
    Rebuild(-1, -1);
    return true;
}

bool VUserRouteTree::AddSection(size_t route, const VRouteSection& section)
{
    // Read before the rebuild, which discards the selected item. They let the user's selection be
    // restored by position.
    const auto [selectedRoute, selectedSection] = Positions(GetSelection());
    routes.At(route).AddItem(section);
    // The list keeps the new section whatever the save answers. The tree shows the list, and the
    // returned value tells whether the file was written.
    const bool saved = SaveRoute(route);
    Rebuild(selectedRoute, selectedSection, true);
    return saved;
}

bool VUserRouteTree::EditSection(const wxTreeItemId& item, const VRouteSection& section)
{
    const auto [route, index] = Positions(item);
    if (index < 0)
        return false;
    // The edited section takes its place in the section order, as the tree shows it.
    VRoute& edited = routes.At(route);
    edited.RemoveSection(edited.GetItem(index));
    edited.AddItem(section);
    std::int64_t place = 0;
    // The search ends because the section was added just above. Its place can differ from the old
    // one: a first section moved behind its neighbour is found at 1 instead of 0.
    while (!(edited.GetItem(place) == section))
        ++place;
    const bool saved = SaveRoute(route);
    Rebuild(route, place);
    return saved;
}

bool VUserRouteTree::DeleteSection(const wxTreeItemId& item)
{
    const auto [route, index] = Positions(item);
    if (index < 0)
        return false;
    VRoute& edited = routes.At(route);
    edited.RemoveSection(edited.GetItem(index));
    const bool saved = SaveRoute(route);
    // The section is gone, so its route becomes the selected item.
    Rebuild(route, -1);
    return saved;
}

bool VUserRouteTree::ExportRoute(const std::wstring& folder, const wxTreeItemId& item, const std::wstring& fileName)
{
    const std::int64_t route = Positions(item).first;
    return route >= 0 && ShowingErrors(this, [&] { VXMLRouteList::Save(folder, routes.At(route), fileName); });
}

bool VUserRouteTree::ImportRoute(const std::wstring& path)
{
    // The file is read into a list of its own, so one that fails to read leaves the user's routes
    // untouched.
    VXMLRouteList read;
    if (!ShowingErrors(this, [&] { read.Load(path); }))
        return false;
    const VRoute& route = read.At(0);
    const std::int64_t existing = routes.FindByName(route.GetName());
    // Only the route the user agreed to replace is replaced: one that another program put under the name since
    // stays.
    const bool replaced = existing >= 0 || fs::exists(platform::ToPath(RouteFile(route.GetName())));
    if (replaced &&
        !Ask(L"Маршрут с таким именем уже существует. Заменить на импортируемый?", L"Импорт маршрута", this))
        return false;
    if (!ShowingErrors(this, [&] { VXMLRouteList::Save(routesFolder, route, L"", !replaced); }))
        return false;
    // This goes by the list position and not by replaced: a file could be replaced that had no
    // route in the list, and then the route is appended.
    if (existing >= 0)
        routes.At(existing) = route;
    else
        routes.Append(route);
    Rebuild(existing >= 0 ? existing : static_cast<std::int64_t>(routes.GetCount()) - 1, -1);
    return true;
}

void VUserRouteTree::CreateRouteCommand()
{
    VRouteNameDialog dialog(this, true, L"");
    if (dialog.ShowModal() == wxID_OK)
        AddRoute(dialog.GetRouteName());
}

void VUserRouteTree::RenameRouteCommand()
{
    const wxTreeItemId item = GetSelection();
    // A section position means that a section is selected, and renaming applies to a route item
    // only.
    if (Positions(item).first < 0 || Positions(item).second >= 0)
        return;
    VRouteNameDialog dialog(this, false, GetItemText(item).ToStdWstring());
    if (dialog.ShowModal() == wxID_OK)
        RenameRoute(item, dialog.GetRouteName());
}

bool VUserRouteTree::DeleteRouteCommand()
{
    const wxTreeItemId item = GetSelection();
    if (Positions(item).first < 0 || Positions(item).second >= 0 || !Ask(L"Удалить маршрут?", L"Удаление", this))
        return false;
    return DeleteRoute(item);
}

void VUserRouteTree::ExportRouteCommand()
{
    // A selected section will do here: its route is the one exported, unlike in the rename and
    // delete commands.
    const wxTreeItemId item = GetSelection();
    const VRoute* route = GetSelectedRoute();
    if (route == nullptr)
        return;
    wxFileDialog dialog(this, L"Экспортировать файл", L"", RouteFileName(route->GetName()), L"Файлы xml|*.xml",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() == wxID_OK)
        ExportRoute(dialog.GetDirectory().ToStdWstring(), item, dialog.GetFilename().ToStdWstring());
}

void VUserRouteTree::ImportRouteCommand()
{
    wxFileDialog dialog(this, L"Импортировать файл", L"", L"", L"Файлы xml|*.xml", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        ImportRoute(ChosenFilePath(dialog).ToStdWstring());
}

bool VUserRouteTree::CreateSectionCommand()
{
    // With a section selected the new one joins the same route, because Positions gives the route
    // of either kind of item.
    const std::int64_t route = Positions(GetSelection()).first;
    if (route < 0)
        return false;
    VRouteSectionDialog dialog(this, database, true);
    return dialog.ShowModal() == wxID_OK && AddSection(route, dialog.GetSection());
}

bool VUserRouteTree::EditSectionCommand()
{
    const wxTreeItemId item = GetSelection();
    const VRouteSection* section = GetSelectedSection();
    if (section == nullptr)
        return false;
    VRouteSectionDialog dialog(this, database, false);
    // SetSection copies the section, so the pointer into the route list is not used once the
    // dialog runs.
    dialog.SetSection(*section);
    return dialog.ShowModal() == wxID_OK && EditSection(item, dialog.GetSection());
}

bool VUserRouteTree::DeleteSectionCommand()
{
    const wxTreeItemId item = GetSelection();
    // The selection is tested first, so the question is not asked when no section is selected.
    if (GetSelectedSection() == nullptr || !Ask(L"Удалить участок пути?", L"Удаление", this))
        return false;
    return DeleteSection(item);
}

/*
 * Draws a chosen graph over the selected rides in a separate window and reads those rides' files
 * into the lists again when that window closes. OnShowGraphs creates the window, binds its close
 * event and records its files before building the drawing; only a drawing that was built is handed
 * to the window and shown. The window id links the two handlers: it filters the close event and is
 * the key in graphChoices, where OnGraphFilesChanged finds the files and then removes them.
 */
#include "admin/commands/VAdminGraphCommands.h"

#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminPaneLayout.h"

#include <algorithm>
#include <memory>

#include "baselib/folders/VDirectory.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/UiInterfaceDialogs.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/dialogs/VGraphSelectDialog.h"
#include "uilib/drawing/VDrawingFrame.h"
#include "uilib/lists/VFileDescription.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/trees/VDirectionTree.h"
#include "uilib/trees/VStationTree.h"

#include <wx/frame.h>
#include <wx/wupdlock.h>

namespace
{
// The way of the first selected item of the tree; std::out_of_range when the tree has none selected.
VWayDescriptor SelectedWay(const VNamedItemList& selection)
{
    // The tree item keeps the direction code in its name, the way code in its text and the
    // kilometres in its range.
    const VNamedItem& item = selection.GetItem(0);
    VWayDescriptor way;
    way.directionCode = item.name;
    way.wayCode = item.text;
    way.section = item.range;
    return way;
}

// The way of the selected rides: the first one's direction and way over the kilometres of them all (rides of
// other ways are refused by the drawing). No way without rides.
VWayDescriptor RidesWay(const VListFiles& rides)
{
    VWayDescriptor way;
    if (rides.GetItems().empty())
        return way;
    const VFileDescription& first = *rides.GetItems().front();
    way.directionCode = first.Dir;
    way.wayCode = first.Way;
    // Both ends begin at a real coordinate of the first ride. Starting from zero would stretch the
    // section down to kilometre 0 for rides that lie far from it.
    way.section = VWaySection(first.Section.start, first.Section.start);
    // Both ends of a ride enter both comparisons, because a ride may run towards falling
    // kilometres. Rides 10 to 12 and 18 to 14 give 10 to 12 after the first step and 10 to 18
    // after the second.
    for (const auto& ride : rides.GetItems())
    {
        way.section.start = std::min({way.section.start, ride->Section.start, ride->Section.end});
        way.section.end = std::max({way.section.end, ride->Section.start, ride->Section.end});
    }
    return way;
}
} // namespace

void VAdminGraphCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(VAdminCommandIds::IdShowGraphs, *this, &VAdminGraphCommands::OnShowGraphs);
}

void VAdminGraphCommands::OnShowGraphs(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    std::vector<VFileName> files = parts.lists.GetSelectedFilePaths();
    // Sorting makes the order of the files independent of how the list is sorted or how the rides
    // were selected.
    std::sort(files.begin(), files.end());
    const std::wstring kind = parts.layout.GetKind() == VAdminPaneLayout::MainWays      ? L"main"
                              : parts.layout.GetKind() == VAdminPaneLayout::StationWays ? L"station"
                                                                                        : L"";
    VGraphSelectDialog dialog(&parts.window, VDirectory::Instance().GetProgramGraphicsDir().GetFullName(), kind,
                              parts.graphChoice.name, parts.graphChoice.group);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::shared_ptr<VParameterDrawing> drawing = dialog.GetSelectedGraph();
    // The choice is stored before the drawing is built, so the chooser offers the same graph next
    // time even when building fails.
    parts.graphChoice.name = drawing->GetName();
    parts.graphChoice.group = GetGroupName(*drawing);

    auto* window = new VDrawingFrame(&parts.window, wxID_ANY, wxString(drawing->GetName()));
    // The handler sits on the main window and answers only to close events that carry this
    // window's id.
    parts.window.Bind(wxEVT_CLOSE_WINDOW, &VAdminGraphCommands::OnGraphFilesChanged, this, window->GetId());
    graphChoices.emplace(window->GetId(), files);
    // Comes before Build, so the drawing already has its interfaces while it is being built.
    InstallUiInterfaces(drawing, window);
    // The way is worked out inside the guarded call too: in the station layout an empty tree
    // selection throws from SelectedWay, which is shown as an error and leaves built false.
    const bool built = ShowingErrors(&parts.window,
                                     [&]
                                     {
                                         // Holds back repainting of the new window until the
                                         // lambda ends, also when Build throws.
                                         const wxWindowUpdateLocker frozen(window);
                                         // The main layout takes the way chosen in the direction tree when
                                         // it names one, else the rides' own.
                                         const VWayDescriptor way =
                                             parts.layout.GetKind() == VAdminPaneLayout::StationWays
                                                 ? SelectedWay(parts.controls.stationTree.GetSelectedSections())
                                             : parts.controls.directionTree.GetSelectedSections().GetCount() == 1
                                                 ? SelectedWay(parts.controls.directionTree.GetSelectedSections())
                                                 : RidesWay(parts.controls.fileList.GetSelected());
                                         drawing->Build(files, parts.database.Get(), way);
                                     });
    if (!built)
    {
        // Close sends a close event, which a plain Destroy would not do, and the entry in
        // graphChoices is erased only by the close handler. The argument true means the closing
        // cannot be vetoed.
        window->Close(true);
        return;
    }
    window->SetDrawing(drawing);
    window->Show();
}

void VAdminGraphCommands::OnGraphFilesChanged(wxCloseEvent& event)
{
    VProgressWindow progress(1, L"Обновление файлов", false, &parts.window);
    const auto found = graphChoices.find(event.GetId());
    if (found != graphChoices.end())
    {
        progress.SetRange(0, static_cast<unsigned>(found->second.size()));
        // This refers into the map entry, so the entry may be erased only after the loop.
        const std::vector<VFileName>& files = found->second;
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            const VFileName& file = files[i];
            // An interruption leaves the remaining files unread. The entry is still erased below,
            // so they are not taken up again later.
            if (ProgramEndsTheRun(progress, L"Обновление файлов прервано", i, files.size()))
                break;
            progress.SetMessage(0, file.GetFullName());
            if (parts.layout.GetKind() == VAdminPaneLayout::MainWays)
                parts.listModel.AddFile(file);
            else if (parts.layout.GetKind() == VAdminPaneLayout::StationWays && parts.listModel.AddStationFile(file))
            {
                // AddStationFile reports only whether it worked, so the item is looked up by name
                // to have its marks counted. A negative index means the name is not in the list.
                const std::int64_t index = parts.listModel.GetStationFiles().FindByName(file.GetName());
                if (index >= 0)
                    parts.lists.CountOpMarksWithHeight(
                        *parts.listModel.GetStationFiles().GetItems()[static_cast<size_t>(index)]);
            }
            progress.Step(0);
        }
        graphChoices.erase(found);
    }
    parts.controls.fileList.Refresh();
}

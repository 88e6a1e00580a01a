// The graph windows of the selected rides: a graph description chosen in the graph chooser, drawn over the rides
// (on the way chosen in the tree, or on the rides' own way) in a window of its own. Graph actions may change the
// ride files, so each window's files are read again into the lists when it closes.

#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/VAdminRideLists.h"

#include <algorithm>
#include <memory>

#include "baselib/folders/VDirectory.h"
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

#include <wx/wupdlock.h>

namespace
{
// The way of the first selected item of the tree; std::out_of_range when the tree has none selected.
VWayDescriptor SelectedWay(const VNamedItemList& selection)
{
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
    way.section = VWaySection(first.Section.start, first.Section.start);
    for (const auto& ride : rides.GetItems())
    {
        way.section.start = std::min({way.section.start, ride->Section.start, ride->Section.end});
        way.section.end = std::max({way.section.end, ride->Section.start, ride->Section.end});
    }
    return way;
}
} // namespace

void VAdminMainFrame::OnShowGraphs(wxCommandEvent&)
{
    UpdateSelection();
    std::vector<VFileName> files = GetSelectedFilePaths();
    std::sort(files.begin(), files.end());
    const std::wstring kind = GetLayoutKind() == MainWays ? L"main" : GetLayoutKind() == StationWays ? L"station" : L"";
    VGraphSelectDialog dialog(this, VDirectory::Instance().GetProgramGraphicsDir().GetFullName(), kind,
                              selectedGraphName, selectedGraphGroup);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::shared_ptr<VParameterDrawing> drawing = dialog.GetSelectedGraph();
    selectedGraphName = drawing->GetName();
    selectedGraphGroup = GetGroupName(*drawing);

    auto* window = new VDrawingFrame(this, wxID_ANY, wxString(drawing->GetName()));
    Bind(wxEVT_CLOSE_WINDOW, &VAdminMainFrame::OnGraphFilesChanged, this, window->GetId());
    graphChoices.emplace(window->GetId(), files);
    InstallUiInterfaces(drawing, window);
    const bool built = ShowingErrors(this,
                                     [&]
                                     {
                                         const wxWindowUpdateLocker frozen(window);
                                         // The main layout takes the way chosen in the direction tree when
                                         // it names one, else the rides' own.
                                         const VWayDescriptor way =
                                             GetLayoutKind() == StationWays ? SelectedWay(stationTree->GetSelectedSections())
                                             : directionTree->GetSelectedSections().GetCount() == 1
                                                 ? SelectedWay(directionTree->GetSelectedSections())
                                                 : RidesWay(fileList->GetSelected());
                                         drawing->Build(files, GetDatabase(), way);
                                     });
    if (!built)
    {
        window->Close(true);
        return;
    }
    window->SetDrawing(drawing);
    window->Show();
}

void VAdminMainFrame::OnGraphFilesChanged(wxCloseEvent& event)
{
    VProgressWindow progress(1, L"Обновление файлов", false, this);
    const auto found = graphChoices.find(event.GetId());
    if (found != graphChoices.end())
    {
        progress.SetRange(0, static_cast<unsigned>(found->second.size()));
        for (const VFileName& file : found->second)
        {
            progress.SetMessage(0, file.GetFullName());
            if (GetLayoutKind() == MainWays)
                listModel->AddFile(file);
            else if (GetLayoutKind() == StationWays && listModel->AddStationFile(file))
            {
                const std::int64_t index = listModel->GetStationFiles().FindByName(file.GetName());
                if (index >= 0)
                    GetLists().CountOpMarksWithHeight(*listModel->GetStationFiles().GetItems()[static_cast<size_t>(index)]);
            }
            progress.Step(0);
        }
        graphChoices.erase(found);
    }
    fileList->Refresh();
}

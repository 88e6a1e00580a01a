// The main window's own events: closing, the right clicks and keys that the lists hand up, the selection of a
// repair, the filters of the tool bar, the option files changing on disk, the menus' states and the commands of
// the window itself.

#include <vector>

#include "baselib/log/VProgramLog.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "repair/ui/VRepairLists.h"
#include "repair/ui/VRepairMainFrame.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/dialogs/VOptionsDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListTrails.h"
#include "uilib/lists/VRepairListCtrl.h"

namespace
{
// While it lives the watcher's events go to the watcher itself; then to the frame again, on every way out.
class VWatcherDetached
{
public:
    VWatcherDetached(wxFileSystemWatcher* watcher, wxEvtHandler* frame) : watcher(watcher), frame(frame)
    {
        if (watcher != nullptr)
            watcher->SetOwner(watcher);
    }
    ~VWatcherDetached()
    {
        if (watcher != nullptr)
            watcher->SetOwner(frame);
    }
    VWatcherDetached(const VWatcherDetached&) = delete;
    VWatcherDetached& operator=(const VWatcherDetached&) = delete;

private:
    wxFileSystemWatcher* watcher;
    wxEvtHandler* frame;
};
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(VRepairMainFrame, wxFrame)
    EVT_CLOSE(VRepairMainFrame::OnClose)
    EVT_RIGHT_DOWN(VRepairMainFrame::OnRightDown)
    EVT_UPDATE_UI(VRepairMainFrame::IdToggleLog, VRepairMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VRepairMainFrame::IdRideInfoBefore, VRepairMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VRepairMainFrame::IdRideInfoAfter, VRepairMainFrame::OnUpdateUI)
    EVT_UPDATE_UI(VRepairMainFrame::IdSaveEstimateHtml, VRepairMainFrame::OnUpdateUI)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, VRepairMainFrame::OnRideActivated)
    EVT_FSWATCHER(wxID_ANY, VRepairMainFrame::OnOptionsFileChanged)
    EVT_MENU(VRepairMainFrame::IdConnectDatabase, VRepairMainFrame::OnConnectDatabase)
    EVT_MENU(VRepairMainFrame::IdExit, VRepairMainFrame::OnExit)
    EVT_MENU(VRepairMainFrame::IdCalcOptions, VRepairMainFrame::OnCalcOptions)
    EVT_MENU(VRepairMainFrame::IdDetectOptions, VRepairMainFrame::OnDetectOptions)
    EVT_MENU(VRepairMainFrame::IdReportOptions, VRepairMainFrame::OnReportOptions)
    EVT_MENU(VRepairMainFrame::IdExportOptions, VRepairMainFrame::OnExportOptions)
    EVT_MENU(VRepairMainFrame::IdToggleLog, VRepairMainFrame::OnToggleLog)
    EVT_MENU(VRepairMainFrame::IdAbout, VRepairMainFrame::OnAbout)
wxEND_EVENT_TABLE()
// clang-format on

void VRepairMainFrame::OnClose(wxCloseEvent& event)
{
    // A graph window hands its own close on to its parent: it is not the frame's (closing the children again
    // would recurse, and letting it on would close the frame).
    if (event.GetEventObject() != this)
        return;
    // A copy: a child that closes may leave the list of children.
    const std::vector<wxWindow*> children(GetChildren().begin(), GetChildren().end());
    for (wxWindow* child : children)
        child->Close(false);
    event.Skip();
}

void VRepairMainFrame::OnRightDown(wxMouseEvent& event)
{
    wxMenu* menu = nullptr;
    switch (event.GetId())
    {
    case IdRepairList:
        menu = &repairMenu;
        break;
    case IdRidesBefore:
        menu = &ridesBeforeMenu;
        break;
    case IdRidesAfter:
        menu = &ridesAfterMenu;
        break;
    default:
        break;
    }
    auto* list = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (menu != nullptr && list != nullptr)
        list->PopupMenu(menu, event.GetPosition());
}

void VRepairMainFrame::OnOptionsFileChanged(wxFileSystemWatcherEvent& event)
{
    GetProgramLog().Write(VLogRecord(event.ToString().ToStdWstring(), LogLevelDebug));
    VCalcOptions::Instance().LoadFile(GetOptionFilePath(L".calcoptions"));
    VDetectOptions::Instance().LoadFile(GetOptionFilePath(L".detectoptions"));
    VBuildReportOptions::Instance().LoadFile(GetOptionFilePath(L".reportoptions"));
    VExportOptions::Instance().LoadFile(GetOptionFilePath(L".exportoptions"));
}

void VRepairMainFrame::OnUpdateUI(wxUpdateUIEvent& event)
{
    switch (event.GetId())
    {
    case IdToggleLog:
        event.Check(PaneShown(LogPaneName));
        break;
    case IdRideInfoBefore:
        event.Enable(ridesBefore->GetSelectedItemCount() > 0);
        break;
    case IdRideInfoAfter:
    case IdSaveEstimateHtml:
        event.Enable(ridesAfter->GetSelectedItemCount() > 0);
        break;
    default:
        break;
    }
}

void VRepairMainFrame::OnExit(wxCommandEvent&)
{
    Close(true);
}

void VRepairMainFrame::OnToggleLog(wxCommandEvent&)
{
    wxAuiPaneInfo& pane = paneManager.GetPane(LogPaneName);
    pane.Show(!pane.IsShown());
    paneManager.Update();
}

void VRepairMainFrame::EditOptions(VOptionSet& options, const std::wstring& title)
{
    const VWatcherDetached detached(optionsWatcher.get(), this);
    VOptionsDialog dialog(this, title, options);
    dialog.ShowModal();
}

void VRepairMainFrame::OnCalcOptions(wxCommandEvent&)
{
    EditOptions(VCalcOptions::Instance(), L"Настройка методов расчета");
}

void VRepairMainFrame::OnDetectOptions(wxCommandEvent&)
{
    EditOptions(VDetectOptions::Instance(), L"Настройка расшифровки");
}

void VRepairMainFrame::OnReportOptions(wxCommandEvent&)
{
    EditOptions(VBuildReportOptions::Instance(), L"Настройка отчетных форм");
}

void VRepairMainFrame::OnExportOptions(wxCommandEvent&)
{
    EditOptions(VExportOptions::Instance(), L"Настройка экспорта в ЕК АСУИ");
}

void VRepairMainFrame::OnAbout(wxCommandEvent&)
{
    ShowAboutBox(L"Программа Ворнек. Редактор ремонтов");
}

// The main window's own events and small commands: the question about unsaved changes, saving and discarding
// them, closing, the keys of the view modes, the states of the commands, the settings folder changing on disk,
// the object pages, the journal, the free query window, the database information, the report-form settings and the
// about box.

#include <wx/aui/auibook.h>
#include <wx/msgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "brenk/pages/VTablePages.h"
#include "brenk/ui/VBrenkMainFrame.h"
#include "brenk/ui/VQueryWindow.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dbfunc/DbFunctions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/dialogs/VOptionsDialog.h"

namespace
{
// Command ids of the object pages run in the order of ObjectPageDefinitions(), so
// IdFirstObjectPage + 2 yields the caption of the third definition. The check marks and the
// toggling both go through this mapping: reordering the definitions moves the commands with them.
const std::wstring& ObjectPageCaption(int id)
{
    // An id past the last definition makes at() throw std::out_of_range; one below the first
    // becomes a huge index in the cast and throws as well. The id range must therefore not be
    // longer than the list of definitions.
    return ObjectPageDefinitions().at(static_cast<std::size_t>(id - VBrenkMainFrame::IdFirstObjectPage)).caption;
}

// While it lives the watcher's events go to the watcher itself, so that files saved from an editor are not read
// back; then to the window again, on every way out.
class VWatcherDetached
{
public:
    VWatcherDetached(wxFileSystemWatcher* watcher, wxEvtHandler* window) : watcher(watcher), window(window)
    {
        // A null watcher is allowed: the guard then does nothing at either end.
        if (watcher != nullptr)
            watcher->SetOwner(watcher);
    }
    ~VWatcherDetached()
    {
        if (watcher != nullptr)
            watcher->SetOwner(window);
    }
    // A copy would hand the events back to the window when it died, while the first guard was
    // still meant to hold them.
    VWatcherDetached(const VWatcherDetached&) = delete;
    VWatcherDetached& operator=(const VWatcherDetached&) = delete;

private:
    // Neither pointer is owned; the watcher and the window must both outlive the guard.
    wxFileSystemWatcher* watcher;
    wxEvtHandler* window;
};
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(VBrenkMainFrame, wxFrame)
    EVT_CLOSE(VBrenkMainFrame::OnClose)
    EVT_CHAR_HOOK(VBrenkMainFrame::OnKeyDown)
    EVT_UPDATE_UI(VBrenkMainFrame::IdSaveChanges, VBrenkMainFrame::OnUpdateMenuItem)
    EVT_UPDATE_UI(VBrenkMainFrame::IdCancelChanges, VBrenkMainFrame::OnUpdateMenuItem)
    EVT_UPDATE_UI(VBrenkMainFrame::IdMainWays, VBrenkMainFrame::OnUpdateMenuItem)
    EVT_UPDATE_UI(VBrenkMainFrame::IdStationWays, VBrenkMainFrame::OnUpdateMenuItem)
    EVT_UPDATE_UI(VBrenkMainFrame::IdJournal, VBrenkMainFrame::OnUpdateMenuItem)
    EVT_UPDATE_UI_RANGE(VBrenkMainFrame::IdFirstObjectPage, VBrenkMainFrame::IdLastObjectPage,
                        VBrenkMainFrame::OnUpdateMenuItem)
    EVT_UPDATE_UI(VBrenkMainFrame::IdFillAprCurves, VBrenkMainFrame::OnUpdateMenuItem)
    EVT_UPDATE_UI(VBrenkMainFrame::IdUpdateAprCurveWear, VBrenkMainFrame::OnUpdateMenuItem)
    EVT_FSWATCHER(wxID_ANY, VBrenkMainFrame::OnSettingsFileChanged)
    EVT_AUINOTEBOOK_BUTTON(wxID_ANY, VBrenkMainFrame::OnNotebookButton)
    EVT_MENU(VBrenkMainFrame::IdConnectDatabase, VBrenkMainFrame::OnConnectDatabase)
    EVT_MENU(VBrenkMainFrame::IdCreateDatabase, VBrenkMainFrame::OnCreateDatabase)
    EVT_MENU(VBrenkMainFrame::IdCreateDatabaseFromBackup, VBrenkMainFrame::OnCreateDatabaseFromBackup)
    EVT_MENU(VBrenkMainFrame::IdDisconnectDatabase, VBrenkMainFrame::OnDisconnectDatabase)
    EVT_MENU(VBrenkMainFrame::IdExportXml, VBrenkMainFrame::OnExportXml)
    EVT_MENU(VBrenkMainFrame::IdImportXml, VBrenkMainFrame::OnImportXml)
    EVT_MENU(VBrenkMainFrame::IdSaveChanges, VBrenkMainFrame::OnSaveChanges)
    EVT_MENU(VBrenkMainFrame::IdCancelChanges, VBrenkMainFrame::OnCancelChanges)
    EVT_MENU(VBrenkMainFrame::IdDatabaseInfo, VBrenkMainFrame::OnDatabaseInfo)
    EVT_MENU(VBrenkMainFrame::IdDatabaseSettings, VBrenkMainFrame::OnDatabaseSettings)
    EVT_MENU(VBrenkMainFrame::IdExit, VBrenkMainFrame::OnExit)
    EVT_MENU(VBrenkMainFrame::IdMainWays, VBrenkMainFrame::OnMainWays)
    EVT_MENU(VBrenkMainFrame::IdStationWays, VBrenkMainFrame::OnStationWays)
    EVT_MENU(VBrenkMainFrame::IdShowAllObjectPages, VBrenkMainFrame::OnShowAllObjectPages)
    EVT_MENU(VBrenkMainFrame::IdHideAllObjectPages, VBrenkMainFrame::OnHideAllObjectPages)
    EVT_MENU_RANGE(VBrenkMainFrame::IdFirstObjectPage, VBrenkMainFrame::IdLastObjectPage,
                   VBrenkMainFrame::OnToggleObjectPage)
    EVT_MENU(VBrenkMainFrame::IdJournal, VBrenkMainFrame::OnToggleJournal)
    EVT_MENU(VBrenkMainFrame::IdReportForms, VBrenkMainFrame::OnReportForms)
    EVT_MENU(VBrenkMainFrame::IdShowQueryWindow, VBrenkMainFrame::OnShowQueryWindow)
    EVT_MENU(VBrenkMainFrame::IdRunSqlFile, VBrenkMainFrame::OnRunSqlFile)
    EVT_MENU(VBrenkMainFrame::IdFillAprCurves, VBrenkMainFrame::OnFillAprCurves)
    EVT_MENU(VBrenkMainFrame::IdUpdateAprCurveWear, VBrenkMainFrame::OnUpdateAprCurveWear)
    EVT_MENU(VBrenkMainFrame::IdTransferAprCurvesToZeroLinePoints,
             VBrenkMainFrame::OnTransferAprCurvesToZeroLinePoints)
    EVT_MENU(VBrenkMainFrame::IdConvertGorsAdminSections, VBrenkMainFrame::OnConvertGorsAdminSections)
    EVT_MENU(VBrenkMainFrame::IdConvertGorsXml, VBrenkMainFrame::OnConvertGorsXml)
    EVT_MENU(VBrenkMainFrame::IdImportGorsCsv, VBrenkMainFrame::OnImportGorsCsv)
    EVT_MENU(VBrenkMainFrame::IdImportEkasuiWayIdsCsv, VBrenkMainFrame::OnImportEkasuiWayIdsCsv)
    EVT_MENU(VBrenkMainFrame::IdImportEkasui, VBrenkMainFrame::OnImportEkasui)
    EVT_MENU(VBrenkMainFrame::IdImportEkasuiZip, VBrenkMainFrame::OnImportEkasuiZip)
    EVT_MENU(VBrenkMainFrame::IdCompareWithEkasui, VBrenkMainFrame::OnCompareWithEkasui)
    EVT_MENU(VBrenkMainFrame::IdImportGorsPackage, VBrenkMainFrame::OnImportGorsPackage)
    EVT_MENU(VBrenkMainFrame::IdBackupDatabase, VBrenkMainFrame::OnBackupDatabase)
    EVT_MENU(VBrenkMainFrame::IdRestoreDatabase, VBrenkMainFrame::OnRestoreDatabase)
    EVT_MENU(VBrenkMainFrame::IdCheckDatabase, VBrenkMainFrame::OnCheckDatabase)
    EVT_MENU(VBrenkMainFrame::IdRepairDatabase, VBrenkMainFrame::OnRepairDatabase)
    EVT_MENU(VBrenkMainFrame::IdFirebirdFileInfo, VBrenkMainFrame::OnFirebirdFileInfo)
    EVT_MENU(VBrenkMainFrame::IdUpdateIndexStatistics, VBrenkMainFrame::OnUpdateIndexStatistics)
    EVT_MENU(VBrenkMainFrame::IdRecalcNstKmCache, VBrenkMainFrame::OnRecalcNstKmCache)
    EVT_MENU(VBrenkMainFrame::IdClearNstKmCache, VBrenkMainFrame::OnClearNstKmCache)
    EVT_MENU(VBrenkMainFrame::IdReportFormSettings, VBrenkMainFrame::OnReportFormSettings)
    EVT_MENU(VBrenkMainFrame::IdAbout, VBrenkMainFrame::OnAbout)
wxEND_EVENT_TABLE()
    // clang-format on

    bool VBrenkMainFrame::ConfirmPendingChanges(const wxString& caption)
{
    // True tells the caller to go on, not that something was saved: it is also the answer when no
    // transaction is open and after a successful rollback.
    if (transaction->handle == 0)
        return true;
    // The editors are closed before executed is read, so that a write caused by closing them still
    // counts as a change to ask about.
    HideCellEditors();
    // A transaction that has executed nothing passes without a question and stays open; if the
    // caller goes on to DisconnectDatabase, it is committed there.
    if (!transaction->executed)
        return true;
    const int answer =
        wxMessageBox(L"Есть незакрытые транзакции. Подтвердить?", caption, wxYES_NO | wxCANCEL | wxICON_WARNING, this);
    // Cancel, which is also what closing the box gives, leaves the transaction as it is, and false
    // stops the caller.
    if (answer == wxCANCEL)
        return false;
    // A commit the server refuses keeps the changes and the caller waits: the user can mend them or discard them.
    return ShowingErrors(this,
                         [&]
                         {
                             // Only No reaches the else branch, since Cancel has already returned.
                             // Either call may throw; ShowingErrors then shows the error and its
                             // false result becomes the answer.
                             if (answer == wxYES)
                                 database->Commit(*transaction);
                             else
                                 database->Rollback(*transaction);
                         });
}

void VBrenkMainFrame::EndChanges(bool commit)
{
    // The steps share one ShowingErrors call, so an exception from the commit or the rollback
    // skips the reload and the grids keep what they show.
    ShowingErrors(this,
                  [&]
                  {
                      if (commit)
                      {
                          // The editors are closed before the commit, so that a cell still being
                          // edited can get into it.
                          HideCellEditors();
                          database->Commit(*transaction);
                      }
                      else
                          database->Rollback(*transaction);
                      // Both outcomes need the reload: after a rollback the grids would otherwise
                      // go on showing the discarded values.
                      ReloadRootGrids();
                  });
}

void VBrenkMainFrame::OnSaveChanges(wxCommandEvent&)
{
    EndChanges(true);
}

void VBrenkMainFrame::OnCancelChanges(wxCommandEvent&)
{
    EndChanges(false);
}

void VBrenkMainFrame::OnClose(wxCloseEvent& event)
{
    // The question stands before CanVeto() on purpose of order: it is asked on a forced close too,
    // where Yes can still save the changes. With the operands swapped, a close that cannot be
    // vetoed would skip it.
    if (!ConfirmPendingChanges(DisconnectCaption) && event.CanVeto())
    {
        event.Veto();
        return;
    }
    // A close that cannot be refused leaves unsaved changes to the disconnect's rollback, never to a commit.
    if (transaction->handle != 0 && transaction->executed)
        ShowingErrors(this, [this] { database->Rollback(*transaction); });
    // The result is not used: at this point the window goes away whether or not the disconnect
    // succeeded.
    DisconnectDatabase();
    // Handling the close event replaces the default handler, which would destroy the window, so it
    // has to be done here. wxWidgets delays the deletion of a top-level window until its pending
    // events are handled.
    Destroy();
}

void VBrenkMainFrame::OnExit(wxCommandEvent&)
{
    // Close() sends the close event, so leaving by the menu goes through OnClose with the same
    // question and can be refused there.
    Close();
}

void VBrenkMainFrame::OnKeyDown(wxKeyEvent& event)
{
    // A char hook event sees the key before the focused control does. Without Skip() for keys the
    // pages do not take, typing in the grids and editors would stop working.
    if (!pages->HandleKey(event))
    {
        event.Skip();
        return;
    }
    // A key that the pages took may have changed the view mode, so the menu of object pages is
    // brought into line with it.
    EnableObjectPagesMenu();
}

// wxWidgets sends these events again and again, in idle time and when menus open, so the handler
// must only read state: no dialogs, no database work.
void VBrenkMainFrame::OnUpdateMenuItem(wxUpdateUIEvent& event)
{
    switch (event.GetId())
    {
    case IdSaveChanges:
    case IdCancelChanges:
        // Saving and discarding are offered under the same condition on which DisconnectDatabase
        // asks its question, so an open transaction that has executed nothing leaves both
        // disabled.
        event.Enable(transaction->handle != 0 && transaction->executed);
        break;
    case IdMainWays:
        event.Check(PaneShown(L"Главные пути"));
        break;
    case IdStationWays:
        event.Check(PaneShown(L"Станционные пути"));
        break;
    case IdJournal:
        event.Check(PaneShown(VTablePages::JournalPane));
        break;
    case IdFillAprCurves:
    case IdUpdateAprCurveWear:
        // The same mode is required for both curve commands, so they turn grey as soon as another
        // view mode is chosen.
        event.Enable(GetViewMode() == MainWaysMode);
        break;
    default:
        // The object pages are a range of ids and have no case labels of their own. The bounds
        // also keep ObjectPageCaption from throwing if another id is routed to this handler.
        if (event.GetId() >= IdFirstObjectPage && event.GetId() <= IdLastObjectPage)
            event.Check(pages->IsObjectPageShown(ObjectPageCaption(event.GetId())));
        break;
    }
}

// Whichever file changed, all three option sets are loaded again; the event itself is only logged.
// Several events in a row mean several loads. While a VWatcherDetached lives, the events do not
// arrive here.
void VBrenkMainFrame::OnSettingsFileChanged(wxFileSystemWatcherEvent& event)
{
    GetProgramLog().Write(VLogRecord(event.ToString().ToStdWstring(), LogLevelDebug));
    // The export options are read at the start only.
    VCalcOptions::Instance().LoadFile(GetOptionFilePath(L".calcoptions"));
    VDetectOptions::Instance().LoadFile(GetOptionFilePath(L".detectoptions"));
    VBuildReportOptions::Instance().LoadFile(GetOptionFilePath(L".reportoptions"));
}

void VBrenkMainFrame::OnMainWays(wxCommandEvent&)
{
    SetViewMode(MainWaysMode);
}

void VBrenkMainFrame::OnStationWays(wxCommandEvent&)
{
    SetViewMode(StationWaysMode);
}

void VBrenkMainFrame::OnToggleObjectPage(wxCommandEvent& event)
{
    pages->ToggleObjectPage(ObjectPageCaption(event.GetId()));
}

void VBrenkMainFrame::OnShowAllObjectPages(wxCommandEvent&)
{
    pages->ShowAllObjectPages();
}

void VBrenkMainFrame::OnHideAllObjectPages(wxCommandEvent&)
{
    pages->HideAllObjectPages();
}

void VBrenkMainFrame::OnToggleJournal(wxCommandEvent&)
{
    // The reference matters: GetPane gives the manager's own record, and Show() on a copy would
    // leave the pane as it was.
    wxAuiPaneInfo& pane = paneManager.GetPane(VTablePages::JournalPane);
    pane.Show(!pane.IsShown());
    // The changed flag has no effect on the screen until Update() lays the panes out again.
    paneManager.Update();
}

void VBrenkMainFrame::OnDatabaseInfo(wxCommandEvent&)
{
    ShowingErrors(this,
                  [this]
                  {
                      // The text is built before the box opens, so if building it throws, only the
                      // error is shown.
                      wxMessageBox(wxString(GetDatabaseInfoText(*database)), L"Информация о базе данных",
                                   wxOK | wxICON_INFORMATION, this);
                  });
}

void VBrenkMainFrame::OnReportFormSettings(wxCommandEvent&)
{
    // Declared before the dialog, the guard is destroyed after it and so covers the dialog's whole
    // life. Otherwise a save from the dialog could make OnSettingsFileChanged reload the very
    // options being edited.
    const VWatcherDetached detached(settingsWatcher.get(), this);
    VOptionsDialog dialog(this, L"Настройка отчетных форм", VBuildReportOptions::Instance());
    dialog.ShowModal();
}

void VBrenkMainFrame::OnShowQueryWindow(wxCommandEvent&)
{
    // One query window is used again at each call. Show() does nothing for a window already
    // visible, so Raise() is what brings it to the front.
    queryWindow->Show();
    queryWindow->Raise();
}

void VBrenkMainFrame::OnAbout(wxCommandEvent&)
{
    ShowAboutBox(L"Редактор БД\n");
}

void VBrenkMainFrame::OnNotebookButton(wxAuiNotebookEvent&)
{
    // A tab button of a notebook that reaches the window has done its work in the notebook: it goes no further.
}

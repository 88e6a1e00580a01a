// The file commands of the main window: ride files brought into the data folder and copied out of it, the
// comment and the information of one ride, the file list saved as a table, and the boxes of the program and of
// its database.

#include <string>
#include <vector>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "admin/commands/CommandSupport.h"
#include "admin/commands/LsfFileNames.h"
#include "admin/commands/RideFileRename.h"
#include "admin/commands/VReplacingFile.h"
#include "admin/dialogs/VCommentDialog.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "calclib/overstep/VOverstepTypeNames.h"
#include "dblib/dbfunc/DbFunctions.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/ListCtrlExport.h"
#include "uilib/dialogs/VCorrectTrailDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"

void VAdminMainFrame::OnAddFiles(wxCommandEvent&)
{
    const bool station = GetLayoutKind() == StationWays;
    // The process's working folder stays where it is: the dialog is not asked to change it.
    wxFileDialog chooser(this, wxString::FromUTF8("Открыть"), wxString(lastFolder), wxEmptyString,
                         wxString::FromUTF8(station ? "Файлы поездок(*.s4f)|*.s4f" : "Файлы поездок(*.c4f)|*.c4f"),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (chooser.ShowModal() != wxID_OK)
        return;
    lastFolder = chooser.GetDirectory().ToStdWstring();
    std::vector<std::wstring> names;
    for (const wxString& name : ChosenFileNames(chooser))
        names.push_back(name.ToStdWstring());
    if (station)
        listModel->CopyStationFilesIn(names, lastFolder, stationTrailList->GetAll(), this);
    else
        listModel->CopyMainFilesIn(names, lastFolder, trailList->GetAll(), this);
    RefreshLists();
}

void VAdminMainFrame::OnCopyFilesTo(wxCommandEvent&)
{
    UpdateSelection();
    wxDirDialog chooser(this, wxString::FromUTF8("Обзор папок"), wxString(lastFolder));
    if (chooser.ShowModal() != wxID_OK)
        return;
    lastFolder = chooser.GetPath().ToStdWstring();
    if (GetLayoutKind() == StationWays)
        listModel->CopyStationSelectionTo(lastFolder, this);
    else
        listModel->CopyMainSelectionTo(lastFolder, this);
}

void VAdminMainFrame::OnComment(wxCommandEvent&)
{
    VCommentDialog dialog(this, GetSelectedFilePath());
    dialog.ShowModal();
}

void VAdminMainFrame::OnCorrectTrailInfo(wxCommandEvent&)
{
    const VFileName file(GetSelectedFilePath());
    VCorrectTrailDialog dialog(this, file, GetDatabase());
    if (dialog.ShowModal() != wxID_OK)
        return;
    const bool station = GetLayoutKind() == StationWays;
    // The dialog has saved the ride under its old name; a new name another ride took meanwhile is refused, and
    // the list keeps the ride under the name its file still has.
    if (dialog.GetFilePath() != file.GetFullName())
    {
        const std::wstring failure = RenameRideFile(file.GetFullName(), dialog.GetFilePath());
        if (failure.empty())
        {
            if (station)
                listModel->UpdateStationItem(file, dialog.GetFilePath());
            else
                listModel->UpdateMainItem(file, dialog.GetFilePath());
            RefreshLists();
            return;
        }
        ShowErrorMessage(failure, this);
    }
    if (station)
        listModel->AddStationFile(file);
    else
        listModel->AddFile(file);
    RefreshLists();
}

void VAdminMainFrame::OnLsfFileNames(wxCommandEvent&)
{
    UpdateSelection();
    // With nothing selected the access fails with the out-of-range error that the main loop shows.
    const VFileName ride = *listModel->GetMainSelection().GetItems().at(0);
    const std::wstring path = AskSavePath(this, L"Сохранить как", VDirectory::Instance().GetReportDir().GetFullName(),
                                          ride.GetBaseName() + L".txt", L"Файлы txt(*.txt)|*.txt");
    if (path.empty())
        return;
    // The list is made whole before the file is replaced.
    ShowingErrors(this, [&] { WriteWholeFile(path, MakeLsfFileNames(ride)); });
}

void VAdminMainFrame::OnOverstepTypes(wxCommandEvent&)
{
    const std::wstring path = AskSavePath(this, L"Открыть файл...", L"", L"", L"Файлы CSV (*.csv)|*.csv");
    if (path.empty())
        return;
    // A table that cannot be written whole leaves a file of that name as it was.
    ShowingErrors(this,
                  [&]
                  {
                      VReplacingFile table(path);
                      if (!WriteOverstepTypeTable(table.GetTemporaryPath()))
                          throw VSIMPLE_EXCEPTION(L"Не удалось сохранить файл " + path, L"");
                      table.Commit();
                  });
}

void VAdminMainFrame::OnSaveListAs(wxCommandEvent&)
{
    const std::wstring proposed = GetConnection().GetName() + L"_" + VDateTime::Now().FormatCompact();
    wxFileDialog chooser(this, wxString::FromUTF8("Сохранить как"),
                         wxString(VDirectory::Instance().GetReportDir().GetFullName()),
                         wxString(VFileName::SanitizeName(proposed)),
                         wxString::FromUTF8("Файлы html(*.html)|*.html|Файлы csv(*.csv)|*.csv"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const std::wstring path = ChosenFilePath(chooser).ToStdWstring();
    // The filter chosen decides the form, whatever the name typed ends in.
    const VListExportKind kind = chooser.GetFilterIndex() == 1 ? VListExportKind::SeparatedText : VListExportKind::Html;
    const wxListCtrl& list = GetLayoutKind() == StationWays ? static_cast<const wxListCtrl&>(*stationList)
                                                       : static_cast<const wxListCtrl&>(*fileList);
    if (!ExportFileListHtml(list, path, kind))
    {
        ShowErrorMessage(L"Не удалось сохранить файл: " + path, this);
        return;
    }
    ShowingErrors(this, [&] { OpenDocumentWithCommand(DefaultOpenCommand, path); });
}

void VAdminMainFrame::OnDatabaseInfo(wxCommandEvent&)
{
    ShowingErrors(this,
                  [this]
                  {
                      wxMessageBox(wxString(GetDatabaseInfoText(*GetDatabase())),
                                   wxString::FromUTF8("Информация о базе данных"), wxOK | wxICON_INFORMATION, this);
                  });
}

void VAdminMainFrame::OnAbout(wxCommandEvent&)
{
    ShowAboutBox(L"Программа Ворнек");
}

void VAdminMainFrame::OnDataServer(wxCommandEvent&)
{
    wxMessageBox(L"Under construction", L"Сервер данных", wxOK, this);
}

void VAdminMainFrame::OnShowWorkingFolder(wxCommandEvent&)
{
    ShowingErrors(this,
                  [] { OpenDocumentWithCommand(DefaultOpenCommand, VDirectory::Instance().GetRootDir().GetFullName()); });
}

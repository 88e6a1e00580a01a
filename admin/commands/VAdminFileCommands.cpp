/*
 * Runs the main window's file commands: each handler takes its input from the list selection or a
 * dialog, hands the work to the list model or a library function, and the handlers that change
 * what the lists show refresh them afterwards. The pane layout decides between the station and the
 * main-way half of the list model, and each layout other than StationWays takes the main-way
 * branch. The add, copy and import dialogs start in lastFolder, and adding and copying also move
 * it. Work that may fail with an exception mostly runs inside ShowingErrors, while some functions
 * return their failure as text, where an empty text means success.
 */
#include "admin/commands/VAdminFileCommands.h"

#include <filesystem>
#include <string>
#include <vector>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "admin/commands/CommandSupport.h"
#include "admin/commands/LsfFileNames.h"
#include "uilib/lists/RideFileRename.h"
#include "admin/dialogs/VCommentDialog.h"
#include "admin/dialogs/VImportStationTrailDialog.h"
#include "admin/mainframe/SaveErrorLogOnFailure.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminPaneLayout.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/time/VDateTime.h"
#include "calclib/dataset/VStationRideImport.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VOverstepTypeNames.h"
#include "dblib/dbfunc/DbFunctions.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/ListCtrlExport.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/dialogs/VCorrectTrailDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"

// The database gives only the first value. After that OnAddFiles and OnCopyFilesTo overwrite
// lastFolder with the user's choice, so it is not a reliable source for the ride folder;
// OnImportInm asks the database for that again.
VAdminFileCommands::VAdminFileCommands(const VAdminCommandContext& parts)
    : parts(parts), lastFolder(parts.database.GetRidesFolder())
{
}

// The ids are bare numbers here, where the graph and import commands take theirs from
// VAdminCommandIds. A changed number binds the handler to a different command without any compile
// error.
void VAdminFileCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(22, *this, &VAdminFileCommands::OnAddFiles);
    registry.Add(23, *this, &VAdminFileCommands::OnCopyFilesTo);
    registry.Add(17, *this, &VAdminFileCommands::OnComment);
    registry.Add(43, *this, &VAdminFileCommands::OnCorrectTrailInfo);
    registry.Add(20, *this, &VAdminFileCommands::OnSaveListAs);
    registry.Add(145, *this, &VAdminFileCommands::OnLsfFileNames);
    registry.Add(131, *this, &VAdminFileCommands::OnOverstepTypes);
    registry.Add(5, *this, &VAdminFileCommands::OnDatabaseInfo);
    registry.Add(7, *this, &VAdminFileCommands::OnAbout);
    registry.Add(161, *this, &VAdminFileCommands::OnDataServer);
    registry.Add(3, *this, &VAdminFileCommands::OnShowWorkingFolder);
    registry.Add(58, *this, &VAdminFileCommands::OnImportInm);
}

void VAdminFileCommands::OnAddFiles(wxCommandEvent&)
{
    // The same flag picks the file filter here and the copying method below, so files of one kind
    // are not offered for the list of the other.
    const bool station = parts.layout.GetKind() == VAdminPaneLayout::StationWays;
    // The process's working folder stays where it is: the dialog is not asked to change it.
    wxFileDialog chooser(&parts.window, wxString::FromUTF8("Открыть"), wxString(lastFolder), wxEmptyString,
                         wxString::FromUTF8(station ? "Файлы поездок(*.s4f)|*.s4f" : "Файлы поездок(*.c4f)|*.c4f"),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (chooser.ShowModal() != wxID_OK)
        return;
    // Remembered before the copying starts, so the next dialog opens in this folder even if the
    // copying goes wrong.
    lastFolder = chooser.GetDirectory().ToStdWstring();
    std::vector<std::wstring> names;
    for (const wxString& name : ChosenFileNames(chooser))
        names.push_back(name.ToStdWstring());
    // The model gets the names together with their folder and the full ride list of the same
    // layout, not just the selected rides.
    if (station)
        parts.listModel.CopyStationFilesIn(names, lastFolder, parts.controls.stationTrailList.GetAll(), &parts.window);
    else
        parts.listModel.CopyMainFilesIn(names, lastFolder, parts.controls.trailList.GetAll(), &parts.window);
    parts.lists.Refresh();
}

void VAdminFileCommands::OnCopyFilesTo(wxCommandEvent&)
{
    // The copy methods below receive only a target folder and take the rides from the model's own
    // selection, so that selection has to match the list controls before they run.
    parts.lists.UpdateSelection();
    wxDirDialog chooser(&parts.window, wxString::FromUTF8("Обзор папок"), wxString(lastFolder));
    if (chooser.ShowModal() != wxID_OK)
        return;
    lastFolder = chooser.GetPath().ToStdWstring();
    if (parts.layout.GetKind() == VAdminPaneLayout::StationWays)
        parts.listModel.CopyStationSelectionTo(lastFolder, &parts.window);
    else
        parts.listModel.CopyMainSelectionTo(lastFolder, &parts.window);
}

void VAdminFileCommands::OnComment(wxCommandEvent&)
{
    VCommentDialog dialog(&parts.window, parts.lists.GetSelectedFilePath());
    dialog.ShowModal();
}

void VAdminFileCommands::OnCorrectTrailInfo(wxCommandEvent&)
{
    // Holds the path from before the dialog. Everything below compares against it, because the
    // ride's file keeps this name until RenameRideFile succeeds.
    const VFileName file(parts.lists.GetSelectedFilePath());
    VCorrectTrailDialog dialog(&parts.window, file, parts.database.Get());
    if (dialog.ShowModal() != wxID_OK)
        return;
    const bool station = parts.layout.GetKind() == VAdminPaneLayout::StationWays;
    // The dialog has saved the ride under its old name; a new name another ride took meanwhile is refused, and
    // the list keeps the ride under the name its file still has.
    if (dialog.GetFilePath() != file.GetFullName())
    {
        // An empty result means the file was renamed. For example, with A.c4f changed to B.c4f,
        // success turns the list item A into B, while a refusal shows the reason and goes on to
        // read A again.
        const std::wstring failure = RenameRideFile(file.GetFullName(), dialog.GetFilePath());
        if (failure.empty())
        {
            if (station)
                parts.listModel.UpdateStationItem(file, dialog.GetFilePath());
            else
                parts.listModel.UpdateMainItem(file, dialog.GetFilePath());
            parts.lists.Refresh();
            // The reading below uses the old path, which no file has after a successful rename, so
            // this case must end here.
            return;
        }
        ShowErrorMessage(failure, &parts.window);
    }
    // Reached when the name was left alone or the rename was refused. In both cases the file still
    // has its old path but may hold new information, so it is read into the list again.
    if (station)
        parts.listModel.AddStationFile(file);
    else
        parts.listModel.AddFile(file);
    parts.lists.Refresh();
}

void VAdminFileCommands::OnLsfFileNames(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    // With nothing selected the access fails with the out-of-range error that the main loop shows.
    const VFileName ride = *parts.listModel.GetMainSelection().GetItems().at(0);
    const std::wstring path =
        AskSavePath(&parts.window, L"Сохранить как", VDirectory::Instance().GetReportDir().GetFullName(),
                    ride.GetBaseName() + L".txt", L"Файлы txt(*.txt)|*.txt");
    // An empty path stands for no file chosen, and nothing is written.
    if (path.empty())
        return;
    // The list is made whole before the file is replaced.
    ShowingErrors(&parts.window, [&] { WriteWholeFile(path, MakeLsfFileNames(ride)); });
}

void VAdminFileCommands::OnOverstepTypes(wxCommandEvent&)
{
    const std::wstring path = AskSavePath(&parts.window, L"Открыть файл...", L"", L"", L"Файлы CSV (*.csv)|*.csv");
    if (path.empty())
        return;
    // A table that cannot be written whole leaves a file of that name as it was.
    ShowingErrors(&parts.window,
                  [&]
                  {
                      // The writer is given a temporary path rather than the chosen one, and its
                      // result goes back to ReplaceWholeFile, which handles the replacing.
                      ReplaceWholeFile(path, [](const std::filesystem::path& temporary)
                                       { return WriteOverstepTypeTable(platform::ToWide(temporary)); });
                  });
}

void VAdminFileCommands::OnSaveListAs(wxCommandEvent&)
{
    // The time in the name keeps successive exports of one database apart. The whole proposal is
    // sanitized below, since a database name may hold characters that a file name cannot.
    const std::wstring proposed = parts.database.GetName() + L"_" + VDateTime::Now().FormatCompact();
    // The order of the two filters matters: index 1 is read below as separated text and any other
    // index as html. A filter added or moved here needs that test changed with it.
    wxFileDialog chooser(
        &parts.window, wxString::FromUTF8("Сохранить как"),
        wxString(VDirectory::Instance().GetReportDir().GetFullName()), wxString(VFileName::SanitizeName(proposed)),
        wxString::FromUTF8("Файлы html(*.html)|*.html|Файлы csv(*.csv)|*.csv"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const std::wstring path = ChosenFilePath(chooser).ToStdWstring();
    // The filter chosen decides the form, whatever the name typed ends in.
    const VListExportKind kind = chooser.GetFilterIndex() == 1 ? VListExportKind::SeparatedText : VListExportKind::Html;
    // The casts give both branches of the conditional one type, the common base class, so a single
    // export call serves both lists.
    const wxListCtrl& list = parts.layout.GetKind() == VAdminPaneLayout::StationWays
                                 ? static_cast<const wxListCtrl&>(parts.controls.stationList)
                                 : static_cast<const wxListCtrl&>(parts.controls.fileList);
    std::wstring refusal;
    if (!ExportFileListHtml(list, path, kind, &refusal))
    {
        ShowErrorMessage(L"Не удалось сохранить файл: " + path + L"\n" + refusal, &parts.window);
        return;
    }
    // The file is already complete at this point. A failure to open it is shown as an error of its
    // own and leaves the saved file in place.
    ShowingErrors(&parts.window, [&] { OpenDocumentWithCommand(DefaultOpenCommand, path); });
}

void VAdminFileCommands::OnDatabaseInfo(wxCommandEvent&)
{
    ShowingErrors(&parts.window,
                  [this]
                  {
                      wxMessageBox(wxString(GetDatabaseInfoText(*parts.database.Get())),
                                   wxString::FromUTF8("Информация о базе данных"), wxOK | wxICON_INFORMATION,
                                   &parts.window);
                  });
}

void VAdminFileCommands::OnAbout(wxCommandEvent&)
{
    ShowAboutBox(L"Программа Ворнек");
}

void VAdminFileCommands::OnDataServer(wxCommandEvent&)
{
    wxMessageBox(L"Under construction", L"Сервер данных", wxOK, &parts.window);
}

void VAdminFileCommands::OnShowWorkingFolder(wxCommandEvent&)
{
    // Opens the root folder known to VDirectory, which is neither the process's current directory
    // nor lastFolder.
    ShowingErrors(&parts.window, []
                  { OpenDocumentWithCommand(DefaultOpenCommand, VDirectory::Instance().GetRootDir().GetFullName()); });
}

void VAdminFileCommands::OnImportInm(wxCommandEvent&)
{
    VImportStationTrailDialog dialog(&parts.window, parts.database.Get().get(), lastFolder,
                                     parts.database.GetRidesFolder());
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Failures arrive in two ways: as text returned into this variable, or as an exception that
    // ShowingErrors reports. After an exception the text stays empty, so the code goes on to read
    // the folder again.
    std::wstring errors;
    VStationRideFileInfo import = dialog.GetImport();
    {
        // The inner block ends the progress window before an error dialog appears or the lists are
        // read.
        VProgressWindow progress(1, L"Импорт измерений", false, &parts.window);
        progress.SetMessage(0, L"Создание файла S4F");
        ShowingErrors(&parts.window,
                      [&] {
                          // The VPS option is read at the moment of the import, so a changed
                          // setting applies from the next import on.
                          errors = ImportMeasurementsToS4F(
                              import, VDetectOptions::Instance().GetVar(L"VPS").GetValue(), &progress);
                      });
    }
    if (!errors.empty())
    {
        // Returned errors go to the program log first, so they are kept there whatever the user
        // does in the following dialog. The lists are left as they were.
        GetProgramLog().Write(VLogRecord(errors, LogLevelWarn));
        SaveErrorLogOnFailure(&parts.window, errors);
        return;
    }
    // The import created its file without telling the list model, so the folder is read again to
    // bring the new ride in.
    parts.lists.ReadFolder(true);
    parts.lists.Refresh();
}

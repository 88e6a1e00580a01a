/*
 * Handles the checking commands of the main window: each handler gathers what it needs from the
 * user or the file list and leaves the check to a function or dialog. The two commands on ride
 * files renew the stored selection before they read it. The report command goes on to show the
 * collected errors and open the written page.
 */
#include "admin/mainframe/VAdminVerificationCommands.h"

#include <memory>

#include <wx/filedlg.h>
#include <wx/frame.h>

#include "admin/dialogs/VVerifyDialog.h"
#include "admin/mainframe/VerificationCommands.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/progress/ProgressHelpers.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/lists/VFileListCtrl.h"

void VAdminVerificationCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(VAdminCommandIds::IdVerifyDocument, *this, &VAdminVerificationCommands::OnVerifyDocument);
    registry.Add(VAdminCommandIds::IdFileQuality, *this, &VAdminVerificationCommands::OnFileQuality);
    registry.Add(VAdminCommandIds::IdFileVerificationReport, *this,
                 &VAdminVerificationCommands::OnFileVerificationReport);
}

void VAdminVerificationCommands::OnVerifyDocument(wxCommandEvent&)
{
    VerifyChosenDocument(&parts.window);
}

void VAdminVerificationCommands::OnFileQuality(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    // With nothing selected the access fails with the out-of-range error that the main loop shows.
    const std::wstring path = parts.controls.fileList.GetSelected().GetItems().at(0)->GetFullName();
    VVerifyDialog dialog(&parts.window, path);
    dialog.ShowModal();
}

void VAdminVerificationCommands::OnFileVerificationReport(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    // The files are copied out of the list's pointers, in the order of the selection, as
    // WriteFileQualityReport takes them by value.
    std::vector<VFileName> files;
    for (const auto& item : parts.controls.fileList.GetSelected().GetItems())
        files.push_back(*item);
    const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(2, L"Оценка верификации файлов", true));
    // WriteFileQualityReport steps bar 1 but sets no range, so the range comes from here and grows
    // with the selection: three files make 36.
    ProgressSetRange(progress.get(), 1, static_cast<unsigned>(12 * files.size()));
    wxFileDialog chooser(&parts.window, wxString::FromUTF8("Сохранить как"),
                         wxString(VDirectory::Instance().GetReportDir().GetFullName()),
                         wxString::FromUTF8("Оценка качества"), wxString::FromUTF8("Файлы html|*.html"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const std::wstring path = ChosenFilePath(chooser).ToStdWstring();
    // Errors of single files come back as text and do not keep the report from being opened below.
    // A page that could not be written throws instead, so the open command is not reached then.
    const std::wstring errors = WriteFileQualityReport(files, path, progress.get());
    if (!errors.empty())
        ShowErrorMessage(errors, &parts.window);
    OpenDocumentWithCommand(DefaultOpenCommand, path);
}

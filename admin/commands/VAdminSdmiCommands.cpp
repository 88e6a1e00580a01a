/*
 * Exports the selected rides after a chain of questions and checks: data types, encryption,
 * destination folder. Each refusal or cancelled dialog returns before any ride is exported. The
 * export itself runs over rides and parts under one progress window, and the batch it returns
 * carries the failures to the closing message.
 */
#include "admin/commands/VAdminSdmiCommands.h"

#include <memory>

#include <wx/dirdlg.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "admin/commands/SdmiExport.h"
#include "admin/dialogs/VSDMI_ExportDialog.h"
#include "admin/mainframe/VAdminSettings.h"
#include "baselib/digest/PacketPassword.h"
#include "baselib/progress/VProgressInterface.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/sdmi/VSDMI_Processor.h"

namespace
{
// The settings key under which the last chosen folder is read as the default and written back.
constexpr const wchar_t* FolderKey = L"SDMI_ExportFolder";

// The closing message: whether all, some or none of the rides were exported, with the rides that failed.
void ShowOutcome(const VRideBatch& failed, std::size_t rides, wxWindow* parent)
{
    const wxString summary = failed.GetFailedCount() == 0 ? wxString() : L"\n" + wxString(failed.Summary());
    // Tested before the partial case, which would also be true when everything failed. The count
    // is compared with the number of rides, not of ride and part pairs: of 3 rides, 3 failed gives
    // "not done", 1 failed gives "not for all files", 0 failed gives "finished".
    if (failed.GetFailedCount() == rides)
        VMessageBox(wxString::FromUTF8("Экспорт не выполнен") + summary, L" ", wxOK | wxICON_WARNING, parent);
    else if (failed.GetFailedCount() > 0)
        VMessageBox(wxString::FromUTF8("Экспорт выполнен, но не для всех файлов") + summary, L" ",
                    wxOK | wxICON_WARNING, parent);
    else
        VMessageBox(wxString::FromUTF8("Экспорт завершен"), L" ", wxOK | wxICON_INFORMATION, parent);
}
} // namespace

void VAdminSdmiCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(VAdminCommandIds::IdExportSdmi, *this, &VAdminSdmiCommands::OnExportSdmi);
}

void VAdminSdmiCommands::OnExportSdmi(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    // The dialog gets a pointer to this vector and the export reads the same one later, so it is
    // declared before the dialog and outlives it.
    std::vector<std::wstring> rides;
    for (const VFileName& file : parts.lists.GetSelectedFilePaths())
        rides.push_back(file.GetFullName());

    VSDMI_ExportDialog dialog(&parts.window, &rides);
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (dialog.IsNothingChecked())
    {
        VMessageBox(wxString::FromUTF8("Необходимо выбрать типы экспортируемых данных."), wxMessageBoxCaptionStr, wxOK,
                    &parts.window);
        return;
    }
    // Asked before the folder is chosen, so a build without encryption support stops here instead
    // of failing on every ride.
    if (dialog.IsEncryptionChecked() && !VSDMI_Processor::IsEncryptionSupported())
    {
        VMessageBox(wxString(VSDMI_Processor::NoEncryptionText), wxMessageBoxCaptionStr, wxOK | wxICON_ERROR,
                    &parts.window);
        return;
    }
    // Without the words that sender and receiver share no packet can be encrypted: told once, before any ride.
    if (dialog.IsEncryptionChecked() && !HasPacketPasswordWords())
    {
        VMessageBox(wxString(NoPacketPasswordWordsText), wxMessageBoxCaptionStr, wxOK | wxICON_ERROR, &parts.window);
        return;
    }
    wxDirDialog chooser(&parts.window, wxString::FromUTF8("Выберите папку"),
                        parts.settings.GetAdmin().Read(FolderKey, wxEmptyString));
    if (chooser.ShowModal() != wxID_OK)
        return;
    const std::wstring folder = chooser.GetPath().ToStdWstring();
    // Stored and flushed before the export starts, so the folder is remembered even if the export
    // fails.
    parts.settings.GetAdmin().Write(FolderKey, wxString(folder));
    parts.settings.GetAdmin().Flush();

    // The dialog is closed by now, but the object still exists and keeps its check marks.
    const std::vector<VSdmiExportPart> exported = GetCheckedSdmiParts(dialog);
    // The lambda limits the life of the progress window: it is destroyed on return, before
    // ShowOutcome opens its message.
    const VRideBatch failed = [&]
    {
        const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Экспорт в ЕКАСУИ СДМИ", false));
        // One step per ride and part: 4 rides with 3 checked parts give a range of 0 to 12.
        progress->SetRange(0, static_cast<unsigned>(exported.size() * rides.size()));
        return ExportRidesToSdmi(rides, folder, exported, dialog.IsEncryptionChecked(), *progress, &parts.window);
    }();
    ShowOutcome(failed, rides.size(), &parts.window);
}

// "Экспорт в ЕКАСУИ СДМИ" over the selected ride files of the active layout: the parts and the encryption from the
// export dialog, the folder of the packets (remembered in the settings), then every ride and part under one
// progress window, and a closing message that says whether all, some or none of the rides were exported and which
// failed.

#include "admin/mainframe/VAdminMainFrame.h"

#include <memory>

#include <wx/dirdlg.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>

#include "admin/commands/SdmiExport.h"
#include "admin/dialogs/VSDMI_ExportDialog.h"
#include "admin/mainframe/VAdminSettings.h"
#include "baselib/progress/VProgressInterface.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/sdmi/VSDMI_Processor.h"

namespace
{
constexpr const wchar_t* FolderKey = L"SDMI_ExportFolder";

// The closing message: whether all, some or none of the rides were exported, with the rides that failed.
void ShowOutcome(const VRideBatch& failed, std::size_t rides, wxWindow* parent)
{
    const wxString summary = failed.GetFailedCount() == 0 ? wxString() : L"\n" + wxString(failed.Summary());
    if (failed.GetFailedCount() == rides)
        VMessageBox(wxString::FromUTF8("Экспорт не выполнен") + summary, L" ", wxOK | wxICON_WARNING, parent);
    else if (failed.GetFailedCount() > 0)
        VMessageBox(wxString::FromUTF8("Экспорт выполнен, но не для всех файлов") + summary, L" ",
                    wxOK | wxICON_WARNING, parent);
    else
        VMessageBox(wxString::FromUTF8("Экспорт завершен"), L" ", wxOK | wxICON_INFORMATION, parent);
}
} // namespace

void VAdminMainFrame::OnExportSdmi(wxCommandEvent&)
{
    UpdateSelection();
    std::vector<std::wstring> rides;
    for (const VFileName& file : GetSelectedFilePaths())
        rides.push_back(file.GetFullName());

    VSDMI_ExportDialog dialog(this, &rides);
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (dialog.IsNothingChecked())
    {
        VMessageBox(wxString::FromUTF8("Необходимо выбрать типы экспортируемых данных."), wxMessageBoxCaptionStr, wxOK,
                    this);
        return;
    }
    if (dialog.IsEncryptionChecked() && !VSDMI_Processor::IsEncryptionSupported())
    {
        VMessageBox(wxString(VSDMI_Processor::NoEncryptionText), wxMessageBoxCaptionStr, wxOK | wxICON_ERROR, this);
        return;
    }
    wxDirDialog chooser(this, wxString::FromUTF8("Выберите папку"), GetSettings().GetAdmin().Read(FolderKey, wxEmptyString));
    if (chooser.ShowModal() != wxID_OK)
        return;
    const std::wstring folder = chooser.GetPath().ToStdWstring();
    GetSettings().GetAdmin().Write(FolderKey, wxString(folder));
    GetSettings().GetAdmin().Flush();

    const std::vector<VSdmiExportPart> parts = GetCheckedSdmiParts(dialog);
    const VRideBatch failed = [&]
    {
        const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Экспорт в ЕКАСУИ СДМИ", false));
        progress->SetRange(0, static_cast<unsigned>(parts.size() * rides.size()));
        return ExportRidesToSdmi(rides, folder, parts, dialog.IsEncryptionChecked(), *progress, this);
    }();
    ShowOutcome(failed, rides.size(), this);
}

/*
 * Opens one options dialog for four option sets. Each handler passes its set and title to
 * EditOptions, which keeps the options watcher suspended while the dialog is open.
 */
#include "admin/commands/VAdminSettingsCommands.h"

#include <wx/frame.h>

#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "uilib/dialogs/VOptionsDialog.h"

void VAdminSettingsCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(68, *this, &VAdminSettingsCommands::OnCalcOptions);
    registry.Add(86, *this, &VAdminSettingsCommands::OnDetectOptions);
    registry.Add(120, *this, &VAdminSettingsCommands::OnReportOptions);
    registry.Add(121, *this, &VAdminSettingsCommands::OnExportOptions);
}

void VAdminSettingsCommands::EditOptions(VOptionSet& options, const std::wstring& title)
{
    // The dialog writes the file itself, and the window must not read it back while the dialog is open.
    parts.services.WithoutOptionsWatcher(
        [&]
        {
            // Created inside the callback, so the dialog is also destroyed before
            // WithoutOptionsWatcher returns. Its answer is ignored, as there is nothing left to do
            // here after either button.
            VOptionsDialog dialog(&parts.window, title, options);
            dialog.ShowModal();
        });
}

void VAdminSettingsCommands::OnCalcOptions(wxCommandEvent&)
{
    // Instance() hands over the program's shared option set by reference, not a copy made for the
    // dialog.
    EditOptions(VCalcOptions::Instance(), L"Настройка методов расчета");
}

void VAdminSettingsCommands::OnDetectOptions(wxCommandEvent&)
{
    EditOptions(VDetectOptions::Instance(), L"Настройка расшифровки");
}

void VAdminSettingsCommands::OnExportOptions(wxCommandEvent&)
{
    EditOptions(VExportOptions::Instance(), L"Настройка экспорта в ЕКАСУИ");
}

void VAdminSettingsCommands::OnReportOptions(wxCommandEvent&)
{
    EditOptions(VBuildReportOptions::Instance(), L"Настройка отчетных форм");
}

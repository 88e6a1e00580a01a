/*
 * Hands three menu commands on to the functions that do the work, with the main window as the
 * parent of what they show. The two commands that read the database go through ShowingErrors, and
 * the options dialog goes through EditUnwatched.
 */
#include "brenk/ui/VBrenkReportCommands.h"

#include "brenk/maintenance/ReportFormsExport.h"
#include "brenk/ui/VBrenkSession.h"
#include "brenk/ui/VBrenkSettings.h"
#include "calclib/options/VBuildReportOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/dialogs/VOptionsDialog.h"

VBrenkReportCommands::VBrenkReportCommands(wxWindow& parent, const VBrenkSession& session, VBrenkSettings& settings)
    : parent(parent), session(session), settings(settings)
{
}

void VBrenkReportCommands::OnExportXml(wxCommandEvent&)
{
    ShowingErrors(&parent, [this] { ExportThroughTemplates(&parent, session.GetDatabase()); });
}

void VBrenkReportCommands::OnReportForms(wxCommandEvent&)
{
    ShowingErrors(&parent, [this] { BuildDatabaseReportForms(&parent, session.GetDatabase()); });
}

void VBrenkReportCommands::OnReportFormSettings(wxCommandEvent&)
{
    // The dialog is modal, so the edit lasts until it closes. The watcher is handed back to the
    // window only then, even when the dialog throws.
    settings.EditUnwatched(
        [this]
        {
            VOptionsDialog dialog(&parent, L"Настройка отчетных форм", VBuildReportOptions::Instance());
            dialog.ShowModal();
        });
}

/*
 * Builds files from report templates that the user selects, either as a data export in XML or as
 * report forms over the whole database. Both commands take the templates from a selection dialog,
 * ask for a target folder and hand the list to BuildEach with a function that builds one template.
 * BuildEach supplies the preview and progress windows and separates a cancel, which ends the run,
 * from an error, which costs one template. The export returns to its dialog after a finished run,
 * while the report command runs once.
 */
#include "brenk/maintenance/ReportFormsExport.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/VPreviewDialog.h"
#include "uilib/database/VQueryResultsDialog.h"
#include "uilib/reports/VReportView.h"

#include <boost/make_shared.hpp>

#include <functional>
#include <string>
#include <vector>

namespace
{
// The file formats of VXMLReportBuilder::BuildReportFile: as the report options say, or always XML.
constexpr int OptionsFormat = 1;
constexpr int XmlFormat = 2;

// Every main way with the range of its latest distance period and the absolute coordinates of both ends.
constexpr const wchar_t* AllWaySectionsSql =
    L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, s.end_m "
    L"as end_m, cast(sa.abscoord as integer) as start_abs,  cast(ea.abscoord as integer) as end_abs  from "
    L"GET_WAY_COORD_DATE_PERIOD s inner join ADM_WAY w on w.id=s.ADM_WAY_ID inner join ADM_DIRECTION d on "
    L"d.id=w.ADM_DIRECTION_ID left join get_abscoord_fast(s.ADM_WAY_ID, s.start_km, s.start_m, s.end_date) sa on "
    L"1=1 left join get_abscoord_fast(s.ADM_WAY_ID, s.end_km, s.end_m, s.end_date) ea on 1=1 where s.end_date = "
    L"(select max(p.end_date) from TPL_DIST_SECTION_PERIOD p where p.adm_way_id=w.id) order by d.code, w.code";

// Builds every template in turn with the row preview over the parent; a template that fails is shown and the next
// one follows. False after a cancel by the user (logged), which ends the templates.
bool BuildEach(wxWindow* parent, const std::vector<boost::shared_ptr<VXMLReportBuilder>>& templates,
               const std::wstring& progressTitle,
               const std::function<void(VXMLReportBuilder&, VProgressWindow&)>& build)
{
    for (const boost::shared_ptr<VXMLReportBuilder>& builder : templates)
    {
        // The preview is lent for one build. Both ways out of the loop body, the cancel and the
        // normal end, clear it again.
        builder->SetPreview(boost::make_shared<VPreviewDialog>(parent));
        try
        {
            // Lives inside the try block, so the progress window is gone before a handler logs or
            // shows anything.
            VProgressWindow progress(1, progressTitle, true, parent);
            build(*builder, progress);
        }
        catch (const VUserException& cancel)
        {
            // A cancel must be caught ahead of the general handler, or it would be shown as an
            // error and the next template would start.
            WriteLog(LogLevelInfo, cancel.what());
            builder->ClearPreview();
            return false;
        }
        catch (...)
        {
            // Must be called within the handler, where the exception is still current. Control
            // then goes on to the next template.
            ShowCurrentError(parent);
        }
        builder->ClearPreview();
    }
    // Tells that the user did not cancel, not that every template succeeded; an empty list gives
    // true as well.
    return true;
}

// The fixed parameters of a report form over the whole database, given before each build: a build uses up the
// values it was given.
void SetWholeDatabaseParameters(VXMLReportBuilder& builder)
{
    builder.SetParameterValue(L"PART_NUMBER", L"");
    builder.SetSqlFragment(L"SQL_WAY_SECTIONS", AllWaySectionsSql);
    builder.SetParameterValue(L"WAY_SECTIONS_DESCRIPTION", L"БД");
    // The smallest and the largest date leave the period open at both ends, so no record is
    // excluded by its date.
    builder.SetParameterValue(L"START_DATE", VDateTime::MinValue().FormatIsoDate());
    builder.SetParameterValue(L"END_DATE", VDateTime::MaxValue().FormatIsoDate());
}
} // namespace

void ExportThroughTemplates(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database)
{
    const VDirectory& folders = VDirectory::Instance();
    VReportSelectDialog dialog(parent, L"Экспорт", folders.GetProgramExportDir().GetFullName(),
                               folders.GetExportDir().GetFullName(), database, L"", false);
    // The dialog comes back after each batch, so several exports can follow one another until it
    // is left without OK.
    while (dialog.ShowModal() == wxID_OK)
    {
        // Without a folder the loop returns to the dialog, so the user can choose again or leave.
        const std::wstring folder = GetDocumentsFolder(parent);
        if (folder.empty())
            continue;
        // The format is fixed to XML here, whatever the report options say.
        const bool finished = BuildEach(parent, dialog.GetSelection(), L"Экспорт данных",
                                        [&](VXMLReportBuilder& builder, VProgressWindow& progress)
                                        { builder.BuildReportFile(folder, L"", database, &progress, XmlFormat); });
        // A cancel during a build ends the whole command and does not bring the dialog back.
        if (!finished)
            return;
    }
}

void BuildDatabaseReportForms(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database)
{
    const VDirectory& folders = VDirectory::Instance();
    VReportSelectDialog dialog(parent, L"Отчеты", folders.GetProgramTemplateDir().GetFullName(),
                               folders.GetTemplateDir().GetFullName(), database, L"database", true);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::wstring folder = GetDocumentsFolder(parent);
    if (folder.empty())
        return;
    // The result is not needed: nothing follows the builds, whether they finished or were
    // cancelled.
    BuildEach(parent, dialog.GetSelection(), L"Формирование отчета",
              [&](VXMLReportBuilder& builder, VProgressWindow& progress)
              {
                  SetWholeDatabaseParameters(builder);
                  // When the build throws, the opening below is skipped and BuildEach shows the
                  // error.
                  const std::wstring path = builder.BuildReportFile(
                      folder, VBuildReportOptions::Instance().GetOpenCommand(), database, &progress, OptionsFormat);
                  // The option decides between an outside program and the built-in view, while the
                  // command that is run comes from the builder. The view is opened with Show,
                  // which does not wait, so several reports can stay open side by side.
                  if (!VBuildReportOptions::Instance().GetOpenCommand().empty())
                      OpenDocumentWithCommand(builder.GetOpenCommand(), path);
                  else
                      (new VReportView(parent, wxString(L"file://" + path), wxString(builder.GetName())))->Show();
              });
}

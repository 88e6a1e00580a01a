// The report forms and the exports over the rides selected in the main database list: the templates chosen in the
// report selection dialog get the rides and the track section as parameters, are built with the database and are
// delivered: a report opened or shown, an export written and uploaded, whole or one document per kilometre.

#include "admin/mainframe/VAdminReportCommands.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/VPreviewDialog.h"
#include "uilib/database/VQueryResultsDialog.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/net/ExportUpload.h"
#include "uilib/reports/ReportSelectionParameters.h"
#include "uilib/reports/VReportPreview.h"
#include "uilib/reports/VReportView.h"
#include "uilib/trees/VDirectionTree.h"

#include <boost/make_shared.hpp>

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include <functional>

namespace
{
// What distinguishes the three commands up to the building of a template.
struct VTemplateCommand
{
    const wchar_t* title;
    const VFileName& programFolder;
    const VFileName& userFolder;
    const wchar_t* section;
    bool sign;
    const wchar_t* checkedKey;
    // Exports end at the user's cancel themselves; a report lets it leave the command.
    bool exports;
};

using VTemplateRun = std::function<void(VXMLReportBuilder& builder, const std::wstring& folder)>;

// The selection dialog, the output folder and each chosen template in turn; the user's choices are written back
// after the last template.
void RunTemplates(wxWindow* frame, const VTemplateCommand& command, const boost::shared_ptr<VIBDatabase>& database,
                  wxFileConfig& settings, wxFileConfig& parameterValues,
                  const std::function<std::wstring(wxWindow*)>& askFolder, const VTemplateRun& run)
{
    VReportSelectDialog dialog(frame, command.title, command.programFolder.GetFullName(),
                               command.userFolder.GetFullName(), database, command.section, command.sign);
    wxString checked;
    if (settings.Read(command.checkedKey, &checked))
        dialog.SelectReport(checked.ToStdWstring());
    dialog.LoadParameters(parameterValues);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::wstring folder = askFolder(frame);
    if (folder.empty())
        return;
    for (const boost::shared_ptr<VXMLReportBuilder>& builder : dialog.GetSelection())
    {
        try
        {
            // A failed template is told and the next one runs.
            ShowingErrors(frame, [&] { run(*builder, folder); });
        }
        catch (const VUserException& cancel)
        {
            if (!command.exports)
                throw;
            GetProgramLog().Write(VLogRecord(cancel.what(), LogLevelInfo));
            return;
        }
    }
    settings.Write(command.checkedKey, wxString(dialog.GetSession()));
    settings.Flush();
    dialog.SaveParameters(parameterValues);
    parameterValues.Flush();
}

// The rides of the main database list's stored selection, by their ids.
std::vector<std::int64_t> SelectedRideIds(const VTrailListCtrl& rides)
{
    std::vector<std::int64_t> ids;
    for (const auto& ride : rides.GetSelected().GetItems())
        ids.push_back(ride->Id);
    return ids;
}

// The builder asks the user through the preview while it builds; the preview's parent is the frame.
void InstallPreview(VXMLReportBuilder& builder, wxWindow* frame)
{
    builder.SetPreview(boost::make_shared<VPreviewDialog>(frame));
}

std::wstring OutputPath(const VXMLReportBuilder& builder)
{
    return VFileName(builder.GetOutFolder(), builder.GetOutFile()).GetFullName();
}

// Replaces the file whole; std::runtime_error naming the file and why it was not written.
void WriteDocument(const std::wstring& path, const std::string& text)
{
    std::wstring reason;
    if (!ReplaceFileContents(platform::ToPath(path), text, &reason))
        throw std::runtime_error(WStringToUtf8(reason));
}

// The export's HTML shown before the upload; true when the user lets it go on (also without a preview).
bool ConfirmUpload(wxWindow* frame, VXMLReportBuilder& builder, const std::string& document)
{
    if (VExportOptions::Instance().GetVar(L"UPLOAD_PREVIEW").GetValue() == L"Нет")
        return true;
    const std::string html = builder.PreviewHtml(document);
    if (html.empty())
        return true;
    wxMemoryInputStream stream(html.data(), html.size());
    VReportPreview preview(frame, stream, wxString(builder.GetName()));
    return preview.ShowModal() == wxID_OK;
}

void Upload(const VXMLReportBuilder& builder, const std::wstring& path, VUploadMessages messages)
{
    SendExportFile(path, builder.GetHttpAddress(), builder.GetFtpAddress(), builder.GetFtpDirectory(),
                   builder.GetFtpUser(), builder.GetFtpPassword(), messages);
}

std::vector<VKilometrePart> ReadKilometreParts(VIBDatabase& database, const std::vector<std::int64_t>& ids)
{
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    const VIBTransactionGuard exit(database, transaction);
    VIBDataHandlerParameter rows;
    database.ExecuteQueryW(transaction, KilometrePartsSql(ids), rows);
    std::vector<VKilometrePart> parts;
    for (size_t row = 0; row < rows.GetRowCount(); ++row)
        parts.push_back({ReadInt(rows, row, 0), ReadDouble(rows, row, 1), ReadDouble(rows, row, 2)});
    return parts;
}
} // namespace

VAdminReportCommands::VAdminReportCommands(wxWindow& frame, const boost::shared_ptr<VIBDatabase>& database,
                                           const VReportSettings& settings, const VTrailListCtrl& rides,
                                           const VDirectionTree& directions, std::function<void()> updateSelection)
    : frame(frame), database(database), settings(settings), rides(rides), directions(directions),
      updateSelection(std::move(updateSelection))
{
}

void VAdminReportCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(VAdminCommandIds::IdReportForms, [this](wxCommandEvent&) { ReportForms(); });
    registry.Add(VAdminCommandIds::IdExportEkasui, [this](wxCommandEvent&) { ExportEkasui(); });
    registry.Add(VAdminCommandIds::IdExportEkasuiByKm, [this](wxCommandEvent&) { ExportEkasuiByKm(); });
}

void VAdminReportCommands::ReportForms()
{
    const VDirectory& folders = VDirectory::Instance();
    const VTemplateCommand command{
        L"Отчеты", folders.GetProgramTemplateDir(), folders.GetTemplateDir(), L"main", true, L"CheckedTemplates",
        false};
    bool selectionTaken = false;
    RunTemplates(&frame, command, database, settings.admin, settings.reportParameters, GetDocumentsFolder,
                 [this, &selectionTaken](VXMLReportBuilder& builder, const std::wstring& folder)
                 {
                     if (!selectionTaken)
                         updateSelection();
                     selectionTaken = true;
                     InstallPreview(builder, &frame);
                     VProgressWindow progress(1, L"Формирование отчета", true, &frame);
                     ApplyReportParameters(builder,
                                           ReportFormParameters(SelectedRideIds(rides), directions.GetWaySectionsSql(),
                                                                directions.GetDescription()));
                     const std::wstring openCommand = VBuildReportOptions::Instance().GetOpenCommand();
                     const std::wstring path = builder.BuildReportFile(folder, openCommand, database, &progress, 1);
                     if (!openCommand.empty())
                         OpenDocumentWithCommand(builder.GetOpenCommand(), path);
                     else
                         (new VReportView(&frame, wxString(L"file://" + path), wxString(builder.GetName())))->Show();
                 });
}

void VAdminReportCommands::ExportEkasui()
{
    const VDirectory& folders = VDirectory::Instance();
    const VTemplateCommand command{
        L"Экспорт", folders.GetProgramExportDir(), folders.GetExportDir(), L"export", false, L"CheckedExports", true};
    RunTemplates(&frame, command, database, settings.admin, settings.exportParameters, GetExportFolder,
                 [this](VXMLReportBuilder& builder, const std::wstring& folder)
                 {
                     updateSelection();
                     InstallPreview(builder, &frame);
                     VProgressWindow progress(1, L"Формирование отчета", true, &frame);
                     ApplyReportParameters(builder,
                                           ExportParameters(SelectedRideIds(rides), directions.GetDescription(),
                                                            VExportOptions::Instance()));
                     builder.SetBareChartData(true);
                     const std::string document = builder.BuildReport(folder, L"", database, &progress);
                     const std::wstring path = OutputPath(builder);
                     WriteDocument(path, document);
                     if (CheckExportFileSize(path) && ConfirmUpload(&frame, builder, document))
                         Upload(builder, path, VUploadMessages::Show);
                 });
}

void VAdminReportCommands::ExportEkasuiByKm()
{
    const VDirectory& folders = VDirectory::Instance();
    const VTemplateCommand command{
        L"Экспорт", folders.GetProgramExportDir(), folders.GetExportDir(), L"export", false, L"CheckedExports", true};
    RunTemplates(&frame, command, database, settings.admin, settings.exportParameters, GetExportFolder,
                 [this](VXMLReportBuilder& builder, const std::wstring& folder)
                 {
                     updateSelection();
                     InstallPreview(builder, &frame);
                     VProgressWindow progress(1, L"Формирование отчета", true, &frame);
                     const std::vector<std::int64_t> ids = SelectedRideIds(rides);
                     const std::vector<VKilometrePart> parts = ReadKilometreParts(*database, ids);
                     for (size_t part = 0; part < parts.size(); ++part)
                     {
                         ApplyReportParameters(builder,
                                               KilometreExportParameters(ids, directions.GetDescription(), part,
                                                                         parts[part], VExportOptions::Instance()));
                         builder.SetBareChartData(true);
                         const std::wstring path = builder.BuildReportFile(folder, L"", database, &progress, 0);
                         // Only the first kilometre part can ask the user for previews.
                         builder.ClearPreview();
                         Upload(builder, path, VUploadMessages::Hide);
                     }
                 });
}

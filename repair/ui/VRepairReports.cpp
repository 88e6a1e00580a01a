/*
 * Carries out the commands that turn the selected repair into output: its project page, report
 * forms, graphs, the SDMI export and the XML export. Each handler asks for what it needs through a
 * dialog, gives up quietly when that is cancelled, and then builds. Both template commands go
 * through BuildEach, which keeps one failing template from stopping the rest. Errors of the longer
 * steps are caught and shown by ShowingErrors, whose result tells some handlers whether to go on.
 * The choices of templates and folder are kept in the settings file between uses.
 */
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <wx/dirdlg.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/tagtree/HtmlPage.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VRepairProject.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "repair/ui/RepairEstimateRides.h"
#include "repair/ui/VRepairReports.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/UiInterfaceDialogs.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/VPreviewDialog.h"
#include "uilib/database/VQueryResultsDialog.h"
#include "uilib/dialogs/VGraphSelectDialog.h"
#include "uilib/dialogs/VSaveTableDialog.h"
#include "uilib/drawing/VDrawingFrame.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListFiles.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/reports/ReportSelectionParameters.h"
#include "uilib/reports/VReportView.h"
#include "uilib/sdmi/VSDMI_Processor.h"

namespace
{
// Keys in the settings file: renaming one loses the choice the user has stored under it.
constexpr const wchar_t* CheckedTemplatesKey = L"CheckedTemplatesRepair";
constexpr const wchar_t* SdmiFolderKey = L"SDMI_ExportFolder";

void ShowError(const wchar_t* text, wxWindow* parent)
{
    wxMessageBox(text, L"Ошибка", wxOK | wxCENTRE, parent);
}

// "repair_", direction, "_", way, "_id" and the id: the name the project page is proposed under.
std::wstring ProjectReportName(const VRepairProject& project)
{
    // With direction "12", way "1" and id 57 this gives "repair_12_1_id57".
    return L"repair_" + project.dirCode + L"_" + project.wayCode + L"_id" + std::to_wstring(project.id);
}

// The project with its lists as far as they load: a project that is not there, or whose passport is not, leaves
// what was read (the page then shows that much), and the reason goes to the log.
VRepairProject LoadProject(VIBDatabase& database, std::int32_t id)
{
    // The id is set first, so the project carries it even when nothing else could be read.
    VRepairProject project(id);
    VAprinfo aprinfo;
    ShowingErrors(nullptr,
                  [&]
                  {
                      std::wstring reason;
                      // The order matters: the passport is looked up by the end date, which is
                      // known only once the header is loaded. A failed header therefore skips the
                      // passport, and only the first reason is logged.
                      if (!project.LoadHeader(database))
                          reason = project.message;
                      else if (!aprinfo.ApplyRepairProject(database, project, project.endDate))
                          reason = aprinfo.message;
                      if (!reason.empty())
                          WriteLog(LogLevelWarn,
                                   L"Проект ремонта " + std::to_wstring(id) + L" загружен не полностью: " + reason);
                  });
    return project;
}

// The whole page as UTF-8, written beside the file and put in its place; false, with the file and why in reason,
// when it cannot be.
bool WritePage(const std::wstring& path, const std::wstring& page, std::wstring& reason)
{
    return ReplaceFileContents(platform::ToPath(path), WStringToUtf8(page), &reason);
}

// The parameters every report form of the repair gets; a fresh record (id -1) gives empty codes.
VReportParameters RepairFormParameters(const VRepairDescription& repair)
{
    // The dates run from the smallest to the largest value, so the period excludes nothing.
    // Direction "12" and way "1" make a description that starts with "12-1 ", followed by the
    // formatted section.
    return {
        {L"PART_NUMBER", L""},
        {L"REPAIR_ID", std::to_wstring(repair.Id)},
        {L"WAY_SECTIONS_DESCRIPTION",
         (boost::wformat(L"%1%-%2% %3%") % repair.DirCode % repair.WayCode % FormatWaySection(repair.Section)).str()},
        {L"START_DATE", VDateTime::MinValue().FormatIsoDate()},
        {L"END_DATE", VDateTime::MaxValue().FormatIsoDate()},
    };
}

// One template after the other; a template that fails is shown and the next one follows, a cancel by the user
// (VUserException) is logged and ends them all. False after a cancel.
bool BuildEach(wxWindow* frame, const std::vector<boost::shared_ptr<VXMLReportBuilder>>& templates,
               const std::function<void(VXMLReportBuilder&)>& build)
{
    for (const boost::shared_ptr<VXMLReportBuilder>& builder : templates)
    {
        // The try stands outside ShowingErrors: other errors are dealt with inside it and the loop
        // goes on, while a cancel has to pass through it to reach the handler below and end the
        // loop.
        try
        {
            // Set before the build starts, with a new preview dialog for each template.
            builder->SetPreview(boost::make_shared<VPreviewDialog>(frame));
            ShowingErrors(frame, [&] { build(*builder); });
        }
        catch (const VUserException& cancel)
        {
            WriteLog(LogLevelInfo, cancel.what());
            return false;
        }
    }
    // True says only that the user did not cancel: templates may have failed on the way, and an
    // empty list gives true as well.
    return true;
}

// The full paths of every row of the list whose file name is the name, as it stands.
std::vector<std::wstring> RowsNamed(const VFileListCtrl& list, const std::wstring& name)
{
    // Files of one name can lie in several folders, so there may be more than one path. The
    // comparison is exact, letter case included, and an empty result means that no shown row
    // matches.
    std::vector<std::wstring> paths;
    for (const auto& ride : list.GetShown().GetItems())
        if (ride->GetName() == name)
            paths.push_back(ride->GetFullName());
    return paths;
}

// Why the ride holds no estimate document of the repair; empty when it holds one. The export parts only warn of
// its absence and write packets without the repair, so the ride is refused before them.
std::wstring MissingRepairEstimate(const std::wstring& ride)
{
    // Loading is tried only on a file that opened; the text returned is the data set's own last
    // error.
    const auto data = std::make_shared<VDataSet>();
    if (!data->OpenWithLosses(ride, VFileOpenMode::Read) || !data->Load(PRM_REPAIR_ESTIMATION))
        return data->GetLastError();
    return std::wstring();
}

// The repair parts of the SDMI export for one ride, with a box that says how it went. A ride that does not load
// or holds no estimate is shown with its texts; a failed part is shown as an error and never as done.
void ExportRepairToSdmi(const std::wstring& ride, const std::wstring& folder, wxWindow* parent)
{
    // Declared outside the try, which guards the construction alone: the export below needs the
    // processor after it.
    std::unique_ptr<VSDMI_Processor> processor;
    try
    {
        processor = std::make_unique<VSDMI_Processor>(ride, folder);
    }
    catch (const VSimpleException& error)
    {
        // This exception carries its own title and details, so both go into the box.
        VMessageBox(wxString(error.GetDetails()), wxString(error.what()), wxICON_ERROR, parent);
        return;
    }
    catch (const std::exception& error)
    {
        // The user sees a general text; the exact one goes to the debug log.
        VMessageBox(L"СДМИ: Неизвестная ошибка", wxMessageBoxCaptionStr, wxOK | wxCENTRE, parent);
        VLogStream(LogLevelDebug) << L"SDMI: unknown_constructor_error: " << StringToWString(error.what());
        return;
    }
    // Checked before either export part runs, so that a refused ride has nothing exported.
    if (const std::wstring missing = MissingRepairEstimate(ride); !missing.empty())
    {
        VMessageBox(wxString(missing), L"Ошибка загрузки ФПО", wxOK | wxICON_ERROR, parent);
        return;
    }
    // If the first part throws, the second does not run. ShowingErrors has then already told the
    // user, so the function leaves without a further box.
    const bool exported = ShowingErrors(parent,
                                        [&]
                                        {
                                            processor->ExportGrkFpo();
                                            processor->ExportCurvesFpo();
                                        });
    if (!exported)
        return;
    // A ZIP file that could not be created is reported as a status and not as an exception, so it
    // has to be asked for before the export is called complete.
    if (processor->HasStatus(VSDMI_Processor::STATUS_ZIP_NOT_CREATED))
        VMessageBox(wxString::Format(L"Экспорт файла %s не выполнен: не удалось создать ZIP-файл!", wxString(ride)),
                    wxMessageBoxCaptionStr, wxOK | wxCENTRE, parent);
    else
        VMessageBox(L"Экспорт завершен.", wxMessageBoxCaptionStr, wxOK | wxCENTRE, parent);
}
} // namespace

// The window, the lists and both configurations are held by reference and must outlive this
// object; the database is shared.
VRepairReports::VRepairReports(wxWindow& frame, boost::shared_ptr<VIBDatabase> database, VRepairListCtrl& repairs,
                               VFileListCtrl& ridesAfter, wxFileConfig& settings, wxFileConfig& reportParameters)
    : frame(frame), database(std::move(database)), repairs(repairs), ridesAfter(ridesAfter), settings(settings),
      reportParameters(reportParameters)
{
}

void VRepairReports::OnRepairProjectReport(wxCommandEvent&)
{
    const auto repair = repairs.GetSelected();
    std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Загрузка информации о ремонте", false));
    // May be only partly loaded; the page is offered all the same, with what was read.
    const VRepairProject project = LoadProject(*database, repair->Id);
    progress->Step(0);
    VSaveTableDialog dialog(&frame, VSaveTableDialog::KIND_FILE, ProjectReportName(project), L"project.html", database);
    progress->Step(0);
    if (dialog.ShowModal() == wxID_OK)
    {
        std::wstring reason;
        const bool written = WritePage(dialog.GetFileName(), project.ToHtml(VHtmlFrame::Page), reason);
        // An empty text reports success; otherwise it is the message with the reason from
        // WritePage.
        dialog.ReportResult(written ? std::wstring() : L"Не удалось открыть для записи файл отчета: " + reason);
    }
}

void VRepairReports::OnReportForms(wxCommandEvent&)
{
    const VDirectory& folders = VDirectory::Instance();
    VReportSelectDialog dialog(&frame, L"Отчеты", folders.GetProgramTemplateDir().GetFullName(),
                               folders.GetTemplateDir().GetFullName(), database, L"repair", true);
    wxString checked;
    // Without a stored choice, as on the first use, the dialog opens with no template selected
    // from here.
    if (settings.Read(CheckedTemplatesKey, &checked))
        dialog.SelectReport(checked.ToStdWstring());
    dialog.LoadParameters(reportParameters);
    if (dialog.ShowModal() == wxID_OK)
    {
        const std::wstring folder = GetDocumentsFolder(&frame);
        // Without a folder nothing is built, and the choices made in the dialog are not stored
        // either.
        if (folder.empty())
            return;
        // Taken once before the loop, so all the chosen templates get the same repair.
        const VReportParameters parameters = RepairFormParameters(*repairs.GetSelected());
        const bool finished = BuildEach(
            &frame, dialog.GetSelection(),
            [&](VXMLReportBuilder& builder)
            {
                VProgressWindow progress(1, L"Формирование отчета", true, &frame);
                ApplyReportParameters(builder, parameters);
                // The option decides how the result is shown: when it is not empty, the file is
                // opened with the builder's own command; when it is empty, the page appears in a
                // report window of the program.
                const std::wstring openCommand = VBuildReportOptions::Instance().GetOpenCommand();
                const std::wstring path = builder.BuildReportFile(folder, openCommand, database, &progress, 1);
                if (!openCommand.empty())
                    OpenDocumentWithCommand(builder.GetOpenCommand(), path);
                else
                    (new VReportView(&frame, wxString(L"file://" + path), wxString(builder.GetName())))->Show();
            });
        // A cancelled build leaves the stored templates and parameters as they were.
        if (!finished)
            return;
    }
    // Also reached when the dialog was closed without OK: its session and parameters are stored
    // then too.
    settings.Write(CheckedTemplatesKey, wxString(dialog.GetSession()));
    // wxFileConfig keeps changes in memory until it is flushed or destroyed; flushing puts them on
    // disk at once.
    settings.Flush();
    dialog.SaveParameters(reportParameters);
    reportParameters.Flush();
}

void VRepairReports::OnShowGraphs(wxCommandEvent&)
{
    // Has to come before GetSelected, which is read from the stored selection.
    ridesAfter.StoreSelection();
    if (ridesAfter.GetSelected().GetItems().empty())
    {
        ShowError(L"Выделите файл после ремонта", &frame);
        return;
    }
    // Build takes a list, but only the first selected ride goes into it: with three rides
    // selected, the other two are ignored.
    const std::vector<VFileName> rides{*ridesAfter.GetSelected().GetItems().front()};
    VGraphSelectDialog chooser(&frame, VDirectory::Instance().GetProgramGraphicsDir().GetFullName(), L"repair", L"",
                               L"");
    if (chooser.ShowModal() != wxID_OK)
        return;
    const std::shared_ptr<VParameterDrawing> drawing = chooser.GetSelectedGraph();
    const auto repair = repairs.GetSelected();
    // An id of -1 marks a record that is no stored repair, so there is nothing to draw the graphs
    // for.
    if (repair->Id == -1)
    {
        ShowError(L"Должен быть выделен ремонт", &frame);
        return;
    }
    auto* window = new VDrawingFrame(&frame, wxID_ANY, L"Графики параметров");
    // Done before Build, so that the drawing already has its interfaces to the window while it is
    // built.
    InstallUiInterfaces(drawing, window);
    const bool built = ShowingErrors(&frame,
                                     [&]
                                     {
                                         // Must precede Build: for repair 57, "%REPAIR_ID%" in the
                                         // graph's description stands for "57".
                                         drawing->AddSubstitution(L"%REPAIR_ID%", std::to_wstring(repair->Id));
                                         VWayDescriptor way;
                                         way.directionCode = repair->DirCode;
                                         way.wayCode = repair->WayCode;
                                         way.section = repair->Section;
                                         way.repairId = repair->Id;
                                         way.isRepair = true;
                                         drawing->Build(rides, database, way);
                                     });
    if (!built)
    {
        // The window was created but never shown, so it has to be closed here; true means that the
        // close cannot be vetoed.
        window->Close(true);
        return;
    }
    // The window gets the drawing only once it is fully built, and is shown last.
    window->SetDrawing(drawing);
    window->Show();
}

void VRepairReports::OnExportSdmi(wxCommandEvent&)
{
    std::vector<std::wstring> names;
    if (!ShowingErrors(&frame, [&] { names = GetEstimateRideNames(*database, repairs.GetSelected()->Id); }))
        return;
    // The second name is used below, so a list of one is as useless here as an empty one.
    if (names.size() < 2)
    {
        ShowError(L"Не удалось получить список проездов, по которым оценен ремонт", &frame);
        return;
    }
    // Index 1 is the ride looked for among those after the repair: from {"a", "b"} it is "b". Only
    // rows the list shows at the moment are searched.
    const std::vector<std::wstring> paths = RowsNamed(ridesAfter, names[1]);
    if (paths.empty())
    {
        ShowError(L"Не найден файл, по которому производилась оценка ремонта", &frame);
        return;
    }
    // Starts in the folder of the last export; an empty path when none is stored.
    wxDirDialog chooser(&frame, L"Выберите папку", settings.Read(SdmiFolderKey, wxEmptyString));
    if (chooser.ShowModal() != wxID_OK)
        return;
    const std::wstring folder = chooser.GetPath().ToStdWstring();
    // Stored before the export, so the folder is remembered even if a ride fails.
    settings.Write(SdmiFolderKey, wxString(folder));
    settings.Flush();
    // Every file of that name is exported and gets its own result box; a failure of one does not
    // keep the next from being tried.
    for (const std::wstring& path : paths)
        ExportRepairToSdmi(path, folder, &frame);
}

void VRepairReports::OnExportXml(wxCommandEvent&)
{
    const VDirectory& folders = VDirectory::Instance();
    VReportSelectDialog dialog(&frame, L"Экспорт", folders.GetProgramExportDir().GetFullName(),
                               folders.GetExportDir().GetFullName(), database, L"", false);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::wstring folder = GetDocumentsFolder(&frame);
    // An empty folder name ends the command before any template is run.
    if (folder.empty())
        return;
    // The result is not needed: nothing is stored afterwards, so a cancel and a normal end are
    // alike here.
    BuildEach(&frame, dialog.GetSelection(),
              [&](VXMLReportBuilder& builder)
              {
                  VProgressWindow progress(1, L"Экспорт данных", true, &frame);
                  // The open command is empty, and the path returned is not used: the file is
                  // written to the folder without being opened from here. Unlike the report forms,
                  // the builder gets no parameters of the selected repair.
                  builder.BuildReportFile(folder, L"", database, &progress, 2);
              });
}

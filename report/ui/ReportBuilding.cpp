/*
 * Turns the selection of the main window into template parameters and builds the chosen templates
 * with them in turn. BuildReports settles the folder and checks the selection once through
 * SelectionParameters; BuildOne then gives the same parameters to each builder, has the document
 * written and opens it. An error in one template is shown and the loop goes on, while a
 * VUserException ends it.
 */
#include "report/ui/ReportBuilding.h"

#include <filesystem>
#include <system_error>

#include <boost/make_shared.hpp>

#include <wx/msgdlg.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/VPreviewDialog.h"
#include "uilib/reports/VReportView.h"

namespace
{
std::wstring IsoDate(const wxDateTime& date)
{
    return date.FormatISODate().ToStdWstring();
}

// Every ride of the database, or the selected ones by their ids.
std::wstring TrailsSql(const std::vector<std::int64_t>& rides)
{
    // An empty list stands for all rides, not for none, so it gets the query without a condition.
    return rides.empty() ? L"select id from msr_trail" : SelectedTrailsSql(rides);
}

VReportParameters MainWayParameters(const VReportSelection& selection)
{
    const bool repairs = selection.page == VSelectionPage::Repairs;
    // The last value of an entry is true for the two parameters that hold SQL and false for plain
    // values.
    VReportParameters parameters{
        {L"PART_NUMBER", L"", false},
        {L"SQL_WAY_SECTIONS", selection.sectionsSql, true},
        {L"WAY_SECTIONS_DESCRIPTION", repairs ? L"Ремонт - " : selection.sectionsDescription, false},
        {L"SQL_TRAILS", TrailsSql(selection.rides), true},
        {L"START_DATE", StartDateParameter(selection), false},
        {L"END_DATE", EndDateParameter(selection), false},
    };
    // Other pages get no REPAIR_ID at all. SelectionParameters has already refused -1, so the
    // number here is that of a selected repair.
    if (repairs)
        parameters.push_back({L"REPAIR_ID", std::to_wstring(selection.repairId), false});
    return parameters;
}

// One template: its parameters, its document in the folder, shown. The builder reads in a read-only transaction of
// its own.
void BuildOne(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, VXMLReportBuilder& builder,
              const VReportParameters& parameters, const std::wstring& folder, VProgressWindow& progress)
{
    ApplyReportParameters(builder, parameters);
    // Read again for each template, so a command changed in the options counts from the next
    // document on. Empty means the built-in report view.
    const std::wstring openCommand = VBuildReportOptions::Instance().GetOpenCommand();
    const std::wstring path = builder.BuildReportFile(folder, openCommand, database, &progress, 1);
    if (!openCommand.empty())
        OpenDocumentWithCommand(builder.GetOpenCommand(), path);
    else
        (new VReportView(parent, wxString(L"file://" + path), wxString(builder.GetName())))->Show();
}
} // namespace

std::wstring StartDateParameter(const VReportSelection& selection)
{
    return selection.period ? IsoDate(selection.period->first) : VDateTime::MinValue().FormatIsoDate();
}

std::wstring EndDateParameter(const VReportSelection& selection)
{
    // The end is the first day outside the period: 1 to 31 March gives 1 April, so a comparison
    // with "less than" keeps the whole last day.
    return selection.period ? IsoDate(selection.period->second + wxDateSpan::Day())
                            : VDateTime::MaxValue().FormatIsoDate();
}

VReportParameters SelectionParameters(const VReportSelection& selection, std::wstring& error)
{
    // Callers tell a refusal by this text and not by an empty result, because mode None gives no
    // parameters and no error either.
    error.clear();
    switch (selection.mode)
    {
    case VReportMode::MainWays:
        if (selection.page == VSelectionPage::Repairs && selection.repairId == -1)
        {
            error = L"Должен быть выделен ремонт";
            return {};
        }
        return MainWayParameters(selection);
    case VReportMode::StationWays:
        // Must come before the fields are read: stationRide is optional and may hold nothing.
        if (!selection.stationRide)
        {
            error = L"Должен быть выделен проезд по станции";
            return {};
        }
        return {{L"st_name", selection.stationRide->stationName, false},
                {L"park_name", selection.stationRide->parkName, false},
                {L"way_name", selection.stationRide->wayName, false}};
    case VReportMode::None:
        break;
    }
    return {};
}

void BuildReports(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                  const VReportSelection& selection,
                  const std::vector<boost::shared_ptr<VXMLReportBuilder>>& templates)
{
    const std::wstring folder = GetDocumentsFolder(parent);
    if (folder.empty())
        return;
    // This overload reports through the error code instead of throwing, and a folder that already
    // exists is no error.
    std::error_code created;
    std::filesystem::create_directories(platform::ToPath(folder), created);
    if (templates.empty())
        return;
    // The selection is checked before any template gets a value: a refused build leaves none behind.
    std::wstring refused;
    const VReportParameters parameters = SelectionParameters(selection, refused);
    if (!refused.empty())
    {
        VMessageBox(refused, L"Ошибка", wxOK, parent);
        return;
    }
    // Created only after the early returns, so a refused or empty build shows no progress window.
    // All templates share it.
    VProgressWindow progress(1, L"Построение отчета", true, parent);
    for (const boost::shared_ptr<VXMLReportBuilder>& builder : templates)
    {
        builder->SetPreview(boost::make_shared<VPreviewDialog>(parent));
        try
        {
            BuildOne(parent, database, *builder, parameters, folder, progress);
        }
        catch (const VUserException& cancel)
        {
            // A cancel needs its own handler ahead of the general one, which would show it as an
            // error and go on with the next template.
            WriteLog(LogLevelInfo, cancel.what());
            // The return skips the call at the end of the loop body, so the preview is taken off
            // here as well.
            builder->ClearPreview();
            return;
        }
        catch (...)
        {
            try
            {
                // Gets no exception passed, so it has to be called while the handler is active.
                // Whatever comes out of it is answered by the plain message below.
                ShowCurrentError(parent);
            }
            catch (...)
            {
                VMessageBox(L"Неизвестное исключение", L"Ошибка", wxOK | wxICON_ERROR, parent);
            }
        }
        // Reached after a success and after an error that was shown.
        builder->ClearPreview();
    }
}

/*
 * Builds the way selects and runs the chosen report templates over them. RunAprinfoCheck lets the
 * user pick templates and then a folder, has MainWaySectionsSql or RouteWaySectionsSql write the
 * select that fits the kind of way, and hands it to BuildCheck, which puts it into one template,
 * builds the document and opens it. The selects are plain SQL text, so codes must pass through
 * Literal and metres through Metres before they are joined in. An empty select means that there is
 * nothing to check, and the template is passed over.
 */
#include "kesp/ui/KespAprinfoCheck.h"

#include <cmath>
#include <memory>

#include <boost/algorithm/string/replace.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "dblib/dblib/VIBDatabase.h"
#include "grlib/elements/RenderReportChart.h"
#include "kesp/acquisition/VKespRideDescr.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/VPreviewDialog.h"
#include "uilib/database/VQueryResultsDialog.h"

namespace
{
// Doubles each apostrophe, so that one inside a code does not end the literal early: A'B becomes
// 'A''B', and an empty text becomes ''.
std::wstring Literal(const std::wstring& text)
{
    return L"'" + boost::replace_all_copy(text, L"'", L"''") + L"'";
}

// The metres of a point cut towards zero.
long long Metres(float m)
{
    // 345.9 gives 345 and -0.5 gives 0. Rounding instead would turn 999.6 into 1000, a metre value
    // of the next kilometre.
    return static_cast<long long>(std::trunc(m));
}

// The condition that picks the way: by its key, else by its codes.
std::wstring WayCondition(const VDirWay& way, const wchar_t* wayTable, const wchar_t* directionTable)
{
    // Key 0 counts as known; only a negative one falls back to the codes. The table names are
    // parameters because the two selects name their tables differently, and the names passed must
    // be those of the select the condition is added to.
    if (way.wayId >= 0)
        return std::wstring(wayTable) + L".id = " + std::to_wstring(way.wayId);
    // A way code is looked up together with its direction code, so the select must have the
    // direction table joined.
    return std::wstring(wayTable) + L".code = " + Literal(way.wayNumber) + L" and " + directionTable + L".code = " +
           Literal(way.directionCode);
}

std::wstring DateText(int year, int month, int day)
{
    // Zero-padded, year first: 1970, 1, 1 gives 1970-01-01.
    return boost::str(boost::wformat(L"%04i-%02i-%02i") % year % month % day);
}

// One template built into the folder and opened; false when the user stopped the check.
bool BuildCheck(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                const boost::shared_ptr<VXMLReportBuilder>& report, const std::wstring& sections,
                const std::wstring& folder)
{
    // The preview window is set for this run only: both ways out below call ClearPreview, and a
    // new way out has to do the same.
    report->SetPreview(boost::make_shared<VPreviewDialog>(parent));
    report->SetChartRenderer(RenderReportChart);
    const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Формирование отчета", true));
    progress->SetMessage(0, L"Формирование отчета");
    try
    {
        // These values are the same for every template; only the sections differ. The ride has no
        // trail or period of its own here, so all trails are selected and the dates span
        // 1970-01-01 to 9999-12-31.
        report->SetParameterValue(L"PART_NUMBER", L"");
        report->SetSqlFragment(L"SQL_WAY_SECTIONS", sections);
        report->SetParameterValue(L"WAY_SECTIONS_DESCRIPTION", L"РВ");
        report->SetSqlFragment(L"SQL_TRAILS", L"select id from msr_trail");
        report->SetParameterValue(L"START_DATE", DateText(1970, 1, 1));
        report->SetParameterValue(L"END_DATE", DateText(9999, 12, 31));
        const std::wstring path = report->BuildReportFile(folder, VBuildReportOptions::Instance().GetOpenCommand(),
                                                          database, progress.get(), 1);
        OpenDocumentWithCommand(report->GetOpenCommand(), path);
    }
    catch (const VUserException& stop)
    {
        // A VUserException is taken as the user's stop: it is logged as information without an
        // error box, and false ends the loop over the templates. This handler must stay ahead of
        // the general one, which would show the stop as an error and go on.
        WriteLog(LogLevelInfo, stop.what());
        report->ClearPreview();
        return false;
    }
    catch (...)
    {
        // Logged and shown; the next template is built all the same.
        ShowCurrentError(parent);
    }
    // Reached after a built document and after a shown error alike, so true means "go on", not
    // "built".
    report->ClearPreview();
    return true;
}
} // namespace

std::wstring MainWaySectionsSql(const VRideSection& section)
{
    // The direction code is required even when the way has a key, and both ends of the section
    // must be set; otherwise the text is empty and the caller reports that no way is chosen.
    if (!section.dirWay || section.dirWay->directionCode.empty() || !section.start || !section.end)
        return {};
    const VWayCoord& start = section.start->position;
    const VWayCoord& end = section.end->position;
    const auto abs = [](const VWayCoord& point)
    {
        // A scalar subselect tied to the outer row through a_w.id, so the alias must match the one
        // in the from clause. For 12 km 345.7 m it calls get_abscoord_fast(a_w.id, 12, 345,
        // CURRENT_DATE).
        return L"cast((select ABSCOORD from get_abscoord_fast(a_w.id, " + std::to_wstring(point.km) + L", " +
               std::to_wstring(Metres(point.m)) + L", CURRENT_DATE)) as integer)";
    };
    return L"select a_w.id as adm_way_id, " + std::to_wstring(start.km) + L" as start_km, " +
           std::to_wstring(Metres(start.m)) + L" as start_m, " + std::to_wstring(end.km) + L" as end_km, " +
           std::to_wstring(Metres(end.m)) + L" as end_m, " + abs(start) + L" as start_abs, " + abs(end) +
           L" as end_abs from ADM_WAY a_w inner join ADM_DIRECTION a_d on a_d.id = a_w.adm_direction_id where " +
           WayCondition(*section.dirWay, L"a_w", L"a_d");
}

std::wstring RouteWaySectionsSql(const VTrackObjects& objects)
{
    std::wstring text;
    for (const DirWayEntry& entry : objects)
    {
        // Entries without a way add nothing; a list made up of such entries gives an empty text.
        if (!entry.way)
            continue;
        const VDirWay& way = *entry.way;
        const VWayCoord& start = way.wayRange.start;
        const VWayCoord& end = way.wayRange.end;
        const auto abs = [](const VWayCoord& point)
        {
            // Refers to ADM_WAY by its full name, since the route select gives its tables no
            // aliases.
            return L"(select abscoord from get_abscoord_fast(ADM_WAY.id, " + std::to_wstring(point.km) + L", " +
                   std::to_wstring(Metres(point.m)) + L", current_date))";
        };
        // Tested on the text rather than on the position, so that skipped entries at the front
        // leave no leading "union ". As a plain union it also merges identical rows: a way listed
        // twice with the same range comes out once.
        if (!text.empty())
            text += L"union ";
        // Every select must give the same columns in the same order for the union to hold, and the
        // space at its end keeps it apart from the next "union ".
        text += L"select ADM_DIRECTION.code as direction_code, ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, " +
                std::to_wstring(start.km) + L" as start_km, " + std::to_wstring(Metres(start.m)) + L" as start_m, " +
                std::to_wstring(end.km) + L" as end_km, " + std::to_wstring(Metres(end.m)) + L" as end_m, " +
                abs(start) + L" as start_abs, " + abs(end) +
                L" as end_abs from ADM_WAY inner join ADM_DIRECTION on ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id "
                L"where " +
                WayCondition(way, L"ADM_WAY", L"ADM_DIRECTION") + L" ";
    }
    return text;
}

void RunAprinfoCheck(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, const VKespRideDescr& descr,
                     const VRideSection& working, const VTrackObjects& objects)
{
    // Checked before the dialog opens, because the dialog and every report work on this database.
    // The exception goes to the caller.
    if (!database || !database->IsConnected())
        throw VSimpleException(L"Отсутствует соединение с базой данных", L"", L"kespstartride", __LINE__);
    VReportSelectDialog select(parent, wxString::FromUTF8("Проверка априорных данных"),
                               wxString(VDirectory::Instance().GetProgramTemplateDir().GetFullName()),
                               wxString(VDirectory::Instance().GetTemplateDir().GetFullName()), database, "kesp", true);
    if (select.ShowModal() != wxID_OK)
        return;
    // Asked for once, after the templates are chosen; an empty folder ends the check without a
    // message.
    const std::wstring folder = GetDocumentsFolder(parent);
    if (folder.empty())
        return;
    for (const boost::shared_ptr<VXMLReportBuilder>& report : select.GetSelection())
    {
        std::wstring sections;
        // Kind 0 is a main way and kind 1 a route. Any other kind leaves the text empty, so its
        // templates are skipped silently, as they are for a route without ways.
        if (descr.wayKind == 0)
        {
            sections = MainWaySectionsSql(working);
            if (sections.empty())
                VMessageBox(wxString::FromUTF8("Выберите направление и путь"), wxString::FromUTF8("Ошибка"),
                            wxOK | wxICON_ERROR, parent);
        }
        else if (descr.wayKind == 1)
            sections = RouteWaySectionsSql(objects);
        if (sections.empty())
            continue;
        if (!BuildCheck(parent, database, report, sections, folder))
            return;
    }
}

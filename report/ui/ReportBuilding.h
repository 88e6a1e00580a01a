#pragma once

// The build of report forms over the selection of the main window: the selection turned into the parameters of
// the templates, and each template built into the documents folder in a transaction of its own, then opened.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <wx/datetime.h>

#include "uilib/reports/ReportSelectionParameters.h"

class VIBDatabase;
class VXMLReportBuilder;
class wxWindow;

// Which rides the window shows: rides of main ways or station rides; None sets no parameter.
enum class VReportMode
{
    None,
    MainWays,
    StationWays,
};

// The selection page of the main ways.
enum class VSelectionPage
{
    Directions,
    Roads,
    Repairs,
    Routes,
};

// The station ride the station parameters are taken from.
struct VStationRideSelection
{
    std::wstring stationName;
    std::wstring parkName;
    std::wstring wayName;
};

// What the main window has selected when a build starts.
struct VReportSelection
{
    VReportMode mode = VReportMode::None;
    VSelectionPage page = VSelectionPage::Directions;
    // The SQL of the way sections of the page (on "Ремонты" the repair list's section SQL) and its description
    // (not used on "Ремонты").
    std::wstring sectionsSql;
    std::wstring sectionsDescription;
    // The ids in msr_trail of the rides selected in the shown ride list; empty for all rides (none selected, or
    // the list hidden).
    std::vector<std::int64_t> rides;
    // The period from its first to its last day, both included; none for no limit.
    std::optional<std::pair<wxDateTime, wxDateTime>> period;
    // The repair selected on "Ремонты"; -1 for none.
    std::int32_t repairId = -1;
    // The first selected station ride, in the station mode.
    std::optional<VStationRideSelection> stationRide;
};

// The ISO dates the templates get for the period: its first day and the day after its last; without a period
// the bounds of all date ranges of the suite.
std::wstring StartDateParameter(const VReportSelection& selection);
std::wstring EndDateParameter(const VReportSelection& selection);

// The parameters of the selection, or the message that refuses it ("Должен быть выделен ремонт", "Должен быть
// выделен проезд по станции") in error.
VReportParameters SelectionParameters(const VReportSelection& selection, std::wstring& error);

// "Построить отчет" / "Построить выбранные отчеты": asks for the documents folder (nothing happens when there is
// none), refuses a selection that lacks its repair or station ride with its message, then builds the templates
// one after the other, each with the parameters of the selection given afresh and read in a read-only transaction of
// its own (the builder's), and opens each document with the template's open command or shows it in a report view. A
// template that fails is shown, its transaction rolled back, and the next one follows; a cancel by the user is logged
// and ends them.
void BuildReports(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                  const VReportSelection& selection,
                  const std::vector<boost::shared_ptr<VXMLReportBuilder>>& templates);

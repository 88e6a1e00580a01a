#pragma once

// The parameters that the report and export commands hand to every template they run: the selected rides and the
// track sections to report. The rides enter the templates' SQL by their ids in msr_trail, never by their names, so
// no text of a ride file or of the database reaches a statement.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VOptionSet;
class VXMLReportBuilder;

struct VReportParameter
{
    std::wstring name;
    std::wstring value;
    // An SQL text the program made: it enters the templates' statements as it stands, not as a literal.
    bool fragment = false;

    bool operator==(const VReportParameter&) const = default;
};

using VReportParameters = std::vector<VReportParameter>;

// One kilometre of the way of a ride: its number and its absolute start and end.
struct VKilometrePart
{
    std::int32_t km = 0;
    double startAbs = 0;
    double endAbs = 0;
};

// The query of the column id of msr_trail for the rides of the ids; with no id it gives no row.
std::wstring SelectedTrailsSql(const std::vector<std::int64_t>& ids);
// The distinct ways of the rides with their extent valid today and its absolute start and end: the columns
// adm_way_id, start_km, start_m, end_km, end_m, start_abs, end_abs; a way the procedures do not answer for still
// gives a row with empty values.
std::wstring ExportWaySectionsSql(const std::vector<std::int64_t>& ids);
// The same seven columns for one kilometre of the ways of the rides.
std::wstring KilometreWaySectionsSql(const std::vector<std::int64_t>& ids, const VKilometrePart& part);
// The kilometres (km, start_abs, end_abs) of the way of the ride today that overlap the ride's absolute range. It
// asks for one ride: the database refuses it for several.
std::wstring KilometrePartsSql(const std::vector<std::int64_t>& ids);

// Report forms: the sections of the direction tree's selection (its own query and description).
VReportParameters ReportFormParameters(const std::vector<std::int64_t>& ids, const std::wstring& waySectionsSql,
                                       const std::wstring& sectionsDescription);
// Exports: the ways of the rides, then every variable of the export options by its key.
VReportParameters ExportParameters(const std::vector<std::int64_t>& ids, const std::wstring& sectionsDescription,
                                   const VOptionSet& exportOptions);
// One part of the export by kilometres: its number from 0 and its kilometre.
VReportParameters KilometreExportParameters(const std::vector<std::int64_t>& ids,
                                            const std::wstring& sectionsDescription, std::size_t partNumber,
                                            const VKilometrePart& part, const VOptionSet& exportOptions);

// Sets the parameters on the builder for its next build.
void ApplyReportParameters(VXMLReportBuilder& builder, const VReportParameters& parameters);

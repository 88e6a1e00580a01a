/*
 * Builds the SQL texts and named values that a report or export runs with, as a plain list that
 * ApplyReportParameters then hands to a builder entry by entry. The query functions all take their
 * rides from one shared condition on the ids, so the rides query and a sections query made here
 * for the same ids pick the same rides. The parameter functions start from one common list and
 * differ in the sections query, the part number and the options appended at the end. Nothing here
 * runs a query or keeps state between calls.
 */
#include "uilib/reports/ReportSelectionParameters.h"

#include "calclib/options/VOptionSet.h"
#include "calclib/reports/VXMLReportBuilder.h"

#include <charconv>

namespace
{
// The separator depends on whether the text is still empty, so none precedes the first id: 3 and 7
// give "3, 7".
std::wstring IdList(const std::vector<std::int64_t>& ids)
{
    std::wstring list;
    for (const std::int64_t id : ids)
        list += (list.empty() ? L"" : L", ") + std::to_wstring(id);
    return list;
}

// The condition on msr_trail t that selects the rides; false without rides.
std::wstring RidesCondition(const std::vector<std::int64_t>& ids)
{
    // SQL takes no empty "in ()" list, so without ids a condition that no row meets stands in its
    // place.
    return ids.empty() ? L"1 = 0" : L"t.id in (" + IdList(ids) + L")";
}

// The shortest text that reads back as the same number, in the notation SQL takes.
std::wstring Number(double value)
{
    // The shortest form of a double fits well within 32 characters. The conversion ignores the
    // locale, so the decimal separator is a point, and it writes no terminating zero, hence the
    // text is cut at the returned end: 1500.5 gives "1500.5".
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::wstring(text, end);
}

// The parameters that every command sets, around the command's own query of the sections.
VReportParameters CommonParameters(const std::vector<std::int64_t>& ids, const std::wstring& partNumber,
                                   const std::wstring& waySectionsSql, const std::wstring& sectionsDescription)
{
    return {
        {L"PART_NUMBER", partNumber, false},
        {L"SQL_WAY_SECTIONS", waySectionsSql, true},
        {L"WAY_SECTIONS_DESCRIPTION", sectionsDescription, false},
        {L"SQL_TRAILS", SelectedTrailsSql(ids), true},
        {L"START_DATE", L"1970-01-01", false},
        {L"END_DATE", L"9999-12-31", false},
    };
}

// The options go in as plain values, not SQL. A key equal to a common name is not merged: both
// entries stay and the option's comes later.
void AddOptions(VReportParameters& parameters, const VOptionSet& options)
{
    for (size_t i = 0; i < options.GetVarCount(); ++i)
        parameters.push_back({options.GetVarAt(i).GetKey(), options.GetVarAt(i).GetValue(), false});
}
} // namespace

std::wstring SelectedTrailsSql(const std::vector<std::int64_t>& ids)
{
    return L"select t.id from msr_trail t where " + RidesCondition(ids);
}

// The first join gives the start and end of the way, and the next two turn each into an absolute
// coordinate, so g has to come before s and e. The condition 1 = 1 keeps the row when a procedure
// returns nothing, and distinct folds several rides of one way into one row.
std::wstring ExportWaySectionsSql(const std::vector<std::int64_t>& ids)
{
    // A selectable procedure whose arguments come from an earlier stream has to stand on the right of a left join.
    return L"select distinct t.adm_way_id, g.start_km, g.start_m, g.end_km, g.end_m, "
           L"cast(s.abscoord as integer) as start_abs, cast(e.abscoord as integer) as end_abs "
           L"from msr_trail t "
           L"left join get_way_coord_dates(t.adm_way_id, current_date, current_date) g on 1 = 1 "
           L"left join get_abscoord_fast(t.adm_way_id, g.start_km, g.start_m, current_date) s on 1 = 1 "
           L"left join get_abscoord_fast(t.adm_way_id, g.end_km, g.end_m, current_date) e on 1 = 1 "
           L"where " +
           RidesCondition(ids);
}

std::wstring KilometreWaySectionsSql(const std::vector<std::int64_t>& ids, const VKilometrePart& part)
{
    // Kilometre 12 gives the section from 12 km 0 m to 13 km 0 m. All columns but the way are
    // constants, so distinct leaves one row for each way.
    return L"select distinct t.adm_way_id, " + std::to_wstring(part.km) + L" as start_km, 0 as start_m, " +
           std::to_wstring(part.km + 1) + L" as end_km, 0 as end_m, " + Number(part.startAbs) + L" as start_abs, " +
           Number(part.endAbs) + L" as end_abs from msr_trail t where " + RidesCondition(ids);
}

std::wstring KilometrePartsSql(const std::vector<std::int64_t>& ids)
{
    // The closing bracket here ends the subquery that each use below opens.
    const std::wstring ride = L" from msr_trail t where " + RidesCondition(ids) + L")";
    // A kilometre stays unless it starts after the ride's end or ends before its start. For a ride
    // from 1500 to 2500 the kilometre 1000 to 2000 stays and 3000 to 4000 goes. Without ids the
    // subqueries are null, the condition is never true and no row comes.
    return L"select k.km, k.start_abs, k.end_abs from get_km_abs((select t.adm_way_id" + ride +
           L", current_date) k where not (k.start_abs > (select t.end_abs" + ride +
           L" or k.end_abs < (select t.start_abs" + ride + L") order by k.km";
}

VReportParameters ReportFormParameters(const std::vector<std::int64_t>& ids, const std::wstring& waySectionsSql,
                                       const std::wstring& sectionsDescription)
{
    return CommonParameters(ids, L"", waySectionsSql, sectionsDescription);
}

VReportParameters ExportParameters(const std::vector<std::int64_t>& ids, const std::wstring& sectionsDescription,
                                   const VOptionSet& exportOptions)
{
    VReportParameters parameters = CommonParameters(ids, L"", ExportWaySectionsSql(ids), sectionsDescription);
    AddOptions(parameters, exportOptions);
    return parameters;
}

VReportParameters KilometreExportParameters(const std::vector<std::int64_t>& ids,
                                            const std::wstring& sectionsDescription, std::size_t partNumber,
                                            const VKilometrePart& part, const VOptionSet& exportOptions)
{
    // The first part is numbered "0", which differs from the empty number of an undivided export.
    VReportParameters parameters =
        CommonParameters(ids, std::to_wstring(partNumber), KilometreWaySectionsSql(ids, part), sectionsDescription);
    AddOptions(parameters, exportOptions);
    return parameters;
}

void ApplyReportParameters(VXMLReportBuilder& builder, const VReportParameters& parameters)
{
    for (const VReportParameter& parameter : parameters)
    {
        // The flag alone decides whether a value becomes part of the statement, so text from
        // outside the program must keep it false.
        if (parameter.fragment)
            builder.SetSqlFragment(parameter.name, parameter.value);
        else
            builder.SetParameterValue(parameter.name, parameter.value);
    }
}

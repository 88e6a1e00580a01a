/*
 * Answers the importers' questions about roads and the direction filter and collects their summary
 * lines. Road ids are kept for the run once found; an importer calls RoadOfFile as it opens its
 * file, and later calls of Road then use that fresh answer. TakesDirection and Takes share one
 * filter rule and differ in what they do with a direction of unknown kind.
 */
#include "brenk/ekasui/VEkasuiEntityContext.h"

#include "brenk/ekasui/EkasuiVersions.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "brenk/passport/VImportRun.h"

void VEkasuiEntityContext::AppendSummary(const std::wstring& line)
{
    summary.Append(line);
}

void VEkasuiEntityContext::AppendSummaryDetail(const std::wstring& line)
{
    summary.AppendDetail(line);
}

std::optional<std::int64_t> VEkasuiEntityContext::Road(VIBTransaction& transaction, const std::wstring& code)
{
    if (const auto known = roads.find(code); known != roads.end())
        return known->second;
    const std::optional<std::int64_t> found = FindEkasuiRoad(database, transaction, code);
    if (found)
        roads.emplace(code, *found);
    return found;
}

std::optional<std::int64_t> VEkasuiEntityContext::RoadOfFile(VIBTransaction& transaction, const std::wstring& code)
{
    // Dropped before the query, so that a road no longer found, or a query that throws, leaves no
    // old id behind for Road.
    roads.erase(code);
    return Road(transaction, code);
}

std::wstring VEkasuiEntityContext::Summary() const
{
    return summary.Text();
}

std::optional<bool> EkasuiFilterTakes(VEkasuiFilter filter, const std::wstring& chosenDirection,
                                      const std::wstring& chosenWay, const std::map<std::wstring, std::int16_t>& kinds,
                                      const std::wstring& direction, const std::wstring& way)
{
    switch (filter)
    {
    case VEkasuiFilter::All:
        return true;
    case VEkasuiFilter::OneWay:
        return direction == chosenDirection && way == chosenWay;
    case VEkasuiFilter::MainOnly:
    case VEkasuiFilter::StationOnly:
        break;
    }
    // Only the two filters by kind get here, so under the others a direction missing from the
    // kinds is never a problem.
    const auto kind = kinds.find(direction);
    if (kind == kinds.end())
        return std::nullopt;
    // Kind 0 passes the first filter and kind 1 the second; a negative kind would pass neither.
    return filter == VEkasuiFilter::MainOnly ? kind->second == 0 : kind->second > 0;
}

std::optional<bool> VEkasuiEntityContext::Takes(const std::wstring& direction, const std::wstring& way) const
{
    return EkasuiFilterTakes(filter, filterDirection, filterWay, directionTypes, direction, way);
}

bool VEkasuiEntityContext::TakesDirection(const std::wstring& direction, const std::wstring& way,
                                          VSrvReporter& reporter) const
{
    // Tests whether there is an answer, not what it is: a direction that the filter leaves out
    // returns false here without a warning.
    if (const auto takes = Takes(direction, way))
        return *takes;
    const std::wstring message = L"Не удалось определить тип направления " + direction + L". Направление не загружено.";
    VLogStream(LogLevelError) << message;
    reporter.Report(VSrvKind::Warning, srv_code::DirectionUnknown, message);
    return false;
}

void VEkasuiEntityContext::StopIfAsked() const
{
    StopImportIfAsked(stop);
}

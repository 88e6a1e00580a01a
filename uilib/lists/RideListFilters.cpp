/*
 * Tests one ride at a time against the selection and keeps no state. MatchesStationPath takes the
 * parts that SplitStationPath returns, so a path split once can serve many rides.
 */
#include "uilib/lists/RideListFilters.h"

#include "uilib/trees/VNamedItemList.h"

bool PassesDateFilter(const VDateTime& rideDate, const wxDateTime& first, const wxDateTime& last, bool useDates)
{
    if (!useDates)
        return true;
    // The month is checked first because the day count is asked for that month; 31 April fails
    // here, April having 30 days.
    if (rideDate.month < 1 || rideDate.month > 12 || rideDate.day < 1 || rideDate.year < 1 ||
        rideDate.day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(rideDate.month - 1), rideDate.year))
        return false;
    const wxDateTime day(static_cast<wxDateTime::wxDateTime_t>(rideDate.day),
                         static_cast<wxDateTime::Month>(rideDate.month - 1), static_cast<int>(rideDate.year));
    // The day stands at midnight without the ride's time, so a first bound later than midnight
    // would shut out its own day.
    return day.IsValid() && !day.IsEarlierThan(first) && !day.IsLaterThan(last);
}

bool SameDirectionKind(int selectionKind, int rideDirType)
{
    return (selectionKind > 0) == (rideDirType > 0);
}

bool MatchesWaySection(const VNamedItem& selected, const std::wstring& dir, const std::wstring& way,
                       const VWaySection& ride)
{
    return dir == selected.name && way == selected.text && VWayCoord::IsNotAfter(ride.start, selected.range.end) &&
           VWayCoord::IsNotAfter(selected.range.start, ride.end);
}

std::vector<std::wstring> SplitStationPath(const std::wstring& path)
{
    // Starting with one part, an empty path gives one empty text, not none.
    std::vector<std::wstring> parts(1);
    for (const wchar_t c : path)
        if (c == L';')
            parts.emplace_back();
        else
            parts.back() += c;
    return parts;
}

bool MatchesStationPath(int depth, const std::vector<std::wstring>& parts, const std::wstring& stCode,
                        const std::wstring& stName, const std::wstring& park, const std::wstring& way)
{
    if (depth == 0)
        return true;
    if (depth < 0 || depth > 3 || parts.size() < static_cast<size_t>(depth))
        return false;
    const std::wstring station = stCode + L" - " + stName;
    const size_t stationPart = static_cast<size_t>(depth) - 1;
    // The station is the last part within the depth: at depth 3 the way is parts[0], the park
    // parts[1] and the station parts[2]; at depth 2 the park is parts[0].
    return parts[stationPart] == station && (depth < 2 || parts[stationPart - 1] == park) &&
           (depth < 3 || parts[0] == way);
}

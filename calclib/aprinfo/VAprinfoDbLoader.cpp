/*
 * Supplies the building blocks for reading passport data from the database: query conditions, a
 * query runner, readers for result fields and texts for coordinates and errors. Query failures are
 * not passed on as exceptions but gathered in the VAprinfo object, while the readers turn fields
 * of a result row into dates, coordinates and control area records. Two further helpers derive
 * approach sections and check a coordinate against the kilometre table.
 */
#include "calclib/aprinfo/VAprinfoDbLoader.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "dblib/dblib/VIBDatabase.h"

#include <charconv>
#include <cmath>
#include <locale>

std::wstring MakePeriodCondition(const std::wstring& alias, const std::wstring& date, std::int64_t wayId)
{
    // Both dates are inclusive, and a negative wayId leaves out the way condition. The outer
    // brackets let the text be joined to other conditions with and or or.
    std::wstring text = L"(";
    if (wayId >= 0)
        text += alias + L".adm_way_id = " + std::to_wstring(wayId) + L" and ";
    text += alias + L".start_date <= '" + date + L"' and " + alias + L".end_date >= '" + date + L"')";
    return text;
}

std::wstring GetDatabaseErrorText(const VIBDatabase& database)
{
    return StringToWString(database.GetErrorText());
}

std::wstring FormatDatabaseError(const std::wstring& statement, const std::wstring& errorText)
{
    return L"Ошибка БД: " + statement + L"\n\n" + errorText;
}

VDateTime ReadDate(const VIBDataHandlerParameter& result, std::size_t row, std::size_t column)
{
    const VIBField& field = result.GetField(row, column);
    // A null field gives a default-constructed date.
    return field.IsNull() ? VDateTime() : VDateTime::FromTm(field.ToDateTime());
}

VWayCoord ReadWayCoord(const VIBDataHandlerParameter& result, std::size_t row, std::size_t kmColumn,
                       std::size_t metreColumn)
{
    return VWayCoord(static_cast<std::int32_t>(result.GetField(row, kmColumn).GetInt()),
                     static_cast<float>(result.GetField(row, metreColumn).GetDouble()));
}

std::vector<VAprinfoIndexRecord> MakeApproachSections(double begin, double end)
{
    const double length = end - begin;
    // Lengths below 25 give no sections, from 25 to below 100 approaches of 200, and from 100
    // approaches of 500. For 1000-1060 the result is 800-1000 and 1060-1260; the stretch itself is
    // not included.
    if (length < 25)
        return {};
    const double approach = length < 100 ? 200 : 500;
    std::vector<VAprinfoIndexRecord> sections(2);
    sections[0].base = begin - approach;
    sections[0].end = begin;
    sections[0].value = 2;
    sections[1].base = end;
    sections[1].end = end + approach;
    sections[1].value = 2;
    return sections;
}

std::wstring FormatWayCoord(const VWayCoord& coord)
{
    // The digits as std::to_wstring writes them, without its formatted output: the passport imports describe every
    // row they write by its coordinates.
    // The kilometre's digits leave the colon its byte.
    char text[32];
    char* end = std::to_chars(text, text + sizeof(text) - 1, coord.km).ptr;
    *end++ = ':';
    // The buffer fits the longest case: 11 characters for the kilometre, the colon, and 20 for a
    // 64-bit metre.
    end = std::to_chars(end, text + sizeof(text), std::lround(coord.m)).ptr;
    return std::wstring(text, end);
}

// After a failure the result is empty, just as when no rows match, so callers must look at
// aprinfo.error to tell the two apart. Messages accumulate over several queries.
VIBDataHandlerParameter RunAprinfoQuery(VAprinfo& aprinfo, VIBDatabase& database, VIBTransaction& transaction,
                                        const std::wstring& statement, const std::vector<VIBField>& params)
{
    VIBDataHandlerParameter result;
    try
    {
        const std::string narrow = WStringToString(statement);
        if (params.empty())
            database.ExecuteQuery(transaction, narrow.c_str(), result);
        else
            database.QueryWithParams(transaction, narrow.c_str(), params, result);
    }
    catch (...)
    {
        aprinfo.message += FormatDatabaseError(statement, GetDatabaseErrorText(database)) + L"\n";
        aprinfo.error = true;
        return VIBDataHandlerParameter();
    }
    return result;
}

std::wstring VAprinfo::ValidateWayCoord(const VWayCoord& coord) const
{
    // A missing kilometre is only logged; the returned text concerns the metre alone.
    if (!IsKmInRange(coord.km))
        VLogStream(LogLevelDebug) << KmPosText(coord) << L": отсутствует километр";
    const VAprinfoKmRecord km = GetKm(coord.km);
    // Both limits are allowed: start 0 and length 1000 accept 0 to 1000. The length may be
    // negative, hence fabs.
    if (coord.m < km.start_m || coord.m > km.start_m + std::fabs(km.len))
        return KmPosText(coord) + L": некорректный метр на км";
    return L"";
}

std::wstring aprinfo_list::GapItemText(const VAprinfo& aprinfo, double from, double to)
{
    return L" " + FormatWayCoord(aprinfo.GetWayCoord(from)) + L"-" + FormatWayCoord(aprinfo.GetWayCoord(to));
}

// The record is a copy, so a caller can reuse its own for other types. A null first value adds
// nothing, while a null second one counts as 0.
void AddControlAreaValues(VAprinfoControlAreaRecord record,
                          std::map<std::int32_t, VAprinfoParameter<VAprinfoControlAreaRecord>>& checkSections,
                          std::int32_t type, const VIBDataHandlerParameter& result, std::size_t row, std::size_t column,
                          std::size_t secondColumn)
{
    const VIBField& value = result.GetField(row, column);
    if (value.IsNull())
        return;
    const VIBField& second = result.GetField(row, secondColumn);
    record.mo = static_cast<float>(value.GetDouble());
    record.sko = second.IsNull() ? 0.0f : static_cast<float>(second.GetDouble());
    // at throws for an unknown type, so the map must already hold an entry for it.
    checkSections.at(type).Add(record);
}

/*
 * Turns the attribute texts of a package row into checked whole numbers, and the row's direction
 * and way codes into a way id. WholeAttribute and KnownWayId report a failure through the run's
 * Reject and return none, so the caller has only to skip the row; WholeAttributes and WholeRange
 * answer from the reader alone and report nothing. Both sides parse with ParseWholeInt32, so that
 * a row counted ahead is judged by the same rule as the row imported.
 */
#include "brenk/gors/package/GorsRowValues.h"

#include "brenk/passport/PassportText.h"

#include <algorithm>

std::wstring RejectedValueText(const std::wstring& label, const std::optional<std::wstring>& value,
                               const std::wstring& directionCode, const std::wstring& wayCode)
{
    // An absent attribute reads as NULL: no value on direction 10, way 2 gives the label, then
    // "NULL Направление-путь: 10 - 2".
    return label + value.value_or(L"NULL") + L" Направление-путь: " + directionCode + L" - " + wayCode;
}

std::optional<std::int32_t> WholeAttribute(VGorsImportRun& run, const std::wstring& attribute,
                                           const std::wstring& label, const std::wstring& directionCode,
                                           const std::wstring& wayCode, int code)
{
    const auto text = run.Attribute(attribute);
    // An absent attribute and a text that is no whole number end in the same rejection; zero and
    // negative numbers pass, since no range is checked here.
    if (text)
        if (const auto number = ParseWholeInt32(*text))
            return number;
    run.Reject(VSrvKind::Error, code, RejectedValueText(label, text, directionCode, wayCode), directionCode, wayCode);
    return std::nullopt;
}

std::vector<VGorsColumn> GorsRangeColumns()
{
    // Callers take the values by position (0 and 1 the start's kilometre and metre, 2 and 3 the
    // end's) into arrays of four, so the order and the number of columns must stay.
    return {{"start_km", L"BEGIN_KM", VGorsValueKind::Integer, IB_PARAM_REQUIRED, L"Ошибочный начальный километр: "},
            {"start_m", L"BEGIN_M", VGorsValueKind::Integer, IB_PARAM_REQUIRED, L"Ошибочный начальный метр: "},
            {"end_km", L"END_KM", VGorsValueKind::Integer, IB_PARAM_REQUIRED, L"Ошибочный конечный километр: "},
            {"end_m", L"END_M", VGorsValueKind::Integer, IB_PARAM_REQUIRED, L"Ошибочный конечный метр: "}};
}

bool WholeAttributes(const VBpdPackageReader& row, const std::vector<std::wstring>& attributes)
{
    // Stops at the first attribute that fails; an empty list passes.
    return std::all_of(attributes.begin(), attributes.end(),
                       [&row](const std::wstring& attribute)
                       {
                           const auto text = row.GetAttribute(attribute);
                           return text && ParseWholeInt32(*text).has_value();
                       });
}

bool WholeRange(const VBpdPackageReader& row)
{
    std::vector<std::wstring> attributes;
    for (const VGorsColumn& column : GorsRangeColumns())
        attributes.push_back(column.attribute);
    return WholeAttributes(row, attributes);
}

std::optional<std::int64_t> KnownWayId(VGorsImportRun& run, const std::wstring& directionCode,
                                       const std::wstring& wayCode)
{
    const auto& ways = run.Context().ways;
    // The key must be spelled as the way table has it, blanks around the hyphen included:
    // direction 10 and way 2 are looked up as "10 - 2".
    const auto way = ways.find(directionCode + L" - " + wayCode);
    if (way != ways.end())
        return way->second;
    run.Reject(VSrvKind::Error, srv_code::WayUnknown,
               L"Не удалось определить ID пути " + wayCode + L" направления " + directionCode, directionCode, wayCode);
    return std::nullopt;
}

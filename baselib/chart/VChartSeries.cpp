/*
 * Builds a chart series from its parts and finds a kind by its text in a small table. The series
 * keeps the text unchecked, so an unknown kind shows only when it is parsed.
 */
#include "baselib/chart/VChartSeries.h"

#include "baselib/strlib/Strings.h"

#include <boost/format.hpp>

#include <array>
#include <cwctype>
#include <stdexcept>
#include <utility>

VChartSeries::VChartSeries(std::wstring query, std::wstring kind, std::wstring legend, std::uint32_t colour,
                           std::uint32_t fillColour)
    : query(std::move(query)), kind(std::move(kind)), legend(std::move(legend)), colour(colour), fillColour(fillColour)
{
}

VChartKind ParseChartKind(const std::wstring& kind)
{
    static const std::array<std::pair<const wchar_t*, VChartKind>, 5> kinds = {{
        {L"BARCHART", VChartKind::BarChart},
        {L"SQUARE", VChartKind::Square},
        {L"XTEXT", VChartKind::XText},
        {L"LINE", VChartKind::Line},
        {L"STICK", VChartKind::Stick},
    }};
    // A copy is folded, so the error can quote the text as given: "barChart" becomes "BARCHART"
    // and matches the first entry.
    std::wstring upper = kind;
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
    for (const auto& [name, value] : kinds)
        if (upper == name)
            return value;
    throw std::runtime_error(WStringToString(boost::str(boost::wformat(L"Тип графика %1% не поддерживается") % kind)));
}

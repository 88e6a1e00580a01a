#pragma once

// One graph of a report chart: the query that gives its points, its kind, its legend and its colours.

#include <cstdint>
#include <string>

// Colours are packed 0xRRGGBBAA: red in the highest byte, alpha in the lowest.
struct VChartSeries
{
    std::wstring query;
    std::wstring kind;
    std::wstring legend; // empty: no legend entry
    std::uint32_t colour;
    std::uint32_t fillColour;

    // The defaults are those of a template "graph" element that gives only its "sql".
    explicit VChartSeries(std::wstring query, std::wstring kind = L"SQUARE", std::wstring legend = std::wstring(),
                          std::uint32_t colour = 0x00FF00FF, std::uint32_t fillColour = 0x00FF0050);
};

// The graph kinds a chart can draw.
enum class VChartKind
{
    BarChart,
    Square,
    XText,
    Line,
    Stick,
};

// The kind named by a series, compared ignoring case ("line", "Line" and "LINE" are one kind). Throws a
// std::runtime_error "Тип графика <kind> не поддерживается" for any other text.
VChartKind ParseChartKind(const std::wstring& kind);

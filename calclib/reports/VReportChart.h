#pragma once

// A chart of a report template as the report builder reads it from a "chart" element and its "graph" children,
// and the renderer that draws it. The renderer belongs to the drawing library, which the builder cannot reach:
// the programs hand it to the builder.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class VIBDatabase;
struct VIBTransaction;

struct VReportChartGraph
{
    std::wstring sql;
    // "BARCHART", "SQUARE", "XTEXT", "LINE" or "STICK".
    std::wstring type = L"SQUARE";
    std::wstring legend;
    // 0xRRGGBBAA.
    std::uint32_t color = 0x00FF00FF;
    std::uint32_t fillColor = 0x00FF0050;
};

struct VReportChart
{
    unsigned width = 800;
    unsigned height = 600;
    std::wstring title;
    // Set only where the element has the attribute; the drawing's own choice otherwise.
    std::optional<bool> showXLines;
    std::optional<bool> showXCoord;
    std::optional<bool> showYLines;
    std::optional<bool> showYCoord;
    // The graphs that have "sql", in document order.
    std::vector<VReportChartGraph> graphs;
};

// The picture bytes of a chart in the MIME type ("image/svg+xml" or "image/png"); its graphs' SQL runs in the
// build's transaction. Empty bytes: the chart leaves nothing in the document.
using VReportChartRenderer = std::function<std::string(const VReportChart& chart, const std::string& mimeType,
                                                       VIBDatabase& database, VIBTransaction& transaction)>;

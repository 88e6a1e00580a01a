/*
 * Copies a report chart's settings and graphs into a database chart, builds it and returns the
 * rendered bytes.
 */
#include "grlib/elements/RenderReportChart.h"

#include <sstream>

#include "grlib/elements/VDBChart.h"

std::string RenderReportChart(const VReportChart& chart, const std::wstring& mimeType,
                              const boost::shared_ptr<VIBDatabase>& database,
                              const std::shared_ptr<VIBTransaction>& transaction)
{
    VDBChart drawing(database, transaction);
    // The four line and coordinate switches are optional; one that is unset is not passed on, so
    // the drawing keeps its own default.
    if (chart.showXLines)
        drawing.SetShowXLines(*chart.showXLines);
    if (chart.showXCoord)
        drawing.SetShowXCoord(*chart.showXCoord);
    if (chart.showYLines)
        drawing.SetShowYLines(*chart.showYLines);
    if (chart.showYCoord)
        drawing.SetShowYCoord(*chart.showYCoord);
    for (const VReportChartGraph& graph : chart.graphs)
        drawing.AddGraph(VDBChartGraph{graph.sql, graph.type, graph.legend, graph.color, graph.fillColor});
    // Settings and graphs must be in place before Build, and Build must come before rendering.
    drawing.Build(chart.title, chart.width, chart.height);
    std::ostringstream stream;
    if (mimeType == MIME_SVG)
        drawing.RenderSVG(stream);
    else
        drawing.RenderPNG(stream);
    return stream.str();
}

#pragma once

// A chart of SQL query results for the reports: a drawing whose graphs take their points from queries on the
// program's database, laid out once by Build (a title band above, a graph area with its frame, grid lines and
// legend) and rendered through the drawing's outputs, usually as a PNG or SVG stream.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VDrawing.h"

class VIBDatabase;
struct VIBTransaction;

struct VDBChartGraph
{
    // The query; its columns, by name, give the points (x, y, size_x, size_y, label, ..., flags).
    std::wstring sql;
    // BARCHART, SQUARE, XTEXT, LINE or STICK, in any letter case.
    std::wstring type;
    // Empty: no legend entry.
    std::wstring legend;
    VColour color = 0;
    VColour fill_color = 0;
};

class VDBChart : public VDrawing
{
public:
    VDBChart(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction);
    ~VDBChart() override;

    // The grid switches; all off until set.
    void SetShowXLines(bool value) { showXLines = value; }
    void SetShowXCoord(bool value) { showXCoord = value; }
    void SetShowYLines(bool value) { showYLines = value; }
    void SetShowYCoord(bool value) { showYCoord = value; }
    void AddGraph(const VDBChartGraph& graph) { graphs.push_back(graph); }

    // Lays the chart out at the size (device units at 96 dpi) and runs every query, once, after the switches and
    // the graphs are set. A graph type outside the five is the runtime error "Тип графика %1% не поддерживается"
    // and a failing query the query provider's error; either leaves the graphs after it unbuilt.
    void Build(const std::wstring& title, double width, double height);

private:
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    std::vector<VDBChartGraph> graphs;
    bool showXLines = false;
    bool showXCoord = false;
    bool showYLines = false;
    bool showYCoord = false;
};

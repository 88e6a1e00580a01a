#pragma once

// The tables of the curve statements that describe the geometry of the curves and straights: the curve table
// of the marking, the model curve table, the junctions of neighbouring curves and the straights.

#include <cstdint>

#include "uilib/htmlexport/CurveExportFrame.h"

class VDataSet;

// The curves of the marking: bounds, limiting marks, geometry, ramps, speeds by train category, wear and the
// estimate; a curve row, a row per circular part and a sub-row per further train category of each.
extern const VCurveTable CURVE_TABLE;
// The model curves: the leading columns of the curve table, then one column per train category of the page in
// each speed group, the deviations from the model and the model's status.
extern const VCurveTable MODEL_CURVE_TABLE;

// The first columns that the curve and the model curve tables share, for element -1 (the curve row, cells as
// literal tags) or circular part element (cells opened by HtmlCellOpen): the plan and level bounds, the four
// limiting marks with the difference of unbalanced acceleration, the course change in degrees. Every cell spans
// span rows.
void WriteCurveLeadCells(VCurvePage& page, const VCurve& curve, std::int64_t element, std::size_t span);
// The header cell that opens the row of circular part element: "R" and its number from 1.
void WritePartHeaderCell(VCurvePage& page, std::int64_t element, std::size_t span);

// The junctions of neighbouring curves: header, one body, a row per pair that admits a junction speed.
void WriteCurveJunctionTable(VCurvePage& page);

// The straights need the plan, the model plan deviations and the straight list rebuilt from the model curves:
// empty when they are there, else the message that ends the statement.
std::wstring PrepareStraights(VDataSet& data);
// The straights of the ride's plan: header and a row per straight that is not empty, in groups.
void WriteStraightTable(VCurvePage& page);

#pragma once

// What the tables of the curve statements get from the page that walks the curves. The statement opens the
// ride, loads the curve list and writes the page head; then it asks the table of the statement's kind for its
// column header once, and for the rows of each curve of the list in turn, between "<tbody>" and "</tbody>".
// A table writes only its header and its rows: the head, the curve bodies, the skipping of curves whose marks
// are not consistent and the page end belong to the walk.
//
//     void WriteFpoHeader(VCurvePage& page) { page.out << L"<thead><tr>" << L'\n' ...; }
//     void WriteFpoRows(VCurvePage& page, const VCurveEntry& entry) { ... entry.curve.GetFpoAreas(page.data) ... }
//     const VCurveTable FPO_TABLE{WriteFpoHeader, WriteFpoRows};  // declared extern in the family's header

#include <cstddef>
#include <vector>

#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/types/VSpeeds.h"

class VCurve;
class VCurveList;
class VDataSet;

// The page as it stands when the first curve is written; it outlives every call of a table.
struct VCurvePage
{
    // The ride's data set: the curve list, the passport (way coordinates) and every loaded parameter.
    VDataSet& data;
    // The page writer, in fixed-point notation; a precision a table sets stays until it is changed.
    VTextFileWriter& out;
    // The curves the page walks (the marking, or the model curves).
    const VCurveList& curves;
    // The train categories that occur in the speeds of any curve of the list, in ascending order of code.
    std::vector<VSpeedCategory> categories;
    // The developer option EXPERIMENTAL_ANP, m/s², read once for the page, on the pages that show the
    // experimental critical speed (0 on the others); it counts when above 0.
    float experimentalAnp = 0;

    bool HasExperimentalAnp() const { return experimentalAnp > 0; }
};

// One curve of the walk.
struct VCurveEntry
{
    const VCurve& curve;
    // Position in the curve list, from 1.
    std::size_t number = 0;
    // Number of circular parts.
    std::size_t radiusCount = 0;
    // A copy of the curve's speeds.
    VSpeeds speeds;
    // Rows each part of the curve takes: the number of speed entries (at least 1) for the curve tables of
    // the marking, 1 for every other table.
    std::size_t rowSpan = 1;
    // Rows the whole curve takes: (circular parts + 1) × rowSpan.
    std::size_t blockSpan = 1;
};

// One table of the curve statements: its column header rows (ending with "</tr></thead>" and a line end) and
// the rows of one curve. A table that leaves some curves out says so in keepCurve, asked before anything of
// the curve is written; null keeps every curve.
struct VCurveTable
{
    void (*writeHeader)(VCurvePage& page) = nullptr;
    void (*writeRows)(VCurvePage& page, const VCurveEntry& entry) = nullptr;
    bool (*keepCurve)(VCurvePage& page, const VCurveEntry& entry) = nullptr;
};

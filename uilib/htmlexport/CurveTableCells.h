#pragma once

// Pieces the curve tables share: the way positions of a curve's ends and of a point of the ride, and a plain data
// cell around one value written with the page's current notation.

#include <iomanip>

#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/VWayCoord.h"

class VCurve;
class VDataSet;

// The way position of an absolute coordinate (m) by the ride's passport.
VWayCoord WayAt(VDataSet& data, double absCoord);
// The way positions of the curve's first and last plan mark.
VWayCoord CurveStartWay(VDataSet& data, const VCurve& curve);
VWayCoord CurveEndWay(VDataSet& data, const VCurve& curve);

// "<td>", the value, "</td>".
template <class T>
VTextFileWriter& WriteCell(VTextFileWriter& out, const T& value)
{
    return out << HtmlTdOpen(L"") << value << HtmlTdClose();
}

// The decimals of every number written from now on (fixed-point notation).
inline VTextFileWriter& SetDecimals(VTextFileWriter& out, int decimals)
{
    return out << std::setprecision(decimals);
}

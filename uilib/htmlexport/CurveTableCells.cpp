#include "uilib/htmlexport/CurveTableCells.h"

#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurve.h"

namespace
{
// Mark kind and bound types of VCurve::GetMarkAbsCoord: the plan marks, the curve's outermost ones.
constexpr int PLAN_MARKS = 0;
constexpr int FIRST_MARK = 0;
constexpr int LAST_MARK = 3;
constexpr std::int64_t WHOLE_CURVE = -1;
} // namespace

VWayCoord WayAt(VDataSet& data, double absCoord)
{
    return data.GetAprinfo().GetWayCoord(absCoord);
}

VWayCoord CurveStartWay(VDataSet& data, const VCurve& curve)
{
    return WayAt(data, curve.GetMarkAbsCoord(data, PLAN_MARKS, FIRST_MARK, WHOLE_CURVE));
}

VWayCoord CurveEndWay(VDataSet& data, const VCurve& curve)
{
    return WayAt(data, curve.GetMarkAbsCoord(data, PLAN_MARKS, LAST_MARK, WHOLE_CURVE));
}

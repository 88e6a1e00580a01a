#pragma once

// The plan of a ride cut into elements: straights, curves (whole, or as transitions and circular parts),
// halves of curves and exits to side tracks. Every point of ABS_COORD lies in at least one element, and
// neighbouring elements share their boundary point. The list is derived (PLAN_ELEM_LIST from the curve
// marking, MODEL_PLAN_ELEM_LIST from the model curves) and never stored.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/types/VRange.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/params/VIndexList.h"

class VAbsCoordData;
class VAprinfo;
class VCurveList;
class VLineMarkList;
class VSidewayList;

enum VPlanElemKind : std::int32_t
{
    PLAN_ELEM_STRAIGHT = 0,
    PLAN_ELEM_INCOMPLETE_STRAIGHT = 1,
    PLAN_ELEM_COMPOUND_STRAIGHT = 2,
    PLAN_ELEM_CURVE = 3,
    PLAN_ELEM_INCOMPLETE_CURVE = 4,
    PLAN_ELEM_SIDEWAY = 5,
    PLAN_ELEM_CIRCULAR = 6,
    PLAN_ELEM_TRANSITION = 7,
};

struct VPlanElement
{
    std::int32_t kind = PLAN_ELEM_STRAIGHT;
    VWaySection section;
    double absStart = 0;
    double absEnd = 0;
    std::uint32_t startIndex = 0;
    std::uint32_t endIndex = 0;
    // Position of the source curve in its list; -1 for straights and sideway entries.
    std::int64_t curveIndex = -1;
};

// "прямая", "кривая", ...; "неизвестный тип" for a kind outside the list.
std::wstring PlanElemKindText(std::int32_t kind);
bool IsCurveKind(std::int32_t kind);
bool IsSideKind(std::int32_t kind);

class VPlanElemList : public VIndexList<VPlanElement>
{
public:
    VPlanElemList() = default;

    // Builds the list unless it is loaded. Curve and sideway lists that are not loaded add nothing. A failed
    // build leaves the elements as they were, with the reason in the status text.
    bool Build(const VCurveList& curves, const VLineMarkList& lineMarks, const VSidewayList& sideways,
               const VAprinfo& aprinfo, const VAbsCoordData& coordinates, bool splitCurves, bool splitStraights);

    // Position of the first element holding x (a shared boundary is found in the earlier one); -1 for none.
    std::int64_t FindIndex(double x) const;
    // Positions of every element holding the point, ascending.
    std::vector<std::uint64_t> FindByDataIndex(std::uint64_t i) const;
    bool IsCurveAt(double x) const;
    bool IsSidewayAt(double x) const;
    bool HasCurveIn(const zel::interval<double>& range) const;
    bool HasSidewayIn(const zel::interval<double>& range) const;

    // Appends the straight elements from point a to point b to the elements: pieces between the line marks
    // strictly inside when splitting (and the mark list is loaded and not empty), else one element, kind 2
    // when a mark lies strictly inside.
    static void AddStraights(std::vector<VPlanElement>& elements, std::uint64_t a, std::uint64_t b,
                             bool splitStraights, const VLineMarkList& lineMarks, const VAprinfo& aprinfo,
                             const VAbsCoordData& coordinates);

private:
    bool Fail(const std::wstring& text);
};

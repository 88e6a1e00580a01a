/*
 * Turns the marks of a curve list into a flat point list sorted by frame and turns graph gestures
 * back into edits of that list. A point holds only the numbers of its curve and mark, so
 * coordinates, values and flags are read from the curves at every call. After curves or marks are
 * added, removed or reordered, those numbers hold again only once RebuildPoints has run. Edits
 * pass the checks for activity and allowed frame before a mark is written, and then tell the data
 * set what to update.
 */
#include "grlib/providers/VCurveMarksData.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <boost/format.hpp>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/profile/NearestPoint.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VCurveRide.h"

namespace
{
// Mark values are stored in single precision.
double ToStoredValue(double y)
{
    // The round trip through float rounds the value: 0.1 becomes about 0.10000000149, the same
    // number that a single precision store gives back.
    return static_cast<double>(static_cast<float>(y));
}

constexpr std::uint64_t FIRST_MARK = 1;
constexpr std::uint64_t INNER_MARK = 2;
constexpr std::uint64_t LAST_MARK = 3;
// Added to the position code for the marks of the active curve.
constexpr std::uint64_t ACTIVE_CURVE = 3;
} // namespace

VCurveMarksData::VCurveMarksData(VDataSetPtr dataSet, std::int32_t side, std::int32_t kind)
    : dataSet(std::move(dataSet)), side(side), kind(kind)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    // Checked before anything is loaded, because kind later selects the curve list in GetCurves
    // without another check.
    if (kind != PRM_CURVE_MARKS && kind != PRM_MODEL_CURVES)
        throw std::runtime_error(WStringToUtf8(
            (boost::wformat(L"Неверный тип данных: %1%. Допустимые типы данных: CURVE_MARKS и MODEL_CURVES") %
             GetParameterCodeName(kind))
                .str()));
    // The placement rules read the side tracks and the line marks besides the curves.
    for (std::int32_t code :
         {std::int32_t{PRM_ABS_COORD}, kind, std::int32_t{PRM_SIDEWAYS}, std::int32_t{PRM_LINE_MARKS}})
        this->dataSet->Load(code);
    SetActive(true);
    // Needs the curve list loaded above; it makes GetCount right before the first drawing.
    RebuildPoints();
}

bool VCurveMarksData::IsLevelSide() const
{
    return side == PRM_LEVEL;
}

int VCurveMarksData::KindFlag() const
{
    return kind == PRM_MODEL_CURVES ? 1 : 0;
}

VCurveList& VCurveMarksData::GetCurves() const
{
    // A const method hands out a list that can be changed: the curves belong to the data set, and
    // the provider's own state is only its points.
    return dataSet->GetCurveList(kind);
}

const std::vector<VCurveMark>& VCurveMarksData::MarksOf(const VCurve& curve) const
{
    return IsLevelSide() ? curve.GetLevelMarks() : curve.GetPlanMarks();
}

const VCurveMark& VCurveMarksData::MarkAt(std::uint64_t index) const
{
    const VMarkPoint& point = points.at(index);
    // Goes from point to curve to mark, so a value changed by MovePoint is seen without a rebuild.
    // The reference leads into the curve's own vector and must not be kept across an edit of its
    // marks.
    return MarksOf(GetCurves().GetItem(point.curve)).at(point.mark);
}

std::uint64_t VCurveMarksData::FrameOf(double x, VClamp clamp) const
{
    return NearestPoint(dataSet->GetAbsCoord(), x, clamp);
}

double VCurveMarksData::GetX(std::uint64_t index) const
{
    return dataSet->GetAbsCoord().GetItem(MarkAt(index).index);
}

double VCurveMarksData::GetY(std::uint64_t index) const
{
    return MarkAt(index).value;
}

std::uint64_t VCurveMarksData::GetFlags(std::uint64_t index) const
{
    const VMarkPoint& point = points.at(index);
    const VCurveList& curves = GetCurves();
    const VCurve& curve = curves.GetItem(point.curve);
    const std::size_t count = MarksOf(curve).size();
    std::uint64_t position = INNER_MARK;
    // Mark 0 is tested first, so the single mark of a curve just begun counts as a first mark and
    // not as a last one.
    if (point.mark == 0)
        position = FIRST_MARK;
    else if (point.mark + 1 >= count)
        position = LAST_MARK;
    if (point.curve == curves.GetActiveIndex())
        position += ACTIVE_CURVE;
    const auto direction = static_cast<std::uint32_t>(static_cast<std::int32_t>(curve.GetSide()));
    // The side goes through an unsigned 32-bit value, which keeps its bits. The last mark of the
    // active curve with side -1 has position 3 + 3 = 6 and gives 0xFFFFFFFF00000006.
    return (static_cast<std::uint64_t>(direction) << 32) | position;
}

double VCurveMarksData::GetMinY() const
{
    // The minimum lies above the maximum of GetMaxY, so merging this range into another by min and
    // max leaves the other one as it was.
    return std::numeric_limits<double>::max();
}

double VCurveMarksData::GetMaxY() const
{
    return std::numeric_limits<double>::lowest();
}

bool VCurveMarksData::IsAllowedFrame(std::uint64_t frame) const
{
    return IsLevelSide() ? dataSet->CanPlaceLevelMark(frame, kind) : dataSet->CanPlacePlanMark(frame, kind);
}

bool VCurveMarksData::IsWithinMarkBounds(const VCurve& curve, std::uint64_t m, std::uint64_t frame) const
{
    // The limits depend on the neighbouring curves, the side tracks and the line marks as well, so
    // the ride is put together from the current lists at each check.
    VCurveRide ride(*dataSet, GetCurves(), dataSet->GetSidewayList(), dataSet->GetLineMarkList());
    const bool level = IsLevelSide();
    const std::size_t count = MarksOf(curve).size();
    const std::uint64_t lower = level ? curve.GetLevelMarkLeftLimit(ride, m) : curve.GetPlanMarkLeftLimit(ride, m);
    const std::uint64_t upper = level ? curve.GetLevelMarkRightLimit(ride, m) : curve.GetPlanMarkRightLimit(ride, m);
    // Beyond an end mark the limit is the last frame that may take a mark: it is within reach.
    const bool aboveLower = m == 0 ? frame >= lower : frame > lower;
    // An inner mark may not land on the frame of a limit. With limits 100 and 200 it can take
    // frames 101 to 199, while the first mark can also take 100 and the last one also 200. A
    // single mark is both first and last and can take either limit.
    const bool belowUpper = m + 1 >= count ? frame <= upper : frame < upper;
    return aboveLower && belowUpper;
}

void VCurveMarksData::AddMark(VCurve& curve, std::uint64_t frame, double value) const
{
    if (IsLevelSide())
        curve.AddLevelMark(frame, value);
    else
        curve.AddPlanMark(frame, value);
}

void VCurveMarksData::MovePoint(std::uint64_t index, double x, double y)
{
    if (!IsActive())
        return;
    const VMarkPoint point = points.at(index);
    VCurveList& curves = GetCurves();
    VCurve& curve = curves.GetItem(point.curve);
    // Clamping brings an x beyond the ride to its end frame, so a drag past the edge is still
    // judged by the checks below.
    const std::uint64_t frame = FrameOf(x, VClamp::On);
    if (frame == BAD_INDEX || !IsAllowedFrame(frame) || !IsWithinMarkBounds(curve, point.mark, frame))
        return;

    // Comes after the checks and before the write: the marks remembered are those before the move,
    // and a refused move remembers nothing.
    curve.RememberMarks();
    const VCurveMark mark{frame, ToStoredValue(y)};
    if (IsLevelSide())
        curve.SetLevelMark(point.mark, mark);
    else
        curve.SetPlanMark(point.mark, mark);
    // An active index at or past the count means that no curve is active. The curve normalised is
    // the active one, which need not be the curve of the moved mark.
    const std::uint64_t active = curves.GetActiveIndex();
    if (active < curves.GetCount())
    {
        // Each normalisation leaves marks that are not a whole curve as they are.
        VCurve& activeCurve = curves.GetItem(active);
        if (IsLevelSide())
            activeCurve.NormalizeLevel();
        else
            activeCurve.NormalizePlanMarks();
    }
    if (IsLevelSide())
    {
        // Only model curves reset the ANP models; for CURVE_MARKS the level difference alone is
        // updated.
        if (kind == PRM_MODEL_CURVES)
            dataSet->ResetAnpModels();
        dataSet->UpdateDiffLevel(KindFlag());
    }
    else
    {
        dataSet->UpdatePlanElemList(frame, KindFlag());
        if (kind == PRM_MODEL_CURVES)
            dataSet->ResetAnpModels();
    }
    // Reached only when a mark was written, since each refusal returns earlier.
    dataSet->MarkChanged(kind);
}

void VCurveMarksData::InsertPoint(std::uint64_t, double x, double y, double, double, const std::wstring&, std::uint64_t)
{
    if (!IsActive())
        return;
    // No clamping: a click beyond the ride's ends inserts nothing.
    const std::uint64_t frame = FrameOf(x, VClamp::Off);
    if (frame == BAD_INDEX)
        return;
    const double value = ToStoredValue(y);
    VCurveList& curves = GetCurves();
    const std::uint64_t active = curves.GetActiveIndex();
    bool added = false;
    // With an active curve the mark joins it; otherwise a new curve is begun. In both cases the
    // frame must be allowed for this side.
    if (active < curves.GetCount())
    {
        VCurve& curve = curves.GetItem(active);
        curve.RememberMarks();
        if (IsAllowedFrame(frame))
        {
            AddMark(curve, frame, value);
            added = true;
        }
    }
    else if (IsAllowedFrame(frame))
    {
        VCurve curve;
        curve.SetModel(kind == PRM_MODEL_CURVES);
        AddMark(curve, frame, value);
        curves.Append(curve);
        curves.loaded = true;
        // Sorting can move the new curve away from the end of the list, so its number is unknown
        // afterwards and the loop below has to search for it.
        curves.SortByPosition();
        // The curve just begun is the one of a single mark; the list keeps an unfinished active curve.
        for (std::uint64_t i = 0; i < curves.GetCount(); ++i)
            if (MarksOf(curves.GetItem(i)).size() == 1)
                curves.SetActiveCurve(i);
        added = true;
    }
    if (added)
    {
        dataSet->MarkChanged(kind);
        if (IsLevelSide())
            dataSet->UpdateDiffLevel(KindFlag());
    }
    // The numbers stored in the points may be out of date after the insertion and the sorting.
    // Runs for a refused frame too.
    RebuildPoints();
}

void VCurveMarksData::DeletePoint(std::uint64_t index)
{
    if (!IsActive())
        return;
    // A copy, so the curve and mark numbers stay valid whatever happens to the point list below.
    const VMarkPoint point = points.at(index);
    VCurveList& curves = GetCurves();
    curves.SetActiveCurve(point.curve);
    // An unfinished curve stays active: the point's own curve is not edited then, and neither is the
    // active one, whose mark of that number the user did not point at.
    if (curves.GetActiveIndex() != point.curve)
        return;
    VCurve& curve = curves.GetItem(point.curve);
    if (IsLevelSide())
    {
        curve.RemoveLevelMark(point.mark);
        dataSet->MarkChanged(kind);
        dataSet->UpdateDiffLevel(KindFlag());
    }
    else
    {
        curve.RememberMarks();
        curve.RemovePlanMark(point.mark);
        dataSet->MarkChanged(kind);
    }
    // Both sides must be empty: a curve that lost its last plan mark but still has level marks
    // stays in the list. DeleteActive removes the right curve because the check above made sure
    // that this one is active. The reference must not be used after it.
    if (curve.GetPlanMarks().empty() && curve.GetLevelMarks().empty())
        curves.DeleteActive();
    RebuildPoints();
    dataSet->MarkChanged(kind);
}

void VCurveMarksData::SelectRange(std::uint64_t first, std::uint64_t)
{
    // An index past the points throws before the active curve is switched. Only the first index
    // counts, as one curve at most is active.
    GetCurves().SetActiveCurve(points.at(first).curve);
}

void VCurveMarksData::ClearSelection()
{
    GetCurves().ReleaseActiveCurve();
}

void VCurveMarksData::RebuildPoints() const
{
    points.clear();
    const VCurveList& curves = GetCurves();
    for (std::uint64_t c = 0; c < curves.GetCount(); ++c)
    {
        // Curves without marks on the shown side give no points, so the curve numbers among the
        // points can have gaps.
        const std::vector<VCurveMark>& marks = MarksOf(curves.GetItem(c));
        for (std::uint64_t m = 0; m < marks.size(); ++m)
            points.push_back({c, m, marks[m].index});
    }
    // A stable sort keeps the order of curve and mark for points on the same frame. The binary
    // searches in GetVisibleRange rely on the ascending frames.
    std::stable_sort(points.begin(), points.end(),
                     [](const VMarkPoint& a, const VMarkPoint& b) { return a.frame < b.frame; });
}

std::vector<std::uint64_t> VCurveMarksData::GetVisibleRange(double left, double, double right, double) const
{
    // Done first, so that edits made elsewhere in the shared list are picked up before frames are
    // compared.
    RebuildPoints();
    if (points.empty())
        return {};
    // The window is narrowed to the x limits before it is turned into frames, so points outside
    // them come in only through the widening below.
    const zel::interval<double>& limits = GetXLimits();
    const std::uint64_t leftFrame = FrameOf(std::max(left, limits.left), VClamp::On);
    const std::uint64_t rightFrame = FrameOf(std::min(right, limits.right), VClamp::On);
    const std::uint64_t last = points.size() - 1;
    const auto firstAt = std::lower_bound(points.begin(), points.end(), leftFrame,
                                          [](const VMarkPoint& p, std::uint64_t f) { return p.frame < f; });
    const auto pastAt = std::upper_bound(points.begin(), points.end(), rightFrame,
                                         [](std::uint64_t f, const VMarkPoint& p) { return f < p.frame; });
    std::uint64_t first = std::min<std::uint64_t>(firstAt - points.begin(), last);
    // The second index is part of the result and names the first point beyond the window, or the
    // last point of all. With frames 10, 20, 30, 40 and a window from 15 to 30, first is 1 and
    // past is 3. Both are capped at the last point, so a window behind all points gives that
    // point.
    std::uint64_t past = std::min<std::uint64_t>(pastAt - points.begin(), last);
    // Whole curves: a curve cut by the window is drawn with all its marks.
    while (first > 0 && points[first - 1].curve == points[first].curve)
        --first;
    while (past < last && points[past + 1].curve == points[past].curve)
        ++past;
    return {first, past};
}

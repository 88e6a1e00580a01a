/*
 * Answers questions about single curves of a ride by passing them on to the curve model, together
 * with the data set where it is needed. The constructor settles which of the two lists is meant,
 * and GetListCode turns that choice into the code by which GetCurveList finds the list. The
 * figures go through GetCurve, so nothing is cached and a change in the list shows at the next
 * call. The code here mainly translates element numbers into span numbers and drops signs.
 */
#include "grlib/providers/VCurvesInfo.h"

#include <cmath>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"

namespace
{
// Mark kinds and bound types of the curve model.
constexpr int PlanMarks = 0;
constexpr int LevelMarks = 1;
constexpr int StartBound = 0;
constexpr int EndBound = 3;
// Passed in place of an element number where the figure is meant for the curve as a whole.
constexpr std::int64_t WholeCurve = -1;
} // namespace

VCurvesInfo::VCurvesInfo(std::shared_ptr<VDataSet> dataSet) : dataSet(std::move(dataSet)), model(false)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    // The result of the load decides the kind for the object's whole life; the marking is loaded
    // only when there are no model curves to show.
    model = this->dataSet->Load(PRM_MODEL_CURVES);
    if (!model)
        this->dataSet->Load(PRM_CURVE_MARKS);
}

VCurvesInfo::VCurvesInfo(std::shared_ptr<VDataSet> dataSet, bool model) : dataSet(std::move(dataSet)), model(model)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    // GetListCode reads the member, which is already set here. The result of the load is not
    // looked at: the kind stays as asked for, with no change to the other list.
    this->dataSet->Load(GetListCode());
}

std::int32_t VCurvesInfo::GetListCode() const
{
    return model ? PRM_MODEL_CURVES : PRM_CURVE_MARKS;
}

VCurveList& VCurvesInfo::GetCurveList() const
{
    // Looked up at each call, so no reference into the data set is held between calls.
    return dataSet->GetCurveList(GetListCode());
}

std::uint64_t VCurvesInfo::GetCount() const
{
    return GetCurveList().GetCount();
}

const VCurve& VCurvesInfo::GetCurve(std::uint64_t i) const
{
    return GetCurveList().GetItem(i);
}

bool VCurvesInfo::IsValid(std::uint64_t i) const
{
    return GetCurve(i).CheckMarksConsistent(false);
}

int VCurvesInfo::GetOrientation(std::uint64_t i) const
{
    return GetCurve(i).GetSide();
}

double VCurvesInfo::GetStart(std::uint64_t i) const
{
    // Start and end are taken from the plan marks; GetLevelStart and GetLevelEnd ask the same of
    // the level marks, and the two pairs can differ.
    return GetCurve(i).GetMarkAbsCoord(*dataSet, PlanMarks, StartBound, WholeCurve);
}

double VCurvesInfo::GetEnd(std::uint64_t i) const
{
    return GetCurve(i).GetMarkAbsCoord(*dataSet, PlanMarks, EndBound, WholeCurve);
}

double VCurvesInfo::GetLevelStart(std::uint64_t i) const
{
    return GetCurve(i).GetMarkAbsCoord(*dataSet, LevelMarks, StartBound, WholeCurve);
}

double VCurvesInfo::GetLevelEnd(std::uint64_t i) const
{
    return GetCurve(i).GetMarkAbsCoord(*dataSet, LevelMarks, EndBound, WholeCurve);
}

double VCurvesInfo::GetElementStart(std::uint64_t i, std::int64_t j) const
{
    // With j = -1 this is the same question as GetStart.
    return GetCurve(i).GetMarkAbsCoord(*dataSet, PlanMarks, StartBound, j);
}

double VCurvesInfo::GetElementEnd(std::uint64_t i, std::int64_t j) const
{
    return GetCurve(i).GetMarkAbsCoord(*dataSet, PlanMarks, EndBound, j);
}

double VCurvesInfo::GetElementStartMetre(std::uint64_t i, std::int64_t j) const
{
    // Only the metre part is returned, so the kilometre is lost. Lengths have to come from the
    // absolute coordinates, as an element can cross a kilometre boundary.
    return dataSet->GetAprinfo().GetWayCoord(GetElementStart(i, j)).m;
}

double VCurvesInfo::GetElementEndMetre(std::uint64_t i, std::int64_t j) const
{
    return dataSet->GetAprinfo().GetWayCoord(GetElementEnd(i, j)).m;
}

double VCurvesInfo::GetAngle(std::uint64_t i, std::int64_t j) const
{
    return GetCurve(i).GetTurnAngle(*dataSet, j);
}

double VCurvesInfo::GetRadius(std::uint64_t i, std::int64_t j) const
{
    // Circular parts are the odd spans: part 0 is span 1, part 1 is span 3. The whole-curve number
    // -1 must not be passed, since the unsigned sum would wrap to the largest index.
    return GetCurve(i).GetSegmentRadius(2 * static_cast<std::size_t>(j) + 1);
}

double VCurvesInfo::GetSpanRadius(std::uint64_t i, std::uint64_t k) const
{
    return GetCurve(i).GetSegmentRadius(k);
}

double VCurvesInfo::GetMeanLevel(std::uint64_t i, std::int64_t j) const
{
    return GetCurve(i).GetMeanLevel(*dataSet, j);
}

double VCurvesInfo::GetEntryLength(std::uint64_t i, std::int64_t j) const
{
    // The spans of element j start at 2j: element 1 has entry span 2, circle span 3 and exit span
    // 4. j must not be negative.
    return GetSpanLength(i, 2 * static_cast<std::uint64_t>(j));
}

double VCurvesInfo::GetCircleLength(std::uint64_t i, std::int64_t j) const
{
    return GetSpanLength(i, 2 * static_cast<std::uint64_t>(j) + 1);
}

double VCurvesInfo::GetExitLength(std::uint64_t i, std::int64_t j) const
{
    // The exit of one element is the entry of the next: the exit of element 0 and the entry of
    // element 1 are both span 2. Adding up all three lengths over the elements would count such a
    // span twice.
    return GetSpanLength(i, 2 * static_cast<std::uint64_t>(j) + 2);
}

double VCurvesInfo::GetSpanLength(std::uint64_t i, std::uint64_t k) const
{
    return GetCurve(i).GetMarkSpan(*dataSet, k);
}

double VCurvesInfo::GetLevelSpanLength(std::uint64_t i, std::uint64_t k) const
{
    // Here k counts the level marks, so the result can differ from GetSpanLength for the same k.
    return GetCurve(i).GetLevelMarkSpan(*dataSet, k);
}

double VCurvesInfo::GetSpanLevel(std::uint64_t i, std::uint64_t k) const
{
    return GetCurve(i).GetMeanLevelOfMarks(k);
}

std::uint64_t VCurvesInfo::GetRadiusCount(std::uint64_t i) const
{
    return GetCurve(i).GetRadiusCount();
}

double VCurvesInfo::GetMaxPlanOffset(std::uint64_t i) const
{
    return GetCurve(i).GetMaxPlanOffset(*dataSet, WholeCurve);
}

std::wstring VCurvesInfo::GetModelText(std::uint64_t i) const
{
    const VCurve& curve = GetCurve(i);
    std::wstring text = curve.GetStatusText();
    // Without a comment the status stands alone, with no empty brackets behind it.
    if (!curve.GetComment().empty())
        text += L" (" + curve.GetComment() + L")";
    return text;
}

const VSpeeds& VCurvesInfo::GetModelSpeeds(std::uint64_t i) const
{
    // The reference leads into the curve in the list; it must not be kept once the list is
    // changed.
    return GetCurve(i).GetSpeeds();
}

std::int32_t VCurvesInfo::GetModelSpeed(std::uint64_t i, VSpeedCategory c) const
{
    return GetCurve(i).GetSpeeds().GetSpeed(c).GetValue();
}

double VCurvesInfo::GetSpanMaxAnp(std::uint64_t i, std::uint64_t k, VSpeedCategory c) const
{
    // The curve gives a signed value; the sign is dropped so that left and right curves compare by
    // size.
    return std::fabs(GetCurve(i).GetModelAnpForCategory(*dataSet, k, c));
}

double VCurvesInfo::GetSpanMaxPsi(std::uint64_t i, std::uint64_t k, VSpeedCategory c) const
{
    return GetCurve(i).GetModelPsiForCategory(*dataSet, k, c);
}

double VCurvesInfo::GetSpanRamp(std::uint64_t i, std::uint64_t k) const
{
    // Rising and falling ramps of the same steepness give the same figure.
    return std::fabs(GetCurve(i).GetLevelMarkSlope(*dataSet, k));
}

std::pair<double, double> VCurvesInfo::GetMarkMismatch(std::uint64_t i, std::uint64_t k) const
{
    return GetCurve(i).GetMarkOffsetPair(*dataSet, k);
}

std::pair<double, double> VCurvesInfo::GetAnpMismatch(std::uint64_t i, std::uint64_t k, VSpeedCategory c) const
{
    return GetCurve(i).GetModelAnpMismatchPair(*dataSet, k, c);
}

std::int32_t VCurvesInfo::GetSpeedByPsi(std::uint64_t i, std::uint64_t k, VSpeedCategory) const
{
    // The rate of change of unbalanced acceleration has one norm for every category.
    return GetCurve(i).GetModelSpeedByPsi(*dataSet, k);
}

std::int32_t VCurvesInfo::GetSpeedByAnp(std::uint64_t i, std::uint64_t k, VSpeedCategory c) const
{
    return GetCurve(i).GetModelSpeedByAnp(*dataSet, k, c);
}

std::int32_t VCurvesInfo::GetSpeedByRamp(std::uint64_t i, std::uint64_t k, VSpeedCategory c) const
{
    return GetCurve(i).GetModelSpeedByRamp(*dataSet, k, c);
}

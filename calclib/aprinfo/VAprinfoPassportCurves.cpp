// Queries of the passport curves and of the passport lines that follow them, by absolute coordinate.

#include "calclib/aprinfo/VAprinfo.h"

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/strlib/VException.h"

#include <algorithm>

namespace
{

constexpr double NO_CURVE_RADIUS = 50000; // metres
constexpr float STRAIGHT_GAUGE = 1520;    // mm

const auto ACCEPT_ALL = [](const auto&) { return true; };
const auto IS_PRESENT = [](const auto& record) { return record.IsThere(); };

template <class R> const R* RecordAt(const VAprinfoParameter<R>& list, double x)
{
    const std::int64_t index = list.FindIndex(x);
    return index < 0 ? nullptr : &list.GetRecords()[static_cast<std::size_t>(index)];
}

float LineValue(const VAprinfoParameter<VAprinfoZLRecord>& list, double x)
{
    const VAprinfoZLRecord* element = RecordAt(list, x);
    if (element == nullptr)
        return 0;
    return static_cast<float>(element->value_base + (element->value_end - element->value_base) * (x - element->base) /
                                                        (element->end - element->base));
}

std::int32_t LineType(const VAprinfoParameter<VAprinfoZLRecord>& list, double x)
{
    const VAprinfoZLRecord* element = RecordAt(list, x);
    return element == nullptr ? 0 : element->zlType;
}

// A transition (2, 4) or a circular part (3).
bool IsCurveElement(std::int32_t kind)
{
    return kind == 2 || kind == 3 || kind == 4;
}

[[noreturn]] void ThrowCurveError(const std::wstring& details)
{
    throw VSimpleException(L"Ошибка Aprinfo", details);
}

} // namespace

std::size_t CountPresentCurves(const VAprinfoParameter<VAprinfoPlanCurve>& curves)
{
    return static_cast<std::size_t>(std::count_if(curves.GetRecords().begin(), curves.GetRecords().end(), IS_PRESENT));
}

double GetCurvesSpan(const VAprinfoParameter<VAprinfoPlanCurve>& curves)
{
    bool any = false;
    double least = 0;
    double greatest = 0;
    for (const VAprinfoPlanCurve& curve : curves.GetRecords())
    {
        if (!curve.IsThere())
            continue;
        least = any ? std::min(least, curve.base) : curve.base;
        greatest = any ? std::max(greatest, curve.end) : curve.end;
        any = true;
    }
    return greatest - least;
}

std::int64_t VAprinfo::GetPassportCurveId(double x) const
{
    const VAprinfoPlanCurve* curve = RecordAt(crvPassport.curvePlanList, x);
    return curve == nullptr ? 0 : curve->id;
}

std::int32_t VAprinfo::GetPassportCurveOrientation(double x) const
{
    const VAprinfoPlanCurve* curve = RecordAt(crvPassport.curvePlanList, x);
    return curve == nullptr ? 0 : curve->GetSide();
}

std::int32_t VAprinfo::GetPassportCurveSign(double x) const
{
    return -GetPassportCurveOrientation(x);
}

float VAprinfo::GetPassportRadius(double x) const
{
    const VAprinfoPlanCurve* curve = RecordAt(crvPassport.curvePlanList, x);
    if (curve == nullptr)
        return static_cast<float>(NO_CURVE_RADIUS);
    const std::vector<VAprinfoCrvLabel>& marks = curve->label;
    const std::vector<VAprinfoPlanRadius>& radii = curve->radius;
    const std::size_t m = marks.size();
    // A curve whose radii do not match its marks raises the standard range error of at().
    for (std::size_t i = 1; i < m; ++i)
    {
        if (!(marks[i - 1].coord <= x && x <= marks[i].coord))
            continue;
        double radius;
        if (i % 2 == 0)
            radius = radii.at(i / 2 - 1).radius;
        else if (i == 1)
            radius = radii.at(0).radius;
        else if (i == m - 1)
            radius = radii.at(radii.size() - 1).radius;
        else
            radius = std::min(radii.at((i - 3) / 2).radius, radii.at((i - 1) / 2).radius);
        return static_cast<float>(radius);
    }
    return static_cast<float>(NO_CURVE_RADIUS);
}

std::size_t VAprinfo::GetPassportRadiusCount(double x) const
{
    const VAprinfoPlanCurve* curve = RecordAt(crvPassport.curvePlanList, x);
    return curve == nullptr ? 0 : curve->radius.size();
}

VAprinfoPlanRadius VAprinfo::GetPassportCircularPart(double x) const
{
    const VAprinfoPlanCurve* curve = RecordAt(crvPassport.curvePlanList, x);
    if (curve == nullptr)
        ThrowCurveError(L"Точка за пределами направления");
    if (!curve->IsThere())
        ThrowCurveError(L"В выбранной точке отсутствует кривая");
    const std::vector<VAprinfoCrvLabel>& marks = curve->label;
    for (std::size_t k = 0; k < curve->radius.size(); ++k)
    {
        if (2 * k + 2 < marks.size() && marks[2 * k + 1].coord <= x && x <= marks[2 * k + 2].coord)
            return curve->radius[k];
    }
    ThrowCurveError(L"Выбранная точка не лежит на круговой кривой");
}

float VAprinfo::GetPassportLevelLine(double x) const
{
    return LineValue(crvPassport.zlLevelList, x);
}

float VAprinfo::GetPassportPlanLine(double x) const
{
    return LineValue(crvPassport.zlPlanList, x);
}

std::int32_t VAprinfo::GetPassportLevelLineType(double x) const
{
    return LineType(crvPassport.zlLevelList, x);
}

std::int32_t VAprinfo::GetPassportPlanLineType(double x) const
{
    return LineType(crvPassport.zlPlanList, x);
}

bool VAprinfo::IsInLevelCurve(double x) const
{
    return IsCurveElement(GetPassportLevelLineType(x));
}

bool VAprinfo::IsInPlanCurve(double x) const
{
    return IsCurveElement(GetPassportPlanLineType(x));
}

float VAprinfo::GetPassportCurveWidthNorm(double x) const
{
    const VAprinfoWidthRecord* norm = RecordAt(crvPassport.widthList, x);
    if (norm == nullptr)
        return STRAIGHT_GAUGE;
    const VLineEquation line =
        LineByTwoPoints(VPlanePoint{norm->base, norm->width_begin}, VPlanePoint{norm->end, norm->width_end});
    return static_cast<float>(LineYAtX(line, x));
}

std::int32_t VAprinfo::GetRichThread(double x) const
{
    if (const VAprinfoIndexRecord* thread = RecordAt(crvPassport.threadList, x))
        return thread->value;
    if (const VAprinfoIndexRecord* thread = RecordAt(threadStraightList, x))
        return thread->value;
    return 1;
}

std::vector<VAprinfoPlanCurve> VAprinfo::GetPassportCurves(double from, double to) const
{
    return crvPassport.curvePlanList.GetRecords(from, to, IS_PRESENT, VSelectClip::Keep);
}

std::vector<VAprinfoPlanCurve> VAprinfo::GetAllPassportCurves() const
{
    return GetPassportCurves(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoLevelCurve> VAprinfo::GetAllPassportLevelCurves() const
{
    return crvPassport.curveLevelList.GetRecords(absCoordBase, absCoordEnd, IS_PRESENT, VSelectClip::Keep);
}

std::vector<VAprinfoZLRecord> VAprinfo::GetPassportLevelLines(double from, double to) const
{
    return crvPassport.zlLevelList.GetRecords(from, to, ACCEPT_ALL, VSelectClip::Keep);
}

std::vector<VAprinfoZLRecord> VAprinfo::GetAllPassportLevelLines() const
{
    return GetPassportLevelLines(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoZLRecord> VAprinfo::GetAllPassportPlanLines() const
{
    return crvPassport.zlPlanList.GetRecords(absCoordBase, absCoordEnd, ACCEPT_ALL, VSelectClip::Keep);
}

std::vector<VAprinfoZLRecord> VAprinfo::GetPassportRichLines(double from, double to) const
{
    return crvPassport.zlRichList.GetRecords(from, to, ACCEPT_ALL, VSelectClip::Keep);
}

std::vector<VAprinfoZLRecord> VAprinfo::GetAllPassportRichLines() const
{
    return GetPassportRichLines(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoWidthRecord> VAprinfo::GetPassportWidthNorms(double from, double to, VSelectClip clip) const
{
    return crvPassport.widthList.GetRecords(from, to, ACCEPT_ALL, clip);
}

std::vector<VAprinfoWidthRecord> VAprinfo::GetAllPassportWidthNorms() const
{
    return GetPassportWidthNorms(absCoordBase, absCoordEnd, VSelectClip::Keep);
}

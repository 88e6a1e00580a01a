// Curve marking without the user placing marks: from the curve sections of the ride, from the passport curves,
// and the optimisation of every curve of a marking. Each ends by rebuilding the plan elements of the marking.

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <initializer_list>
#include <utility>

#include <boost/format.hpp>

#include "baselib/geometry/Geodesy.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/records/VAprinfoCurves.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VLevelWeight.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/profile/VZeroLine.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VCurveRide.h"
#include "calclib/situation/VLineMarkList.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
using VFrameRange = std::pair<std::uint64_t, std::uint64_t>;

// 0 for CURVE_MARKS, 1 for MODEL_CURVES.
int KindOfCurveCode(std::int32_t curveCode)
{
    if (curveCode == PRM_CURVE_MARKS)
        return 0;
    if (curveCode == PRM_MODEL_CURVES)
        return 1;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % curveCode).str(),
                           CharsToWString(__FILE__), __LINE__);
}

void ProgressOpen(VProgressInterface* progress, const std::wstring& title)
{
    if (progress != nullptr)
        progress->SetTitle(title);
}

std::wstring CountText(const wchar_t* format, std::size_t i, std::size_t count)
{
    return (boost::wformat(format) % (i + 1) % count).str();
}

// The plan fits after a marking drop radii only when the passport's number of radii need not be kept.
bool FitWithSpeedCheck()
{
    return VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"PRESERVE_PASSPORT").ValueIs(L"Нет");
}

unsigned ToBar(std::uint64_t value)
{
    return static_cast<unsigned>(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
}

// The plan-mark span of the curve holds a line mark.
bool SpanHoldsLineMark(const VCurve& curve, const VLineMarkList& lineMarks)
{
    const VCurveMarks& plan = curve.GetPlanMarks();
    return !plan.empty() && std::any_of(lineMarks.GetRecords().begin(), lineMarks.GetRecords().end(),
                                        [&](const VLineMark& mark) {
                                            return plan.front().index <= mark.index && mark.index <= plan.back().index;
                                        });
}

// The curves and sideways as they were before a marking, put back when the marking fails on the way.
class VMarkingBackup
{
public:
    VMarkingBackup(VDataSet& dataSet, std::int32_t curveCode)
        : dataSet(dataSet), curveCode(curveCode), sideways(dataSet.GetSidewayList()),
          sidewaysChanged(dataSet.IsChanged(PRM_SIDEWAYS)), curvesChanged(dataSet.IsChanged(curveCode))
    {
        dataSet.GetCurveList(curveCode).Backup();
    }

    void Restore()
    {
        dataSet.GetCurveList(curveCode).RestoreBackup();
        dataSet.GetSidewayList() = sideways;
        if (!sidewaysChanged)
            dataSet.ClearChanged(PRM_SIDEWAYS);
        if (!curvesChanged)
            dataSet.ClearChanged(curveCode);
    }

private:
    VDataSet& dataSet;
    std::int32_t curveCode;
    VSidewayList sideways;
    bool sidewaysChanged;
    bool curvesChanged;
};

// The frame of a zero-line position: an absolute coordinate in whole metres (negative ones too) for a line of
// kind below 2, else a DPP count; BAD_INDEX when the ride has no such frame. DPP counts run one way along the
// ride: they grow, or fall on a ride whose counter counts down.
std::uint64_t FrameOfZeroLinePosition(VDataSet& dataSet, std::int32_t kind, double position)
{
    if (kind < 2)
        return dataSet.GetAbsCoord().FindIndex(std::trunc(position), VClamp::Off);
    const auto count = static_cast<std::int64_t>(position);
    const VUlongParameter& dpp = dataSet.GetUlongParameter(PRM_DPP);
    const std::uint64_t size = dpp.GetCount();
    if (size == 0)
        return BAD_INDEX;
    const bool falling = dpp.GetItem(0) > dpp.GetLast();
    // The first frame not before the count in the counter's own order.
    const auto before = [&](std::uint64_t i)
    {
        const auto value = static_cast<std::int64_t>(dpp.GetItem(i));
        return falling ? value > count : value < count;
    };
    std::uint64_t low = 0;
    std::uint64_t high = size;
    while (low < high)
    {
        const std::uint64_t middle = low + (high - low) / 2;
        if (before(middle))
            low = middle + 1;
        else
            high = middle;
    }
    if (low < size && static_cast<std::int64_t>(dpp.GetItem(low)) == count)
        return low;
    return BAD_INDEX;
}

// Runs the marking; any failure puts the curves and sideways back and passes on.
template <class Marking> void RunMarking(VDataSet& dataSet, std::int32_t curveCode, Marking marking)
{
    VMarkingBackup backup(dataSet, curveCode);
    try
    {
        marking();
    }
    catch (...)
    {
        backup.Restore();
        throw;
    }
}

// The plan elements of the marking again, the model Anp for model curves and the level deviations.
void RebuildAfterMarking(VDataSet& dataSet, std::int32_t curveCode)
{
    const int kind = KindOfCurveCode(curveCode);
    dataSet.RebuildPlanElemList(kind);
    if (curveCode == PRM_MODEL_CURVES)
        dataSet.ResetAnpModels();
    dataSet.UpdateDiffLevel(kind);
}

// Levels the marks of a newly marked curve and adds it to curves when its marks hold together; a model curve is
// set up from the ride first.
void AppendMarkedCurve(VDataSet& dataSet, VCurveList& curves, VCurve& curve, VCurveRide& ride, std::int32_t curveCode)
{
    curve.NormalizeLevel();
    curve.MatchLevelSigns(ride);
    if (!curve.CheckMarksConsistent(true))
        return;
    if (curveCode == PRM_MODEL_CURVES)
        curve.InitModelCurve(dataSet);
    curves.Append(curve);
    curves.loaded = true;
    dataSet.MarkChanged(curveCode);
}

// Fits the plan and level marks of every curve to the ride ("Оптимизация кривых (i из shown)" on the bar), and
// with matchSigns the level signs to the plan again; false when cancelled, the curves after the cancel unfitted.
bool FitMarkedCurves(VProgressInterface* progress, VCurveList& curves, VCurveRide& ride, std::size_t shown,
                     bool matchSigns)
{
    ProgressSetRange(progress, 0, ToBar(curves.GetCount()));
    const bool speedCheck = FitWithSpeedCheck();
    for (std::uint64_t i = 0; i < curves.GetCount(); ++i)
    {
        ProgressSetMessage(progress, 0, CountText(L"Оптимизация кривых (%d из %d)", i, shown));
        ProgressSetPosition(progress, 0, ToBar(i));
        if (ProgressIsCancelled(progress))
            return false;
        VCurve& curve = curves.GetItem(i);
        curve.FitPlanMarks(ride, speedCheck);
        curve.FitLevelMarks(ride);
        if (matchSigns)
            curve.MatchLevelSigns(ride);
    }
    return true;
}
} // namespace

std::pair<std::uint64_t, std::uint64_t> VDataSet::GetCurveSearchRange()
{
    // A curvature that was lost gives no range: the marking is refused, never run over curves it cannot see.
    RequireInputs({PRM_MID_CURV, PRM_CURV});
    VParameter& source = GetParameter(IsLoaded(PRM_AWMA_CURV) ? PRM_AWMA_CURV : PRM_MID_CURV);
    const std::uint64_t firstNonZero = source.GetFirstNonZeroIndex();
    const std::uint64_t lastNonZero = source.GetLastNonZeroIndex();
    if (firstNonZero >= source.GetCount() || lastNonZero >= source.GetCount())
        return {firstNonZero, lastNonZero};
    return CurveSearchSpan(source, GetParameter(PRM_MID_CURV), GetParameter(PRM_CURV), firstNonZero, lastNonZero,
                           CURVE_DETECTION_RANGE::Instance().GetValue());
}

void VDataSet::MarkIncompleteCurvesAtEnds(std::pair<std::uint64_t, std::uint64_t> range)
{
    const std::uint64_t count = GetFrameCount();
    if (range.first >= count || range.second >= count)
        return;
    // The incomplete curves go into the sideways list, and the old ones go only when new ones can be found: a lost
    // sideways list, course or passport refuses the marking, and the sideways block is never written over.
    RequireInputs({PRM_SIDEWAYS, PRM_APRINFO, PRM_COURSE});
    if (GetSidewayList().RemoveKind(SIDEWAY_CURVE_HALF) > 0)
        MarkChanged(PRM_SIDEWAYS);
    if (!IsLoaded(PRM_COURSE))
        return;
    const VParameter& course = GetParameter(PRM_COURSE);
    if (course.GetCount() < count)
        return;
    const VCalcOptions& options = VCalcOptions::CheckInitialized(VCalcOptions::Instance());
    // The ride's end turns like a curve between the two frames.
    const auto turnsLikeCurve = [&](std::uint64_t a, std::uint64_t b)
    {
        const bool covered = aprinfo.SpeedsCover(absCoord.GetItem(a), absCoord.GetItem(b));
        const auto minutes =
            static_cast<int>(options.GetCurveAngleLimit(covered ? VCurveAngleBound::Lower : VCurveAngleBound::Upper));
        const double limit = DegMinSecToRadians(0, minutes, 0);
        return std::abs(course.GetItem(a) - course.GetItem(b)) > limit;
    };
    if (turnsLikeCurve(0, range.first))
        AddSideway(absCoord.GetItem(0), absCoord.GetItem(range.first), SIDEWAY_CURVE_HALF);
    if (turnsLikeCurve(range.second, count - 1))
        AddSideway(absCoord.GetItem(range.second), absCoord.GetItem(count - 1), SIDEWAY_CURVE_HALF);
}

void VDataSet::AddCurveFromSection(std::uint64_t first, std::uint64_t last, std::int32_t curveCode)
{
    KindOfCurveCode(curveCode);
    while (first <= last && !CanPlacePlanMark(first, curveCode))
        ++first;
    while (last >= first && !CanPlacePlanMark(last, curveCode))
    {
        if (last == 0)
            return;
        --last;
    }
    if (last < first)
        return;
    for (std::uint64_t f = first; f <= last; ++f)
        if (!CanPlacePlanMark(f, curveCode))
            return;

    VCurveList& curves = GetCurveList(curveCode);
    const bool model = curveCode == PRM_MODEL_CURVES;
    VCurveRide ride(*this, curves, GetSidewayList(), GetLineMarkList());
    VCurve curve;
    curve.SetModel(model);
    curve.MarkFromSeries(ride, first, last, model);
    curve.NormalizePlan(ride);
    curve.FitPlanMarks(ride, true);
    if (curve.GetLevelMarks().size() != curve.GetPlanMarks().size())
        curve.LevelMarksFromPlan(ride);
    curve.NormalizeLevel();
    curve.FitLevelMarks(ride);
    // A section too short to give marks gives no curve: a curve without marks is not a valid one here.
    if (curve.GetPlanMarks().empty() || !curve.CheckPlanMarks(true) || SpanHoldsLineMark(curve, GetLineMarkList()))
        return;
    if (model)
        curve.InitModelCurve(*this);
    curves.Append(curve);
    curves.loaded = true;
    MarkChanged(curveCode);
}

void VDataSet::AutomarkCurves(VProgressInterface* progress, std::int32_t curveCode)
{
    KindOfCurveCode(curveCode);
    ProgressOpen(progress, L"Автоматическая разметка кривых");
    ProgressSetRange(progress, 0, ToBar(GetFrameCount()));
    ProgressSetMessage(progress, 0, L"Поиск кривых");
    RequireInputs({PRM_APRINFO, PRM_CURVE_SECTIONS, PRM_CURV_FROM_KURS, PRM_WEIGHTED_LEVEL, PRM_LINE_MARKS,
                   PRM_SIDEWAYS, curveCode});
    VCurveList& curves = GetCurveList(curveCode);
    RunMarking(*this, curveCode,
               [&]
               {
                   curves.Clear();
                   const VFrameRange range = GetCurveSearchRange();
                   MarkIncompleteCurvesAtEnds(range);

                   const VParameter& sections = GetParameter(PRM_CURVE_SECTIONS);
                   const std::uint64_t end = std::min<std::uint64_t>(range.second, sections.GetCount());
                   // The open run: its first and last frame and its section number.
                   bool open = false;
                   std::uint64_t runFirst = 0;
                   std::uint64_t runLast = 0;
                   std::int64_t runSection = 0;
                   for (std::uint64_t f = range.first; f < end; ++f)
                   {
                       const auto s = static_cast<std::int64_t>(sections.GetItem(f));
                       if (s == 0 || (open && s != runSection))
                       {
                           if (open)
                               AddCurveFromSection(runFirst, runLast, curveCode);
                           open = false;
                       }
                       else
                       {
                           if (!open)
                           {
                               runFirst = f;
                               runSection = s;
                               open = true;
                           }
                           runLast = f;
                       }
                       ProgressSetPosition(progress, 0, ToBar(f));
                       if (ProgressIsCancelled(progress))
                       {
                           curves.RestoreBackup();
                           return;
                       }
                   }

                   curves.SortByPosition();
                   VCurveRide ride(*this, curves, GetSidewayList(), GetLineMarkList());
                   if (!FitMarkedCurves(progress, curves, ride, curves.GetCount(), false))
                   {
                       curves.RestoreBackup();
                       return;
                   }
                   RebuildAfterMarking(*this, curveCode);
               });
}

void VDataSet::MarkCurvesByPassport(VProgressInterface* progress, std::int32_t curveCode)
{
    KindOfCurveCode(curveCode);
    RequireInputs({PRM_WEIGHTED_LEVEL, PRM_APRINFO, PRM_CURV_FROM_KURS, PRM_LINE_MARKS, PRM_SIDEWAYS, curveCode});
    const std::uint64_t count = GetFrameCount();
    const std::vector<VAprinfoPlanCurve> passport =
        count == 0 ? std::vector<VAprinfoPlanCurve>{}
                   : aprinfo.GetPassportCurves(absCoord.GetItem(0), absCoord.GetItem(count - 1));
    if (passport.empty())
        throw VSimpleException(L"В базе отсутствуют кривые.",
                               L"Направление " + GetDirectionCodeText() + L" путь " + GetWayName(),
                               CharsToWString(__FILE__), __LINE__);
    ProgressOpen(progress, L"Разметка кривых по паспорту");
    ProgressSetRange(progress, 0, ToBar(passport.size()));
    VCurveList& curves = GetCurveList(curveCode);
    const bool model = curveCode == PRM_MODEL_CURVES;
    RunMarking(*this, curveCode,
               [&]
               {
                   curves.Clear();
                   MarkIncompleteCurvesAtEnds(GetCurveSearchRange());
                   VCurveRide ride(*this, curves, GetSidewayList(), GetLineMarkList());
                   for (std::size_t i = 0; i < passport.size(); ++i)
                   {
                       ProgressSetMessage(progress, 0, CountText(L"Разметка кривых (%d из %d)", i, passport.size()));
                       ProgressSetPosition(progress, 0, ToBar(i));
                       if (ProgressIsCancelled(progress))
                       {
                           curves.RestoreBackup();
                           break;
                       }
                       VCurve curve;
                       curve.SetModel(model);
                       for (const VAprinfoCrvLabel& mark : passport[i].label)
                       {
                           const std::uint64_t frame = absCoord.FindIndex(mark.coord, VClamp::Off);
                           if (frame < count && CanPlacePlanMark(frame, curveCode))
                               curve.AddPlanMark(frame, mark.value);
                       }
                       curve.LevelMarksFromPlan(ride);
                       AppendMarkedCurve(*this, curves, curve, ride, curveCode);
                   }

                   curves.SortByPosition();
                   // A cancel here keeps the curves marked so far, the rest unfitted.
                   FitMarkedCurves(progress, curves, ride, curves.GetCount(), true);
                   RebuildAfterMarking(*this, curveCode);
               });
}

void VDataSet::MarkCurvesByZeroLines(VProgressInterface* progress, std::int32_t curveCode)
{
    KindOfCurveCode(curveCode);
    RequireInputs({PRM_ZEROLINE_PLAN, PRM_ZEROLINE_LEVEL, PRM_DPP, PRM_AWMA_CURV, PRM_WEIGHTED_LEVEL,
                   PRM_CURV_FROM_KURS, PRM_LINE_MARKS, PRM_SIDEWAYS, curveCode});
    const VZeroLine& planLine = GetZeroLine(PRM_ZEROLINE_PLAN);
    const VZeroLine& levelLine = GetZeroLine(PRM_ZEROLINE_LEVEL);
    if (planLine.GetPointCount() <= 2 || !IsLoaded(PRM_DPP))
        return;
    const std::deque<VPointList> planCurves = planLine.SplitIntoCurves();
    const std::deque<VPointList> levelCurves = levelLine.SplitIntoCurves();
    if (planCurves.empty())
        return;
    ProgressOpen(progress, L"Разметка кривых по нулевым линиям");
    ProgressSetRange(progress, 0, ToBar(planCurves.size()));
    VCurveList& curves = GetCurveList(curveCode);
    const bool model = curveCode == PRM_MODEL_CURVES;
    const std::uint64_t count = GetFrameCount();
    RunMarking(*this, curveCode,
               [&]
               {
                   curves.Clear();
                   MarkIncompleteCurvesAtEnds(GetCurveSearchRange());
                   VCurveRide ride(*this, curves, GetSidewayList(), GetLineMarkList());
                   for (std::size_t i = 0; i < planCurves.size(); ++i)
                   {
                       ProgressSetMessage(progress, 0, CountText(L"Разметка кривых (%d из %d)", i, planCurves.size()));
                       ProgressSetPosition(progress, 0, ToBar(i));
                       if (ProgressIsCancelled(progress))
                       {
                           curves.RestoreBackup();
                           return;
                       }
                       const VPointList& plan = planCurves[i];
                       VCurve curve;
                       curve.SetModel(model);
                       for (const point_t& point : plan)
                       {
                           const std::uint64_t frame = FrameOfZeroLinePosition(*this, planLine.GetKind(), point.x);
                           if (frame < count && CanPlacePlanMark(frame, curveCode))
                               curve.AddPlanMark(frame, ApplyScale14017(point.y));
                       }
                       // The level curve over the middle of the plan curve gives the level marks when it has as many
                       // points; otherwise they follow the plan marks.
                       const double middle = (plan.front().x + plan.back().x) / 2;
                       const auto level = std::find_if(levelCurves.begin(), levelCurves.end(),
                                                       [middle](const VPointList& points)
                                                       {
                                                           const double a = std::min(points.front().x, points.back().x);
                                                           const double b = std::max(points.front().x, points.back().x);
                                                           return a <= middle && middle <= b;
                                                       });
                       if (level != levelCurves.end() && level->size() == plan.size())
                       {
                           for (const point_t& point : *level)
                           {
                               const std::uint64_t frame = FrameOfZeroLinePosition(*this, levelLine.GetKind(), point.x);
                               if (frame < count && CanPlaceLevelMark(frame, curveCode))
                                   curve.AddLevelMark(frame, point.y);
                           }
                       }
                       else
                           curve.LevelMarksFromPlan(ride);
                       AppendMarkedCurve(*this, curves, curve, ride, curveCode);
                   }

                   curves.SortByPosition();
                   // The count shown is that of the zero-line curves.
                   if (!FitMarkedCurves(progress, curves, ride, planCurves.size(), false))
                   {
                       curves.RestoreBackup();
                       return;
                   }
                   RebuildAfterMarking(*this, curveCode);
               });
}

void VDataSet::OptimizeCurves(VProgressInterface* progress, std::int32_t curveCode)
{
    const int kind = KindOfCurveCode(curveCode);
    RequireInputs({PRM_CURV_FROM_KURS, PRM_WEIGHTED_LEVEL, PRM_LINE_MARKS, PRM_SIDEWAYS, curveCode});
    VCurveList& curves = GetCurveList(curveCode);
    ProgressOpen(progress, L"Оптимизация кривых");
    ProgressSetRange(progress, 0, ToBar(curves.GetCount()));
    VCurveRide ride(*this, curves, GetSidewayList(), GetLineMarkList());
    for (std::uint64_t i = 0; i < curves.GetCount(); ++i)
    {
        ProgressSetMessage(progress, 0, CountText(L"Кривая %d из %d", i, curves.GetCount()));
        ProgressSetPosition(progress, 0, ToBar(i));
        if (ProgressIsCancelled(progress))
            break;
        VCurve& curve = curves.GetItem(i);
        // A curve of broken marks could not be released again and would hold the marking of the curves after
        // it: it is worked on without being made active.
        if (curve.CheckPlanMarks(true) && curve.CheckLevelMarks(true))
            curves.SetActiveCurve(i);
        try
        {
            curve.Normalize(ride);
            curve.Optimize(ride);
        }
        catch (...)
        {
            WriteLog(LogLevelError, CurrentErrorText(VErrorText::Text));
        }
        curves.ReleaseActiveCurve();
    }
    RebuildPlanElemList(kind);
    if (curveCode == PRM_MODEL_CURVES)
        ResetAnpModels();
}

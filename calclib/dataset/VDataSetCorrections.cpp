// Hand corrections of a ride: scaling, zero shifts, channel swaps, coordinate steps and stretches, course
// drift and the course rebuilt from the rich channels. Each changes the members in place and marks what it
// changed, so that Save writes it.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <set>
#include <utility>

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/DataSetNumerics.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetCodes.h"

namespace
{
// The window of the mean curvature rebuilt with the course, m.
constexpr double MID_CURV_WINDOW = 48.0;
// Course increment per metre of a curvature sum: CURV is 50000 / R, the course in radians.
constexpr double COURSE_DIVISOR = 100000.0;

template <std::size_t N> bool IsIn(const std::array<std::int32_t, N>& codes, std::int32_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool IsGapListCode(std::int32_t code)
{
    return std::any_of(ZAZOR_LISTS.begin(), ZAZOR_LISTS.end(),
                       [code](const VZazorListKind& kind) { return kind.code == code; });
}

// The operator's joint-bar flags of the PPR gaps: "накладка левая (ппр)" and the right one.
constexpr std::size_t LEFT_JOINT_BAR_FLAG = 13;
constexpr std::size_t RIGHT_JOINT_BAR_FLAG = 14;

bool IsFloatSeriesCode(std::int32_t code)
{
    return IsIn(dataset_codes::FloatMapCodes, code) || IsIn(dataset_codes::FixedSeriesCodes, code);
}

std::wstring FormatNumber(const wchar_t* format, double value)
{
    wchar_t text[64];
    std::swprintf(text, std::size(text), format, value);
    return text;
}

template <class T> void SwapValues(VTemplateParameter<T>& a, VTemplateParameter<T>& b)
{
    for (std::uint64_t i = 0; i < a.GetCount(); ++i)
        std::swap(a.GetItem(i), b.GetItem(i));
}
} // namespace

void VDataSet::RequireLoaded(std::int32_t code)
{
    // A correction over a lost block would write over what the file still holds; over a parameter that is not in
    // the ride it changes nothing: both are refused, the user told why.
    RequireInputs({code});
    if (!IsLoaded(code))
        throw VSimpleException(lastError, L"", CharsToWString(__FILE__), __LINE__);
}

void VDataSet::RequireEdited(std::int32_t code)
{
    RequireInputs({PRM_HISTORY});
    RequireLoaded(code);
}

void VDataSet::MarkCoordinateChanged()
{
    MarkChanged(PRM_ABS_COORD);
    for (std::int32_t code : {PRM_CURVE_MARKS, PRM_MODEL_CURVES, PRM_PROF_MARKS})
        if (Load(code))
            MarkChanged(code);
}

void VDataSet::ScaleParameter(std::int32_t code, double factor)
{
    RequireEdited(code);
    GetParameter(code).MultiplyValues(static_cast<float>(factor));
    MarkChanged(code);
    AddHistory(L"Масштабирование параметра \"" + GetParameterDisplayName(code) + L"\" на " +
               FormatNumber(L"%.2f", factor));
}

void VDataSet::ZeroCorrection(std::int32_t code, double shift, const std::wstring& unit)
{
    RequireEdited(code);
    GetParameter(code).AddToValues(static_cast<float>(shift));
    MarkChanged(code);
    AddHistory(L"Коррекция нуля \"" + GetParameterDisplayName(code) + L"\" на " + FormatNumber(L"%.2f", shift) + L" " +
               unit);
}

bool VDataSet::SwapParameters(std::int32_t a, std::int32_t b)
{
    for (std::int32_t code : std::initializer_list<std::int32_t>{a, b, PRM_HISTORY, PRM_CORRUPT})
        if (!LoadUnlessLost({code}))
        {
            // Nothing is swapped into or out of a lost block, nor the fault flags written over theirs.
            GetProgramLog().Write(VLogRecord(lastError, LogLevelError));
            return false;
        }
        else if (!IsLoaded(code))
            GetProgramLog().Write(VLogRecord(lastError, LogLevelError));

    std::uint64_t range = 0;
    if (IsFloatSeriesCode(a) && IsFloatSeriesCode(b) && GetParameter(a).GetCount() == GetParameter(b).GetCount())
    {
        VParameter& first = GetParameter(a);
        VParameter& second = GetParameter(b);
        SwapValues(first, second);
        first.ResetCaches();
        second.ResetCaches();
        range = first.GetCount();
    }
    else if (IsIn(dataset_codes::DoubleCodes, a) && IsIn(dataset_codes::DoubleCodes, b) &&
             GetDoubleParameter(a).GetCount() == GetDoubleParameter(b).GetCount())
    {
        SwapValues(GetDoubleParameter(a), GetDoubleParameter(b));
        range = GetDoubleParameter(a).GetCount();
    }
    else if (IsGapListCode(a) && IsGapListCode(b))
    {
        // Through a copy, by coordinate onto the same ride: the frames stay where they were measured.
        VZazorList& first = GetZazorList(a);
        VZazorList& second = GetZazorList(b);
        VZazorList kept;
        kept.CopyFrom(first, absCoord, absCoord);
        first.CopyFrom(second, absCoord, absCoord);
        second.CopyFrom(kept, absCoord, absCoord);
    }
    else
    {
        return false;
    }

    corruptBlocks.SwapMasks(a, b, 0, range);
    for (std::int32_t code : std::initializer_list<std::int32_t>{a, b, PRM_CORRUPT, PRM_HISTORY})
        MarkChanged(code);
    AddHistory(L"Переставлены параметры " + GetParameterDisplayName(a) + L" и " + GetParameterDisplayName(b));
    return true;
}

void VDataSet::AlignCoordinates()
{
    // The new step is recorded in the history: with the history lost it is not set.
    RequireEdited(PRM_ABS_COORD);
    const std::uint64_t n = absCoord.GetCount();
    // With fewer than two points there is no difference to average: the step reported is 0.
    const double step = n < 2 ? 0.0 : absCoord.GetMeanStepOfDifferences();
    for (std::uint64_t i = 1; i < n; ++i)
        absCoord.GetItem(i) = absCoord.GetItem(i - 1) + step;

    MarkChanged(PRM_ABS_COORD);
    // The markers are placed by coordinate: rebuild them on the new one.
    for (std::int32_t code : {PRM_WAY_MARKERS, PRM_WAY_MARKERS_DEVIATION})
    {
        UnloadParameter(code);
        Load(code);
    }
    AddHistory(L"Установка постоянного шага измерений. Новый шаг: " + FormatNumber(L"%0.4f", step) + L" м");
}

bool VDataSet::CorrectCoordByMarkers(bool linear)
{
    if (!IsLoaded(PRM_ABS_COORD) && !Load(PRM_ABS_COORD))
        return false;
    // Markers that were lost give no correction: the coordinate is not moved by a line that no marker gave, nor
    // without the history that records it.
    RequireInputs({PRM_WAY_MARKERS, PRM_WAY_MARKERS_DEVIATION, PRM_HISTORY});
    MarkChanged(PRM_ABS_COORD);
    for (std::int32_t code : {PRM_CURVE_MARKS, PRM_MODEL_CURVES, PRM_PROF_MARKS})
        if (Load(code))
            MarkChanged(code);
    const std::uint64_t n = absCoord.GetCount();
    if (linear)
    {
        // Without a fitted line the correction is zero.
        const VLineEquation line =
            markerCorrection.HasDeviations() ? markerCorrection.GetLastDeviation() : HorizontalLine(0);
        if (n > 1)
            for (std::uint64_t i = 0; i < n; ++i)
                absCoord.GetItem(i) -= LineYAtX(line, absCoord.GetItem(i));
        AddHistory(L"Автоматическая коррекция координаты по маркерам: a=" + FormatNumber(L"%.1e", LineSlope(line)) +
                   L", b=" + FormatNumber(L"%.1f", LineYIntercept(line)) + L" м");
    }
    else
    {
        const VPiecewise curve = markerCorrection.GetFilteredCorrection();
        if (n > 1)
            for (std::uint64_t i = 0; i < n; ++i)
                absCoord.GetItem(i) -= curve.ValueAt(absCoord.GetItem(i));
        AddHistory(L"Автоматическая коррекция координаты по маркерам (нелинейная)");
    }
    UnloadParameter(PRM_WAY_MARKERS);
    Load(PRM_WAY_MARKERS);
    UnloadParameter(PRM_WAY_MARKERS_DEVIATION);
    return Load(PRM_WAY_MARKERS_DEVIATION);
}

void VDataSet::FixCourseDeviation(const VLineEquation& drift)
{
    RequireEdited(PRM_KURS);
    VParameter& kurs = GetParameter(PRM_KURS);
    // Points beyond the coordinate have no place on the drift line and stay as they are.
    const std::uint64_t n = std::min(kurs.GetCount(), absCoord.GetCount());
    for (std::uint64_t i = 0; i < n; ++i)
        kurs.GetItem(i) = static_cast<float>(kurs.GetItem(i) - LineYAtX(drift, absCoord.GetItem(i)));
    kurs.ResetCaches();
    MarkChanged(PRM_KURS);
    AddHistory(L"Поправка увода курсового угла на " + FormatNumber(L"%.12f", LineSlope(drift)));
}

void VDataSet::RestoreCourseFromRich()
{
    // A lost course would start again from 0 and be written over its block; a lost history would not record it.
    RequireInputs({PRM_ABS_COORD, PRM_KURS, PRM_CURV, PRM_MID_CURV, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_HISTORY});
    if (!IsLoaded(PRM_ABS_COORD) || !IsLoaded(PRM_RICH_LEFT) || !IsLoaded(PRM_RICH_RIGHT))
        return;

    const std::uint64_t frames = GetFrameCount();
    for (std::int32_t code : {PRM_KURS, PRM_CURV, PRM_MID_CURV})
        if (!IsLoaded(code))
            GetParameter(code).Create(frames, 0, 0.0f);

    VParameter& left = GetParameter(PRM_RICH_LEFT);
    VParameter& right = GetParameter(PRM_RICH_RIGHT);
    VParameter& curv = GetParameter(PRM_CURV);
    VParameter& kurs = GetParameter(PRM_KURS);
    VParameter& midCurv = GetParameter(PRM_MID_CURV);
    const std::uint64_t n =
        std::min({frames, left.GetCount(), right.GetCount(), curv.GetCount(), kurs.GetCount(), midCurv.GetCount()});

    const bool curvMasked = curv.GetMask() && !curv.GetMask()->empty();
    for (std::uint64_t i = 0; i < n; ++i)
    {
        curv.GetItem(i) =
            static_cast<float>((ApplyScale14017(left.GetItem(i)) + ApplyScale14017(right.GetItem(i))) * 0.5);
        if (curvMasked && i < curv.GetMask()->size())
            curv.SetCorrupt(i, left.IsCorrupt(i) || right.IsCorrupt(i));
    }

    // The course is a long running sum: compensated summation keeps its error at the end of a ride small.
    if (n > 0)
    {
        CompensatedSum course{kurs.GetItem(0), 0};
        for (std::uint64_t i = 1; i < n; ++i)
        {
            const double d = (static_cast<double>(curv.GetItem(i)) + curv.GetItem(i - 1)) *
                             (absCoord.GetItem(i) - absCoord.GetItem(i - 1)) / COURSE_DIVISOR;
            kurs.GetItem(i) = static_cast<float>(course.Add(d));
        }
    }

    curv.ResetCaches();
    for (std::uint64_t i = 0; i < n; ++i)
        midCurv.GetItem(i) = static_cast<float>(curv.GetMeanAround(i, MID_CURV_WINDOW, absCoord));
    kurs.ResetCaches();
    midCurv.ResetCaches();

    for (std::int32_t code : {PRM_CURV, PRM_KURS, PRM_MID_CURV})
        MarkChanged(code);
    AddHistory(L"Курс и кривизна восстановлены по измерениям рихтовки");
}

void VDataSet::ScaleCoordinates(double x)
{
    RequireLoaded(PRM_ABS_COORD);
    MarkCoordinateChanged();
    Load(PRM_COURSE);
    absCoord.Stretch(x);
    // The curves keep no angle of their own: their marks are frame indices and move with the coordinate.
}

std::uint64_t VDataSet::ShiftCoordinates(double x)
{
    RequireLoaded(PRM_ABS_COORD);
    MarkCoordinateChanged();
    return absCoord.Offset(x);
}

bool VDataSet::EnsureFloatParameter(std::int32_t code)
{
    if (floatMap.contains(code))
        return true;
    if (!IsIn(dataset_codes::FloatMapCodes, code))
        return false;
    floatMap.emplace(code, std::make_shared<VParameter>());
    return true;
}

std::int64_t VDataSet::FindPprGapPhase(std::int32_t code, std::int64_t n)
{
    if (code != PRM_PPR_ZAZOR_LEFT && code != PRM_PPR_ZAZOR_RIGHT)
        return 0;
    const std::size_t flag = code == PRM_PPR_ZAZOR_LEFT ? LEFT_JOINT_BAR_FLAG : RIGHT_JOINT_BAR_FLAG;
    std::set<std::int64_t> marks;
    for (const VOpMark& mark : opMarks.GetRecords())
        if (mark.flags[flag])
            marks.insert(static_cast<std::int64_t>(mark.index));
    const VZazorList& gaps = GetZazorList(code);
    std::int64_t best = 0;
    std::size_t bestCount = 0;
    for (std::int64_t shift = -n; shift <= n; ++shift)
    {
        const auto count = static_cast<std::size_t>(std::count_if(gaps.GetRecords().begin(), gaps.GetRecords().end(),
                                                                  [&](const VZazor& gap)
                                                                  { return marks.contains(gap.index + shift); }));
        // Ascending shifts: a later shift wins only with more gaps on marks.
        if (count > bestCount)
        {
            bestCount = count;
            best = shift;
        }
    }
    return best;
}

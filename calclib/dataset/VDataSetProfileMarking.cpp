// The marking of the longitudinal profile: automatic marks with vertical curves and element splits, the
// optimisation of the inner marks, the marks of the reference rides in the database, and the slopes, ideal
// profile and deviations rebuilt after a change.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "baselib/numeric/Optimization.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/profile/VIdealProfile.h"
#include "calclib/profile/VProfileMarkList.h"
#include "calclib/profile/VSlopeList.h"
#include "calclib/signal/VExcess.h"
#include "calclib/situation/VCurveCondition.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"

namespace
{
// Closest distance of two profile marks, m.
constexpr double MIN_MARK_DISTANCE = 5.0;
// The chord of the deflection that finds vertical curves, m, and the deflection a run lies beyond, cm.
constexpr double DEFLECTION_BASE = 300.0;
constexpr double DEFLECTION_THRESHOLD = 5.0;
// A run is a vertical curve when its length times its mean deflection passes this, m·cm.
constexpr double VERTICAL_CURVE_AREA = 4000.0;
// A vertical curve that starts no farther than this beyond the last mark takes that mark over, m.
constexpr double VERTICAL_CURVE_JOIN = 50.0;

// The element starts of the reference rides of one way, leaving out those that a later ride of the way covers;
// the direction code and the way are bound parameters.
const char* const REFERENCE_PROFILE_QUERY =
    "select e.start_abs, e.type_elem from msr_profile_elem e "
    "inner join msr_trail t on t.id = e.msr_trail_id "
    "inner join adm_way w on w.id = t.adm_way_id "
    "inner join adm_direction d on d.id = w.adm_direction_id "
    "where d.code = ? and w.code = ? and t.reference_file = 1 "
    "and not exists (select 1 from msr_trail later where later.adm_way_id = t.adm_way_id "
    "and later.date_trail > t.date_trail and e.start_abs > later.start_abs and e.start_abs < later.end_abs) "
    "order by e.start_abs";

// Reads a numeric option from the shared options instance, which has to be initialised before any
// marking runs.
double OptionNumber(const wchar_t* name)
{
    return VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(name).GetValue<double>();
}

void ProgressOpen(VProgressInterface* progress, const std::wstring& title)
{
    if (progress != nullptr)
        progress->SetTitle(title);
}

// One inner profile mark as a problem of the pattern search: its frame is the one parameter.
class VProfileMarkSearch : public VPatternSearchProblem
{
public:
    // Keeps only a reference, so the fit must outlive the search that works on it.
    explicit VProfileMarkSearch(VProfileMarkFit& fit) : fit(fit) {}

    std::size_t ParameterCount() const override { return 1; }
    std::vector<double> GetScaledParameters() const override { return fit.GetStart(); }
    void SetScaledParameters(const std::vector<double>& scaled) override { fit.Evaluate(scaled); }
    // Computes nothing itself: it returns the cost the fit holds, so the value belongs to the
    // parameters set last.
    double Objective() const override { return fit.cost; }

private:
    VProfileMarkFit& fit;
};
} // namespace

// Tells whether a mark may stand on the frame, leaving mark n out of the comparison. A frame past
// the coordinates is refused. The distance test is strict: with a mark at 1000 m, a frame at
// 1004.9 m is refused and one at 1005 m is accepted.
bool VDataSet::IsProfileMarkPlaceFree(std::uint64_t frame, std::uint64_t n)
{
    if (frame >= absCoord.GetCount())
        return false;
    const double x = absCoord.GetItem(frame);
    const std::vector<VProfileMark>& marks = GetProfileMarkList().GetRecords();
    for (std::uint64_t i = 0; i < marks.size(); ++i)
    {
        if (i == n)
            continue;
        if (marks[i].index == frame || std::abs(marks[i].x - x) < MIN_MARK_DISTANCE)
            return false;
    }
    return true;
}

bool VDataSet::CanPlaceProfileMark(std::uint64_t frame)
{
    // The mark count equals no index in the list, so no mark is left out and the new one is
    // checked against them all.
    return IsProfileMarkPlaceFree(frame, GetProfileMarkList().GetCount());
}

bool VDataSet::CanMoveProfileMark(std::uint64_t frame, std::uint64_t n)
{
    // Mark n is left out; otherwise its own present place would block every move shorter than the
    // minimum distance.
    return IsProfileMarkPlaceFree(frame, n);
}

// Full recomputation after the mark list was replaced or its heights changed. The order is fixed:
// slopes come from the marks, the ideal profile from the slopes, the deviation from the measured
// and ideal profiles. The result is that of the deviation alone; a failure of the earlier steps
// shows only in the loaded codes.
bool VDataSet::RebuildProfileSlopes()
{
    // Everything computed from the slopes of the old marks goes; the slopes and the ideal profile come back here.
    UnloadParameter(PRM_PROFILE_SLOPE_ELEMENT);
    const VParameter& profile = GetParameter(PRM_PROFILE);
    VSlopeList& slopes = GetSlopeList(PRM_PROFILE_SLOPE_ELEMENT);
    // Keeps loadedCodes in step with each result, so a list whose computation failed is not taken
    // for loaded from an earlier run.
    const auto record = [this](std::int32_t code, bool ok)
    {
        if (ok)
            RecordLoaded(code);
        else
            loadedCodes.erase(code);
        return ok;
    };
    record(PRM_PROFILE_SLOPE_ELEMENT,
           slopes.Rebuild(profile, GetProfileMarkList(), absCoord, aprinfo, PRM_PROFILE_SLOPE_ELEMENT));
    VParameter& ideal = GetParameter(PRM_APROX_PROFILE);
    ideal.Unload();
    record(PRM_APROX_PROFILE, ComputeIdealProfile(ideal, profile, absCoord, slopes));
    VParameter& deviation = GetParameter(PRM_DIFF_PROFILE);
    deviation.Unload();
    return record(PRM_DIFF_PROFILE, ComputeProfileDeviation(deviation, profile, ideal));
}

// The lighter variant for one added or moved mark. The slopes are rebuilt whole, but the ideal
// profile and the deviation are updated in place for the given mark index. Nothing is unloaded and
// no loaded code is recorded, so both must already have been computed for the present marks.
bool VDataSet::UpdateProfileSlopes(std::uint64_t markIndex)
{
    const VParameter& profile = GetParameter(PRM_PROFILE);
    VSlopeList& slopes = GetSlopeList(PRM_PROFILE_SLOPE_ELEMENT);
    slopes.Rebuild(profile, GetProfileMarkList(), absCoord, aprinfo, PRM_PROFILE_SLOPE_ELEMENT);
    VParameter& ideal = GetParameter(PRM_APROX_PROFILE);
    const auto k = static_cast<std::int64_t>(markIndex);
    UpdateIdealProfile(ideal, profile, absCoord, slopes, k);
    return UpdateProfileDeviation(GetParameter(PRM_DIFF_PROFILE), profile, ideal, slopes, k);
}

void VDataSet::AdjustProfileMarkHeights()
{
    RequireInputs({PRM_PROF_MARKS, PRM_PROFILE});
    const VParameter& profile = GetParameter(PRM_PROFILE);
    VProfileMarkList& marks = GetProfileMarkList();
    for (std::uint64_t i = 0; i < marks.GetCount(); ++i)
    {
        VProfileMark& mark = marks.GetItem(i);
        // A mark beyond the end of the profile has no height to take and keeps its old one.
        if (mark.index < profile.GetCount())
            mark.height = profile.GetItem(mark.index);
    }
    RebuildProfileSlopes();
    MarkChanged(PRM_PROF_MARKS);
}

// Replaces all marks: first frame, vertical curves if the option asks for them, last frame, then
// splits of the elements that deviate too much. It returns false, with the old marks untouched,
// when the profile cannot be loaded or has no frames. Cancelling stops only the splitting; the
// marks set so far stay and the result is still true.
bool VDataSet::AutomarkProfile(VProgressInterface* progress)
{
    RequireInputs({PRM_ABS_COORD, PRM_APRINFO, PRM_PROF_MARKS});
    if (!Load(PRM_PROFILE))
        return false;
    const VParameter& profile = GetParameter(PRM_PROFILE);
    // The two lists may differ in length; only frames that have both a coordinate and a height are
    // walked.
    const std::uint64_t count = std::min(absCoord.GetCount(), profile.GetCount());
    if (count == 0)
        return false;
    const double minLength = OptionNumber(L"MIN_PROFILE_ELEMENT_LENGTH");
    const double maxOffset = OptionNumber(L"MAX_PROFILE_OFFSET");
    ProgressOpen(progress, L"Автоматическая разметка профиля");
    ProgressSetRange(progress, 0, 0);
    ProgressSetMessage(progress, 0, L"Разметка профиля");

    VProfileMarkList& marks = GetProfileMarkList();
    marks.Reset();
    marks.loaded = true;
    marks.message.clear();
    // Snaps the place to a frame: x, height and index all come from that frame, so mark.x can
    // differ slightly from the x asked for.
    const auto markAt = [&](double x, bool curveStart)
    {
        VProfileMark mark;
        mark.index = absCoord.FindIndex(x, VClamp::On);
        mark.x = absCoord.GetItem(mark.index);
        mark.height = profile.GetItem(mark.index);
        mark.curveStart = curveStart;
        return mark;
    };
    marks.Add(markAt(absCoord.GetItem(0), false));

    if (VCalcOptions::Instance().GetVar(L"AUTOMARK_VERTICAL_CURVES").ValueIs(L"Да"))
    {
        // Two conditions with a finder each, so that upward and downward deflections form separate
        // runs and do not cancel out in one mean.
        const VCurveCondition crest(DEFLECTION_THRESHOLD, true, DBL_MAX, true);
        const VCurveCondition sag(-DBL_MAX, true, -DEFLECTION_THRESHOLD, true);
        VFindExcess crests;
        VFindExcess sags;
        const auto takeCurves = [&](VFindExcess& finder)
        {
            for (; finder.HasData(); finder.Pop())
            {
                const VPointSequence& points = finder.Front()->points;
                double sum = 0;
                for (const VPoint& point : points)
                    sum += point.value;
                const double b = points.front().coord;
                const double e = points.back().coord;
                // Length times mean deflection, taken without sign so that one limit serves both
                // kinds of run. A run of 200 m with a mean of 15 cm gives 3000 and is dropped; 300
                // m with the same mean gives 4500 and is kept.
                if (std::abs((e - b) * sum / static_cast<double>(points.size())) <= VERTICAL_CURVE_AREA)
                    continue;
                VProfileMark& last = marks.GetItem(marks.GetCount() - 1);
                const VProfileMark start = markAt(b, true);
                // With the last mark at 1000 m, a curve from 1060 m gets its own start mark. One
                // from 1040 m does not: the last mark moves to 1020 m and becomes the curve start,
                // which avoids a very short element between them.
                if (start.x > last.x + VERTICAL_CURVE_JOIN)
                    marks.Add(start);
                else
                    last = markAt((b + last.x) / 2, true);
                marks.Add(markAt(e, false));
            }
        };
        for (std::uint64_t n = 0; n < count; ++n)
        {
            VPoint point;
            point.coord = absCoord.GetItem(n);
            point.value = profile.GetDeflection(n, DEFLECTION_BASE, absCoord);
            crests.PutChecked(point, crest);
            sags.PutChecked(point, sag);
            // Finished runs are taken at every frame, so marks are added along the ride and the
            // last mark in the list is the one to compare the next curve with.
            takeCurves(crests);
            takeCurves(sags);
        }
    }

    // The last frame closes the marking unless a vertical curve ends there already.
    const VProfileMark end = markAt(absCoord.GetItem(count - 1), false);
    if (marks.GetItem(marks.GetCount() - 1).index != end.index)
        marks.Add(end);
    marks.SortByIndex();
    // The splitting below reads the deviation from the ideal profile, which has to belong to the
    // new marks first.
    RebuildProfileSlopes();

    // The count is read again on each pass because splitting adds marks. Elements already split
    // are met again and left as they are.
    for (std::uint64_t i = 0; i + 1 < marks.GetCount(); ++i)
        if (!SplitProfileElement(progress, i, minLength, maxOffset))
            break;
    MarkChanged(PRM_PROF_MARKS);
    return true;
}

// Splits the element between marks element and element + 1 where the profile deviates most, then
// treats both parts the same way. False means only that the user cancelled and ends the whole
// recursion; an element that needs no split returns true.
bool VDataSet::SplitProfileElement(VProgressInterface* progress, std::uint64_t element, double minLength,
                                   double maxOffset)
{
    ProgressSetPosition(progress, 0, 0);
    if (ProgressIsCancelled(progress))
        return false;
    VProfileMarkList& marks = GetProfileMarkList();
    const VProfileMark& left = marks.GetItem(element);
    const VProfileMark& right = marks.GetItem(element + 1);
    // Vertical curves are left whole, as is an element too short to give two parts of the minimum
    // length. This also bounds the recursion.
    if (left.curveStart || 2 * minLength > right.x - left.x)
        return true;
    const VParameter& deviation = GetParameter(PRM_DIFF_PROFILE);
    if (right.index > deviation.GetCount())
        return true;
    // DIFF_PROFILE and the offset are both in mm.
    std::uint64_t d = deviation.GetMaxAbsIndex(left.index, right.index);
    if (std::abs(deviation.GetItem(d)) <= maxOffset)
        return true;
    // Moves the split away from a near end. With a minimum of 100 m and an element from 1000 to
    // 1250 m, a worst place at 1030 m becomes 1100 m, leaving 100 and 150 m, neither of which can
    // be split again.
    if (absCoord.GetItem(d) - left.x < minLength)
        d = absCoord.FindIndex(left.x + minLength, VClamp::On);
    else if (right.x - absCoord.GetItem(d) < minLength)
        d = absCoord.FindIndex(right.x - minLength, VClamp::On);
    VProfileMark mark;
    mark.index = d;
    mark.x = absCoord.GetItem(d);
    mark.height = GetParameter(PRM_PROFILE).GetItem(d);
    // Adding can relocate the records, so left and right must not be used from here on.
    marks.Add(mark);
    marks.SortByIndex();
    // The new mark lies between its two neighbours, so after sorting its index is element + 1.
    UpdateProfileSlopes(element + 1);
    // The right part goes first: marks added there come after element + 1, so the left part keeps
    // its index.
    return SplitProfileElement(progress, element + 1, minLength, maxOffset) &&
           SplitProfileElement(progress, element, minLength, maxOffset);
}

void VDataSet::OptimizeProfile(VProgressInterface* progress)
{
    RequireInputs({PRM_PROF_MARKS, PRM_PROFILE, PRM_DIFF_PROFILE});
    VProfileMarkList& marks = GetProfileMarkList();
    ProgressOpen(progress, L"Оптимизация профиля");
    ProgressSetRange(progress, 0, 0);
    ProgressSetMessage(progress, 0, L"Оптимизация профиля");
    ProgressSetRange(progress, 0, static_cast<unsigned>(marks.GetCount()));
    if (marks.GetCount() > 2 && IsLoaded(PRM_DIFF_PROFILE))
    {
        // The first and last marks stay fixed. Each inner mark is fitted against neighbours
        // already moved by earlier passes, so the result depends on this order.
        for (std::uint64_t i = 1; i + 1 < marks.GetCount(); ++i)
        {
            ProgressSetPosition(progress, 0, static_cast<unsigned>(i));
            // Marks fitted before the cancel keep their new places, and the change is still
            // reported below.
            if (ProgressIsCancelled(progress))
                break;
            // The fit works on the live marks and profiles, not on copies; the callback lets it
            // refresh slopes and deviation for the mark it is trying out.
            VProfileMarkFit fit(i, VProfileMarkFitData{marks, absCoord, GetParameter(PRM_PROFILE),
                                                       GetParameter(PRM_DIFF_PROFILE),
                                                       [this](std::uint64_t k) { UpdateProfileSlopes(k); }});
            VProfileMarkSearch search(fit);
            VPatternSearch(search).Run(10, 1);
            // The search may end on a position it had met before: the derived profiles follow the mark.
            UpdateProfileSlopes(i);
        }
    }
    MarkChanged(PRM_PROF_MARKS);
}

// Replaces the marks by the element starts of the reference rides of the same direction and way.
// Heights come from this ride's profile, not from the database.
void VDataSet::TransferMeasuredProfile(VIBDatabase& database, VProgressInterface*)
{
    RequireInputs({PRM_ABS_COORD, PRM_APRINFO, PRM_PROF_MARKS});
    // The marks take their heights from the profile: without it the marks there are stay.
    if (!Load(PRM_PROFILE))
        throw VSimpleException(MakeNotLoadedText(PRM_PROFILE, L""), lastError, CharsToWString(__FILE__), __LINE__);
    VIBDataHandlerParameter rows;
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    {
        // Only read: the scope rolls it back.
        VIBTransactionGuard guard(database, transaction);
        database.QueryWithParams(transaction, REFERENCE_PROFILE_QUERY,
                                 {MakeTextParam(GetDirectionCodeText()), MakeTextParam(GetWayName())}, rows);
    }
    // Checked before the list is reset, so a way without reference marks leaves the present ones
    // in place.
    if (rows.GetRowCount() == 0)
        throw VSimpleException(L"В базе отсутствуют метки профиля.",
                               L"Направление " + GetDirectionCodeText() + L" путь " + GetWayName(),
                               CharsToWString(__FILE__), __LINE__);
    const VParameter& profile = GetParameter(PRM_PROFILE);
    VProfileMarkList& marks = GetProfileMarkList();
    marks.Reset();
    marks.loaded = true;
    marks.message.clear();
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const VIBField& start = rows.GetField(row, 0);
        if (start.IsNull())
            continue;
        const std::uint64_t frame = absCoord.FindIndex(start.GetDouble(), VClamp::Off);
        // Skips starts outside this ride and those too close to a mark already taken. Rows come in
        // ascending order, so the earlier one wins: of 1000, 1003 and 1006 m, the second is
        // dropped and the third kept.
        if (frame >= absCoord.GetCount() || frame >= profile.GetCount() || !CanPlaceProfileMark(frame))
            continue;
        VProfileMark mark;
        mark.index = frame;
        mark.x = absCoord.GetItem(frame);
        mark.height = profile.GetItem(frame);
        // A missing element type counts as no curve.
        mark.curveStart =
            !rows.GetField(row, 1).IsNull() && rows.GetField(row, 1).GetText(std::locale::classic()) == L"кривая";
        marks.Add(mark);
        marks.SortByIndex();
    }
    RebuildProfileSlopes();
    MarkChanged(PRM_PROF_MARKS);
}

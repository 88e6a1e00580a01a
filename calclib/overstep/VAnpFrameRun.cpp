/*
 * Collects the per-frame records of a curve and derives the sign, length, radius, wear limit and
 * unbalanced acceleration by which the curve oversteps are judged. In the acceleration searches
 * the category picks the channel pair, and records that are corrupt in that pair or have no speed
 * are passed over; the rest are multiplied by the sign of the whole run. That sign shifts with
 * each Push, so results hold only for the records pushed so far. The overstep bases at the end
 * copy their place from the first, middle and last records, which throws for an empty run.
 */
#include "calclib/overstep/VAnpFrameRun.h"

#include <algorithm>
#include <cmath>

#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/p_square_quantile.hpp>
#include <boost/accumulators/statistics/stats.hpp>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/numeric/NumericFunctions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"

namespace
{
// The radius of straight track, m.
constexpr double STRAIGHT_RADIUS = 50000;

VOverstepPosition PositionOf(const VPoint& point, bool withTime)
{
    return VOverstepPosition{point.latitude, point.longitude, point.altitude, withTime ? point.time : 0};
}

// The greatest signed acceleration over the records that the filter lets through, at the speed it gives; the
// search starts from (0, 0) and a record replaces the best only with a greater value.
template <class SpeedOf>
VAnpFramePoint MaxAnpOver(const VAnpFrameRun& run, VSpeedCategory category, SpeedOf speedOf)
{
    VAnpFramePoint best;
    for (std::size_t i = 0; i < run.GetCount(); ++i)
    {
        const VAnpFrameRecord& record = run.GetRecord(i);
        if (VAnpFrameRun::IsCorruptFor(record, category))
            continue;
        const VSpeed speed = speedOf(record);
        if (!speed.IsSet())
            continue;
        const double value = run.GetSignedAnp(record, category, speed);
        // Values arrive rounded to two decimals, so 0.701 and 0.704 tie at 0.70 and the earlier
        // record stays. A negative acceleration cannot win, because the best starts at 0.
        if (value > best.value)
            best = VAnpFramePoint{record.GetCoord(), value};
    }
    return best;
}
} // namespace

bool UsesAnpPairA(VSpeedCategory category)
{
    // Categories such as 0 to 3, 11 and 12 fall to pair B. GetAnp and IsCorruptFor both ask here,
    // so a record is checked on the same two channels it is calculated from.
    static constexpr std::array<VSpeedCategory, 8> pairA{4, 5, 6, 7, 8, 9, 10, 13};
    return std::find(pairA.begin(), pairA.end(), category) != pairA.end();
}

void VAnpFrameRun::Push(const VAnpFrameRecord& record)
{
    records.push_back(record);
    // The running sum spares GetSign a pass over the records, which matters because the searches
    // ask for the sign once per record. Corrupt curvature points are summed too.
    curvatureSum += record.points[VAnpFrameRecord::CURV].value;
}

int VAnpFrameRun::GetSign() const
{
    const double mean = records.empty() ? 0 : curvatureSum / static_cast<double>(records.size());
    return mean >= 0 ? 1 : -1;
}

double VAnpFrameRun::GetRunLength() const
{
    return records.empty() ? 0 : std::fabs(GetFirst().GetCoord() - GetLast().GetCoord());
}

bool VAnpFrameRun::IsUsable(double percent) const
{
    const auto usable = std::count_if(records.begin(), records.end(), [](const VAnpFrameRecord& r) {
        const VPoint& curv = r.points[VAnpFrameRecord::CURV];
        return curv.corrupt == 0 && r.points[VAnpFrameRecord::LEVEL].corrupt == 0 && curv.sideway == 0;
    });
    // Without records the share would be 0 / 0, so an empty run meets only a demand of 0 percent
    // or less.
    if (records.empty())
        return percent <= 0;
    return percent <= 100.0 * static_cast<double>(usable) / static_cast<double>(records.size());
}

VSpeeds VAnpFrameRun::GetSpeedsOverSpan(const VOverstepSituation& situation) const
{
    // Coordinates may fall along the run, so the two ends are sorted before they form the closed
    // interval.
    const double a = GetFirst().GetCoord();
    const double b = GetLast().GetCoord();
    return situation.GetSpeedsInRange(zel::interval<double>(std::min(a, b), std::max(a, b), true, true));
}

VSpeeds VAnpFrameRun::GetSpeedTableOverSpan(const VOverstepSituation& situation) const
{
    const double a = GetFirst().GetCoord();
    const double b = GetLast().GetCoord();
    return situation.GetSpeedsTable(zel::interval<double>(std::min(a, b), std::max(a, b), true, true));
}

double VAnpFrameRun::GetRadius(const VOverstepSituation& situation) const
{
    if (VDetectOptions::Instance().GetVar(L"USE_COURSE").ValueIs(L"Да") && GetRunLength() > 20)
    {
        // Only the two end records count: 100 m of run with a course change of 0.2 gives a radius
        // of 500 m. A change of 0 would divide by zero, hence the fixed straight radius.
        const double turn = std::fabs(GetFirst().points[VAnpFrameRecord::COURSE].value -
                                      GetLast().points[VAnpFrameRecord::COURSE].value);
        return turn > 0 ? RoundHalfUp(GetRunLength() / turn) : STRAIGHT_RADIUS;
    }
    return situation.GetPlanZeroLineRadius((GetFirst().GetCoord() + GetLast().GetCoord()) / 2);
}

double VAnpFrameRun::GetZeroLineBMiddle(const VOverstepSituation& situation) const
{
    if (records.empty())
        return 0;
    return situation.GetLevelZeroLine((GetFirst().GetCoord() + GetLast().GetCoord()) / 2);
}

double VAnpFrameRun::GetWearLimit() const
{
    double sum = 0;
    double squares = 0;
    std::size_t n = 0;
    for (const VAnpFrameRecord& record : records)
    {
        const VPoint& wear = record.points[VAnpFrameRecord::WEAR];
        if (wear.corrupt != 0)
            continue;
        sum += wear.value;
        squares += wear.value * wear.value;
        ++n;
    }
    if (n == 0)
        return 0;
    const double mean = sum / static_cast<double>(n);
    // For nearly equal values rounding can push the variance slightly below 0, and the clamp keeps
    // the square root from giving NaN. Wear of 2 and 4 has mean 3 and deviation 1, so 1.5 + 3 =
    // 4.5 becomes 5.
    const double deviation = std::sqrt(std::max(0.0, squares / static_cast<double>(n) - mean * mean));
    return RoundHalfUp(1.5 * deviation + mean);
}

double VAnpFrameRun::GetAnp(const VAnpFrameRecord& record, VSpeedCategory category, VSpeed speed)
{
    const bool a = UsesAnpPairA(category);
    const double k = record.points[a ? VAnpFrameRecord::CURV_A : VAnpFrameRecord::CURV_B].value;
    const double h = record.points[a ? VAnpFrameRecord::LEVEL_A : VAnpFrameRecord::LEVEL_B].value;
    return AnpByCurvature(speed.GetValue(), k, h);
}

bool VAnpFrameRun::IsCorruptFor(const VAnpFrameRecord& record, VSpeedCategory category)
{
    const bool a = UsesAnpPairA(category);
    return record.points[a ? VAnpFrameRecord::CURV_A : VAnpFrameRecord::CURV_B].corrupt != 0 ||
           record.points[a ? VAnpFrameRecord::LEVEL_A : VAnpFrameRecord::LEVEL_B].corrupt != 0;
}

double VAnpFrameRun::GetSignedAnp(const VAnpFrameRecord& record, VSpeedCategory category, VSpeed speed) const
{
    // The sign puts runs of negative mean curvature on the same footing as positive ones, so one
    // search for the greatest value serves both curve directions.
    return RoundToDigits(GetAnp(record, category, speed) * GetSign(), 2);
}

VAnpFramePoint VAnpFrameRun::GetMaxAnp(VSpeedCategory category, const VOverstepSituation& situation) const
{
    return MaxAnpOver(*this, category, [&](const VAnpFrameRecord& r)
                      { return GetSpeedsAtCoord(r.GetCoord(), category, situation); });
}

VAnpFramePoint VAnpFrameRun::GetMaxAnpAtSpeed(VSpeedCategory category, VSpeed speed) const
{
    return MaxAnpOver(*this, category, [&](const VAnpFrameRecord&) { return speed; });
}

VAnpFramePoint VAnpFrameRun::GetMaxAnpInRange(VSpeedCategory category, VSpeed speed,
                                              const zel::interval<double>& span) const
{
    // Records outside the span get an unset speed, which MaxAnpOver skips. The sign still comes
    // from the whole run, not from the part inside the span.
    return MaxAnpOver(*this, category, [&](const VAnpFrameRecord& r)
                      { return span.contains(r.GetCoord()) ? speed : VSpeed(); });
}

double VAnpFrameRun::GetMeanAnpAtSpeed(VSpeedCategory category, VSpeed speed,
                                       const VOverstepSituation& situation) const
{
    if (records.empty() || !speed.IsSet())
        return 0;
    double sum = 0;
    std::size_t n = 0;
    for (const VAnpFrameRecord& record : records)
    {
        const VSpeed own = GetSpeedsAtCoord(record.GetCoord(), category, situation);
        if (IsCorruptFor(record, category) || !own.IsSet())
            continue;
        // The lower speed is chosen record by record: at a speed of 60, a record permitted 80
        // counts at 60 and one permitted 40 stays at 40. Only the final mean is rounded here,
        // while GetMeanAnp averages values that are already rounded.
        sum += GetAnp(record, category, SpeedLess(own, speed) ? own : speed) * GetSign();
        ++n;
    }
    return n == 0 ? 0 : RoundToDigits(sum / static_cast<double>(n), 2);
}

double VAnpFrameRun::GetMeanAnp(VSpeedCategory category, const VOverstepSituation& situation) const
{
    double sum = 0;
    std::size_t n = 0;
    for (const VAnpFrameRecord& record : records)
    {
        const VSpeed own = GetSpeedsAtCoord(record.GetCoord(), category, situation);
        if (IsCorruptFor(record, category) || !own.IsSet())
            continue;
        sum += GetSignedAnp(record, category, own);
        ++n;
    }
    return n == 0 ? 0 : RoundToDigits(sum / static_cast<double>(n), 2);
}

double VAnpFrameRun::GetMedianCoordAbove(VSpeedCategory category, VSpeed speed,
                                         const VOverstepSituation& situation) const
{
    namespace acc = boost::accumulators;
    // The P-square method estimates the median from a few markers instead of storing the
    // coordinates, so the result may differ from the exact median.
    acc::accumulator_set<double, acc::stats<acc::tag::p_square_quantile>> median(acc::quantile_probability = 0.5);
    std::size_t n = 0;
    for (const VAnpFrameRecord& record : records)
    {
        const VSpeed own = GetSpeedsAtCoord(record.GetCoord(), category, situation);
        // A record permitted exactly the given speed is left out. Corrupt records do count, since
        // no channel value is read here.
        if (own.IsSet() && SpeedGreater(own, speed))
        {
            median(record.GetCoord());
            ++n;
        }
    }
    if (n == 0)
        return (GetFirst().GetCoord() + GetLast().GetCoord()) / 2;
    return acc::p_square_quantile(median);
}

void VFrameRunOverstep::TakeRunRecords(const VAnpFrameRun& run)
{
    const VPoint& middle = run.GetMiddle().GetPlacePoint();
    const VPoint& first = run.GetFirst().GetPlacePoint();
    const VPoint& last = run.GetLast().GetPlacePoint();
    dpp = static_cast<std::uint32_t>(middle.dpp);
    position = PositionOf(middle, true);
    startDpp = static_cast<std::uint32_t>(first.dpp);
    startPosition = PositionOf(first, false);
    endDpp = static_cast<std::uint32_t>(last.dpp);
    endPosition = PositionOf(last, false);
    pprKadrCode = pprFileCode = 0;
}

void VFrameRunOverstep::PlaceOnFrameRun(const VAnpFrameRun& run, const VOverstepSituation& situation)
{
    TakeRunRecords(run);
    // The ends keep the order of the records, so start may exceed end; users of the span take the
    // absolute difference or sort the two.
    start = run.GetFirst().GetCoord();
    end = run.GetLast().GetCoord();
    coord = run.GetMiddle().GetCoord();
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
}

int VMainFrameRunOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

std::wstring VMainFrameRunOverstep::GetDegreeText() const
{
    return std::wstring();
}

std::wstring VMainFrameRunOverstep::GetPenaltyText() const
{
    return std::wstring();
}

void VMainFrameRunOverstep::CommentSubgradeDeformation()
{
    if (IsInstruction436() && subgradeDeformation)
        AddComment(L"дз");
}

void VMainFrameRunOverstep::ExcludeOnHardwareFailure(const VAnpFrameRun& run)
{
    // Exactly half is enough: 5 usable records of 10 pass, 4 of 10 are excluded. An empty run
    // would be excluded as well.
    if (!run.IsUsable(50))
    {
        Exclude(L"Сбой аппаратуры");
        AddComment(L"сбой");
    }
}

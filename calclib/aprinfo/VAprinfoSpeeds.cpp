// Speed queries of the a-priori data: the speed set or one category's speed at a point, the highest and
// lowest speeds over a range, the speed with ramps towards lower neighbours, and the special categories.

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoPredicates.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double MIN_RAMP_SLOPE = 0.5; // km/h per metre

// The lower of two speeds, an unset speed losing.
VSpeed LowerSpeed(VSpeed a, VSpeed b)
{
    return SpeedLess(a, b) ? a : b;
}

// How far two speeds lie apart, km/h. A speed read from a file may be any 32-bit number, so the difference is taken
// in double.
double SpeedDifference(VSpeed a, VSpeed b)
{
    return std::fabs(static_cast<double>(a.GetValue()) - static_cast<double>(b.GetValue()));
}

template <class R>
VSpeed MinSpeedOver(const VAprinfoParameter<R>& list, VSpeedCategory category, double from, double to)
{
    VSpeed speed = UnsetSpeed;
    for (const R& record : list.GetRecords())
    {
        if (record.base < to && record.end > from)
            speed = LowerSpeed(record.spd.GetSpeed(category), speed);
    }
    return speed;
}

template <class R> VSpeeds SpeedsAt(const VAprinfoParameter<R>& list, double x)
{
    const std::int64_t index = list.FindIndex(x);
    return index < 0 ? VSpeeds() : list.GetRecords()[static_cast<std::size_t>(index)].spd;
}

} // namespace

VSpeeds VAprinfo::GetSpeeds(double x) const
{
    return SpeedsAt(speedList, x);
}

VSpeed VAprinfo::GetSpeed(VSpeedCategory category, double x) const
{
    const std::int64_t index = speedList.FindIndex(x);
    return index < 0 ? UnsetSpeed : speedList.GetRecords()[static_cast<std::size_t>(index)].spd.GetSpeed(category);
}

std::int32_t VAprinfo::GetSpeedWithRamps(VSpeedCategory category, double x) const
{
    const std::int64_t found = speedList.FindIndex(x);
    if (found < 0)
        return -1;
    const auto i = static_cast<std::size_t>(found);
    const auto speedOf = [&](std::size_t k) { return speedList.GetItem(k).spd.GetSpeed(category); };
    const VSpeed v = speedOf(i);

    // The nearest records of another speed on both sides; record 0 and the last record end the walks.
    std::size_t p = i;
    while (p > 0)
    {
        --p;
        if (p == 0 || speedOf(p) != v)
            break;
    }
    std::size_t n = i;
    while (n + 1 < speedList.GetCount())
    {
        ++n;
        if (speedOf(n) != v)
            break;
    }
    const VAprinfoSpeedRecord& record = speedList.GetItem(i);
    const VAprinfoSpeedRecord& previous = speedList.GetItem(p);
    const VAprinfoSpeedRecord& next = speedList.GetItem(n);
    const double length = std::fabs(record.end - record.base);
    const VSpeed vp = speedOf(p);
    const VSpeed vn = speedOf(n);

    const double s1 = std::max(SpeedDifference(v, vp) / length, MIN_RAMP_SLOPE);
    const double x0 = std::min(record.base, previous.end);
    const double left = LowerSpeed(vp, v).GetValue() + s1 * (x - x0);
    const double s2 = std::max(SpeedDifference(v, vn) / length, MIN_RAMP_SLOPE);
    const double x1 = std::max(next.base, record.end);
    const double right = LowerSpeed(vn, v).GetValue() - s2 * (x - x1);
    // Halves round to even.
    return static_cast<std::int32_t>(std::nearbyint(std::min({left, right, static_cast<double>(v.GetValue())})));
}

std::vector<VAprinfoSpeedRecord> VAprinfo::GetSpeedRecords(double from, double to, VSelectClip clip) const
{
    return speedList.GetRecords(
        from, to, [](const auto&) { return true; }, clip);
}

bool VAprinfo::SpeedsCover(double from, double to) const
{
    return std::any_of(speedList.GetRecords().begin(), speedList.GetRecords().end(),
                       [&](const VAprinfoSpeedRecord& record)
                       { return record.spd.GetMaxSpeed().IsSet() && record.base <= from && record.end >= to; });
}

std::vector<VAprinfoSpeedRecord> VAprinfo::GetAllSpeedRecords() const
{
    return GetSpeedRecords(absCoordBase, absCoordEnd, VSelectClip::Keep);
}

VSpeed VAprinfo::GetMaxSpeedForCategory(VSpeedCategory category, double from, double to) const
{
    VSpeed speed = UnsetSpeed;
    for (const VAprinfoSpeedRecord& record : speedList.GetRecords())
    {
        if (record.base < to && record.end > from)
            speed = MaxSpeed(speed, record.spd.GetSpeed(category));
    }
    return speed;
}

VSpeed VAprinfo::GetMinSpeedForCategory(VSpeedCategory category, double from, double to) const
{
    return MinSpeedOver(speedList, category, from, to);
}

VSpeed VAprinfo::GetMaxSpeedForCategories(const std::set<VSpeedCategory>& categories, double from, double to) const
{
    VSpeed speed = UnsetSpeed;
    for (VSpeedCategory category : categories)
        speed = MaxSpeed(speed, GetMaxSpeedForCategory(category, from, to));
    return speed;
}

VSpeed VAprinfo::GetMinSpeedForCategories(const std::set<VSpeedCategory>& categories, double from, double to) const
{
    VSpeed speed = UnsetSpeed;
    for (VSpeedCategory category : categories)
        speed = LowerSpeed(GetMinSpeedForCategory(category, from, to), speed);
    return speed;
}

VSpeeds VAprinfo::GetMaxSpeeds(double from, double to) const
{
    VSpeeds speeds;
    for (VSpeedCategory category : AllSpeedCategories)
        speeds.SetSpeed(category, GetMaxSpeedForCategory(category, from, to));
    return speeds;
}

VSpeeds VAprinfo::GetMinSpeedsInRange(double from, double to) const
{
    VSpeeds speeds;
    for (VSpeedCategory category : AllSpeedCategories)
        speeds.SetSpeed(category, GetMinSpeedForCategory(category, from, to));
    return speeds;
}

VSpeed VAprinfo::GetMinTempSpeedForCategory(VSpeedCategory category, double from, double to) const
{
    return MinSpeedOver(speedTmpList, category, from, to);
}

VSpeeds VAprinfo::GetMinTempSpeeds(double from, double to) const
{
    VSpeeds speeds;
    for (VSpeedCategory category : AllSpeedCategories)
        speeds.SetSpeed(category, GetMinTempSpeedForCategory(category, from, to));
    return speeds;
}

VSpeeds VAprinfo::GetTempSpeeds(double x) const
{
    return SpeedsAt(speedTmpList, x);
}

std::int32_t VAprinfo::GetTempSpeedReason(double x) const
{
    const std::int64_t index = speedTmpList.FindIndex(x);
    return index < 0 ? 0 : speedTmpList.GetRecords()[static_cast<std::size_t>(index)].reason_id;
}

std::vector<VAprinfoTempSpeedRecord> VAprinfo::GetTempSpeedRecords(double from, double to, VSelectClip clip) const
{
    return speedTmpList.GetRecords(from, to, HasTrainSpeed, clip);
}

std::vector<VAprinfoTempSpeedRecord> VAprinfo::GetAllTempSpeedRecords() const
{
    return speedTmpList.GetRecords(
        absCoordBase, absCoordEnd, [](const auto&) { return true; }, VSelectClip::Keep);
}

VSpeeds VAprinfo::GetTestrunSpeeds(double x) const
{
    return SpeedsAt(testrunList, x);
}

bool VAprinfo::HasSpecialSpeeds() const
{
    return std::any_of(speedList.GetRecords().begin(), speedList.GetRecords().end(),
                       [](const VAprinfoSpeedRecord& r) { return r.spd.HasSpecialCategory(); });
}

bool VAprinfo::HasSpecialSpeedSection(double from, double to) const
{
    return std::any_of(speedList.GetRecords().begin(), speedList.GetRecords().end(),
                       [&](const VAprinfoSpeedRecord& r)
                       { return from < r.end && to > r.base && r.spd.HasSpecialCategory(); });
}

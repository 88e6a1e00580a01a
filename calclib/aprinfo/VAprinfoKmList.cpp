// Way coordinates through the kilometre list, and the speed maxima of the speed list.

#include "calclib/aprinfo/VAprinfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr double MADE_UP_KM_LENGTH = 1000.0;
// Kilometre numbers are 32-bit: no coordinate lies further than this many made-up kilometres away.
constexpr double MAX_MADE_UP_KMS = 1e9;

// A made-up kilometre number, kept within the 32-bit numbers for the far or damaged coordinates and
// ranges that files may hold; 0 when it is not a number.
std::int32_t MadeUpKm(double km)
{
    if (std::isnan(km))
        return 0;
    return static_cast<std::int32_t>(std::clamp<double>(km, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::int32_t VAprinfo::GetKmDirection() const
{
    if (kmList.GetCount() == 0)
        return 0;
    const VAprinfoKmRecord& first = kmList.GetRecords().front();
    const VAprinfoKmRecord& last = kmList.GetRecords().back();
    if (last.km != first.km)
        return last.km > first.km ? 1 : -1;
    if (first.km >= 0)
        return first.len > 0 ? 1 : -1;
    return first.len < 0 ? 1 : -1;
}

VWayCoord VAprinfo::GetWayCoord(double absCoord) const
{
    if (!std::isfinite(absCoord))
        return VWayCoord();
    const std::int64_t index = kmList.FindIndex(absCoord);
    if (index >= 0)
        return kmList.GetRecords()[static_cast<std::size_t>(index)].GetWayCoord(absCoord);
    if (kmList.GetCount() == 0)
    {
        const std::int32_t km = MadeUpKm(std::trunc(absCoord / MADE_UP_KM_LENGTH));
        return VWayCoord(km, static_cast<float>(absCoord - MADE_UP_KM_LENGTH * km));
    }
    // Made-up kilometres of 1000 m continue from the ends of the loaded range; the step count is
    // computed, not walked, so that a far coordinate costs nothing.
    const std::int32_t direction = GetKmDirection();
    VAprinfoKmRecord made;
    double steps;
    if (absCoord >= absCoordEnd)
    {
        steps = std::min(std::floor((absCoord - absCoordEnd) / MADE_UP_KM_LENGTH), MAX_MADE_UP_KMS);
        made.base = absCoordEnd + steps * MADE_UP_KM_LENGTH;
        made.km = MadeUpKm(kmList.GetRecords().back().km + direction * (steps + 1));
    }
    else
    {
        steps = std::min(std::floor((absCoordBase - absCoord) / MADE_UP_KM_LENGTH), MAX_MADE_UP_KMS);
        if (absCoordBase - absCoord == steps * MADE_UP_KM_LENGTH)
            steps -= 1; // a coordinate on a border belongs to the later kilometre
        made.base = absCoordBase - (steps + 1) * MADE_UP_KM_LENGTH;
        made.km = MadeUpKm(kmList.GetRecords().front().km - direction * (steps + 1));
    }
    made.end = made.base + MADE_UP_KM_LENGTH;
    made.len = static_cast<float>(std::int64_t{made.km} * direction >= 0 ? MADE_UP_KM_LENGTH : -MADE_UP_KM_LENGTH);
    return made.GetWayCoord(absCoord);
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

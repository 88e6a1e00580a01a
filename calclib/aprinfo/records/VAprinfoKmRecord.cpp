/*
 * Converts between absolute coordinates and the metres of one kilometre, and divides that
 * kilometre into pickets. The sign of len decides the direction: metres count up from base when it
 * is positive and down from end when it is negative. Both builders work in a local list and move
 * it into pk once its coordinates are laid. GetPicketInfos and IsStandard take pk as it stands, so
 * a change of the kilometre's fields needs a rebuild before them.
 */
#include "calclib/aprinfo/records/VAprinfoKmRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr double PICKET_LENGTH = 100.0;
// A picket at either end of a kilometre this short or shorter joins its neighbour.
constexpr float SHORT_PICKET = 50.0f;

// Lays the pickets end to end from the coordinate in list order.
void LayFromBase(std::vector<VAprinfoPkRecord>& pickets, double start)
{
    for (VAprinfoPkRecord& picket : pickets)
    {
        picket.base = start;
        // Lengths are negative in a kilometre with falling metres, yet absolute coordinates must
        // still grow. The next picket starts from this same value, so rounding leaves no hole
        // between neighbours.
        picket.end = start + std::fabs(picket.len);
        start = picket.end;
    }
}

} // namespace

// With base 5000, end 6000, start_m 0 and len -1000, coordinate 5300 gives metre 6000 - 5300 =
// 700. A coordinate below base gives metre 1000 and one above end gives metre 0.
VWayCoord VAprinfoKmRecord::GetWayCoord(double absCoord) const
{
    float metre;
    if (absCoord < base)
        metre = len > 0 ? start_m : std::fabs(len) + start_m;
    else if (absCoord > end)
        metre = len > 0 ? len + start_m : start_m;
    else
        metre = static_cast<float>(len < 0 ? (end - absCoord) + start_m : (absCoord - base) + start_m);
    return VWayCoord(km, metre);
}

// Inverse of GetWayCoord inside the kilometre: with base 5000, end 6000, start_m 0 and len -1000,
// metre 700 gives 6000 - 700 = 5300. Unclamped, metres outside the kilometre extend the same line
// past its ends.
double VAprinfoKmRecord::GetAbsCoord(float metre, VClamp clamp) const
{
    if (clamp == VClamp::Clamped)
    {
        if (metre < start_m)
            return len >= 0 ? base : end;
        if (metre > start_m + std::fabs(len))
            return len >= 0 ? end : base;
    }
    const float offset = metre - start_m;
    return len < 0 ? end - offset : base + offset;
}

// Both ends count as inside, and the direction of the kilometre plays no part.
bool VAprinfoKmRecord::ContainsMetre(float metre) const
{
    return start_m <= metre && metre <= start_m + std::fabs(len);
}

void VAprinfoKmRecord::BuildPickets()
{
    const double first = start_m;
    const double last = static_cast<double>(start_m) + std::fabs(len);
    const float sign = len > 0 ? 1.0f : -1.0f;
    std::vector<VAprinfoPkRecord> pickets;
    // Picket c covers the metres (c - 1) * 100 + 1 up to c * 100 + 1; the first one that reaches past the
    // first metre is computed, so that a far first metre costs no walk.
    const double firstPicket = std::max(1.0, std::floor((first - 1) / PICKET_LENGTH) + 1);
    // A NaN first metre would slip through std::max as picket 1, so last is tested as well. The
    // upper bound leaves room for MAX_PICKETS increments of c without integer overflow.
    if (!std::isfinite(last) || !(firstPicket <= std::numeric_limits<std::int32_t>::max() - double(MAX_PICKETS)))
    {
        pk.clear();
        return;
    }
    for (auto c = static_cast<std::int32_t>(firstPicket); pickets.size() < MAX_PICKETS; ++c)
    {
        const double lo = (c - 1) * PICKET_LENGTH + 1;
        const double hi = lo + PICKET_LENGTH;
        if (first >= hi)
            continue;
        if (lo >= last)
            break;
        VAprinfoPkRecord picket;
        picket.km = km;
        picket.pk = c;
        picket.start_m = static_cast<float>(std::max(first, lo));
        picket.len = sign * static_cast<float>(std::min(last, hi) - std::max(first, lo));
        pickets.push_back(picket);
    }
    // For start_m 251 and len 300 the grid gives 50, 100, 100 and 50 m in pickets 3 to 6; joining
    // leaves 150 m in each of pickets 4 and 5. The size is tested again for the back, so one
    // picket always remains.
    if (pickets.size() >= 2 && std::fabs(pickets.front().len) <= SHORT_PICKET)
    {
        pickets[1].len += pickets.front().len;
        pickets.erase(pickets.begin());
    }
    if (pickets.size() >= 2 && std::fabs(pickets.back().len) <= SHORT_PICKET)
    {
        pickets[pickets.size() - 2].len += pickets.back().len;
        pickets.pop_back();
    }
    // The list always runs in the direction of the growing absolute coordinate.
    if (!(len > 0))
        std::reverse(pickets.begin(), pickets.end());
    // Coordinates are given in list order, so this has to follow the reversal.
    LayFromBase(pickets, base);
    pk = std::move(pickets);
}

void VAprinfoKmRecord::BuildPicketsFromLengths(const std::map<std::int32_t, std::int32_t>& lengths,
                                               std::int32_t direction, VKmAnchor anchor)
{
    // Numbers and lengths come from the database as any 32-bit numbers: the arithmetic on them is in double.
    std::vector<VAprinfoPkRecord> pickets;
    for (const auto& [number, length] : lengths)
    {
        VAprinfoPkRecord picket;
        picket.km = km;
        picket.pk = number;
        picket.len = static_cast<float>(static_cast<double>(direction) * length);
        pickets.push_back(picket);
    }
    // The map is ordered by number, so only zero lengths at the lowest and highest numbers go; one
    // in between stays in the list. Direction 0 makes every length zero and empties it.
    while (!pickets.empty() && pickets.front().len == 0)
        pickets.erase(pickets.begin());
    while (!pickets.empty() && pickets.back().len == 0)
        pickets.pop_back();
    // Without any length the kilometre shrinks to a point at its anchored end.
    if (pickets.empty())
    {
        len = 0;
        start_m = 0;
        if (anchor == VKmAnchor::AtBegin)
            end = base;
        else
            base = end;
        pk.clear();
        return;
    }
    // A lowest number of 3 puts the first metre at 200. Later pickets follow by their real
    // lengths, not by the grid: if picket 3 is 90 m long, the next one starts at 290.
    start_m = static_cast<float>((static_cast<double>(pickets.front().pk) - 1) * PICKET_LENGTH);
    float metre = start_m;
    for (VAprinfoPkRecord& picket : pickets)
    {
        picket.start_m = metre;
        len += picket.len;
        metre += std::fabs(picket.len);
    }
    // Reversed only now, because the first metres above were summed in ascending number order.
    if (direction < 0)
        std::reverse(pickets.begin(), pickets.end());
    if (anchor == VKmAnchor::AtBegin)
    {
        LayFromBase(pickets, base);
        end = pickets.back().end;
    }
    else
    {
        // Laid backwards from the fixed end: with end 6000 and a last picket of 90 m, that picket
        // begins at 5910, where the one before it ends.
        double running = end;
        for (auto it = pickets.rbegin(); it != pickets.rend(); ++it)
        {
            it->end = running;
            it->base = running - std::fabs(it->len);
            running = it->base;
        }
        base = pickets.front().base;
    }
    pk = std::move(pickets);
}

// Must get the picket's own kilometre, as the section is computed from the argument. When metres
// fall, the section starts at the larger metre.
VPicketInfo VAprinfoPkRecord::GetInfo(const VAprinfoKmRecord& kilometre) const
{
    VPicketInfo info;
    info.km = km;
    info.pk = pk;
    info.len = len;
    info.section = VWaySection(kilometre.GetWayCoord(base), kilometre.GetWayCoord(end));
    info.base = base;
    info.end = end;
    return info;
}

std::vector<VPicketInfo> VAprinfoKmRecord::GetPicketInfos() const
{
    std::vector<VPicketInfo> infos;
    for (const VAprinfoPkRecord& picket : pk)
    {
        // Zero lengths do occur in pk, for example from a zero between other lengths in the table.
        if (picket.len != 0)
            infos.push_back(picket.GetInfo(*this));
    }
    return infos;
}

bool VAprinfoKmRecord::IsStandard() const
{
    if (std::fabs(len) != 1000.0f || start_m != 0.0f || pk.size() != 10)
        return false;
    for (std::size_t i = 0; i < pk.size(); ++i)
    {
        // With falling metres the list starts at picket 10 and ends at picket 1.
        const std::int32_t number = len > 0 ? static_cast<std::int32_t>(i + 1) : static_cast<std::int32_t>(10 - i);
        const float length = len > 0 ? 100.0f : -100.0f;
        if (pk[i].pk != number || pk[i].len != length)
            return false;
    }
    return true;
}

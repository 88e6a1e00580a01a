// Way coordinates through the kilometre list: the direction of numbering, the kilometre of any number, the
// conversions of coordinates and sections in both directions, and the pickets.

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
    return static_cast<std::int32_t>(
        std::clamp<double>(km, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A kilometre of 1000 m without pickets; its metres run with the numbering when its number times the
// direction is not negative.
VAprinfoKmRecord MadeUpKilometre(double base, std::int32_t km, std::int32_t direction)
{
    VAprinfoKmRecord made;
    made.base = base;
    made.end = base + MADE_UP_KM_LENGTH;
    made.km = km;
    made.len = static_cast<float>(std::int64_t{km} * direction >= 0 ? MADE_UP_KM_LENGTH : -MADE_UP_KM_LENGTH);
    return made;
}

// The made-up kilometres that follow a border forward: the one of them that holds x (x >= border).
VAprinfoKmRecord ForwardFrom(double border, std::int32_t km, std::int32_t direction, double x)
{
    const double steps = std::min(std::floor((x - border) / MADE_UP_KM_LENGTH), MAX_MADE_UP_KMS);
    return MadeUpKilometre(border + steps * MADE_UP_KM_LENGTH, MadeUpKm(km + direction * (steps + 1)), direction);
}

// The made-up kilometres that precede a border: the one of them that holds x (x < border).
VAprinfoKmRecord BackwardFrom(double border, std::int32_t km, std::int32_t direction, double x)
{
    double steps = std::min(std::floor((border - x) / MADE_UP_KM_LENGTH), MAX_MADE_UP_KMS);
    if (border - x == steps * MADE_UP_KM_LENGTH)
        steps -= 1; // a coordinate on a border belongs to the later kilometre
    return MadeUpKilometre(border - (steps + 1) * MADE_UP_KM_LENGTH, MadeUpKm(km - direction * (steps + 1)), direction);
}

VPicket EmptyPicket()
{
    VPicket picket;
    picket.size = 0;
    return picket;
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

std::int64_t VAprinfo::FindKmIndex(std::int32_t km) const
{
    const std::vector<VAprinfoKmRecord>& kms = kmList.GetRecords();
    // The numbers run along the list in the direction of numbering, falling ones included.
    const std::int64_t direction = GetKmDirection() < 0 ? -1 : 1;
    auto it = std::lower_bound(kms.begin(), kms.end(), km,
                               [direction](const VAprinfoKmRecord& r, std::int32_t k)
                               { return r.km * direction < k * direction; });
    for (; it != kms.end(); ++it)
    {
        if (it->km == km)
            return it - kms.begin();
        if (it->km * direction > km * direction)
            break;
    }
    return -1;
}

bool VAprinfo::IsKmInRange(std::int32_t km) const
{
    const std::int64_t direction = GetKmDirection();
    if (direction == 0)
        return false;
    const std::int64_t k = km * direction;
    return kmList.GetRecords().front().km * direction <= k && k <= kmList.GetRecords().back().km * direction;
}

bool VAprinfo::IsFirstKm(std::int32_t km) const
{
    return kmList.GetCount() != 0 && FindKmIndex(km) == 0;
}

bool VAprinfo::IsLastKm(std::int32_t km) const
{
    return kmList.GetCount() != 0 && FindKmIndex(km) + 1 == static_cast<std::int64_t>(kmList.GetCount());
}

VAprinfoKmRecord VAprinfo::GetKm(std::int32_t km) const
{
    const std::int64_t index = FindKmIndex(km);
    if (index >= 0)
        return kmList.GetRecords()[static_cast<std::size_t>(index)];
    const std::int32_t direction = GetKmDirection();
    if (direction == 0)
        return MadeUpKilometre(MADE_UP_KM_LENGTH * km, km, 1);
    const std::vector<VAprinfoKmRecord>& kms = kmList.GetRecords();
    const std::int64_t k = std::int64_t{km} * direction;
    if (k > std::int64_t{kms.back().km} * direction)
    {
        const double steps = static_cast<double>(k - std::int64_t{kms.back().km} * direction);
        return MadeUpKilometre(kms.back().end + (steps - 1) * MADE_UP_KM_LENGTH, km, direction);
    }
    if (k < std::int64_t{kms.front().km} * direction)
    {
        const double steps = static_cast<double>(std::int64_t{kms.front().km} * direction - k);
        return MadeUpKilometre(kms.front().base - steps * MADE_UP_KM_LENGTH, km, direction);
    }
    // A number the list skips: behind the last record numbered before it.
    const auto before = std::find_if(kms.rbegin(), kms.rend(),
                                     [&](const VAprinfoKmRecord& r) { return std::int64_t{r.km} * direction < k; });
    const VAprinfoKmRecord& previous = before != kms.rend() ? *before : kms.front();
    const double steps = static_cast<double>(k - std::int64_t{previous.km} * direction);
    return MadeUpKilometre(previous.end + (steps - 1) * MADE_UP_KM_LENGTH, km, direction);
}

float VAprinfo::GetKmLength(std::int32_t km) const
{
    const std::int64_t index = IsKmInRange(km) ? FindKmIndex(km) : -1;
    if (index >= 0)
        return kmList.GetRecords()[static_cast<std::size_t>(index)].len;
    return static_cast<float>(GetKmDirection() * MADE_UP_KM_LENGTH);
}

VWaySection VAprinfo::GetKmSection(std::int32_t km) const
{
    VWaySection kmSection(VWayCoord(km, 0), VWayCoord(km, static_cast<float>(MADE_UP_KM_LENGTH)));
    const std::int64_t index = IsKmInRange(km) ? FindKmIndex(km) : -1;
    if (index >= 0)
    {
        const VAprinfoKmRecord& record = kmList.GetRecords()[static_cast<std::size_t>(index)];
        kmSection.start.m = record.start_m;
        kmSection.end.m = static_cast<float>((record.end - record.base) + record.start_m);
    }
    return kmSection;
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
    // Made-up kilometres of 1000 m continue from the ends of the loaded range; the step count is computed,
    // not walked, so that a far coordinate costs nothing.
    const std::int32_t direction = GetKmDirection();
    const std::vector<VAprinfoKmRecord>& kms = kmList.GetRecords();
    if (absCoord >= absCoordEnd)
        return ForwardFrom(absCoordEnd, kms.back().km, direction, absCoord).GetWayCoord(absCoord);
    if (!(absCoord >= absCoordBase))
        return BackwardFrom(absCoordBase, kms.front().km, direction, absCoord).GetWayCoord(absCoord);
    // Inside the loaded range but in no km record: before the list the kilometres precede its first
    // record; in a hole, or behind a list short of the range's end, they continue behind the last record
    // that begins before the coordinate.
    if (absCoord < kms.front().base)
        return BackwardFrom(kms.front().base, kms.front().km, direction, absCoord).GetWayCoord(absCoord);
    const auto after = std::upper_bound(kms.begin(), kms.end(), absCoord,
                                        [](double x, const VAprinfoKmRecord& r) { return x < r.base; });
    const VAprinfoKmRecord& previous = *(after - 1);
    return ForwardFrom(previous.end, previous.km, direction, absCoord).GetWayCoord(absCoord);
}

VWayCoord VAprinfo::GetWayCoord(double absCoord, VAprinfoKmRecord& record) const
{
    const std::int64_t index = kmList.FindIndex(absCoord);
    // Index -1 raises the list's range error, as the callers that ask for the record expect.
    record = kmList.GetItem(index < 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(index));
    return record.GetWayCoord(absCoord);
}

VWaySection VAprinfo::GetWaySection(const VRange& range) const
{
    const VWayCoord end = GetWayCoord(range.end);
    return VWaySection(GetWayCoord(range.begin), end);
}

VWaySection VAprinfo::GetWaySection(const VRange& range, VAprinfoKmRecord& record) const
{
    const VWayCoord end = GetWayCoord(range.end, record);
    return VWaySection(GetWayCoord(range.begin, record), end);
}

double VAprinfo::GetAbsCoord(const VWayCoord& coord, VAprinfoKmRecord::VClamp clamp) const
{
    const std::int64_t index = FindKmIndex(coord.km);
    if (index >= 0)
        return kmList.GetRecords()[static_cast<std::size_t>(index)].GetAbsCoord(coord.m, clamp);
    return GetKm(coord.km).GetAbsCoord(coord.m, clamp);
}

VRange VAprinfo::GetAbsSection(const VWaySection& waySection, VAprinfoKmRecord::VClamp clamp) const
{
    return VRange(GetAbsCoord(waySection.start, clamp), GetAbsCoord(waySection.end, clamp));
}

bool VAprinfo::IsWayCoordInKm(const VWayCoord& coord) const
{
    const std::int64_t index = FindKmIndex(coord.km);
    const VAprinfoKmRecord record = index >= 0 ? kmList.GetRecords()[static_cast<std::size_t>(index)] : GetKm(coord.km);
    return record.start_m <= coord.m && coord.m <= record.start_m + std::fabs(record.len);
}

std::vector<VAprinfoKmRecord> VAprinfo::GetKms(double from, double to, VSelectClip clip) const
{
    return kmList.GetRecords(
        from, to, [](const VAprinfoKmRecord& r) { return r.len > 0; }, clip);
}

std::vector<VAprinfoKmRecord> VAprinfo::GetKmBounds() const
{
    return GetKms(absCoordBase, absCoordEnd, VSelectClip::Keep);
}

VPicket VAprinfo::GetPicket(double absCoord) const
{
    // The km record that holds the coordinate is the kilometre of its way coordinate; only a coordinate that
    // no record holds needs the search by number.
    std::int64_t index = kmList.FindIndex(absCoord);
    if (index < 0)
        index = FindKmIndex(GetWayCoord(absCoord).km);
    if (index < 0)
        return EmptyPicket(); // a made-up kilometre has no pickets
    const VAprinfoKmRecord& km = kmList.GetRecords()[static_cast<std::size_t>(index)];
    for (const VAprinfoPkRecord& picket : km.pk)
    {
        if (picket.base <= absCoord && absCoord < picket.end)
            return picket.GetInfo(km);
    }
    return EmptyPicket();
}

std::vector<VPicket> VAprinfo::GetKmPickets(std::int32_t km) const
{
    const std::int64_t index = FindKmIndex(km);
    if (index < 0)
        return {};
    return kmList.GetRecords()[static_cast<std::size_t>(index)].GetPicketInfos();
}

std::vector<VPicket> VAprinfo::GetPickets(double from, double to, VSelectClip clip) const
{
    std::vector<VPicket> pickets;
    const std::int32_t direction = GetKmDirection();
    if (direction == 0)
        return pickets; // made-up kilometres have no pickets
    // Only listed kilometres have pickets, so the walk is cut to the ends of the list; a to whose kilometre lies
    // against the numbering ends it after the first kilometre.
    const std::vector<VAprinfoKmRecord>& kms = kmList.GetRecords();
    const std::int64_t d = direction;
    const std::int64_t first = std::max<std::int64_t>(GetWayCoord(from).km * d, kms.front().km * d);
    const std::int64_t last =
        std::min<std::int64_t>(std::max<std::int64_t>(GetWayCoord(to).km * d, first), kms.back().km * d);
    // Within them it visits the numbers that the list holds, in the order of numbering, not every number between:
    // the numbers come from files, and a damaged list may span billions of them.
    std::vector<std::int64_t> numbers;
    for (const VAprinfoKmRecord& record : kms)
    {
        const std::int64_t k = record.km * d;
        if (first <= k && k <= last)
            numbers.push_back(k);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (const std::int64_t k : numbers)
    {
        for (const VPicket& picket : GetKmPickets(static_cast<std::int32_t>(k * d)))
        {
            if (picket.base < to && picket.end > from)
                pickets.push_back(picket);
        }
    }
    if (clip == VSelectClip::Clip && !pickets.empty())
    {
        if (from > GetAbsCoord(pickets.front().section.start))
        {
            pickets.front().base = from;
            pickets.front().section.start = GetWayCoord(from);
        }
        if (to < GetAbsCoord(pickets.back().section.end))
        {
            pickets.back().end = to;
            pickets.back().section.end = GetWayCoord(to);
        }
    }
    return pickets;
}

std::vector<VRange> VAprinfo::GetDivisionsWithoutCodes(const VRange& range) const
{
    std::vector<VRange> sections;
    for (const VAprinfoDivisionRecord& division : divisionList.GetRecords())
    {
        if (!division.HasNoCodes())
            continue;
        const VRange part = VRange(division.base, division.end).Intersection(range);
        if (part.end > part.begin)
            sections.push_back(part);
    }
    return sections;
}

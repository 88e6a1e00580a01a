// Pairing of the creep beacons of the two threads.

#include "calclib/dataset/VRailMovement.h"

#include <algorithm>
#include <cmath>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VUgonList.h"
#include "calclib/params/VAbsCoordData.h"

namespace
{

// Compared strictly: beacons exactly this far apart stay unpaired.
constexpr double PAIR_DISTANCE = 5;

} // namespace

std::vector<VBeacon> BeaconsAtCoordinates(const VUgonList& list, const VAbsCoordData& coords)
{
    std::vector<VBeacon> beacons;
    for (std::uint64_t i = 0; i < list.GetCount(); ++i)
    {
        const VUgon& item = list.GetItem(i);
        // A frame index beyond the coordinates has no position to pair by.
        if (item.index >= coords.GetCount())
            continue;
        beacons.push_back(VBeacon{coords.GetItem(item.index), item.value, static_cast<std::uint8_t>(item.corrupt)});
    }
    return beacons;
}

double RailCreepNorm(double radius)
{
    // The sign of the radius does not matter: -320 gives 25. Each limit belongs to the next step,
    // so exactly 300 also gives 25.
    const double r = std::fabs(radius);
    if (r < 300)
        return 20;
    if (r < 350)
        return 25;
    if (r < 400)
        return 30;
    if (r < 2000)
        return 35;
    return 40;
}

double VRailMovement::GetCoord() const
{
    if (leftPresent && rightPresent)
        return (leftCoord + rightCoord) / 2;
    return leftPresent ? leftCoord : rightCoord;
}

double VRailMovement::GetMaxNormShare() const
{
    const double norm = RailCreepNorm(radius);
    double share = 0;
    bool any = false;
    for (const auto& [present, shift] : {std::pair{leftPresent, leftShift}, std::pair{rightPresent, rightShift}})
    {
        if (!present)
            continue;
        // A shift of 8 at radius 320 has the norm 25 and gives 8 * 5 / 25 = 1.6.
        const double value = shift * 5.0 / norm;
        // The first present side sets the share outright, so a negative one is not replaced by the
        // initial 0: a lone shift of -4 at norm 40 returns -0.5.
        share = any ? std::max(share, value) : value;
        any = true;
    }
    return share;
}

bool VRailMovementList::Build(const std::vector<VBeacon>& left, const std::vector<VBeacon>& right,
                              const std::function<double(double)>& radiusAt,
                              const std::function<VWayCoord(double)>& wayCoordAt)
{
    if (loaded)
        return true;
    records.clear();
    // A working copy, from which paired beacons are removed so that none is used twice. Left
    // beacons choose in list order: with left ones at 100 and 103 and a right one at 102.5, the
    // beacon at 100 takes it and 103 stays alone.
    std::vector<VBeacon> unpaired = right;
    // The sides must be filled in before this call, because the radius and way coordinate are
    // looked up at the coordinate derived from them.
    auto complete = [&](VRailMovement record)
    {
        const double x = record.GetCoord();
        record.radius = radiusAt(x);
        record.wayCoord = wayCoordAt(x);
        records.push_back(record);
    };
    for (const VBeacon& l : left)
    {
        VRailMovement record;
        record.leftCoord = l.coord;
        record.leftShift = l.shift;
        record.leftFlag = l.flag;
        record.leftPresent = true;
        auto nearest = unpaired.end();
        for (auto it = unpaired.begin(); it != unpaired.end(); ++it)
        {
            // The test for end comes first, since nearest must not be dereferenced until it points
            // at a beacon.
            if (nearest == unpaired.end() || std::fabs(it->coord - l.coord) < std::fabs(nearest->coord - l.coord))
                nearest = it;
        }
        if (nearest != unpaired.end() && std::fabs(nearest->coord - l.coord) < PAIR_DISTANCE)
        {
            record.rightCoord = nearest->coord;
            record.rightShift = nearest->shift;
            record.rightFlag = nearest->flag;
            record.rightPresent = true;
            // Erasing invalidates nearest, so its values are copied beforehand.
            unpaired.erase(nearest);
        }
        complete(record);
    }
    for (const VBeacon& r : unpaired)
    {
        VRailMovement record;
        record.rightCoord = r.coord;
        record.rightShift = r.shift;
        record.rightFlag = r.flag;
        record.rightPresent = true;
        complete(record);
    }
    // Stability keeps records with equal coordinates in the order they were made, those with a
    // left beacon before the right-only ones.
    std::stable_sort(records.begin(), records.end(),
                     [](const VRailMovement& a, const VRailMovement& b) { return a.GetCoord() < b.GetCoord(); });
    loaded = true;
    message.clear();
    return true;
}

bool VRailMovementList::Load(const VUgonList& left, const VUgonList& right, const VAbsCoordData& coords,
                             const VAprinfo& aprinfo)
{
    // Tested ahead of the sources, so a list already built succeeds even if they have since been
    // unloaded.
    if (loaded)
        return true;
    if (!left.loaded || !right.loaded || !coords.loaded || !aprinfo.isLoaded)
    {
        message = L"Не загружены исходные данные для расчёта";
        return false;
    }
    // The lambdas hold aprinfo by reference, which suffices because Build calls them while it runs
    // and does not keep them.
    return Build(
        BeaconsAtCoordinates(left, coords), BeaconsAtCoordinates(right, coords),
        [&aprinfo](double x) { return static_cast<double>(aprinfo.GetPassportRadius(x)); },
        [&aprinfo](double x) { return aprinfo.GetWayCoord(x); });
}

/*
 * Delays the level points behind the distortion detector, so that the zones which cut them are
 * known before the level detector sees them. Points pass from held to released to Examine, and
 * distortions are drained into zones before any point is examined. Reversing that order would let
 * level runs grow through a distortion.
 */
#include "calclib/detectors/VLevelAnalyser.h"

#include <algorithm>
#include <cmath>

VLevelAnalyser::VLevelAnalyser(const VOverstepSituation& situation, const VDetectorSituation& lookups)
    : distortion(situation, lookups), level(situation)
{
}

void VLevelAnalyser::TakeDistortion(const VBasicOverstepPtr& overstep)
{
    if (overstep->GetDegree() >= 2)
        zones.push_back(overstep);
    Emit(overstep);
}

bool VLevelAnalyser::IsInDistortionZone(double coord) const
{
    return std::any_of(zones.begin(), zones.end(),
                       [coord](const VBasicOverstepPtr& zone)
                       {
                           // Ends 1200.4 and 1215.5 become 1200 and 1216, so 1216 is inside and
                           // 1216.2 is not; min and max allow for falling coordinates.
                           const double a = std::floor(zone->GetStart() + 0.5);
                           const double b = std::floor(zone->GetEnd() + 0.5);
                           return std::min(a, b) <= coord && coord <= std::max(a, b);
                       });
}

void VLevelAnalyser::Put(const VPoint& point)
{
    distortion.Put(point);
    held.push_back(point);
    // With the newest point at 1251, the one at 1000 is released and the one at 1001 stays. The
    // newest point itself always stays, which ends the loop.
    while (std::fabs(held.back().coord - held.front().coord) > DELAY)
    {
        released.push_back(held.front());
        held.pop_front();
    }
    for (; distortion.HasData(); distortion.Pop())
        TakeDistortion(distortion.Front());
}

// A point inside a distortion zone closes the level runs, at a section boundary and at the end of data alike.
void VLevelAnalyser::Examine(const VPoint& point)
{
    if (IsInDistortionZone(point.coord))
        level.Flush();
    else
        level.Put(point);
}

void VLevelAnalyser::Flush()
{
    distortion.Flush();
    for (; distortion.HasData(); distortion.Pop())
        TakeDistortion(distortion.Front());
    // Appending behind the released points keeps ride order.
    released.insert(released.end(), held.begin(), held.end());
    held.clear();
    for (; !released.empty(); released.pop_front())
        Examine(released.front());
    level.Flush();
    for (; level.HasData(); level.Pop())
        Emit(level.Front());
}

void VLevelAnalyser::Clear()
{
    distortion.Clear();
    for (; !distortion.IsEmpty(); distortion.Pop())
        TakeDistortion(distortion.Front());
    for (; !released.empty(); released.pop_front())
        Examine(released.front());
    level.Clear();
    for (; !level.IsEmpty(); level.Pop())
        Emit(level.Front());
}

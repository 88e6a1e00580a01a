#pragma once

// The track objects of the start-ride dialog: the ways of the track database with their ends, user point, switches
// and station sections, loaded once into an object list that the caller keeps between dialogs. Points are shared:
// the list, the dialog's trees and the route sections refer to the same point objects.

#include <memory>
#include <string>
#include <vector>

#include "kesp/acquisition/VKespRideDescr.h"

class VIBDatabase;
class VProgressInterface;
class wxWindow;

// One station section on a way: its begin (kind 1), axis (2) and end (3) point.
struct VKespStation
{
    std::wstring name;
    std::wstring code;
    std::shared_ptr<VWayPoint> start;
    std::shared_ptr<VWayPoint> axis;
    std::shared_ptr<VWayPoint> end;
};

// One way of the object list. Without routes only the way is filled.
struct DirWayEntry
{
    std::shared_ptr<VDirWay> way;
    // The way's one point with typed coordinates (kind 6), at 0 km 0 m until the operator types them.
    std::shared_ptr<VWayPoint> userPoint;
    std::shared_ptr<VWayPoint> beginPoint;
    std::shared_ptr<VWayPoint> endPoint;
    std::vector<std::shared_ptr<VKespStation>> stations;
    std::vector<std::shared_ptr<VWayPoint>> switches;
    // User point, begin, end, the switches, then each station's begin, axis and end.
    std::vector<std::shared_ptr<VWayPoint>> points;

    // Whether the position lies in the way's range, both ends included.
    bool Contains(const VWayCoord& position) const;
};

using VTrackObjects = std::vector<DirWayEntry>;

// Empties the list and loads the ways (and with routes their switches and station sections valid today) from the
// database, reporting each phase to the progress. A switch is keyed by its database key, so that a route file
// names the same switch after other switches were added or removed. An error is shown in a message box over the
// parent and gives false; the ways loaded before it stay.
bool LoadTrackObjects(VIBDatabase& database, VTrackObjects& objects, bool buildRoutes, VProgressInterface& progress,
                      wxWindow* parent);

// A point of the kind at the position.
std::shared_ptr<VWayPoint> MakeWayPoint(std::int32_t kind, const VWayCoord& position);

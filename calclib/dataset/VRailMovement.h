#pragma once

// The creep of continuous welded rail strings (RAIL_MOVEMENT): the creep beacons measured on the two threads,
// paired by coordinate into one list of records sorted by coordinate.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "baselib/types/VWayCoord.h"

class VAbsCoordData;
class VAprinfo;
class VUgonList;

// One creep beacon of one thread.
struct VBeacon
{
    // Absolute coordinate of the beacon's frame, m.
    double coord = 0;
    float shift = 0;
    std::uint8_t flag = 0;
};

// The beacons of a beacon list (BEACONS_LEFT, BEACONS_RIGHT) at the coordinates of their frames, in list order;
// the flag is the beacon's stored corrupt mark. Records past the coordinates are left out.
std::vector<VBeacon> BeaconsAtCoordinates(const VUgonList& list, const VAbsCoordData& coords);

// The creep norm (mm) for a curve radius: 20 below 300 m, 25 below 350, 30 below 400, 35 below 2000, 40 otherwise.
double RailCreepNorm(double radius);

struct VRailMovement
{
    double leftCoord = 0;
    float leftShift = 0;
    std::uint8_t leftFlag = 0;
    bool leftPresent = false;
    double rightCoord = 0;
    float rightShift = 0;
    std::uint8_t rightFlag = 0;
    bool rightPresent = false;
    // A-priori curve radius at the record coordinate, 50000 outside curves.
    double radius = 50000;
    VWayCoord wayCoord;

    // The mean of the coordinates of the present sides.
    double GetCoord() const;
    // The largest shift × 5 / norm of the present sides; 0 without any.
    double GetMaxNormShare() const;
};

class VRailMovementList
{
public:
    // Each left beacon takes the nearest right beacon (the first of equal distances) when it lies less than 5 m
    // away; the right beacons left over make records of their own. radiusAt and wayCoordAt complete each record
    // at its coordinate. The records are sorted by coordinate; sets the loaded flag. True at once when loaded.
    bool Build(const std::vector<VBeacon>& left, const std::vector<VBeacon>& right,
               const std::function<double(double)>& radiusAt, const std::function<VWayCoord(double)>& wayCoordAt);

    // Build from the ride's beacon lists at the ride's coordinates, radii and way coordinates from the a-priori
    // data. False with "Не загружены исходные данные для расчёта" when one of them is not loaded.
    bool Load(const VUgonList& left, const VUgonList& right, const VAbsCoordData& coords, const VAprinfo& aprinfo);

    std::size_t GetCount() const { return records.size(); }
    const VRailMovement& GetItem(std::size_t i) const { return records.at(i); }

    bool loaded = false;
    std::wstring message;

private:
    std::vector<VRailMovement> records;
};

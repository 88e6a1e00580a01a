#pragma once

// The point record of the processing chains: one measured position with its value and the facts that
// travel with it. Copied by value. And the read-only operations on point sequences that the stream stages
// and their consumers share.

#include <cstdint>
#include <deque>

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/types/VRange.h"

struct VPoint
{
    // Absolute coordinate, m.
    double coord = 0;
    double value = 0;
    // The value is unreliable.
    std::uint8_t corrupt = 0;
    // The point lies on an exit to a side track: a second reason for invalidity.
    std::uint8_t sideway = 0;
    std::int32_t dpp = 0;
    std::int32_t ppr_kadr_code = 0;
    std::int32_t ppr_file_code = 0;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    // Time stamp, s.
    double time = 0;

    // Every field after the value becomes zero.
    void Init(double coordinate, double pointValue);
    void InitFlagged(double coordinate, double pointValue, std::uint8_t corruptFlag);
    void InitFull(double coordinate, double pointValue, std::uint8_t corruptFlag, std::uint8_t sidewayFlag,
                  std::int32_t dppCount, std::int32_t pprKadrCode, std::int32_t pprFileCode, double gpsLatitude,
                  double gpsLongitude, double gpsAltitude, double timeStamp);

    // (coordinate, value).
    VPlanePoint CopyXY() const { return VPlanePoint{coord, value}; }
    bool IsValid() const { return corrupt == 0 && sideway == 0; }
    double GetTime() const { return time; }
    std::uint8_t GetSideway() const { return sideway; }
};

// Points in arrival order: appended at the back, removed at the front, indexed from the front.
using VPointSequence = std::deque<VPoint>;

// The operations that return a point, or a value or coordinate of one, need a non-empty sequence.
double PointDequeSpan(const VPointSequence& points);
double PointDequeMidCoord(const VPointSequence& points);
// Nearest to the mid coordinate; the earlier on equal distance.
const VPoint& PointDequeMiddlePoint(const VPointSequence& points);
// Nearest to the coordinate; the earlier on equal distance.
const VPoint& PointDequeNearestPoint(const VPointSequence& points, double coordinate);
// From the smaller to the larger end coordinate, both ends closed.
zel::interval<double> PointDequeRange(const VPointSequence& points);
// Over the points without the corrupt flag; NaN when there is none.
double PointDequeMeanValid(const VPointSequence& points);
// Population standard deviation over the points without the corrupt flag; 0 for none or one.
double PointDequeRmsValid(const VPointSequence& points);
bool PointDequeHasCorrupt(const VPointSequence& points);
// Neither flag on any point; true for an empty sequence.
bool PointDequeAllValid(const VPointSequence& points);
// The earliest of equal values.
const VPoint& PointDequeMaxPoint(const VPointSequence& points);
double PointDequeMaxValue(const VPointSequence& points);
double PointDequeMaxCoord(const VPointSequence& points);
const VPoint& PointDequeMinPoint(const VPointSequence& points);
double PointDequeMinValue(const VPointSequence& points);
double PointDequeMaxAbsValue(const VPointSequence& points);
// Keeps the source's order: at the back of the target when the source's coordinates rise, else at the
// front.
void PointDequeAppendOrdered(VPointSequence& target, const VPointSequence& source);
double PointCoordDistance(const VPoint& a, const VPoint& b);

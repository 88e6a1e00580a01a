#pragma once

// The peaks of the reduced axle-box accelerations of a ride: runs of points where either rail's acceleration
// reaches the threshold, a point more than the gap away from the last peak starting a new one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AxleBoxPeak
{
    // g.
    static constexpr double Threshold = 6;
    // m: a point further than this from the last peak's coordinate starts a new peak.
    static constexpr double Gap = 1.5;
    // m/s² in one g.
    static constexpr double Gravity = 9.81;

    double threshold = Threshold;
    // Absolute coordinate, m.
    double coordinate = 0;
    // The largest accelerations of the left and right rail in the peak, g.
    double left = 0;
    double right = 0;
    // km/h at the peak's first point.
    double speed = 0;

    // side -1 the left rail, 1 the right: the acceleration with 2 decimals, in "<strong>" when it reaches the
    // threshold; any other side "0.00".
    std::wstring GetSideText(std::int32_t side) const;
};

// One point of the ride: absolute coordinate (m), the two rails' accelerations (m/s²) and the speed (km/h).
struct AxleBoxPoint
{
    double coordinate = 0;
    double left = 0;
    double right = 0;
    double speed = 0;
};

// The peaks of the points 0 .. count - 1 in ride order. A point that joins a peak moves its coordinate to the
// mean of the two and raises each side to the larger value; the speed stays that of the first point.
std::vector<AxleBoxPeak> FindAxleBoxPeaks(std::uint64_t count,
                                          const std::function<AxleBoxPoint(std::uint64_t)>& pointAt);
// The mean distance between consecutive peaks, m; 0 for fewer than two.
double MeanPeakStep(const std::vector<AxleBoxPeak>& peaks);

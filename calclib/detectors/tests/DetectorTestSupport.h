#pragma once

// Fixtures of the detector tests: a track situation with fixed answers that also answers the detectors' own
// lookups, and the points of one channel of a synthetic ride file as the chain reads them.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/detectors/VDetectorSituation.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

struct VFixedDetectorSituation : VFixedSituation, VDetectorSituation
{
    // Vertices of the zero lines, m.
    std::vector<double> planVertices;
    std::vector<double> levelVertices;
    double planZeroLine = 0;
    bool switchZoneA = false;
    bool switchZoneB = false;
    bool switchMark = false;

    static std::size_t Count(const std::vector<double>& vertices, const zel::interval<double>& range)
    {
        return static_cast<std::size_t>(
            std::count_if(vertices.begin(), vertices.end(), [&](double x) { return range.contains(x); }));
    }
    std::size_t CountPlanZeroLinePoints(const zel::interval<double>& range) const override
    {
        return Count(planVertices, range);
    }
    std::size_t CountLevelZeroLinePoints(const zel::interval<double>& range) const override
    {
        return Count(levelVertices, range);
    }
    bool FindSwitchZoneA(const zel::interval<double>&, std::int32_t) const override { return switchZoneA; }
    bool FindSwitchZoneB(const zel::interval<double>&, std::int32_t) const override { return switchZoneB; }
    bool IsSwitchMark(const zel::interval<double>&) const override { return switchMark; }
    // Switch reference coordinates of the left (-1) and the right (1) rail.
    std::vector<double> leftSwitches;
    std::vector<double> rightSwitches;
    bool HasSwitchNear(const zel::interval<double>& range, std::int32_t side) const override
    {
        return Count(side == -1 ? leftSwitches : rightSwitches, range) > 0;
    }
    // Kilometres of 1000 m from 0.
    std::uint64_t GetKmIndex(double x) const override { return static_cast<std::uint64_t>(x / 1000); }
    double GetPlanZeroLine(double) const override { return planZeroLine; }
    // The plan zero line's piece before the break and after it.
    double planBreak = 1e9;
    VLineEquation planAfterBreak = HorizontalLine(0);
    VLineEquation GetPlanZeroLinePoint(double x) const override
    {
        return x < planBreak ? planZeroLinePiece : planAfterBreak;
    }
};

// The standard ride without its passport objects: ten straight kilometres. The detectors here read the situation
// of the fixture, whose zero lines are those of straight track.
inline testkit::VSyntheticRide StraightRide()
{
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, std::vector<double>(10, 1000));
    return ride;
}

// The points of the channel, one per frame in ride order, read back from the ride file the ride writes. A measured
// channel is never flat: a ripple of the amplitude (mm) and a 2.3 m wavelength on top of the ride's values keeps
// the finders working the way they do on a real ride, far below every norm.
inline std::vector<VPoint> ReadChannel(const testkit::VSyntheticRide& ride, std::int32_t code, double ripple = 0.3)
{
    TempFolder folder;
    const std::filesystem::path path = folder.Path() / testkit::RideFileName;
    ride.Write(path);
    VDataSet data;
    data.Open(platform::ToWide(path), VFileOpenMode::Read);
    if (!data.Load(PRM_ABS_COORD) || !data.Load(code))
        throw std::runtime_error("the synthetic ride does not load");
    std::vector<VPoint> points;
    points.reserve(ride.GetFrameCount());
    for (std::uint64_t i = 0; i < ride.GetFrameCount(); ++i)
    {
        VPoint point = data.GetParameterAt(code, i);
        point.value += ripple * std::sin(2 * 3.14159265358979 * point.coord / 2.3);
        points.push_back(point);
    }
    return points;
}

// Everything the node releases while the points stream through it, then at the end of data.
template <typename Node> std::vector<VBasicOverstepPtr> RunRide(Node& node, const std::vector<VPoint>& points)
{
    std::vector<VBasicOverstepPtr> out;
    const auto take = [&](bool all)
    {
        while (all ? !node.IsEmpty() : node.HasData())
        {
            out.push_back(node.Front());
            node.Pop();
        }
    };
    for (const VPoint& point : points)
    {
        node.Put(point);
        take(false);
    }
    node.Clear();
    node.Flush();
    take(true);
    return out;
}

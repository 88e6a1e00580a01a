#pragma once

// Coordinates of the shapes a ride's records take in the world, drawn from a seed: a chain of segments of random
// kinds and lengths after a first one forward, each a share of the ride, so that one seed gives the same shape at any
// number of points. A segment goes forward a step a point, stands (every point at one place), jumps back or forward and
// goes on from there, drifts a few millimetres a point, or scatters its points by a few centimetres around one place.

#include <cstdint>
#include <string>
#include <vector>

class VAbsCoordData;

namespace testkit
{

enum class VSegmentKind
{
    Forward,
    Standing,
    JumpBack,
    JumpForward,
    Drifting,
    Noise,
};

class VCoordinateShape
{
public:
    explicit VCoordinateShape(std::uint32_t seed);

    // The coordinates of n points, m, from 0 with step metres a point where the shape goes forward.
    std::vector<double> Make(std::uint64_t n, double step = 0.25) const;
    // The coordinate made anew with its point count kept.
    void Apply(VAbsCoordData& coords, double step = 0.25) const;
    // The segments in words, for the trace of a test.
    std::string Describe() const;
    // The most work over large points for a cost of n log n, given the work over small ones: that grown as
    // n log n, with a margin for the work that does not grow with the points. The growth is taken from at least the
    // work of n log n a window statistic may spend at any size (the making of its structures and a query of the
    // logarithm a point): a shape whose small ride asks fewer windows or smaller ones than the large (windows cut
    // at the ride's ends, a drift shorter than a window) would otherwise count a logarithmic query as growth.
    static double AllowedWork(std::uint64_t smallWork, std::uint64_t small, std::uint64_t large);

private:
    struct VSegment
    {
        VSegmentKind kind = VSegmentKind::Forward;
        // Share of the points, and for a jump its length as a share of the way gone so far (back) or of the ride's
        // length (forward).
        double share = 0;
        double jump = 0;
    };

    std::uint32_t seed;
    std::vector<VSegment> segments;
};

} // namespace testkit

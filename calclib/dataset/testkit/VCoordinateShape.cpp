#include "calclib/dataset/testkit/VCoordinateShape.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "calclib/params/VAbsCoordData.h"

namespace testkit
{
namespace
{
// A point of a drifting segment moves by this share of a step; the points of a noisy one lie within this of its
// place, m.
constexpr double DRIFT_SHARE = 0.01;
constexpr double NOISE = 0.02;
// The work a point of a window statistic may take at any size, in units of the logarithm of the points: the ranks'
// direct windows up to a sort of the series, the making of the wavelet matrix (a sort and a pass a level) and a
// query a point; a query of the kept trees visits at most two blocks of points and two nodes a level.
constexpr double LOG_WORK = 4;

const char* KindName(VSegmentKind kind)
{
    switch (kind)
    {
    case VSegmentKind::Forward:
        return "forward";
    case VSegmentKind::Standing:
        return "standing";
    case VSegmentKind::JumpBack:
        return "back";
    case VSegmentKind::JumpForward:
        return "ahead";
    case VSegmentKind::Drifting:
        return "drifting";
    case VSegmentKind::Noise:
        return "noise";
    }
    return "";
}
} // namespace

VCoordinateShape::VCoordinateShape(std::uint32_t seed) : seed(seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> kind(0, static_cast<int>(VSegmentKind::Noise));
    std::uniform_real_distribution<double> share(0.02, 0.4);
    std::uniform_real_distribution<double> jump(0.1, 1.0);
    double left = 1;
    while (left > 0)
    {
        // A ride sets off forward, so that its windows have a way to lie on.
        const auto next = segments.empty() ? VSegmentKind::Forward : static_cast<VSegmentKind>(kind(random));
        VSegment segment{next, std::min(left, share(random)), jump(random)};
        left -= segment.share;
        segments.push_back(segment);
    }
}

std::vector<double> VCoordinateShape::Make(std::uint64_t n, double step) const
{
    std::vector<double> coords;
    coords.reserve(n);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> scatter(-NOISE, NOISE);
    const double length = step * static_cast<double>(n);
    double x = 0;
    double share = 0;
    for (const VSegment& segment : segments)
    {
        share += segment.share;
        const auto end = segment.share >= 1 || &segment == &segments.back()
                             ? n
                             : std::min(n, static_cast<std::uint64_t>(std::llround(share * static_cast<double>(n))));
        if (segment.kind == VSegmentKind::JumpBack)
            x -= segment.jump * x;
        else if (segment.kind == VSegmentKind::JumpForward)
            x += segment.jump * length;
        const double place = x;
        while (coords.size() < end)
        {
            switch (segment.kind)
            {
            case VSegmentKind::Standing:
                break;
            case VSegmentKind::Drifting:
                x += DRIFT_SHARE * step;
                break;
            case VSegmentKind::Noise:
                x = place + scatter(random);
                break;
            default:
                x += step;
                break;
            }
            coords.push_back(x);
        }
        x = std::max(x, place);
    }
    return coords;
}

void VCoordinateShape::Apply(VAbsCoordData& coords, double step) const
{
    const std::vector<double> made = Make(coords.GetCount(), step);
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        coords.GetItem(i) = made[i];
}

std::string VCoordinateShape::Describe() const
{
    std::string text = "seed " + std::to_string(seed) + ":";
    for (const VSegment& segment : segments)
        text +=
            std::string(" ") + KindName(segment.kind) + " " + std::to_string(std::lround(100 * segment.share)) + "%";
    return text;
}

double VCoordinateShape::AllowedWork(std::uint64_t smallWork, std::uint64_t small, std::uint64_t large)
{
    const auto cost = [](std::uint64_t n) { return static_cast<double>(n) * std::log2(static_cast<double>(n)); };
    return 1.5 * cost(large) / cost(small) * std::max(static_cast<double>(smallWork), LOG_WORK * cost(small));
}

} // namespace testkit

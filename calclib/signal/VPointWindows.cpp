// Windows of metres around one point, found by the window finder.

#include "calclib/signal/VPointWindows.h"

#include "calclib/params/VParameter.h"

VPointWindows::VPointWindows(const VAbsCoordData& coords) : coords(coords), finder(coords) {}

// The window is length wide in all, half to each side of the point. Unlike HasCorrupt, both bounds
// are looked up with clamping off.
double VPointWindows::DeviationFromMean(VParameter& p, std::uint64_t i, double length) const
{
    const double x = coords.GetItem(i);
    const double low = x - length / 2;
    const double high = x + length / 2;
    const double mean = p.GetMean(finder.Start(i, low, high, VClamp::Off), finder.End(i, low, high, VClamp::Off));
    // A mean of exactly 0 is read as no mean, so the result is then 0 whatever the point's own
    // value.
    return mean == 0 ? 0 : p.GetItem(i) - mean;
}

bool VPointWindows::HasCorrupt(const VParameter& p, std::uint64_t i, double w)
{
    const double x = coords.GetItem(i);
    const std::uint64_t a = finder.Start(i, x - w / 2, x + w / 2, VClamp::On);
    const std::uint64_t b = finder.End(i, x - w / 2, x + w / 2, VClamp::On);
    // Indices past the series or a reversed pair count as no corrupt point; a equal to b still
    // goes on to the count.
    if (a >= p.GetCount() || b >= p.GetCount() || b < a)
        return false;
    return p.GetCorruptCount(a, b) > 0;
}

double VPointWindows::SecondDifference(VParameter& p, std::uint64_t i, double w) const
{
    const double x = coords.GetItem(i);
    const std::uint64_t s = finder.Start(i, x - w, x + w, VClamp::Off);
    const std::uint64_t e = finder.End(i, x - w, x + w, VClamp::Off);
    if (!(s < e && p.IsInNonZeroRange(s) && p.IsInNonZeroRange(e)))
        return 0;
    // Here w is the reach to each side, not the full width: values 1, 2, 5 with w = 10 give (1 - 4
    // + 5) / 100 = 0.02.
    return (static_cast<double>(p.GetItem(s)) - 2.0 * p.GetItem(i) + p.GetItem(e)) / (w * w);
}

#pragma once

// Running statistics over the values of a computation and over sliding windows of points
// (x = coordinate in metres, y = value).

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/types/VRange.h"

#include <cstdint>
#include <deque>
#include <map>

// Count, mean and population variance, updated one value at a time.
struct VMeanVariance
{
    std::uint64_t count = 0;
    double mean = 0.0;
    double variance = 0.0;

    void Add(double value);
};

// Population covariance of x and y with the mean and variance of each.
struct VCorrelationStat
{
    std::uint64_t count = 0;
    double sumX = 0.0;
    double sumY = 0.0;
    double covariance = 0.0;
    VMeanVariance x;
    VMeanVariance y;

    void Add(double xValue, double yValue);
};

// Not guarded: zero variance gives an infinite or undefined value.
double CorrelationCoefficient(const VCorrelationStat& stat);

// The sums of a least-squares fit over a first-in-first-out window of points.
struct VRegressionWindow
{
    double sumY = 0.0;
    double sumY2 = 0.0;
    double sumX = 0.0;
    double sumX2 = 0.0;
    double sumXY = 0.0;
    std::deque<VPlanePoint> points;

    void Add(const VPlanePoint& point);
    // Takes the oldest point off; an empty window stays as it is.
    void Remove();
    std::size_t Count() const { return points.size(); }
};

// The least-squares line of the window; a zero denominator b is replaced by the double epsilon so that
// the line stays usable with LineYAtX.
VLineEquation LinearRegressionLine(const VRegressionWindow& window);

// Whether pushing or popping a point keeps the minimum and maximum up to date.
enum class VRangeUpdate
{
    Keep,
    Update,
};

// A first-in-first-out window of points that can keep the open interval (minimum, maximum) of its values.
class VPointWindow
{
public:
    // Recomputes the interval unless the value lies strictly inside it (with Update).
    void Push(const VPlanePoint& point, VRangeUpdate update);
    // Removes the oldest point and, with Update, recomputes unless its value lay strictly inside the
    // interval. An empty window stays as it is.
    void Pop(VRangeUpdate update);
    void Recompute();

    const std::deque<VPlanePoint>& Points() const { return points; }
    const zel::interval<double>& Range() const { return range; }
    // More than 8 points: enough for a resistant line.
    bool HasEnoughPoints() const { return points.size() > 8; }

    // A line through the medians of the left, middle and right third of the points; single outliers do
    // not move it. Throws "Exception raised at <path>:<line>" when one of the thirds is empty.
    VLineEquation ResistantLine() const;

private:
    // A value with the number of its point among all the points ever pushed.
    struct VNumbered
    {
        std::uint64_t number;
        double y;
    };
    // The range of the points held: from the fronts of the candidate queues, by a pass while a value is undefined.
    zel::interval<double> HeldRange() const;

    std::deque<VPlanePoint> points;
    // Open at both ends, so that a value equal to a bound always recomputes.
    zel::interval<double> range{0.0, 0.0, false, false};
    // The values that can still become the least (ascending, the earliest of equal ones kept) and the greatest
    // (descending, the latest of equal ones kept) of the window as its oldest points leave, so that the range
    // is known without a pass over the points; the first least and the last greatest, as a pass finds them.
    std::deque<VNumbered> lows;
    std::deque<VNumbered> highs;
    std::uint64_t pushed = 0;
    std::uint64_t popped = 0;
    // Undefined values held: the candidate queues do not order them.
    std::size_t undefined = 0;
};

// Maximum minus minimum of the window's values; 0 for an empty window.
double RunningRange(const VPointWindow& window);

// A first-in-first-out window of values with their running total.
struct VSumWindow
{
    std::deque<double> values;
    double total = 0.0;

    void Add(double value);
    void Reset();
};

// total/count; 0 for an empty window.
double RunningMean(const VSumWindow& window);

// Orders the bins of a step histogram, which never overlap.
struct VIntervalLess
{
    bool operator()(const zel::interval<double>& a, const zel::interval<double>& b) const
    {
        return CompareIntervals(a, b) < 0;
    }
};

// Weights summed in bins (k·step − step, k·step].
//
// The bins are kept by their index k = ⌈x/step⌉, not by their interval: for a step that is not a whole
// number, k·step − step and (k − 1)·step differ in the last bit, so the computed intervals of neighbouring
// bins would overlap and an interval-keyed map would take them for one bin.
struct VStepHistogram
{
    double step = 1.0;
    std::map<std::int64_t, double> bins;

    explicit VStepHistogram(double step) : step(step) {}
    // A value that is not finite, or whose index does not fit 64 bits, belongs to no bin and is left out.
    void Add(double x, double weight);
    // The interval of bin k, ((k − 1)·step, k·step]: neighbouring bins share the bound exactly.
    zel::interval<double> Bin(std::int64_t k) const;
    // The bins as intervals in ascending order.
    std::map<zel::interval<double>, double, VIntervalLess> Intervals() const;
};

// The sum of the weights of the bins whose left bound is x or more.
double SumAboveThreshold(const VStepHistogram& histogram, double x);

#pragma once

// A stage of the frame chain that rewrites the rich (alignment versine, mm) of both rails on the symmetric
// 10 m + 10 m chord. The car measures rich on an asymmetric chord (front and back arms); the stage buffers
// frames, rebuilds the plan line of each rail from the measured rich (rich -> curvature -> heading -> X/Y),
// corrects the line until its own asymmetric versines match the measured ones, measures it on the symmetric
// chord and writes the values back into the frames, which leave in the order they came. Frames too close to
// the start or the end of the data to be measured leave with both rich values 0 and corrupt.
//
// Each computation reworks the whole buffer for every iteration, so the buffer is kept as arrays with both
// rails of a frame side by side; the chord ends are found once per computation, and cos and sin are taken
// only for the angles that an integration changes.
//
// Settings (developer options): FRONT_ARM_REAL, BACK_ARM_REAL, RICH_CALC_PRECISION (mm),
// RICH_CALC_BUFFER (m), RICH_CALC_MAX_ITERATIONS, RICH_CALC_STEP.

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/params/VKespParameter.h"

// Curvature (1/R = curvature / 50000) from the rich measured on a chord of the two arms (m), and the reverse.
double CurvFromRich(double rich, double frontArm, double backArm);
double RichFromCurv(double curv, double frontArm, double backArm);

// Streaming P² estimate of the median (Jain and Chlamtac): five markers in constant memory. Before the
// fifth value the estimate is the third value seen, or 0.
class VMedianEstimator
{
public:
    void Add(double value);
    double GetEstimate() const { return heights[2]; }
    std::uint64_t GetCount() const { return count; }

private:
    std::array<double, 5> heights{};
    std::array<double, 5> positions{1, 2, 3, 4, 5};
    std::array<double, 5> desired{1, 2, 3, 4, 5};
    std::uint64_t count = 0;
};

class VRichCalculator : public VQueuedDataProcessor<VKespParameterPtr, VKespParameterPtr>
{
public:
    VRichCalculator();
    // Logs data left in the stage and the iteration statistics.
    ~VRichCalculator() override;

    void Put(const VKespParameterPtr& frame) override;
    // End of data: the buffer is computed when it spans more than 2·W and released whole.
    void Flush() override;

    // Iteration statistics of the corrections.
    std::uint64_t GetComputationCount() const { return computations; }
    std::uint64_t GetMinIterations() const { return minIterations; }
    std::uint64_t GetMaxIterations() const { return maxIterations; }
    double GetMedianIterations() const { return median.GetEstimate(); }

private:
    // The two rails of a buffered frame side by side, left then right: one vector operation serves both.
    using VRailPair = double __attribute__((vector_size(16)));

    double BufferSpan() const;
    std::size_t Size() const { return frames.size() - first; }
    // Drops the released elements from the front of the buffer arrays.
    void Compact();
    void Compute();
    void Integrate();
    void Correct();
    void Measure();
    void Release();

    // The input buffer: the elements from first on; those before it have been released. Per element: the
    // frame, its coordinate, its position (the coordinate until an integration spaces the positions evenly),
    // and per rail the measured rich (mm) with its curvature, the heading angle with its cos and sin, the
    // point of the rebuilt line (m), the miss of the last correction (m) and the symmetric-chord value (mm).
    std::vector<VKespParameterPtr> frames;
    std::vector<double> coord;
    std::vector<double> x;
    std::vector<VRailPair> measured;
    std::vector<VRailPair> curvature;
    std::vector<VRailPair> angle;
    std::vector<VRailPair> cosAngle;
    std::vector<VRailPair> sinAngle;
    std::vector<VRailPair> lineX;
    std::vector<VRailPair> lineY;
    std::vector<VRailPair> miss;
    std::vector<VRailPair> result;
    std::vector<std::uint8_t> valid;
    std::size_t first = 0;
    // The chord ends of the points of one computation, shared by its iterations.
    std::vector<std::uint32_t> behindEnds;
    std::vector<std::uint32_t> aheadEnds;

    double frontArm;
    double backArm;
    double backHalfChord = 10.0;
    double frontHalfChord = 10.0;
    double threshold;
    double reserve;
    double margin;
    std::uint32_t iterationLimit;
    double step;
    bool directionSettled = false;

    std::uint64_t computations = 0;
    VMedianEstimator median;
    std::uint64_t minIterations = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t maxIterations = 0;
};

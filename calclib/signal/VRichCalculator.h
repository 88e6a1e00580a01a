#pragma once

// A stage of the frame chain that rewrites the rich (alignment versine, mm) of both rails on the symmetric
// 10 m + 10 m chord. The car measures rich on an asymmetric chord (front and back arms); the stage buffers
// frames, rebuilds the plan line of each rail from the measured rich (rich -> curvature -> heading -> X/Y),
// corrects the line until its own asymmetric versines match the measured ones, measures it on the symmetric
// chord and writes the values back into the frames, which leave in the order they came. Frames too close to
// the start or the end of the data to be measured leave with both rich values 0 and corrupt.
//
// Settings (developer options): FRONT_ARM_REAL, BACK_ARM_REAL, RICH_CALC_PRECISION (mm),
// RICH_CALC_BUFFER (m), RICH_CALC_MAX_ITERATIONS, RICH_CALC_STEP.

#include <array>
#include <cstdint>
#include <deque>
#include <limits>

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
    struct VRail
    {
        bool valid = false;
        double angle = 0;
        // cos and sin of the angle, taken once per computation: the correction keeps the angles.
        double cosAngle = 1;
        double sinAngle = 0;
        double measured = 0;
        double model = 0;
        double x = 0;
        double y = 0;
        double result = 0;
    };
    struct VWork
    {
        double x = 0;
        std::array<VRail, 2> rails{};
        VKespParameterPtr frame;
    };

    double BufferSpan() const;
    void Compute();
    void Integrate();
    void Correct();
    void Measure();
    void Release();

    std::deque<VWork> buffer;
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

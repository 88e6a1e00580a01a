#pragma once

// Measures how good the corrected coordinate of a ride is: the correlation of the measured curvature with the
// passport plan at the record's coordinate, the statistics of the coordinate steps between records, and frames that
// come out of order (an error line naming the coordinate of the middle one of three). The summary goes to the
// program log when the stage goes.

#include <cstdint>
#include <deque>
#include <limits>
#include <random>

#include "baselib/numeric/RunningStatistics.h"
#include "kesp/chain/VHoldingStage.h"

class VCorrectionVerificator : public VHoldingStage
{
public:
    VCorrectionVerificator();
    ~VCorrectionVerificator() override;

    void Put(const VKespParameterPtr& record) override;

    const VCorrelationStat& GetCurvatureCorrelation() const { return correlation; }
    double GetMaxStep() const { return maxStep; }
    double GetMinStep() const { return minStep; }
    std::uint64_t GetStepCount() const { return stepCount; }
    double GetStepSum() const { return stepSum; }

private:
    std::deque<double> coordinates;
    double maxStep = std::numeric_limits<double>::lowest();
    double minStep = std::numeric_limits<double>::max();
    std::uint64_t stepCount = 0;
    double stepSum = 0;
    VCorrelationStat correlation;
    // A little noise on the passport side keeps the correlation defined over straight track, where the passport
    // curvature is constant.
    std::mt19937 random;
    std::normal_distribution<double> noise{0.0, 0.1};
};

#pragma once

// Gathers waves that overlap along the track into a cluster and, once a wave arrives that overlaps none of
// it, passes on the cluster's waves except those that hold a significant wave of the opposite direction.

#include <deque>
#include <map>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/signal/VWave.h"

enum class VWaveFilterMode
{
    // Waves pass in arrival order without delay.
    Disabled,
    Enabled,
};

class VWaveFilter : public VQueuedDataProcessor<VWavePtr, VWavePtr>
{
public:
    // A wave is significant when its length (m) or its height reaches the minimum.
    VWaveFilter(VWaveFilterMode mode, double minHeight, double minLength);
    ~VWaveFilter() override;

    void Put(const VWavePtr& wave) override;
    // End of data: processes the pending cluster.
    void Clear() override;

private:
    // A significant wave of the history: what the test for a wave inside another needs of it.
    struct VSignificant
    {
        double high = 0;
        bool rises = false;
    };
    using VByLow = std::multimap<double, VSignificant>;
    struct VArrival
    {
        double mid = 0;
        // end() for a wave that is not significant.
        VByLow::iterator significant;
    };

    void ProcessCluster();
    bool HoldsOpposite(const VWave& wave) const;

    VWaveFilterMode mode;
    std::deque<VWavePtr> cluster;
    // The waves of the last 100 m (between mid coordinates), the cluster's included, in arrival order; the
    // significant ones also by their smaller end coordinate, so that the waves inside another are found
    // without a pass over the whole history.
    std::deque<VArrival> history;
    VByLow significantByLow;
    double minHeight;
    double minLength;
};

#pragma once

// Gathers waves that overlap along the track into a cluster and, once a wave arrives that overlaps none of
// it, passes on the cluster's waves except those that hold a significant wave of the opposite direction.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/signal/VWave.h"

enum class VWaveFilterMode
{
    // Waves pass in arrival order without delay.
    Disabled,
    Enabled,
};

class VWaveFilter final : public VQueuedDataProcessor<VWavePtr, VWavePtr>
{
public:
    // A wave is significant when its length (m) or its height reaches the minimum.
    VWaveFilter(VWaveFilterMode mode, double minHeight, double minLength);
    ~VWaveFilter() override;

    void Put(const VWavePtr& wave) override;
    void Take(VWavePtr&& taken) override;
    // End of data: processes the pending cluster.
    void Clear() override;
    // The span of the defined ends of the pending cluster's waves; empty without one.
    zel::interval<double> GetClusterSpan() const;

private:
    // The significant waves that share one smaller end coordinate. For each direction (0 falling, 1 rising)
    // the larger ends in arrival order, each kept only while no later one of the same direction is as small.
    // Waves that have left the history are dropped from the front when the ends are next used: after Expire
    // the front is the least larger end of the direction's waves in the history.
    struct VEnds
    {
        // (larger end, arrival number), with room in place for as many as a bucket usually holds at once.
        boost::container::small_vector<std::pair<double, std::uint64_t>, 16> highs;
        std::size_t head = 0;

        bool Empty() const { return head == highs.size(); }
        double Least() const { return highs[head].first; }
        void Push(double high, std::uint64_t number);
        // Drops the waves that arrived before the arrival number first.
        void Expire(std::uint64_t first)
        {
            if (!Empty() && highs[head].second < first)
                DropBefore(first);
        }

    private:
        void DropBefore(std::uint64_t first);
    };
    struct VBucket
    {
        double low = 0;
        std::array<VEnds, 2> ends;
    };
    // The buckets in order, in one block with room before the first, so that buckets come and go at either
    // end without moving the others.
    class VBuckets
    {
    public:
        std::size_t size() const { return store.size() - head; }
        VBucket& operator[](std::size_t i) { return store[head + i]; }
        const VBucket& operator[](std::size_t i) const { return store[head + i]; }
        const VBucket* begin() const { return store.data() + head; }
        const VBucket* end() const { return store.data() + store.size(); }
        VBucket& Insert(std::size_t i, double low);
        void Erase(std::size_t i);
        template <class Predicate> void EraseIf(Predicate predicate)
        {
            store.erase(std::remove_if(store.begin() + static_cast<std::ptrdiff_t>(head), store.end(), predicate),
                        store.end());
        }

    private:
        std::vector<VBucket> store;
        std::size_t head = 0;
    };
    struct VArrival
    {
        double mid = 0;
        bool significant = false;
        std::uint64_t number = 0;
    };
    // A wave of the cluster with its range and direction.
    struct VHeld
    {
        VWavePtr wave;
        double left = 0;
        double right = 0;
        bool rises = false;
    };
    // The buckets below one larger end, walked down from it while the cluster is processed: the cluster's waves
    // mostly share their larger end, and a wave holds a wave of the direction inside it exactly when the highest
    // bucket below that end with a wave of the direction ending before it lies above the wave's smaller end.
    struct VInnerScan
    {
        double right = std::numeric_limits<double>::quiet_NaN();
        // The buckets [0, next) are not looked at yet.
        std::size_t next = 0;
        bool found = false;
        // The smaller end of the bucket found.
        double low = 0;
    };
    // The arrivals in order in a ring, leaving from the front; its size is a power of two.
    class VHistory
    {
    public:
        bool empty() const { return count == 0; }
        const VArrival& front() const { return store[head]; }
        const VArrival& back() const { return store[(head + count - 1) & (store.size() - 1)]; }
        void push_back(const VArrival& arrival)
        {
            if (count == store.size())
                Grow();
            store[(head + count) & (store.size() - 1)] = arrival;
            ++count;
        }
        void pop_front()
        {
            head = (head + 1) & (store.size() - 1);
            --count;
        }

    private:
        // Twice the room, the arrivals moved to its start in order.
        void Grow();

        std::vector<VArrival> store;
        std::size_t head = 0;
        std::size_t count = 0;
    };

    // The index of the first bucket whose smaller end is above x, looked for from the hint on and left in it:
    // the waves of one extremum come and go one bucket after another.
    std::size_t BucketAbove(double x, std::size_t& hint) const;
    // Whether none of the bucket's waves is in the history any more.
    bool Expired(VBucket& bucket) const;
    // Drops the expired buckets at both ends, and all of them once they outnumber the others.
    void DropExpired();
    void ProcessCluster();
    // scans: one for each direction of the inner waves, kept over the waves of one cluster.
    bool HoldsOpposite(const VHeld& held, std::array<VInnerScan, 2>& scans);

    VWaveFilterMode mode;
    std::vector<VHeld> cluster;
    // The waves of the last 100 m (between mid coordinates), the cluster's included, in arrival order; the
    // significant ones also in buckets by their smaller end coordinate, ascending, so that the waves inside
    // another are found without a pass over the whole history.
    VHistory history;
    VBuckets buckets;
    std::uint64_t arrivals = 0;
    // The arrival number of the oldest wave of the history, and the significant waves the history holds.
    std::uint64_t firstHeld = 0;
    std::size_t significantHeld = 0;
    std::size_t putHint = 0;
    std::size_t testHint = 0;
    double minHeight;
    double minLength;
};

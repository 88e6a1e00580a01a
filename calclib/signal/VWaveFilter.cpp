/*
 * Holds waves back until their cluster closes, then judges them against the significant waves of
 * the recent history, not just of the cluster. Take closes the cluster if the new wave does not
 * join it, and only then adds that wave to the cluster, the history and, when significant, the
 * buckets. ProcessCluster asks HoldsOpposite about each held wave, emits or drops it, then trims
 * the history and advances firstHeld. Bucket entries older than firstHeld expire lazily, when next
 * touched. The last cluster comes out only through Clear.
 */
#include "calclib/signal/VWaveFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <vector>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"

namespace
{

// Metres between the mid coordinates of the oldest and the newest wave that the history keeps.
constexpr double HISTORY_LENGTH = 100.0;

// + for a rising or a zero-length wave.
bool Rises(const VWave& wave)
{
    // The sign follows the coordinate, not the order of the ends: from (10, 5) to (4, 1) the slope
    // is 4/6, so the wave rises.
    return wave.Slope() >= 0;
}

// Drops the front element of a vector read from its head index: the vector is emptied when nothing is left and
// moved down once the dropped front is both at least 64 elements long and at least half of it.
template <class T> void DropFront(std::vector<T>& store, std::size_t& head)
{
    ++head;
    // Waiting for half keeps dropping cheap: at 128 elements the 64 left are moved only after 64
    // drops.
    if (head == store.size())
    {
        store.clear();
        head = 0;
    }
    else if (head >= 64 && 2 * head >= store.size())
    {
        store.erase(store.begin(), store.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
}

} // namespace

VWaveFilter::VWaveFilter(VWaveFilterMode mode, double minHeight, double minLength)
    : mode(mode), minHeight(minHeight), minLength(minLength)
{
}

VWaveFilter::~VWaveFilter()
{
    if (!cluster.empty())
        VLogStream(LogLevelError) << L"VWaveFilter: input buffer is not empty";
    if (!IsEmpty())
        VLogStream(LogLevelError) << L"VWaveFilter: output buffer is not empty";
}

void VWaveFilter::Put(const VWavePtr& wave)
{
    Take(VWavePtr(wave));
}

void VWaveFilter::Take(VWavePtr&& taken)
{
    if (!taken)
        NULL_POINTER_ERROR;
    if (mode == VWaveFilterMode::Disabled)
    {
        // Nothing enters the cluster or the history in this mode, so Clear has nothing to emit.
        Emit(std::move(taken));
        return;
    }
    const zel::interval<double> range = taken->Range();
    // Open ranges: equal ranges and ranges that only touch do not overlap.
    const bool joins = std::any_of(cluster.begin(), cluster.end(),
                                   [&range](const VHeld& held)
                                   {
                                       if (range.left == held.left && range.right == held.right)
                                           return false;
                                       return !(range.right <= held.left) && range.left < held.right;
                                   });
    // This must precede adding the new wave, which would otherwise be among the inner waves that
    // the old cluster is tested against.
    if (!joins)
        ProcessCluster();
    // Read before the move below, which leaves taken null.
    const bool rises = Rises(*taken);
    cluster.push_back({std::move(taken), range.left, range.right, rises});
    // The cluster owns the wave from here on.
    const VWave& wave = *cluster.back().wave;
    VArrival arrival{wave.MidCoord()};
    arrival.number = arrivals++;
    // A wave with an undefined end lies inside nothing and is kept out of the buckets.
    const bool ordered = !std::isnan(range.left) && !std::isnan(range.right);
    if (ordered && (wave.Length() >= minLength || wave.Height() >= minHeight))
    {
        arrival.significant = true;
        ++significantHeld;
        // A bucket with this very smaller end can only be the one just before the first bucket
        // above it; if it is not there, inserting at above keeps the order.
        const std::size_t above = BucketAbove(range.left, putHint);
        VBucket* bucket = nullptr;
        if (above == 0 || buckets[above - 1].low != range.left)
            bucket = &buckets.Insert(above, range.left);
        else
            bucket = &buckets[above - 1];
        VEnds& ends = bucket->ends[cluster.back().rises ? 1 : 0];
        ends.Expire(firstHeld);
        ends.Push(range.right, arrival.number);
    }
    history.push_back(arrival);
}

void VWaveFilter::VEnds::Push(double high, std::uint64_t number)
{
    // An earlier wave with an equal or larger end can go, since the new one fits wherever it fits
    // and leaves the history later. Pushing 13 onto 12, 15 leaves 12, 13, so the ends ascend and
    // the front is the least.
    while (!Empty() && highs.back().first >= high)
        highs.pop_back();
    if (Empty() && head > 0)
    {
        highs.clear();
        head = 0;
    }
    highs.emplace_back(high, number);
}

void VWaveFilter::VEnds::DropBefore(std::uint64_t first)
{
    // Arrival numbers ascend from front to back, so the first one still held ends the search.
    while (!Empty() && highs[head].second < first)
        ++head;
    if (Empty())
    {
        highs.clear();
        head = 0;
    }
    else if (head >= 32 && 2 * head >= highs.size())
    {
        highs.erase(highs.begin(), highs.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
}

std::size_t VWaveFilter::BucketAbove(double x, std::size_t& hint) const
{
    const std::size_t count = buckets.size();
    // The hint is only a starting place and may lie past the end after buckets were erased. A hint
    // up to three places off is settled by stepping; beyond that the binary search takes over.
    std::size_t above = std::min(hint, count);
    for (int step = 0; step < 4; ++step)
    {
        if (above < count && !(x < buckets[above].low))
            ++above;
        else if (above > 0 && x < buckets[above - 1].low)
            --above;
        else
        {
            hint = above;
            return above;
        }
    }
    above = static_cast<std::size_t>(std::upper_bound(buckets.begin(), buckets.end(), x,
                                                      [](double value, const VBucket& bucket)
                                                      { return value < bucket.low; }) -
                                     buckets.begin());
    hint = above;
    return above;
}

VWaveFilter::VBucket& VWaveFilter::VBuckets::Insert(std::size_t i, double low)
{
    if (i == 0 && head == 0 && !store.empty())
    {
        // Room before the first bucket for as many again as there are.
        const std::size_t room = std::max<std::size_t>(8, store.size() / 2);
        // Opens half the store's size, at least 8 places: 40 buckets get 20. Moving head by the
        // same amount leaves every bucket's index unchanged.
        store.insert(store.begin(), room, VBucket{});
        head = room;
    }
    if (i == 0 && head > 0)
    {
        --head;
        store[head] = VBucket{low, {}};
        return store[head];
    }
    return *store.insert(store.begin() + static_cast<std::ptrdiff_t>(head + i), VBucket{low, {}});
}

void VWaveFilter::VBuckets::Erase(std::size_t i)
{
    if (i > 0)
    {
        store.erase(store.begin() + static_cast<std::ptrdiff_t>(head + i));
        return;
    }
    // The slot stays in the store until DropFront compacts it, so its ends are released here.
    store[head] = VBucket{};
    DropFront(store, head);
}

bool VWaveFilter::Expired(VBucket& bucket) const
{
    bucket.ends[0].Expire(firstHeld);
    bucket.ends[1].Expire(firstHeld);
    return bucket.ends[0].Empty() && bucket.ends[1].Empty();
}

// Needs firstHeld up to date. An unexpired bucket has at least one held significant wave, so above
// 2 * significantHeld + 64 buckets more than half are expired and the full sweep pays off.
void VWaveFilter::DropExpired()
{
    while (buckets.size() > 0 && Expired(buckets[0]))
        buckets.Erase(0);
    while (buckets.size() > 0 && Expired(buckets[buckets.size() - 1]))
        buckets.Erase(buckets.size() - 1);
    // Expired buckets between others stay until they outnumber the waves held.
    if (buckets.size() > 2 * significantHeld + 64)
        buckets.EraseIf([this](VBucket& bucket) { return Expired(bucket); });
}

void VWaveFilter::VHistory::Grow()
{
    // Doubling from 64 keeps the size a power of two, which the index masks rely on.
    std::vector<VArrival> grown(std::max<std::size_t>(64, 2 * store.size()));
    for (std::size_t i = 0; i < count; ++i)
        grown[i] = store[(head + i) & (store.size() - 1)];
    store = std::move(grown);
    head = 0;
}

zel::interval<double> VWaveFilter::GetClusterSpan() const
{
    zel::interval<double> span(1, 0);
    for (const VHeld& held : cluster)
        for (const double end : {held.left, held.right})
            if (!std::isnan(end))
                span.Extend(end);
    return span;
}

void VWaveFilter::Clear()
{
    // The history and buckets outlive this call, so waves put later are still judged against them.
    ProcessCluster();
}

bool VWaveFilter::HoldsOpposite(const VHeld& held, std::array<VInnerScan, 2>& scans)
{
    // Strictly inside: both ends of the inner wave lie strictly between those of the outer one. A wave with an
    // undefined end holds nothing.
    if (std::isnan(held.left) || std::isnan(held.right))
        return false;
    VInnerScan& scan = scans[held.rises ? 0 : 1];
    // The initial NaN equals nothing, so the first wave always starts a scan.
    if (!(scan.right == held.right))
    {
        std::size_t below = BucketAbove(held.right, testHint);
        if (below > 0 && buckets[below - 1].low == held.right)
            --below;
        scan = VInnerScan{held.right, below, false, 0};
    }
    const std::size_t opposite = held.rises ? 0 : 1;
    // The walk resumes where the previous wave with this larger end stopped. For a falling wave 10
    // to 30 and rising ones 20 to 32 and 15 to 25, bucket 20 fails as 32 is not below 30, and
    // bucket 15 is found. A falling wave 18 to 30 then reuses that result and holds nothing, as 15
    // is not above 18.
    while (!scan.found && scan.next > 0 && buckets[scan.next - 1].low > held.left)
    {
        VBucket& bucket = buckets[--scan.next];
        VEnds& ends = bucket.ends[opposite];
        ends.Expire(firstHeld);
        if (!ends.Empty() && ends.Least() < held.right)
        {
            scan.found = true;
            scan.low = bucket.low;
        }
    }
    return scan.found && scan.low > held.left;
}

void VWaveFilter::ProcessCluster()
{
    // The scans keep bucket indices, so no bucket may be inserted or erased until the loop ends.
    std::array<VInnerScan, 2> scans;
    for (VHeld& held : cluster)
    {
        if (!HoldsOpposite(held, scans))
            Emit(std::move(held.wave));
    }
    cluster.clear();
    // With mids 0, 40 and 130 only the first leaves, as 130 - 40 is within 100.
    while (!history.empty() && std::fabs(history.back().mid - history.front().mid) > HISTORY_LENGTH)
    {
        if (history.front().significant)
            --significantHeld;
        history.pop_front();
    }
    // With an empty history this is the next arrival number, which expires every entry.
    firstHeld = history.empty() ? arrivals : history.front().number;
    DropExpired();
}

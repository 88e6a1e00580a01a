#pragma once

// The window means of a ride's frame records: curvature, level and rich of both rails over the mean base
// (record mean set 1) and over the unbalanced-acceleration bases of the passenger and of the greatest speed
// (sets 2 and 3), the profile mean and the gauge means over 5 m. Later stages and the detectors read the means
// instead of the single measurements. A record's means are computed once the ride is past the widest of its
// windows, and the record goes on at once: the sources of its means stay held (80 m behind the record computed
// last) for the windows of the records after it. A window that reaches the oldest or the newest held record is
// flagged corrupt; the end of data computes the records not computed yet.
//
// VMeanCalculatorExperiment computes the same means with running sums, narrowing a window symmetrically where
// it would reach past the held records instead of flagging it, and without the rich corrupt expansion.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/params/VKespParameter.h"

class VSituation;

// The full widths of the windows (m), each limited to the 160 m that the stages hold.
struct VMeanBases
{
    double mean;          // DEFAULT_MEAN_BASE
    double corruptExpand; // CORRUPT_EXPAND
    double profile;       // MEAN_PROFILE_BASE
    static VMeanBases Read();
};

class VMeanCalculatorBase : public VQueuedDataProcessor<VKespParameterPtr, VKespParameterPtr>
{
public:
    static constexpr double WINDOW = 160.0;
    // The means written to each record.
    static constexpr std::size_t MEAN_COUNT = 17;

    // A chain hands records to Take and a caller may Put them: a subclass that sees every record overrides Take.
    void Put(const VKespParameterPtr& record) final { Take(VKespParameterPtr(record)); }
    void Take(VKespParameterPtr&& element) override;
    void Flush() override;

    // A held record's coordinate and the values and corrupt flags (bit by mean) of the sources of its means, as
    // they stand once its own means are computed (the rich corrupt expansion included): the windows read them
    // in one block, and from the records not at all, which go on as soon as they are computed.
    struct VHeldSources
    {
        double coord = 0;
        std::array<float, MEAN_COUNT> values{};
        std::uint32_t corrupt = 0;
        // The raw corrupt marks of the left (bit 0) and right (bit 1) rich.
        std::uint8_t richInvalid = 0;
        // How far past the record the ride must be for its windows to be whole, m.
        double reach = 0;
    };

protected:
    VMeanCalculatorBase();
    // Computes the means of the record held at index, the first not computed (pending.front()).
    virtual void ComputeMeans(std::size_t index) = 0;
    // The run [first, end) of held records within h of the record at index.
    std::pair<std::size_t, std::size_t> Window(std::size_t index, double h) const;

    // The held records' sources in their order: from held[heldHead], the front dropped in steps.
    const VHeldSources* Held() const { return held.data() + heldHead; }
    VHeldSources* Held() { return held.data() + heldHead; }
    std::size_t HeldCount() const { return held.size() - heldHead; }
    // How many records were dropped from the front of the held ones since the first: the held record at index i
    // is the one put (HeldBase() + i)-th, whatever the steps the front is dropped in.
    std::uint64_t HeldBase() const { return erased + heldHead; }
    // Whether the held coordinates never fall (rising) or never rise: every pair of neighbours in order, no NaN.
    bool HeldMonotone(bool rising) const { return (rising ? falls : rises) == 0; }

    // The records not computed yet, in their order: the held ones from computedCount on.
    std::deque<VKespParameterPtr> pending;
    // The held records whose means are computed: always the first ones.
    std::size_t computedCount = 0;
    VMeanBases bases;
    bool modeC = false;
    // The situation of the thread that built the calculator, got once: a frame takes no lock for it.
    const VSituation& situation;

private:
    // The widest half-window of a record at the coordinate, m.
    double Reach(double x) const;
    void ComputeFront();
    // Drops the held sources more than WINDOW / 2 from the coordinate.
    void DropBehind(double centre);
    // Counts the pair of neighbours a, b (in order) into the rises and falls, or out of them (by -1).
    void CountPair(const VHeldSources& a, const VHeldSources& b, std::ptrdiff_t by);

    std::vector<VHeldSources> held;
    std::size_t heldHead = 0;
    std::uint64_t erased = 0;
    // The pairs of held neighbours, in order, whose coordinate falls (falls) or rises (rises); a NaN counts in both.
    std::size_t rises = 0;
    std::size_t falls = 0;
};

class VMeanCalculator : public VMeanCalculatorBase
{
public:
    VMeanCalculator() = default;

private:
    void ComputeMeans(std::size_t index) override;
};

class VMeanCalculatorExperiment : public VMeanCalculatorBase
{
public:
    VMeanCalculatorExperiment() = default;

private:
    struct VRunningMean
    {
        double sum = 0;
        double compensation = 0;
        std::int32_t corruptCount = 0;
    };
    enum VHalf
    {
        HALF_MID,
        HALF_ANP,
        HALF_ANP_MAX,
        HALF_PROFILE,
        HALF_GAUGE,
        HALF_COUNT
    };

    void ComputeMeans(std::size_t index) override;
    // Moves a group of running means from their last window to the window of half-width h around the record.
    void UpdateGroup(std::size_t index, VHalf half, double h, double nominal, std::size_t first, std::size_t count,
                     bool anp);

    // The window of each group at the last record computed, as runs of held records by their order put
    // (HeldBase): where the search for the next window and for the last one again starts, a step or two away.
    std::uint64_t lastFirst[HALF_COUNT] = {};
    std::uint64_t lastEnd[HALF_COUNT] = {};
    double lastHalf[HALF_COUNT] = {};
    double lastCentre = 0;
    bool computed = false;
    VRunningMean means[MEAN_COUNT];
};

// Copies value, previous value, repeats and both corrupt flags, keeping the holder's parameter code.
void SeedHolder(VConstValueChecker& holder, const VConstValueChecker& source);

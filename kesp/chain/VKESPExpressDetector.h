#pragma once

// The express evaluation node of the on-board chain: a group of express detectors, one per checked channel in use,
// that judge every record against the fixed thresholds of the detection options, and an aggregator that gives their
// express oversteps out in the order found.
//
// A run of points past a threshold is closed by the first point back inside it, and the run still open at the end
// of the ride is closed and judged at Flush, so the last widening or wear of a ride is not lost. A run with a
// corrupt point gives no overstep, and neither does a corrupt gap reading.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/signal/VExcess.h"
#include "calclib/signal/VRangeCondition.h"
#include "kesp/chain/VKespOverstepAggregator.h"

using VExpressStage = VDataProcessor<VKespParameterPtr, VBasicOverstepPtr>;

// The detectors of runs: widening, narrowing and wear.
class VExpressRunDetector : public VQueuedDataProcessor<VKespParameterPtr, VBasicOverstepPtr>
{
public:
    ~VExpressRunDetector() override;
    VExpressRunDetector(const VExpressRunDetector&) = delete;
    VExpressRunDetector& operator=(const VExpressRunDetector&) = delete;

    void Put(const VKespParameterPtr& record) override;
    // Closes the open run and judges it.
    void Flush() override;
    // The span of the coordinates (m) of the run still open; empty without one.
    zel::interval<double> OpenRunSpan() const { return finder.GetRunSpan(); }

protected:
    // name: the class name of the log line; [lowest, highest]: the accepted values, both ends closed.
    VExpressRunDetector(std::wstring name, double lowest, double highest);
    double Lowest() const { return lowest; }
    double Highest() const { return highest; }

    virtual VPoint Extract(const VKespParameter& record) const = 0;
    // Whether a finished run of this span (m) makes an overstep.
    virtual bool IsLongEnough(double span) const = 0;
    virtual VBasicOverstepPtr Make(const VExcess& excess) const = 0;

private:
    void JudgeFinished();

    std::wstring name;
    double lowest;
    double highest;
    VRangeCondition condition;
    VFindExcess finder;
};

class VWidenExpressDetector : public VExpressRunDetector
{
public:
    // The threshold EXPRESS_WIDEN_THRESHOLD as it stands now, or the one given (mm).
    VWidenExpressDetector();
    explicit VWidenExpressDetector(double threshold);
    // One of the same threshold that holds no run.
    std::shared_ptr<VWidenExpressDetector> Twin() const { return std::make_shared<VWidenExpressDetector>(Lowest()); }

private:
    VPoint Extract(const VKespParameter& record) const override;
    bool IsLongEnough(double span) const override { return span > 0; }
    VBasicOverstepPtr Make(const VExcess& excess) const override;
};

class VNarrowExpressDetector : public VExpressRunDetector
{
public:
    // The threshold EXPRESS_NARROW_THRESHOLD as it stands now, or the one given (mm).
    VNarrowExpressDetector();
    explicit VNarrowExpressDetector(double threshold);
    std::shared_ptr<VNarrowExpressDetector> Twin() const { return std::make_shared<VNarrowExpressDetector>(Highest()); }

private:
    VPoint Extract(const VKespParameter& record) const override;
    bool IsLongEnough(double span) const override { return span > 0; }
    VBasicOverstepPtr Make(const VExcess& excess) const override;
};

class VWearExpressDetector : public VExpressRunDetector
{
public:
    // side -1 left, 1 right; the threshold EXPRESS_WEAR_THRESHOLD as it stands now, or the one given (mm).
    explicit VWearExpressDetector(std::int32_t side);
    VWearExpressDetector(std::int32_t side, double threshold);
    std::shared_ptr<VWearExpressDetector> Twin() const
    {
        return std::make_shared<VWearExpressDetector>(side, Lowest());
    }

private:
    VPoint Extract(const VKespParameter& record) const override;
    // At least 5 m under ЦДИ-436/р (read at each run), any span otherwise.
    bool IsLongEnough(double span) const override;
    VBasicOverstepPtr Make(const VExcess& excess) const override;

    std::int32_t side;
};

// One overstep per gap reading above EXPRESS_ZAZOR_THRESHOLD, read at every record; corrupt readings are passed over.
class VZazorExpressDetector : public VQueuedDataProcessor<VKespParameterPtr, VBasicOverstepPtr>
{
public:
    explicit VZazorExpressDetector(std::int32_t side) : side(side) {}
    ~VZazorExpressDetector() override;
    VZazorExpressDetector(const VZazorExpressDetector&) = delete;
    VZazorExpressDetector& operator=(const VZazorExpressDetector&) = delete;

    void Put(const VKespParameterPtr& record) override;
    std::shared_ptr<VZazorExpressDetector> Twin() const { return std::make_shared<VZazorExpressDetector>(side); }

private:
    std::int32_t side;
};

class VKESPExpressDetector : public VExpressStage
{
public:
    // The group of the channels the detection options put in use now: widening and narrowing with the gauge, wear
    // of each side with its switch, gaps of each side with its switch.
    VKESPExpressDetector();
    ~VKESPExpressDetector() override;
    VKESPExpressDetector(const VKESPExpressDetector&) = delete;
    VKESPExpressDetector& operator=(const VKESPExpressDetector&) = delete;

    void Put(const VKespParameterPtr& record) override;
    bool HasData() override { return aggregator.HasData(); }
    bool IsEmpty() override { return aggregator.IsEmpty(); }
    VBasicOverstepPtr& Front() override { return aggregator.Front(); }
    void Pop() override { aggregator.Pop(); }
    // End of the ride: the runs still open are judged.
    void Flush() override;
    void Clear() override {}

    // A group of its own with this one's channels and thresholds, holding no run: what it is given it treats as this
    // one would, though the options have changed since this one was made.
    std::unique_ptr<VKESPExpressDetector> Twin() const;

    // Whether the records it has taken went on more than the reach (m) past the far end of the row in the direction
    // of their last move, and no run it still holds open comes within the reach of the row: a run it judges from then
    // on lies farther from the row than that. False before it has moved, and while a run open under the row goes on
    // (its row, when it ends, may stand for the row however far it reaches).
    bool PassedBy(const VBasicOverstep& row, double reach) const;

private:
    struct VEmpty
    {
    };
    explicit VKESPExpressDetector(VEmpty) {}
    template <typename T> void Add(const std::shared_ptr<T>& detector)
    {
        group.AddProcessor(detector);
        twins.push_back([detector](VKESPExpressDetector& into) { into.Add(detector->Twin()); });
        if constexpr (std::is_base_of_v<VExpressRunDetector, T>)
            openRuns.push_back([detector] { return detector->OpenRunSpan(); });
    }
    void Collect();

    VDataParallel<VKespParameterPtr, VBasicOverstepPtr> group;
    // Each puts the twin of one detector of the group into another group.
    std::vector<std::function<void(VKESPExpressDetector&)>> twins;
    // The span of the open run of each run detector of the group.
    std::vector<std::function<zel::interval<double>()>> openRuns;
    VKespOverstepAggregator aggregator;
    // The coordinate of the last record taken, and the sign of the last move between two records (0 before one).
    std::optional<double> reached;
    int direction = 0;
};

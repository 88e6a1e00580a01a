#pragma once

// The kilometre processors: they cut the stream of frame records into kilometres (one km number and one
// division each), collect each km's frames and oversteps in a VKESPKmData, and release a km once the ride is
// about two kilometres beyond it, so that late oversteps still find it; an owner that knows when no overstep can
// still come for a km takes it as soon as it is whole instead (IsFrontWhole). VKESPKmProcessor serves the real-time
// chain and the maximal-speed evaluation, VKESPKmProcessorExperiment the re-decoding of a ride.
//
// Sides: frames in (Put of a record), oversteps in (PutOverstep, or the OverstepInput adapter), kilometres out.

#include <boost/shared_ptr.hpp>

#include <deque>
#include <list>
#include <memory>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/overstep/VKESPKmData.h"
#include "calclib/params/VKespParameter.h"

using VKESPKmDataPtr = boost::shared_ptr<VKESPKmData>;

class VSituation;

class VKmProcessorBase : public VDataProcessor<VKespParameterPtr, VKESPKmDataPtr>
{
public:
    VKmProcessorBase();
    VKmProcessorBase(const VKmProcessorBase&) = delete;
    VKmProcessorBase& operator=(const VKmProcessorBase&) = delete;
    // Logs every overstep that never found its km.
    ~VKmProcessorBase() override;

    void PutOverstep(const VBasicOverstepPtr& overstep);
    // The overstep side as a data-flow input, for the aggregators' outputs.
    VDataIn<VBasicOverstepPtr>& OverstepInput() { return overstepInput; }

    bool IsEmpty() override { return pending.empty(); }
    // Whether the oldest km gets no more frames: a later km has begun, and the frames the oldest takes past its
    // end have come. The oversteps still to come for it are the owner's to wait for.
    virtual bool IsFrontWhole() const = 0;
    VKESPKmDataPtr& Front() override;
    void Pop() override;
    void Clear() override {}

protected:
    // More than two kms pending and the oldest opened more than 2000 m before the newest.
    bool FarEnough() const;
    bool StartsNewKm(const VKespParameter& frame) const;
    void OpenKm(const VKespParameter& frame);
    void AssignOversteps();
    virtual bool Matches(const VBasicOverstep& overstep, const VKESPKmData& km) const = 0;

    std::deque<VKESPKmDataPtr> pending;
    std::list<VBasicOverstepPtr> pendingOversteps;
    // The situation of the thread that built the processor, got once: a frame takes no lock for it.
    const VSituation& situation;

private:
    struct VOverstepInput : VDataIn<VBasicOverstepPtr>
    {
        explicit VOverstepInput(VKmProcessorBase& owner) : owner(owner) {}
        void Put(const VBasicOverstepPtr& overstep) override { owner.PutOverstep(overstep); }
        VKmProcessorBase& owner;
    };
    VOverstepInput overstepInput;
};

class VKESPKmProcessor : public VKmProcessorBase
{
public:
    // Frames pass a curve delay first, so that a curve reaches its km whole.
    VKESPKmProcessor();

    void Put(const VKespParameterPtr& frame) override;
    bool HasData() override { return FarEnough(); }
    // The newest km has passed the 30 m the km before it still takes.
    bool IsFrontWhole() const override;
    void Flush() override;

private:
    void ProcessFrame(const VKespParameterPtr& frame);
    bool Matches(const VBasicOverstep& overstep, const VKESPKmData& km) const override;

    VDataChain<VKespParameterPtr> chain;
    std::deque<VKespParameterPtr> behind; // the frames of the last 15 m
};

class VKESPKmProcessorExperiment : public VKmProcessorBase
{
public:
    VKESPKmProcessorExperiment() = default;

    void Put(const VKespParameterPtr& frame) override;
    // Also waits until the newest km has a frame outside every detected curve.
    bool HasData() override { return FarEnough() && pending.back()->hasStraightFrame; }
    // The newest km has begun, which gives the km before it the 25 m ahead, and has a frame outside every curve.
    bool IsFrontWhole() const override { return pending.size() > 1 && pending.back()->hasStraightFrame; }
    void Flush() override;

private:
    void ProcessFirstAhead();
    void ProcessFrame(const VKespParameterPtr& frame);
    bool Matches(const VBasicOverstep& overstep, const VKESPKmData& km) const override;

    std::deque<VKespParameterPtr> ahead;  // received, not processed, up to 25 m
    std::deque<VKespParameterPtr> behind; // processed, the last 25 m
};

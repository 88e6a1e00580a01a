#pragma once

// The frame of the aggregators of the detector chain: groups of detectors fed with every frame of a ride, flushed
// at every kilometre or division change, whose oversteps leave through an arranger in the order of travel, 150 m
// behind the car; an entry tap sees each of them at once, as its detector gives it. A group of overstep nodes
// (groups and combinations) may watch what one of the frame groups releases. The direction of travel is settled
// by the first frame that moves and never decided again.
//
// Frame is the element of the chain (the frame record); the aggregator learns what it needs of a frame through
// FactsOf, and a concrete aggregator is told of its first frame and of the settled direction.
//
// What an aggregator may still give is told by MayStillGiveUpTo: the oversteps its output holds and the spans its
// detectors hold open, so that the kilometres there wait for them.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/detectors/VHeldOversteps.h"
#include "calclib/kmscore/VOverstepArranger.h"
#include "calclib/overstep/VOverstepGroupDetector.h"

// What an aggregator reads of a frame and of the track situation there.
struct VAggregatorFrameFacts
{
    double absCoord = 0; // m
    double speed = 0;    // km/h, signed by the car's orientation
    std::uint64_t kmIndex = 0;
    std::uint64_t divisionIndex = 0;
    bool hasAprinfo = false;
};

template <typename Frame> class VOverstepAggregator : public VDataProcessor<Frame, VBasicOverstepPtr>
{
public:
    using VFrameGroup = VDataParallel<Frame, VBasicOverstepPtr>;
    using VOverstepGroup = VDataParallel<VBasicOverstepPtr, VBasicOverstepPtr>;

    VOverstepAggregator(const VOverstepAggregator&) = delete;
    VOverstepAggregator& operator=(const VOverstepAggregator&) = delete;
    ~VOverstepAggregator() override
    {
        if (output && !output->IsEmpty())
            LogUnprocessedOversteps(className.c_str());
    }

    void Put(const Frame& frame) override
    {
        const VAggregatorFrameFacts facts = FactsOf(frame);
        if (!started)
        {
            started = true;
            OnFirstFrame(frame);
        }
        if (SectionChanges(facts))
            Flush();
        for (const auto& group : frameGroups)
        {
            if (facts.hasAprinfo)
                group.nodes->Put(frame);
            else
                // Frames outside the a-priori data close what the detectors hold open.
                group.nodes->Flush();
        }

        const double direction = lastCoord ? *lastCoord - facts.absCoord : 0.0;
        lastCoord = facts.absCoord;
        if (direction == 0)
            return;
        if (!output)
        {
            rising = direction < 0;
            // Coordinates falling: the largest coordinate leaves first.
            if (direction > 0)
                output = std::make_unique<VOverstepArrangerImpl<std::less<>>>();
            else
                output = std::make_unique<VOverstepArrangerImpl<std::greater<>>>();
            OnDirectionSettled(direction > 0 ? -1 : 1, facts.speed > 0 ? 1 : -1);
            return;
        }
        output->Put(facts.absCoord);
        for (const auto& group : frameGroups)
            Move(*group.nodes, group.feedsOverstepGroup, false);
        if (overstepGroup)
            PumpTo(*overstepGroup, entry);
    }

    // Section boundary: every group completes what is pending; without a settled direction the groups keep it.
    void Flush() override
    {
        if (!output)
            return;
        for (const auto& group : frameGroups)
        {
            group.nodes->Flush();
            Move(*group.nodes, group.feedsOverstepGroup, true);
        }
        if (overstepGroup)
            FlushAndPump(*overstepGroup, entry);
    }

    // End of data: each group ends the data of its detectors into its own queue; the driver's Flush that follows
    // moves it on.
    void Clear() override
    {
        for (const auto& group : frameGroups)
            group.nodes->Clear();
        if (overstepGroup)
            overstepGroup->Clear();
    }

    bool HasData() override { return output && output->HasData(); }
    bool IsEmpty() override { return !output || output->IsEmpty(); }
    VBasicOverstepPtr& Front() override
    {
        if (!output)
            OUT_OF_BOUNDS_ERROR;
        return output->Front();
    }
    void Pop() override
    {
        if (!output)
            OUT_OF_BOUNDS_ERROR;
        output->Pop();
    }

    bool HasOutputNode() const { return output != nullptr; }

    // Gets every overstep as it joins the output, before the output orders it by travel; may be null.
    void SetEntryTap(VDataIn<VBasicOverstepPtr>* tap) { entryTap = tap; }

    // Whether an overstep it may still give can lie at the coordinate (m) or before it in the order of travel:
    // one its output holds, or one a detector may give from the span it holds. Before the direction is settled
    // anything held counts.
    bool MayStillGiveUpTo(double coord) const
    {
        const zel::interval<double> held =
            SpanHull(output ? output->HeldSpan() : zel::interval<double>(1, 0), DetectorsHeldSpan());
        if (held.empty())
            return false;
        if (!output)
            return true;
        return rising ? held.left <= coord : held.right >= coord;
    }

    // The hull of the spans its detectors hold open, before any of their oversteps is given; empty when they hold
    // nothing.
    zel::interval<double> DetectorsHeldSpan() const
    {
        zel::interval<double> held(1, 0);
        for (const VHeldOversteps* holder : holders)
            held = SpanHull(held, holder->HeldSpan());
        return held;
    }

    // Whether one of its detectors gave the overstep at the last end of its data from what that end cut short.
    bool CutByEnd(const VBasicOverstep& overstep) const
    {
        return std::any_of(holders.begin(), holders.end(),
                           [&](const VHeldOversteps* holder) { return holder->CutByEnd(overstep); });
    }

    // The coordinate of the last frame it was given, m; none before the first. Its detectors have given nothing of
    // the frames beyond.
    std::optional<double> LastFrameCoord() const { return lastCoord; }

protected:
    explicit VOverstepAggregator(std::wstring className) : className(std::move(className)) {}

    // Groups are added once, at construction, in the order their output leaves for one frame. The oversteps of a
    // group that feeds the overstep group reach the output and that group both, the output first.
    void AddFrameGroup(std::shared_ptr<VFrameGroup> nodes, bool feedsOverstepGroup)
    {
        frameGroups.push_back(VLink{std::move(nodes), feedsOverstepGroup});
    }
    void SetOverstepGroup(std::shared_ptr<VOverstepGroup> nodes) { overstepGroup = std::move(nodes); }
    // Adds the detector to the frame group; one that tells the span it holds is watched by MayStillGiveUpTo.
    void AddDetector(VFrameGroup& group, std::shared_ptr<typename VFrameGroup::VMember> detector)
    {
        if (const auto* holder = dynamic_cast<const VHeldOversteps*>(detector.get()))
            holders.push_back(holder);
        group.AddProcessor(std::move(detector));
    }

    virtual VAggregatorFrameFacts FactsOf(const Frame& frame) const = 0;
    virtual void OnFirstFrame(const Frame&) {}
    // coordDirection: 1 when the coordinates rise; orientation: 1 when the car runs forward.
    virtual void OnDirectionSettled(std::int32_t, std::int32_t) {}

private:
    struct VLink
    {
        std::shared_ptr<VFrameGroup> nodes;
        bool feedsOverstepGroup = false;
    };

    // The first frame never counts as a change; the division is compared only within one kilometre.
    bool SectionChanges(const VAggregatorFrameFacts& facts)
    {
        if (PushChanges(lastKm, facts.kmIndex))
            return true;
        return PushChanges(lastDivision, facts.divisionIndex);
    }
    // Whether the index differs from the one given before; the index becomes the one to compare with next.
    static bool PushChanges(std::optional<std::uint64_t>& last, std::uint64_t index)
    {
        const bool changed = last && *last != index;
        last = index;
        return changed;
    }

    // What the group releases (all it holds when all is set) into the output, then the overstep group when the
    // group feeds it.
    void Move(VFrameGroup& group, bool feedsOverstepGroup, bool all)
    {
        VOverstepGroup* watcher = feedsOverstepGroup ? overstepGroup.get() : nullptr;
        while (all ? !group.IsEmpty() : group.HasData())
        {
            entry.Put(group.Front());
            if (watcher)
                watcher->Put(group.Front());
            group.Pop();
        }
    }

    // The way into the output, past the entry tap.
    class VEntry : public VDataIn<VBasicOverstepPtr>
    {
    public:
        explicit VEntry(VOverstepAggregator& owner) : owner(owner) {}
        void Put(const VBasicOverstepPtr& overstep) override
        {
            if (owner.entryTap)
                owner.entryTap->Put(overstep);
            owner.output->Put(overstep);
        }

    private:
        VOverstepAggregator& owner;
    };

    std::wstring className;
    VEntry entry{*this};
    VDataIn<VBasicOverstepPtr>* entryTap = nullptr;
    std::vector<VLink> frameGroups;
    // Owned by the frame groups.
    std::vector<const VHeldOversteps*> holders;
    std::shared_ptr<VOverstepGroup> overstepGroup;
    std::optional<double> lastCoord;
    std::optional<std::uint64_t> lastKm;
    std::optional<std::uint64_t> lastDivision;
    std::unique_ptr<VOverstepArranger> output;
    bool rising = true; // settled with the output
    bool started = false;
};

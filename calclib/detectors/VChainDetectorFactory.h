#pragma once

// The detector factory of a ride's chain: the detector of every row of the geometry, extra and service tables,
// each fed with the point of the frame that its parameter family reads, on the lookups of the ride's track
// situation. A node that takes points gets them through a frame node that extracts them; the nodes of one
// factory that take the same point share its extraction (VSharedExtraction), so that one factory makes the nodes
// of one aggregator, fed from one thread.

#include <concepts>
#include <memory>
#include <utility>

#include "calclib/detectors/VExtraOverstepDetector.h"
#include "calclib/detectors/VGeometryDetectorTable.h"
#include "calclib/detectors/VHeldOversteps.h"
#include "calclib/detectors/VRideDetectorSituation.h"

// A frame node over a node of another input, which it holds itself: each frame becomes that input by the
// extraction, a callable the node holds; the output, the section end and the end of data are the inner node's,
// whose members are called directly, and so is its held span when it tells one.
template <typename Node, typename Extraction> class VFrameInputNode : public VFrameDetectorNode, public VHeldOversteps
{
public:
    // The inner node is made of the arguments.
    template <typename... Args>
    explicit VFrameInputNode(Extraction extract, Args&&... args)
        : inner(std::forward<Args>(args)...), extract(std::move(extract))
    {
    }

    // An extraction that tells frames by their records (a shared one) gets the record's pointer.
    void Put(const VKespParameterPtr& frame) override
    {
        if constexpr (std::invocable<const Extraction&, const VKespParameterPtr&>)
            inner.Put(extract(frame));
        else
            inner.Put(extract(*frame));
    }
    void Flush() override { inner.Flush(); }
    void Clear() override { inner.Clear(); }
    bool HasData() override { return inner.HasData(); }
    bool IsEmpty() override { return inner.IsEmpty(); }
    VBasicOverstepPtr& Front() override { return inner.Front(); }
    void Pop() override { inner.Pop(); }
    zel::interval<double> HeldSpan() const override
    {
        if constexpr (std::derived_from<Node, VHeldOversteps>)
            return inner.HeldSpan();
        else
            return zel::interval<double>(1, 0);
    }
    bool CutByEnd(const VBasicOverstep& overstep) const override
    {
        if constexpr (std::derived_from<Node, VHeldOversteps>)
            return inner.CutByEnd(overstep);
        else
            return false;
    }

private:
    Node inner;
    Extraction extract;
};

class VChainDetectorFactory : public VGeometryDetectorFactory, public VExtraDetectorFactory
{
public:
    // The lookups are referred to, not copied: they must outlive every detector made.
    explicit VChainDetectorFactory(const VRideDetectorSituation& lookups);
    ~VChainDetectorFactory() override;
    VChainDetectorFactory(const VChainDetectorFactory&) = delete;
    VChainDetectorFactory& operator=(const VChainDetectorFactory&) = delete;

    // Throws std::invalid_argument for a row that names no detector.
    std::shared_ptr<VFrameDetectorNode>
    MakeFrameDetector(const VGeometryDetectorRow& row,
                      VDataParallel<VBasicOverstepPtr, VBasicOverstepPtr>& groups) override;
    std::shared_ptr<VOverstepDetectorNode> MakeOverstepDetector(const VGeometryDetectorRow& row) override;
    std::shared_ptr<VFrameDetectorNode> MakeExtraDetector(const VExtraDetectorRow& row) override;

private:
    struct VSharedPoints;

    const VRideDetectorSituation& lookups;
    std::unique_ptr<VSharedPoints> shared;
};

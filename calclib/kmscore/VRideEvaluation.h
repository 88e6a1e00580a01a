#pragma once

// The evaluation network of a ride: the frame chain (filters, calculators, curve, zero-line, switch and joint
// stages, each gated by its detection option), the fan-out of every frame that leaves the chain to the geometry,
// extra and service aggregators and to the frame side of the kilometre processor, the aggregators' oversteps into
// the kilometre processor, and its kilometres into the rater. The re-decoding of a ride and the on-board chain
// assemble the same stages through it; what differs between them is the setup.
//
// Frames in (Put), rated kilometres out. A kilometre goes on to the rater as soon as it is whole in the kilometre
// processor (the ride has entered the next one) and no aggregator may still give an overstep that falls in it, so
// that however long a detector holds a run or a wave, its overstep reaches its kilometre, and no sooner. After
// each Put the kilometres the rater has finished may be taken while HasData; Flush ends the data (chain,
// aggregators, kilometre processor, in this order), after which every kilometre left is taken while IsEmpty is
// false.
//
// The network works on the process-wide track situation, which must be installed before it is built, and reads
// the detection options and the developer settings once, at construction.

#include <functional>
#include <memory>
#include <optional>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/detectors/VChainDetectorFactory.h"
#include "calclib/detectors/VGeometryOverstepDetector.h"
#include "calclib/detectors/VRideDetectorSituation.h"
#include "calclib/detectors/VSituationZeroLineBuilder.h"
#include "calclib/kmscore/VKESPKmProcessor.h"
#include "calclib/kmscore/VKmRater.h"
#include "calclib/situation/VSituation.h"

using VFrameChain = VDataChain<VKespParameterPtr>;

// Where an owner of the network puts stages of its own into the frame chain.
enum class VFrameChainPoint
{
    Head,        // before the filters
    AfterMeans,  // behind the mean calculator, before the curve detectors
    AfterJoints, // behind the joint detector, before the invalid-coordinate filter
};

struct VRideEvaluationSetup
{
    // The re-decoding's kilometre processor waits until a kilometre's curves are whole; the other delays the
    // frames by the curves (VKESPKmProcessor).
    bool wholeCurveKmProcessor = true;
    // The level weights follow MEAN_CALC_EXPERIMENT (the experimental calculator with the experimental means);
    // when off, each side is weighted on its own whatever the mean calculator.
    bool levelWeightsFollowMeans = true;
    // The level weights follow LEVEL_WEIGHT_EXPERIMENT instead (VLevelWeightCalculatorExperiment2 when "Да").
    bool levelWeightsByOwnOption = false;
    // The gauge channel selector when the developer setting ENABLE_WIDTH_SELECTOR is on.
    bool widthSelector = true;
    // Called once at every point of the chain, in chain order, to add the owner's own stages there.
    std::function<void(VFrameChainPoint, VFrameChain&)> addStages;
    // Gets every overstep as soon as a detector of the aggregators gives it, before the aggregators hold it to
    // release it in the order of travel to the kilometre processor; may be null.
    VDataIn<VBasicOverstepPtr>* overstepTap = nullptr;
    // Gets every frame that leaves the chain, after the aggregators and before the kilometre processor; may be null.
    VDataIn<VKespParameterPtr>* frameTap = nullptr;
    // Fits the zero lines of the curves the chain closes; the track situation's own builder when null. It must
    // outlive the network.
    VCurveZeroLineBuilder* zeroLines = nullptr;
};

// Appends the frame stages of the setup's chain to the chain; the zero-line creator builds into the builder, which
// must outlive the chain.
void AssembleFrameChain(VFrameChain& chain, const VRideEvaluationSetup& setup, VCurveZeroLineBuilder& zeroLines);

class VRideEvaluation : public VDataProcessor<VKespParameterPtr, VKESPKmDataPtr>
{
public:
    explicit VRideEvaluation(VRideEvaluationSetup setup = {});
    VRideEvaluation(const VRideEvaluation&) = delete;
    VRideEvaluation& operator=(const VRideEvaluation&) = delete;
    ~VRideEvaluation() override;

    void Put(const VKespParameterPtr& frame) override;
    void Take(VKespParameterPtr&& frame) override;
    // End of data: the chain, the geometry, extra and service aggregators, then the kilometre processor.
    void Flush() override;
    void Clear() override {}
    // The frames pause: what the chain's stages hand on goes on as after a Put.
    void Drain() override;

    bool HasData() override { return rater.HasData(); }
    bool IsEmpty() override { return rater.IsEmpty(); }
    VKESPKmDataPtr& Front() override { return rater.Front(); }
    void Pop() override { rater.Pop(); }

    // The hull of the spans the detectors of the three aggregators hold open (m); empty when they hold nothing.
    zel::interval<double> GetDetectorsHeldSpan() const;
    // Whether a detector of the aggregators gave the overstep at the end of data from points that end cut short:
    // frames still to come could have placed it elsewhere or replaced it.
    bool CutByEnd(const VBasicOverstep& overstep) const;
    // The coordinate of the last frame the detectors were given, m (the three aggregators get each frame alike);
    // none before the first. The stages before them may hold the frames after it (a curve not yet ended).
    std::optional<double> GetDetectorsLastFrame() const { return geometry->LastFrameCoord(); }

    const VFrameChain& GetChain() const { return chain; }
    const VGeometryOverstepDetector& GetGeometry() const { return *geometry; }
    const VExtraOverstepDetector& GetExtra() const { return *extra; }
    const VServiceOverstepDetector& GetService() const { return *service; }

private:
    // What the chain has made of the frame put: on to the aggregators, their oversteps and the kilometres.
    void PassOn();
    void PumpOversteps();
    // The whole kilometres of the kilometre processor into the rater, oldest first, while no aggregator holds
    // back an overstep of the oldest.
    void ReleaseKilometres();
    bool MayStillReach(const VKESPKmData& kilometre) const;

    VRideEvaluationSetup setup;
    VSituation& situation;
    VRideDetectorSituation lookups;
    VSituationZeroLineBuilder zeroLines;
    VFrameChain chain;
    std::unique_ptr<VGeometryOverstepDetector> geometry;
    std::unique_ptr<VExtraOverstepDetector> extra;
    std::unique_ptr<VServiceOverstepDetector> service;
    std::unique_ptr<VKmProcessorBase> km;
    VKmRater rater;
    VMultipleIn<VKespParameterPtr> fanOut;
};

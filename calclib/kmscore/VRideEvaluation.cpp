/*
 * Each frame put in runs through the chain, and what the chain gives up goes to the three
 * aggregators, the optional tap and the kilometre processor. The oversteps of the aggregators
 * follow into the kilometre processor, and only then are kilometres offered to the rater. Put,
 * Take and Drain share this order of steps, and a kilometre is held back while an aggregator may
 * still add to it. Flush empties the stages one after another from the front, so that each has
 * received everything before it is closed itself.
 */
#include "calclib/kmscore/VRideEvaluation.h"

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/detectors/VCurveDetector.h"
#include "calclib/detectors/VFrameFilters.h"
#include "calclib/detectors/VProfileCalculator.h"
#include "calclib/detectors/VSwitchDetector.h"
#include "calclib/detectors/VWidthChannelSelector.h"
#include "calclib/detectors/VZeroLineCreator.h"
#include "calclib/kmscore/VLevelWeightCalculator.h"
#include "calclib/kmscore/VMeanCalculator.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/signal/VRichCalculator.h"

namespace
{
bool Yes(const wchar_t* key)
{
    return VDetectOptions::Instance().GetVar(key).IsYes();
}

// The factory need not outlive the aggregator; the lookups it hands to the detectors do.
template <typename Aggregator> std::unique_ptr<Aggregator> MakeAggregator(const VRideDetectorSituation& lookups)
{
    VChainDetectorFactory factory(lookups);
    return std::make_unique<Aggregator>(factory);
}

// The receivers of every frame that leaves the chain, in the order they get it.
std::vector<VDataIn<VKespParameterPtr>*> FrameReceivers(std::initializer_list<VDataIn<VKespParameterPtr>*> aggregators,
                                                        VDataIn<VKespParameterPtr>* tap, VKmProcessorBase& km)
{
    // The kilometre processor is appended last, so a frame reaches it after the aggregators and
    // the tap have had it.
    std::vector<VDataIn<VKespParameterPtr>*> receivers(aggregators);
    if (tap)
        receivers.push_back(tap);
    receivers.push_back(&km);
    return receivers;
}

std::unique_ptr<VKmProcessorBase> MakeKmProcessor(bool wholeCurves)
{
    if (wholeCurves)
        return std::make_unique<VKESPKmProcessorExperiment>();
    return std::make_unique<VKESPKmProcessor>();
}
} // namespace

// Members are initialised in the order of their declaration, which matters here: setup comes first
// because later initialisers read it, and the aggregators and km exist before fanOut takes plain
// pointers to them. Those objects must therefore not be replaced while the network lives.
VRideEvaluation::VRideEvaluation(VRideEvaluationSetup setupIn)
    : setup(std::move(setupIn)), situation(VSituation::CheckedInstance()), lookups(situation), zeroLines(situation),
      geometry(MakeAggregator<VGeometryOverstepDetector>(lookups)),
      extra(MakeAggregator<VExtraOverstepDetector>(lookups)),
      service(MakeAggregator<VServiceOverstepDetector>(lookups)), km(MakeKmProcessor(setup.wholeCurveKmProcessor)),
      rater(situation, lookups),
      fanOut(FrameReceivers({geometry.get(), extra.get(), service.get()}, setup.frameTap, *km))
{
    AssembleFrameChain(chain, setup, setup.zeroLines ? *setup.zeroLines : zeroLines);
    geometry->SetEntryTap(setup.overstepTap);
    extra->SetEntryTap(setup.overstepTap);
    service->SetEntryTap(setup.overstepTap);
}

VRideEvaluation::~VRideEvaluation() = default;

void AssembleFrameChain(VFrameChain& chain, const VRideEvaluationSetup& setup, VCurveZeroLineBuilder& zeroLines)
{
    // An empty std::function throws when called, so a setup without stages of its own is skipped
    // here.
    const auto addStages = [&](VFrameChainPoint point)
    {
        if (setup.addStages)
            setup.addStages(point, chain);
    };
    addStages(VFrameChainPoint::Head);
    if (Yes(L"USE_TRASH_FILTER"))
        chain.AddProcessor(std::make_shared<VTrashFilter>());
    // The GPS times are settled behind the means, whose window runs meanwhile; nothing before them reads the
    // GPS time.
    std::shared_ptr<VSettledGpsTimes> gpsTimes;
    if (Yes(L"GPS_TIME_INTERPOLATION"))
    {
        gpsTimes = std::make_shared<VSettledGpsTimes>();
        chain.AddProcessor(std::make_shared<VGPSTimeInterpolation>(gpsTimes));
    }
    if (SYMMETRIC_RICH::Instance().GetValue())
        chain.AddProcessor(std::make_shared<VRichCalculator>());
    if (Yes(L"USE_GRADIENT"))
        chain.AddProcessor(std::make_shared<VProfileCalculator>());
    // Read once and used twice: it picks the mean calculator here and, further down, may pick the
    // level weights that go with it.
    const bool experiment = Yes(L"MEAN_CALC_EXPERIMENT");
    if (experiment)
        chain.AddProcessor(std::make_shared<VMeanCalculatorExperiment>());
    else
        chain.AddProcessor(std::make_shared<VMeanCalculator>());
    if (gpsTimes)
        chain.AddProcessor(std::make_shared<VGPSTimeGate>(gpsTimes));
    if (Yes(L"VERIFY_TIME"))
        chain.AddProcessor(std::make_shared<VVerifyTime>());
    addStages(VFrameChainPoint::AfterMeans);
    // The switch marks are read behind the coordinate correction, and their 60 m run while the stages up to the
    // switch stage hold the frames.
    const auto switchMarks = std::make_shared<VSwitchMarks>();
    chain.AddProcessor(std::make_shared<VSwitchMarkReader>(switchMarks));
    chain.AddProcessor(std::make_shared<VCurveDetector>(-1, true));
    chain.AddProcessor(std::make_shared<VCurveDetector>(1, true));
    if (setup.widthSelector && ENABLE_WIDTH_SELECTOR::Instance().GetValue())
        chain.AddProcessor(std::make_shared<VWidthChannelSelector>());
    // With levelWeightsByOwnOption set, MEAN_CALC_EXPERIMENT has no say: if
    // LEVEL_WEIGHT_EXPERIMENT is not yes, the pair calculator is used even with the experimental
    // means. With the default setup, the experimental means bring
    // VLevelWeightCalculatorExperiment, and the ordinary means bring the pair.
    if (setup.levelWeightsByOwnOption && Yes(L"LEVEL_WEIGHT_EXPERIMENT"))
        chain.AddProcessor(std::make_shared<VLevelWeightCalculatorExperiment2>());
    else if (!setup.levelWeightsByOwnOption && experiment && setup.levelWeightsFollowMeans)
        chain.AddProcessor(std::make_shared<VLevelWeightCalculatorExperiment>(0));
    else
        chain.AddProcessor(std::make_shared<VLevelWeightCalculatorPair>());
    // One yes among the four options is enough to add the stage.
    if (Yes(L"USE_RICH_LEFT") || Yes(L"USE_RICH_RIGHT") || Yes(L"USE_LEVEL") || Yes(L"USE_CURV"))
        chain.AddProcessor(std::make_shared<VZeroLineCreator>(zeroLines));
    // It shares the marks object with the reader added before the curve detectors, so both must be
    // given the same switchMarks.
    chain.AddProcessor(std::make_shared<VSwitchDetector>(switchMarks));
    chain.AddProcessor(std::make_shared<VJointDetector>());
    addStages(VFrameChainPoint::AfterJoints);
    // The test is for an explicit no, the reverse of the other options: the filter is added when
    // invalid coordinates are not to be shown.
    if (VDetectOptions::Instance().GetVar(L"SHOW_INVALID_COORD").IsNo())
        chain.AddProcessor(std::make_shared<VInvalidCoordFilter>());
}

void VRideEvaluation::Put(const VKespParameterPtr& frame)
{
    chain.Put(frame);
    PassOn();
}

void VRideEvaluation::Take(VKespParameterPtr&& frame)
{
    chain.Take(std::move(frame));
    PassOn();
}

void VRideEvaluation::PassOn()
{
    // Frames go first because they make the detectors produce oversteps, and those must be in the
    // kilometre processor before it is asked for whole kilometres. Releasing earlier could rate a
    // kilometre without an overstep that this very frame completed.
    PumpTo(chain, fanOut);
    PumpOversteps();
    ReleaseKilometres();
}

void VRideEvaluation::Drain()
{
    // Only the chain is drained; the aggregators and the kilometre processor merely take what
    // comes out of it and keep their open data, since the ride may go on.
    chain.Drain();
    PumpTo(chain, fanOut);
    PumpOversteps();
    ReleaseKilometres();
}

void VRideEvaluation::ReleaseKilometres()
{
    // Only the front kilometre is tested, so one that must wait also holds back those behind it,
    // and the rater gets them in order.
    while (km->IsFrontWhole() && !MayStillReach(*km->Front()))
    {
        rater.Put(km->Front());
        km->Pop();
    }
}

bool VRideEvaluation::MayStillReach(const VKESPKmData& kilometre) const
{
    // The own range leaves out the neighbour frames a kilometre also carries. If its own frames
    // run from 1000 to 1999 m and its records on to 2013 m, the limit asked about is 1999 m;
    // taking the last record would make it wait for oversteps of the next kilometre.
    const auto [first, last] = kilometre.GetOwnFrameRange(situation);
    // Without frames of its own no overstep can be assigned to it.
    if (first > last)
        return false;
    const double end = kilometre.frames[static_cast<std::size_t>(last)]->absCoord;
    return geometry->MayStillGiveUpTo(end) || extra->MayStillGiveUpTo(end) || service->MayStillGiveUpTo(end);
}

zel::interval<double> VRideEvaluation::GetDetectorsHeldSpan() const
{
    return SpanHull(SpanHull(geometry->DetectorsHeldSpan(), extra->DetectorsHeldSpan()), service->DetectorsHeldSpan());
}

bool VRideEvaluation::CutByEnd(const VBasicOverstep& overstep) const
{
    return geometry->CutByEnd(overstep) || extra->CutByEnd(overstep) || service->CutByEnd(overstep);
}

void VRideEvaluation::PumpOversteps()
{
    PumpTo(*geometry, km->OverstepInput());
    PumpTo(*extra, km->OverstepInput());
    PumpTo(*service, km->OverstepInput());
}

void VRideEvaluation::Flush()
{
    // The chain may still hold frames, such as those of an unfinished curve, and the detectors
    // must see them before their data is ended.
    FlushAndPump(chain, fanOut);
    // Every aggregator ends its detectors' data before it gives up what it holds: a run or wave still open at the
    // end of the ride is judged in every family alike.
    for (VOverstepAggregator<VKespParameterPtr>* aggregator :
         {static_cast<VOverstepAggregator<VKespParameterPtr>*>(geometry.get()),
          static_cast<VOverstepAggregator<VKespParameterPtr>*>(extra.get()),
          static_cast<VOverstepAggregator<VKespParameterPtr>*>(service.get())})
    {
        aggregator->Clear();
        FlushAndPump(*aggregator, km->OverstepInput());
    }
    // This comes last because it hands on the remaining kilometres without asking MayStillReach;
    // by now the aggregators have been flushed into them.
    FlushAndPump(*km, rater);
}

/*
 * Turns one row of a detector table into one detector node, by a switch on the row's detector
 * code. A detector that takes a point instead of a whole frame is wrapped by OnPoints in a frame
 * node, together with the extraction that makes its input. That extraction is either the node's
 * own or a handle to a source in VSharedPoints, which is created with the factory and serves
 * several nodes. The lookups are handed on by reference, and a row that no case covers ends in the
 * exception made by NoDetector.
 */
#include "calclib/detectors/VChainDetectorFactory.h"

#include <stdexcept>

#include "calclib/detectors/VAnpOverstepDetectorOld.h"
#include "calclib/detectors/VCantingOverstepDetector.h"
#include "calclib/detectors/VControlSectionDetector.h"
#include "calclib/detectors/VEarlierGroupDetectors.h"
#include "calclib/detectors/VGaugeChannelCheck.h"
#include "calclib/detectors/VLevelAnalyser.h"
#include "calclib/detectors/VLevelLimitOverstepDetector.h"
#include "calclib/detectors/VLevelOverstepDetector.h"
#include "calclib/detectors/VOtvodWidthOverstepDetector.h"
#include "calclib/detectors/VRailStateOverstepDetector.h"
#include "calclib/detectors/VSharedExtraction.h"
#include "calclib/detectors/VSummaryCurveOverstepDetector.h"
#include "calclib/detectors/VWaveOverstepDetector.h"
#include "calclib/detectors/VWidenOverstepDetector.h"
#include "calclib/detectors/VWidenOverstepDetector436.h"
#include "calclib/detectors/VZazorOverstepDetector.h"
#include "calclib/kmscore/VPkCorruptDetector.h"
#include "calclib/situation/VFrameExtractors.h"

namespace
{
// The share of corrupt points (per cent) that makes a picket corrupt.
constexpr double PK_CORRUPT_THRESHOLD = 25;
// The group of the fallback oversteps of the geometry and of the extra channels.
constexpr int GEOMETRY_FALLBACK_GROUP = 3;
constexpr int EXTRA_FALLBACK_GROUP = 4;

// The node of the type, made of the arguments, fed by the extraction.
template <typename Node, typename Extract, typename... Args>
std::shared_ptr<VFrameDetectorNode> OnPoints(Extract extract, Args&&... args)
{
    // Node is named by the caller while Extract is deduced, so each extraction type gives its own
    // node class, and the extraction is called without a function pointer. The remaining arguments
    // go to the constructor of the inner detector in the order given.
    return std::make_shared<VFrameInputNode<Node, Extract>>(std::move(extract), std::forward<Args>(args)...);
}

// The extractions of the point inputs, as function objects so that each node's extraction is its own code.
constexpr auto MeanLevel = [](const VKespParameter& frame) { return ExtractLevelPoint(VSideExtractor{}, frame); };
// A different reading from MeanLevel: this one goes through VLevelExtractor, so the two are not
// interchangeable. It is not kept in VSharedPoints, and each node that takes it extracts the point
// again.
constexpr auto MeasuredLevel = [](const VKespParameter& frame) { return VLevelExtractor{}.Extract(frame); };
// Only the starting point of the shared gauge source; the gauge detectors receive handles to that
// source, not this object.
constexpr auto Gauge = [](const VKespParameter& frame) { return VWidthExtractor{}.Extract(frame); };
// Serves detectors that have no channel of their own to read: the fallbacks of both tables and the
// wheel diameter detector.
constexpr auto FramePoint = [](const VKespParameter& frame) { return ExtractFramePointBase(frame); };

// The gap and the rail temperature of a side.
struct VGapSampleExtraction
{
    // The two shared instances set this to -1 for the left rail and 1 for the right.
    std::int32_t side = 0;
    VRailGapSample operator()(const VKespParameter& frame) const
    {
        // The names bind by position, so they must follow the order in which ExtractRailGapPoints
        // returns its values.
        const auto [gap, temperature] = ExtractRailGapPoints(VSideExtractor{side}, frame);
        return VRailGapSample{gap, temperature};
    }
};

// Gathers in one pass what the checks of the measuring system compare: the gauge in use, its four
// separate sources and the curve sign of the same frame.
struct VGaugeChannelsExtraction
{
    VGaugeChannelPoints operator()(const VKespParameter& frame) const
    {
        // Binding is by position here too, and the four sources are then packed in the same order.
        // A swap would compile unnoticed, as long as the points have one type, and would feed a
        // check with the wrong channel.
        const auto [used, standard, ppr, front, back] = ExtractGaugeChannelPoints(frame);
        return VGaugeChannelPoints{used, {standard, ppr, front, back}, frame.curveSign};
    }
};

// The owning side of a shared extraction; nodes get what its Handle() returns.
template <typename Extract> using VShared = typename VSharedExtraction<Extract>::VSource;

// Returns the exception instead of throwing it, so that the throw stands at the call and the
// compiler sees that the path ends there. The text says that no detector is provided for the table
// row.
std::invalid_argument NoDetector()
{
    return std::invalid_argument("Детектор для строки таблицы не предусмотрен.");
}
} // namespace

// The extractions that more than one node of an aggregator takes: the gauge of the gauge detectors, the mean level
// of the level detectors, the gap samples of the gap detectors of a side, the gauge channels of the checks of the
// measuring system.
struct VChainDetectorFactory::VSharedPoints
{
    // Taken by six detectors: widening, narrowing and width transition, each in its plain and its
    // 436 form.
    VShared<decltype(Gauge)> gauge{Gauge};
    // Taken by Level436, Level75 and LevelOnStraight.
    VShared<decltype(MeanLevel)> meanLevel{MeanLevel};
    // Left and right need separate sources because the side is part of the extraction: one source
    // for both would give a rail the gap of the other.
    VShared<VGapSampleExtraction> leftGap{VGapSampleExtraction{-1}};
    VShared<VGapSampleExtraction> rightGap{VGapSampleExtraction{1}};
    VShared<VGaugeChannelsExtraction> gaugeChannels{VGaugeChannelsExtraction{}};
};

// The shared sources exist before the first row is handled, so the Make methods use them without a
// check.
VChainDetectorFactory::VChainDetectorFactory(const VRideDetectorSituation& lookups)
    : lookups(lookups), shared(std::make_unique<VSharedPoints>())
{
}

// Defined here, where VSharedPoints is a complete type; the unique_ptr to it could not be
// destroyed from the header, which only declares the struct.
VChainDetectorFactory::~VChainDetectorFactory() = default;

// Makes the detectors that are fed with frames. The groups argument belongs to the interface and
// is left unnamed because no detector made here needs it.
std::shared_ptr<VFrameDetectorNode>
VChainDetectorFactory::MakeFrameDetector(const VGeometryDetectorRow& row,
                                         VDataParallel<VBasicOverstepPtr, VBasicOverstepPtr>&)
{
    // One object seen through four of its interfaces, so that each constructor below gets just the
    // lookups it asks for. Nothing is copied, and the detectors depend on the lifetime of the
    // object behind the factory's reference.
    const VOverstepSituation& situation = lookups;
    const VGaugeSituation& gauge = lookups;
    const VDetectorSituation& checks = lookups;
    const VCurveSituation& curves = lookups;
    const std::int32_t side = row.side;
    // Used by the corrupt-picket and fallback rows; the other detectors are made without a kind
    // from the table.
    const auto kind = static_cast<std::uint32_t>(row.kindCode);
    switch (row.detector)
    {
    case VGeometryDetector::PkCorrupt:
        switch (row.channel)
        {
        case VGeometryChannel::Width:
            return std::make_shared<VWidthCorruptDetector>(side, kind, PK_CORRUPT_THRESHOLD, situation);
        // The left and right channels choose the same class. Which rail is examined comes from the
        // row's side, so the side and the channel of a row have to agree.
        case VGeometryChannel::PitLeft:
        case VGeometryChannel::PitRight:
            return std::make_shared<VPitCorruptDetector>(side, kind, PK_CORRUPT_THRESHOLD, situation);
        case VGeometryChannel::Level:
            return std::make_shared<VLevelCorruptDetector>(side, kind, PK_CORRUPT_THRESHOLD, situation);
        case VGeometryChannel::RichLeft:
        case VGeometryChannel::RichRight:
            return std::make_shared<VPkCorruptDetector<VRichExtractor, 3>>(side, kind, PK_CORRUPT_THRESHOLD, situation);
        // Leaves the inner switch only, and so arrives at the throw below it.
        case VGeometryChannel::None:
            break;
        }
        // Without this throw a corrupt-picket row that has no channel would run on into the next
        // case and silently become a fallback detector.
        throw NoDetector();
    case VGeometryDetector::Fallback:
        return OnPoints<VFallbackOverstepDetector>(FramePoint, GEOMETRY_FALLBACK_GROUP, kind, situation, checks);
    case VGeometryDetector::Widen436:
        // Each call of Handle() gives this node its own access to the one gauge source, so the
        // gauge detectors of a factory do not each extract the point.
        return OnPoints<VWidenOverstepDetector436>(shared->gauge.Handle(), situation, gauge);
    case VGeometryDetector::Narrow436:
        return OnPoints<VNarrowOverstepDetector436>(shared->gauge.Handle(), situation, gauge);
    case VGeometryDetector::OtvodWidth436:
        return OnPoints<VOtvodWidthOverstepDetector436>(shared->gauge.Handle(), situation, gauge);
    case VGeometryDetector::Widen:
        return OnPoints<VWidenOverstepDetector>(shared->gauge.Handle(), situation, gauge);
    case VGeometryDetector::Narrow:
        return OnPoints<VNarrowOverstepDetector>(shared->gauge.Handle(), situation);
    case VGeometryDetector::OtvodWidth:
        return OnPoints<VOtvodWidthOverstepDetector>(shared->gauge.Handle(), situation);
    case VGeometryDetector::Pit:
        // The side is captured by value because the node keeps the lambda long after this call has
        // returned.
        return OnPoints<VPitOverstepDetector>(
            [side](const VKespParameter& f) { return VPitExtractor{side}.Extract(f); }, side, situation, checks);
    case VGeometryDetector::Distortion:
        return OnPoints<VDistortionOverstepDetector>(MeasuredLevel, situation, checks);
    case VGeometryDetector::Level436:
        return OnPoints<VLevelOverstepDetector436>(shared->meanLevel.Handle(), situation);
    case VGeometryDetector::LevelAnalyser:
        return OnPoints<VLevelAnalyser>(MeasuredLevel, situation, checks);
    case VGeometryDetector::Rich:
        return OnPoints<VRichOverstepDetector>(
            [side](const VKespParameter& f) { return VRichExtractor{side}.Extract(f); }, side, situation, checks);
    case VGeometryDetector::SummaryCurve:
        // Takes whole frames itself, so it is made directly, without OnPoints. The same holds for
        // AnpOld and for the corrupt-picket detectors.
        return std::make_shared<VSummaryCurveOverstepDetector>(situation, gauge, checks, curves);
    case VGeometryDetector::Level75:
        return OnPoints<VLevel75OverstepDetector>(shared->meanLevel.Handle(), situation, gauge);
    case VGeometryDetector::AnpOld:
        return std::make_shared<VAnpOverstepDetectorOld>(situation, curves);
    case VGeometryDetector::LevelOnStraight:
        return OnPoints<VLevelOnStraightOverstepDetector>(shared->meanLevel.Handle(), situation, gauge);
    // Also reached by rows meant for MakeOverstepDetector, such as PitGroupEarlier: a row sent to
    // the wrong method fails at once.
    default:
        throw NoDetector();
    }
}

// Makes the detectors that work on oversteps instead of frames. The two earlier-group detectors
// are chosen here, and every other row is passed on to MakeModelOverstepDetector.
std::shared_ptr<VOverstepDetectorNode> VChainDetectorFactory::MakeOverstepDetector(const VGeometryDetectorRow& row)
{
    switch (row.detector)
    {
    case VGeometryDetector::PitGroupEarlier:
        return std::make_shared<VEarlierPitGroupDetector>(lookups);
    case VGeometryDetector::DistortionGroupEarlier:
        return std::make_shared<VEarlierDistortionGroupDetector>(lookups);
    default:
        break;
    }
    // A null result means that the row is unknown there as well; it becomes the exception, so
    // callers never receive a null node.
    std::shared_ptr<VOverstepDetectorNode> node = MakeModelOverstepDetector(row, lookups);
    if (!node)
        throw NoDetector();
    return node;
}

std::shared_ptr<VFrameDetectorNode> VChainDetectorFactory::MakeExtraDetector(const VExtraDetectorRow& row)
{
    const VOverstepSituation& situation = lookups;
    const VGaugeSituation& gauge = lookups;
    const VDetectorSituation& checks = lookups;
    const std::int32_t side = row.side;
    // Side -1 picks the left source, and anything from 0 up picks the right one. Both branches are
    // lvalues of one type, so the handle comes from the shared source itself and not from a
    // temporary copy. The lambda captures by reference and must not outlive this call.
    const auto gapSample = [&] { return (side < 0 ? shared->leftGap : shared->rightGap).Handle(); };
    switch (row.detector)
    {
    case VExtraDetector::Fallback:
        return OnPoints<VFallbackOverstepDetector>(FramePoint, EXTRA_FALLBACK_GROUP,
                                                   static_cast<std::uint32_t>(row.kindCode), situation, checks);
    case VExtraDetector::Zazor:
        return OnPoints<VZazorOverstepDetector>(gapSample(), side, situation, checks);
    case VExtraDetector::ZeroZazor:
        return OnPoints<VZeroZazorOverstepDetector>(gapSample(), side, situation);
    case VExtraDetector::Wear:
        return OnPoints<VWearOverstepDetector>([](const VKespParameter& f) { return VWearExtractor{}.Extract(f); },
                                               situation, gauge);
    case VExtraDetector::Canting:
        return OnPoints<VCantingOverstepDetector>(
            [side](const VKespParameter& f) { return ExtractCantingPoint(VSideExtractor{side}, f); }, side, situation);
    case VExtraDetector::Npk:
        return OnPoints<VNPKOverstepDetector>(
            [side](const VKespParameter& f) { return ExtractNpkPoint(VSideExtractor{side}, f); }, side, situation);
    case VExtraDetector::Profile:
        return OnPoints<VProfileOverstepDetector>(
            [](const VKespParameter& f) { return ExtractProfilePoint(VSideExtractor{}, f); }, situation);
    case VExtraDetector::Acceleration:
        return OnPoints<VAccelerationOverstepDetector>(
            [](const VKespParameter& f)
            {
                // The order of the four names is that of the returned values, and the result is
                // built in the same order.
                const auto [vertical, profile, horizontal, plan] = ExtractJaggyPoints(f);
                return VAccelerationPoints{vertical, profile, horizontal, plan};
            },
            situation);
    case VExtraDetector::WheelDiameter:
        return OnPoints<VWheelDiameterDetector>(FramePoint, situation);
    case VExtraDetector::WidthZero:
        return OnPoints<VWidthZeroDetector>(shared->gaugeChannels.Handle(), situation);
    case VExtraDetector::Correlation:
        return OnPoints<VCorrelationVerificator>(shared->gaugeChannels.Handle(), situation);
    case VExtraDetector::ControlSection:
        return std::make_shared<VControlSectionDetector>(situation);
    }
    // The switch has no default, so a value without a case arrives here.
    throw NoDetector();
}

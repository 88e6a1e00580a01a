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
#include "calclib/detectors/VSummaryCurveOverstepDetector.h"
#include "calclib/detectors/VWaveOverstepDetector.h"
#include "calclib/detectors/VWidenOverstepDetector.h"
#include "calclib/detectors/VWidenOverstepDetector436.h"
#include "calclib/detectors/VZazorOverstepDetector.h"
#include "calclib/kmscore/VPkCorruptDetector.h"
#include "calclib/signal/VFrameExtractors.h"

namespace
{
// The share of corrupt points (per cent) that makes a picket corrupt.
constexpr double PK_CORRUPT_THRESHOLD = 25;
// The group of the fallback oversteps of the geometry and of the extra channels.
constexpr int GEOMETRY_FALLBACK_GROUP = 3;
constexpr int EXTRA_FALLBACK_GROUP = 4;

template <typename Node, typename Extract>
std::shared_ptr<VFrameDetectorNode> OnPoints(Extract extract, std::unique_ptr<Node> node)
{
    using Input = std::decay_t<decltype(extract(std::declval<const VKespParameter&>()))>;
    return std::make_shared<VFrameInputNode<Input, Extract>>(std::move(node), std::move(extract));
}

// The extractions of the point inputs, as function objects so that each node's extraction is its own code.
constexpr auto MeanLevel = [](const VKespParameter& frame) { return ExtractLevelPoint(VSideExtractor{}, frame); };
constexpr auto MeasuredLevel = [](const VKespParameter& frame) { return VLevelExtractor{}.Extract(frame); };
constexpr auto Gauge = [](const VKespParameter& frame) { return VWidthExtractor{}.Extract(frame); };
constexpr auto FramePoint = [](const VKespParameter& frame) { return ExtractFramePointBase(frame); };

std::invalid_argument NoDetector()
{
    return std::invalid_argument("Детектор для строки таблицы не предусмотрен.");
}
} // namespace

std::shared_ptr<VFrameDetectorNode>
VChainDetectorFactory::MakeFrameDetector(const VGeometryDetectorRow& row,
                                         VDataParallel<VBasicOverstepPtr, VBasicOverstepPtr>&)
{
    const VOverstepSituation& situation = lookups;
    const VGaugeSituation& gauge = lookups;
    const VDetectorSituation& checks = lookups;
    const VCurveSituation& curves = lookups;
    const std::int32_t side = row.side;
    const auto kind = static_cast<std::uint32_t>(row.kindCode);
    switch (row.detector)
    {
    case VGeometryDetector::PkCorrupt:
        switch (row.channel)
        {
        case VGeometryChannel::Width:
            return std::make_shared<VWidthCorruptDetector>(side, kind, PK_CORRUPT_THRESHOLD, situation);
        case VGeometryChannel::PitLeft:
        case VGeometryChannel::PitRight:
            return std::make_shared<VPitCorruptDetector>(side, kind, PK_CORRUPT_THRESHOLD, situation);
        case VGeometryChannel::Level:
            return std::make_shared<VLevelCorruptDetector>(side, kind, PK_CORRUPT_THRESHOLD, situation);
        case VGeometryChannel::RichLeft:
        case VGeometryChannel::RichRight:
            return std::make_shared<VPkCorruptDetector<VRichExtractor, 3>>(side, kind, PK_CORRUPT_THRESHOLD, situation);
        case VGeometryChannel::None:
            break;
        }
        throw NoDetector();
    case VGeometryDetector::Fallback:
        return OnPoints(FramePoint,
                        std::make_unique<VFallbackOverstepDetector>(GEOMETRY_FALLBACK_GROUP, kind, situation));
    case VGeometryDetector::Widen436:
        return OnPoints(Gauge, std::make_unique<VWidenOverstepDetector436>(situation, gauge));
    case VGeometryDetector::Narrow436:
        return OnPoints(Gauge, std::make_unique<VNarrowOverstepDetector436>(situation, gauge));
    case VGeometryDetector::OtvodWidth436:
        return OnPoints(Gauge, std::make_unique<VOtvodWidthOverstepDetector436>(situation, gauge));
    case VGeometryDetector::Widen:
        return OnPoints(Gauge, std::make_unique<VWidenOverstepDetector>(situation, gauge));
    case VGeometryDetector::Narrow:
        return OnPoints(Gauge, std::make_unique<VNarrowOverstepDetector>(situation));
    case VGeometryDetector::OtvodWidth:
        return OnPoints(Gauge, std::make_unique<VOtvodWidthOverstepDetector>(situation));
    case VGeometryDetector::Pit:
        return OnPoints([side](const VKespParameter& f) { return VPitExtractor{side}.Extract(f); },
                        std::make_unique<VPitOverstepDetector>(side, situation, checks));
    case VGeometryDetector::Distortion:
        return OnPoints(MeasuredLevel, std::make_unique<VDistortionOverstepDetector>(situation, checks));
    case VGeometryDetector::Level436:
        return OnPoints(MeanLevel, std::make_unique<VLevelOverstepDetector436>(situation));
    case VGeometryDetector::LevelAnalyser:
        return OnPoints(MeasuredLevel, std::make_unique<VLevelAnalyser>(situation, checks));
    case VGeometryDetector::Rich:
        return OnPoints([side](const VKespParameter& f) { return VRichExtractor{side}.Extract(f); },
                        std::make_unique<VRichOverstepDetector>(side, situation, checks));
    case VGeometryDetector::SummaryCurve:
        return std::make_shared<VSummaryCurveOverstepDetector>(situation, gauge, checks, curves);
    case VGeometryDetector::Level75:
        return OnPoints(MeanLevel, std::make_unique<VLevel75OverstepDetector>(situation, gauge));
    case VGeometryDetector::AnpOld:
        return std::make_shared<VAnpOverstepDetectorOld>(situation, curves);
    case VGeometryDetector::LevelOnStraight:
        return OnPoints(MeanLevel, std::make_unique<VLevelOnStraightOverstepDetector>(situation, gauge));
    default:
        throw NoDetector();
    }
}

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
    const auto gapSample = [side](const VKespParameter& f)
    {
        const auto [gap, temperature] = ExtractRailGapPoints(VSideExtractor{side}, f);
        return VRailGapSample{gap, temperature};
    };
    const auto gaugeChannels = [](const VKespParameter& f)
    {
        const auto [used, standard, ppr, front, back] = ExtractGaugeChannelPoints(f);
        return VGaugeChannelPoints{used, {standard, ppr, front, back}, f.curveSign};
    };
    switch (row.detector)
    {
    case VExtraDetector::Fallback:
        return OnPoints(FramePoint, std::make_unique<VFallbackOverstepDetector>(
                                        EXTRA_FALLBACK_GROUP, static_cast<std::uint32_t>(row.kindCode), situation));
    case VExtraDetector::Zazor:
        return OnPoints(gapSample, std::make_unique<VZazorOverstepDetector>(side, situation, checks));
    case VExtraDetector::ZeroZazor:
        return OnPoints(gapSample, std::make_unique<VZeroZazorOverstepDetector>(side, situation));
    case VExtraDetector::Wear:
        return OnPoints([](const VKespParameter& f) { return VWearExtractor{}.Extract(f); },
                        std::make_unique<VWearOverstepDetector>(situation, gauge));
    case VExtraDetector::Canting:
        return OnPoints([side](const VKespParameter& f) { return ExtractCantingPoint(VSideExtractor{side}, f); },
                        std::make_unique<VCantingOverstepDetector>(side, situation));
    case VExtraDetector::Npk:
        return OnPoints([side](const VKespParameter& f) { return ExtractNpkPoint(VSideExtractor{side}, f); },
                        std::make_unique<VNPKOverstepDetector>(side, situation));
    case VExtraDetector::Profile:
        return OnPoints([](const VKespParameter& f) { return ExtractProfilePoint(VSideExtractor{}, f); },
                        std::make_unique<VProfileOverstepDetector>(situation));
    case VExtraDetector::Acceleration:
        return OnPoints(
            [](const VKespParameter& f)
            {
                const auto [vertical, profile, horizontal, plan] = ExtractJaggyPoints(f);
                return VAccelerationPoints{vertical, profile, horizontal, plan};
            },
            std::make_unique<VAccelerationOverstepDetector>(situation));
    case VExtraDetector::WheelDiameter:
        return OnPoints(FramePoint, std::make_unique<VWheelDiameterDetector>(situation));
    case VExtraDetector::WidthZero:
        return OnPoints(gaugeChannels, std::make_unique<VWidthZeroDetector>(situation));
    case VExtraDetector::Correlation:
        return OnPoints(gaugeChannels, std::make_unique<VCorrelationVerificator>(situation));
    case VExtraDetector::ControlSection:
        return std::make_shared<VControlSectionDetector>(situation);
    }
    throw NoDetector();
}

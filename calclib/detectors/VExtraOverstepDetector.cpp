/*
 * Turns the detection options into rows, and the rows into the detectors of two aggregators. Each
 * constructor builds its table first, lets MakeGroup ask the factory for one detector per row, and
 * hands the filled group to the aggregator base, so a later option change does not alter the set
 * of detectors. While frames run, VChainFrameFacts supplies their position facts from the
 * process-wide situation. The options must be initialised before construction.
 */
#include "calclib/detectors/VExtraOverstepDetector.h"

#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VSituation.h"

namespace
{
const VDetectOptions& Options()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance());
}

bool On(const wchar_t* key)
{
    return Options().GetVar(key).IsYes();
}

struct VFallbackChannel
{
    const wchar_t* gate;
    std::int32_t side;
    std::int32_t kind;
};

// A row is used when its gate is off, the reverse of the detector rows further down. With
// USE_WEAR_LEFT off, the fallback group gets side -1 and kind 68.
constexpr VFallbackChannel FALLBACKS[] = {
    {L"USE_WEAR_LEFT", -1, 68},  {L"USE_WEAR_RIGHT", 1, 69},      {L"USE_ZAZOR_LEFT", -1, 70},
    {L"USE_ZAZOR_RIGHT", 1, 71}, {L"USE_MAG_ZAZOR_LEFT", -1, 72}, {L"USE_MAG_ZAZOR_RIGHT", 1, 73},
};

// add puts a detector into the group.
template <typename Rows, typename Add>
std::shared_ptr<VDataParallel<VKespParameterPtr, VBasicOverstepPtr>> MakeGroup(const Rows& rows,
                                                                               VExtraDetectorFactory& factory, Add add)
{
    // The caller supplies add because each aggregator attaches detectors through its own
    // AddDetector. The group is complete before AddFrameGroup receives it.
    auto group = std::make_shared<VDataParallel<VKespParameterPtr, VBasicOverstepPtr>>();
    // A null detector is refused, so a row that cannot be built stops the construction.
    for (const VExtraDetectorRow& row : rows)
        add(*group, factory.MakeExtraDetector(row));
    return group;
}
} // namespace

VAggregatorFrameFacts VChainFrameFacts::Of(const VKespParameter& frame)
{
    const VSituation& situation = VSituation::CheckedInstance();
    VAggregatorFrameFacts facts;
    facts.absCoord = frame.absCoord;
    facts.speed = frame.speed;
    // Both index lookups receive the span kept from the previous frame, which is why this method
    // is not const and the aggregators hold the object as mutable.
    facts.kmIndex = situation.GetKmIndex(frame.absCoord, km);
    facts.divisionIndex = situation.GetDivisionIndex(frame.absCoord, division);
    facts.hasAprinfo = situation.HasAprinfoAt(frame.absCoord);
    return facts;
}

VExtraDetectorTable MakeExtraDetectorTable()
{
    VExtraDetectorTable table;
    // Fallbacks are left out as well, so a switched-off channel gets no row here.
    if (On(L"DISABLE_ALL_DETECTORS"))
        return table;
    for (const VFallbackChannel& c : FALLBACKS)
        if (!On(c.gate))
            table.fallbacks.push_back({VExtraDetector::Fallback, c.side, c.kind});
    // Any other INSTRUCTION value leaves both flags false, which drops the wear, profile and
    // acceleration rows whatever their own options say.
    const bool i436 = Options().GetVar(L"INSTRUCTION").ValueIs(L"ЦДИ-436/р");
    const bool i617 = Options().GetVar(L"INSTRUCTION").ValueIs(L"ЦП-617");
    auto& d = table.detectors;
    const bool zeroZazor = On(L"DETECT_ZERO_ZAZOR");
    if (On(L"USE_ZAZOR_LEFT"))
        d.push_back({VExtraDetector::Zazor, -1});
    if (On(L"USE_ZAZOR_LEFT") && On(L"USE_MAG_ZAZOR_LEFT") && zeroZazor)
        d.push_back({VExtraDetector::ZeroZazor, -1});
    if (On(L"USE_ZAZOR_RIGHT"))
        d.push_back({VExtraDetector::Zazor, 1});
    if (On(L"USE_ZAZOR_RIGHT") && On(L"USE_MAG_ZAZOR_RIGHT") && zeroZazor)
        d.push_back({VExtraDetector::ZeroZazor, 1});
    // One row with side 0 serves both rails, so two wear options still add a single detector. With
    // only USE_WEAR_RIGHT on, this row stands beside the left rail's fallback.
    if (i617 && (On(L"USE_WEAR_LEFT") || On(L"USE_WEAR_RIGHT")))
        d.push_back({VExtraDetector::Wear});
    if (On(L"USE_CANTING_LEFT_PPR"))
        d.push_back({VExtraDetector::Canting, -1});
    if (On(L"USE_CANTING_RIGHT_PPR"))
        d.push_back({VExtraDetector::Canting, 1});
    if (On(L"USE_NPK_LEFT_PPR"))
        d.push_back({VExtraDetector::Npk, -1});
    if (On(L"USE_NPK_RIGHT_PPR"))
        d.push_back({VExtraDetector::Npk, 1});
    if (i436 && On(L"USE_GRADIENT"))
        d.push_back({VExtraDetector::Profile});
    if (i436 && On(L"APPLY_PLAN_PROFILE_OVERSTEPS"))
        d.push_back({VExtraDetector::Acceleration});
    return table;
}

std::vector<VExtraDetectorRow> MakeServiceDetectorTable()
{
    std::vector<VExtraDetectorRow> rows;
    if (On(L"DISABLE_ALL_DETECTORS"))
        return rows;
    rows.push_back({VExtraDetector::WheelDiameter});
    if (On(L"USE_WIDTH"))
        rows.insert(rows.end(), {{VExtraDetector::WidthZero}, {VExtraDetector::Correlation}});
    // Either channel is enough, and both together still give one row.
    if (On(L"USE_LEVEL") || On(L"USE_WIDTH"))
        rows.push_back({VExtraDetector::ControlSection});
    return rows;
}

VExtraOverstepDetector::VExtraOverstepDetector(VExtraDetectorFactory& factory)
    : VOverstepAggregator(L"VExtraOverstepDetector"), table(MakeExtraDetectorTable())
{
    // The table was filled in the initialiser list, so its rows are ready here. The aggregator
    // keeps no reference to the factory after construction.
    const auto add = [this](VFrameGroup& group, std::shared_ptr<VFrameDetectorNode> detector)
    { AddDetector(group, std::move(detector)); };
    AddFrameGroup(MakeGroup(table.fallbacks, factory, add), false);
    AddFrameGroup(MakeGroup(table.detectors, factory, add), false);
}

VServiceOverstepDetector::VServiceOverstepDetector(VExtraDetectorFactory& factory)
    : VOverstepAggregator(L"VServiceOverstepDetector"), table(MakeServiceDetectorTable())
{
    AddFrameGroup(MakeGroup(table, factory,
                            [this](VFrameGroup& group, std::shared_ptr<VFrameDetectorNode> detector)
                            { AddDetector(group, std::move(detector)); }),
                  false);
}

/*
 * Decides from the options which geometry detectors a ride gets, and builds those group detectors
 * that come from the overstep model. MakeGeometryDetectorTable only writes rows, in three lists:
 * channel state, single detectors and groups. MakeModelOverstepDetector later turns one row into
 * an object, reading the window, count and side that the table stored. The split keeps the choice
 * of detectors apart from their construction, so a new model group needs both a row in the table
 * and a case in the switch.
 */
#include "calclib/detectors/VGeometryDetectorTable.h"

#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VOverstepGroupDetector.h"

namespace
{
constexpr std::int32_t PK_CORRUPT_THRESHOLD = 25;

// One entry serves two purposes: with the gate on it can give a corrupt-picket row with
// corruptKind, with the gate off it gives a fallback row with fallbackKind. A channel therefore
// has at most one row in channelState.
struct VChannelRow
{
    VGeometryChannel channel;
    const wchar_t* gate;
    std::int32_t side;
    std::int32_t corruptKind;
    std::int32_t fallbackKind;
};

// Corrupt pickets: width, pits, level, rich; the fallbacks take the same channels with level after the pits.
constexpr VChannelRow CORRUPT_ROWS[] = {
    {VGeometryChannel::Width, L"USE_WIDTH", 0, 23, 62},
    {VGeometryChannel::PitLeft, L"USE_PIT_LEFT", -1, 24, 63},
    {VGeometryChannel::PitRight, L"USE_PIT_RIGHT", 1, 25, 64},
    {VGeometryChannel::Level, L"USE_LEVEL", 0, 28, 67},
    {VGeometryChannel::RichLeft, L"USE_RICH_LEFT", -1, 26, 65},
    {VGeometryChannel::RichRight, L"USE_RICH_RIGHT", 1, 27, 66},
};

// Sets only the detector and the side; the other fields keep their defaults, and callers fill in
// what their detector needs.
VGeometryDetectorRow Row(VGeometryDetector detector, std::int32_t side = 0)
{
    VGeometryDetectorRow row{detector};
    row.side = side;
    return row;
}

// For groups whose limits are set in the table. The earlier pit and distortion groups use Row
// instead, because their limits are not taken from here.
VGeometryDetectorRow GroupRow(VGeometryDetector detector, double window, std::size_t count, std::int32_t side = 0)
{
    VGeometryDetectorRow row = Row(detector, side);
    row.window = window;
    row.leastCount = count;
    return row;
}
} // namespace

VGeometryDetectorTable MakeGeometryDetectorTable()
{
    const VDetectOptions& o = VDetectOptions::CheckInitialized(VDetectOptions::Instance());
    VGeometryDetectorTable table;
    // Returns before the fallbacks are added, so all three lists are empty.
    if (o.GetVar(L"DISABLE_ALL_DETECTORS").IsYes())
        return table;
    const auto on = [&](const wchar_t* key) { return o.GetVar(key).IsYes(); };
    // Most branches ask only whether i436 holds, and i617 adds nothing but AnpOld. An instruction
    // that is neither of the two thus gets the same rows as ЦП-617 without AnpOld.
    const bool i436 = o.GetVar(L"INSTRUCTION").ValueIs(L"ЦДИ-436/р");
    const bool i617 = o.GetVar(L"INSTRUCTION").ValueIs(L"ЦП-617");
    const bool width = on(L"USE_WIDTH");
    const bool pitLeft = on(L"USE_PIT_LEFT");
    const bool pitRight = on(L"USE_PIT_RIGHT");
    const bool level = on(L"USE_LEVEL");
    const bool richLeft = on(L"USE_RICH_LEFT");
    const bool richRight = on(L"USE_RICH_RIGHT");

    if (on(L"SHOW_PK_CORRUPT"))
        for (const VChannelRow& c : CORRUPT_ROWS)
            if (on(c.gate))
            {
                VGeometryDetectorRow row = Row(VGeometryDetector::PkCorrupt, c.side);
                row.channel = c.channel;
                row.kindCode = c.corruptKind;
                row.threshold = PK_CORRUPT_THRESHOLD;
                table.channelState.push_back(row);
            }
    // Does not depend on SHOW_PK_CORRUPT. With USE_LEVEL the only channel switched on, five
    // fallback rows are added, with the kinds 62, 63, 64, 65 and 66 in that order.
    for (const VChannelRow& c : CORRUPT_ROWS)
        if (!on(c.gate))
        {
            VGeometryDetectorRow row = Row(VGeometryDetector::Fallback, c.side);
            row.channel = c.channel;
            row.kindCode = c.fallbackKind;
            table.channelState.push_back(row);
        }

    // As an example, ЦП-617 with USE_LEVEL as the only channel and DETECT_LEVEL_ON_STRAIGHT off
    // gives LevelAnalyser here and DistortionGroupEarlier among the groups.
    auto& d = table.detectors;
    if (width && i436)
        d.insert(d.end(), {Row(VGeometryDetector::Widen436), Row(VGeometryDetector::Narrow436),
                           Row(VGeometryDetector::OtvodWidth436)});
    // The exact opposite of the condition before, so the two sets of gauge detectors cannot run
    // together and report the same place twice.
    if (width && !i436)
        d.insert(d.end(),
                 {Row(VGeometryDetector::Widen), Row(VGeometryDetector::Narrow), Row(VGeometryDetector::OtvodWidth)});
    if (pitLeft)
        d.push_back(Row(VGeometryDetector::Pit, -1));
    if (pitRight)
        d.push_back(Row(VGeometryDetector::Pit, 1));
    if (level && i436)
        d.insert(d.end(), {Row(VGeometryDetector::Distortion), Row(VGeometryDetector::Level436)});
    if (level && !i436)
        d.push_back(Row(VGeometryDetector::LevelAnalyser));
    if (richLeft)
        d.push_back(Row(VGeometryDetector::Rich, -1));
    if (richRight)
        d.push_back(Row(VGeometryDetector::Rich, 1));
    // Needs the level and the rich of both rails; one missing channel drops the row, whereas
    // Level75 below needs only the level.
    if (i436 && level && richLeft && richRight)
        d.push_back(Row(VGeometryDetector::SummaryCurve));
    if (i436 && level)
        d.push_back(Row(VGeometryDetector::Level75));
    if (i617 && level && richLeft && richRight)
        d.push_back(Row(VGeometryDetector::AnpOld));
    if (on(L"DETECT_LEVEL_ON_STRAIGHT") && level)
        d.push_back(Row(VGeometryDetector::LevelOnStraight));

    auto& g = table.groups;
    // Pit groups need both pit channels under every instruction, even though the rows here are
    // made per rail. With one rail switched off, no pit group is looked for on the other either.
    if (pitLeft && pitRight && i436)
        g.insert(g.end(), {GroupRow(VGeometryDetector::PitGroup436, 30, 3, -1),
                           GroupRow(VGeometryDetector::PitGroup436, 30, 3, 1)});
    // These rows carry side 0, in contrast to the pair of rows per rail above.
    if (pitLeft && pitRight && !i436)
        g.insert(g.end(),
                 {Row(VGeometryDetector::PitGroupEarlier), GroupRow(VGeometryDetector::EightPitGroup, 100, 8)});
    // One rich channel is enough to bring in the rows of both sides.
    if (richLeft || richRight)
        g.insert(g.end(), {GroupRow(VGeometryDetector::RichGroup, 100, 3, -1),
                           GroupRow(VGeometryDetector::RichGroup, 100, 3, 1)});
    if (level && i436)
        g.push_back(GroupRow(VGeometryDetector::DistortionGroup436, 30, 3));
    if (level && !i436)
        g.push_back(Row(VGeometryDetector::DistortionGroupEarlier));
    // Rich and pit must be on for the same rail: left rich with right pit alone adds nothing.
    if ((richRight && pitRight) || (richLeft && pitLeft))
        g.push_back(Row(VGeometryDetector::RichAndPit));
    if ((richRight || richLeft) && level)
        g.push_back(Row(VGeometryDetector::RichAndDistortion));
    // The level alone is enough here, while RichAndDistortion above needs the level together with
    // a rich channel.
    if ((level || richLeft || richRight) && i436)
        g.push_back(GroupRow(VGeometryDetector::RichOrDistortionGroup, 200, 3));
    return table;
}

// Returns null for a row it does not build, which includes PitGroupEarlier, DistortionGroupEarlier
// and the single detectors, so the caller must test the result and make those elsewhere.
std::shared_ptr<VOverstepDetectorNode> MakeModelOverstepDetector(const VGeometryDetectorRow& row,
                                                                 const VOverstepSituation& situation)
{
    switch (row.detector)
    {
    case VGeometryDetector::PitGroup436:
        // The table counts in std::size_t and the model detectors in 32-bit signed numbers. The
        // counts written in this table, 3 and 8, fit without loss.
        return std::make_shared<VPitGroupDetector>(row.window, static_cast<std::int32_t>(row.leastCount), row.side,
                                                   situation);
    case VGeometryDetector::EightPitGroup:
        return std::make_shared<V8PitGroupDetector>(row.window, static_cast<std::int32_t>(row.leastCount), row.side,
                                                    situation);
    case VGeometryDetector::RichGroup:
        return std::make_shared<VRichGroupDetector>(row.window, static_cast<std::int32_t>(row.leastCount), row.side,
                                                    situation);
    case VGeometryDetector::DistortionGroup436:
        return std::make_shared<VDistortionGroupDetector>(row.window, static_cast<std::int32_t>(row.leastCount),
                                                          row.side, situation);
    case VGeometryDetector::RichOrDistortionGroup:
        return std::make_shared<VRichOrDistortionGroupDetector>(row.window, static_cast<std::int32_t>(row.leastCount),
                                                                row.side, situation);
    case VGeometryDetector::RichAndPit:
        // The two combined detectors take nothing from the row, so a window or count entered for
        // them in the table would have no effect.
        return std::make_shared<VRichAndPitDetector>(situation);
    case VGeometryDetector::RichAndDistortion:
        return std::make_shared<VRichAndDistortionDetector>(situation);
    default:
        return nullptr;
    }
}

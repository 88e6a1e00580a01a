#include "calclib/detectors/VSwitchDetector.h"

#include <cmath>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"

namespace
{
struct VSwitchMarkRule
{
    std::size_t flag;
    const wchar_t* gate; // null: always on
    std::int32_t kind;
    std::int32_t side;
};

// In order of precedence: the operator's marks, then the rail profile meter's switch points and frogs.
constexpr VSwitchMarkRule RULES[] = {
    {7, L"USE_SWITCHES_LEFT", SWITCH_POINT_KIND, -1},
    {8, L"USE_SWITCHES_RIGHT", SWITCH_POINT_KIND, 1},
    {4, nullptr, SWITCH_POINT_KIND, 0},
    {11, L"USE_SWITCHES_LEFT_PPR", SWITCH_POINT_KIND, -1},
    {12, L"USE_SWITCHES_RIGHT_PPR", SWITCH_POINT_KIND, 1},
    {9, L"USE_SWITCHES_LEFT_PPR", SWITCH_FROG_KIND, -1},
    {10, L"USE_SWITCHES_RIGHT_PPR", SWITCH_FROG_KIND, 1},
};
} // namespace

std::optional<SwitchPosition> VSwitchDetector::MeasurementOf(const VKespParameter& frame)
{
    const VOpMarkFlags& flags = frame.opMark.flags;
    for (const VSwitchMarkRule& rule : RULES)
    {
        if (!flags[rule.flag])
            continue;
        if (rule.gate != nullptr &&
            !VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVar(rule.gate).IsYes())
            continue;
        SwitchPosition position;
        position.kind = rule.kind;
        position.coord = frame.absCoord;
        position.side = rule.side;
        position.value = std::llround(ExtractSwitchPoint({}, frame).value);
        return position;
    }
    return std::nullopt;
}

void VSwitchDetector::Put(const VKespParameterPtr& frame)
{
    if (const auto position = MeasurementOf(*frame))
        VSituation::CheckedInstance().AddSwitchPosition(*position);
    window.push_back(frame);
    if (std::abs(window.back()->absCoord - window.front()->absCoord) > DELAY)
    {
        Emit(window.front());
        window.pop_front();
    }
}

void VSwitchDetector::Flush()
{
    for (const auto& frame : window)
        Emit(frame);
    window.clear();
}

void VJointDetector::Put(const VKespParameterPtr& frame)
{
    for (const auto& [code, side] : {std::pair{PRM_ZAZOR_LEFT, -1}, std::pair{PRM_ZAZOR_RIGHT, 1}})
    {
        const VConstValueChecker& gap = frame->Slot(code);
        if (gap.value >= 0 && !gap.corrupt)
            VSituation::CheckedInstance().DescribeJointPosition(frame->absCoord, side);
    }
    Emit(frame);
}

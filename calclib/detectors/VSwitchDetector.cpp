/*
 * Turns the switch marks and rail gaps carried by passing frames into entries of the shared track
 * situation. The switch stage keeps two queues, frames whose marks are registered and frames that
 * have arrived, and releases a frame when it heads both and a frame more than DELAY away is being
 * registered. The marks queue is either filled by a reader earlier in the chain or by the stage
 * itself. Flush lets the remaining frames go.
 */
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
        // A mark whose channel is off does not end the search: with flags 7 and 4 set and
        // USE_SWITCHES_LEFT off, rule 7 is passed over and flag 4 gives a switch point of side 0.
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

// readsItself must stay declared before marks: it tests marksIn, which the move into marks leaves
// empty.
VSwitchDetector::VSwitchDetector(std::shared_ptr<VSwitchMarks> marksIn)
    : VDetectorNode(L"VSwitchDetector"), readsItself(!marksIn),
      marks(marksIn ? std::move(marksIn) : std::make_shared<VSwitchMarks>())
{
}

void VSwitchDetector::Take(VKespParameterPtr&& frame)
{
    if (readsItself)
        marks->emplace_back(frame, MeasurementOf(*frame));
    arrived.push_back(std::move(frame));
    Register();
}

void VSwitchDetector::Register()
{
    VSituation& situation = VSituation::CheckedInstance();
    while (!marks->empty())
    {
        const auto& [frame, position] = marks->front();
        // The absolute difference serves rising and falling coordinates alike. With the oldest
        // registered frame at 1000 m, a frame at 1060 m releases nothing, one at 1060.5 m does.
        const bool releases =
            !registered.empty() && std::abs(frame->absCoord - registered.front()->absCoord) > DELAY;
        // The frame released waits here until it arrives: the next switch is registered with its release.
        if (releases && (arrived.empty() || arrived.front() != registered.front()))
            return;
        if (position)
            situation.AddSwitchPosition(*position);
        registered.push_back(frame);
        marks->pop_front();
        if (releases)
        {
            Emit(std::move(arrived.front()));
            arrived.pop_front();
            registered.pop_front();
        }
    }
}

void VSwitchDetector::Flush()
{
    Register();
    // No later frame will release these, so they go out in order of arrival with less than the
    // full distance registered after them.
    for (const auto& frame : arrived)
        Emit(frame);
    arrived.clear();
    registered.clear();
}

void VSwitchMarkReader::Take(VKespParameterPtr&& frame)
{
    marks->emplace_back(frame, VSwitchDetector::MeasurementOf(*frame));
    Emit(std::move(frame));
}

void VJointDetector::Take(VKespParameterPtr&& frame)
{
    for (const auto& [code, side] : {std::pair{PRM_ZAZOR_LEFT, -1}, std::pair{PRM_ZAZOR_RIGHT, 1}})
    {
        const VConstValueChecker& gap = frame->Slot(code);
        // A gap of 0 still describes a joint; a negative or corrupt one does not.
        if (gap.value >= 0 && !gap.corrupt)
            VSituation::CheckedInstance().DescribeJointPosition(frame->absCoord, side);
    }
    Emit(std::move(frame));
}

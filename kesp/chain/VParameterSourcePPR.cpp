/*
 * Records gather in held until the file code changes, the batch is full or the stream is flushed,
 * then are filled together and let go. Two tables pair each kind requested from the server with
 * the slot that takes it, and the running direction decides which rail's kind goes to which side.
 * Each record then picks its element of the fetched arrays by its own frame number.
 */
#include "kesp/chain/VParameterSourcePPR.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <vector>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/types/Directions.h"
#include "c4flib/paramdesc/parameters.h"

namespace
{
// Side 0 is the left rail, 1 the right one.
using VFloatSlot = VConstValueChecker& (*)(VKespParameter&, std::size_t side);
using VIntSlot = VConstIntChecker& (*)(VKespParameter&, std::size_t side);

struct VFloatKinds
{
    VFloatSlot slot;
    // The kinds of the measured left and right rail; 0 for a value of the track as a whole (one slot).
    std::int16_t left;
    std::int16_t right;
    // A 0 of the device means nothing was measured: it becomes -1.
    bool zeroIsNone;
    bool rounded;
};

struct VIntKinds
{
    VIntSlot slot;
    std::int16_t left;
    std::int16_t right;
};

// The codes are template arguments because a table row holds a plain function pointer, which
// cannot carry them as state.
template <std::int32_t Left, std::int32_t Right> VConstValueChecker& CodedSlot(VKespParameter& record, std::size_t side)
{
    return record.Slot(side == 0 ? Left : Right);
}

// FillAndRelease keeps its arrays in the order of these rows and finds the slot again by row
// index.
const VFloatKinds FLOAT_KINDS[] = {
    {[](VKespParameter& r, std::size_t side) -> VConstValueChecker& { return r.pprImpulse[side]; }, 1027, 1024, false,
     false},
    {CodedSlot<PRM_STEP_VERTICAL_LEFT, PRM_STEP_VERTICAL_RIGHT>, 1028, 1025, true, false},
    {CodedSlot<PRM_STEP_HORIZONTAL_LEFT, PRM_STEP_HORIZONTAL_RIGHT>, 1029, 1026, true, false},
    {CodedSlot<PRM_BALLAST_ARM_LEFT, PRM_BALLAST_ARM_RIGHT>, 1036, 1034, false, false},
    {CodedSlot<PRM_SLEEPER_BOX_DEPTH_LEFT, PRM_SLEEPER_BOX_DEPTH_RIGHT>, 1037, 1035, false, false},
    {CodedSlot<PRM_PPR_ZAZOR_LEFT, PRM_PPR_ZAZOR_RIGHT>, 1051, 1050, true, true},
    {CodedSlot<PRM_PPR_TEMP_LEFT, PRM_PPR_TEMP_RIGHT>, 1054, 1053, false, false},
    {[](VKespParameter& r, std::size_t) -> VConstValueChecker& { return r.pprEquivCon; }, 1052, 0, false, false},
};

const VIntKinds INT_KINDS[] = {
    {[](VKespParameter& r, std::size_t side) -> VConstIntChecker& { return r.pprLsfName[side]; }, 1032, 1030},
    {[](VKespParameter& r, std::size_t side) -> VConstIntChecker& { return r.pprLsfIndex[side]; }, 1033, 1031},
};

template <class T> struct VFetched
{
    std::vector<T> values;
    bool zeroIsNone = false;
    bool rounded = false;
};

// The kind that a slot of the side receives: the measured side's own kind unless the measurement runs reversed.
std::int16_t KindFor(std::size_t side, std::int16_t left, std::int16_t right, std::int32_t dir, std::int32_t spd)
{
    // A value of the track as a whole has no side to exchange.
    if (right == 0)
        return left;
    // For the kinds 1028 and 1025, an unchanged sign gives side 0 kind 1028 and side 1 kind 1025;
    // a flipped sign swaps them.
    if (side == 0)
        return SignByDirection(-1, dir, spd) == -1 ? left : right;
    return SignByDirection(1, dir, spd) == 1 ? right : left;
}

void Prepare(VFetched<float>& fetched)
{
    for (float& value : fetched.values)
    {
        // The zero test precedes rounding, so only an exact 0 becomes -1: with both flags set, 0.3
        // ends as 0 and 12.5 as 13.
        if (fetched.zeroIsNone && value == 0)
            value = -1;
        if (fetched.rounded)
            value = std::round(value);
    }
}
} // namespace

VParameterSourcePPR::VParameterSourcePPR() : VHoldingStage(L"VParameterSourcePPR")
{
    try
    {
        connection.Connect();
    }
    catch (const std::exception& error)
    {
        VLogStream(LogLevelError).WriteString(error.what());
    }
}

VParameterSourcePPR::~VParameterSourcePPR()
{
    // The warning comes before the connection closes.
    ReportUnprocessed();
}

void VParameterSourcePPR::Put(const VKespParameterPtr& record)
{
    if (!connection.IsConnected())
    {
        // Records held from before the connection was lost go first, so this one does not overtake
        // them.
        ReleaseHeld();
        Emit(record);
        return;
    }
    // Held records share one file code, so comparing with the last is enough. The old batch goes
    // out before the new record joins it.
    const auto fileCode = [](const VKespParameterPtr& r) { return r->PprCodeSlot(PRM_PPR_FILE_CODE).value; };
    if (!held.empty() && fileCode(record) != fileCode(held.back()))
        FillAndRelease();
    held.push_back(record);
    if (held.size() >= MaxHeldRecords)
        FillAndRelease();
}

void VParameterSourcePPR::Flush()
{
    if (!held.empty())
        FillAndRelease();
}

// Needs at least one held record, as front and back are read unchecked. Each part of a long file
// requests its arrays anew: 25000 records go as 10000, 10000 and, at the next file code or flush,
// 5000.
void VParameterSourcePPR::FillAndRelease()
{
    const VKespParameter& oldest = *held.front();
    const VKespParameter& newest = *held.back();
    const std::int32_t file = newest.PprCodeSlot(PRM_PPR_FILE_CODE).value;
    // Only the ends of the batch decide; equal coordinates, as with a single record, give -1.
    const std::int32_t dir = newest.absCoord > oldest.absCoord ? 1 : -1;
    const std::int32_t spd = newest.speed < 0 ? -1 : 1;

    // Per row of kinds, the arrays of the left and the right slot.
    std::vector<std::array<VFetched<float>, 2>> floats;
    for (const VFloatKinds& row : FLOAT_KINDS)
    {
        std::array<VFetched<float>, 2>& arrays = floats.emplace_back();
        for (std::size_t side = 0; side < (row.right == 0 ? 1u : 2u); ++side)
        {
            arrays[side] = {connection.RequestPprData<float>(KindFor(side, row.left, row.right, dir, spd), file),
                            row.zeroIsNone, row.rounded};
            Prepare(arrays[side]);
        }
    }
    std::vector<std::array<std::vector<std::int32_t>, 2>> ints;
    for (const VIntKinds& row : INT_KINDS)
    {
        std::array<std::vector<std::int32_t>, 2>& arrays = ints.emplace_back();
        for (std::size_t side = 0; side < 2; ++side)
            arrays[side] = connection.RequestPprData<std::int32_t>(KindFor(side, row.left, row.right, dir, spd), file);
    }

    for (const VKespParameterPtr& record : held)
    {
        // A negative frame number must be caught before the cast, where it would become a huge
        // index; the record is still released, unfilled.
        const std::int32_t frame = record->PprCodeSlot(PRM_PPR_KADR_CODE).value;
        if (frame < 0)
            continue;
        const auto k = static_cast<std::size_t>(frame);
        // A frame past the end of an array leaves that slot alone: of 500 values, frame 499 takes
        // the last and frame 500 none. The empty second array of a one-slot row is skipped the
        // same way.
        for (std::size_t row = 0; row < floats.size(); ++row)
            for (std::size_t side = 0; side < 2; ++side)
                if (floats[row][side].values.size() > k)
                    FLOAT_KINDS[row].slot(*record, side).Check(floats[row][side].values[k], false);
        for (std::size_t row = 0; row < ints.size(); ++row)
            for (std::size_t side = 0; side < 2; ++side)
                if (ints[row][side].size() > k)
                    INT_KINDS[row].slot(*record, side).Check(ints[row][side][k], false);
    }
    ReleaseHeld();
}

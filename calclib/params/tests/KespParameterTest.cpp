// The frame record of the processing chains turned round for a car standing backwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/params/VKespParameter.h"

namespace
{
// A record whose every channel below holds a value of its own and a flag pattern of its own.
VKespParameter Record()
{
    VKespParameter frame;
    // Counting up from 1 gives each slot a number of its own, so a value found in the wrong place
    // tells which slot it came from.
    float value = 1;
    for (std::int32_t code : {PRM_PIT_LEFT,
                              PRM_PIT_RIGHT,
                              PRM_WEAR_LEFT,
                              PRM_WEAR_RIGHT,
                              PRM_TEMP_LEFT,
                              PRM_TEMP_RIGHT,
                              PRM_ZAZOR_LEFT,
                              PRM_ZAZOR_RIGHT,
                              PRM_MAG_ZAZOR_LEFT,
                              PRM_MAG_ZAZOR_RIGHT,
                              PRM_PPR_IZN_LEFT,
                              PRM_PPR_IZN_RIGHT,
                              PRM_PPR_POD_LEFT,
                              PRM_PPR_POD_RIGHT,
                              PRM_PPR_NAK_LEFT,
                              PRM_PPR_NAK_RIGHT,
                              PRM_PPR_IZN_INT_LEFT,
                              PRM_PPR_IZN_INT_RIGHT,
                              PRM_PPR_IZN_EXT_LEFT,
                              PRM_PPR_IZN_EXT_RIGHT,
                              PRM_RICH_LEFT,
                              PRM_RICH_RIGHT,
                              PRM_LEVEL,
                              PRM_GRADIENT,
                              PRM_CURV,
                              PRM_KURS,
                              PRM_WIDTH,
                              PRM_SHNL02,
                              PRM_RAIL_LEN_LEFT,
                              PRM_PPR_ZAZOR_LEFT})
    {
        VConstValueChecker& slot = frame.Slot(code);
        slot.value = value;
        slot.prevValue = value + 0.5f;
        slot.repeatCount = static_cast<std::uint64_t>(value);
        // Each left channel of a pair gets an odd number and its right one the next even number,
        // so the corrupt flag differs within the pair and a swap that forgets it is noticed.
        // PRM_PIT_LEFT is 1 and not corrupt, PRM_PIT_RIGHT is 2 and corrupt.
        slot.corrupt = static_cast<int>(value) % 2 == 0;
        slot.inCorrupt = static_cast<int>(value) % 3 == 0;
        value += 1;
    }
    // These four are reached through FindFloatSlot, which returns a pointer, and not through Slot.
    // They continue the numbering with 31 to 34; the previous value, repeat count and inCorrupt
    // keep their initial state.
    for (std::int32_t code : {PRM_RKV_LEFT, PRM_RKV_RIGHT, PRM_BK_LEFT, PRM_BK_RIGHT})
    {
        frame.FindFloatSlot(code)->value = value;
        // Only the left slot of the BK pair is corrupt, so there too the flag has to travel with
        // the value.
        frame.FindFloatSlot(code)->corrupt = code == PRM_BK_LEFT;
        value += 1;
    }
    return frame;
}

// The slot holds the other slot's content (the value times the sign) under its own code.
void ExpectMoved(const VConstValueChecker& to, const VConstValueChecker& from, std::int32_t code, float sign = 1)
{
    // The sign applies to the current value alone. A turned PRM_LEVEL goes from 23 to -23 while
    // its prevValue stays 23.5, so a change to MirrorSides that also negates prevValue fails on
    // the next line.
    EXPECT_EQ(to.value, sign * from.value);
    EXPECT_EQ(to.prevValue, from.prevValue);
    EXPECT_EQ(to.repeatCount, from.repeatCount);
    EXPECT_EQ(to.corrupt, from.corrupt);
    EXPECT_EQ(to.inCorrupt, from.inCorrupt);
    // The code belongs to the place and not to the content: after an exchange each slot must still
    // name its own channel.
    EXPECT_EQ(to.paramCode, code);
}
} // namespace

TEST(KespParameter, MirrorSidesExchangesTheRailPairsAndTurnsTheSignedChannels)
{
    // The untouched record supplies every expected value, since after the call both sides of a
    // pair have changed.
    const VKespParameter before = Record();
    VKespParameter frame = before;
    frame.MirrorSides();
    struct Pair
    {
        std::int32_t left;
        std::int32_t right;
    };
    // In these pairs the whole content changes sides without a change of sign: value, previous
    // value, repeat count and both flags.
    for (const Pair& pair : std::vector<Pair>{{PRM_PIT_LEFT, PRM_PIT_RIGHT},
                                              {PRM_WEAR_LEFT, PRM_WEAR_RIGHT},
                                              {PRM_TEMP_LEFT, PRM_TEMP_RIGHT},
                                              {PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT},
                                              {PRM_MAG_ZAZOR_LEFT, PRM_MAG_ZAZOR_RIGHT},
                                              {PRM_PPR_IZN_LEFT, PRM_PPR_IZN_RIGHT},
                                              {PRM_PPR_POD_LEFT, PRM_PPR_POD_RIGHT},
                                              {PRM_PPR_NAK_LEFT, PRM_PPR_NAK_RIGHT},
                                              {PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT},
                                              {PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_RIGHT}})
    {
        SCOPED_TRACE(pair.left);
        // The expected code is read from the same slot before the call, so the check is that
        // mirroring leaves it alone, whatever code that slot carries.
        ExpectMoved(frame.Slot(pair.left), before.Slot(pair.right), before.Slot(pair.left).paramCode);
        ExpectMoved(frame.Slot(pair.right), before.Slot(pair.left), before.Slot(pair.right).paramCode);
    }
    // FindFloatSlot is called on a mutable copy here because before is const.
    VKespParameter copy = before;
    for (const Pair& pair : std::vector<Pair>{{PRM_RKV_LEFT, PRM_RKV_RIGHT}, {PRM_BK_LEFT, PRM_BK_RIGHT}})
    {
        ExpectMoved(*frame.FindFloatSlot(pair.left), *copy.FindFloatSlot(pair.right), pair.left);
        ExpectMoved(*frame.FindFloatSlot(pair.right), *copy.FindFloatSlot(pair.left), pair.right);
    }
    // These two both change sides and turn their sign: with 21 on the left and 22 on the right,
    // the result is -22 and -21.
    ExpectMoved(frame.Slot(PRM_RICH_LEFT), before.Slot(PRM_RICH_RIGHT), before.Slot(PRM_RICH_LEFT).paramCode, -1);
    ExpectMoved(frame.Slot(PRM_RICH_RIGHT), before.Slot(PRM_RICH_LEFT), before.Slot(PRM_RICH_RIGHT).paramCode, -1);
    // Channels with one slot for the whole track stay in place and only turn: 23, 24 and 25 become
    // -23, -24 and -25.
    for (std::int32_t code : {PRM_LEVEL, PRM_GRADIENT, PRM_CURV})
        ExpectMoved(frame.Slot(code), before.Slot(code), before.Slot(code).paramCode, -1);
    // Facing the other way adds half a turn in radians, 26 + 3.1415927. The sum is not brought
    // back into one turn, so readers of the course must accept larger values.
    EXPECT_EQ(frame.Slot(PRM_KURS).value, before.Slot(PRM_KURS).value + 3.1415927f);
    // Widths, short irregularities, rail lengths and the other PPR slots stay where they are.
    for (std::int32_t code : {PRM_WIDTH, PRM_SHNL02, PRM_RAIL_LEN_LEFT, PRM_PPR_ZAZOR_LEFT})
        ExpectMoved(frame.Slot(code), before.Slot(code), before.Slot(code).paramCode);
}

TEST(KespParameter, MirrorSidesTwiceGivesTheRecordBackButTheCourseTurnedFull)
{
    const VKespParameter before = Record();
    VKespParameter frame = before;
    frame.MirrorSides();
    frame.MirrorSides();
    VKespParameter expected = before;
    expected.Slot(PRM_KURS).value = frame.Slot(PRM_KURS).value;
    // Two calls add a full turn instead of restoring the course. The tolerance is needed because
    // two rounded float additions may differ in the last digits from the single one expected.
    EXPECT_NEAR(frame.Slot(PRM_KURS).value, before.Slot(PRM_KURS).value + 2 * 3.1415927f, 1e-5);
    // Exchanging twice and negating twice both cancel out, so the sampled slots must match the
    // original in value, counters, flags and code.
    for (std::int32_t code :
         {PRM_PIT_LEFT, PRM_ZAZOR_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_LEVEL, PRM_PPR_NAK_LEFT})
        ExpectMoved(frame.Slot(code), expected.Slot(code), expected.Slot(code).paramCode);
    // The corrupt flag set on this slot has gone to the right side and come back with its value.
    ExpectMoved(*frame.FindFloatSlot(PRM_BK_LEFT), *expected.FindFloatSlot(PRM_BK_LEFT), PRM_BK_LEFT);
}

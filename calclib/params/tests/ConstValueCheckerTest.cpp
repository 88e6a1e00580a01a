/*
 * Feeds value checkers with runs of equal and changing values and watches when a slot turns
 * corrupt, then looks at the slots of a freshly built decoded frame. Check takes a value, a
 * corruption flag from the caller and an optional repeat limit; it updates the repeat count, the
 * previous value and the corrupt mark, so the order of Check calls decides each expected number.
 * The frame tests use the same slots as part of a larger record, found by position or by parameter
 * code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "baselib/log/tests/VLogCapture.h"
#include "calclib/params/VConstValueChecker.h"
#include "calclib/params/VDecodedFrame.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/params/tests/TempHome.h"

namespace
{

const std::wstring STUCK_LEVEL = L"Параметр Возвышение помечен как сбойный: константа";

std::size_t Count(const std::vector<std::wstring>& texts, const std::wstring& text)
{
    return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

} // namespace

TEST(ConstValueChecker, StuckValueIsMarkedAndReportedOnce)
{
    VLogCapture log;
    // The initial value 0 differs from 5, so the first Check counts no repeat.
    VConstValueChecker level(PRM_LEVEL, 0);
    level.Check(5, false, 1);
    level.Check(5, false, 1);
    EXPECT_EQ(level.repeatCount, 1u);
    EXPECT_FALSE(level.corrupt);
    level.Check(5, false, 1);
    EXPECT_EQ(level.repeatCount, 2u);
    // The mark needs more repeats than the limit: 1 repeat at limit 1 passes, 2 do not.
    EXPECT_TRUE(level.corrupt);
    EXPECT_FALSE(level.inCorrupt);
    level.Check(5, false, 1);
    EXPECT_EQ(level.repeatCount, 3u);
    EXPECT_TRUE(level.corrupt);
    // Two Checks in a row found the slot stuck, yet the log holds one message: it is written on
    // the change to stuck.
    EXPECT_EQ(Count(log.Texts(), STUCK_LEVEL), 1u);
    // A new value resets the count, but the caller's flag alone keeps the slot corrupt.
    level.Check(6, true, 1);
    EXPECT_EQ(level.repeatCount, 0u);
    EXPECT_TRUE(level.corrupt);
    level.Check(7, false, 1);
    EXPECT_FALSE(level.corrupt);
    // prevValue is the value before the latest Check, here 6 and not 7.
    EXPECT_EQ(level.prevValue, 6);
}

TEST(ConstValueChecker, LimitsAndUncodedSlots)
{
    VLogCapture log;
    VConstIntChecker zeroLimit(PRM_PPR_DPP, 3);
    // The value equals the initial 3, so the very first Check is repeat 1, above limit 0.
    zeroLimit.Check(3, false, 0);
    EXPECT_TRUE(zeroLimit.corrupt);
    EXPECT_TRUE(log.HasStart(L"Параметр ППР: ДПП"));

    VConstDoubleChecker negative(PRM_GPS_TIME, 0);
    // A negative limit switches the marking off: 999 repeats leave the slot unmarked.
    for (int i = 0; i < 1000; ++i)
        negative.Check(1.0, false, -1);
    EXPECT_FALSE(negative.corrupt);

    VConstValueChecker uncoded;
    for (int i = 0; i < 300; ++i)
        uncoded.Check(1.0f, false);
    // A slot without a parameter code still counts its repeats but is not marked.
    EXPECT_EQ(uncoded.repeatCount, 299u);
    EXPECT_FALSE(uncoded.corrupt);

    VConstValueChecker nan(PRM_CURV, 0);
    // NAN compares unequal to itself, so no repeat is counted even at limit 0.
    for (int i = 0; i < 3; ++i)
        nan.Check(NAN, false, 0);
    EXPECT_EQ(nan.repeatCount, 0u);
    EXPECT_FALSE(nan.corrupt);
}

TEST(ConstValueChecker, DefaultLimitMarksTheHundredAndSecondEqualValue)
{
    // No .kespdebug in the settings folder: the limit is the default 100.
    TempHome home;
    VConstValueChecker width(PRM_WIDTH, 0);
    // The first 1520 differs from 0, so 101 calls give exactly 100 repeats, still within the
    // limit.
    for (int i = 0; i < 101; ++i)
        width.Check(1520, false);
    EXPECT_EQ(width.repeatCount, 100u);
    EXPECT_FALSE(width.corrupt);
    width.Check(1520, false);
    EXPECT_TRUE(width.corrupt);
}

TEST(DecodedFrame, SlotsStartWithTheirCodesAndValues)
{
    VDecodedFrame frame;
    EXPECT_EQ(frame.geometry[4].paramCode, PRM_WIDTH);
    EXPECT_EQ(frame.geometry[4].value, 1520);
    EXPECT_EQ(frame.geometry[12].paramCode, 0);
    EXPECT_EQ(frame.geometry[24].paramCode, PRM_TANGAGE);
    EXPECT_TRUE(frame.geometry[0].corrupt);
    EXPECT_TRUE(frame.geometry[0].inCorrupt);
    EXPECT_EQ(frame.gps[3].paramCode, PRM_GPS_ALTITUDE);
    EXPECT_EQ(frame.shortIrregularities[0].value, -1);
    EXPECT_EQ(frame.shortIrregularities[6].paramCode, PRM_SHNL02);
    EXPECT_EQ(frame.pprCodes[2].value, -1);
    EXPECT_TRUE(frame.ppr.present);
    EXPECT_EQ(frame.ppr.slots[3].value, 5);
    EXPECT_EQ(frame.ppr.slots[21].value, 600);
    EXPECT_EQ(frame.axleBox[9].paramCode, PRM_BK_RIGHT);
    EXPECT_EQ(frame.marker16, -1);
    EXPECT_EQ(frame.FindFloatSlot(PRM_PPR_NAK_RIGHT), &frame.ppr.slots[6]);
    // Code 0 finds nothing, although geometry[12] carries code 0.
    EXPECT_EQ(frame.FindFloatSlot(0), nullptr);
    EXPECT_EQ(frame.FindFloatSlot(PRM_GPS_TIME), nullptr);

    // A first value equal to the initial one already counts as a repeat.
    frame.geometry[4].Check(1520, false, 100);
    EXPECT_EQ(frame.geometry[4].repeatCount, 1u);
}

TEST(DecodedFrame, PprStateCopiesWithoutTheCodes)
{
    VDecodedFrame source;
    source.ppr.slots[0].Check(1530, false, 100);
    source.ppr.present = false;
    VDecodedFrame destination;
    // A cleared code in the destination shows whether the copy overwrites it with the source's.
    destination.ppr.slots[0].paramCode = 0;
    CopyPprFrameState(destination.ppr, source.ppr);
    EXPECT_FALSE(destination.ppr.present);
    EXPECT_EQ(destination.ppr.slots[0].value, 1530);
    EXPECT_EQ(destination.ppr.slots[0].prevValue, 1520);
    EXPECT_FALSE(destination.ppr.slots[0].corrupt);
    EXPECT_EQ(destination.ppr.slots[0].paramCode, 0);
}

// Frame records of a stored ride for the processing chains.

#include "calclib/dataset/VDataSetFrameRecord.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
// Only ever adds to the word, so channels that share a bit accumulate and their order does not
// matter.
template <class T> void MarkCorrupt(const VConstChecker<T>& slot, std::uint32_t& corruptWord, std::uint32_t bit)
{
    // A bit of 0 belongs to a channel with no flag in the word; its corrupt state then lives in
    // the slot alone.
    if (bit != 0 && slot.corrupt)
        corruptWord |= bit;
}

// A float channel of the record with its corrupt bit.
struct VFrameChannel
{
    // Picks both the slot of the record and the series or list of the data set, so the two must
    // know the same code.
    std::int32_t code;
    std::uint32_t bit;
};

// The main channels up to KURS, in the order they are filled.
constexpr VFrameChannel MAIN_CHANNELS[] = {
    {PRM_PIT_LEFT, 0x40},      {PRM_PIT_RIGHT, 0x80},     {PRM_RICH_LEFT, 0x400},  {PRM_RICH_RIGHT, 0x800},
    {PRM_WIDTH, 0x2},          {PRM_WIDTH_FRONT, 0x4000}, {PRM_WIDTH_BACK, 0x100}, {PRM_WEAR_LEFT, 0x20000},
    {PRM_WEAR_RIGHT, 0x40000}, {PRM_TEMP_LEFT, 0},        {PRM_TEMP_RIGHT, 0},     {PRM_LEVEL, 0x4},
    {PRM_GRADIENT, 0x20},      {PRM_USK_VERT, 0},         {PRM_USK_HOR, 0},        {PRM_USK_LINEAR, 0},
    {PRM_LATITUDE, 0},         {PRM_LONGITUDE, 0},        {PRM_CURV, 0x1000},      {PRM_KURS, 0x2000},
};

// Kept apart from the main channels because they are double series with slots of their own type;
// they report no bit.
constexpr std::int32_t GPS_CHANNELS[] = {PRM_GPS_TIME, PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE, PRM_GPS_ALTITUDE};

// The PPR channels with their bits in the PPR part's own corrupt word.
constexpr VFrameChannel PPR_CHANNELS[] = {
    {PRM_PPR_WIDTH, 0x1},         {PRM_PPR_NAK_LEFT, 0x2},        {PRM_PPR_NAK_RIGHT, 0x4},
    {PRM_PPR_POD_LEFT, 0x8},      {PRM_PPR_POD_RIGHT, 0x10},      {PRM_PPR_IZN_LEFT, 0x20},
    {PRM_PPR_IZN_RIGHT, 0x40},    {PRM_PPR_IZN_EXT_LEFT, 0x200},  {PRM_PPR_IZN_EXT_RIGHT, 0x400},
    {PRM_PPR_IZN_INT_LEFT, 0x80}, {PRM_PPR_IZN_INT_RIGHT, 0x100},
};

// No bits here: a corrupt temperature shows only in its own slot.
constexpr VFrameChannel TEMPERATURE_CHANNELS[] = {
    {PRM_PPR_TEMP_LEFT, 0}, {PRM_PPR_TEMP_RIGHT, 0}, {PRM_RA_TEMP_LEFT, 0}, {PRM_RA_TEMP_RIGHT, 0}};

// Some channels share a bit: 0x40000000 serves PRM_MAG_ZAZOR_LEFT and PRM_RAIL_LEN_LEFT, 0x1000000
// both PRM_RA_ZAZOR codes. Such a bit tells that one of them is corrupt, not which; the slots tell
// that.
constexpr VFrameChannel GAP_CHANNELS[] = {
    {PRM_ZAZOR_LEFT, 0x100000},        {PRM_ZAZOR_RIGHT, 0x200000},     {PRM_MAG_ZAZOR_LEFT, 0x40000000},
    {PRM_MAG_ZAZOR_RIGHT, 0x80000000}, {PRM_RAIL_LEN_LEFT, 0x40000000}, {PRM_RAIL_LEN_RIGHT, 0x80000000},
    {PRM_RA_ZAZOR_LEFT, 0x1000000},    {PRM_RA_ZAZOR_RIGHT, 0x1000000},
};

// Integer series, stored through PprCodeSlot with the corrupt flag fixed at false.
constexpr std::int32_t PPR_CODE_CHANNELS[] = {PRM_PPR_DPP, PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE};

// Float channels without a bit, whose slots are left untouched when the series is not loaded.
constexpr std::int32_t JAGGY_CHANNELS[] = {PRM_JAGGY_PLAN, PRM_JAGGY_PROFILE, PRM_JAGGY_ACCELERATION_HORIZONTAL,
                                           PRM_JAGGY_ACCELERATION_VERTICAL};

// Seconds since 1970 cut to 32 unsigned bits, the width of the record's time fields.
std::uint32_t Now()
{
    return static_cast<std::uint32_t>(std::time(nullptr));
}
} // namespace

void FillFrameSlot(VConstValueChecker& slot, std::uint32_t& corruptWord, VDataSet& dataSet, std::uint64_t index,
                   std::int32_t code, std::uint32_t bit)
{
    if (dataSet.IsLoaded(code))
    {
        const VParameter& series = dataSet.GetParameter(code);
        slot.Check(series.GetItem(index), series.IsCorrupt(index));
    }
    // Runs for a series that is not loaded too: the flag the slot already carries then decides the
    // bit.
    MarkCorrupt(slot, corruptWord, bit);
}

void FillFrameSlotDouble(VConstDoubleChecker& slot, std::uint32_t& corruptWord, VDataSet& dataSet, std::uint64_t index,
                         std::int32_t code, std::uint32_t bit)
{
    if (dataSet.IsLoaded(code))
    {
        const VDoubleParameter& series = dataSet.GetDoubleParameter(code);
        slot.Check(series.GetItem(index), series.IsCorrupt(index));
    }
    MarkCorrupt(slot, corruptWord, bit);
}

void FillFrameGapSlot(VConstValueChecker& slot, std::uint32_t& corruptWord, VDataSet& dataSet, std::uint64_t index,
                      std::int32_t code, std::uint32_t bit)
{
    // Checked first so that a frame without a gap does not keep an earlier value of the slot.
    slot.Check(-1.0f, false);
    if (dataSet.IsLoaded(code))
    {
        const std::vector<VZazor>& gaps = dataSet.GetZazorList(code).GetRecords();
        const auto key = static_cast<std::int64_t>(index);
        // The binary search relies on records sorted by ascending index. With gaps at 10, 25 and
        // 40, frame 25 finds its own record, while frame 26 lands on 40, fails the equality test
        // below and stays at -1.
        const auto found = std::lower_bound(gaps.begin(), gaps.end(), key,
                                            [](const VZazor& gap, std::int64_t k) { return gap.index < k; });
        if (found != gaps.end() && found->index == key)
            slot.Check(found->GetValue(), found->corrupt != 0);
    }
    MarkCorrupt(slot, corruptWord, bit);
}

// Builds a fresh record for frame i from what the data set has loaded; nothing is loaded here.
// Each channel goes through its slot's check, and the corrupt bits gather in two words, one of
// them for the PPR channels.
std::shared_ptr<VKespParameter> VDataSet::GetFrameRecord(const VAprinfo& aprinfo, std::uint64_t i)
{
    auto record = std::make_shared<VKespParameter>();
    VKespParameter& frame = *record;

    // The header byte is unsigned, so 255 must become -1 here for the sign tests below to work.
    const auto direction = static_cast<std::int8_t>(GetMoveDirection());
    frame.direction = direction;
    frame.moveDirection = direction;
    // The car orientation of the ride: the gauge channel choice and the chord arms of the chain follow it.
    frame.carOrientation = static_cast<float>(GetCarOrientation());

    // The ride begins at the last frame unless the direction is 1. With coordinates from 1000 to
    // 5000 and direction -1, a frame at 4200 has the distance 800.
    const double start = direction == 1 ? absCoord.GetItem(0) : absCoord.GetLast();
    const double x = absCoord.GetItem(i);
    frame.pointNumber = static_cast<std::int64_t>(i);
    frame.coordinate = x;
    frame.absCoord = x;
    frame.correctedCoord = x;
    frame.wayCoord = aprinfo.GetWayCoord(x);
    frame.distance = std::fabs(x - start);

    // The speed and PRM_DPP series may be shorter than the ride; frames past their end get 0.
    frame.speed = i < speed.GetCount() ? speed.GetItem(i) : 0.0f;
    const VUlongParameter& dpp = GetUlongParameter(PRM_DPP);
    frame.dpp = i < dpp.GetCount() ? dpp.GetItem(i) : 0;

    for (const VFrameChannel& channel : MAIN_CHANNELS)
    {
        VConstValueChecker& slot = frame.Slot(channel.code);
        FillFrameSlot(slot, frame.corruptFlags, *this, i, channel.code, channel.bit);
        // Turned after the fill, so the slot's check has seen the stored sign and only the value
        // handed on follows the travel direction.
        if (channel.code == PRM_GRADIENT && frame.moveDirection == -1)
            slot.value = -slot.value;
    }
    for (std::int32_t code : GPS_CHANNELS)
        FillFrameSlotDouble(frame.GpsSlot(code), frame.corruptFlags, *this, i, code, 0);
    // These bits overlap the main ones, for example 0x80 is also PRM_PIT_RIGHT, so they must go to
    // pprCorruptFlags.
    for (const VFrameChannel& channel : PPR_CHANNELS)
        FillFrameSlot(frame.Slot(channel.code), frame.pprCorruptFlags, *this, i, channel.code, channel.bit);
    FillFrameGapSlot(frame.Slot(PRM_PPR_ZAZOR_LEFT), frame.corruptFlags, *this, i, PRM_PPR_ZAZOR_LEFT, 0x80000);
    FillFrameGapSlot(frame.Slot(PRM_PPR_ZAZOR_RIGHT), frame.corruptFlags, *this, i, PRM_PPR_ZAZOR_RIGHT, 0x800000);
    for (const VFrameChannel& channel : TEMPERATURE_CHANNELS)
        FillFrameSlot(frame.Slot(channel.code), frame.corruptFlags, *this, i, channel.code, channel.bit);
    for (const VFrameChannel& channel : GAP_CHANNELS)
        FillFrameGapSlot(frame.Slot(channel.code), frame.corruptFlags, *this, i, channel.code, channel.bit);

    frame.opMarkWord = 0;
    VOpMark::Reset(frame.opMark);
    // A negative position means no mark at this frame, and the reset mark stays; 0 is a valid
    // position.
    if (const std::int64_t position = opMarks.FindByIndex(i); position >= 0)
    {
        const VOpMark& mark = opMarks.GetItem(static_cast<std::uint64_t>(position));
        frame.opMarkWord = VOpMark::PackFlagsAlt(mark.flags);
        // Only the flags are taken over; the other fields of the mark keep their reset state.
        frame.opMark.flags = mark.flags;
    }

    // The frame lies strictly inside the first sideway that holds it: an exit to a side track marks it.
    if (IsLoaded(PRM_SIDEWAYS))
        for (const VSideway& entry : GetSidewayList().GetEntries())
            if (entry.start < i && i < entry.end)
            {
                // The first holding entry decides even when it is no exit. For an entry from 100
                // to 120, frames 101 to 119 count and both ends do not.
                frame.sideway = entry.kind == SIDEWAY_EXIT ? 1 : 0;
                break;
            }

    for (std::int32_t code : PPR_CODE_CHANNELS)
    {
        if (IsLoaded(code))
            frame.PprCodeSlot(code).Check(static_cast<std::int32_t>(GetUlongParameter(code).GetItem(i)), false);
    }

    // Read from the header once and kept in the data set, so all later records share one base
    // time, even if the header's date is set anew after the first record.
    if (!frameRecordStartTime)
        frameRecordStartTime = static_cast<std::uint32_t>(GetRideDate().ToTimeT());
    frame.baseTime = *frameRecordStartTime;
    // Without the series the clock at the time of the call stands in, so two calls for the same
    // frame may differ.
    frame.systemTime = IsLoaded(PRM_LOCAL_TIME) ? GetUlongParameter(PRM_LOCAL_TIME).GetItem(i) : Now();
    frame.measuringTime = IsLoaded(PRM_RIDE_TIME) ? GetUlongParameter(PRM_RIDE_TIME).GetItem(i) : Now();

    for (std::int32_t code : JAGGY_CHANNELS)
    {
        if (IsLoaded(code))
            FillFrameSlot(frame.Slot(code), frame.corruptFlags, *this, i, code, 0);
    }

    // Set last, when every part has been filled; an exception on the way hands out no record at
    // all.
    frame.valid = 1;
    return record;
}

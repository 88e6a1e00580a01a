/*
 * Builds the record of a single frame from the series a data set holds. Constant tables name the
 * channels and their corrupt bits, and the constructor joins them to the loaded series. Make then
 * runs three steps on a new record: place and speed, then channels, then marks and times. The
 * first hands the ride's direction to CompleteRideRecord before the second reads
 * frame.moveDirection for the gradient's sign.
 */
#include "calclib/dataset/VFrameRecordSource.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <initializer_list>

#include "baselib/dataflow/VReusingAllocator.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/params/CompleteRideRecord.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
// A channel of the record with its corrupt bit.
struct VFrameChannel
{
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

constexpr VFrameChannel GPS_CHANNELS[] = {
    {PRM_GPS_TIME, 0}, {PRM_GPS_LATITUDE, 0}, {PRM_GPS_LONGITUDE, 0}, {PRM_GPS_ALTITUDE, 0}};

// The PPR channels with their bits in the PPR part's own corrupt word.
constexpr VFrameChannel PPR_CHANNELS[] = {
    {PRM_PPR_WIDTH, 0x1},         {PRM_PPR_NAK_LEFT, 0x2},        {PRM_PPR_NAK_RIGHT, 0x4},
    {PRM_PPR_POD_LEFT, 0x8},      {PRM_PPR_POD_RIGHT, 0x10},      {PRM_PPR_IZN_LEFT, 0x20},
    {PRM_PPR_IZN_RIGHT, 0x40},    {PRM_PPR_IZN_EXT_LEFT, 0x200},  {PRM_PPR_IZN_EXT_RIGHT, 0x400},
    {PRM_PPR_IZN_INT_LEFT, 0x80}, {PRM_PPR_IZN_INT_RIGHT, 0x100},
};

// These bits go into the record's main corrupt word, not the PPR one, so they must stay clear of
// the bits in MAIN_CHANNELS and GAP_CHANNELS.
constexpr VFrameChannel PPR_GAP_CHANNELS[] = {{PRM_PPR_ZAZOR_LEFT, 0x80000}, {PRM_PPR_ZAZOR_RIGHT, 0x800000}};

constexpr VFrameChannel TEMPERATURE_CHANNELS[] = {
    {PRM_PPR_TEMP_LEFT, 0}, {PRM_PPR_TEMP_RIGHT, 0}, {PRM_RA_TEMP_LEFT, 0}, {PRM_RA_TEMP_RIGHT, 0}};

// Two channels can share a bit: 0x1000000 is set when PRM_RA_ZAZOR_LEFT or PRM_RA_ZAZOR_RIGHT is
// corrupt, and the word alone does not tell which. The rail lengths are read as gap lists too.
constexpr VFrameChannel GAP_CHANNELS[] = {
    {PRM_ZAZOR_LEFT, 0x100000},        {PRM_ZAZOR_RIGHT, 0x200000},     {PRM_MAG_ZAZOR_LEFT, 0x40000000},
    {PRM_MAG_ZAZOR_RIGHT, 0x80000000}, {PRM_RAIL_LEN_LEFT, 0x40000000}, {PRM_RAIL_LEN_RIGHT, 0x80000000},
    {PRM_RA_ZAZOR_LEFT, 0x1000000},    {PRM_RA_ZAZOR_RIGHT, 0x1000000},
};

constexpr VFrameChannel PPR_CODE_CHANNELS[] = {{PRM_PPR_DPP, 0}, {PRM_PPR_FILE_CODE, 0}, {PRM_PPR_KADR_CODE, 0}};

constexpr VFrameChannel JAGGY_CHANNELS[] = {{PRM_JAGGY_PLAN, 0},
                                            {PRM_JAGGY_PROFILE, 0},
                                            {PRM_JAGGY_ACCELERATION_HORIZONTAL, 0},
                                            {PRM_JAGGY_ACCELERATION_VERTICAL, 0}};

std::uint32_t Now()
{
    return static_cast<std::uint32_t>(std::time(nullptr));
}

// The channels with their series, each null when its code is not loaded.
template <class Channel, std::size_t N, class Find>
std::vector<Channel> Resolve(VDataSet& dataSet, const VFrameChannel (&channels)[N], Find find)
{
    std::vector<Channel> resolved;
    resolved.reserve(N);
    // find runs only for a loaded code and must return a reference to a series the data set owns,
    // since its address is kept. An entry is made even for a code not loaded, which keeps the
    // table's order and lets FillGap still set its default.
    for (const VFrameChannel& channel : channels)
        resolved.push_back({channel.code, channel.bit, dataSet.IsLoaded(channel.code) ? &find(channel.code) : nullptr});
    return resolved;
}

template <class T> void MarkCorrupt(const VConstChecker<T>& slot, std::uint32_t& word, std::uint32_t bit)
{
    if (bit != 0 && slot.corrupt)
        word |= bit;
}
} // namespace

VFrameRecordSource::VFrameRecordSource(VDataSet& dataSet)
    : dataSet(dataSet), dpp(dataSet.GetUlongParameter(PRM_DPP)),
      mainChannels(Resolve<VFloatChannel>(dataSet, MAIN_CHANNELS,
                                          [&](std::int32_t code) -> auto& { return dataSet.GetParameter(code); })),
      gpsChannels(Resolve<VDoubleChannel>(dataSet, GPS_CHANNELS,
                                          [&](std::int32_t code) -> auto& { return dataSet.GetDoubleParameter(code); })),
      pprChannels(Resolve<VFloatChannel>(dataSet, PPR_CHANNELS,
                                         [&](std::int32_t code) -> auto& { return dataSet.GetParameter(code); })),
      pprGapChannels(Resolve<VGapChannel>(dataSet, PPR_GAP_CHANNELS,
                                          [&](std::int32_t code) -> auto& {
                                              return dataSet.GetZazorList(code).GetRecords();
                                          })),
      temperatureChannels(Resolve<VFloatChannel>(
          dataSet, TEMPERATURE_CHANNELS, [&](std::int32_t code) -> auto& { return dataSet.GetParameter(code); })),
      gapChannels(Resolve<VGapChannel>(
          dataSet, GAP_CHANNELS, [&](std::int32_t code) -> auto& { return dataSet.GetZazorList(code).GetRecords(); })),
      pprCodeChannels(Resolve<VUlongChannel>(
          dataSet, PPR_CODE_CHANNELS, [&](std::int32_t code) -> auto& { return dataSet.GetUlongParameter(code); })),
      jaggyChannels(Resolve<VFloatChannel>(dataSet, JAGGY_CHANNELS,
                                           [&](std::int32_t code) -> auto& { return dataSet.GetParameter(code); })),
      sideways(dataSet.IsLoaded(PRM_SIDEWAYS) ? &dataSet.GetSidewayList() : nullptr),
      localTime(dataSet.IsLoaded(PRM_LOCAL_TIME) ? &dataSet.GetUlongParameter(PRM_LOCAL_TIME) : nullptr),
      rideTime(dataSet.IsLoaded(PRM_RIDE_TIME) ? &dataSet.GetUlongParameter(PRM_RIDE_TIME) : nullptr)
{
    // The start is worked out once per data set and kept there, because GetFrameRecord makes a new
    // source for each frame; the later sources then give their records the same baseTime.
    if (!dataSet.frameRecordStartTime)
        dataSet.frameRecordStartTime = static_cast<std::uint32_t>(dataSet.GetRideDate().ToTimeT());
    startTime = *dataSet.frameRecordStartTime;
}

template <class Slot, class Channel>
void VFrameRecordSource::Fill(Slot& slot, std::uint32_t& word, const Channel& channel, std::uint64_t i)
{
    if (channel.series)
        slot.Check(channel.series->GetItem(i), channel.series->IsCorrupt(i));
    MarkCorrupt(slot, word, channel.bit);
}

void VFrameRecordSource::FillGap(VConstValueChecker& slot, std::uint32_t& word, const VGapChannel& channel,
                                 std::uint64_t i)
{
    slot.Check(-1.0f, false);
    if (channel.series)
    {
        const std::vector<VZazor>& gaps = *channel.series;
        const auto key = static_cast<std::int64_t>(i);
        // The binary search needs the gaps in rising order of index. With gaps at 10, 25 and 40,
        // frame 25 finds its own; frame 26 lands on 40, which is not equal, and the slot keeps -1.
        // Of several gaps at one index the first is taken.
        const auto found = std::lower_bound(gaps.begin(), gaps.end(), key,
                                            [](const VZazor& gap, std::int64_t k) { return gap.index < k; });
        if (found != gaps.end() && found->index == key)
            slot.Check(found->GetValue(), found->corrupt != 0);
    }
    MarkCorrupt(slot, word, channel.bit);
}

VKespParameterPtr VFrameRecordSource::Make(const VAprinfo& aprinfo, std::uint64_t i) const
{
    // A ride makes a record for every frame and its chain drops them as fast.
    auto record = std::allocate_shared<VKespParameter>(VReusingAllocator<VKespParameter>());
    FillPlace(*record, aprinfo, i);
    FillChannels(*record, i);
    FillMarksAndTimes(*record, i);
    return record;
}

void VFrameRecordSource::FillPlace(VKespParameter& frame, const VAprinfo& aprinfo, std::uint64_t i) const
{
    const auto direction = static_cast<std::int8_t>(dataSet.GetMoveDirection());
    CompleteRideRecord(frame, direction);
    // The car orientation of the ride: the gauge channel choice and the chord arms of the chain follow it.
    frame.carOrientation = static_cast<float>(dataSet.GetCarOrientation());

    VAbsCoordData& coords = dataSet.absCoord;
    // The ride starts at the first coordinate when the direction is 1 and at the last otherwise.
    // With coordinates from 1000 to 5000 and direction -1, a frame at 4200 is at distance |4200 -
    // 5000| = 800.
    const double start = direction == 1 ? coords.GetItem(0) : coords.GetLast();
    const double x = coords.GetItem(i);
    frame.pointNumber = static_cast<std::int64_t>(i);
    frame.coordinate = x;
    frame.absCoord = x;
    frame.correctedCoord = x;
    frame.wayCoord = aprinfo.GetWayCoord(x);
    frame.distance = std::fabs(x - start);

    const VParameter& speed = dataSet.speed;
    // Speed and dpp may be shorter than the ride: a frame past their end gets 0 where the channel
    // series would raise a range error.
    frame.speed = i < speed.GetCount() ? speed.GetItem(i) : 0.0f;
    frame.dpp = i < dpp.GetCount() ? dpp.GetItem(i) : 0;
}

void VFrameRecordSource::FillChannels(VKespParameter& frame, std::uint64_t i) const
{
    for (const VFloatChannel& channel : mainChannels)
    {
        VConstValueChecker& slot = frame.Slot(channel.code);
        Fill(slot, frame.corruptFlags, channel, i);
        // A ride in direction -1 meets each slope from the other side: a stored 3.5 becomes -3.5.
        // The turn comes after Fill, so Check sees the stored sign, and the corrupt bit is not
        // affected.
        if (channel.code == PRM_GRADIENT && frame.moveDirection == -1)
            slot.value = -slot.value;
    }
    for (const VDoubleChannel& channel : gpsChannels)
        Fill(frame.GpsSlot(channel.code), frame.corruptFlags, channel, i);
    // The PPR bits overlap the main ones, hence the separate word: 0x80 is PRM_PPR_IZN_INT_LEFT
    // here but PRM_PIT_RIGHT in corruptFlags.
    for (const VFloatChannel& channel : pprChannels)
        Fill(frame.Slot(channel.code), frame.pprCorruptFlags, channel, i);
    for (const VGapChannel& channel : pprGapChannels)
        FillGap(frame.Slot(channel.code), frame.corruptFlags, channel, i);
    for (const VFloatChannel& channel : temperatureChannels)
        Fill(frame.Slot(channel.code), frame.corruptFlags, channel, i);
    for (const VGapChannel& channel : gapChannels)
        FillGap(frame.Slot(channel.code), frame.corruptFlags, channel, i);
}

void VFrameRecordSource::FillMarksAndTimes(VKespParameter& frame, std::uint64_t i) const
{
    frame.opMarkWord = 0;
    VOpMark::Reset(frame.opMark);
    const VOpMarkList& marks = dataSet.GetOpMarkList();
    // Without a mark at the frame the position is negative, and the cleared word and the reset
    // mark stay. With one, only its flags are taken; the other fields of opMark stay as Reset left
    // them.
    if (const std::int64_t position = marks.FindByIndex(i); position >= 0)
    {
        const VOpMark& mark = marks.GetItem(static_cast<std::uint64_t>(position));
        frame.opMarkWord = VOpMark::PackFlagsAlt(mark.flags);
        frame.opMark.flags = mark.flags;
    }

    // The frame lies strictly inside the first sideway that holds it: an exit to a side track marks it.
    if (sideways)
        for (const VSideway& entry : sideways->GetEntries())
            if (entry.start < i && i < entry.end)
            {
                // With an entry from 100 to 200, frames 101 to 199 are inside and 100 and 200 are
                // not. An entry of another kind gives 0 and still ends the search, so an exit
                // later in the list that overlaps it does not count.
                frame.sideway = entry.kind == SIDEWAY_EXIT ? 1 : 0;
                break;
            }

    for (const VUlongChannel& channel : pprCodeChannels)
    {
        if (channel.series)
            frame.PprCodeSlot(channel.code).Check(static_cast<std::int32_t>(channel.series->GetItem(i)), false);
    }

    frame.baseTime = startTime;
    // Without a stored series the times are the clock's at the moment the record is made, so they
    // differ between runs, while baseTime stays the ride's.
    frame.systemTime = localTime ? localTime->GetItem(i) : Now();
    frame.measuringTime = rideTime ? rideTime->GetItem(i) : Now();

    for (const VFloatChannel& channel : jaggyChannels)
    {
        if (channel.series)
            Fill(frame.Slot(channel.code), frame.corruptFlags, channel, i);
    }
}

std::shared_ptr<VKespParameter> VDataSet::GetFrameRecord(const VAprinfo& aprinfo, std::uint64_t i)
{
    // The channel lookup is done again on each call, so a loop over many frames is cheaper with
    // one source kept for them all.
    return VFrameRecordSource(*this).Make(aprinfo, i);
}

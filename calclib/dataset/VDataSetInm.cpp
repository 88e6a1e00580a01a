// The ride as a measurement file: one 512-byte frame of the measuring computer per frame of the ride, built
// from the loaded members.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>

#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/ProgressHelpers.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VInmFrame.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"

namespace
{
// Turns a loaded ride into a flat run of fixed-size little-endian records. WriteInmFile makes sure
// the coordinate is loaded and passes WriteInmFrames to ReplaceFile as the callback that fills a
// temporary file. WriteInmFrames sorts the lists, picks the reference frame and the coordinate
// offset, then has MakeInmFrame fill one reused buffer per frame and appends it. The tables tie
// parameter codes to byte offsets or bits, so a further plain channel is a new row, not new code.
constexpr float STANDARD_WIDTH = 1520.0f;
// Goes into the gap, rail length and creep fields when a frame has no record, which keeps absence
// apart from a recorded 0.
constexpr float NO_RECORD = -1.0f;
constexpr std::uint16_t INM_VERSION = 7;

// Pairs a byte offset inside the frame with the parameter whose value at the current frame goes
// there as a 4-byte float.
struct VFrameFloat
{
    std::size_t offset;
    std::int32_t code;
};

// Float channels written as they are, without a default.
constexpr VFrameFloat PlainFloats[] = {
    {InmFrame::Level, PRM_LEVEL},
    {InmFrame::DistShort, PRM_DIST_SHORT},
    {InmFrame::DistLong, PRM_DIST_LONG},
    {InmFrame::PitLeft, PRM_PIT_LEFT},
    {InmFrame::PitRight, PRM_PIT_RIGHT},
    {InmFrame::RichLeft, PRM_RICH_LEFT},
    {InmFrame::RichRight, PRM_RICH_RIGHT},
    {InmFrame::Curv, PRM_CURV},
    {InmFrame::Speed, PRM_SPEED},
    {InmFrame::Kurs, PRM_KURS},
    {InmFrame::TempLeft, PRM_TEMP_LEFT},
    {InmFrame::Wear, PRM_UNI_WEAR_SENSOR},
    {InmFrame::WearLeft, PRM_WEAR_LEFT},
    {InmFrame::TempRight, PRM_TEMP_RIGHT},
    {InmFrame::WearRight, PRM_WEAR_RIGHT},
    {InmFrame::UskVert, PRM_USK_VERT},
    {InmFrame::UskHor, PRM_USK_HOR},
    {InmFrame::GyrLat, PRM_LATITUDE},
    {InmFrame::GyrLong, PRM_LONGITUDE},
    {InmFrame::WearVertRight, PRM_PPR_IZN_VERT_RIGHT},
    {InmFrame::WearVertLeft, PRM_PPR_IZN_VERT_LEFT},
    {InmFrame::UskLinear, PRM_USK_LINEAR},
    {InmFrame::Shnl02, PRM_SHNL02},
    {InmFrame::Shnr02, PRM_SHNR02},
    {InmFrame::Shnl07, PRM_SHNL07},
    {InmFrame::Shnr07, PRM_SHNR07},
    {InmFrame::Shnl15, PRM_SHNL15},
    {InmFrame::Shnr15, PRM_SHNR15},
    {InmFrame::PprNakRight, PRM_PPR_NAK_RIGHT},
    {InmFrame::PprNakLeft, PRM_PPR_NAK_LEFT},
    {InmFrame::PprPodRight, PRM_PPR_POD_RIGHT},
    {InmFrame::PprPodLeft, PRM_PPR_POD_LEFT},
    {InmFrame::PprWearRight, PRM_PPR_IZN_RIGHT},
    {InmFrame::PprWearLeft, PRM_PPR_IZN_LEFT},
    {InmFrame::PprWearIntLeft, PRM_PPR_IZN_INT_LEFT},
    {InmFrame::PprWearIntRight, PRM_PPR_IZN_INT_RIGHT},
    {InmFrame::PprWearExtLeft, PRM_PPR_IZN_EXT_LEFT},
    {InmFrame::PprWearExtRight, PRM_PPR_IZN_EXT_RIGHT},
};

// Gauge channels: 1520 mm where the channel is not loaded.
constexpr VFrameFloat WidthFloats[] = {
    {InmFrame::Width, PRM_WIDTH},
    {InmFrame::WidthBack, PRM_WIDTH_BACK},
    {InmFrame::WidthFront, PRM_WIDTH_FRONT},
    {InmFrame::PprWidth, PRM_PPR_WIDTH},
};

// Ties a parameter to the bit it raises when its mask marks the frame as corrupt. The bit is 32
// wide because the general table goes beyond 16 bits; the rail-profile table stays within them.
struct VFrameBit
{
    std::int32_t code;
    std::uint32_t bit;
};

// The bits of the corrupt word (low half at 36, high half at 125).
constexpr VFrameBit CorruptBits[] = {
    {PRM_WIDTH, 0x2},           {PRM_LEVEL, 0x4},         {PRM_DIST_SHORT, 0x8},         {PRM_DIST_LONG, 0x10},
    {PRM_GRADIENT, 0x20},       {PRM_PIT_LEFT, 0x40},     {PRM_PIT_RIGHT, 0x80},         {PRM_WIDTH_BACK, 0x100},
    {PRM_RICH_LEFT, 0x400},     {PRM_RICH_RIGHT, 0x800},  {PRM_CURV, 0x1000},            {PRM_KURS, 0x2000},
    {PRM_WIDTH_FRONT, 0x4000},  {PRM_UNI_WEAR_SENSOR, 0x10000}, {PRM_WEAR_LEFT, 0x20000}, {PRM_WEAR_RIGHT, 0x40000},
};

// The bits of the rail-profile corrupt word at 38.
constexpr VFrameBit PprCorruptBits[] = {
    {PRM_PPR_WIDTH, 1},           {PRM_PPR_NAK_LEFT, 2},         {PRM_PPR_IZN_VERT_LEFT, 4},
    {PRM_PPR_IZN_VERT_RIGHT, 8},  {PRM_PPR_NAK_RIGHT, 16},       {PRM_PPR_POD_LEFT, 32},
    {PRM_PPR_POD_RIGHT, 64},      {PRM_PPR_IZN_LEFT, 128},       {PRM_PPR_IZN_RIGHT, 256},
    {PRM_PPR_IZN_INT_LEFT, 512},  {PRM_PPR_IZN_INT_RIGHT, 1024}, {PRM_PPR_IZN_EXT_LEFT, 2048},
    {PRM_PPR_IZN_EXT_RIGHT, 4096},
};

// The record of a list in frame order whose frame index is the frame; null when there is none.
template <class List> const auto* FindRecord(const List& list, std::uint64_t frame)
{
    const auto& records = list.GetRecords();
    // Finds the first record whose index is not below the frame. With indices 3, 7, 7, 12 and
    // frame 7 it stops at the first 7, so a second record on the same frame is not seen. The list
    // has to be sorted by index beforehand.
    const auto found = std::lower_bound(records.begin(), records.end(), frame,
                                        [](const auto& record, std::uint64_t key)
                                        { return static_cast<std::uint64_t>(record.index) < key; });
    using Record = std::remove_reference_t<decltype(*found)>;
    // The end test comes first because an empty list, or a frame past the last record, leaves
    // nothing to dereference. With the indices above and frame 8 the search stops at 12, the
    // equality fails and the result is null.
    return found != records.end() && static_cast<std::uint64_t>(found->index) == frame ? &*found
                                                                                       : static_cast<Record*>(nullptr);
}

// Past-end frames of a damaged file read as not there.
template <class T> bool HasValue(const VTemplateParameter<T>& values, std::uint64_t frame)
{
    return frame < values.GetCount();
}

// A series without a mask, or a frame beyond the end of the mask, counts as not corrupt. The order
// of the tests matters: the size is read through the mask pointer.
template <class T> bool IsCorruptAt(const VTemplateParameter<T>& values, std::uint64_t frame)
{
    return values.GetMask() && frame < values.GetMask()->size() && values.IsCorrupt(frame);
}
} // namespace

// Fills the buffer for frame index and returns the same pointer; it must hold InmFrame::Size
// bytes. The travelled distance is measured from the frame reference, coordOffset is added to the
// ride coordinate, and step is the coordinate change since the frame written before. The mark,
// gap, creep and label lists must already be in frame order.
std::uint8_t* VDataSet::MakeInmFrame(std::uint8_t* frame, std::uint64_t index, std::uint64_t reference,
                                     std::uint32_t rideTime, double coordOffset, double step)
{
    // The caller reuses the buffer, so without the clearing a field skipped below would keep the
    // previous frame's value. A missing plain channel therefore reads as 0.
    std::memset(frame, 0, InmFrame::Size);
    // Leaves value untouched and returns false when the parameter is not loaded or is too short,
    // so the caller decides what a missing value means.
    const auto floatAt = [this, index](std::int32_t code, float& value)
    {
        if (!IsLoaded(code))
            return false;
        const VParameter& series = GetParameter(code);
        if (!HasValue(series, index))
            return false;
        value = series.GetItem(index);
        return true;
    };
    const auto storeFloat = [frame](std::size_t offset, float value) { le::Store<float>(frame + offset, value); };
    const auto ulongAt = [this, index](std::int32_t code) -> std::uint32_t
    {
        const VUlongParameter& values = GetUlongParameter(code);
        return IsLoaded(code) && HasValue(values, index) ? values.GetItem(index) : 0u;
    };

    // Without a coordinate at this frame the bare offset is stored, and the travelled distance
    // further down stays 0.
    const bool hasCoord = HasValue(absCoord, index);
    const double x = hasCoord ? absCoord.GetItem(index) : 0.0;
    le::Store<double>(frame + InmFrame::AbsCoord, coordOffset + x);

    float value = 0;
    for (const VFrameFloat& field : PlainFloats)
        if (floatAt(field.code, value))
            storeFloat(field.offset, value);
    // This field is stored in either case: a frame past the end of a loaded channel gets 1520 too.
    for (const VFrameFloat& field : WidthFloats)
        storeFloat(field.offset, floatAt(field.code, value) ? value : STANDARD_WIDTH);
    // The sign follows the direction of travel: 4.5 is stored as -4.5 when the direction is
    // negative.
    if (floatAt(PRM_GRADIENT, value))
        storeFloat(InmFrame::Grad, static_cast<std::int8_t>(GetMoveDirection()) < 0 ? -value : value);

    // Gathered in 32 bits and then split over two fields. Level and left wear corrupt together
    // give 0x20004, stored as 0x0004 in Corrupt and 0x0002 in Corrupt2.
    std::uint32_t corrupt = 0;
    for (const VFrameBit& bit : CorruptBits)
        if (IsLoaded(bit.code) && IsCorruptAt(GetParameter(bit.code), index))
            corrupt |= bit.bit;
    if (corrupt != 0)
    {
        le::Store<std::uint16_t>(frame + InmFrame::Corrupt, static_cast<std::uint16_t>(corrupt & 0xFFFF));
        le::Store<std::uint16_t>(frame + InmFrame::Corrupt2, static_cast<std::uint16_t>(corrupt >> 16));
    }
    std::uint32_t pprCorrupt = 0;
    for (const VFrameBit& bit : PprCorruptBits)
        if (IsLoaded(bit.code) && IsCorruptAt(GetParameter(bit.code), index))
            pprCorrupt |= bit.bit;
    // The highest bit in the table is 4096, so the cast loses nothing; a bit above 0x8000 would be
    // cut off here.
    le::Store<std::uint16_t>(frame + InmFrame::CorrPpr, static_cast<std::uint16_t>(pprCorrupt));

    // The mark word: the operator mark's kinds and the magnetic gap sensors.
    std::uint16_t buttons = 0;
    if (const VOpMark* mark = FindRecord(opMarks, index))
        buttons |= mark->GetFrameWord();
    if (const VMagZazor* mark = FindRecord(magZazor, index))
        buttons |= mark->GetFrameBits();
    if (buttons != 0)
    {
        // The halves have separate offsets, so the word is stored by bytes: 0x0102 puts 0x02 in
        // Buttons and 0x01 in Buttons2.
        frame[InmFrame::Buttons] = static_cast<std::uint8_t>(buttons & 0xFF);
        frame[InmFrame::Buttons2] = static_cast<std::uint8_t>(buttons >> 8);
    }

    // Gives -1 when the code is not loaded or no record sits exactly on this frame; neighbouring
    // records are not considered.
    const auto gapAt = [this, index](std::int32_t code) -> float
    {
        if (!IsLoaded(code))
            return NO_RECORD;
        const VZazor* gap = FindRecord(GetZazorList(code), index);
        return gap ? gap->GetValue() : NO_RECORD;
    };
    // The source list of these two fields is chosen by GetZazorSourceCode, with -1 passed for the
    // left and 1 for the right, while the fields after them name their parameters directly.
    storeFloat(InmFrame::ZazorLeft, gapAt(GetZazorSourceCode(-1)));
    storeFloat(InmFrame::ZazorRight, gapAt(GetZazorSourceCode(1)));
    storeFloat(InmFrame::RailLenRight, gapAt(PRM_RAIL_LEN_RIGHT));
    storeFloat(InmFrame::RailLenLeft, gapAt(PRM_RAIL_LEN_LEFT));
    storeFloat(InmFrame::MzLeft, gapAt(PRM_MAG_ZAZOR_LEFT));
    storeFloat(InmFrame::MzRight, gapAt(PRM_MAG_ZAZOR_RIGHT));
    const auto creepAt = [this, index](std::int32_t code) -> float
    {
        const VUgon* creep = IsLoaded(code) ? FindRecord(GetUgonList(code), index) : nullptr;
        return creep ? creep->value : NO_RECORD;
    };
    storeFloat(InmFrame::UgonRight, creepAt(PRM_UGON_RIGHT));
    storeFloat(InmFrame::UgonLeft, creepAt(PRM_UGON_LEFT));

    // The absolute value makes the distance positive in both directions: a reference at 5000.0 and
    // x at 4987.5 give 12.5.
    const double passed = hasCoord && HasValue(absCoord, reference) ? std::abs(x - absCoord.GetItem(reference)) : 0.0;
    le::Store<double>(frame + InmFrame::WayPassed, passed);
    storeFloat(InmFrame::WayStep, static_cast<float>(step));
    storeFloat(InmFrame::PprWaypass, static_cast<float>(passed));

    const std::uint32_t dpp = ulongAt(PRM_DPP);
    le::Store<std::uint32_t>(frame + InmFrame::WearVertDpp, dpp);
    le::Store<std::uint32_t>(frame + InmFrame::Dpp, dpp);
    le::Store<std::uint32_t>(frame + InmFrame::FileCode, ulongAt(PRM_PPR_FILE_CODE));
    le::Store<std::uint32_t>(frame + InmFrame::KadrCode, ulongAt(PRM_PPR_KADR_CODE));

    // These values are 8-byte doubles and so cannot go through the float table; a missing one
    // stays at the cleared 0.
    const std::pair<std::size_t, std::int32_t> gps[] = {{InmFrame::GpsLat, PRM_GPS_LATITUDE},
                                                         {InmFrame::GpsLong, PRM_GPS_LONGITUDE},
                                                         {InmFrame::GpsAlt, PRM_GPS_ALTITUDE},
                                                         {InmFrame::GpsTime, PRM_GPS_TIME}};
    for (const auto& [offset, code] : gps)
    {
        const VDoubleParameter& values = GetDoubleParameter(code);
        if (IsLoaded(code) && HasValue(values, index))
            le::Store<double>(frame + offset, values.GetItem(index));
    }

    if (const VSpalaMarker* label = IsLoaded(PRM_RFID) ? FindRecord(spalaMarkers, index) : nullptr)
        le::Store<std::uint32_t>(frame + InmFrame::Rfid, static_cast<std::uint32_t>(label->value));
    const VUlongParameter& rideTimes = GetUlongParameter(PRM_RIDE_TIME);
    // Without a recorded time the field takes the moment of writing, so two exports of one ride
    // can then differ here.
    le::Store<std::uint32_t>(frame + InmFrame::VeltaTime, IsLoaded(PRM_RIDE_TIME) && HasValue(rideTimes, index)
                                                               ? rideTimes.GetItem(index)
                                                               : static_cast<std::uint32_t>(std::time(nullptr)));

    // The 32-bit time is cut in two: 0x12345678 goes out as 0x5678 in TimeLow and 0x1234 in
    // TimeHigh.
    le::Store<std::uint16_t>(frame + InmFrame::TimeLow, static_cast<std::uint16_t>(rideTime & 0xFFFF));
    le::Store<std::uint16_t>(frame + InmFrame::Version, INM_VERSION);
    le::Store<std::uint16_t>(frame + InmFrame::TimeHigh, static_cast<std::uint16_t>(rideTime >> 16));
    return frame;
}

// A failed replacement leaves its reason in lastError; the early return for a missing coordinate
// sets no text here.
bool VDataSet::WriteInmFile(const std::wstring& path, VProgressInterface* progress)
{
    // Every frame is placed by the coordinate: a ride that lost it writes no file, never an empty one.
    if (!IsLoaded(PRM_ABS_COORD) && !Load(PRM_ABS_COORD))
        return false;
    // Written whole beside the file and put in its place: a full disk or a kill leaves an earlier file as it was.
    std::wstring refusal;
    if (ReplaceFile(
            platform::ToPath(path), [&](const std::filesystem::path& temporary)
            { return WriteInmFrames(temporary, progress); }, &refusal))
        return true;
    lastError = refusal;
    return false;
}

// Sorts the data set's own lists in place, so their order stays changed after the export.
bool VDataSet::WriteInmFrames(const std::filesystem::path& temporary, VProgressInterface* progress)
{
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    // The frame searches need the lists in frame order.
    opMarks.SortByIndex();
    magZazor.SortByIndex();
    spalaMarkers.SortByIndex();
    for (auto& [code, list] : ugonLists)
        list.SortByIndex();
    for (auto& [code, list] : zazorLists)
        list.SortByIndex();

    const std::uint64_t count = absCoord.GetCount();
    const bool backward = static_cast<std::int8_t>(GetMoveDirection()) < 1;
    // The reference is the frame written first, so the travelled distance starts at 0: frame 499
    // for a backward ride of 500. The count test keeps an empty ride from wrapping below zero.
    const std::uint64_t reference = backward && count > 0 ? count - 1 : 0;
    ProgressSetRange(progress, 0, static_cast<unsigned>(count));

    double coordOffset = 0;
    if (count > 0)
    {
        const VWayCoord start = aprinfo.GetWayCoord(absCoord.GetItem(0));
        const float way = static_cast<float>(start.km) * 1000.0f + start.m;
        // Only the whole part of the first coordinate is subtracted. If frame 0 lies at 12.75 and
        // its position is km 3 plus 250.5 m, the offset is 3250.5 - 12 = 3238.5 and the frame is
        // stored as 3251.25.
        coordOffset = static_cast<double>(way) - std::trunc(absCoord.GetItem(0));
    }
    const auto rideTime = static_cast<std::uint32_t>(GetRideDate().ToTimeT());

    std::array<std::uint8_t, InmFrame::Size> frame{};
    double previous = 0;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        // The position counts written frames, not f, so progress rises on a backward ride as well.
        if (i % 100 == 0)
        {
            ProgressSetPosition(progress, 0, static_cast<unsigned>(i));
            ProgressUpdate(progress);
        }
        const std::uint64_t f = backward ? count - 1 - i : i;
        const double x = absCoord.GetItem(f);
        // The first written frame has no predecessor and gets 0. The sign is kept: going from
        // 101.0 to 100.5 gives -0.5.
        const double step = i == 0 ? 0.0 : x - previous;
        previous = x;
        MakeInmFrame(frame.data(), f, reference, rideTime, coordOffset, step);
        out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    }
    ProgressSetPosition(progress, 0, static_cast<unsigned>(count));
    // Closing flushes what is still buffered, so a failure on the last bytes is already in the
    // stream state when it is read below.
    out.close();
    // A write that failed on the way (a full disk) is no written file.
    return !out.fail();
}

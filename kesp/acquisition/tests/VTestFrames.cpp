/*
 * Builds measurement frames byte by byte for the tests. VTestFrame writes single values at their
 * offsets, EncodeMeasurementFrame lays a whole record out in the format of its version, and
 * RideFrameRecord fills such a record from a frame of a synthetic ride. The functions that give a
 * series of frames join these two steps, some changing the speed or the rail gaps in between.
 * WriteInmFile puts the resulting bytes into a file.
 */
#include "kesp/acquisition/tests/VTestFrames.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "c4flib/VInmFrame.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

namespace
{

using Record = VKespImportedParameter;

struct VPlaced
{
    // Pointer to the record's member, so that one loop can copy all channels of the table.
    VConstValueChecker Record::*member;
    std::size_t offset;
};

// Where each float channel of the record lies in the frame, and from which version on.
struct VVersioned
{
    VPlaced placed;
    // The lowest version that carries the field; 0 means every version.
    int from;
};

// A channel missing from this table is not encoded by the loop over it, so a new one needs a row
// here. With version 8 the rail lengths are written but the rows marked 9 are not. bkLeft and
// bkRight are absent because they change sign and are written separately.
const VVersioned FLOAT_FIELDS[] = {
    {{&Record::pitLeft, InmFrame::PitLeft}, 0},
    {{&Record::pitRight, InmFrame::PitRight}, 0},
    {{&Record::richLeft, InmFrame::RichLeft}, 0},
    {{&Record::richRight, InmFrame::RichRight}, 0},
    {{&Record::width, InmFrame::Width}, 0},
    {{&Record::widthFront, InmFrame::WidthFront}, 0},
    {{&Record::widthBack, InmFrame::WidthBack}, 0},
    {{&Record::uniWear, InmFrame::Wear}, 0},
    {{&Record::wearLeft, InmFrame::WearLeft}, 0},
    {{&Record::wearRight, InmFrame::WearRight}, 0},
    {{&Record::tempLeft, InmFrame::TempLeft}, 0},
    {{&Record::tempRight, InmFrame::TempRight}, 0},
    {{&Record::level, InmFrame::Level}, 0},
    {{&Record::gradient, InmFrame::Grad}, 0},
    {{&Record::uskVert, InmFrame::UskVert}, 0},
    {{&Record::uskHor, InmFrame::UskHor}, 0},
    {{&Record::uskLinear, InmFrame::UskLinear}, 0},
    {{&Record::latitude, InmFrame::GyrLat}, 0},
    {{&Record::longitude, InmFrame::GyrLong}, 0},
    {{&Record::curv, InmFrame::Curv}, 0},
    {{&Record::kurs, InmFrame::Kurs}, 0},
    {{&Record::kren, InmFrame::GyrKren}, 0},
    {{&Record::tangage, InmFrame::GyrTangage}, 0},
    {{&Record::zazorLeft, InmFrame::ZazorLeft}, 0},
    {{&Record::zazorRight, InmFrame::ZazorRight}, 0},
    {{&Record::magZazorLeft, InmFrame::MzLeft}, 0},
    {{&Record::magZazorRight, InmFrame::MzRight}, 0},
    {{&Record::rkvLeft, InmFrame::RkvLeft}, 4},
    {{&Record::rkvRight, InmFrame::RkvRight}, 4},
    {{&Record::pprIznVertLeft, InmFrame::WearVertLeft}, 5},
    {{&Record::pprIznVertRight, InmFrame::WearVertRight}, 5},
    {{&Record::shnl02, InmFrame::Shnl02}, 6},
    {{&Record::shnr02, InmFrame::Shnr02}, 6},
    {{&Record::shnl07, InmFrame::Shnl07}, 6},
    {{&Record::shnr07, InmFrame::Shnr07}, 6},
    {{&Record::shnl15, InmFrame::Shnl15}, 6},
    {{&Record::shnr15, InmFrame::Shnr15}, 6},
    {{&Record::railLenLeft, InmFrame::RailLenLeft}, 8},
    {{&Record::railLenRight, InmFrame::RailLenRight}, 8},
    {{&Record::uskBuksXLeft, InmFrame::AccXLeft}, 9},
    {{&Record::uskBuksYLeft, InmFrame::AccYLeft}, 9},
    {{&Record::uskBuksZLeft, InmFrame::AccZLeft}, 9},
    {{&Record::uskBuksXRight, InmFrame::AccXRight}, 9},
    {{&Record::uskBuksYRight, InmFrame::AccYRight}, 9},
    {{&Record::uskBuksZRight, InmFrame::AccZRight}, 9},
};

// The PPR slots by index with their frame offsets; tilts and inclinations are stored divided by 100.
struct VPprField
{
    std::size_t slot;
    std::size_t offset;
    // True when the frame holds a hundredth of the record's value: 250 in the record becomes 2.5
    // in the frame.
    bool hundredfold;
};

const VPprField PPR_FIELDS[] = {
    {0, InmFrame::PprWidth, false},       {1, InmFrame::PprWearLeft, false},      {2, InmFrame::PprWearRight, false},
    {3, InmFrame::PprPodLeft, true},      {4, InmFrame::PprPodRight, true},       {5, InmFrame::PprNakLeft, true},
    {6, InmFrame::PprNakRight, true},     {7, InmFrame::PprWearIntLeft, false},   {8, InmFrame::PprWearIntRight, false},
    {9, InmFrame::PprWearExtLeft, false}, {10, InmFrame::PprWearExtRight, false},
};

} // namespace

VTestFrame::VTestFrame(std::uint16_t version, bool originalStream)
{
    // The top bit of the version word marks an original stream, so version 9 becomes 0x8009. The
    // version itself has to stay below 0x8000.
    Set<std::uint16_t>(InmFrame::Version, static_cast<std::uint16_t>(version | (originalStream ? 0x8000u : 0u)));
}

// The mask is split over two words that have offsets of their own: 0x00030001 gives 0x0001 in
// Corrupt and 0x0003 in Corrupt2.
VTestFrame& VTestFrame::Corrupt(std::uint32_t mask)
{
    Set<std::uint16_t>(InmFrame::Corrupt, static_cast<std::uint16_t>(mask & 0xFFFFu));
    return Set<std::uint16_t>(InmFrame::Corrupt2, static_cast<std::uint16_t>(mask >> 16));
}

// The low byte goes to Buttons and the high byte to Buttons2: 0x0102 is written as 0x02 and 0x01.
VTestFrame& VTestFrame::Buttons(std::uint16_t buttons)
{
    Set<std::uint8_t>(InmFrame::Buttons, static_cast<std::uint8_t>(buttons & 0xFFu));
    return Set<std::uint8_t>(InmFrame::Buttons2, static_cast<std::uint8_t>(buttons >> 8));
}

// Split into two 16-bit halves: 1747200000 is written as 10240 low and 26660 high, as 26660 *
// 65536 + 10240 gives it back.
VTestFrame& VTestFrame::RideTime(std::uint32_t seconds)
{
    Set<std::uint16_t>(InmFrame::TimeLow, static_cast<std::uint16_t>(seconds & 0xFFFFu));
    return Set<std::uint16_t>(InmFrame::TimeHigh, static_cast<std::uint16_t>(seconds >> 16));
}

// wayStep and corrPpr are parameters because they are not taken from the record. Set deduces its
// type from the argument, so changing the type of a record's member also changes what is written
// at its offset. Fields newer than the record's version are left as the fresh frame has them.
VFrameBytes EncodeMeasurementFrame(const VKespImportedParameter& record, float wayStep, std::uint16_t corrPpr)
{
    const int version = record.version;
    VTestFrame frame(static_cast<std::uint16_t>(version), record.originalStream);
    frame.Set(InmFrame::AbsCoord, record.absCoord)
        .Set(InmFrame::WayPassed, record.wayPassed)
        .Set(InmFrame::WayStep, wayStep)
        .Set(InmFrame::Speed, record.speed)
        .Set(InmFrame::Dpp, record.dpp)
        .Set(InmFrame::Rfid, record.rfid)
        .Set(InmFrame::VeltaTime, record.veltaTime)
        .Set(InmFrame::GpsStat, record.gpsStat)
        .Set(InmFrame::GpsTime, record.gpsTime.value)
        .Set(InmFrame::GpsLat, record.gpsLatitude.value)
        .Set(InmFrame::GpsLong, record.gpsLongitude.value)
        .Set(InmFrame::GpsAlt, record.gpsAltitude.value)
        .Set(InmFrame::RaSysCoord, record.raSysCoord)
        .Set(InmFrame::CorrPpr, corrPpr)
        .Corrupt(record.corruptMask)
        .Buttons(record.buttons);
    if (version >= 4)
        frame.RideTime(record.rideTime);
    for (const VVersioned& field : FLOAT_FIELDS)
    {
        if (version >= field.from)
            frame.Set(field.placed.offset, (record.*field.placed.member).value);
    }
    if (version >= 4)
    {
        // The frame holds these two with the opposite sign: 5 in the record is -5 in the frame.
        frame.Set(InmFrame::BkLeft, -record.bkLeft.value);
        frame.Set(InmFrame::BkRight, -record.bkRight.value);
    }
    if (version >= 5)
    {
        frame.Set(InmFrame::PprDpp, record.pprDpp.value);
        frame.Set(InmFrame::FileCode, record.pprFileCode.value);
        frame.Set(InmFrame::KadrCode, record.pprKadrCode.value);
    }
    for (const VPprField& field : PPR_FIELDS)
    {
        const float value = record.ppr.slots[field.slot].value;
        frame.Set(field.offset, field.hundredfold ? static_cast<float>(value / 100.0) : value);
    }
    return frame.bytes;
}

// The record is the same for every version apart from the version number; it is the encoding that
// leaves out what an older format lacks. wayPassed is measured from frame 0 of the ride, whichever
// frame is asked for, so frame 0 has path 0.
VKespImportedParameter RideFrameRecord(const testkit::VSyntheticRide& ride, std::uint64_t frame, int version)
{
    VKespImportedParameter record;
    record.version = version;
    record.originalStream = true;
    record.absCoord = ride.Value(PRM_ABS_COORD, frame);
    record.wayPassed = record.absCoord - ride.Value(PRM_ABS_COORD, 0);
    record.dpp = static_cast<std::int32_t>(ride.Value(PRM_DPP, frame));
    record.speed = static_cast<float>(ride.Value(PRM_SPEED, frame));
    // One second for every 100 frames, by integer division: frames 0 to 99 share the first second
    // and frame 250 is 2 seconds on.
    record.rideTime = 1747200000u + static_cast<std::uint32_t>(frame / 100);
    record.gpsLatitude.value = ride.Value(PRM_GPS_LATITUDE, frame);
    record.gpsLongitude.value = ride.Value(PRM_GPS_LONGITUDE, frame);
    const std::pair<VConstValueChecker Record::*, std::int32_t> channels[] = {
        {&Record::kurs, PRM_KURS},
        {&Record::level, PRM_LEVEL},
        {&Record::curv, PRM_CURV},
        {&Record::width, PRM_WIDTH},
        {&Record::pitLeft, PRM_PIT_LEFT},
        {&Record::pitRight, PRM_PIT_RIGHT},
        {&Record::richLeft, PRM_RICH_LEFT},
        {&Record::richRight, PRM_RICH_RIGHT},
        {&Record::wearLeft, PRM_WEAR_LEFT},
        {&Record::wearRight, PRM_WEAR_RIGHT},
        {&Record::latitude, PRM_LATITUDE},
        {&Record::longitude, PRM_LONGITUDE},
        {&Record::zazorLeft, PRM_ZAZOR_LEFT},
        {&Record::zazorRight, PRM_ZAZOR_RIGHT},
    };
    // Channels of the record that are not in the list keep their defaults.
    for (const auto& [member, code] : channels)
        (record.*member).value = static_cast<float>(ride.Value(code, frame));
    // The measuring system's copies of the gauge.
    record.widthFront.value = record.width.value;
    record.widthBack.value = record.width.value;
    return record;
}

// Gives frames first to first + count - 1. With first above 0 the path does not start at 0, since
// the records count it from the beginning of the ride.
std::vector<VFrameBytes> RideFrames(const testkit::VSyntheticRide& ride, std::uint64_t first, std::uint64_t count,
                                    int version)
{
    std::vector<VFrameBytes> frames;
    frames.reserve(count);
    for (std::uint64_t i = first; i < first + count; ++i)
        frames.push_back(EncodeMeasurementFrame(RideFrameRecord(ride, i, version), static_cast<float>(ride.GetStep())));
    return frames;
}

testkit::VSyntheticRide PassportRide()
{
    // Takes the second sample ride, so the samples must number at least two, and adds a check
    // section from 2101 to 2301 and a left pit defect at 3501.
    testkit::VSyntheticRide ride = testkit::SampleRides()[1].ride;
    ride.AddCheckSection({CHECK_SECTION_WIDTH, 2101, 2301, 1521.5f, 1.5f});
    ride.AddDefect({PRM_PIT_LEFT, 3501, 10, 20});
    return ride;
}

// The number of whole steps from the start of the ride to coordinate 5201, which lies beyond the
// section and the defect added above. The start must not lie after 5201, as the result is
// unsigned. A start of 1 and a step of 0.25 would give 20800.
std::uint64_t PassportRideFrames(const testkit::VSyntheticRide& ride)
{
    return static_cast<std::uint64_t>((5201 - ride.GetStart()) / ride.GetStep());
}

// Only the speed field is changed; coordinates, path, time and step remain those of the ride,
// beginning at frame 0.
std::vector<VFrameBytes> RideFramesAt300(const testkit::VSyntheticRide& ride, std::uint64_t count, int version)
{
    std::vector<VFrameBytes> frames;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        VKespImportedParameter record = RideFrameRecord(ride, i, version);
        record.speed = 300;
        frames.push_back(EncodeMeasurementFrame(record, static_cast<float>(ride.GetStep())));
    }
    return frames;
}

// Each frame is worked out from first and its own number alone, so frames can be made one by one,
// in any order, with the same result as in a series.
VFrameBytes RailJointFrameAt300(const testkit::VSyntheticRide& ride, std::uint64_t first, std::uint64_t frame,
                                int version, double railLength)
{
    // Gaps off the joints read -1 mm, the measuring computer's "no gap"; at a joint the gap of the ride's own rails.
    constexpr float NoGap = -1;
    const double start = ride.GetCoord(first);
    // The joint nearest the frame's coordinate is the only one whose frame it can be: rails are far longer than a
    // frame's step. No joint lies before the first frame.
    const auto atJoint = [&](std::uint64_t i)
    {
        // ceil gives the first joint at or after the start and max keeps an earlier one from being
        // chosen. With 25 m rails and a start at 100.1 the nearest joint to the first frames is
        // 100, but ceil(4.004) = 5 moves them to 125, whose frame they are not.
        const double joint =
            std::max(std::ceil(start / railLength), std::round(ride.GetCoord(i) / railLength)) * railLength;
        return ride.GetFrame(joint) == i;
    };
    VKespImportedParameter record = RideFrameRecord(ride, frame, version);
    record.speed = 300;
    // The path is counted from first here, replacing the distance from frame 0 that the record
    // came with.
    record.wayPassed = record.absCoord - start;
    record.zazorLeft.value = atJoint(frame) ? record.zazorLeft.value : NoGap;
    // The right rail shows its gap one frame after the left. The test of frame > first comes
    // before the subtraction, because frame - 1 would wrap round at frame 0.
    record.zazorRight.value = frame > first && atJoint(frame - 1) ? record.zazorRight.value : NoGap;
    record.magZazorLeft.value = NoGap;
    record.magZazorRight.value = NoGap;
    return EncodeMeasurementFrame(record, static_cast<float>(ride.GetStep()));
}

std::vector<VFrameBytes> RailJointFramesAt300(const testkit::VSyntheticRide& ride, std::uint64_t first,
                                              std::uint64_t count, int version, double railLength)
{
    std::vector<VFrameBytes> frames;
    frames.reserve(count);
    for (std::uint64_t i = first; i < first + count; ++i)
        frames.push_back(RailJointFrameAt300(ride, first, i, version, railLength));
    return frames;
}

// Writes the frames back to back with nothing before or between them, replacing a file that is
// already there.
void WriteInmFile(const std::filesystem::path& path, const std::vector<VFrameBytes>& frames)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const VFrameBytes& frame : frames)
        out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    // A failed open or write leaves the stream in its failed state, so one test after the loop
    // covers them all.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

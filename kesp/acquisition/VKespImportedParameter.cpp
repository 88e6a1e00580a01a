/*
 * Builds the start state of a decoded frame's record and turns a finished frame into a record of
 * the processing chain. Three tables, one per value type, tie a member of the frame record to its
 * parameter code and start value, and both jobs walk them. The start state is built once and
 * copied into each default-constructed record. The conversion copies the head field by field, then
 * uses the code of each table row to find the chain's slot for that channel.
 */
#include "kesp/acquisition/VKespImportedParameter.h"

#include <cstddef>
#include <iterator>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/params/VOpMark.h"

namespace
{

using Record = VKespImportedParameter;

// One row of the channel tables. A coded channel needs its row: without it the member gets no
// parameter code in the start state and its value never reaches the chain record.
template <class T> struct VCodedChannel
{
    // A pointer to member, so the same row serves the start record being filled and any frame
    // being converted.
    VConstChecker<T> Record::*member;
    std::int32_t code;
    T start;
};

// Every coded channel of the record with the value it starts from; the two pairs of uncoded slots are left out,
// since no decoder fills them.
const VCodedChannel<float> FLOAT_CHANNELS[] = {
    {&Record::pitLeft, PRM_PIT_LEFT, 0},
    {&Record::pitRight, PRM_PIT_RIGHT, 0},
    {&Record::richLeft, PRM_RICH_LEFT, 0},
    {&Record::richRight, PRM_RICH_RIGHT, 0},
    {&Record::width, PRM_WIDTH, 0},
    {&Record::uniWear, PRM_UNI_WEAR, 0},
    {&Record::widthFront, PRM_WIDTH_FRONT, 0},
    {&Record::widthBack, PRM_WIDTH_BACK, 0},
    {&Record::wearLeft, PRM_WEAR_LEFT, 0},
    {&Record::wearRight, PRM_WEAR_RIGHT, 0},
    {&Record::tempLeft, PRM_TEMP_LEFT, 0},
    {&Record::tempRight, PRM_TEMP_RIGHT, 0},
    {&Record::level, PRM_LEVEL, 0},
    {&Record::gradient, PRM_GRADIENT, 0},
    {&Record::uskVert, PRM_USK_VERT, 0},
    {&Record::uskHor, PRM_USK_HOR, 0},
    {&Record::uskLinear, PRM_USK_LINEAR, 0},
    {&Record::latitude, PRM_LATITUDE, 0},
    {&Record::longitude, PRM_LONGITUDE, 0},
    {&Record::curv, PRM_CURV, 0},
    {&Record::kurs, PRM_KURS, 0},
    {&Record::kren, PRM_KREN, 0},
    {&Record::tangage, PRM_TANGAGE, 0},
    {&Record::zazorLeft, PRM_ZAZOR_LEFT, 0},
    {&Record::zazorRight, PRM_ZAZOR_RIGHT, 0},
    {&Record::magZazorLeft, PRM_MAG_ZAZOR_LEFT, 0},
    {&Record::magZazorRight, PRM_MAG_ZAZOR_RIGHT, 0},
    {&Record::shnl02, PRM_SHNL02, 0},
    {&Record::shnr02, PRM_SHNR02, 0},
    {&Record::shnl07, PRM_SHNL07, 0},
    {&Record::shnr07, PRM_SHNR07, 0},
    {&Record::shnl15, PRM_SHNL15, 0},
    {&Record::shnr15, PRM_SHNR15, 0},
    {&Record::railLenLeft, PRM_RAIL_LEN_LEFT, 0},
    {&Record::railLenRight, PRM_RAIL_LEN_RIGHT, 0},
    {&Record::pprIznVertRight, PRM_PPR_IZN_VERT_RIGHT, 0},
    {&Record::pprIznVertLeft, PRM_PPR_IZN_VERT_LEFT, 0},
    {&Record::uskBuksXLeft, PRM_USK_BUKS_X_LEFT, 0},
    {&Record::uskBuksYLeft, PRM_USK_BUKS_Y_LEFT, 0},
    {&Record::uskBuksZLeft, PRM_USK_BUKS_Z_LEFT, 0},
    {&Record::uskBuksXRight, PRM_USK_BUKS_X_RIGHT, 0},
    {&Record::uskBuksYRight, PRM_USK_BUKS_Y_RIGHT, 0},
    {&Record::uskBuksZRight, PRM_USK_BUKS_Z_RIGHT, 0},
    {&Record::rkvLeft, PRM_RKV_LEFT, 0},
    {&Record::rkvRight, PRM_RKV_RIGHT, 0},
    {&Record::bkLeft, PRM_BK_LEFT, 0},
    {&Record::bkRight, PRM_BK_RIGHT, 0},
};

// Separate from the float table because the member pointers differ in type and the chain record
// finds these slots through GpsSlot.
const VCodedChannel<double> DOUBLE_CHANNELS[] = {
    {&Record::gpsTime, PRM_GPS_TIME, 0},
    {&Record::gpsLatitude, PRM_GPS_LATITUDE, 0},
    {&Record::gpsLongitude, PRM_GPS_LONGITUDE, 0},
    {&Record::gpsAltitude, PRM_GPS_ALTITUDE, 0},
};

// The start column matters here: pprKadrCode begins at -1, while the other rows of the three
// tables begin at 0.
const VCodedChannel<std::int32_t> INT_CHANNELS[] = {
    {&Record::pprDpp, PRM_PPR_DPP, 0},
    {&Record::pprFileCode, PRM_PPR_FILE_CODE, 0},
    {&Record::pprKadrCode, PRM_PPR_KADR_CODE, -1},
};

// Shared by all default constructions; the static is initialised on the first call, and the
// language makes concurrent first calls wait for it.
const Record& StartRecord()
{
    static const Record start = [] {
        // The Blank constructor is required: the default one calls StartRecord and would re-enter
        // this initialisation before it has finished.
        Record record{Record::Blank{}};
        for (const auto& channel : FLOAT_CHANNELS)
            record.*channel.member = VConstValueChecker(channel.code, channel.start);
        for (const auto& channel : DOUBLE_CHANNELS)
            record.*channel.member = VConstDoubleChecker(channel.code, channel.start);
        for (const auto& channel : INT_CHANNELS)
            record.*channel.member = VConstIntChecker(channel.code, channel.start);
        InitPprFrameSlots(record.ppr);
        // Set after the slots are initialised, so a fresh record counts as having no decoded PPR
        // block.
        record.ppr.present = false;
        return record;
    }();
    return start;
}

// The state of a checked value without its parameter code.
template <class T> void CopyState(VConstChecker<T>& destination, const VConstChecker<T>& source)
{
    // Copied member by member, since assigning the whole checker would also replace the
    // destination's code.
    destination.value = source.value;
    destination.prevValue = source.prevValue;
    destination.repeatCount = source.repeatCount;
    destination.inCorrupt = source.inCorrupt;
    destination.corrupt = source.corrupt;
}

// Finds the chain's slot by trying the lookups in order; the first one that is not null wins.
VConstValueChecker& ChainSlot(VKespParameter& record, std::int32_t code)
{
    if (VConstValueChecker* slot = record.FindSlot(code))
        return *slot;
    // The axle-box and rail-contact channels are found among the coded slots only.
    if (VConstValueChecker* slot = record.FindFloatSlot(code))
        return *slot;
    return record.Slot(code);
}

} // namespace

// Delegates to the copy constructor, so a new record costs one copy and no walk through the
// tables.
VKespImportedParameter::VKespImportedParameter() : VKespImportedParameter(StartRecord())
{
}

VKespParameter MakeKespParameter(const VKespImportedParameter& frame)
{
    VKespParameter record;
    record.decoded = frame.decoded;
    record.wayPassed = frame.wayPassed;
    record.coordinate = frame.absCoord;
    record.corruptFlags = frame.corruptMask;
    record.opMarkWord = frame.buttons;
    // The button word is kept both raw and unpacked; the two must come from the same value to
    // agree.
    VOpMark::UnpackFlagsAlt(record.opMark.flags, frame.buttons);
    record.speed = frame.speed;
    record.measuringTime = frame.rideTime;
    record.originalStream = frame.originalStream;
    // A negative index becomes 0; cast directly, -1 would turn into 18446744073709551615.
    record.frameNumber = static_cast<std::uint64_t>(frame.frameIndex < 0 ? 0 : frame.frameIndex);
    record.formatVersion = frame.version;
    record.systemTime = frame.localTime;
    record.veltaTime = frame.veltaTime;
    // The 16 bits are kept but read as signed: the start status 0xFFFF arrives as -1.
    record.gpsState = static_cast<std::int16_t>(frame.gpsStat);
    // Keeps the bits of a negative count: -1 becomes 4294967295.
    record.dpp = static_cast<std::uint32_t>(frame.dpp);
    record.computedDpp = frame.computedDpp;
    record.raSysCoord = frame.raSysCoord;
    record.rfidCode = static_cast<std::int32_t>(frame.rfid);
    record.sideway = frame.onSideway ? 1 : 0;

    CopyPprFrameState(record.ppr, frame.ppr);
    // The code is the only link between the two records here, so a wrong code in a row sends the
    // value to another channel's slot.
    for (const auto& channel : FLOAT_CHANNELS)
        CopyState(ChainSlot(record, channel.code), frame.*channel.member);
    for (const auto& channel : DOUBLE_CHANNELS)
        CopyState(record.GpsSlot(channel.code), frame.*channel.member);
    for (const auto& channel : INT_CHANNELS)
        CopyState(record.PprCodeSlot(channel.code), frame.*channel.member);
    return record;
}

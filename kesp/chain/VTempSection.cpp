/*
 * Records a section column by column: every key has its own file, and the elements at one position
 * of the per-frame files make up one frame. WriteFrame spreads a frame over the streams through
 * WriteElements, and FlushAll regularly sends the buffers to the disk and stores the counts. A
 * failed append or flush is remembered by NoteFailure; Stop then cuts the per-frame files to a
 * common length, after which recording waits for room or ends. Finalize flushes, sets the marker
 * and closes the streams. The tables of slots and bits serve both this writer and CorruptBitOf.
 */
#include "kesp/chain/VTempSection.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>
#include <span>
#include <stdexcept>
#include <system_error>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/threads/VSharedParts.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/params/VOpMark.h"
#include "kesp/chain/VOverstepOnDisk.h"

namespace fs = std::filesystem;

namespace
{
// The key files by their position in the creation order.
enum VKey : std::size_t
{
    // A position indexes SectionKeys and keyStreams alike, so a new key needs an entry here, its
    // name in MakeSectionKeys and, when it takes an element per frame, its Put in WriteElements. A
    // table of floats covers a run of positions: pitLeft is 6, uskLinear 33, and gpsStatus follows
    // at 34.
    K_ABS_COORD,
    K_WAY_PASSED,
    K_SPEED,
    K_BUTTONS,
    K_OVERSTEPS,
    K_RFID,
    K_FIRST_FLOAT, // pitLeft ... railLenRight, then level ... uskLinear (MAIN_FLOATS)
    K_GPS_STATUS = K_FIRST_FLOAT + 28,
    K_GPS_TIME,
    K_GPS_LAT,
    K_GPS_LONG,
    K_GPS_ALT,
    K_PPR_FILE_CODE,
    K_PPR_KADR_CODE,
    K_PPR_DPP,
    K_FIRST_PPR_FLOAT, // pprPodLeft ... pprEquivCon (PPR_FLOATS)
    K_CORRUPT = K_FIRST_PPR_FLOAT + 28,
    K_CORRUPT_EXT,
    K_HAND_CORRUPT,
    K_HAND_CORRUPT_EXT,
    K_DPP,
    K_RIDE_TIME,
    K_LOCAL_TIME,
    K_VELTA_TIME,
    K_HARDWARE,
    K_RA_SYS_COORD,
    K_SIDEWAY,
    K_FIRST_TAIL_FLOAT, // shnLeft02 ... bkRight (TAIL_FLOATS)
    K_COUNT = K_FIRST_TAIL_FLOAT + 16,
};

// Where a checked float value of the frame record lives: by its parameter code, or, for the PPR values without
// a code slot, by its position among the PPR slots or the axle-box slots.
enum class VSlotGroup
{
    Code,
    Ppr,
    AxleBox,
};
struct VSlotRef
{
    VSlotGroup group;
    std::int32_t n;
};
constexpr VSlotRef Code(std::int32_t code)
{
    return {VSlotGroup::Code, code};
}
constexpr VSlotRef Ppr(std::int32_t slot)
{
    return {VSlotGroup::Ppr, slot};
}
constexpr VSlotRef Axle(std::int32_t slot)
{
    return {VSlotGroup::AxleBox, slot};
}

// The PPR slots that carry no parameter code: ballast shoulders, sleeper-box depths, impulses, equivalent
// conicity.
constexpr std::int32_t PPR_BALLAST_ARM_LEFT = 21;
constexpr std::int32_t PPR_BALLAST_ARM_RIGHT = 22;
constexpr std::int32_t PPR_SLEEPER_BOX_LEFT = 23;
constexpr std::int32_t PPR_SLEEPER_BOX_RIGHT = 24;
constexpr std::int32_t PPR_IMPULSE_LEFT = 27;
constexpr std::int32_t PPR_IMPULSE_RIGHT = 28;
constexpr std::int32_t PPR_EQUIV_CON = 29;

// The reference has to point into the frame itself: FrameLayout measures its distance from the
// start of the record.
const VConstValueChecker& SlotOf(const VKespParameter& frame, VSlotRef ref)
{
    switch (ref.group)
    {
    case VSlotGroup::Ppr:
        return frame.ppr.slots.at(static_cast<std::size_t>(ref.n));
    case VSlotGroup::AxleBox:
        return frame.axleBox.at(static_cast<std::size_t>(ref.n));
    case VSlotGroup::Code:
        break;
    }
    return frame.Slot(ref.n);
}

struct VFloatKey
{
    const wchar_t* key;
    VSlotRef slot;
};

// In the creation order of the files.
const VFloatKey MAIN_FLOATS[] = {
    {L"pitLeft", Code(PRM_PIT_LEFT)},
    {L"pitRight", Code(PRM_PIT_RIGHT)},
    {L"richLeft", Code(PRM_RICH_LEFT)},
    {L"richRight", Code(PRM_RICH_RIGHT)},
    {L"width", Code(PRM_WIDTH)},
    {L"widthFront", Code(PRM_WIDTH_FRONT)},
    {L"widthBack", Code(PRM_WIDTH_BACK)},
    {L"wearLeft", Code(PRM_WEAR_LEFT)},
    {L"wearRight", Code(PRM_WEAR_RIGHT)},
    {L"tempLeft", Code(PRM_TEMP_LEFT)},
    {L"tempRight", Code(PRM_TEMP_RIGHT)},
    {L"zazorLeft", Code(PRM_ZAZOR_LEFT)},
    {L"zazorRight", Code(PRM_ZAZOR_RIGHT)},
    {L"magZazorLeft", Code(PRM_MAG_ZAZOR_LEFT)},
    {L"magZazorRight", Code(PRM_MAG_ZAZOR_RIGHT)},
    {L"railLenLeft", Code(PRM_RAIL_LEN_LEFT)},
    {L"railLenRight", Code(PRM_RAIL_LEN_RIGHT)},
    {L"level", Code(PRM_LEVEL)},
    {L"gradient", Code(PRM_GRADIENT)},
    {L"kren", Code(PRM_KREN)},
    {L"tangage", Code(PRM_TANGAGE)},
    {L"curv", Code(PRM_CURV)},
    {L"kurs", Code(PRM_KURS)},
    {L"gyroLat", Code(PRM_LATITUDE)},
    {L"gyroLong", Code(PRM_LONGITUDE)},
    {L"uskVert", Code(PRM_USK_VERT)},
    {L"usrHor", Code(PRM_USK_HOR)},
    {L"uskLinear", Code(PRM_USK_LINEAR)},
};
// Names and values are placed at K_FIRST_FLOAT + i, so a row added without widening the gap in
// VKey would run into the position of gpsStatus. The build stops instead.
static_assert(std::size(MAIN_FLOATS) == K_GPS_STATUS - K_FIRST_FLOAT);

const VFloatKey PPR_FLOATS[] = {
    {L"pprPodLeft", Code(PRM_PPR_POD_LEFT)},
    {L"pprPodRight", Code(PRM_PPR_POD_RIGHT)},
    {L"pprNakLeft", Code(PRM_PPR_NAK_LEFT)},
    {L"pprNakRight", Code(PRM_PPR_NAK_RIGHT)},
    {L"pprWidth", Code(PRM_PPR_WIDTH)},
    {L"pprWearLeft", Code(PRM_PPR_IZN_LEFT)},
    {L"pprWearRight", Code(PRM_PPR_IZN_RIGHT)},
    {L"pprWearIntLeft", Code(PRM_PPR_IZN_INT_LEFT)},
    {L"pprWearIntRight", Code(PRM_PPR_IZN_INT_RIGHT)},
    {L"pprWearExtLeft", Code(PRM_PPR_IZN_EXT_LEFT)},
    {L"pprWearExtRight", Code(PRM_PPR_IZN_EXT_RIGHT)},
    {L"pprWearVertLeft", Code(PRM_PPR_IZN_VERT_LEFT)},
    {L"pprWearVertRight", Code(PRM_PPR_IZN_VERT_RIGHT)},
    {L"pprImpulseLeft", Ppr(PPR_IMPULSE_LEFT)},
    {L"pprImpulseRight", Ppr(PPR_IMPULSE_RIGHT)},
    {L"pprStepVertLeft", Code(PRM_STEP_VERTICAL_LEFT)},
    {L"pprStepVertRight", Code(PRM_STEP_VERTICAL_RIGHT)},
    {L"pprStepHorLeft", Code(PRM_STEP_HORIZONTAL_LEFT)},
    {L"pprStepHorRight", Code(PRM_STEP_HORIZONTAL_RIGHT)},
    {L"pprBallastArmLeft", Ppr(PPR_BALLAST_ARM_LEFT)},
    {L"pprBallastArmRight", Ppr(PPR_BALLAST_ARM_RIGHT)},
    {L"pprSleeperBoxLeft", Ppr(PPR_SLEEPER_BOX_LEFT)},
    {L"pprSleeperBoxRight", Ppr(PPR_SLEEPER_BOX_RIGHT)},
    {L"pprZazorLeft", Code(PRM_PPR_ZAZOR_LEFT)},
    {L"pprZazorRight", Code(PRM_PPR_ZAZOR_RIGHT)},
    {L"pprTempLeft", Code(PRM_PPR_TEMP_LEFT)},
    {L"pprTempRight", Code(PRM_PPR_TEMP_RIGHT)},
    {L"pprEquivCon", Ppr(PPR_EQUIV_CON)},
};
static_assert(std::size(PPR_FLOATS) == K_CORRUPT - K_FIRST_PPR_FLOAT);

const VFloatKey TAIL_FLOATS[] = {
    {L"shnLeft02", Code(PRM_SHNL02)},
    {L"shnRight02", Code(PRM_SHNR02)},
    {L"shnLeft07", Code(PRM_SHNL07)},
    {L"shnRight07", Code(PRM_SHNR07)},
    {L"shnLeft15", Code(PRM_SHNL15)},
    {L"shnRight15", Code(PRM_SHNR15)},
    {L"uskBuksXLeft", Axle(0)},
    {L"uskBuksYLeft", Axle(1)},
    {L"uskBuksZLeft", Axle(2)},
    {L"uskBuksXRight", Axle(3)},
    {L"uskBuksYRight", Axle(4)},
    {L"uskBuksZRight", Axle(5)},
    {L"rkvLeft", Axle(6)},
    {L"rkvRight", Axle(7)},
    {L"bkLeft", Axle(8)},
    {L"bkRight", Axle(9)},
};
static_assert(std::size(TAIL_FLOATS) == K_COUNT - K_FIRST_TAIL_FLOAT);

// The bits of a corrupt-mark word and the value whose flag each one carries.
struct VMaskBit
{
    // A bit number from 0 to 31, not a mask: Mask shifts 1 by it, so 5 stands for 0x20.
    std::uint32_t bit;
    VSlotRef slot;
};

// "corrupt" (the invalid flags) and "handCorrupt" (the corrupt flags). Bits 19 and 23 carry the PPR gaps, which
// the ride file writer reads from there.
const VMaskBit MAIN_MASK[] = {
    {1, Code(PRM_WIDTH)},
    {2, Code(PRM_LEVEL)},
    {5, Code(PRM_GRADIENT)},
    {6, Code(PRM_PIT_LEFT)},
    {7, Code(PRM_PIT_RIGHT)},
    {8, Code(PRM_WIDTH_BACK)},
    {10, Code(PRM_RICH_LEFT)},
    {11, Code(PRM_RICH_RIGHT)},
    {12, Code(PRM_CURV)},
    {13, Code(PRM_KURS)},
    {14, Code(PRM_WIDTH_FRONT)},
    {17, Code(PRM_WEAR_LEFT)},
    {18, Code(PRM_WEAR_RIGHT)},
    {19, Code(PRM_PPR_ZAZOR_LEFT)},
    {20, Code(PRM_ZAZOR_LEFT)},
    {21, Code(PRM_ZAZOR_RIGHT)},
    {23, Code(PRM_PPR_ZAZOR_RIGHT)},
    {30, Code(PRM_MAG_ZAZOR_LEFT)},
    {31, Code(PRM_MAG_ZAZOR_RIGHT)},
};

// "corruptExt": the PPR values; bits 30 and 31 carry the rail lengths, which the ride file writer reads from
// there.
const VMaskBit EXT_MASK[] = {
    {0, Code(PRM_PPR_WIDTH)},        {1, Code(PRM_PPR_NAK_LEFT)},       {2, Code(PRM_PPR_NAK_RIGHT)},
    {3, Code(PRM_PPR_POD_LEFT)},     {4, Code(PRM_PPR_POD_RIGHT)},      {5, Code(PRM_PPR_IZN_LEFT)},
    {6, Code(PRM_PPR_IZN_RIGHT)},    {7, Code(PRM_PPR_IZN_INT_LEFT)},   {8, Code(PRM_PPR_IZN_INT_RIGHT)},
    {9, Code(PRM_PPR_IZN_EXT_LEFT)}, {10, Code(PRM_PPR_IZN_EXT_RIGHT)}, {30, Code(PRM_RAIL_LEN_LEFT)},
    {31, Code(PRM_RAIL_LEN_RIGHT)},
};

// "handCorruptExt": those of "corruptExt" and further PPR values, some on several bits.
const VMaskBit HAND_EXT_MASK_MORE[] = {
    {11, Code(PRM_PPR_IZN_VERT_LEFT)},  {12, Code(PRM_PPR_IZN_VERT_RIGHT)},   {15, Code(PRM_STEP_VERTICAL_LEFT)},
    {16, Code(PRM_STEP_VERTICAL_LEFT)}, {17, Code(PRM_STEP_HORIZONTAL_LEFT)}, {18, Code(PRM_STEP_HORIZONTAL_RIGHT)},
    {19, Ppr(PPR_IMPULSE_LEFT)},        {21, Ppr(PPR_IMPULSE_LEFT)},          {23, Ppr(PPR_IMPULSE_LEFT)},
    {20, Ppr(PPR_IMPULSE_RIGHT)},       {22, Ppr(PPR_IMPULSE_RIGHT)},         {24, Ppr(PPR_IMPULSE_RIGHT)},
    {25, Ppr(PPR_BALLAST_ARM_LEFT)},    {26, Ppr(PPR_BALLAST_ARM_RIGHT)},     {27, Ppr(PPR_SLEEPER_BOX_LEFT)},
    {28, Ppr(PPR_SLEEPER_BOX_RIGHT)},
};

// Where the checked values that a frame appends lie in the record, as distances from its start: the same in every
// record, so that a frame costs no lookup by code.
struct VMaskSlot
{
    std::uint32_t bit;
    std::size_t offset;
};
struct VFrameLayout
{
    std::array<std::size_t, std::size(MAIN_FLOATS)> mainFloats;
    std::array<std::size_t, std::size(PPR_FLOATS)> pprFloats;
    std::array<std::size_t, std::size(TAIL_FLOATS)> tailFloats;
    std::array<VMaskSlot, std::size(MAIN_MASK)> mainMask;
    std::array<VMaskSlot, std::size(EXT_MASK)> extMask;
    std::array<VMaskSlot, std::size(HAND_EXT_MASK_MORE)> handExtMaskMore;
};

const VFrameLayout& FrameLayout()
{
    static const VFrameLayout layout = []
    {
        // This record exists to be measured: the distance of a slot is its address less the
        // record's. That holds for other records as long as the checked values are part of the
        // record object. A slot moved into memory allocated apart would give a distance that fits
        // this one record alone.
        const auto record = std::make_unique<VKespParameter>();
        const auto offset = [&](VSlotRef ref)
        {
            return static_cast<std::size_t>(reinterpret_cast<const std::byte*>(&SlotOf(*record, ref)) -
                                            reinterpret_cast<const std::byte*>(record.get()));
        };
        const auto floats = [&](const auto& keys, auto& offsets)
        {
            for (std::size_t i = 0; i < offsets.size(); ++i)
                offsets[i] = offset(keys[i].slot);
        };
        const auto masks = [&](const auto& bits, auto& slots)
        {
            for (std::size_t i = 0; i < slots.size(); ++i)
                slots[i] = {bits[i].bit, offset(bits[i].slot)};
        };
        VFrameLayout result{};
        floats(MAIN_FLOATS, result.mainFloats);
        floats(PPR_FLOATS, result.pprFloats);
        floats(TAIL_FLOATS, result.tailFloats);
        masks(MAIN_MASK, result.mainMask);
        masks(EXT_MASK, result.extMask);
        masks(HAND_EXT_MASK_MORE, result.handExtMaskMore);
        return result;
    }();
    return layout;
}

const VConstValueChecker& SlotAt(const VKespParameter& frame, std::size_t offset)
{
    // Nothing checks the offset, so it must come from FrameLayout, which measured it to a
    // VConstValueChecker.
    return *reinterpret_cast<const VConstValueChecker*>(reinterpret_cast<const std::byte*>(&frame) + offset);
}

template <std::size_t N>
std::uint32_t Mask(const VKespParameter& frame, const std::array<VMaskSlot, N>& bits, bool VConstValueChecker::*flag)
{
    // With width and pitLeft flagged, MAIN_MASK gives bits 1 and 6, so the word is 2 + 64 = 66. A
    // value listed on several bits sets them all: the left impulse gives bits 19, 21 and 23, or
    // 0xA80000. The member pointer selects which of the two flags of a value is read.
    std::uint32_t mask = 0;
    for (const VMaskSlot& entry : bits)
    {
        if (SlotAt(frame, entry.offset).*flag)
            mask |= 1u << entry.bit;
    }
    return mask;
}

std::vector<std::wstring> MakeSectionKeys()
{
    std::vector<std::wstring> keys(K_COUNT);
    // The texts become file names through TempFilePath ("speed" gives "speed.tmp"), so a changed
    // text means another file for whoever reads the section. A position that is not set would keep
    // an empty name.
    const auto set = [&](std::size_t position, const wchar_t* key) { keys.at(position) = key; };
    set(K_ABS_COORD, L"absCoord");
    set(K_WAY_PASSED, L"wayPassed");
    set(K_SPEED, L"speed");
    set(K_BUTTONS, L"buttons");
    set(K_OVERSTEPS, L"oversteps");
    set(K_RFID, L"rfid");
    for (std::size_t i = 0; i < std::size(MAIN_FLOATS); ++i)
        set(K_FIRST_FLOAT + i, MAIN_FLOATS[i].key);
    set(K_GPS_STATUS, L"gpsStatus");
    set(K_GPS_TIME, L"gpsTime");
    set(K_GPS_LAT, L"gpsLat");
    set(K_GPS_LONG, L"gpsLong");
    set(K_GPS_ALT, L"gpsAlt");
    set(K_PPR_FILE_CODE, L"pprFileCode");
    set(K_PPR_KADR_CODE, L"pprKadrCode");
    set(K_PPR_DPP, L"pprDPP");
    for (std::size_t i = 0; i < std::size(PPR_FLOATS); ++i)
        set(K_FIRST_PPR_FLOAT + i, PPR_FLOATS[i].key);
    set(K_CORRUPT, L"corrupt");
    set(K_CORRUPT_EXT, L"corruptExt");
    set(K_HAND_CORRUPT, L"handCorrupt");
    set(K_HAND_CORRUPT_EXT, L"handCorruptExt");
    set(K_DPP, L"dpp");
    set(K_RIDE_TIME, L"rideTime");
    set(K_LOCAL_TIME, L"localTime");
    set(K_VELTA_TIME, L"veltaTime");
    set(K_HARDWARE, L"hadrware");
    set(K_RA_SYS_COORD, L"raSysCoord");
    set(K_SIDEWAY, L"sideway");
    for (std::size_t i = 0; i < std::size(TAIL_FLOATS); ++i)
        set(K_FIRST_TAIL_FLOAT + i, TAIL_FLOATS[i].key);
    return keys;
}

constexpr std::uint32_t FLUSH_EVERY = 100;

// The keys that take one element per frame; the others take a record now and then.
bool PerFrame(std::size_t keyPosition)
{
    // Stop takes the common frame count from the per-frame files alone. Were rfid counted, a
    // section of 5000 frames with 3 tags would be cut to 3 frames.
    return keyPosition != K_OVERSTEPS && keyPosition != K_RFID;
}

// The tag form of the a-priori data behind its u32 entry count.
void WriteAprinfoFile(const fs::path& path, const VTagTree& tree)
{
    // The first 4 bytes stay free for the entry count, which is known only once WriteBlockForm has
    // filled the rest.
    std::vector<std::uint8_t> bytes(4 + tree.GetBlockFormSize());
    const std::uint64_t count = tree.WriteBlockForm(std::span<std::uint8_t>(bytes.data() + 4, bytes.size() - 4));
    const std::uint32_t count32 = static_cast<std::uint32_t>(count);
    std::memcpy(bytes.data(), &count32, sizeof count32);
    // Written whole beside the file and put in its place: a full disk leaves no file cut short.
    int error = 0;
    // ReplaceFileContents can fail with error still 0; EIO then takes its place, so that the
    // exception does not carry a code meaning success.
    if (!ReplaceFileContents(path, std::string(bytes.begin(), bytes.end()), nullptr, &error))
        throw fs::filesystem_error("write", path, std::error_code(error != 0 ? error : EIO, std::generic_category()));
}
} // namespace

const std::vector<VGapMaskBit> GAP_MASK_BITS = {
    {L"zazorLeft", false, 20},     {L"zazorRight", false, 21},   {L"magZazorLeft", false, 30},
    {L"magZazorRight", false, 31}, {L"pprZazorLeft", false, 19}, {L"pprZazorRight", false, 23},
    {L"railLenLeft", true, 30},    {L"railLenRight", true, 31},
};

std::optional<VCorruptBit> CorruptBitOf(std::int32_t code)
{
    // The flag tells which word the bit belongs to, since numbers repeat: PRM_MAG_ZAZOR_LEFT gives
    // bit 30 of "corrupt", PRM_RAIL_LEN_LEFT bit 30 of "corruptExt". HAND_EXT_MASK_MORE is not
    // searched, so PRM_PPR_IZN_VERT_LEFT gives nothing although "handCorruptExt" has a bit for it.
    for (const auto& [ext, table] :
         {std::pair{false, std::span<const VMaskBit>(MAIN_MASK)}, std::pair{true, std::span<const VMaskBit>(EXT_MASK)}})
        for (const VMaskBit& entry : table)
            if (entry.slot.group == VSlotGroup::Code && entry.slot.n == code)
                return VCorruptBit{ext, entry.bit};
    return std::nullopt;
}

const std::vector<std::wstring>& SectionKeys()
{
    static const std::vector<std::wstring> keys = MakeSectionKeys();
    return keys;
}

VTempSection::VTempSection(const VRideDirectory& dir, std::uint64_t sectionIndex, const VAprinfo& aprinfo,
                           const VSectionOpening& opening, VRecordingReport reportIn)
    : directory(dir), index(sectionIndex), source(opening.source), report(std::move(reportIn))
{
    const fs::path folder = Folder();
    // The folders must be there before the first file is opened. One that exists already is no
    // error.
    for (const fs::path& path : {folder, folder / "graph"})
    {
        std::error_code error;
        fs::create_directories(path, error);
        if (error)
            throw fs::filesystem_error("create_directory", path, error);
    }

    VTagTree aprinfoTags;
    aprinfo.WriteTags(aprinfoTags);
    WriteAprinfoFile(directory.TempFilePath(index, L"aprInfo"), aprinfoTags);

    const VDateTime now = VDateTime::FromTimeT(std::time(nullptr));
    creationTimes.push_back(now);
    VSectionDescr descr;
    descr.fileTime = now;
    descr.rideTime = VDateTime::FromTimeT(opening.rideStart.ToTimeT());
    descr.source = opening.source;
    descr.dfxPath = opening.dfxPath;
    descr.chief = opening.chief;
    descr.road = opening.road;
    // Read from the tags just written to "aprInfo", so that the two files agree on it.
    descr.dirType = aprinfoTags.GetInt(L"dirType", 0);
    descr.rideType = opening.rideType;
    descr.index = index;
    descr.routeIndex = opening.routeIndex;
    descr.ridesFolder = opening.ridesFolder;
    directory.WriteSectionDescr(descr);
    WriteIds(opening.ids);

    // Made before the key streams, so that its 16 bytes are taken before frames compete for the
    // disk. Stop, FlushAll and WriteFrame use the pointer without a test.
    counts = std::make_unique<VCountsFile>(directory.TempFilePath(index, FRAME_COUNTS_KEY));
    for (const std::wstring& key : SectionKeys())
        OpenStream(key);
    // keyStreams borrows what streams owns, in the order of SectionKeys, so that a frame reaches
    // its files by position without a search by text. The pointers stay good because OpenStream
    // reopens a VKeyFile in place and Finalize clears both containers together.
    keyStreams.reserve(K_COUNT);
    for (const std::wstring& key : SectionKeys())
        keyStreams.push_back(streams.at(key).get());
}

void VTempSection::WriteIds(const VClientInfo& ids) const
{
    directory.WriteSectionIds(ids, index);
}

void VTempSection::OpenStream(const std::wstring& key)
{
    const fs::path path = directory.TempFilePath(index, key);
    // A stream already kept under the key is reopened in place: the per-frame writes hold it.
    std::unique_ptr<VKeyFile>& stream = streams[key];
    if (!stream)
        stream = std::make_unique<VKeyFile>();
    if (!stream->Open(path))
        throw fs::filesystem_error("open", path, std::make_error_code(std::errc::io_error));
}

// Notes a failure but does not act on it: WriteFrame, WriteOverstep and Write call StopOnFailure
// once their bytes are handed over, so that the files are not cut in the middle of a frame.
void VTempSection::Append(VKeyFile& stream, const std::wstring& key, const void* bytes, std::size_t length)
{
    // After a failed write the rest of the frame is left out: the stop cuts every file to the frames all hold.
    if (!failure && !stream.Append(bytes, length))
        NoteFailure(stream, key);
}

void VTempSection::NoteFailure(const VKeyFile& stream, const std::wstring& key)
{
    // The first failure is the one kept, so that the log names the file and the error that began
    // the stop.
    if (failure)
        return;
    failure = directory.TempFilePath(index, key);
    failureError = stream.Error();
}

void VTempSection::StopOnFailure()
{
    if (!failure)
        return;
    // The failure is copied and cleared before Stop runs. While it is set, Append and Put write
    // nothing, so a later retry would stop again without touching the disk.
    const fs::path failed = *failure;
    failure.reset();
    Stop(failed, failureError);
}

void VTempSection::Stop(const fs::path& failed, int error)
{
    // What the sound files still buffer goes to the disk if it fits: their frames count as far as all files hold
    // them.
    for (auto& [key, stream] : streams)
        if (stream->Sound())
            stream->Flush();
    // If 1000 frames were measured and the per-frame files hold 1000, 1000 and 987 elements, whole
    // becomes 987 and the files are cut to that. Otherwise the next frame written would sit at
    // different positions in different files. The files of occasional records keep their own
    // count.
    std::uint64_t whole = measured;
    for (std::size_t position = 0; position < keyStreams.size(); ++position)
        if (PerFrame(position))
            whole = std::min(whole, keyStreams[position]->Elements());
    for (std::size_t position = 0; position < keyStreams.size(); ++position)
        keyStreams[position]->CutTo(PerFrame(position) ? whole : keyStreams[position]->Elements());
    // This can lower kept: frames counted since the last flush may not have reached every file.
    kept = whole;
    frameCounter = 0;
    // A stop out of Retrying or Stopped follows one that was already told. Without this test a
    // disk that stays nearly full would bring a log line and a report with each failed attempt.
    // The counts are stored either way.
    const bool told = recording != VRecording::Writing;
    recording = VRecording::Stopped;
    // A full disk or an exhausted quota can pass, so WriteFrame goes on looking for room. After
    // another error it merely counts the frames.
    ended = error != ENOSPC && error != EDQUOT;
    counts->Store(Frames());
    if (told)
        return;
    VLogStream(LogLevelError) << L"Не удалось записать файл " << StringToWString(failed.string()) << L" ("
                              << Utf8ToWString(std::generic_category().message(error)) << L"): запись участка "
                              << (ended ? L"прекращена" : L"приостановлена") << L", в файлах участка кадров " << kept
                              << L" из " << measured;
    if (report)
        report({true, failed, error, !ended, Frames()});
}

bool VTempSection::HasRoom() const
{
    struct statvfs disk
    {
    };
    // A disk that cannot be asked counts as full, so recording stays stopped and the next frame
    // asks again.
    if (::statvfs(Folder().c_str(), &disk) != 0)
        return false;
    const std::uint64_t room = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
    // Asks for one full buffer for each of the 97 keys, so that a few freed bytes do not start a
    // retry that the first flush would end. f_bavail leaves out the blocks reserved for the
    // superuser.
    return room >= SectionKeys().size() * VKeyFile::BUFFER_BYTES;
}

void VTempSection::Write(const std::wstring& key, const void* bytes, std::size_t length)
{
    // Finalize empties streams, so from then on any key ends in the exception.
    const auto found = streams.find(key);
    if (found == streams.end())
        throw std::logic_error("no stream of the key in the section");
    Append(*found->second, key, bytes, length);
    StopOnFailure();
}

VKeyFile& VTempSection::Stream(std::size_t keyPosition)
{
    // The index is not checked: it must be below K_COUNT, and keyStreams is empty after Finalize,
    // so frames and oversteps have to come before it.
    return *keyStreams[keyPosition];
}

// The type fixes the width of an element in the file: 8 bytes a frame for K_ABS_COORD, 4 for
// K_SPEED, 2 for K_BUTTONS. Callers therefore name it outright, and changing one changes the
// format of that key file.
template <class T> void VTempSection::Put(std::size_t keyPosition, T value)
{
    // As Append, with the key's name looked up only for a failure.
    VKeyFile& stream = Stream(keyPosition);
    if (!failure && !stream.Append(&value, sizeof value))
        NoteFailure(stream, SectionKeys()[keyPosition]);
}

void VTempSection::WriteFrame(const VKespParameter& frame)
{
    // Counted before anything can refuse the frame, so that measured less kept is the loss.
    ++measured;
    if (recording == VRecording::Stopped)
    {
        if (ended || !HasRoom())
        {
            // Dropped frames still raise measured, and storing it now and then lets the file show
            // the growing loss even if the program dies while stopped.
            if (measured % FLUSH_EVERY == 0)
                counts->Store(Frames());
            return;
        }
        // Appends that succeed may only have reached the buffers. The state therefore stays
        // Retrying until FlushAll has seen every stream written out, and only then is the
        // recording reported as resumed.
        recording = VRecording::Retrying;
    }
    WriteElements(frame);
    if (failure)
    {
        StopOnFailure();
        return;
    }
    ++kept;
    // Counts kept frames since the last flush. Stop sets it to 0, so a resumed recording gathers a
    // full FLUSH_EVERY frames before its flush decides whether the retry succeeded.
    if (++frameCounter == FLUSH_EVERY)
    {
        FlushAll();
        frameCounter = 0;
    }
}

// Every per-frame key must get exactly one element here, whatever the frame holds: position is the
// one link between the files, and a skipped element would shift all later values of its key.
// Invalid values are thus written too, with their bits set in the mark words.
void VTempSection::WriteElements(const VKespParameter& frame)
{
    Put<double>(K_ABS_COORD, frame.absCoord);
    Put<double>(K_WAY_PASSED, frame.wayPassed);
    Put<float>(K_SPEED, frame.speed);
    Put<std::uint16_t>(K_BUTTONS, VOpMark::PackFlagsAlt(frame.opMark.flags));
    const VFrameLayout& layout = FrameLayout();
    constexpr bool VConstValueChecker::*invalid = &VConstValueChecker::inCorrupt;
    constexpr bool VConstValueChecker::*corrupt = &VConstValueChecker::corrupt;
    Put<std::uint32_t>(K_CORRUPT, Mask(frame, layout.mainMask, invalid));
    Put<std::uint32_t>(K_CORRUPT_EXT, Mask(frame, layout.extMask, invalid));
    Put<std::uint32_t>(K_HAND_CORRUPT, Mask(frame, layout.mainMask, corrupt));
    // The two tables share no bit: the first uses 0 to 10, 30 and 31, the second lies between 11
    // and 28. Joining them loses nothing.
    Put<std::uint32_t>(K_HAND_CORRUPT_EXT,
                       Mask(frame, layout.extMask, corrupt) | Mask(frame, layout.handExtMaskMore, corrupt));
    for (std::size_t i = 0; i < layout.mainFloats.size(); ++i)
        Put<float>(K_FIRST_FLOAT + i, SlotAt(frame, layout.mainFloats[i]).value);
    Put<std::uint16_t>(K_GPS_STATUS, static_cast<std::uint16_t>(frame.gpsState));
    Put<double>(K_GPS_TIME, frame.GpsSlot(PRM_GPS_TIME).value);
    Put<double>(K_GPS_LAT, frame.GpsSlot(PRM_GPS_LATITUDE).value);
    Put<double>(K_GPS_LONG, frame.GpsSlot(PRM_GPS_LONGITUDE).value);
    Put<double>(K_GPS_ALT, frame.GpsSlot(PRM_GPS_ALTITUDE).value);
    Put<std::uint32_t>(K_PPR_FILE_CODE, static_cast<std::uint32_t>(frame.PprCodeSlot(PRM_PPR_FILE_CODE).value));
    Put<std::uint32_t>(K_PPR_KADR_CODE, static_cast<std::uint32_t>(frame.PprCodeSlot(PRM_PPR_KADR_CODE).value));
    Put<std::uint32_t>(K_PPR_DPP, static_cast<std::uint32_t>(frame.PprCodeSlot(PRM_PPR_DPP).value));
    for (std::size_t i = 0; i < layout.pprFloats.size(); ++i)
        Put<float>(K_FIRST_PPR_FLOAT + i, SlotAt(frame, layout.pprFloats[i]).value);
    // The binder's tag: a tag read over several frames is one entry.
    if (frame.rfidTag != 0)
    {
        // The record is the distance as a float, then the tag: 1234.5 m and tag 7 make 8 bytes.
        // The distance has to be stored with the tag, since a record's position in this file says
        // nothing about its frame. A tag of 0 means none was read.
        std::uint8_t record[8];
        const float distance = static_cast<float>(frame.wayPassed);
        const std::uint32_t tag = frame.rfidTag;
        std::memcpy(record, &distance, 4);
        std::memcpy(record + 4, &tag, 4);
        Append(Stream(K_RFID), SectionKeys()[K_RFID], record, sizeof record);
    }
    Put<std::uint32_t>(K_DPP, frame.dpp);
    Put<std::uint32_t>(K_RIDE_TIME, frame.measuringTime);
    Put<std::uint32_t>(K_LOCAL_TIME, frame.systemTime);
    Put<std::uint32_t>(K_VELTA_TIME, frame.veltaTime);
    Put<std::uint8_t>(K_HARDWARE, frame.originalStream ? 1 : 0);
    Put<std::uint32_t>(K_RA_SYS_COORD, frame.raSysCoord);
    Put<std::uint32_t>(K_SIDEWAY, frame.sideway);
    for (std::size_t i = 0; i < layout.tailFloats.size(); ++i)
        Put<float>(K_FIRST_TAIL_FLOAT + i, SlotAt(frame, layout.tailFloats[i]).value);
}

void VTempSection::WriteOverstep(const VBasicOverstepPtr& overstep)
{
    if (overstep->IsType(53) || overstep->IsType(54) || overstep->IsType(55))
        VLogStream(LogLevelDebug) << overstep->GetTypeCode() << L"@" << overstep->GetWayCoord().km << L"km"
                                  << overstep->GetWayCoord().m << L"m";
    const VOverstepOnDisk record = VOverstepOnDisk::From(VOverstepAnalysis(overstep));
    Append(Stream(K_OVERSTEPS), SectionKeys()[K_OVERSTEPS], record.bytes.data(), record.bytes.size());
    // Oversteps arrive outside WriteFrame, so a failure has to be handled here. It stops the
    // frames as well, as all files share one recording state.
    StopOnFailure();
}

void VTempSection::FlushAll()
{
    // Stop has already flushed the sound files and stored the counts, so there is nothing to send
    // until a retry begins.
    if (recording == VRecording::Stopped)
        return;
    const std::vector<bool> sound = FlushStreams();
    // The results are matched by position: FlushStreams walked the same map in the same order, and
    // no key may be added between the two walks.
    std::size_t position = 0;
    for (auto& [key, stream] : streams)
        if (!sound[position++])
            NoteFailure(*stream, key);
    if (failure)
    {
        StopOnFailure();
        return;
    }
    // Stored after the flush, so that kept does not take in frames that are still in the buffers.
    counts->Store(Frames());
    if (recording != VRecording::Retrying)
        return;
    // The first full flush after a stop ends the retry. With 1300 frames measured and 1087 kept,
    // the log tells of 213 lost.
    recording = VRecording::Writing;
    VLogStream(LogLevelWarn) << L"Запись участка продолжена: в файлах участка кадров " << kept << L" из " << measured
                             << L", потеряно " << measured - kept;
    if (report)
        report({false, {}, 0, true, Frames()});
}

std::vector<bool> VTempSection::FlushStreams()
{
    std::vector<VKeyFile*> files;
    files.reserve(streams.size());
    for (auto& entry : streams)
        files.push_back(entry.second.get());
    // A byte a stream, so that the threads write apart.
    std::vector<char> sound(files.size(), 0);
    // Part i touches files[i] and sound[i] alone, so the threads need no lock. Both vectors are
    // borrowed from this call, so Run must be done with them when it returns.
    VSharedParts(files.size(), [&files, &sound](std::size_t i) { sound[i] = files[i]->Flush() ? 1 : 0; })
        .Run(flushWorkers);
    return {sound.begin(), sound.end()};
}

void VTempSection::Finalize()
{
    if (!IsOpen())
        return;
    // The order matters: the marker declares the section complete, so the buffered frames go out
    // first. A failed flush does not hold the marker back, since Stop has then cut the files to
    // the frames they share.
    FlushAll();
    // The stream gets no bytes, as the mere presence of the file counts. If it cannot be created,
    // the exception leaves the section without a marker and its streams not yet closed.
    OpenStream(FINALIZED_KEY);
    for (auto& [key, stream] : streams)
        stream->Close();
    streams.clear();
    keyStreams.clear();
    // While recording is stopped, measured runs ahead of the file: at 1057 frames the last store
    // may have been at 1000. This brings the final numbers in before the descriptor goes.
    counts->Store(Frames());
    counts->Close();
}

VTempSection::VCountsFile::VCountsFile(const fs::path& path)
    : descriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666))
{
    if (descriptor < 0)
        throw fs::filesystem_error("open", path, std::error_code(errno, std::generic_category()));
    // The bytes are taken now, while there is room: a full disk still lets them be overwritten.
    std::uint8_t zeros[16] = {};
    if (::write(descriptor, zeros, sizeof zeros) != static_cast<ssize_t>(sizeof zeros))
    {
        // errno is read before Close, which may change it. Close is called by hand because the
        // destructor does not run for an object whose constructor throws.
        const std::error_code error(errno, std::generic_category());
        Close();
        throw fs::filesystem_error("write", path, error);
    }
}

VTempSection::VCountsFile::~VCountsFile()
{
    Close();
}

void VTempSection::VCountsFile::Store(const VSectionFrames& frames) const
{
    // After Close there is nothing to write to, and the call does nothing.
    if (descriptor < 0)
        return;
    // Both numbers go out in one write at offset 0, over the bytes taken at the start, so the file
    // stays 16 bytes long. 1300 measured and 1087 kept begin with the bytes 14 05 and, at offset
    // 8, 3F 04.
    std::uint8_t record[16];
    le::Store<std::uint64_t>(record, frames.measured);
    le::Store<std::uint64_t>(record + 8, frames.kept);
    // A refused overwrite leaves the counts of the last one: the ride file's own frames are counted at its write.
    [[maybe_unused]] const ssize_t done = ::pwrite(descriptor, record, sizeof record, 0);
}

void VTempSection::VCountsFile::Close()
{
    if (descriptor >= 0)
        ::close(descriptor);
    // Finalize closes the file and the destructor calls Close again. Without the -1 that second
    // call could close a descriptor the system has since given to another file.
    descriptor = -1;
}

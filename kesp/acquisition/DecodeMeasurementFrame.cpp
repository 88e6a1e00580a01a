/*
 * Turns one raw 512-byte frame into a VKespImportedParameter: little-endian values are read at
 * fixed offsets, bounded to the range of their channel and stored together with a corrupt flag.
 * DecodeMeasurementFrame picks one of two decoders, and both start with DecodeHead, because the
 * corrupt mask, version, speed and distance it stores steer the steps after it. The main-system
 * channels run through a table, while the PPR channels are gathered in a VPprBlock and checked by
 * the form that fits the version. Several fields are left untouched when the version does not
 * carry them, so the record passed in must be freshly built. Parsed coordinate offsets are cached
 * per thread between frames.
 */
#include "kesp/acquisition/DecodeMeasurementFrame.h"

#include <cfloat>
#include <cmath>
#include <ctime>
#include <limits>

#include "baselib/settings/HashWideStringFnv1a.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VInmFrame.h"
#include "calclib/options/VCalcOptions.h"

namespace
{

using Record = VKespImportedParameter;

// The main-system channel bits of the corrupt mask (and 0x200) that the PPR-only decoder marks on every frame.
constexpr std::uint32_t MainSystemBits = 0xC0377FE6u;
// The operator buttons that a PPR-only car keeps.
constexpr std::uint16_t PprOnlyButtons = 0x9F40u;
// Every PPR channel, versions 0 to 6.
constexpr std::uint32_t PprBit = 0x8000u;

// Indices of the PPR slots of a frame record.
enum PprSlot : std::size_t
{
    // The slot order differs from the member order of VPprBlock and VPprBits (wear comes before
    // tilts here), so slots are filled by name and must not be copied across by position.
    PprWidth = 0,
    PprIznLeft,
    PprIznRight,
    PprPodLeft,
    PprPodRight,
    PprNakLeft,
    PprNakRight,
    PprIznIntLeft,
    PprIznIntRight,
    PprIznExtLeft,
    PprIznExtRight,
};

float F32(VMeasurementFrame frame, std::size_t offset)
{
    return le::F32(frame.data() + offset);
}

double F64(VMeasurementFrame frame, std::size_t offset)
{
    return le::F64(frame.data() + offset);
}

// All bits of `bit` must be set: mask 0x42 flags bit 0x40 but not 0xC0. A `bit` of 0 means the
// channel has no corrupt bit; without the first test (mask & 0) == 0 would hold and flag each such
// channel.
bool Flagged(std::uint32_t mask, std::uint32_t bit)
{
    return bit != 0 && (mask & bit) == bit;
}

// A value stored without a check.
void StoreAsIs(VConstValueChecker& checked, float value)
{
    // The flag is passed as clear whatever the value, so even a NaN from the frame goes in
    // unflagged.
    checked.Check(value, false);
}

// Chooses the check in CheckChannel: Plain has one pair of bounds, Soft adds an inner band outside
// which a value is kept but flagged.
enum class VCheck
{
    Plain,
    Soft,
};

// One channel of the full decoder that every version carries.
struct VChannel
{
    // A pointer to member lets one table drive all channels of any record. Plain() and Soft() fill
    // this struct by position, so a change in the field order must be carried over to both.
    VConstValueChecker Record::*member;
    std::size_t offset;
    VCheck check;
    float min, softMin, nanDefault, softMax, max;
    std::uint32_t bit;
};

// Order: hard minimum, soft minimum, NaN default, soft maximum, hard maximum. With Gauge, 1400 is
// stored as 1450 and flagged, 1500 stays 1500 but is flagged, 1530 is accepted unless its mask bit
// is set, and NaN becomes 1520 flagged.
constexpr float Gauge[] = {1450, 1505, 1520, 1555, 1580};
constexpr float Wear[] = {-100, -5, 0, 200, 250};

// The arguments run min, max, NaN default, whereas the limit arrays for Soft() hold the default in
// the middle. The soft bounds are set equal to the hard ones and CheckChannel does not read them
// for this kind.
constexpr VChannel Plain(VConstValueChecker Record::*member, std::size_t offset, float min, float max,
                         float nanDefault, std::uint32_t bit)
{
    return {member, offset, VCheck::Plain, min, min, nanDefault, max, max, bit};
}

constexpr VChannel Soft(VConstValueChecker Record::*member, std::size_t offset, const float (&limits)[5],
                        std::uint32_t bit)
{
    return {member, offset, VCheck::Soft, limits[0], limits[1], limits[2], limits[3], limits[4], bit};
}

// A last argument of 0 marks a channel without a bit in the corrupt mask: it is judged by NaN and
// range alone. The four gap channels at the end take -1 for NaN, which the later rounding leaves
// alone because it touches positive values only.
const VChannel FULL_CHANNELS[] = {
    Plain(&Record::pitLeft, InmFrame::PitLeft, -500, 500, 0, 0x40),
    Plain(&Record::pitRight, InmFrame::PitRight, -500, 500, 0, 0x80),
    Plain(&Record::richLeft, InmFrame::RichLeft, -500, 500, 0, 0x400),
    Plain(&Record::richRight, InmFrame::RichRight, -500, 500, 0, 0x800),
    Soft(&Record::width, InmFrame::Width, Gauge, 0x2),
    Soft(&Record::widthFront, InmFrame::WidthFront, Gauge, 0x4000),
    Soft(&Record::widthBack, InmFrame::WidthBack, Gauge, 0x100),
    Soft(&Record::uniWear, InmFrame::Wear, Wear, 0x10000),
    Soft(&Record::wearLeft, InmFrame::WearLeft, Wear, 0x20000),
    Soft(&Record::wearRight, InmFrame::WearRight, Wear, 0x40000),
    Plain(&Record::tempLeft, InmFrame::TempLeft, -100, 100, 0, 0),
    Plain(&Record::tempRight, InmFrame::TempRight, -100, 100, 0, 0),
    Plain(&Record::level, InmFrame::Level, -500, 500, 0, 0x4),
    Plain(&Record::gradient, InmFrame::Grad, -500, 500, 0, 0x20),
    Plain(&Record::uskVert, InmFrame::UskVert, -500, 500, 0, 0),
    Plain(&Record::uskHor, InmFrame::UskHor, -500, 500, 0, 0),
    Plain(&Record::uskLinear, InmFrame::UskLinear, -500, 500, 0, 0),
    Plain(&Record::latitude, InmFrame::GyrLat, -100, 100, 0, 0),
    Plain(&Record::longitude, InmFrame::GyrLong, -100, 100, 0, 0),
    Plain(&Record::curv, InmFrame::Curv, -500, 500, 0, 0x1000),
    Plain(&Record::kurs, InmFrame::Kurs, -15000, 15000, 0, 0x2000),
    Plain(&Record::kren, InmFrame::GyrKren, -100, 100, 0, 0),
    Plain(&Record::tangage, InmFrame::GyrTangage, -100, 100, 0, 0),
    Plain(&Record::zazorLeft, InmFrame::ZazorLeft, -10, 500, -1, 0x100000),
    Plain(&Record::zazorRight, InmFrame::ZazorRight, -10, 500, -1, 0x200000),
    Plain(&Record::magZazorLeft, InmFrame::MzLeft, -10, 500, -1, 0x40000000),
    Plain(&Record::magZazorRight, InmFrame::MzRight, -10, 500, -1, 0x80000000),
};

// The channels that DecodeMeasurementFrameFields rounds to whole numbers after their check.
VConstValueChecker Record::*const GAP_CHANNELS[] = {&Record::zazorLeft, &Record::zazorRight, &Record::magZazorLeft,
                                                     &Record::magZazorRight};

// A channel copied without bounds, default or corrupt bit, hence only the target and the offset.
struct VAsIsChannel
{
    VConstValueChecker Record::*member;
    std::size_t offset;
};

const VAsIsChannel SHORT_IRREGULARITIES[] = {
    {&Record::shnl02, InmFrame::Shnl02}, {&Record::shnr02, InmFrame::Shnr02}, {&Record::shnl07, InmFrame::Shnl07},
    {&Record::shnr07, InmFrame::Shnr07}, {&Record::shnl15, InmFrame::Shnl15}, {&Record::shnr15, InmFrame::Shnr15},
};

const VAsIsChannel AXLE_BOX_ACCELERATIONS[] = {
    {&Record::uskBuksXLeft, InmFrame::AccXLeft},   {&Record::uskBuksYLeft, InmFrame::AccYLeft},
    {&Record::uskBuksZLeft, InmFrame::AccZLeft},   {&Record::uskBuksXRight, InmFrame::AccXRight},
    {&Record::uskBuksYRight, InmFrame::AccYRight}, {&Record::uskBuksZRight, InmFrame::AccZRight},
};

void StoreAsIs(Record& record, VMeasurementFrame frame, std::span<const VAsIsChannel> channels)
{
    for (const VAsIsChannel& channel : channels)
        StoreAsIs(record.*channel.member, F32(frame, channel.offset));
}

// Reads record.corruptMask, so DecodeHead must have filled it before; with the initial mask the
// frame's own corrupt bits would go unnoticed.
void CheckChannel(Record& record, VMeasurementFrame frame, const VChannel& channel)
{
    const float raw = F32(frame, channel.offset);
    VConstValueChecker& checked = record.*channel.member;
    if (channel.check == VCheck::Soft)
        SetCheckedValueSoft(checked, raw, channel.min, channel.softMin, channel.nanDefault, channel.softMax,
                            channel.max, record.corruptMask, channel.bit);
    else
        SetCheckedValue(checked, raw, channel.min, channel.max, channel.nanDefault, record.corruptMask, channel.bit);
}

// Mask and bit are 0 throughout, so the GPS values are flagged only for NaN or for leaving their
// range. The status word is stored raw.
void DecodeGps(Record& record, VMeasurementFrame frame)
{
    SetCheckedDouble(record.gpsTime, F64(frame, InmFrame::GpsTime), -1, 1e9, 0, 0, 0);
    SetCheckedDouble(record.gpsLatitude, F64(frame, InmFrame::GpsLat), -100, 100, 0, 0, 0);
    SetCheckedDouble(record.gpsLongitude, F64(frame, InmFrame::GpsLong), -100, 100, 0, 0, 0);
    SetCheckedDouble(record.gpsAltitude, F64(frame, InmFrame::GpsAlt), -1000, 10000, 0, 0, 0);
    record.gpsStat = le::U16(frame.data() + InmFrame::GpsStat);
}

// The fields that open a frame, read by both decoders before the channels.
void DecodeHead(Record& record, VMeasurementFrame frame)
{
    // Nothing is bounded here: a NaN distance or speed enters the record as it is, and ComputedDpp
    // and RaSysCoord deal with it later.
    const std::uint8_t* bytes = frame.data();
    record.wayPassed = F64(frame, InmFrame::WayPassed);
    record.absCoord = F64(frame, InmFrame::AbsCoord);
    record.corruptMask = InmFrame::GetCorruptWord(bytes);
    record.buttons = InmFrame::GetButtons(bytes);
    record.speed = F32(frame, InmFrame::Speed);
    record.version = static_cast<std::int32_t>(InmFrame::GetVersion(bytes));
    record.dpp = le::I32(bytes + InmFrame::Dpp);
}

// The distance over the step per pulse, truncated toward zero; 0 for a step of 0 and for a quotient that is not a
// number, bounded to the 32-bit range otherwise.
std::int32_t ComputedDpp(double wayPassed, float wayStep)
{
    // A NaN step passes this test, since NaN compares unequal to 0, and is caught below through
    // the NaN quotient.
    if (wayStep == 0)
        return 0;
    // For example 10.0 over a step of 0.25 gives 40 pulses, and -1.0 over 0.25 gives -4; -1.1 over
    // 0.25 is -4.4 and also ends at -4.
    const double pulses = std::trunc(wayPassed / static_cast<double>(wayStep));
    if (std::isnan(pulses))
        return 0;
    // Both bounds are tested before the cast because converting a double outside the target range
    // to an integer is undefined behaviour; infinite quotients end here too.
    if (pulses <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (pulses >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(pulses);
}

// A calculation option read as a number (a decimal comma accepted), looked up on every call; its text is parsed
// again only when it changed.
class VNumberOption
{
public:
    // Takes the hash of the option's name, so a caller can compute it at compile time and no
    // string is hashed per frame.
    explicit VNumberOption(std::uint64_t keyHash) : keyHash(keyHash) {}

    double Get()
    {
        const VOptionVar& option = VCalcOptions::Instance().GetVarByHash(keyHash);
        // The `parsed` flag forces the first parse; the hash alone could not, as its initial 0 is
        // itself a possible hash value.
        if (!parsed || valueHash != option.GetValueHash())
        {
            value = StringToDouble(option.GetValue());
            valueHash = option.GetValueHash();
            parsed = true;
        }
        return value;
    }

private:
    // Nothing here is locked: one object belongs to one thread, which is how RaSysCoord holds
    // them.
    std::uint64_t keyHash;
    std::uint64_t valueHash = 0;
    double value = 0;
    bool parsed = false;
};

// The system coordinate with the offset of the direction of travel (a NaN speed counts as negative), truncated
// toward zero and bounded to the unsigned 32-bit range.
std::uint32_t RaSysCoord(VMeasurementFrame frame, float speed)
{
    // Hashed once by the compiler; the lookups at run time use the numbers.
    constexpr std::uint64_t PositiveKey = HashWideStringFnv1a(L"RA_COORD_OFFSET_POSITIVE_SPEED");
    constexpr std::uint64_t NegativeKey = HashWideStringFnv1a(L"RA_COORD_OFFSET_NEGATIVE_SPEED");
    // One cache per thread, so that decoders on different threads do not write the same cached
    // value and hash.
    thread_local VNumberOption positive(PositiveKey);
    thread_local VNumberOption negative(NegativeKey);
    const double raw = le::U32(frame.data() + InmFrame::RaSysCoord);
    // The offset is added going forward and subtracted going back. With a raw value of 1000 and
    // both offsets 12.5, a speed of 20 gives 1012.5, stored as 1012, and a speed of -20 gives
    // 987.5, stored as 987.
    const double corrected = speed >= 0 ? raw + positive.Get() : raw - negative.Get();
    // Written as a negation so that a NaN sum also yields 0; `corrected <= 0` would let NaN
    // through to the cast.
    if (!(corrected > 0))
        return 0;
    if (corrected >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(corrected);
}

// Only the `value` members are written; the checkers' flags stay as the fresh record had them.
void DecodePprIntegers(Record& record, VMeasurementFrame frame)
{
    record.pprDpp.value = le::I32(frame.data() + InmFrame::PprDpp);
    record.pprFileCode.value = le::I32(frame.data() + InmFrame::FileCode);
    record.pprKadrCode.value = le::I32(frame.data() + InmFrame::KadrCode);
}

// Gathers all eleven floats whatever the version. The oldest form ignores the four face-wear
// values, so what stands at their offsets in such a frame has no effect.
VPprBlock ReadPprBlock(VMeasurementFrame frame)
{
    VPprBlock block;
    block.width = F32(frame, InmFrame::PprWidth);
    block.nakLeft = F32(frame, InmFrame::PprNakLeft);
    block.nakRight = F32(frame, InmFrame::PprNakRight);
    block.podLeft = F32(frame, InmFrame::PprPodLeft);
    block.podRight = F32(frame, InmFrame::PprPodRight);
    block.wearLeft = F32(frame, InmFrame::PprWearLeft);
    block.wearRight = F32(frame, InmFrame::PprWearRight);
    block.wearIntLeft = F32(frame, InmFrame::PprWearIntLeft);
    block.wearIntRight = F32(frame, InmFrame::PprWearIntRight);
    block.wearExtLeft = F32(frame, InmFrame::PprWearExtLeft);
    block.wearExtRight = F32(frame, InmFrame::PprWearExtRight);
    return block;
}

std::uint16_t CorrPpr(VMeasurementFrame frame)
{
    return le::U16(frame.data() + InmFrame::CorrPpr);
}

// The PPR block of the frame's version: the oldest form below 4, the one with the face wear to 6, and from 7 the
// one with its own corrupt word.
void DecodePprBlock(Record& record, VMeasurementFrame frame, std::uint32_t mask)
{
    // The version chooses the source of the flags as well as the channels: below 7 the mask passed
    // in is used, from 7 it is ignored in favour of the frame's PPR word.
    const VPprBlock block = ReadPprBlock(frame);
    if (record.version < 4)
        DecodePprBlockV1(record.ppr, block, mask);
    else if (record.version < 7)
        DecodePprBlockV4(record.ppr, block, mask);
    else
        DecodePprBlockV7(record.ppr, block, CorrPpr(frame));
}

// The top bit of the version word is a separate flag, read here from the raw word rather than from
// record.version.
void DecodeRideTime(Record& record, VMeasurementFrame frame)
{
    record.rideTime = InmFrame::GetRideTime(frame.data());
    record.originalStream = (le::U16(frame.data() + InmFrame::Version) & 0x8000u) != 0;
}

void DecodeTail(Record& record, VMeasurementFrame frame)
{
    // This is the clock of the decoding computer at the moment of decoding, unlike veltaTime,
    // which comes from the frame. Decoding the same frame twice can therefore give different
    // records.
    record.localTime = static_cast<std::uint32_t>(std::time(nullptr));
    record.veltaTime = le::U32(frame.data() + InmFrame::VeltaTime);
    record.decoded = true;
    record.onSideway = false;
}

// A tilt or inclination times 100, in double precision, narrowed back to float within its range.
float Hundredfold(float raw)
{
    // NaN fails both comparisons and comes out as NaN, so the check after it still stores the
    // default. An infinity becomes FLT_MAX with its sign, which the check then cuts to 50 or -50
    // and flags. The bounds also keep the narrowing cast within what a float can hold.
    const double product = static_cast<double>(raw) * 100.0;
    if (product > FLT_MAX)
        return FLT_MAX;
    if (product < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(product);
}

// Gauge, tilts, inclinations and wear; bits are the channels' corrupt bits in the given word.
struct VPprBits
{
    // Both constants below are filled by position, so reordering these members would silently give
    // channels each other's bits.
    std::uint32_t width, nakLeft, nakRight, podLeft, podRight, wearLeft, wearRight;
    std::uint32_t wearIntLeft, wearIntRight, wearExtLeft, wearExtRight;
};

// One shared bit: when it is set, all channels of the block are flagged together.
constexpr VPprBits MaskPprBits = {PprBit, PprBit, PprBit, PprBit, PprBit, PprBit,
                                  PprBit, PprBit, PprBit, PprBit, PprBit};
// Bits 0x4 and 0x8 are skipped because they belong to the vertical wear, tested in
// DecodePprVerticalWearV7.
constexpr VPprBits CorrPprBits = {0x1, 0x2, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000};

// `present` says only that a block was decoded; it is set even if each channel ends up flagged.
// The limits of tilts and inclinations apply after the multiplication: a raw 0.25 is checked as 25
// and accepted, a raw 0.75 becomes 75 and is stored as 50, flagged. NaN gives 5 here, but 0 for
// wear.
void DecodePprMain(VPprFrameSlots& ppr, const VPprBlock& block, std::uint32_t mask, const VPprBits& bits)
{
    ppr.present = true;
    auto& slot = ppr.slots;
    SetCheckedValueSoft(slot[PprWidth], block.width, 1450, 1505, 1520, 1555, 1580, mask, bits.width);
    SetCheckedValue(slot[PprNakLeft], Hundredfold(block.nakLeft), -50, 50, 5, mask, bits.nakLeft);
    SetCheckedValue(slot[PprNakRight], Hundredfold(block.nakRight), -50, 50, 5, mask, bits.nakRight);
    SetCheckedValue(slot[PprPodLeft], Hundredfold(block.podLeft), -50, 50, 5, mask, bits.podLeft);
    SetCheckedValue(slot[PprPodRight], Hundredfold(block.podRight), -50, 50, 5, mask, bits.podRight);
    SetCheckedValue(slot[PprIznLeft], block.wearLeft, -10, 200, 0, mask, bits.wearLeft);
    SetCheckedValue(slot[PprIznRight], block.wearRight, -10, 200, 0, mask, bits.wearRight);
}

// Adds the four face-wear slots to what DecodePprMain filled. Versions below 4 do not get here, so
// their slots keep the initial state.
void DecodePprFaces(VPprFrameSlots& ppr, const VPprBlock& block, std::uint32_t mask, const VPprBits& bits)
{
    auto& slot = ppr.slots;
    SetCheckedValue(slot[PprIznIntLeft], block.wearIntLeft, -10, 200, 0, mask, bits.wearIntLeft);
    SetCheckedValue(slot[PprIznIntRight], block.wearIntRight, -10, 200, 0, mask, bits.wearIntRight);
    SetCheckedValue(slot[PprIznExtLeft], block.wearExtLeft, -10, 200, 0, mask, bits.wearExtLeft);
    SetCheckedValue(slot[PprIznExtRight], block.wearExtRight, -10, 200, 0, mask, bits.wearExtRight);
}

// Below version 5 neither branch runs and the two fields keep their initial state, which lets the
// PPR-only decoder call this for any version.
void DecodeVerticalWear(Record& record, VMeasurementFrame frame, int version)
{
    const float left = F32(frame, InmFrame::WearVertLeft);
    const float right = F32(frame, InmFrame::WearVertRight);
    if (version >= 7)
        DecodePprVerticalWearV7(record, left, right, CorrPpr(frame));
    else if (version >= 5)
        DecodePprVerticalWear(record, left, right);
}

// The checked store of a float or a double channel.
template <class Checker, class Value>
void SetChecked(Checker& checked, Value raw, Value min, Value max, Value nanDefault, std::uint32_t mask,
                std::uint32_t bit)
{
    // NaN has to be tested first: it is neither below min nor above max, so it would otherwise
    // fall to the last branch and be stored as a value in range. A replaced value is flagged
    // whatever the mask says.
    if (std::isnan(raw))
        checked.Check(nanDefault, true);
    else if (raw < min)
        checked.Check(min, true);
    else if (raw > max)
        checked.Check(max, true);
    else
        checked.Check(raw, Flagged(mask, bit));
}

} // namespace

void SetCheckedValue(VConstValueChecker& checked, float raw, float min, float max, float nanDefault,
                     std::uint32_t mask, std::uint32_t bit)
{
    SetChecked(checked, raw, min, max, nanDefault, mask, bit);
}

void SetCheckedDouble(VConstDoubleChecker& checked, double raw, double min, double max, double nanDefault,
                      std::uint32_t mask, std::uint32_t bit)
{
    SetChecked(checked, raw, min, max, nanDefault, mask, bit);
}

void SetCheckedValueSoft(VConstValueChecker& checked, float raw, float hardMin, float softMin, float nanDefault,
                         float softMax, float hardMax, std::uint32_t mask, std::uint32_t bit)
{
    // The hard bounds come before the soft band; in the opposite order a gauge of 1700 would be
    // kept as 1700 instead of being cut to 1580.
    if (std::isnan(raw))
        checked.Check(nanDefault, true);
    else if (raw < hardMin)
        checked.Check(hardMin, true);
    else if (raw > hardMax)
        checked.Check(hardMax, true);
    else if (raw > softMax || raw < softMin)
        checked.Check(raw, true);
    else
        checked.Check(raw, Flagged(mask, bit));
}

void DecodePprBlockV1(VPprFrameSlots& ppr, const VPprBlock& block, std::uint32_t mask)
{
    DecodePprMain(ppr, block, mask, MaskPprBits);
}

void DecodePprBlockV4(VPprFrameSlots& ppr, const VPprBlock& block, std::uint32_t mask)
{
    DecodePprMain(ppr, block, mask, MaskPprBits);
    DecodePprFaces(ppr, block, mask, MaskPprBits);
}

// The 16-bit word widens to the 32-bit mask parameter with its bits in place, so the same two
// helpers serve both sources of flags.
void DecodePprBlockV7(VPprFrameSlots& ppr, const VPprBlock& block, std::uint16_t corrPpr)
{
    DecodePprMain(ppr, block, corrPpr, CorrPprBits);
    DecodePprFaces(ppr, block, corrPpr, CorrPprBits);
}

// With mask and bit 0 only the limits decide: 20 is accepted, 45 is kept but flagged, 120 becomes
// 100 and is flagged.
void DecodePprVerticalWear(VKespImportedParameter& record, float left, float right)
{
    SetCheckedValueSoft(record.pprIznVertLeft, left, -100, -5, 0, 30, 100, 0, 0);
    SetCheckedValueSoft(record.pprIznVertRight, right, -100, -5, 0, 30, 100, 0, 0);
}

void DecodePprVerticalWearV7(VKespImportedParameter& record, float left, float right, std::uint16_t corrPpr)
{
    SetCheckedValueSoft(record.pprIznVertLeft, left, -100, -5, 0, 30, 100, corrPpr, 0x4);
    SetCheckedValueSoft(record.pprIznVertRight, right, -100, -5, 0, 30, 100, corrPpr, 0x8);
}

void DecodeMeasurementFrameFields(VKespImportedParameter& record, VMeasurementFrame frame)
{
    // Must stay first: the table loop needs the corrupt mask, and the version tests below need the
    // version.
    DecodeHead(record, frame);
    for (const VChannel& channel : FULL_CHANNELS)
        CheckChannel(record, frame, channel);
    DecodeGps(record, frame);
    for (VConstValueChecker Record::*gap : GAP_CHANNELS)
    {
        VConstValueChecker& checked = record.*gap;
        // Rounding follows the check, so the bounds see the raw value and the flag is not changed.
        // Halves go up: 2.5 becomes 3 and 0.4 becomes 0, while zero and negative gaps, such as the
        // -1 stored for NaN, stay as they are.
        if (checked.value > 0)
            checked.value = std::floor(checked.value + 0.5f);
    }

    const int version = record.version;
    record.computedDpp = ComputedDpp(record.wayPassed, F32(frame, InmFrame::WayStep));
    if (version >= 4)
        DecodeRideTime(record, frame);
    DecodePprBlock(record, frame, record.corruptMask);
    if (version >= 4)
    {
        DecodeVerticalWear(record, frame, version);
        if (version >= 5)
            DecodePprIntegers(record, frame);
        if (version >= 6)
            StoreAsIs(record, frame, SHORT_IRREGULARITIES);
        // From version 4 to 7 the frame is not asked for rail lengths and -1 is stored instead,
        // unflagged; below 4 the fields are not written at all.
        const bool railLengths = version >= 8;
        StoreAsIs(record.railLenLeft, railLengths ? F32(frame, InmFrame::RailLenLeft) : -1.0f);
        StoreAsIs(record.railLenRight, railLengths ? F32(frame, InmFrame::RailLenRight) : -1.0f);
        if (version >= 9)
        {
            StoreAsIs(record, frame, AXLE_BOX_ACCELERATIONS);
            record.raSysCoord = RaSysCoord(frame, record.speed);
        }
        StoreAsIs(record.rkvLeft, F32(frame, InmFrame::RkvLeft));
        StoreAsIs(record.rkvRight, F32(frame, InmFrame::RkvRight));
        // The sign is turned for these two channels, unlike rkvLeft and rkvRight just above.
        StoreAsIs(record.bkLeft, -F32(frame, InmFrame::BkLeft));
        StoreAsIs(record.bkRight, -F32(frame, InmFrame::BkRight));
    }
    record.rfid = le::U32(frame.data() + InmFrame::Rfid);
    DecodeTail(record, frame);
}

void DecodeMeasurementFrameFieldsShort(VKespImportedParameter& record, VMeasurementFrame frame)
{
    DecodeHead(record, frame);
    // Must come before the PPR block is decoded with this mask. Bit 0x8000 is not among the added
    // bits, so below version 7 the PPR channels are still judged by what the frame says.
    record.corruptMask |= MainSystemBits;
    // Clears the buttons outside the constant in the record itself, so later readers do not see
    // them as pressed.
    record.buttons &= PprOnlyButtons;
    record.computedDpp = ComputedDpp(record.wayPassed, F32(frame, InmFrame::WayStep));
    DecodeGps(record, frame);

    const int version = record.version;
    if (version >= 4)
        DecodeRideTime(record, frame);
    // The mask handed over already contains the added main-system bits, which do not touch the PPR
    // result.
    DecodePprBlock(record, frame, record.corruptMask);
    DecodeVerticalWear(record, frame, version);
    if (version >= 7)
        record.raSysCoord = RaSysCoord(frame, record.speed);
    if (version >= 5)
        DecodePprIntegers(record, frame);
    if (version >= 6)
        StoreAsIs(record, frame, SHORT_IRREGULARITIES);
    // Runs last, so `decoded` is raised only after the other fields have been filled.
    DecodeTail(record, frame);
}

VKespImportedParameter DecodeMeasurementFrame(VMeasurementFrame frame)
{
    VKespImportedParameter record;
    // Zero and negative settings both choose the full decoder.
    if (PPR_ONLY::Instance().GetValue() > 0)
        DecodeMeasurementFrameFieldsShort(record, frame);
    else
        DecodeMeasurementFrameFields(record, frame);
    return record;
}

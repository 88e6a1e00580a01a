/*
 * Turns one frame record into the points of its channels: level, pits, rich, gauge width,
 * curvature, wear, gaps, temperature and others. An extraction usually takes the thread's snapshot
 * of the detection options once and passes it down. The helpers choose a slot by source option,
 * side and gate and give a reading, a value with a corrupt flag, to which FixedPoint adds the
 * coordinate, codes, position and time of the frame. A closed gate does not stop an extraction: it
 * yields a fall-back value marked corrupt, so callers must look at the flag before the value. Some
 * channels also need the ride's VSituation, for zero lines, plan signs and the wear correction.
 */
#include "calclib/situation/VFrameExtractors.h"

#include <algorithm>
#include <array>
#include <ctime>

#include <boost/format.hpp>

#include "baselib/settings/HashWideStringFnv1a.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VOptionReading.h"
#include "calclib/situation/VSituation.h"

namespace
{
// Curvature from the mean of the two rich values, and the reverse.
constexpr double CURV_FROM_RICH = 1.4017381553125878;
// The two factors are reciprocals, 1 / 0.7134 = 1.40173..., so they have to change together, or a
// value converted one way and back would drift.
constexpr double RICH_FROM_CURV = 0.7134;
// Seconds in a week, 7 * 86400: GPS time of week starts again from zero after this many.
constexpr double GPS_WEEK = 604800.0;

// The option keys and texts the extractors compare, hashed once.
enum VOptionKey : std::size_t
{
    // The position of an enumerator is its index into KEY_TEXTS, KEY_HASHES and, for the keys
    // before VALUE_STANDARD, valueHash. A new option key therefore goes before VALUE_STANDARD,
    // with its text at the same place in the table.
    USE_LEVEL,
    USE_PIT_LEFT,
    USE_PIT_RIGHT,
    USE_RICH_LEFT,
    USE_RICH_RIGHT,
    USE_CURV,
    USE_WIDTH,
    USE_WIDTH_FRONT,
    USE_WIDTH_BACK,
    USE_WIDTH_PPR,
    USE_CANTING_LEFT_PPR,
    USE_CANTING_RIGHT_PPR,
    USE_NPK_LEFT_PPR,
    USE_NPK_RIGHT_PPR,
    USE_WEAR_LEFT,
    USE_WEAR_RIGHT,
    USE_WEAR_LEFT_PPR,
    USE_WEAR_RIGHT_PPR,
    USE_WEAR_INT_LEFT_PPR,
    USE_WEAR_INT_RIGHT_PPR,
    USE_ZAZOR_LEFT,
    USE_ZAZOR_RIGHT,
    USE_ZAZOR_LEFT_PPR,
    USE_ZAZOR_RIGHT_PPR,
    USE_ZAZOR_LEFT_RA,
    USE_ZAZOR_RIGHT_RA,
    USE_TEMP_LEFT,
    USE_TEMP_RIGHT,
    USE_PPR_TEMP_LEFT,
    USE_PPR_TEMP_RIGHT,
    USE_RA_TEMP_LEFT,
    USE_RA_TEMP_RIGHT,
    USE_P50_CORRECTION,
    DIFF_WIDTH_USE_PPR,
    WIDTH_SOURCE,
    WEAR_SOURCE,
    ZAZOR_SOURCE,
    TEMPERATURE_SOURCE,
    DATE_TIME_SOURCE,
    // Option values.
    VALUE_STANDARD,
    VALUE_PPR,
    VALUE_PPR_WORKING_FACE,
    VALUE_RADIOAVIONIKA,
    VALUE_FRONT,
    VALUE_BACK,
    VALUE_AUTO,
    VALUE_SYSTEM_TIME,
    VALUE_MEASURING_TIME,
    VALUE_GPS_TIME,
    // Has to stay last, as it sizes both tables.
    KEY_COUNT
};

// Matched to VOptionKey by position alone: two swapped texts still compile, and the extractors
// would then read the wrong option.
constexpr const wchar_t* KEY_TEXTS[KEY_COUNT] = {
    L"USE_LEVEL",
    L"USE_PIT_LEFT",
    L"USE_PIT_RIGHT",
    L"USE_RICH_LEFT",
    L"USE_RICH_RIGHT",
    L"USE_CURV",
    L"USE_WIDTH",
    L"USE_WIDTH_FRONT",
    L"USE_WIDTH_BACK",
    L"USE_WIDTH_PPR",
    L"USE_CANTING_LEFT_PPR",
    L"USE_CANTING_RIGHT_PPR",
    L"USE_NPK_LEFT_PPR",
    L"USE_NPK_RIGHT_PPR",
    L"USE_WEAR_LEFT",
    L"USE_WEAR_RIGHT",
    L"USE_WEAR_LEFT_PPR",
    L"USE_WEAR_RIGHT_PPR",
    L"USE_WEAR_INT_LEFT_PPR",
    L"USE_WEAR_INT_RIGHT_PPR",
    L"USE_ZAZOR_LEFT",
    L"USE_ZAZOR_RIGHT",
    L"USE_ZAZOR_LEFT_PPR",
    L"USE_ZAZOR_RIGHT_PPR",
    L"USE_ZAZOR_LEFT_RA",
    L"USE_ZAZOR_RIGHT_RA",
    L"USE_TEMP_LEFT",
    L"USE_TEMP_RIGHT",
    L"USE_PPR_TEMP_LEFT",
    L"USE_PPR_TEMP_RIGHT",
    L"USE_RA_TEMP_LEFT",
    L"USE_RA_TEMP_RIGHT",
    L"USE_P50_CORRECTION",
    L"DIFF_WIDTH_USE_PPR",
    L"WIDTH_SOURCE",
    L"WEAR_SOURCE",
    L"ZAZOR_SOURCE",
    L"TEMPERATURE_SOURCE",
    L"DATE_TIME_SOURCE",
    L"стандарт",
    L"ППР",
    L"ППР по рабочей грани",
    L"Радиоавионика",
    L"спереди",
    L"сзади",
    L"авто",
    L"системное время",
    L"системное время ПЭВМ-1",
    L"время GPS",
};

// Filled at compile time, so an option test during extraction is a comparison of two integers and
// not of strings.
constexpr std::array<std::uint64_t, KEY_COUNT> KEY_HASHES = []
{
    std::array<std::uint64_t, KEY_COUNT> result{};
    for (std::size_t i = 0; i < KEY_COUNT; ++i)
        result[i] = HashWideStringFnv1a(KEY_TEXTS[i]);
    return result;
}();

constexpr std::uint64_t Hash(VOptionKey key)
{
    return KEY_HASHES[key];
}

// The frame time source by DATE_TIME_SOURCE; any other value takes the ride's start.
enum class VTimeSource
{
    BASE,
    SYSTEM,
    MEASURING,
    GPS,
    AUTO
};

// The detection options the extractors read: the value hash of every option key before VALUE_STANDARD but the
// calculation option DIFF_WIDTH_USE_PPR, taken from the set anew whenever an option has changed, and the
// frame time source that DATE_TIME_SOURCE names.
struct VExtractOptions
{
    // Indexed directly by VOptionKey. The entry of DIFF_WIDTH_USE_PPR stays 0 and must not be read
    // through DetectVar or Gate; DiffWidthUsesPpr answers for that key.
    std::array<std::uint64_t, VALUE_STANDARD> valueHash{};
    VTimeSource timeSource = VTimeSource::BASE;
};

bool ValueIs(std::uint64_t valueHash, VOptionKey value)
{
    return valueHash == Hash(value);
}

// Settled once per reading of the options, so that FrameTime can switch on an enum for each point
// instead of comparing hashes.
VTimeSource TimeSourceOf(std::uint64_t valueHash)
{
    if (ValueIs(valueHash, VALUE_SYSTEM_TIME))
        return VTimeSource::SYSTEM;
    if (ValueIs(valueHash, VALUE_MEASURING_TIME))
        return VTimeSource::MEASURING;
    if (ValueIs(valueHash, VALUE_GPS_TIME))
        return VTimeSource::GPS;
    if (ValueIs(valueHash, VALUE_AUTO))
        return VTimeSource::AUTO;
    return VTimeSource::BASE;
}

// Out of line, so that the test of the change count stays inside every extraction.
[[gnu::noinline]] VExtractOptions ReadExtractOptions()
{
    const VDetectOptions& o = VDetectOptions::CheckInitialized(VDetectOptions::Instance());
    VExtractOptions result;
    // The bound relies on the enum order: everything below VALUE_STANDARD is an option key,
    // everything from it on is a value text that no option set knows as a key.
    for (std::size_t key = 0; key < VALUE_STANDARD; ++key)
        if (key != DIFF_WIDTH_USE_PPR)
            result.valueHash[key] = o.GetVarByHash(Hash(static_cast<VOptionKey>(key))).GetValueHash();
    // Has to follow the loop, which fills the DATE_TIME_SOURCE entry that this reads.
    result.timeSource = TimeSourceOf(result.valueHash[DATE_TIME_SOURCE]);
    return result;
}

// The snapshot is thread local, so threads extract side by side without sharing it. An extraction
// takes the reference once and hands it to its helpers, which keeps all gates and sources of one
// point on the same set of options. The reference belongs to the calling thread and should not be
// passed to another.
const VExtractOptions& Options()
{
    thread_local VOptionReading<VExtractOptions> reading;
    return reading.Get(ReadExtractOptions);
}

// Kept apart from Options() because this key lives in the calculation options, a different set
// with its own instance.
bool DiffWidthUsesPpr()
{
    thread_local VOptionReading<bool> reading;
    return reading.Get(
        []
        {
            const VCalcOptions& calc = VCalcOptions::CheckInitialized(VCalcOptions::Instance());
            return calc.GetVarByHash(Hash(DIFF_WIDTH_USE_PPR)).IsYes();
        });
}

std::uint64_t DetectVar(const VExtractOptions& o, VOptionKey key)
{
    return o.valueHash[key];
}

// A gate is open only when the hash of the option's value equals that of "Да"; any other value
// closes it.
bool Gate(const VExtractOptions& o, VOptionKey key)
{
    constexpr std::uint64_t yes = HashWideStringFnv1a(L"Да");
    return DetectVar(o, key) == yes;
}

std::uint32_t Now()
{
    return static_cast<std::uint32_t>(std::time(nullptr));
}

// Both ends count as inside: a time equal to the ride's start or to the present moment passes.
bool InRange(std::uint32_t t, std::uint32_t base, std::uint32_t now)
{
    return t >= base && t <= now;
}

// Reads the situation for the first GPS time of the ride, so FrameTime tests IsInitialised before
// each call.
std::uint32_t GpsTimeOf(const VKespParameter& frame)
{
    return GpsDerivedTime(frame.baseTime, frame.GpsSlot(PRM_GPS_TIME).value, VSituation::Instance().GetFirstGpsTime());
}

std::uint32_t FrameTime(const VExtractOptions& o, const VKespParameter& frame)
{
    switch (o.timeSource)
    {
    case VTimeSource::SYSTEM:
        return frame.systemTime;
    case VTimeSource::MEASURING:
        return frame.measuringTime;
    case VTimeSource::GPS:
        // The GPS time is an offset from the ride's first GPS time; without a situation there is
        // nothing to measure from, and the start of the ride is used.
        return VSituation::IsInitialised() ? GpsTimeOf(frame) : frame.baseTime;
    case VTimeSource::AUTO:
    {
        // Taken once, so that both clocks are tested against the same upper limit.
        const std::uint32_t now = Now();
        // The automatic choice goes by order: the measuring time if it lies between the ride's
        // start and now, then the GPS time if gpsState is -1, then the system time under the same
        // range test. With a start of 1000 and now at 5000, a measuring time of 900 is passed over
        // and a system time of 1200 can be taken.
        if (InRange(frame.measuringTime, frame.baseTime, now))
            return frame.measuringTime;
        if (frame.gpsState == -1 && VSituation::IsInitialised())
            return GpsTimeOf(frame);
        if (InRange(frame.systemTime, frame.baseTime, now))
            return frame.systemTime;
        // No clock fitted, so the start of the ride below is the answer.
        break;
    }
    case VTimeSource::BASE:
        break;
    }
    return frame.baseTime;
}

// Every point takes these slots: they are read in place, in the order of their groups in the frame (GPS time,
// latitude, longitude, altitude; PPR odometer, file code, frame code), not looked up by code. The point is
// made with every field given at once.
[[gnu::always_inline]] inline VPoint FixedPoint(const VExtractOptions& o, const VKespParameter& frame, double value,
                                                bool corrupt)
{
    // Designated initialisers must keep the order in which VPoint declares its fields. Slot 0 of
    // both groups is skipped: the odometer is not carried by a point, and the GPS time enters only
    // through FrameTime, which may choose another clock.
    return VPoint{.coord = frame.absCoord,
                  .value = value,
                  .corrupt = static_cast<std::uint8_t>(corrupt ? 1 : 0),
                  .sideway = frame.sideway,
                  .dpp = static_cast<std::int32_t>(frame.dpp),
                  .ppr_kadr_code = frame.pprCodes[2].value,
                  .ppr_file_code = frame.pprCodes[1].value,
                  .latitude = frame.gps[1].value,
                  .longitude = frame.gps[2].value,
                  .altitude = frame.gps[3].value,
                  .time = static_cast<double>(FrameTime(o, frame))};
}

// A point with value 0 that is not corrupt, meant as the common ground for PointOn when several
// channels are taken from one frame.
VPoint BasePoint(const VExtractOptions& o, const VKespParameter& frame)
{
    return FixedPoint(o, frame, 0, false);
}

// The value and corrupt flag of an extraction, before the point's common fields are added.
struct VReading
{
    double value = 0;
    bool corrupt = false;
};

VPoint ReadingPoint(const VExtractOptions& o, const VKespParameter& frame, VReading reading)
{
    return FixedPoint(o, frame, reading.value, reading.corrupt);
}

// The point of a reading on common fields already taken from the frame.
VPoint PointOn(const VPoint& base, VReading reading)
{
    // Copying the base spares working out the frame time again for each channel, and gives all
    // channels of the frame the same time even if the clock moves on meanwhile.
    VPoint point = base;
    point.value = reading.value;
    point.corrupt = reading.corrupt ? 1 : 0;
    return point;
}

// A slot behind a gate; a closed gate gives the fall-back value, corrupt.
VReading SlotReading(const VConstValueChecker& slot, bool gate, double fallback = 0)
{
    // An open gate passes the slot on as it is, a corrupt value included; the fall-back replaces
    // the value only when the gate is closed.
    if (gate)
        return {slot.value, slot.corrupt != 0};
    return {fallback, true};
}

VPoint SlotPoint(const VExtractOptions& o, const VKespParameter& frame, const VConstValueChecker& slot, bool gate,
                 double fallback = 0)
{
    return ReadingPoint(o, frame, SlotReading(slot, gate, fallback));
}

[[gnu::always_inline]] inline VReading SideReading(const VExtractOptions& o, const VKespParameter& frame,
                                                   std::int32_t side, std::int32_t left, VOptionKey leftGate,
                                                   std::int32_t right, VOptionKey rightGate, double fallback = 0)
{
    // Negative means the left rail and positive the right. Side 0 names no rail here and gives the
    // corrupt fall-back, so callers for which 0 has a meaning, such as RichReading, must deal with
    // it first.
    if (side == 0)
        return {fallback, true};
    return side < 0 ? SlotReading(frame.Slot(left), Gate(o, leftGate), fallback)
                    : SlotReading(frame.Slot(right), Gate(o, rightGate), fallback);
}

VPoint SidePoint(const VExtractOptions& o, const VKespParameter& frame, std::int32_t side, std::int32_t left,
                 VOptionKey leftGate, std::int32_t right, VOptionKey rightGate, double fallback = 0)
{
    return ReadingPoint(o, frame, SideReading(o, frame, side, left, leftGate, right, rightGate, fallback));
}

VReading PitReading(const VExtractOptions& o, const VKespParameter& frame, std::int32_t side)
{
    return SideReading(o, frame, side, PRM_PIT_LEFT, USE_PIT_LEFT, PRM_PIT_RIGHT, USE_PIT_RIGHT);
}

VReading LevelReading(const VExtractOptions& o, const VKespParameter& frame)
{
    return SlotReading(frame.Slot(PRM_LEVEL), Gate(o, USE_LEVEL));
}

// For a side this is that rail's slot. For side 0 it is the mean of the rails that are usable,
// meaning gate open and slot not corrupt: 10 and 14 give 12, while 10 with a corrupt right rail
// gives 10, still valid.
VReading RichReading(const VExtractOptions& o, const VKespParameter& frame, std::int32_t side)
{
    if (side != 0)
        return SideReading(o, frame, side, PRM_RICH_LEFT, USE_RICH_LEFT, PRM_RICH_RIGHT, USE_RICH_RIGHT);
    double sum = 0;
    int count = 0;
    for (const auto& [code, gate] :
         {std::pair{PRM_RICH_LEFT, USE_RICH_LEFT}, std::pair{PRM_RICH_RIGHT, USE_RICH_RIGHT}})
    {
        const VConstValueChecker& slot = frame.Slot(code);
        if (Gate(o, gate) && !slot.corrupt)
        {
            sum += slot.value;
            ++count;
        }
    }
    // With no usable rail the count is 0; this test keeps the division from running and marks the
    // reading corrupt.
    return count == 0 ? VReading{0, true} : VReading{sum / count, false};
}

// The smallest width among the channels that are open and not corrupt. With 1524 standard, a
// corrupt front, 1521 back and a closed PPR gate the result is 1521; with no usable channel it is
// 0 and corrupt.
VReading WidthMinReading(const VExtractOptions& o, const VKespParameter& frame)
{
    bool found = false;
    float smallest = 0;
    for (const auto& [code, gate] :
         {std::pair{PRM_WIDTH, USE_WIDTH}, std::pair{PRM_WIDTH_FRONT, USE_WIDTH_FRONT},
          std::pair{PRM_WIDTH_BACK, USE_WIDTH_BACK}, std::pair{PRM_PPR_WIDTH, USE_WIDTH_PPR}})
    {
        const VConstValueChecker& slot = frame.Slot(code);
        // The found flag lets the first usable width in whatever its size; compared with the
        // initial 0 alone, no positive width would ever be taken.
        if (Gate(o, gate) && !slot.corrupt && (!found || slot.value < smallest))
        {
            smallest = slot.value;
            found = true;
        }
    }
    return {smallest, !found};
}

VReading WidthReading(const VExtractOptions& o, const VKespParameter& frame)
{
    const std::uint64_t source = DetectVar(o, WIDTH_SOURCE);
    // Lambdas, because the front and back readings are each wanted by two sources; neither slot
    // nor gate is touched until a source asks for it.
    const auto front = [&] { return SlotReading(frame.Slot(PRM_WIDTH_FRONT), Gate(o, USE_WIDTH_FRONT)); };
    const auto back = [&] { return SlotReading(frame.Slot(PRM_WIDTH_BACK), Gate(o, USE_WIDTH_BACK)); };
    if (ValueIs(source, VALUE_STANDARD))
        return SlotReading(frame.Slot(PRM_WIDTH), Gate(o, USE_WIDTH));
    if (ValueIs(source, VALUE_PPR))
        return SlotReading(frame.Slot(PRM_PPR_WIDTH), Gate(o, USE_WIDTH_PPR));
    if (ValueIs(source, VALUE_FRONT))
        return front();
    if (ValueIs(source, VALUE_BACK))
        return back();
    // An orientation above 0 takes the back channel, 0 or less the front one. GetWidthSourceText
    // repeats this rule for display, so the two must change together.
    if (ValueIs(source, VALUE_AUTO))
        return frame.carOrientation > 0 ? back() : front();
    // A source text that matches none of the above selects the minimum of the usable channels
    // rather than a corrupt reading.
    return WidthMinReading(o, frame);
}

// Curvature, else the mean of the two rich values scaled to curvature.
VPoint CurvWithRichFallback(const VExtractOptions& o, const VKespParameter& frame, const VConstValueChecker& curv,
                            const VConstValueChecker& richLeft, const VConstValueChecker& richRight)
{
    // A corrupt curvature falls through to the rich values just as a closed gate does.
    if (Gate(o, USE_CURV) && !curv.corrupt)
        return FixedPoint(o, frame, curv.value, false);
    // Both gates must be open here, unlike side 0 of RichReading, which makes do with one rail.
    // One corrupt rail marks the whole mean corrupt, although the value is still computed from
    // both.
    if (Gate(o, USE_RICH_LEFT) && Gate(o, USE_RICH_RIGHT))
    {
        // Rich values of 100 and 120 give a mean of 110, which scales to a curvature of about
        // 154.19.
        const float mean = (richLeft.value + richRight.value) * 0.5f;
        return FixedPoint(o, frame, mean * CURV_FROM_RICH, richLeft.corrupt || richRight.corrupt);
    }
    return FixedPoint(o, frame, 0, true);
}

// The side picks a weight and not a rail: there is a single level channel, and side 0 takes the
// common weight.
double LevelWeight(const VKespParameter& frame, std::int32_t side)
{
    if (side < 0)
        return frame.levelWeightLeft;
    if (side > 0)
        return frame.levelWeightRight;
    return frame.levelWeight;
}

// The set index is 0 for ExtractLevelPoint, 1 for the B variant and 2 for the A variant, so the
// letters run against the index.
VPoint MeanLevelPoint(const VExtractOptions& o, const VKespParameter& frame, std::size_t set)
{
    return SlotPoint(o, frame, frame.means[set].level, Gate(o, USE_LEVEL));
}

// The wear of a rail pair with its gates; side 0 follows the curve sign.
VPoint WearPoint(const VExtractOptions& o, const VKespParameter& frame, std::int32_t side, bool ppr, std::int32_t left,
                 VOptionKey leftGate, std::int32_t right, VOptionKey rightGate, const VZeroLine* plan)
{
    // Asked for every point of a kilometre's wear: the situation is read without the lookup's lock.
    const double correction =
        VSituation::IsInitialised() ? VSituation::CheckedInstance().GetP50Correction(frame.absCoord) : 0.0;
    // From here on a negative rail is the left one and a positive rail the right one, as with
    // side; for side 0 the curve decides below.
    std::int32_t rail = side;
    if (side == 0)
    {
        // The frame's own curve sign is the first choice. Only PPR wear with the curvature gate
        // closed turns to the plan: the zero line handed in if there is one, otherwise the one of
        // the situation, which must then exist.
        std::int32_t sign = frame.curveSign;
        if (ppr && !Gate(o, USE_CURV))
            sign = plan ? plan->GetSide(frame.absCoord) : VSituation::CheckedInstance().GetPlanSide(frame.absCoord);
        // The sign is the reverse of the rail: sign 1 reads the left rail, sign -1 the right. Any
        // other sign means no curve at this coordinate, which is a valid wear of 0 and not a
        // corrupt one.
        if (sign == 1)
            rail = -1;
        else if (sign == -1)
            rail = 1;
        else
            return FixedPoint(o, frame, 0, false);
    }
    // Tested only after the rail is known, since each rail has its own gate.
    const bool gate = rail < 0 ? Gate(o, leftGate) : Gate(o, rightGate);
    if (!gate)
        return FixedPoint(o, frame, 0, true);
    const VConstValueChecker& slot = frame.Slot(rail < 0 ? left : right);
    // The correction comes off the slot and the result is held at 0 or above: 5.0 with a
    // correction of 1.5 gives 3.5, while 1.0 gives 0 instead of -0.5. The slot's corrupt flag is
    // kept either way.
    const double value = slot.value - correction;
    return FixedPoint(o, frame, value > 0 ? value : 0.0, slot.corrupt);
}

// Shared by the PPR branch of VWearExtractor::Extract, by ExtractPpr and by
// ExtractExtraGraphPoint, so that all three use the same slots and gates.
VPoint PprWearPoint(const VExtractOptions& o, const VKespParameter& frame, std::int32_t side, const VZeroLine* plan)
{
    return WearPoint(o, frame, side, true, PRM_PPR_IZN_LEFT, USE_WEAR_LEFT_PPR, PRM_PPR_IZN_RIGHT, USE_WEAR_RIGHT_PPR,
                     plan);
}

// The fall-back is -1 instead of 0, which keeps a closed gate, side 0 or an unknown source apart
// from a slot that holds 0.
VReading ZazorReading(const VExtractOptions& o, const VKespParameter& frame, std::int32_t side)
{
    const std::uint64_t source = DetectVar(o, ZAZOR_SOURCE);
    if (ValueIs(source, VALUE_STANDARD))
        return SideReading(o, frame, side, PRM_ZAZOR_LEFT, USE_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, USE_ZAZOR_RIGHT, -1);
    if (ValueIs(source, VALUE_PPR))
        return SideReading(o, frame, side, PRM_PPR_ZAZOR_LEFT, USE_ZAZOR_LEFT_PPR, PRM_PPR_ZAZOR_RIGHT,
                           USE_ZAZOR_RIGHT_PPR, -1);
    if (ValueIs(source, VALUE_RADIOAVIONIKA))
        return SideReading(o, frame, side, PRM_RA_ZAZOR_LEFT, USE_ZAZOR_LEFT_RA, PRM_RA_ZAZOR_RIGHT, USE_ZAZOR_RIGHT_RA,
                           -1);
    return {-1, true};
}

// The fall-back is 0, which may also be a real temperature, so only the corrupt flag tells that a
// value is absent.
VReading TemperatureReading(const VExtractOptions& o, const VKespParameter& frame, std::int32_t side)
{
    const std::uint64_t source = DetectVar(o, TEMPERATURE_SOURCE);
    if (ValueIs(source, VALUE_STANDARD))
        return SideReading(o, frame, side, PRM_TEMP_LEFT, USE_TEMP_LEFT, PRM_TEMP_RIGHT, USE_TEMP_RIGHT);
    if (ValueIs(source, VALUE_PPR))
        return SideReading(o, frame, side, PRM_PPR_TEMP_LEFT, USE_PPR_TEMP_LEFT, PRM_PPR_TEMP_RIGHT,
                           USE_PPR_TEMP_RIGHT);
    if (ValueIs(source, VALUE_RADIOAVIONIKA))
        return SideReading(o, frame, side, PRM_RA_TEMP_LEFT, USE_RA_TEMP_LEFT, PRM_RA_TEMP_RIGHT, USE_RA_TEMP_RIGHT);
    return {0, true};
}

VPoint ScaledCurvPoint(const VKespParameter& frame)
{
    // Curvature has no side, so a default extractor serves. A corrupt curvature is scaled as well
    // and keeps its flag.
    VPoint point = ExtractCurvPoint(VSideExtractor{}, frame);
    point.value *= RICH_FROM_CURV;
    return point;
}
} // namespace

// Moves the ride's start by the GPS seconds passed since the first GPS time. If the week turned
// over in between, with a first time of 604790 and a current one of 10, the difference of -604780
// becomes 20 after adding a week. Only one week is added, so the result holds for less than a week
// after the first time.
std::uint32_t GpsDerivedTime(std::uint32_t baseTime, double gpsTime, double firstGpsTime)
{
    double difference = gpsTime - firstGpsTime;
    if (gpsTime < firstGpsTime)
        difference += GPS_WEEK;
    // The sum is formed in double and the cast drops the fraction: 20.9 seconds after the start
    // counts as 20.
    return static_cast<std::uint32_t>(static_cast<double>(baseTime) + difference);
}

VPoint ExtractFramePointBase(const VKespParameter& frame)
{
    return BasePoint(Options(), frame);
}

VPoint VLevelExtractor::Extract(const VKespParameter& frame) const
{
    const VExtractOptions& o = Options();
    return ReadingPoint(o, frame, LevelReading(o, frame));
}

// Goes through the same reading as Extract, so the two agree on the flag, but builds no point and
// so skips the frame time. The other IsCorrupt methods work the same way.
bool VLevelExtractor::IsCorrupt(const VKespParameter& frame) const
{
    const VExtractOptions& o = Options();
    return LevelReading(o, frame).corrupt;
}

VPoint VPitExtractor::Extract(const VKespParameter& frame) const
{
    const VExtractOptions& o = Options();
    return ReadingPoint(o, frame, PitReading(o, frame, side));
}

bool VPitExtractor::IsCorrupt(const VKespParameter& frame) const
{
    const VExtractOptions& o = Options();
    return PitReading(o, frame, side).corrupt;
}

// Side 0 is allowed and gives the mean of the usable rails.
VPoint VRichExtractor::Extract(const VKespParameter& frame) const
{
    const VExtractOptions& o = Options();
    return ReadingPoint(o, frame, RichReading(o, frame, side));
}

bool VRichExtractor::IsCorrupt(const VKespParameter& frame) const
{
    const VExtractOptions& o = Options();
    return RichReading(o, frame, side).corrupt;
}

VPoint VWidthExtractor::Extract(const VKespParameter& frame) const
{
    const VExtractOptions& o = Options();
    return ReadingPoint(o, frame, WidthReading(o, frame));
}

bool VWidthExtractor::IsCorrupt(const VKespParameter& frame) const
{
    const VExtractOptions& o = Options();
    return WidthReading(o, frame).corrupt;
}

VPoint VCurvExtractor::Extract(const VKespParameter& frame) const
{
    const VExtractOptions& o = Options();
    // Mean set 0; ExtractCurvPointSet2 and ExtractCurvPointSet3 do the same with sets 1 and 2.
    const VKespMeanSet& set = frame.means[0];
    return CurvWithRichFallback(o, frame, set.curv, set.richLeft, set.richRight);
}

// The source option picks the slots and gates. Side 0 follows the curve in all three cases, but
// only the two PPR sources may take its sign from the plan.
VPoint VWearExtractor::Extract(const VKespParameter& frame) const
{
    const VExtractOptions& o = Options();
    const std::uint64_t source = DetectVar(o, WEAR_SOURCE);
    if (ValueIs(source, VALUE_PPR))
        return PprWearPoint(o, frame, side, plan);
    if (ValueIs(source, VALUE_PPR_WORKING_FACE))
        return WearPoint(o, frame, side, true, PRM_PPR_IZN_INT_LEFT, USE_WEAR_INT_LEFT_PPR, PRM_PPR_IZN_INT_RIGHT,
                         USE_WEAR_INT_RIGHT_PPR, plan);
    // Any source other than the two PPR ones means the standard wear slots.
    return WearPoint(o, frame, side, false, PRM_WEAR_LEFT, USE_WEAR_LEFT, PRM_WEAR_RIGHT, USE_WEAR_RIGHT, plan);
}

// Takes the PPR wear whatever WEAR_SOURCE says.
VPoint VWearExtractor::ExtractPpr(const VKespParameter& frame) const
{
    return PprWearPoint(Options(), frame, side, plan);
}

VPoint VZazorExtractor::Extract(const VKespParameter& frame) const
{
    const VExtractOptions& o = Options();
    return ReadingPoint(o, frame, ZazorReading(o, frame, side));
}

// This and the next three functions each read one fixed width channel behind its own gate and
// ignore WIDTH_SOURCE; VWidthExtractor is the one that follows it.
VPoint ExtractWidthStdPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return SlotPoint(o, frame, frame.Slot(PRM_WIDTH), Gate(o, USE_WIDTH));
}

VPoint ExtractWidthFrontPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return SlotPoint(o, frame, frame.Slot(PRM_WIDTH_FRONT), Gate(o, USE_WIDTH_FRONT));
}

VPoint ExtractWidthBackPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return SlotPoint(o, frame, frame.Slot(PRM_WIDTH_BACK), Gate(o, USE_WIDTH_BACK));
}

VPoint ExtractWidthPprPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return SlotPoint(o, frame, frame.Slot(PRM_PPR_WIDTH), Gate(o, USE_WIDTH_PPR));
}

VPoint ExtractWidthMinPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return ReadingPoint(o, frame, WidthMinReading(o, frame));
}

// The spread between the largest and smallest mean width of the usable channels, valid only with
// three or more of them. Means of 1520, 1523 and 1521 give 3. Without the PPR channel all three
// others must be usable; with it, any three of the four will do.
VPoint ExtractDiffWidthPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    const bool usePpr = DiffWidthUsesPpr();
    // Holds one value for each gather call below; another channel needs a larger array, because
    // gather does not check the index.
    std::array<double, 4> values{};
    std::size_t count = 0;
    const auto gather = [&](const VConstValueChecker& mean, bool gate)
    {
        if (gate && !mean.corrupt)
            values[count++] = mean.value;
    };
    gather(frame.meanWidth, Gate(o, USE_WIDTH));
    gather(frame.meanWidthFront, Gate(o, USE_WIDTH_FRONT));
    gather(frame.meanWidthBack, Gate(o, USE_WIDTH_BACK));
    if (usePpr)
        gather(frame.meanWidthPpr, Gate(o, USE_WIDTH_PPR));
    double spread = 0;
    if (count > 0)
    {
        const auto [low, high] = std::minmax_element(values.begin(), values.begin() + count);
        spread = *high - *low;
    }
    // With two channels the spread is still computed but marked corrupt; with one or none it is 0
    // and corrupt.
    return FixedPoint(o, frame, spread, count < 3);
}

std::wstring GetWidthSourceText(double orientation)
{
    // Asks the option set itself, because the snapshot in Options() holds only hashes and the text
    // is needed here.
    const VOptionVar& source =
        VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVarByHash(Hash(WIDTH_SOURCE));
    // Adds the channel that the automatic choice leads to: an orientation of 1 gives "авто
    // (сзади)", 0 gives "авто (спереди)".
    if (source.ValueHashIs(Hash(VALUE_AUTO)))
        return boost::str(boost::wformat(L"%1% (%2%)") % L"авто" % (orientation > 0 ? L"сзади" : L"спереди"));
    return source.GetValue();
}

VPoint ExtractLevelPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return MeanLevelPoint(o, frame, 0);
}

VPoint ExtractLevelPointB(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return MeanLevelPoint(o, frame, 1);
}

VPoint ExtractLevelPointA(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return MeanLevelPoint(o, frame, 2);
}

// Weights the frame's own level slot, while ExtractLevelPointForZeroLine weights the mean of set
// 0. In both the side selects only the weight.
VPoint ExtractLevelPointForGraph(const VSideExtractor& extractor, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    VPoint point = SlotPoint(o, frame, frame.Slot(PRM_LEVEL), Gate(o, USE_LEVEL));
    point.value *= LevelWeight(frame, extractor.side);
    return point;
}

VPoint ExtractLevelPointForZeroLine(const VSideExtractor& extractor, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    VPoint point = MeanLevelPoint(o, frame, 0);
    point.value *= LevelWeight(frame, extractor.side);
    return point;
}

VPoint ExtractLevelWeightPoint(const VSideExtractor& extractor, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return FixedPoint(o, frame, LevelWeight(frame, extractor.side), false);
}

VPoint ExtractLevelZeroLineDeviationPoint(const VSideExtractor& extractor, const VKespParameter& frame)
{
    VPoint point = VLevelExtractor{extractor.side}.Extract(frame);
    // Only the value is shifted; the flag remains that of the level. With the level gate closed
    // the point therefore holds minus the zero line and is corrupt.
    point.value -= VSituation::CheckedInstance().GetZeroLineB(point.coord);
    return point;
}

VPoint ExtractLevelZeroLinePoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return FixedPoint(o, frame, VSituation::CheckedInstance().GetZeroLineB(frame.absCoord), false);
}

VPoint ExtractPassportLevelPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    const VSituation& situation = VSituation::CheckedInstance();
    // The difference of the two zero lines at the frame: 80 on B and 75 on A give 5. No measured
    // slot enters, so no gate applies and the point is not corrupt.
    return FixedPoint(o, frame, situation.GetZeroLineB(frame.absCoord) - situation.GetZeroLineA(frame.absCoord), false);
}

// The bare curvature slot without a fall-back; ExtractExtraPoint is the variant that turns to the
// rich values.
VPoint ExtractCurvPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return SlotPoint(o, frame, frame.Slot(PRM_CURV), Gate(o, USE_CURV));
}

VPoint ExtractCurvPointSet2(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    const VKespMeanSet& set = frame.means[1];
    return CurvWithRichFallback(o, frame, set.curv, set.richLeft, set.richRight);
}

VPoint ExtractCurvPointSet3(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    const VKespMeanSet& set = frame.means[2];
    return CurvWithRichFallback(o, frame, set.curv, set.richLeft, set.richRight);
}

// The same fall-back as for the mean sets, but on the frame's own slots, so the result is not
// averaged.
VPoint ExtractExtraPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return CurvWithRichFallback(o, frame, frame.Slot(PRM_CURV), frame.Slot(PRM_RICH_LEFT), frame.Slot(PRM_RICH_RIGHT));
}

VPoint ExtractCurvAsRichPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    const VConstValueChecker& curv = frame.Slot(PRM_CURV);
    // The scaling runs opposite to CurvWithRichFallback: here curvature is brought to the rich
    // scale, so 200 becomes 142.68, and the rich mean below needs no factor.
    if (Gate(o, USE_CURV) && !curv.corrupt)
        return FixedPoint(o, frame, curv.value * RICH_FROM_CURV, false);
    if (Gate(o, USE_RICH_LEFT) && Gate(o, USE_RICH_RIGHT))
    {
        const VConstValueChecker& left = frame.Slot(PRM_RICH_LEFT);
        const VConstValueChecker& right = frame.Slot(PRM_RICH_RIGHT);
        return FixedPoint(o, frame, (left.value + right.value) * 0.5, left.corrupt || right.corrupt);
    }
    return FixedPoint(o, frame, 0, true);
}

// Tries the wanted rail, then the opposite one, then curvature scaled to rich. The last step is
// returned even when corrupt, so the caller still has to check the flag.
VPoint ExtractRichOrCurvPoint(const VSideExtractor& extractor, const VKespParameter& frame)
{
    const VPoint own = VRichExtractor{extractor.side}.Extract(frame);
    if (own.corrupt == 0)
        return own;
    // For side 0 the first attempt has already averaged both rails, and negating 0 would only
    // repeat it.
    if (extractor.side != 0)
    {
        const VPoint other = VRichExtractor{-extractor.side}.Extract(frame);
        if (other.corrupt == 0)
            return other;
    }
    return ScaledCurvPoint(frame);
}

// Side 0 gives a corrupt point here and not the mean of both rails that VRichExtractor gives.
VPoint ExtractMeanRichPoint(const VSideExtractor& extractor, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    const VKespMeanSet& set = frame.means[0];
    if (extractor.side < 0)
        return SlotPoint(o, frame, set.richLeft, Gate(o, USE_RICH_LEFT));
    if (extractor.side > 0)
        return SlotPoint(o, frame, set.richRight, Gate(o, USE_RICH_RIGHT));
    return FixedPoint(o, frame, 0, true);
}

VPoint ExtractRichZeroLineDeviationPoint(const VSideExtractor& extractor, const VKespParameter& frame)
{
    VPoint point = VRichExtractor{extractor.side}.Extract(frame);
    // As with the level deviation, a corrupt rich value is shifted too and keeps its flag.
    point.value -= VSituation::CheckedInstance().GetPlanZeroLine(point.coord);
    return point;
}

// Returns a bare sign, not a point. With the curvature gate closed the frame's sign is not used
// and the passport plan supplies it.
std::int32_t ExtractCurvPointDelayed(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    if (Gate(o, USE_CURV))
        return frame.curveSign;
    return VSituation::CheckedInstance().GetPassportPlanSign(frame.absCoord);
}

VPoint ExtractSwitchPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    // No option gates this channel; only the slot's own flag can make the point corrupt.
    return SlotPoint(o, frame, frame.Slot(PRM_KURS), true);
}

VPoint ExtractCantingPoint(const VSideExtractor& extractor, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    // Tested before SidePoint, which would mark side 0 corrupt; here it is a valid 0.
    // ExtractNpkPoint keeps the same rule.
    if (extractor.side == 0)
        return FixedPoint(o, frame, 0, false);
    return SidePoint(o, frame, extractor.side, PRM_PPR_POD_LEFT, USE_CANTING_LEFT_PPR, PRM_PPR_POD_RIGHT,
                     USE_CANTING_RIGHT_PPR);
}

VPoint ExtractNpkPoint(const VSideExtractor& extractor, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    if (extractor.side == 0)
        return FixedPoint(o, frame, 0, false);
    return SidePoint(o, frame, extractor.side, PRM_PPR_NAK_LEFT, USE_NPK_LEFT_PPR, PRM_PPR_NAK_RIGHT,
                     USE_NPK_RIGHT_PPR);
}

VPoint ExtractExtraGraphPoint(const VSideExtractor& extractor, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    // No plan zero line is at hand, so for side 0 with the curvature gate closed the sign comes
    // from the situation.
    return PprWearPoint(o, frame, extractor.side, nullptr);
}

VPoint ExtractTemperaturePoint(const VSideExtractor& extractor, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return ReadingPoint(o, frame, TemperatureReading(o, frame, extractor.side));
}

VPoint ExtractProfilePoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    // The deviation of the profile from its mean, times ten: 12.5 against 12.0 gives 5. Either
    // value being corrupt spoils the difference.
    return FixedPoint(o, frame, (frame.profile.value - frame.meanProfile.value) * 10.0,
                      frame.profile.corrupt || frame.meanProfile.corrupt);
}

// This and the next three functions use neither a gate nor a corrupt flag: their points are valid
// by construction.
VPoint ExtractJaggyPlanPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return FixedPoint(o, frame, frame.jaggyPlan.value, false);
}

VPoint ExtractJaggyProfilePoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return FixedPoint(o, frame, frame.jaggyProfile.value, false);
}

VPoint ExtractJaggyAccelerationVerticalPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return FixedPoint(o, frame, frame.jaggyAccelerationVertical.value, false);
}

VPoint ExtractJaggyAccelerationHorizontalPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    return FixedPoint(o, frame, frame.jaggyAccelerationHorizontal.value, false);
}

// Carries only a flag, with value 0. One corrupt reading among both pits, the width of the chosen
// source, both rich rails and the level is enough to set it, and a closed gate counts as corrupt.
// Curvature is not asked.
VPoint ExtractGeometryCorruptPoint(const VSideExtractor&, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    const bool corrupt = PitReading(o, frame, -1).corrupt || PitReading(o, frame, 1).corrupt ||
                         WidthReading(o, frame).corrupt || RichReading(o, frame, -1).corrupt ||
                         RichReading(o, frame, 1).corrupt || LevelReading(o, frame).corrupt;
    return FixedPoint(o, frame, 0, corrupt);
}

// Callers tell the channels apart by position: the width of the chosen source, then standard, PPR,
// front and back.
std::array<VPoint, 5> ExtractGaugeChannelPoints(const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    const VPoint base = BasePoint(o, frame);
    const auto channel = [&](std::int32_t code, VOptionKey gate)
    { return PointOn(base, SlotReading(frame.Slot(code), Gate(o, gate))); };
    return {PointOn(base, WidthReading(o, frame)), channel(PRM_WIDTH, USE_WIDTH), channel(PRM_PPR_WIDTH, USE_WIDTH_PPR),
            channel(PRM_WIDTH_FRONT, USE_WIDTH_FRONT), channel(PRM_WIDTH_BACK, USE_WIDTH_BACK)};
}

std::array<VPoint, 2> ExtractRailGapPoints(const VSideExtractor& extractor, const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    // The common fields are taken once for both points; the gap comes first and the temperature
    // second.
    const VPoint base = BasePoint(o, frame);
    return {PointOn(base, ZazorReading(o, frame, extractor.side)),
            PointOn(base, TemperatureReading(o, frame, extractor.side))};
}

std::array<VPoint, 4> ExtractJaggyPoints(const VKespParameter& frame)
{
    const VExtractOptions& o = Options();
    const VPoint base = BasePoint(o, frame);
    // The order is vertical acceleration, profile, horizontal acceleration, plan, which differs
    // from the order of the single functions above.
    return {
        PointOn(base, {frame.jaggyAccelerationVertical.value, false}), PointOn(base, {frame.jaggyProfile.value, false}),
        PointOn(base, {frame.jaggyAccelerationHorizontal.value, false}), PointOn(base, {frame.jaggyPlan.value, false})};
}

/*
 * Gives the channel slots of a decoded frame their parameter codes and starting values, and finds
 * a slot again by its code. Each slot group has a constant table whose entry i describes slot i.
 * The tables are applied once, to a single shared frame, and every default-constructed frame is a
 * copy of it. The PPR group can also be initialised or carried over on its own.
 */
#include "calclib/params/VDecodedFrame.h"

#include "c4flib/paramdesc/parameters.h"

namespace
{

// A slot's parameter code and the value it starts with.
struct VSlotInit
{
    std::int32_t code;
    // Held as double so that one table type serves float, integer and double slots; InitSlots
    // converts it to the slot's own type.
    double initial;
};

constexpr VSlotInit GEOMETRY_SLOTS[] = {
    {PRM_PIT_LEFT, 0},
    {PRM_PIT_RIGHT, 0},
    {PRM_RICH_LEFT, 0},
    {PRM_RICH_RIGHT, 0},
    {PRM_WIDTH, 1520},
    {PRM_UNI_WEAR, 0},
    {PRM_WIDTH_FRONT, 1520},
    {PRM_WIDTH_BACK, 1520},
    {PRM_WEAR_LEFT, 0},
    {PRM_WEAR_RIGHT, 0},
    {PRM_TEMP_LEFT, 0},
    {PRM_TEMP_RIGHT, 0},
    {0, 0},
    {0, 0},
    {PRM_LEVEL, 0},
    {PRM_GRADIENT, 0},
    {PRM_USK_VERT, 0},
    {PRM_USK_HOR, 0},
    {PRM_USK_LINEAR, 0},
    {PRM_LATITUDE, 0},
    {PRM_LONGITUDE, 0},
    {PRM_CURV, 0},
    {PRM_KURS, 0},
    {PRM_KREN, 0},
    {PRM_TANGAGE, 0},
};

// The order is relied on elsewhere: the GPS accessors take the slot index as the code minus
// PRM_GPS_TIME.
constexpr VSlotInit GPS_SLOTS[] = {
    {PRM_GPS_TIME, 0}, {PRM_GPS_LATITUDE, 0}, {PRM_GPS_LONGITUDE, 0}, {PRM_GPS_ALTITUDE, 0}};

constexpr VSlotInit SHORT_IRREGULARITY_SLOTS[] = {
    {0, -1},         {0, -1},         {0, 0},          {0, 0},          {0, -1},         {0, -1}, {PRM_SHNL02, 0},
    {PRM_SHNR02, 0}, {PRM_SHNL07, 0}, {PRM_SHNR07, 0}, {PRM_SHNL15, 0}, {PRM_SHNR15, 0}, {0, -1}, {0, -1},
};

constexpr VSlotInit PPR_VERTICAL_WEAR_SLOTS[] = {{PRM_PPR_IZN_VERT_RIGHT, 0}, {PRM_PPR_IZN_VERT_LEFT, 0}};
constexpr VSlotInit PPR_CODE_SLOTS[] = {{PRM_PPR_DPP, 0}, {PRM_PPR_FILE_CODE, 0}, {PRM_PPR_KADR_CODE, -1}};

constexpr VSlotInit PPR_SLOTS[] = {
    {PRM_PPR_WIDTH, 1520},
    {PRM_PPR_IZN_LEFT, 0},
    {PRM_PPR_IZN_RIGHT, 0},
    {PRM_PPR_POD_LEFT, 5},
    {PRM_PPR_POD_RIGHT, 5},
    {PRM_PPR_NAK_LEFT, 5},
    {PRM_PPR_NAK_RIGHT, 5},
    {PRM_PPR_IZN_INT_LEFT, 0},
    {PRM_PPR_IZN_INT_RIGHT, 0},
    {PRM_PPR_IZN_EXT_LEFT, 0},
    {PRM_PPR_IZN_EXT_RIGHT, 0},
    {0, 0},
    {0, 0},
    {0, -1},
    {0, -1},
    {0, -1},
    {0, -1},
    // The PPR vertical and horizontal steps of both rails: -1 until one is measured.
    {0, -1},
    {0, -1},
    {0, -1},
    {0, -1},
    {0, 600},
    {0, 600},
    {0, 250},
    {0, 250},
    {0, -1},
    {0, -1},
    {0, 0},
    {0, 0},
    {0, 0},
};
static_assert(std::size(PPR_SLOTS) == VPprFrameSlots::SLOT_COUNT);

constexpr VSlotInit AXLE_BOX_SLOTS[] = {
    {PRM_USK_BUKS_X_LEFT, 0},  {PRM_USK_BUKS_Y_LEFT, 0},  {PRM_USK_BUKS_Z_LEFT, 0}, {PRM_USK_BUKS_X_RIGHT, 0},
    {PRM_USK_BUKS_Y_RIGHT, 0}, {PRM_USK_BUKS_Z_RIGHT, 0}, {PRM_RKV_LEFT, 0},        {PRM_RKV_RIGHT, 0},
    {PRM_BK_LEFT, 0},          {PRM_BK_RIGHT, 0},
};

// N is deduced from both arguments, so a table with an entry too many or too few does not compile;
// the order of entries is not checked. Each slot is replaced whole, which also resets its repeat
// count and leaves it corrupt until its first value.
template <class T, std::size_t N> void InitSlots(std::array<VConstChecker<T>, N>& slots, const VSlotInit (&table)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        slots[i] = VConstChecker<T>(table[i].code, static_cast<T>(table[i].initial));
}

template <std::size_t N> VConstValueChecker* FindIn(std::array<VConstValueChecker, N>& slots, std::int32_t paramCode)
{
    for (VConstValueChecker& slot : slots)
    {
        if (slot.paramCode == paramCode)
            return &slot;
    }
    return nullptr;
}

} // namespace

void InitPprFrameSlots(VPprFrameSlots& ppr)
{
    ppr.present = true;
    InitSlots(ppr.slots, PPR_SLOTS);
}

void CopyPprFrameState(VPprFrameSlots& destination, const VPprFrameSlots& source)
{
    destination.present = source.present;
    for (std::size_t i = 0; i < VPprFrameSlots::SLOT_COUNT; ++i)
    {
        // Assigning a checker copies its code too, so the destination's code is put aside and
        // restored. Values, repeat count and flags do come over, so a run of unchanged values goes
        // on counting in the new frame.
        const std::int32_t code = destination.slots[i].paramCode;
        destination.slots[i] = source.slots[i];
        destination.slots[i].paramCode = code;
    }
}

VDecodedFrame::VDecodedFrame() : VDecodedFrame(Initial())
{
}

const VDecodedFrame& VDecodedFrame::Initial()
{
    // Built on the first call. It has to use the tagged constructor, because the default one calls
    // this function.
    static const VDecodedFrame initial{VInitialSlots{}};
    return initial;
}

VDecodedFrame::VDecodedFrame(VInitialSlots)
{
    // The extra slots have no table and keep code 0 from their member defaults.
    InitSlots(geometry, GEOMETRY_SLOTS);
    InitSlots(gps, GPS_SLOTS);
    InitSlots(shortIrregularities, SHORT_IRREGULARITY_SLOTS);
    InitSlots(pprVerticalWear, PPR_VERTICAL_WEAR_SLOTS);
    InitSlots(pprCodes, PPR_CODE_SLOTS);
    InitPprFrameSlots(ppr);
    InitSlots(axleBox, AXLE_BOX_SLOTS);
}

VConstValueChecker* VDecodedFrame::FindFloatSlot(std::int32_t paramCode)
{
    // Uncoded slots such as geometry[12] hold 0 and would otherwise match.
    if (paramCode == 0)
        return nullptr;
    for (VConstValueChecker* slot :
         {FindIn(geometry, paramCode), FindIn(shortIrregularities, paramCode), FindIn(pprVerticalWear, paramCode),
          FindIn(ppr.slots, paramCode), FindIn(axleBox, paramCode)})
    {
        if (slot != nullptr)
            return slot;
    }
    return nullptr;
}

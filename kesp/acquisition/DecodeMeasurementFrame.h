#pragma once

// The decoders of the measuring computer's 512-byte frames (the records of an .inm file as well). Each frame is
// decoded into a freshly built record; no frame content makes a decoder fail: NaN and out-of-range values are
// replaced and flagged, versions above 9 are read like version 9.
//
// The checks compare strictly: a value equal to a bound is inside. `invalid` of a stored value is its flag
// `inCorrupt` (and `corrupt`, which the constant test may raise later).

#include <cstdint>
#include <span>

#include "baselib/settings/VDebugSetting.h"
#include "kesp/acquisition/VKespImportedParameter.h"

// Above 0 the frames are read by the PPR-only decoder: the car runs with the rail-profile device alone.
DECLARE_DEBUG_SETTING(PPR_ONLY, int, 0, VDebugFile::KespDebug);

inline constexpr std::size_t MeasurementFrameSize = 512;
using VMeasurementFrame = std::span<const std::uint8_t, MeasurementFrameSize>;

// A fresh record filled by the decoder that PPR_ONLY chooses (read from .kespdebug once per process).
VKespImportedParameter DecodeMeasurementFrame(VMeasurementFrame frame);
// Every channel.
void DecodeMeasurementFrameFields(VKespImportedParameter& record, VMeasurementFrame frame);
// Position, GPS, PPR and short irregularities; every channel of the main system is marked corrupt.
void DecodeMeasurementFrameFieldsShort(VKespImportedParameter& record, VMeasurementFrame frame);

// NaN: the NaN default, invalid; below min / above max: the bound, invalid; else the value, invalid when bit is not
// 0 and all its bits are set in the mask.
void SetCheckedValue(VConstValueChecker& checked, float raw, float min, float max, float nanDefault,
                     std::uint32_t mask, std::uint32_t bit);
void SetCheckedDouble(VConstDoubleChecker& checked, double raw, double min, double max, double nanDefault,
                      std::uint32_t mask, std::uint32_t bit);
// As SetCheckedValue with the hard bounds, and a value outside the soft band kept but invalid.
void SetCheckedValueSoft(VConstValueChecker& checked, float raw, float hardMin, float softMin, float nanDefault,
                         float softMax, float hardMax, std::uint32_t mask, std::uint32_t bit);

// The raw PPR channels of a frame as the block decoders take them; tilts and inclinations are in the frame's
// unit and are multiplied by 100 (in double precision, narrowed back to float) before the check.
struct VPprBlock
{
    float width = 0;
    float nakLeft = 0, nakRight = 0;
    float podLeft = 0, podRight = 0;
    float wearLeft = 0, wearRight = 0;
    float wearIntLeft = 0, wearIntRight = 0;
    float wearExtLeft = 0, wearExtRight = 0;
};

// Gauge, tilts, inclinations and wear, each tested against bit 0x8000 of the corrupt mask.
void DecodePprBlockV1(VPprFrameSlots& ppr, const VPprBlock& block, std::uint32_t mask);
// The same with the working-face and the non-working-face wear.
void DecodePprBlockV4(VPprFrameSlots& ppr, const VPprBlock& block, std::uint32_t mask);
// All eleven channels, each against its own bit of the PPR corrupt word.
void DecodePprBlockV7(VPprFrameSlots& ppr, const VPprBlock& block, std::uint16_t corrPpr);
// The vertical wear of both rails; the V7 form tests bits 0x4 (left) and 0x8 (right) of the PPR corrupt word.
void DecodePprVerticalWear(VKespImportedParameter& record, float left, float right);
void DecodePprVerticalWearV7(VKespImportedParameter& record, float left, float right, std::uint16_t corrPpr);

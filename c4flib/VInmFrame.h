#pragma once

// The measuring computer's frame: one 512-byte little-endian record of one measurement step, packed (many
// fields are unaligned). A measurement file (.inm) is such frames back to back, with no header.
// The column "from" says from which frame version on a field is present.

#include <cstdint>
#include <limits>

#include "c4flib/LittleEndian.h"

namespace InmFrame
{
constexpr std::uint64_t Size = 512;

// Byte offsets of the fields.
constexpr std::size_t AbsCoord = 0;        // f64, m; valid when 0 < x < 20,000,000
constexpr std::size_t Width = 8;           // f32, gauge, standard channel, mm
constexpr std::size_t Level = 12;          // f32, cross level, mm
constexpr std::size_t DistShort = 16;      // f32, short twist, mm
constexpr std::size_t DistLong = 20;       // f32, long twist, mm
constexpr std::size_t Grad = 24;           // f32, gradient, per mille
constexpr std::size_t PitLeft = 28;        // f32, mm
constexpr std::size_t PitRight = 32;       // f32, mm
constexpr std::size_t Corrupt = 36;        // u16, low half of the corrupt word
constexpr std::size_t CorrPpr = 38;        // u16, rail-profile corrupt word
constexpr std::size_t WidthBack = 40;      // f32, mm
constexpr std::size_t Height = 44;         // f32
constexpr std::size_t RichLeft = 48;       // f32, mm
constexpr std::size_t RichRight = 52;      // f32, mm
constexpr std::size_t Curv = 56;           // f32
constexpr std::size_t Buttons = 60;        // u8, low byte of the buttons word
constexpr std::size_t Speed = 61;          // f32, km/h
constexpr std::size_t Kurs = 65;           // f32, rad
constexpr std::size_t WidthFront = 69;     // f32, mm
constexpr std::size_t TempLeft = 73;       // f32, degrees C
constexpr std::size_t ZazorLeft = 77;      // f32, mm; -1 where no gap was measured
constexpr std::size_t Wear = 81;           // f32, mm
constexpr std::size_t WearLeft = 85;       // f32, mm
constexpr std::size_t KnLeft = 89;         // f32
constexpr std::size_t TempRight = 93;      // f32, degrees C
constexpr std::size_t ZazorRight = 97;     // f32, mm; -1 where none
constexpr std::size_t UgonRight = 101;     // f32, mm
constexpr std::size_t WearRight = 105;     // f32, mm
constexpr std::size_t KnRight = 109;       // f32
constexpr std::size_t UskVert = 113;       // f32, m/s2
constexpr std::size_t UskHor = 117;        // f32, m/s2
constexpr std::size_t UgonLeft = 121;      // f32, mm
constexpr std::size_t Corrupt2 = 125;      // u16, high half of the corrupt word
constexpr std::size_t Buttons2 = 127;      // u8, high byte of the buttons word
constexpr std::size_t WayPassed = 128;     // f64, m since the start of the recording
constexpr std::size_t WayStep = 136;       // f32, m
constexpr std::size_t BkRight = 140;       // f32, from 4
constexpr std::size_t BkLeft = 144;        // f32, from 4
constexpr std::size_t RkvRight = 220;      // f32, from 4
constexpr std::size_t RkvLeft = 224;       // f32, from 4
constexpr std::size_t GyrKren = 236;       // f32
constexpr std::size_t GyrTangage = 240;    // f32
constexpr std::size_t GyrKurs = 244;       // f32
constexpr std::size_t GyrLat = 248;        // f32
constexpr std::size_t GyrLong = 252;       // f32
constexpr std::size_t GyrSpeed = 256;      // f32
constexpr std::size_t AccXLeft = 260;      // f32, from 9
constexpr std::size_t AccYLeft = 264;      // f32, from 9
constexpr std::size_t WearVertDpp = 268;   // i32, DPP of the vertical-wear values; 0 or less: none
constexpr std::size_t WearVertRight = 272; // f32, from 5
constexpr std::size_t WearVertLeft = 276;  // f32, from 5
constexpr std::size_t AccZLeft = 280;      // f32, from 9
constexpr std::size_t AccXRight = 284;     // f32, from 9
constexpr std::size_t AccYRight = 288;     // f32, from 9
constexpr std::size_t PprDpp = 292;        // i32, from 5; 0 or less: none
constexpr std::size_t FileCode = 296;      // u32, from 5
constexpr std::size_t KadrCode = 300;      // u32, from 5
constexpr std::size_t NotUsed1 = 304;      // u32, from 5
constexpr std::size_t NotUsed2 = 308;      // u32, from 5
constexpr std::size_t AccZRight = 312;     // f32, from 9
constexpr std::size_t UskLinear = 316;     // f32, m/s2
constexpr std::size_t Shnl02 = 320;        // f32, from 6
constexpr std::size_t Shnr02 = 324;
constexpr std::size_t Shnl07 = 328;
constexpr std::size_t Shnr07 = 332;
constexpr std::size_t Shnl15 = 336;
constexpr std::size_t Shnr15 = 340;
constexpr std::size_t Xml = 344;
constexpr std::size_t Yml = 348;
constexpr std::size_t Zml = 352;
constexpr std::size_t Xmr = 356;
constexpr std::size_t Ymr = 360;
constexpr std::size_t Zmr = 364;
constexpr std::size_t AccXRightMax = 368; // f32, from 9
constexpr std::size_t AccYRightMax = 372;
constexpr std::size_t AccZRightMax = 376;
constexpr std::size_t RailLenRight = 380; // f32, from 8
constexpr std::size_t RailLenLeft = 384;  // f32, from 8
constexpr std::size_t AccXLeftMax = 388;  // f32, from 9
constexpr std::size_t AccYLeftMax = 392;
constexpr std::size_t AccZLeftMax = 396;
constexpr std::size_t GpsStat = 400;         // u16
constexpr std::size_t GpsLat = 402;          // f64, rad
constexpr std::size_t GpsLong = 410;         // f64, rad
constexpr std::size_t GpsAlt = 418;          // f64
constexpr std::size_t GpsTime = 426;         // f64, s
constexpr std::size_t MzLeft = 434;          // f32, mm
constexpr std::size_t MzRight = 438;         // f32, mm
constexpr std::size_t Rfid = 442;            // u32
constexpr std::size_t VeltaTime = 446;       // u32, s since 1970
constexpr std::size_t PprWaypass = 450;      // f32, m
constexpr std::size_t PprWidth = 454;        // f32, mm
constexpr std::size_t PprNakRight = 458;     // f32, rad
constexpr std::size_t PprNakLeft = 462;      // f32, rad
constexpr std::size_t PprPodRight = 466;     // f32, rad
constexpr std::size_t PprPodLeft = 470;      // f32, rad
constexpr std::size_t PprWearRight = 474;    // f32, mm
constexpr std::size_t PprWearLeft = 478;     // f32, mm
constexpr std::size_t RaSysCoord = 482;      // u32
constexpr std::size_t Dpp = 486;             // u32, odometer pulses
constexpr std::size_t PprWearIntLeft = 490;  // f32, from 4
constexpr std::size_t PprWearIntRight = 494; // f32, from 4
constexpr std::size_t PprWearExtLeft = 498;  // f32, from 4
constexpr std::size_t TimeLow = 502;         // u16, from 4
constexpr std::size_t Version = 504;         // u16: bits 0-14 frame version, bit 15 a flag
constexpr std::size_t PprWearExtRight = 506; // f32, from 4
constexpr std::size_t TimeHigh = 510;        // u16, from 4

// The frame version: bits 0 to 14 of the version word.
inline std::uint32_t GetVersion(const std::uint8_t* frame)
{
    return le::U16(frame + Version) & 0x7FFFu;
}

// Seconds since 1970, present from version 4.
inline std::uint32_t GetRideTime(const std::uint8_t* frame)
{
    return static_cast<std::uint32_t>(le::U16(frame + TimeHigh)) * 65536u + le::U16(frame + TimeLow);
}

// The 32-bit corrupt word: high half at 125, low half at 36.
inline std::uint32_t GetCorruptWord(const std::uint8_t* frame)
{
    return static_cast<std::uint32_t>(le::U16(frame + Corrupt2)) * 65536u + le::U16(frame + Corrupt);
}

// The operator's marks: high byte at 127, low byte at 60.
inline std::uint16_t GetButtons(const std::uint8_t* frame)
{
    return static_cast<std::uint16_t>(frame[Buttons2] * 256u + frame[Buttons]);
}

// The GPS time truncated to whole seconds, as the measuring computer's x86 conversion gives it: a value
// that is not finite or beyond the 32-bit range becomes INT32_MIN.
inline std::int32_t GetGpsSeconds(const std::uint8_t* frame)
{
    const double time = le::F64(frame + GpsTime);
    if (!(time > -2147483649.0 && time < 2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(time);
}

inline bool HasValidCoordinate(const std::uint8_t* frame)
{
    const double x = le::F64(frame + AbsCoord);
    return x > 0.0 && x < 20000000.0;
}

// Latitude, longitude and GPS time all non-zero (NaN counts as non-zero).
inline bool HasGps(const std::uint8_t* frame)
{
    return le::F64(frame + GpsLat) != 0.0 && le::F64(frame + GpsLong) != 0.0 && le::F64(frame + GpsTime) != 0.0;
}
} // namespace InmFrame

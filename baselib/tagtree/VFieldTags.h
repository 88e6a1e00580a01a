#pragma once

// The tags of the tagged fields: each field of a ride-file block (a tag tree's entries, the a-priori
// records, the ride information) begins with one of these u32 words, which names the field's kind and
// so its layout.

#include <cstdint>

namespace VFieldTag
{
constexpr std::uint32_t Utf16Text = 0xABECAE01;   // u32 count of UTF-16 units n, 2n bytes; read only
constexpr std::uint32_t Speeds = 0xABECAE02;      // u32 18, the 18 words of a speed set's packed form
constexpr std::uint32_t ElementList = 0xABECAE03; // u32 element count, the elements in their own forms
constexpr std::uint32_t DateTime = 0xABECAE04;    // the eight u16 fields of a date-time
constexpr std::uint32_t Bytes = 0xABECAE05;       // u32 byte count n, n bytes
constexpr std::uint32_t Picture = 0xABECAE06;     // a picture's fields, its comment, time and data
constexpr std::uint32_t Int = 0xABECAE10;         // i64
constexpr std::uint32_t Double = 0xABECAE11;      // f64
constexpr std::uint32_t WayCoord = 0xABECAE12;    // i32 kilometre, f32 metre
constexpr std::uint32_t Utf8Text = 0xABECAE13;    // u32 byte count n, n bytes of UTF-8, no terminator
} // namespace VFieldTag

#pragma once

// The 32-bit packed date and time that names a PPR frame file: year in bits 20-31, month 16-19, day 11-15,
// hour 6-10, minute 0-5.

#include <cstdint>
#include <string>

// "YYYY_MM_DD_hh_mm", the name of the frame file without its ".lsf" extension.
std::wstring PackedDateTimeText(std::uint32_t code);

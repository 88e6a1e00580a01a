#pragma once

// Text helpers of the graph elements.

#include <cstdint>
#include <string>

// An optional "+" or "-" and decimal digits, nothing else, whose value fits a 32-bit signed integer and is not
// negative ("-0" is 0). Anything else, the empty text included, gives -1.
std::int32_t ParseNonNegativeInt(const std::wstring& text);

#pragma once

// Texts shared by the table exports of the ride data set.

#include <cstdint>
#include <string>

class VAprinfo;
class VDetectOptions;

// The short channel names of the set flags of a main corrupt mask, each followed by a blank ("W L ").
std::wstring CorruptMaskText(std::uint32_t mask);
// The same for an extra corrupt mask: bit 0 "W ", bit 1 "NkL ".
std::wstring ExtCorruptMaskText(std::uint32_t mask);
// True for the codes of the float series (the float map and the fixed float series).
bool IsValueParameterCode(std::int32_t code);
// [VPS "_"] dirCode "_" wayName "_" number in base 36; the car name comes first when APPEND_VPS_TO_FILENAME
// is "Да" and VPS is not empty.
std::wstring MakeRedecodeFileName(const VAprinfo& aprinfo, std::int64_t number, const VDetectOptions& options);

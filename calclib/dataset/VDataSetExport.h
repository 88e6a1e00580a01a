#pragma once

// Texts shared by the table exports of the ride data set.

#include <cstdint>
#include <string>

#include "baselib/folders/VFileName.h"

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
// The output base name of a ride section written on board: MakeRedecodeFileName of the section's a-priori data and
// its start time (seconds since 1970) by the loaded detection options.
std::wstring MakeRideOutputName(const VAprinfo& aprinfo, std::int64_t time);
// The ride file of such a section: the output base name in the folder, with ".c4f".
VFileName MakeRideFileName(const std::wstring& folder, const VAprinfo& aprinfo, std::int64_t time);

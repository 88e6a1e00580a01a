#pragma once

// The fixed code lists of the ride data set, each in its stored order: the order in which members are built,
// unloaded and saved.

#include <array>
#include <cstdint>

namespace dataset_codes
{
// The float map: one shared float series per code from construction on.
inline constexpr std::array<std::int32_t, 84> FloatMapCodes{
    26,  27,  28,  29,  185, 186, 31,  32,  33,  34,  35,  30,  36,  37,  38,  39,  40,  41,  46,  47,  48,
    49,  50,  51,  52,  53,  65,  66,  67,  68,  69,  70,  71,  74,  75,  72,  73,  76,  77,  253, 254, 258,
    259, 159, 160, 161, 162, 163, 164, 191, 192, 193, 194, 195, 196, 209, 210, 211, 212, 213, 214, 215, 216,
    217, 218, 228, 229, 230, 231, 232, 233, 234, 235, 243, 246, 247, 248, 249, 250, 251, 252, 61,  62,  63};

// The fixed float series of GetParameter; 146 stands twice, as stored.
inline constexpr std::array<std::int32_t, 57> FixedSeriesCodes{
    7,   80,  81,  82,  78,  79,  84,  85,  86,  87,  88,  89,  83,  94,  112, 102, 96,  109, 145,
    98,  111, 146, 100, 101, 146, 103, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124,
    130, 131, 132, 178, 179, 180, 182, 183, 197, 198, 133, 134, 135, 136, 137, 138, 139, 140, 239};

inline constexpr std::array<std::int32_t, 4> DoubleCodes{57, 58, 59, 60};
inline constexpr std::array<std::int32_t, 11> UlongCodes{10, 167, 168, 169, 219, 220, 221, 222, 240, 244, 245};
inline constexpr std::array<std::int32_t, 4> CorruptMaskCodes{155, 157, 156, 158};
inline constexpr std::array<std::int32_t, 10> ZazorCodes{42, 43, 44, 45, 241, 242, 256, 257, 171, 172};
inline constexpr std::array<std::int32_t, 4> ZeroLineCodes{223, 224, 225, 226};
// PICTURES, RA_PICTURES, PPR_GRAPH, TRACKMEASURE: picture lists.
inline constexpr std::array<std::int32_t, 4> PictureCodes{165, 260, 166, 208};
// UGON_LEFT, UGON_RIGHT, BEACONS_LEFT, BEACONS_RIGHT, SLEEPERS: lists of the creep type.
inline constexpr std::array<std::int32_t, 5> UgonCodes{16, 17, 236, 237, 238};
} // namespace dataset_codes

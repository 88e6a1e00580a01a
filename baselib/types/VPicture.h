#pragma once

// A picture of a ride (an under-car camera image or an attached photo) as the tag tree stores it.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/time/VDateTime.h"

struct VPicture
{
    std::int32_t index = -1; // -1 in an empty picture
    std::int32_t type = 0;
    VDateTime time;
    float coordinate = 0;
    // The pulse count at the picture: the picture blocks of a ride hold it where the tag tree holds the coordinate.
    std::uint32_t dpp = 0;
    std::vector<std::uint8_t> data;
    std::wstring comment;

    // Bytes of the picture's block field: 16 + (8 + UTF-8 length of the comment) + 20 + (8 + data length).
    std::uint64_t GetFieldSize() const;

    friend bool operator==(const VPicture& a, const VPicture& b);
};

#pragma once

// Cell texts shared by the ride lists.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The count when it is at least 1, else the empty text.
std::wstring CountOrEmpty(std::int32_t count);

// Left and right counts of several sources: empty when they all add up to less than 1, else the sources joined
// by "/", each "left+right" or "-" when its two counts add up to 0.
std::wstring SidePairsText(const std::vector<std::pair<std::int32_t, std::int32_t>>& sources);

// One column of a list: heading, alignment and width in pixels.
struct VListColumn
{
    const char* heading;
    int align;
    int width;
};

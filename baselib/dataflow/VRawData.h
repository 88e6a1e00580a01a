#pragma once

// One raster page image as it leaves the graph sheets for a printer: width and height in pixels and width ×
// height × 3 bytes, rows from top to bottom, red, green and blue per pixel. The pixels are shared, so a page
// passes through the data-flow queues without being copied.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct VRawData
{
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;

    bool IsEmpty() const { return !pixels || pixels->empty(); }
    std::size_t Size() const { return pixels ? pixels->size() : 0; }
};

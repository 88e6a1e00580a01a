#pragma once

// The part of a ride data file that the block scan sees at a time: a view of at most VDataFileLayout::ScanWindowSize
// bytes, mapped again wherever the scan asks for bytes outside it.

#include <cstdint>
#include <optional>

#include "c4flib/VMappedFile.h"

class VScanWindow
{
public:
    explicit VScanWindow(VMappedFile& file) : file(file) {}
    ~VScanWindow() { Release(); }
    VScanWindow(const VScanWindow&) = delete;
    VScanWindow& operator=(const VScanWindow&) = delete;

    // The 128 bytes at position, mapping a new window when they are not in the current one;
    // null when that window cannot be mapped.
    const std::uint8_t* At(std::uint64_t position);
    // Copies the n bytes at position, which lie before the end of the file.
    bool Copy(std::uint64_t position, std::size_t n, std::uint8_t* target);
    // The first position at or after from whose bytes 120 to 126 are the block marker; none when the
    // rest of the file has none. failed is set when a window cannot be mapped.
    std::optional<std::uint64_t> FindMarker(std::uint64_t from, bool& failed);

private:
    bool MapFrom(std::uint64_t position);
    void Release();

    VMappedFile& file;
    std::uint8_t* view = nullptr;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

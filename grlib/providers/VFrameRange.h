#pragma once

// The frame that the picture and cross-section views show, kept within the frames of the ride.

#include <cstdint>

class VFrameRange
{
public:
    // The position starts at first.
    VFrameRange(std::uint64_t first, std::uint64_t last) : position(first), first(first), last(last) {}

    // A value outside [first, last] leaves the position as it was.
    void SetPosition(std::uint64_t value)
    {
        if (first <= value && value <= last)
            position = value;
    }
    std::uint64_t GetPosition() const { return position; }
    std::uint64_t GetFirst() const { return first; }
    std::uint64_t GetLast() const { return last; }

private:
    std::uint64_t position;
    std::uint64_t first;
    std::uint64_t last;
};

#pragma once

// The corrupt-point mask of a parameter: one bit per frame, a set bit marking a value not to be used.
//
// Every change of the bits goes through the setters here, and each gives the mask a new stamp, drawn from one
// counter for all masks: a structure made of a mask (the counts of its corrupt points, the sums of the values it
// leaves valid) knows by the stamp whether the mask is still the one it was made of, however many arrays share it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/dynamic_bitset.hpp>

class VCorruptMask : private boost::dynamic_bitset<std::uint32_t>
{
    using Bits = boost::dynamic_bitset<std::uint32_t>;

public:
    VCorruptMask() : stamp(NextStamp()) {}
    explicit VCorruptMask(std::size_t n) : Bits(n), stamp(NextStamp()) {}
    VCorruptMask(const VCorruptMask& other) : Bits(other), stamp(NextStamp()) {}
    VCorruptMask& operator=(const VCorruptMask& other);

    using Bits::any;
    using Bits::count;
    using Bits::empty;
    using Bits::find_first;
    using Bits::find_next;
    using Bits::none;
    using Bits::npos;
    using Bits::size;
    using Bits::test;
    bool operator[](std::size_t i) const { return Bits::test(i); }
    bool operator==(const VCorruptMask& other) const { return static_cast<const Bits&>(*this) == other; }

    VCorruptMask& set(std::size_t i, bool value = true);
    VCorruptMask& reset(std::size_t i);
    VCorruptMask& flip(std::size_t i);
    void clear();
    void resize(std::size_t n, bool value = false);
    VCorruptMask& operator<<=(std::size_t n);
    VCorruptMask& operator>>=(std::size_t n);

    // Different for every mask made and after every change of its bits.
    std::uint64_t Stamp() const { return stamp; }

private:
    static std::uint64_t NextStamp();
    void Changed() { stamp = NextStamp(); }

    std::uint64_t stamp;
};

// Shared between a parameter and the ride's per-frame flags, so marks set on either side are seen by both.
using VCorruptMaskPtr = std::shared_ptr<VCorruptMask>;

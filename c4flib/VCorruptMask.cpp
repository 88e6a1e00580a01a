#include "c4flib/VCorruptMask.h"

#include <atomic>

std::uint64_t VCorruptMask::NextStamp()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

VCorruptMask& VCorruptMask::operator=(const VCorruptMask& other)
{
    Bits::operator=(other);
    Changed();
    return *this;
}

VCorruptMask& VCorruptMask::set(std::size_t i, bool value)
{
    Bits::set(i, value);
    Changed();
    return *this;
}

VCorruptMask& VCorruptMask::reset(std::size_t i)
{
    Bits::reset(i);
    Changed();
    return *this;
}

VCorruptMask& VCorruptMask::flip(std::size_t i)
{
    Bits::flip(i);
    Changed();
    return *this;
}

void VCorruptMask::clear()
{
    Bits::clear();
    Changed();
}

void VCorruptMask::resize(std::size_t n, bool value)
{
    Bits::resize(n, value);
    Changed();
}

VCorruptMask& VCorruptMask::operator<<=(std::size_t n)
{
    Bits::operator<<=(n);
    Changed();
    return *this;
}

VCorruptMask& VCorruptMask::operator>>=(std::size_t n)
{
    Bits::operator>>=(n);
    Changed();
    return *this;
}

#pragma once

// An allocator for arrays of megabytes that are filled as soon as they are made (the channels of a ride).

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "baselib/platform/MemoryAdvice.h"

namespace platform
{
// Bytes from which a block gets an anonymous mapping of its own: below them the heap serves it as std::allocator
// would. A heap block of megabytes has the heap's bookkeeping written into the 2 MiB pages at both of its ends
// before it can be advised, so those pages fault in 4 KiB at a time.
inline constexpr std::size_t HugePageAllocationThreshold = std::size_t{4} << 20;

// A block of the given bytes (at least HugePageAllocationThreshold) in a mapping of its own that starts on a
// 2 MiB boundary, and ends on one where the last 2 MiB page is at least half used; its whole 2 MiB pages are advised
// for transparent huge pages before it is first touched, so that its first write takes one page fault per 2 MiB
// there. Zero filled. std::bad_alloc when it cannot be had.
void* MapHugePageBlock(std::size_t bytes);
// Gives back a block of MapHugePageBlock with the bytes it was asked for.
void UnmapHugePageBlock(void* block, std::size_t bytes) noexcept;

// std::allocator's behaviour with large blocks served by MapHugePageBlock, except that the numbers an array grows
// by with no value given are left as the memory gives them: the arrays are filled whole right after they grow, or
// dropped, and a clearing would only pass over them once more (a pass of 8 MB for a channel of a long ride). A
// growth that needs its numbers cleared gives the value (`resize(n, 0)`). Stateless: every instance frees what any
// other allocated.
template <class T> class VHugePageAllocator
{
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

public:
    using value_type = T;

    VHugePageAllocator() = default;
    template <class U> VHugePageAllocator(const VHugePageAllocator<U>&) noexcept {}

    // Default-initialises: nothing for a number, so that a growth of numbers compiles to no pass at all.
    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= HugePageAllocationThreshold)
            return static_cast<T*>(MapHugePageBlock(bytes));
        T* block = static_cast<T*>(::operator new(bytes));
        // A heap block of megabytes gets the advice over the whole huge pages inside it, as a loaded array had.
        AdviseHugePages(block, bytes);
        return block;
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= HugePageAllocationThreshold)
            UnmapHugePageBlock(p, bytes);
        else
            ::operator delete(p);
    }

    friend bool operator==(const VHugePageAllocator&, const VHugePageAllocator&) noexcept { return true; }
};
} // namespace platform

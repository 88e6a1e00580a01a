#pragma once

// An allocator for the items that a chain makes and drops by the million (frame records, waves): a single object's
// block goes, when freed, to a list that its thread keeps for the next object of that size, instead of back to the
// heap. Each thread keeps at most MAX_KEPT_BLOCKS blocks of a size; a block freed on another thread joins that
// thread's list when it keeps one of the size, else it goes back to the heap. Stateless: every instance is equal to
// every other. For types of at most the default new alignment.
//
// A chain that keeps many objects alive (a kilometre of frame records) hands a block back long after it last touched
// it, so the block is out of the caches when it is taken again: each allocation asks the processor to fetch the
// block the next one will take, which its object is then written into from the cache.
//
//   std::allocate_shared<VWave>(VReusingAllocator<VWave>(), ...)

#include <cstddef>
#include <new>
#include <vector>

namespace reusing_allocator_detail
{
// Most blocks of one size that a thread keeps for reuse.
constexpr std::size_t MAX_KEPT_BLOCKS = 4096;

// A thread's list of kept blocks of one size, as ReleaseKeptBlocks empties it.
class VKeptBlocks
{
public:
    // Gives the kept blocks back to the heap: their bytes.
    virtual std::size_t Release() noexcept = 0;

protected:
    ~VKeptBlocks() = default;
};

// The lists of the calling thread, each registered as it is made; they go after it.
inline std::vector<VKeptBlocks*>& ListsOfThread()
{
    thread_local std::vector<VKeptBlocks*> lists;
    return lists;
}

// The freed blocks of one size that a thread keeps.
template <std::size_t Size> struct VFreeBlocks final : VKeptBlocks
{
    std::vector<void*> blocks;
    // False once the thread's list is gone; blocks freed later go back to the heap.
    static inline thread_local bool alive = false;

    VFreeBlocks()
    {
        ListsOfThread().push_back(this);
        alive = true;
    }
    ~VFreeBlocks()
    {
        alive = false;
        Release();
    }
    std::size_t Release() noexcept override
    {
        for (void* block : blocks)
            ::operator delete(block);
        const std::size_t bytes = blocks.size() * Size;
        std::vector<void*>().swap(blocks);
        return bytes;
    }
    VFreeBlocks(const VFreeBlocks&) = delete;
    VFreeBlocks& operator=(const VFreeBlocks&) = delete;

    static VFreeBlocks& OfThread()
    {
        thread_local VFreeBlocks list;
        return list;
    }
};
} // namespace reusing_allocator_detail

// Gives every block that the calling thread keeps, of every size, back to the heap, and returns their bytes: a chain's
// thread at the end of its work, so that it holds no more than before it. The thread keeps the blocks freed later again.
inline std::size_t ReleaseKeptBlocks() noexcept
{
    std::size_t bytes = 0;
    for (reusing_allocator_detail::VKeptBlocks* list : reusing_allocator_detail::ListsOfThread())
        bytes += list->Release();
    return bytes;
}

template <class T> struct VReusingAllocator
{
    using value_type = T;

    VReusingAllocator() = default;
    template <class U> VReusingAllocator(const VReusingAllocator<U>&) {}

    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        if (n == 1)
        {
            auto& list = Blocks::OfThread();
            if (!list.blocks.empty())
            {
                void* block = list.blocks.back();
                list.blocks.pop_back();
                if (!list.blocks.empty())
                    PrefetchForWrite(list.blocks.back());
                return static_cast<T*>(block);
            }
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }

    void deallocate(T* p, std::size_t n)
    {
        if (n == 1 && Blocks::alive)
        {
            auto& list = Blocks::OfThread();
            if (list.blocks.size() < reusing_allocator_detail::MAX_KEPT_BLOCKS)
            {
                list.blocks.push_back(p);
                return;
            }
        }
        ::operator delete(p);
    }

    template <class U> friend bool operator==(const VReusingAllocator&, const VReusingAllocator<U>&) { return true; }

private:
    using Blocks = reusing_allocator_detail::VFreeBlocks<sizeof(T)>;

    // A hint only: the block's contents stay as they are.
    static void PrefetchForWrite(const void* block)
    {
        constexpr std::size_t LINE = 64;
        const char* const bytes = static_cast<const char*>(block);
        for (std::size_t offset = 0; offset < sizeof(T); offset += LINE)
            __builtin_prefetch(bytes + offset, 1);
    }
};

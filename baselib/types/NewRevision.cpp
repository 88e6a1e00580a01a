/*
 * Counts up one atomic that all threads of the process share.
 */
#include "baselib/types/NewRevision.h"

#include <atomic>

std::uint64_t NewRevision()
{
    static std::atomic<std::uint64_t> last{0};
    // fetch_add returns the old value, so the first call gives 1.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

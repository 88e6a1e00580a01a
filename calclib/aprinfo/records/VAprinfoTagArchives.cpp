/*
 * Reads a list's element count from a tag tree; missing, zero or negative counts give 0.
 */
#include "calclib/aprinfo/records/VAprinfoTagArchives.h"

#include <algorithm>

namespace aprinfo_io
{

std::uint64_t TagListCount(const VTagTree& tree, const std::wstring& key)
{
    const std::int64_t count = tree.GetInt(key, 0);
    if (count <= 0)
        return 0;
    // Capped by the tree's size: 1000 with size 12 gives 12.
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(count), tree.GetSize());
}

} // namespace aprinfo_io

#pragma once

// A tag tree stored as one multi-record block of a ride data file: element type user-defined, record count
// the number of entries, record size 0, the multi-record count the tree's "recCount" (1 when it is 0), and
// the payload the tree's block form, compressed when the developer setting ZIPPED_MULTIDATA is on.

#include <cstdint>
#include <functional>
#include <string_view>

class VBaseDataFile;
class VDataBlock;
class VTagTree;

class VTagTreeBlock
{
public:
    // Creates the block buffer and fills it; false when the tree has no entry to store (the buffer refuses a
    // data length of 0).
    static bool WriteToBlock(const VTagTree& tree, VDataBlock& block, std::int32_t dataType,
                             std::uint32_t recordVersion);
    // Rebuilds the tree from a loaded block whose record count gives the number of entries; false on
    // malformed data, with what was read before the failure kept.
    static bool Deserialize(VTagTree& tree, const VDataBlock& block);
    // The same, keeping only the entries whose key the filter takes (VTagTree::ReadBlockForm).
    static bool Deserialize(VTagTree& tree, const VDataBlock& block,
                            const std::function<bool(std::string_view key)>& keep);
    // Replaces the file's block of the data type; false, with nothing written, for an empty tree or when
    // the write fails.
    static bool SaveToDataFile(const VTagTree& tree, VBaseDataFile& file, std::int32_t dataType);
    // The first block of the data type; false when there is none or it cannot be read.
    static bool LoadFromDataFile(VTagTree& tree, VBaseDataFile& file, std::int32_t dataType);
};

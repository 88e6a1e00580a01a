/*
 * Converts between a tag tree and the payload of one data block. Saving sizes the tree, creates
 * the block, fills it and then writes it to the file; loading fetches the block by data type and
 * rebuilds the tree from its bytes and record count. The functions keep no state of their own.
 */
#include "c4flib/VTagTreeBlock.h"

#include "baselib/settings/DeveloperSettings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/VDataBlock.h"

bool VTagTreeBlock::WriteToBlock(const VTagTree& tree, VDataBlock& block, std::int32_t dataType,
                                 std::uint32_t recordVersion)
{
    // Serves both as the block's data length and as the span written below, so the tree must not
    // change in between.
    const std::uint64_t size = tree.GetBlockFormSize();
    const VBlockCompression compression =
        ZIPPED_MULTIDATA::Instance().GetValue() ? VBlockCompression::Zstd : VBlockCompression::Plain;
    if (!block.Create(dataType, VElementType::UserDefined, size, tree.GetStoredEntryCount(), 0, recordVersion,
                      VBlockLayout::MultiRecord, compression))
        return false;
    tree.WriteBlockForm(std::span<std::uint8_t>(block.GetWritableData(), size));
    const std::int64_t records = tree.GetRecordCount();
    // Set separately because Create is given the entry count, a different number: a tree of 5
    // entries with a record count of 0 is stored as 5 records and a multi-record count of 1.
    block.SetMultiRecordCount(records == 0 ? 1 : static_cast<std::uint64_t>(records));
    return true;
}

bool VTagTreeBlock::Deserialize(VTagTree& tree, const VDataBlock& block)
{
    if (!block.IsLoaded() || block.GetData() == nullptr)
    {
        // Clearing keeps a caller that ignores the result from seeing the tree's earlier content.
        tree.Clear();
        return false;
    }
    return tree.ReadBlockForm(std::span<const std::uint8_t>(block.GetData(), block.GetDataLength()),
                              block.GetRecordCount());
}

bool VTagTreeBlock::Deserialize(VTagTree& tree, const VDataBlock& block,
                                const std::function<bool(std::string_view key)>& keep)
{
    if (!block.IsLoaded() || block.GetData() == nullptr)
    {
        tree.Clear();
        return false;
    }
    return tree.ReadBlockForm(std::span<const std::uint8_t>(block.GetData(), block.GetDataLength()),
                              block.GetRecordCount(), keep);
}

bool VTagTreeBlock::SaveToDataFile(const VTagTree& tree, VBaseDataFile& file, std::int32_t dataType)
{
    VDataBlock block;
    // A block that could not be filled is not written, so the file stays as it was.
    return WriteToBlock(tree, block, dataType, 0) && block.Write(file);
}

bool VTagTreeBlock::LoadFromDataFile(VTagTree& tree, VBaseDataFile& file, std::int32_t dataType)
{
    VDataBlock block;
    // When the block cannot be loaded, Deserialize is not reached and the tree keeps its earlier
    // content.
    return block.LoadByType(file, dataType, VPayloadUse::InPlace) && Deserialize(tree, block);
}

/*
 * Moves a list of per-frame values between memory and one typed block of a data file. Load picks
 * the decoder by the block's form, tag tree or fixed records, and both end in the same records
 * vector. WriteTags and ReadTags share the three key names below, so a renamed key would make
 * saved lists unreadable. Save writes only a list that counts as loaded.
 */
#include "calclib/dataset/VUgonList.h"

#include <bit>

#include "baselib/tagtree/VTagTree.h"
#include "c4flib/VTagTreeBlock.h"

namespace
{
const std::wstring INDEX_KEY = L"index";
const std::wstring VALUE_KEY = L"value";
const std::wstring CORRUPT_KEY = L"corrupt";
} // namespace

void VUgon::WriteTags(VTagTree& tree, std::uint64_t recordNumber, const std::wstring& prefix) const
{
    tree.SetInt(MakeIndexedKey(prefix, recordNumber, INDEX_KEY), static_cast<std::int64_t>(index));
    tree.SetDouble(MakeIndexedKey(prefix, recordNumber, VALUE_KEY), value);
    tree.SetInt(MakeIndexedKey(prefix, recordNumber, CORRUPT_KEY), corrupt ? 1 : 0);
}

void VUgon::ReadTags(const VTagTree& tree, std::uint64_t recordNumber, const std::wstring& prefix)
{
    index = static_cast<std::uint64_t>(tree.GetInt(MakeIndexedKey(prefix, recordNumber, INDEX_KEY), 0));
    value = static_cast<float>(tree.GetDouble(MakeIndexedKey(prefix, recordNumber, VALUE_KEY), 0));
    corrupt = tree.GetInt(MakeIndexedKey(prefix, recordNumber, CORRUPT_KEY), 0) != 0;
}

bool VUgonList::Load(VBaseDataFile& file, std::int32_t blockType, std::uint64_t frames)
{
    if (loaded)
        return true;
    Reset();
    VDataBlock block;
    if (!block.LoadByType(file, blockType, VPayloadUse::InPlace))
    {
        message = block.GetStatusText();
        return false;
    }
    bool read = false;
    // The preset status serves the record form, whose decoder reports only success or failure; the
    // tag branch replaces it before it starts.
    VBlockStatus failure = VBlockStatus::BadRecordVersion;
    if (block.IsMultiRecord())
    {
        VTagTree tree;
        failure = VBlockStatus::BadBlock;
        // The record count comes from the file: a count beyond the entries the tree holds is refused before
        // any record is made for it.
        read = VTagTreeBlock::Deserialize(tree, block) && tree.GetRecordCount() >= 0 &&
               static_cast<std::uint64_t>(tree.GetRecordCount()) <= tree.GetSize();
        if (read)
        {
            const auto n = static_cast<std::uint64_t>(tree.GetRecordCount());
            records.reserve(n);
            for (std::uint64_t i = 0; i < n; ++i)
            {
                // ReadTags assigns all three fields, so these starting values never survive; a
                // missing key gives ReadTags' own default.
                VUgon record{BAD_INDEX, 0, true};
                record.ReadTags(tree, i, L"");
                records.push_back(record);
            }
        }
    }
    else
    {
        read = DecodeRecordForm(block, frames,
                                [](std::uint32_t index, std::uint32_t word) {
                                    // The word is reinterpreted, not converted: 0x3F800000 becomes
                                    // 1.0. Nothing here supplies a corrupt flag, so it is false.
                                    return VUgon{index, std::bit_cast<float>(word), false};
                                });
    }
    // Both decoders read from the block, so it is released only after them, and before the failure
    // exit so that either outcome passes here.
    ReleaseBlock(file, blockType, block);
    if (!read)
    {
        records.clear();
        message = GetBlockStatusText(failure);
        return false;
    }
    FinishLoad(frames);
    return true;
}

bool VUgonList::LoadSorted(VBaseDataFile& file, std::int32_t blockType, std::uint64_t frames)
{
    if (!Load(file, blockType, frames))
        return false;
    // Also sorts a list that was loaded earlier in file order, because Load returns true for it.
    SortByIndex();
    return true;
}

bool VUgonList::Save(VBaseDataFile& file, std::int32_t blockType)
{
    if (!loaded)
    {
        message = GetBlockStatusText(VBlockStatus::NotLoaded);
        return false;
    }
    if (records.empty())
        return RemoveBlock(file, blockType);
    VTagTree tree;
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].WriteTags(tree, i, L"");
    // Load runs over 0 to count - 1, so the count must match the positions used as record numbers:
    // three records use 0, 1, 2 and store 3.
    tree.SetRecordCount(static_cast<std::int64_t>(records.size()));
    return FinishSave(VTagTreeBlock::SaveToDataFile(tree, file, blockType));
}

#include "calclib/joints/VFeatureMark.h"

#include "c4flib/VTagTreeBlock.h"
#include "calclib/params/VAbsCoordData.h"

namespace
{
const std::wstring NOT_LOADED_TEXT = L"Загрузка не производилась";
const std::wstring MISSING_BLOCK_TEXT = L"Отсутствует блок данных в файле";
const std::wstring BAD_COUNT_TEXT = L"Некорректное число записей списка стыков: ";
} // namespace

bool RaRailgapLess(const VFeatureMark& a, const VFeatureMark& b)
{
    return a.index < b.index;
}

void VFeatureMarkList::Unload()
{
    records.clear();
    loaded = false;
    message = NOT_LOADED_TEXT;
}

bool VFeatureMarkList::FromTagTree(const VTagTree& tree)
{
    const std::int64_t count = tree.GetRecordCount();
    // Every record stored holds at least its frame index among the entries: a count beyond the entries would
    // make up records (and take time and memory) that the block never had.
    if (count < 0 || static_cast<std::uint64_t>(count) > tree.GetSize())
    {
        message = BAD_COUNT_TEXT + std::to_wstring(count);
        return false;
    }
    Unload();
    std::vector<VTagTree> fields = tree.GetRecords(static_cast<std::uint64_t>(count));
    records.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
    {
        records[i].index = fields[i].GetInt(L"index", 0);
        records[i].tree = std::move(fields[i]);
        loaded = true;
    }
    message.clear();
    return true;
}

bool VFeatureMarkList::Load(VBaseDataFile& file)
{
    VTagTree tree;
    if (!VTagTreeBlock::LoadFromDataFile(tree, file, BlockType))
    {
        message = MISSING_BLOCK_TEXT;
        return false;
    }
    return FromTagTree(tree);
}

bool VFeatureMarkList::LoadFromBuffer(const VDataBlock& block)
{
    VTagTree tree;
    if (!VTagTreeBlock::Deserialize(tree, block))
    {
        message = MISSING_BLOCK_TEXT;
        return false;
    }
    return FromTagTree(tree);
}

bool VFeatureMarkList::Save(VBaseDataFile& file)
{
    VTagTree tree;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        // The frame index goes in with the other keys so that the record reads back as it was stored.
        VTagTree fields = records[i].tree;
        fields.SetInt(L"index", records[i].index);
        tree.AddRecord(i, fields);
    }
    tree.SetRecordCount(static_cast<std::int64_t>(records.size()));
    if (!VTagTreeBlock::SaveToDataFile(tree, file, BlockType))
    {
        message = MISSING_BLOCK_TEXT;
        return false;
    }
    message.clear();
    return true;
}

bool VFeatureMarkList::CopyFrom(const VFeatureMarkList& source, const VAbsCoordData& sourceCoords,
                                const VAbsCoordData& coords)
{
    // A copy of the source's records, so that a list copied onto itself still has them.
    const std::vector<VFeatureMark> taken = source.records;
    Unload();
    for (const VFeatureMark& record : taken)
    {
        if (record.index < 0 || coords.GetCount() == 0)
            continue;
        std::uint64_t index = static_cast<std::uint64_t>(record.index);
        if (!coords.MapIndex(index, sourceCoords))
            continue;
        records.emplace_back(record.tree, static_cast<std::int64_t>(index));
    }
    loaded = true;
    message.clear();
    return true;
}

#include "calclib/joints/VFeatureMark.h"

#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"
#include "calclib/params/VAbsCoordData.h"

namespace
{
// The block type of RA_RAILGAP.
constexpr std::int32_t FeatureMarkBlockType = 300;
const wchar_t* const NotLoadedText = L"Загрузка не производилась";
} // namespace

void VFeatureMarkList::Reset()
{
    records.clear();
    loaded = false;
    message = NotLoadedText;
}

void VFeatureMarkList::FromTagTree(const VTagTree& tree)
{
    Reset();
    const std::int64_t count = tree.GetRecordCount();
    for (std::int64_t i = 0; i < count; ++i)
    {
        VFeatureMark record;
        record.tree = tree.GetRecord(static_cast<std::uint64_t>(i));
        record.index = record.tree.GetInt(L"index", 0);
        records.push_back(std::move(record));
        loaded = true;
    }
    message.clear();
}

bool VFeatureMarkList::Load(VBaseDataFile& file)
{
    VTagTree tree;
    if (!VTagTreeBlock::LoadFromDataFile(tree, file, FeatureMarkBlockType))
    {
        message = MissingDataBlockText();
        return false;
    }
    FromTagTree(tree);
    return true;
}

bool VFeatureMarkList::LoadFromBuffer(const VDataBlock& block)
{
    VTagTree tree;
    if (!VTagTreeBlock::Deserialize(tree, block))
    {
        message = MissingDataBlockText();
        return false;
    }
    FromTagTree(tree);
    return true;
}

bool VFeatureMarkList::Save(VBaseDataFile& file)
{
    VTagTree tree;
    for (std::uint64_t i = 0; i < records.size(); ++i)
    {
        tree.AddRecord(i, records[i].tree);
        tree.SetInt(MakeIndexedKey(L"", i, L"index"), records[i].index);
    }
    tree.SetRecordCount(static_cast<std::int64_t>(records.size()));
    if (!VTagTreeBlock::SaveToDataFile(tree, file, FeatureMarkBlockType))
    {
        message = MissingDataBlockText();
        return false;
    }
    message.clear();
    return true;
}

bool VFeatureMarkList::CopyFrom(const VFeatureMarkList& source, const VAbsCoordData& sourceCoords,
                                const VAbsCoordData& coords)
{
    Reset();
    for (const VFeatureMark& record : source.records)
    {
        auto index = static_cast<std::uint64_t>(record.index);
        if (record.index < 0 || coords.GetCount() == 0 || !coords.MapIndex(index, sourceCoords))
            continue;
        VFeatureMark copy = record;
        copy.index = static_cast<std::int64_t>(index);
        records.push_back(std::move(copy));
    }
    loaded = true;
    message.clear();
    return true;
}

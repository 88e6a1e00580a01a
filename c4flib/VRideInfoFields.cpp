/*
 * Keeps key/value texts in a sorted map and moves them to and from one data block as tagged
 * strings. Load finds the block by data type and hands it to ReadPairs, which merges pairs without
 * overwriting keys already in the map. Save measures the map first, then creates a block of that
 * length and fills it.
 */
#include "c4flib/VRideInfoFields.h"

#include "c4flib/VDataBlock.h"
#include "c4flib/paramdesc/parameters.h"

// Sets loaded even when other was not loaded, so a later Load on the target returns true without
// reading the file. The copy constructor carries over other's flag instead.
VRideInfoFields& VRideInfoFields::operator=(const VRideInfoFields& other)
{
    fields = other.fields;
    loaded = true;
    return *this;
}

const std::wstring& VRideInfoFields::Get(const std::wstring& key) const
{
    // Static because a reference to it is returned and must outlive the call.
    static const std::wstring empty;
    const auto found = fields.find(key);
    return found == fields.end() ? empty : found->second;
}

bool VRideInfoFields::ReadPairs(const VDataBlock& block)
{
    // Older writers stored these two keys differently.
    const bool isRideInfo = block.GetDataType() == GetParameterDataType(PRM_HEADER_ADDON);
    const std::wstring oldAccompanied = std::wstring(VRideInfoKey::Accompanied) + L"`";
    std::uint64_t position = 0;
    for (std::uint64_t i = 0; i < block.GetRecordCount(); ++i)
    {
        std::wstring key;
        std::wstring value;
        if (!ReadTaggedString(key, block, position) || !ReadTaggedString(value, block, position))
            return false;
        if (isRideInfo && key == oldAccompanied)
            key = VRideInfoKey::Accompanied;
        else if (isRideInfo && key.empty())
            key = VRideInfoKey::ProgVersion;
        // emplace keeps an existing value: one Set before Load, or the first of two equal keys,
        // wins.
        fields.emplace(key, value);
    }
    return true;
}

bool VRideInfoFields::Load(VBaseDataFile& file, std::int32_t dataType)
{
    if (loaded)
        return true;
    VDataBlock block;
    if (!block.LoadByType(file, dataType, VPayloadUse::InPlace))
        return false;
    return ReadPairs(block);
}

bool VRideInfoFields::Save(VBaseDataFile& file, std::int32_t dataType) const
{
    if (fields.empty())
        return false;
    std::uint64_t length = 0;
    // Must count exactly the strings that the loop below writes, since the block is created with
    // this length.
    for (const auto& [key, value] : fields)
        length += GetSerializedStringSize(key) + GetSerializedStringSize(value);
    VDataBlock block;
    if (!block.Create(dataType, VElementType::UserDefined, length, fields.size(), 0, 1, VBlockLayout::Records,
                      VBlockCompression::Plain))
        return false;
    std::uint64_t position = 0;
    for (const auto& [key, value] : fields)
    {
        if (!WriteTaggedString(key, block, position) || !WriteTaggedString(value, block, position))
            return false;
    }
    return block.Write(file);
}

const std::wstring& VRideInfoFields::GetMissingBlockText()
{
    return GetBlockStatusText(VBlockStatus::NoBlock);
}

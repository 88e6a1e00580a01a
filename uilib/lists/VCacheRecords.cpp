#include "uilib/lists/VCacheRecords.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagEntryReader.h"

namespace
{
struct VRecordEntry
{
    std::uint64_t index;
    std::uint32_t field;
    std::uint64_t place;
};

// The record index and field of a key "index.field" as MakeIndexedKey writes it: the index in decimal without
// leading zeros. False for any other key, which no record reads.
bool SplitRecordKey(std::string_view key, std::uint64_t& index, std::string_view& field)
{
    const std::size_t dot = key.find('.');
    if (dot == 0 || dot == std::string_view::npos || (key[0] == '0' && dot > 1))
        return false;
    const char* end = key.data() + dot;
    const auto [stop, error] = std::from_chars(key.data(), end, index);
    if (error != std::errc() || stop != end)
        return false;
    field = key.substr(dot + 1);
    return true;
}
} // namespace

void VCacheRecords::Clear()
{
    block.clear();
    otherKeys.clear();
    fieldIds.clear();
    fieldNames.clear();
    recordStarts.clear();
    recordFields.clear();
    recordCount = 0;
    size = 0;
}

bool VCacheRecords::ReadFile(const std::wstring& fileName)
{
    Clear();
    if (ReadEntries(fileName))
        return true;
    Clear();
    return false;
}

bool VCacheRecords::ReadEntries(const std::wstring& fileName)
{
    std::uint32_t entryCount = 0;
    if (!ReadTagFileBlock(fileName, block, entryCount))
        return false;
    // One pass checks every entry as the tree reads it and notes where each value stands.
    std::vector<VRecordEntry> entries;
    entries.reserve(std::min<std::size_t>(entryCount, block.size() / 12));
    VTagEntryReader reader(block);
    std::string key;
    VTagValue value;
    for (std::uint32_t i = 0; i < entryCount; ++i)
    {
        if (!reader.GetKey(key))
            return false;
        const std::uint64_t place = reader.GetPosition();
        if (!reader.GetValue(value))
            return false;
        std::uint64_t index = 0;
        std::string_view field;
        if (!SplitRecordKey(key, index, field))
        {
            otherKeys[key] = place;
            continue;
        }
        auto id = fieldIds.find(field);
        if (id == fieldIds.end())
        {
            const auto next = static_cast<std::uint32_t>(fieldNames.size());
            id = fieldIds.emplace(fieldNames.emplace_back(field), next).first;
        }
        entries.push_back({index, id->second, place});
    }
    // A record count beyond the entries is refused by the caller; no room is made for it.
    const std::int64_t count = GetRecordCount();
    recordCount = count >= 0 && static_cast<std::uint64_t>(count) <= entryCount ? static_cast<std::size_t>(count) : 0;
    // The records' entries grouped by record, each group in the file's order (a counting sort).
    recordStarts.assign(recordCount + 1, 0);
    for (const VRecordEntry& entry : entries)
        if (entry.index < recordCount)
            ++recordStarts[entry.index + 1];
    for (std::size_t i = 0; i < recordCount; ++i)
        recordStarts[i + 1] += recordStarts[i];
    recordFields.resize(recordStarts[recordCount]);
    std::vector<std::size_t> next(recordStarts.begin(), recordStarts.end() - 1);
    // The record that last held each field: a field held twice in one record is one key.
    std::vector<std::uint64_t> lastRecord(fieldNames.size(), UINT64_MAX);
    std::size_t recordKeys = 0;
    for (const VRecordEntry& entry : entries)
    {
        if (entry.index >= recordCount)
        {
            otherKeys[std::to_string(entry.index) + '.' + fieldNames[entry.field]] = entry.place;
            continue;
        }
        recordFields[next[entry.index]++] = {entry.field, entry.place};
    }
    for (std::size_t record = 0; record < recordCount; ++record)
        for (std::size_t i = recordStarts[record]; i < recordStarts[record + 1]; ++i)
            if (std::exchange(lastRecord[recordFields[i].field], record) != record)
                ++recordKeys;
    size = recordKeys + otherKeys.size();
    return true;
}

VTagValue VCacheRecords::ValueAt(std::uint64_t place) const
{
    VTagValue value;
    VTagEntryReader reader(block, place);
    reader.GetValue(value);
    return value;
}

std::int64_t VCacheRecords::GetInt(const std::wstring& key, std::int64_t defaultValue) const
{
    const auto found = otherKeys.find(WStringToUtf8(key));
    if (found == otherKeys.end())
        return defaultValue;
    const VTagValue value = ValueAt(found->second);
    const auto* number = std::get_if<std::int64_t>(&value.data);
    return number ? *number : defaultValue;
}

VTagValue VCacheRecords::Find(std::size_t index, const wchar_t* field) const
{
    if (index >= recordCount)
        return {};
    const auto id = fieldIds.find(WStringToUtf8(field));
    if (id == fieldIds.end())
        return {};
    // From the end: the last of a repeated key holds.
    for (std::size_t i = recordStarts[index + 1]; i > recordStarts[index]; --i)
        if (recordFields[i - 1].field == id->second)
            return ValueAt(recordFields[i - 1].place);
    return {};
}

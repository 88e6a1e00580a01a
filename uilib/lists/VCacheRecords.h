#pragma once

// The entries of a list's cache file (ListCache.h) read straight from the file's block form, without a tag tree:
// the values stay where they are in the file's bytes, each record's fields grouped together, and a value is
// decoded when its record is read. The file is taken or refused as VTagTree::ReadFile takes or refuses it, and a
// key reads as the tree's key reads: the last of a repeated key holds, another key holds nothing.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "baselib/tagtree/VTagTree.h"

class VCacheRecords
{
public:
    VCacheRecords() = default;
    // The field ids refer to the names this object holds.
    VCacheRecords(const VCacheRecords&) = delete;
    VCacheRecords& operator=(const VCacheRecords&) = delete;

    // False, holding nothing, when the file cannot be opened, is not a tag-tree file, or an entry is malformed or
    // cut.
    bool ReadFile(const std::wstring& fileName);

    // The keys outside the records ("cacheVersion"); the default when missing or of another kind.
    std::int64_t GetInt(const std::wstring& key, std::int64_t defaultValue) const;
    // The integer under "recCount"; 0 when missing or not an integer.
    std::int64_t GetRecordCount() const { return GetInt(L"recCount", 0); }
    // The keys, each counted once, as VTagTree::GetSize.
    std::size_t GetSize() const { return size; }

    // The value of the key "index.field"; of kind None when missing. Only the records below the record count,
    // when that count is no more than the file's entries, are at hand.
    VTagValue Find(std::size_t index, const wchar_t* field) const;

private:
    struct VRecordField
    {
        std::uint32_t field;
        std::uint64_t place;
    };

    void Clear();
    bool ReadEntries(const std::wstring& fileName);
    // The value whose field begins at the place in the block; the place was read once already.
    VTagValue ValueAt(std::uint64_t place) const;

    std::vector<std::uint8_t> block;
    // Where the value of each key outside the records begins in the block.
    std::unordered_map<std::string, std::uint64_t> otherKeys;
    // The field names of the records' keys, numbered as they first come.
    std::deque<std::string> fieldNames;
    std::unordered_map<std::string_view, std::uint32_t> fieldIds;
    // The fields of record i, in the file's order: recordFields[recordStarts[i] .. recordStarts[i + 1]).
    std::vector<std::size_t> recordStarts;
    std::vector<VRecordField> recordFields;
    std::size_t recordCount = 0;
    std::size_t size = 0;
};

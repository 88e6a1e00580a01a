#pragma once

// The entries of a tag tree's block form (VTagTree.h) one after the other, read with the shared field reader,
// for readers that take the entries as they come instead of building a tree; VTagTree::ReadBlockForm reads
// through it too, so both accept and refuse the same bytes. A failed field ends the reading.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "baselib/tagtree/VTagTree.h"
#include "baselib/tagtree/VTaggedFieldReader.h"

class VTagEntryReader
{
public:
    // Reads from `position`, the start of a key or of a value field.
    explicit VTagEntryReader(std::span<const std::uint8_t> bytes, std::uint64_t position = 0);
    // The field reader refers to this reader's own position.
    VTagEntryReader(const VTagEntryReader&) = delete;
    VTagEntryReader& operator=(const VTagEntryReader&) = delete;

    // Where the next field begins.
    std::uint64_t GetPosition() const { return position; }

    bool GetKey(std::wstring& key) { return fields.GetString(key) == VFieldRead::Ok; }
    // The key in UTF-8 as the wide key reads: an ASCII key as stored, without a wide text made for it; any other
    // converted, each bad byte sequence a replacement character.
    bool GetKey(std::string& key);
    // The value field whose tag comes next; an unknown tag gives an entry without a value.
    bool GetValue(VTagValue& value);

private:
    template <typename T> bool GetAs(VTagValue& value, VFieldRead (VTaggedFieldReader::*read)(T&));
    template <typename T> bool GetNumber(VTagValue& value);
    bool GetPicture(VTagValue& value);

    std::uint64_t position;
    VTaggedFieldReader fields;
};

// The head of a tag-tree file, before its u32 entry count.
inline constexpr char TagFileSignature[] = "MultiData000";
inline constexpr std::size_t TagFileSignatureSize = sizeof TagFileSignature - 1;

// The entry count and the block form of a tag-tree file (VTagTree::SaveToFile); false when the file cannot be
// opened or read ("Не удалось прочитать файл …" in refusal when given) or is not headed "MultiData000" (a
// refusal that says so).
bool ReadTagFileBlock(const std::wstring& fileName, std::vector<std::uint8_t>& block, std::uint32_t& entryCount,
                      std::wstring* refusal = nullptr);

/*
 * Holds a list of encoded pictures in memory, moves it to and from one block of a data file, and
 * copies selected parts of one list into another. Load takes the block apart record by record with
 * ReadPictureRecord. Save has WriteBlock size, create and fill a new block and only then puts it
 * into the file. Pictures without data may stand in the list but are neither stored nor copied by
 * CopyRange and CopyByKm. The loaded flag keeps Load from reading twice, and the message tells why
 * loading or saving failed.
 */
#include "calclib/joints/VPictureList.h"

#include <algorithm>
#include <utility>

#include "baselib/strlib/WholeFiles.h"
#include "baselib/tagtree/VFieldTags.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"

namespace
{
bool HasData(const VPicture& picture)
{
    return !picture.data.empty();
}

// The lowest byte goes first whatever the byte order of the machine: 0x01020304 is stored as 04 03
// 02 01.
bool WriteWord(std::uint32_t value, VDataBlock& block, std::uint64_t& position)
{
    const std::uint8_t bytes[4]{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return block.WriteBytes(bytes, sizeof bytes, position);
}

bool ReadWord(std::uint32_t& value, const VDataBlock& block, std::uint64_t& position)
{
    std::uint8_t bytes[4]{};
    if (!ReadBufferBytes(bytes, sizeof bytes, block, position))
        return false;
    // Each byte is widened to 32 bits before its shift; as a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
            static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}
} // namespace

// The order of these writes is the record format, so ReadPictureRecord must follow it field by
// field. The chain stops at the first write that fails.
bool WritePictureRecord(const VPicture& picture, VDataBlock& block, std::uint64_t& position)
{
    return WriteWord(VFieldTag::Picture, block, position) &&
           WriteWord(static_cast<std::uint32_t>(picture.index), block, position) &&
           WriteWord(picture.dpp, block, position) &&
           WriteWord(static_cast<std::uint32_t>(picture.type), block, position) &&
           WriteTaggedString(picture.comment, block, position) && WriteTaggedDateTime(picture.time, block, position) &&
           WriteTaggedBytes(picture.data, block, position);
}

bool ReadPictureRecord(VPicture& picture, const VDataBlock& block, std::uint64_t& position)
{
    // Everything is read into locals and handed over after the last field, so a record that breaks
    // off midway moves neither the caller's picture nor its position.
    std::uint64_t at = position;
    std::uint32_t tag = 0;
    std::uint32_t index = 0;
    std::uint32_t type = 0;
    VPicture read;
    if (!ReadWord(tag, block, at) || tag != VFieldTag::Picture || !ReadWord(index, block, at) ||
        !ReadWord(read.dpp, block, at) || !ReadWord(type, block, at) || !ReadTaggedString(read.comment, block, at) ||
        !ReadTaggedDateTime(read.time, block, at) || !ReadTaggedBytes(read.data, block, at))
        return false;
    // Index and type travel as unsigned words: an index of -1 is stored as 0xFFFFFFFF and becomes
    // -1 again here.
    read.index = static_cast<std::int32_t>(index);
    read.type = static_cast<std::int32_t>(type);
    picture = std::move(read);
    position = at;
    return true;
}

bool LoadPictureFromFile(VPicture& picture, const std::filesystem::path& path, const std::wstring& mime,
                         std::int32_t index, std::uint32_t dpp, const VDateTime& time, std::int32_t type)
{
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes)
        return false;
    picture.data.assign(bytes->begin(), bytes->end());
    picture.comment = mime;
    picture.index = index;
    picture.dpp = dpp;
    picture.time = time;
    picture.type = type;
    return true;
}

bool SavePictureToFile(const VPicture& picture, const std::filesystem::path& path, std::wstring* refusal)
{
    return ReplaceFileContents(path, std::string(picture.data.begin(), picture.data.end()), refusal);
}

void VPictureList::Reset()
{
    pictures.clear();
    loaded = false;
    message = GetBlockStatusText(VBlockStatus::NotLoaded);
}

bool VPictureList::Load(VBaseDataFile& file, std::int32_t blockType)
{
    if (loaded)
        return true;
    VDataBlock block;
    if (!block.LoadByType(file, blockType, VPayloadUse::InPlace))
    {
        message = GetBlockStatusText(VBlockStatus::NoBlock);
        return false;
    }
    if (block.GetDataLength() == 0 || block.GetData() == nullptr)
    {
        message = GetBlockStatusText(VBlockStatus::EmptyDataSet);
        return false;
    }
    // The record count comes from the file: the records themselves say where the payload ends.
    std::uint64_t position = 0;
    for (std::uint64_t i = 0; i < block.GetRecordCount(); ++i)
    {
        VPicture picture;
        if (!ReadPictureRecord(picture, block, position))
        {
            message = GetBlockStatusText(VBlockStatus::BadRecord);
            return false;
        }
        pictures.push_back(std::move(picture));
        // Set from the first record on: if a later one fails, the pictures read so far count as
        // loaded and another Load does not append them again.
        loaded = true;
    }
    loaded = true;
    message.clear();
    return true;
}

bool VPictureList::WriteBlock(VDataBlock& block, std::int32_t blockType)
{
    // The count, GetByteSize and the loop below must select by the same HasData test, because the
    // block is created for that many records and bytes. Of three pictures with one empty, two are
    // counted, sized and written.
    const auto count = static_cast<std::uint64_t>(
        std::count_if(pictures.begin(), pictures.end(), [](const VPicture& p) { return HasData(p); }));
    if (count == 0)
    {
        message = GetBlockStatusText(VBlockStatus::EmptyDataSet);
        return false;
    }
    if (!block.Create(blockType, VElementType::UserDefined, GetByteSize(), count, 0, 1, VBlockLayout::Records,
                      VBlockCompression::Zstd))
    {
        message = GetBlockStatusText(VBlockStatus::CreateBlockFailed);
        return false;
    }
    std::uint64_t position = 0;
    for (const VPicture& picture : pictures)
        if (HasData(picture) && !WritePictureRecord(picture, block, position))
        {
            message = GetBlockStatusText(VBlockStatus::CreateBlockFailed);
            return false;
        }
    return true;
}

bool VPictureList::Save(VBaseDataFile& file, std::int32_t blockType)
{
    // Having nothing to store is a success here and removes the stored block, so this test must
    // come before WriteBlock, which refuses such a list.
    if (std::none_of(pictures.begin(), pictures.end(), [](const VPicture& p) { return HasData(p); }))
    {
        if (const std::int64_t stored = file.FindBlock(static_cast<std::uint32_t>(blockType), 0); stored >= 0)
            file.DeleteBlock(static_cast<std::size_t>(stored));
        message.clear();
        return true;
    }
    VDataBlock block;
    // WriteBlock has already set the message, and it works without the file, so the stored block
    // is still as it was.
    if (!WriteBlock(block, blockType))
        return false;
    if (!block.Write(file))
    {
        message = GetBlockStatusText(VBlockStatus::WriteFailed);
        return false;
    }
    message.clear();
    return true;
}

std::uint64_t VPictureList::GetByteSize() const
{
    std::uint64_t size = 0;
    for (const VPicture& picture : pictures)
        if (HasData(picture))
            size += picture.GetFieldSize();
    return size;
}

std::uint64_t VPictureList::CountOfType(std::int32_t type) const
{
    return static_cast<std::uint64_t>(
        std::count_if(pictures.begin(), pictures.end(), [type](const VPicture& p) { return p.type == type; }));
}

// Indexes are compared as unsigned, so a picture with index -1 is found by frame 4294967295 and by
// no smaller one.
std::int64_t VPictureList::Find(std::uint32_t frame, std::int32_t type) const
{
    const auto found =
        std::find_if(pictures.begin(), pictures.end(),
                     [&](const VPicture& p) { return static_cast<std::uint32_t>(p.index) == frame && p.type == type; });
    return found == pictures.end() ? -1 : found - pictures.begin();
}

std::int64_t VPictureList::FindByDpp(std::uint32_t pulses, std::int32_t type) const
{
    const auto found = std::find_if(pictures.begin(), pictures.end(),
                                    [&](const VPicture& p) { return p.dpp == pulses && p.type == type; });
    return found == pictures.end() ? -1 : found - pictures.begin();
}

void VPictureList::RemoveType(std::int32_t type)
{
    std::erase_if(pictures, [type](const VPicture& p) { return p.type == type; });
}

void VPictureList::RemoveEmpty()
{
    std::erase_if(pictures, [](const VPicture& p) { return !HasData(p); });
}

// The source must be another list, since this one is emptied before the source is read.
void VPictureList::CopyRange(const VPictureList& source, std::uint64_t first, std::uint64_t last)
{
    pictures.clear();
    for (const VPicture& picture : source.pictures)
    {
        const auto index = static_cast<std::uint32_t>(picture.index);
        if (HasData(picture) && index >= first && index <= last)
        {
            pictures.push_back(picture);
            // With first at 100, the picture of frame 150 gets index 50. The test above keeps the
            // unsigned difference from wrapping.
            pictures.back().index = static_cast<std::int32_t>(index - first);
        }
    }
    // The copy counts as loaded, so Load will not append a file's pictures to it before a Reset.
    loaded = true;
    message.clear();
}

void VPictureList::CopyByKm(const VPictureList& source, std::int32_t first, std::int32_t last)
{
    // Bounds given as 12 and 10 select kilometres 10 to 12; left unswapped, they would match
    // nothing.
    if (first > last)
        std::swap(first, last);
    pictures.clear();
    for (const VPicture& picture : source.pictures)
    {
        const auto km = static_cast<std::int32_t>(picture.dpp);
        if (HasData(picture) && km >= first && km <= last)
            pictures.push_back(picture);
    }
    loaded = true;
    message.clear();
}

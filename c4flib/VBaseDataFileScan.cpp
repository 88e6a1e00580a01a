// The block list of a ride data file: the scan that walks the blocks, lists a last one cut by the end of the file,
// sorts out the blocks of saves that were not committed and drops the blocks that a newer copy or a deletion replaced.
#include "c4flib/VBaseDataFile.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

#include <boost/format.hpp>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "c4flib/BlockCrc32.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VDeletionRecord.h"
#include "c4flib/VScanWindow.h"

using namespace VDataFileLayout;

namespace
{
constexpr std::uint64_t BlockHeaderSize = VBlockHeader::Size;
// The bytes of a block header up to the end of its data type (a u32 at 8).
constexpr std::uint64_t DataTypeEnd = 12;

void LogRecordSizeMismatch(const VBlockHeader& header)
{
    const std::uint64_t dataLength = header.GetDataLength();
    const std::uint64_t recordSize = header.GetRecordSize();
    const std::uint64_t recordCount = header.GetRecordCount();
    if (recordSize == 0 || recordCount == 0 || recordSize * recordCount == dataLength)
        return;
    VLogStream(LogLevelError) << L"Некорректные данные заголовка блока данных для типа данных " +
                                     std::to_wstring(header.GetDataType());
    VLogStream(LogLevelError) << (boost::wformat(L"Размер данных %1% != размер записи %2% * число записей %3%") %
                                  dataLength % recordSize % recordCount)
                                     .str();
}
} // namespace

void VBaseDataFile::LogSizeMismatch(const VBlockEntry& previous, std::uint64_t actual)
{
    const std::uint64_t stored = previous.copy.GetStoredLength();
    if (actual == stored)
        return;
    const int level = actual < stored ? LogLevelError : LogLevelWarn;
    const wchar_t* relation =
        actual < stored ? L" меньше указанного в заголовке блока " : L" не соответствует указанному в заголовке блока ";
    VLogStream(level) << L"Некорректные данные заголовка блока данных для типа данных " +
                             std::to_wstring(previous.copy.GetDataType());
    VLogStream(level) << L"Фактический размер блока данных " + std::to_wstring(actual) + relation +
                             std::to_wstring(stored);
}

bool VBaseDataFile::InitBlockList()
{
    blocks.clear();
    superseded.clear();
    uncommitted.clear();
    deletionRecords.clear();
    pendingHeader.clear();
    hasCommitRecord = ReadCommitRecord(committedGeneration);
    wholeEnd = FileHeaderSize;
    const std::uint64_t size = file.GetSize();
    VScanWindow window(file);

    // Steps over the whole free blocks from at; the position after them, none when a window fails.
    const auto skipFree = [&](std::uint64_t at) -> std::optional<std::uint64_t>
    {
        while (at + BlockHeaderSize <= size)
        {
            const std::uint8_t* bytes = window.At(at);
            if (!bytes)
                return std::nullopt;
            const std::uint64_t end = at + BlockHeaderSize + VBlockHeader(bytes).GetStoredLength();
            if (!VBlockHeader::HasFreeMarker(bytes) || end > size)
                break;
            at = wholeEnd = end;
        }
        return at;
    };

    // Blocks are walked by their stored lengths, so bytes "DATABLK" inside a payload (compressed data,
    // pictures, numbers) are never taken for a header. The marker is searched for only where the walk
    // loses its footing: at the first block and after a block whose length does not lead to a header.
    const std::optional<std::uint64_t> first = skipFree(FileHeaderSize);
    if (!first)
        return false;
    std::uint64_t next = *first;
    bool onHeader = false;
    // Bytes of the free blocks that the walk stepped over right behind the last listed block: they belong to no block,
    // so they make the distance to the next header no longer than the last one's length says.
    std::uint64_t freeBehind = 0;
    for (;;)
    {
        std::uint64_t position = next;
        if (!onHeader)
        {
            bool failed = false;
            const std::optional<std::uint64_t> found = window.FindMarker(next, failed);
            if (failed)
                return false;
            if (!found)
                break;
            position = *found;
        }
        const std::uint8_t* bytes = window.At(position);
        if (!bytes)
            return false;

        VBlockEntry entry;
        entry.offset = position;
        entry.copy = VBlockHeader(bytes);
        if (!blocks.empty())
        {
            const std::uint64_t distance = position - blocks.back().offset - BlockHeaderSize;
            const std::uint64_t behind = blocks.back().copy.GetStoredLength() + freeBehind;
            LogSizeMismatch(blocks.back(), distance >= behind ? distance - freeBehind : distance);
        }
        LogRecordSizeMismatch(entry.copy);
        blocks.push_back(entry);
        freeBehind = 0;

        const std::uint64_t end = position + BlockHeaderSize + entry.copy.GetStoredLength();
        if (end > size)
        {
            next = position + 1;
            onHeader = false;
            continue;
        }
        wholeEnd = end;
        const std::optional<std::uint64_t> after = skipFree(end);
        if (!after)
            return false;
        freeBehind = *after - end;
        if (*after == size)
            break;
        onHeader = false;
        if (*after + BlockHeaderSize <= size)
        {
            const std::uint8_t* following = window.At(*after);
            if (!following)
                return false;
            onHeader = VBlockHeader::HasMarker(following);
        }
        // Free blocks are whole: a search for the marker starts behind them.
        next = onHeader || *after > end ? *after : position + 1;
    }

    // A last block cut short by the end of the file (an interrupted copy) is listed; say so. The end of the walk lies
    // behind the free blocks that follow the last block.
    const std::uint64_t tail =
        blocks.empty() ? *first
                       : blocks.back().offset + BlockHeaderSize + blocks.back().copy.GetStoredLength() + freeBehind;
    if (tail > size)
        LogSizeMismatch(blocks.back(), size - blocks.back().offset - BlockHeaderSize);
    else if (tail < size && size - tail < BlockHeaderSize)
    {
        // Cut inside its header, it leaves fewer than 128 bytes behind the block before it, which no scan
        // position covers. Once they hold its data type, those bytes are listed as a block all the same (the rest
        // of its header zero), so that its loss is seen as that of a block cut inside its payload: mapping it fails.
        // Fewer bytes name no block: the cut one is missing, and no other type is taken for its.
        std::uint8_t bytes[BlockHeaderSize] = {};
        if (!window.Copy(tail, static_cast<std::size_t>(size - tail), bytes))
            return false;
        VBlockEntry entry;
        entry.offset = tail;
        entry.copy = VBlockHeader(bytes);
        const bool typed = size - tail >= DataTypeEnd;
        VLogStream(LogLevelError) << L"Некорректные данные заголовка блока данных для типа данных " +
                                         (typed ? std::to_wstring(entry.copy.GetDataType()) : std::wstring(L"?"));
        VLogStream(LogLevelError) << L"Фактический размер заголовка блока данных " + std::to_wstring(size - tail) +
                                         L" меньше " + std::to_wstring(BlockHeaderSize);
        if (typed)
            blocks.push_back(entry);
    }
    SortOutSaves();
    if (HoldsOneBlockPerType())
        DropSupersededBlocks();
    return true;
}

void VBaseDataFile::SortOutSaves()
{
    // In a file that no save of this container committed, every block counts whatever its bytes 24-27 hold: another
    // writer may have left anything there.
    const std::uint32_t visible =
        inSave ? saveGeneration : (hasCommitRecord ? committedGeneration : std::numeric_limits<std::uint32_t>::max());
    std::deque<VBlockEntry> kept;
    std::optional<VBlockEntry> headerBlock;
    std::vector<VBlockEntry> records;
    std::uint64_t keptEnd = FileHeaderSize;
    bool uncommittedTail = false;
    for (const VBlockEntry& entry : blocks)
    {
        if (entry.copy.GetSaveGeneration() > visible)
        {
            if (IsWhole(entry))
                uncommitted.push_back(entry.offset);
            uncommittedTail = true;
            continue;
        }
        uncommittedTail = false;
        keptEnd = std::min(entry.offset + BlockHeaderSize + entry.copy.GetStoredLength(), file.GetSize());
        // The copies that the open save replaces stay in the file, and out of the list, until it is committed.
        if (inSave && std::find(replaced.begin(), replaced.end(), entry.offset) != replaced.end())
            continue;
        if (entry.copy.GetDataType() != SaveHeaderType)
        {
            kept.push_back(entry);
            continue;
        }
        if (entry.copy.GetStoredLength() != RideHeaderSize)
        {
            records.push_back(entry);
            continue;
        }
        if (headerBlock && IsWhole(*headerBlock))
            superseded.push_back(headerBlock->offset);
        headerBlock = entry;
    }
    blocks.swap(kept);
    if (uncommittedTail)
    {
        // Nothing that counts follows the blocks of the save that was cut: they go with the broken end.
        wholeEnd = std::min(wholeEnd, keptEnd);
        std::erase_if(uncommitted, [keptEnd](std::uint64_t offset) { return offset >= keptEnd; });
    }
    HonourDeletionRecords(records);
    if (!headerBlock || !IsWhole(*headerBlock) || headerBlock->copy.GetStoredLength() != RideHeaderSize)
        return;
    const std::uint64_t start = file.AlignDown(headerBlock->offset);
    const std::uint64_t end = headerBlock->offset + BlockHeaderSize + RideHeaderSize;
    std::uint8_t* view = file.MapView(start, static_cast<std::size_t>(end - start));
    if (!view)
        return;
    const std::uint8_t* bytes = view + (headerBlock->offset + BlockHeaderSize - start);
    if (ComputeBlockCrc32(bytes, RideHeaderSize) == headerBlock->copy.GetCrc())
    {
        pendingHeader.assign(bytes, bytes + RideHeaderSize);
        pendingHeaderOffset = headerBlock->offset;
    }
    file.UnmapView(view);
}

void VBaseDataFile::HonourDeletionRecords(const std::vector<VBlockEntry>& records)
{
    for (const VBlockEntry& record : records)
    {
        if (!IsWhole(record))
            continue;
        // Given up by the next save once the blocks it names are free for good.
        deletionRecords.push_back(record.offset);
        std::optional<std::vector<std::uint64_t>> offsets = ReadDeletionRecord(record);
        if (!offsets)
        {
            VLogStream(LogLevelWarn) << (boost::wformat(L"%1%: запись удалённых блоков по смещению %2% не читается") %
                                         file.GetFileName() % record.offset)
                                            .str();
            continue;
        }
        // Only blocks before the record were there when the save gave them up.
        std::sort(offsets->begin(), offsets->end());
        std::erase_if(blocks,
                      [&](const VBlockEntry& entry)
                      {
                          if (entry.offset >= record.offset ||
                              !std::binary_search(offsets->begin(), offsets->end(), entry.offset))
                              return false;
                          if (IsWhole(entry))
                              superseded.push_back(entry.offset);
                          return true;
                      });
    }
}

std::optional<std::vector<std::uint64_t>> VBaseDataFile::ReadDeletionRecord(const VBlockEntry& record)
{
    const std::uint64_t length = record.copy.GetStoredLength();
    const std::uint64_t start = file.AlignDown(record.offset);
    std::uint8_t* view =
        file.MapView(start, static_cast<std::size_t>(record.offset + BlockHeaderSize + length - start));
    if (!view)
        return std::nullopt;
    const std::uint8_t* payload = view + (record.offset + BlockHeaderSize - start);
    std::optional<std::vector<std::uint64_t>> offsets;
    if (ComputeBlockCrc32(payload, static_cast<std::size_t>(length)) == record.copy.GetCrc())
        offsets = DecodeDeletionRecord(payload, length);
    file.UnmapView(view);
    return offsets;
}

void VBaseDataFile::DropSupersededBlocks()
{
    std::map<std::uint32_t, std::vector<std::size_t>> byType;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        byType[blocks[i].copy.GetDataType()].push_back(i);
    // Readable: whole, and its payload decompresses and matches its checksum. Only blocks of a type that the
    // file holds more than once are read here, so a file saved whole costs nothing.
    const auto readable = [this](std::size_t index)
    {
        if (!IsWhole(blocks[index]))
            return false;
        bool read = false;
        try
        {
            VDataBlock block;
            read = block.Read(GetBlock(index), VPayloadUse::InPlace);
        }
        catch (const VException&)
        {
        }
        UnmapBlock(index);
        return read;
    };
    std::vector<std::size_t> dropped;
    for (const auto& [type, indices] : byType)
    {
        if (indices.size() < 2)
            continue;
        // Blocks are only ever appended, so the later in the file is the newer; when none reads, the newest
        // stays listed and its read reports the damage.
        std::size_t kept = indices.back();
        for (auto i = indices.rbegin(); i != indices.rend(); ++i)
            if (readable(*i))
            {
                kept = *i;
                break;
            }
        for (std::size_t index : indices)
            if (index != kept)
                dropped.push_back(index);
        VLogStream(LogLevelWarn) << (boost::wformat(L"%1%: %2% блока данных типа %3%, читается последний целый "
                                                    L"(смещение %4%), прочие будут удалены при записи в файл") %
                                     file.GetFileName() % indices.size() % type % blocks[kept].offset)
                                        .str();
    }
    std::sort(dropped.rbegin(), dropped.rend());
    for (std::size_t index : dropped)
    {
        if (IsWhole(blocks[index]))
            superseded.push_back(blocks[index].offset);
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

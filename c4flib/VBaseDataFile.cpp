#include "c4flib/VBaseDataFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>

#include <boost/format.hpp>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "c4flib/BlockCrc32.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDeletionRecord.h"

using namespace VDataFileLayout;

namespace
{
constexpr std::uint64_t BlockHeaderSize = VBlockHeader::Size;
// Details of an insert refused because the file would pass the size that ride files keep to.
const wchar_t* const FileTooLargeText = L"Размер файла превысил бы 2 ГБ";
// A file up to this size is compacted whenever a settled change left unused bytes in it: the copy costs little.
constexpr std::uint64_t SmallFileSize = 16 * 1024 * 1024;
// The committed save generation: u32 at this file offset, followed by the tag that tells it from the zero bytes
// of a file no save committed. The 8 bytes are aligned, so that one store writes them.
constexpr std::uint64_t CommitRecordOffset = 32;
constexpr std::uint32_t CommitRecordTag = 0x56534643;
} // namespace

VBaseDataFile::VBaseDataFile() = default;

VBaseDataFile::~VBaseDataFile()
{
    if (std::uncaught_exceptions() > exceptionsAtOpen)
        DropCreation();
    Close();
}

void VBaseDataFile::DropCreation()
{
    if (isOpen && file.GetMode() == VFileOpenMode::Create)
        writeFailed = true;
}

bool VBaseDataFile::IsValidFileType()
{
    return true;
}

void VBaseDataFile::Open(const std::wstring& name, VFileOpenMode mode)
{
    Close();
    if (!file.Open(name, mode))
        throw VSIMPLE_EXCEPTION(L"Не удалось открыть файл", file.GetLastErrorText());

    // Whatever fails below leaves the container closed with nothing mapped.
    struct Rollback
    {
        VBaseDataFile& owner;
        bool done = false;
        ~Rollback()
        {
            if (done)
                return;
            owner.UnmapAll();
            owner.UnmapHeader();
            owner.blocks.clear();
            owner.file.Discard();
        }
    } rollback{*this};

    if (mode == VFileOpenMode::Create)
    {
        if (!file.SetSize(FileHeaderSize) || !MapHeader() || !InitBlockList())
            throw VSIMPLE_EXCEPTION(L"Не удалось инициализировать заголовок файла", name);
        std::memset(fileHeader, 0, FileHeaderSize);
        std::memcpy(magic, "C4F", 4);
        le::Store<std::uint32_t>(mainHeader + 0, 3);
        le::Store<std::uint32_t>(mainHeader + 4, static_cast<std::uint32_t>(MainHeaderSize));
        le::Store<std::uint32_t>(mainHeader + 8, 1);
        le::Store<std::uint32_t>(mainHeader + 12, 1);
        le::Store<std::uint32_t>(mainHeader + 24, static_cast<std::uint32_t>(RideHeaderSize));
    }
    else
    {
        if (!MapHeader())
            throw VSIMPLE_EXCEPTION(L"Не удалось прочитать заголовок файла", name);
        if (!InitBlockList())
            throw VSIMPLE_EXCEPTION(L"Не удалось прочитать блоки данных", name);
        if (!IsValidFileType())
            throw VSIMPLE_EXCEPTION(L"Неверный тип файла", name);
    }
    rollback.done = true;
    isOpen = true;
    fileName = name;
    exceptionsAtOpen = std::uncaught_exceptions();
}

bool VBaseDataFile::Close()
{
    if (!isOpen)
        return true;
    if (inSave)
        AbandonSave();
    // A file being created replaces the file of its name only as a file of its type.
    if (file.GetMode() == VFileOpenMode::Create && !writeFailed && !IsValidFileType())
    {
        VLogStream(LogLevelError) << MakeSaveErrorText(fileName + L": неверный тип файла");
        writeFailed = true;
    }
    const bool dropped = writeFailed && file.GetMode() == VFileOpenMode::Create;
    if (layoutChanged && !dropped)
    {
        try
        {
            CompactIfWorthIt(VCompaction::Settled);
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelError) << error.GetFullText();
        }
    }
    layoutChanged = false;
    UnmapAll();
    UnmapHeader();
    blocks.clear();
    // A file being created whose writing failed (a full disk) never replaces the file of its name.
    bool closed = false;
    if (dropped)
    {
        file.Discard();
        VLogStream(LogLevelError) << MakeSaveErrorText(fileName + L": файл не создан, прежний файл сохранён");
    }
    else if (!file.Close())
        VLogStream(LogLevelError) << MakeSaveErrorText(file.GetLastErrorText());
    else
        closed = true;
    writeFailed = false;
    isOpen = false;
    return closed;
}

const std::uint8_t* VBaseDataFile::GetHeaderAfterSave() const
{
    return inSave && !savedHeader.empty() ? savedHeader.data() : GetUserHeader();
}

const VBlockEntry* VBaseDataFile::GetEntry(std::size_t index) const
{
    return index < blocks.size() ? &blocks[index] : nullptr;
}

bool VBaseDataFile::MapHeader()
{
    if (fileHeader)
        return true;
    std::uint8_t* view = file.MapView(0, static_cast<std::size_t>(FileHeaderSize));
    if (!view)
        return false;
    fileHeader = view;
    magic = view + MagicOffset;
    mainHeader = view + MainHeaderOffset;
    rideHeader = view + RideHeaderOffset;
    return true;
}

bool VBaseDataFile::UnmapHeader()
{
    if (!fileHeader)
        return true;
    const bool released = file.UnmapView(fileHeader);
    fileHeader = magic = mainHeader = rideHeader = nullptr;
    return released;
}

bool VBaseDataFile::ReadCommitRecord(std::uint32_t& generation) const
{
    if (!fileHeader)
        return hasCommitRecord;
    generation = 0;
    if (le::U32(fileHeader + CommitRecordOffset + 4) != CommitRecordTag)
        return false;
    generation = le::U32(fileHeader + CommitRecordOffset);
    return true;
}

void VBaseDataFile::StoreCommitRecord(std::uint32_t generation)
{
    std::uint8_t record[8];
    le::Store<std::uint32_t>(record, generation);
    le::Store<std::uint32_t>(record + 4, CommitRecordTag);
    std::uint64_t value = 0;
    std::memcpy(&value, record, sizeof value);
    std::atomic_ref<std::uint64_t>(*reinterpret_cast<std::uint64_t*>(fileHeader + CommitRecordOffset)).store(value);
    committedGeneration = generation;
    hasCommitRecord = true;
}

bool VBaseDataFile::IsWhole(const VBlockEntry& entry) const
{
    return entry.offset + BlockHeaderSize <= file.GetSize() &&
           entry.copy.GetStoredLength() <= file.GetSize() - entry.offset - BlockHeaderSize;
}

std::int64_t VBaseDataFile::FindBlock(std::uint32_t dataType, std::size_t n) const
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        if (blocks[i].copy.GetDataType() != dataType)
            continue;
        if (seen == n)
            return static_cast<std::int64_t>(i);
        ++seen;
    }
    return -1;
}

const VBlockEntry* VBaseDataFile::GetBlock(std::size_t index)
{
    if (index >= blocks.size())
        throw VSIMPLE_EXCEPTION(L"Блок не найден в файле", L"");
    UnmapBlock(index);
    VBlockEntry& entry = blocks[index];
    // A block cut inside its header has neither its header nor its payload in the file.
    if (entry.offset + BlockHeaderSize > file.GetSize())
        throw VSIMPLE_EXCEPTION(L"Не удалось загрузить блок данных", L"");
    const std::uint64_t start = file.AlignDown(entry.offset);
    // The header and the payload through one view of the length the scan found, when the block lies whole in the
    // file and its header still gives that length: a view costs the system more than the bytes it shows.
    if (const std::uint64_t listed = entry.copy.GetStoredLength(); IsWhole(entry))
    {
        std::uint8_t* view =
            file.MapView(start, static_cast<std::size_t>(entry.offset + BlockHeaderSize + listed - start));
        const std::uint8_t* header = view ? view + (entry.offset - start) : nullptr;
        if (header && VBlockHeader::HasFullMarker(header) && VBlockHeader(header).GetStoredLength() == listed)
        {
            entry.view = view;
            entry.header = header;
            entry.payload = header + BlockHeaderSize;
            return &entry;
        }
        if (view)
            file.UnmapView(view);
    }
    std::uint8_t* headerView = file.MapView(start, static_cast<std::size_t>(entry.offset + BlockHeaderSize - start));
    if (!headerView)
        return &entry;
    const std::uint8_t* header = headerView + (entry.offset - start);
    if (!VBlockHeader::HasFullMarker(header))
    {
        file.UnmapView(headerView);
        throw VSIMPLE_EXCEPTION(L"Не удалось загрузить блок данных", L"");
    }
    const std::uint64_t stored = VBlockHeader(header).GetStoredLength();
    if (!file.UnmapView(headerView))
        throw VSIMPLE_EXCEPTION(L"Не удалось загрузить блок данных", L"");
    // MapView refuses a range past the end of the file, so a block cut short is never read beyond it.
    std::uint8_t* view = file.MapView(start, static_cast<std::size_t>(entry.offset + BlockHeaderSize + stored - start));
    if (!view)
        throw VSIMPLE_EXCEPTION(L"Не удалось загрузить блок данных", L"");
    entry.view = view;
    entry.header = view + (entry.offset - start);
    entry.payload = entry.header + BlockHeaderSize;
    return &entry;
}

void VBaseDataFile::UnmapBlock(std::size_t index)
{
    if (index >= blocks.size())
        return;
    VBlockEntry& entry = blocks[index];
    if (!entry.view)
        return;
    if (file.UnmapView(entry.view))
    {
        entry.view = nullptr;
        entry.header = nullptr;
        entry.payload = nullptr;
    }
}

void VBaseDataFile::UnmapBlockByType(std::uint32_t dataType)
{
    const std::int64_t index = FindBlock(dataType, 0);
    if (index >= 0)
        UnmapBlock(static_cast<std::size_t>(index));
}

void VBaseDataFile::UnmapAll()
{
    for (std::size_t i = 0; i < blocks.size(); ++i)
        UnmapBlock(i);
}

bool VBaseDataFile::AppendBlock(const VBlockHeader& header, const std::uint8_t* payload)
{
    return InsertBlock(header, payload, blocks.size());
}

bool VBaseDataFile::InsertBlock(const VBlockHeader& header, const std::uint8_t* payload, std::size_t index)
{
    InsertBlockAnyType(header, payload, index);
    return true;
}

void VBaseDataFile::RaiseInsertError()
{
    // Whatever was written, the header is mapped again and the list describes the file as it is now,
    // so the blocks that were there stay readable. The system's reason (a full disk) goes with the message.
    const std::uint32_t code = file.GetLastError();
    writeFailed = true;
    UnmapAll();
    if (MapHeader())
        InitBlockList();
    throw VSIMPLE_EXCEPTION(L"Не удалось добавить блок данных", code != 0 ? VMappedFile::SystemErrorText(code) : L"");
}

void VBaseDataFile::InsertBlockAnyType(const VBlockHeader& header, const std::uint8_t* payload, std::size_t index)
{
    WriteBlockInFrontOf(header, payload, index);
    saveChanged = true;
    if (!InitBlockList())
        RaiseInsertError();
}

std::uint64_t VBaseDataFile::WriteBlockInFrontOf(const VBlockHeader& header, const std::uint8_t* payload,
                                                 std::size_t index)
{
    if (!payload)
        NULL_POINTER_ERROR;
    if (header.GetHeaderLength() != BlockHeaderSize)
        RaiseInsertError();
    // The mend may change the list: the block to insert in front of is found again by its offset.
    const std::optional<std::uint64_t> inFrontOf =
        index < blocks.size() ? std::optional<std::uint64_t>(blocks[index].offset) : std::nullopt;
    // A save mended the file when it began; what it wrote since is no damage.
    if (!inSave && !MendBeforeWrite())
        RaiseInsertError();
    std::uint64_t position = file.GetSize();
    if (inFrontOf)
        for (const VBlockEntry& entry : blocks)
            if (entry.offset == *inFrontOf)
                position = entry.offset;
    const std::uint64_t stored = header.GetStoredLength();
    const std::uint64_t length = BlockHeaderSize + stored;
    // Refused while the file is untouched: nothing is unmapped or moved for a block that cannot fit.
    if (file.GetSize() + length > VMappedFile::MaxFileSize)
        throw VSIMPLE_EXCEPTION(L"Не удалось добавить блок данных", FileTooLargeText);

    if (!UnmapHeader())
        RaiseInsertError();
    UnmapAll();
    layoutChanged = true;
    if (!file.InsertRange(position, length))
        RaiseInsertError();
    const std::uint64_t start = file.AlignDown(position);
    std::uint8_t* view = file.MapView(start, static_cast<std::size_t>(position + length - start));
    if (!view)
        RaiseInsertError();
    // A block counts from its marker on: the payload goes first, durable before its header is written, and the
    // marker last, so that a run killed or a power cut on the way leaves bytes that no scan takes for a block.
    // Neither a file being created, which has no stored state to keep, nor a save, whose blocks count only once it
    // is committed, flushes its blocks one by one.
    VBlockHeader stamped(header.Bytes());
    stamped.SetSaveGeneration(inSave ? saveGeneration : 0);
    std::uint8_t* target = view + (position - start);
    if (stored > 0)
        std::memcpy(target + BlockHeaderSize, payload, static_cast<std::size_t>(stored));
    if (file.GetMode() != VFileOpenMode::Create && !inSave && !file.Flush())
    {
        file.UnmapView(view);
        RaiseInsertError();
    }
    std::memcpy(target, stamped.Bytes(), VBlockHeader::MarkerOffset);
    std::memcpy(target + VBlockHeader::MarkerOffset, stamped.Bytes() + VBlockHeader::MarkerOffset,
                BlockHeaderSize - VBlockHeader::MarkerOffset);
    if (!file.UnmapView(view) || !MapHeader())
        RaiseInsertError();
    return position;
}

void VBaseDataFile::ReplaceBlock(const VBlockHeader& header, const std::uint8_t* payload)
{
    if (!payload)
        NULL_POINTER_ERROR;
    if (!inSave && file.GetMode() == VFileOpenMode::ReadWrite)
    {
        // On its own a replacement is a save of one block.
        BeginSave();
        try
        {
            ReplaceBlock(header, payload);
        }
        catch (...)
        {
            AbandonSave();
            throw;
        }
        CommitSave();
        return;
    }
    if (!inSave && !MendBeforeWrite())
        RaiseInsertError();
    // Unused bytes of a file near its limit are given back before the new block would pass it; not once a save
    // wrote a block, which the copy would leave out.
    if (!saveChanged && FindBlock(header.GetDataType(), 0) >= 0 &&
        file.GetSize() + BlockHeaderSize + header.GetStoredLength() > VMappedFile::MaxFileSize)
        CompactIfWorthIt(VCompaction::Settled);
    const std::int64_t previous = FindBlock(header.GetDataType(), 0);
    const std::optional<std::uint64_t> old =
        previous >= 0 ? std::optional<std::uint64_t>(blocks[static_cast<std::size_t>(previous)].offset) : std::nullopt;
    // The list is built again only once the old block is given up: until then the file holds two blocks of the
    // type, which a scan would take for what a killed save left.
    const std::uint64_t offset = WriteBlockInFrontOf(header, payload, blocks.size());
    if (inSave)
    {
        // The list follows the file without a scan: the new block in place of the one it replaces, which is freed
        // once the save is committed.
        if (old)
        {
            replaced.push_back(*old);
            // Beside a newer block of its type, the old one is left out by a file that holds one block a type.
            if (!HoldsOneBlockPerType())
                deleted.push_back(*old);
            blocks.erase(blocks.begin() + previous);
        }
        VBlockEntry entry;
        entry.offset = offset;
        entry.copy = VBlockHeader(header.Bytes());
        entry.copy.SetSaveGeneration(saveGeneration);
        blocks.push_back(entry);
        saveChanged = true;
        return;
    }
    // The old block is given up only once the new one would outlive a power cut.
    if (old && (!file.Flush() || !MarkFree(*old)))
        RaiseInsertError();
    UnmapAll();
    if (!InitBlockList())
        RaiseInsertError();
    if (old)
        CompactIfWorthIt(VCompaction::AfterReplace);
}

bool VBaseDataFile::MarkFree(std::uint64_t offset)
{
    if (offset + BlockHeaderSize > file.GetSize())
        return false;
    const std::uint64_t start = file.AlignDown(offset);
    std::uint8_t* view = file.MapView(start, static_cast<std::size_t>(offset + BlockHeaderSize - start));
    if (!view)
        return false;
    std::memcpy(view + (offset - start) + VBlockHeader::MarkerOffset, VBlockHeader::FreeMarker(),
                BlockHeaderSize - VBlockHeader::MarkerOffset);
    return file.UnmapView(view);
}

bool VBaseDataFile::MendBeforeWrite()
{
    if (superseded.empty() && uncommitted.empty() && deletionRecords.empty() && pendingHeader.empty() &&
        wholeEnd >= file.GetSize())
        return true;
    if (!pendingHeader.empty())
    {
        // A committed save was cut before its ride header was stored in place; its header block holds it.
        if (!rideHeader)
            return false;
        std::memcpy(rideHeader, pendingHeader.data(), RideHeaderSize);
        if (!file.Flush())
            return false;
        VLogStream(LogLevelWarn) << (boost::wformat(L"%1%: заголовок поездки записан из блока по смещению %2%") %
                                     file.GetFileName() % pendingHeaderOffset)
                                        .str();
        superseded.push_back(pendingHeaderOffset);
        pendingHeader.clear();
    }
    for (std::uint64_t offset : uncommitted)
    {
        if (!MarkFree(offset))
            return false;
        VLogStream(LogLevelWarn) << (boost::wformat(L"%1%: удалён блок данных незавершённой записи по смещению %2%") %
                                     file.GetFileName() % offset)
                                        .str();
    }
    uncommitted.clear();
    for (std::uint64_t offset : superseded)
    {
        if (!MarkFree(offset))
            return false;
        VLogStream(LogLevelWarn) << (boost::wformat(L"%1%: удалён устаревший блок данных по смещению %2%") %
                                     file.GetFileName() % offset)
                                        .str();
    }
    superseded.clear();
    if (!deletionRecords.empty())
    {
        // A deletion record goes only once the blocks it names are free for good.
        if (!file.Flush())
            return false;
        for (std::uint64_t offset : deletionRecords)
            if (!MarkFree(offset))
                return false;
        deletionRecords.clear();
    }
    UnmapAll();
    if (!UnmapHeader())
        return false;
    layoutChanged = true;
    if (wholeEnd < file.GetSize())
    {
        // What follows the last whole block is the part of a block whose write was cut: no reader can use it.
        VLogStream(LogLevelWarn) << (boost::wformat(L"%1%: отрезан оборванный конец файла, %2% байт по смещению %3%") %
                                     file.GetFileName() % (file.GetSize() - wholeEnd) % wholeEnd)
                                        .str();
        if (!file.SetSize(wholeEnd))
            return false;
    }
    return file.Flush() && MapHeader() && InitBlockList();
}

std::uint64_t VBaseDataFile::GetUnusedBytes() const
{
    std::uint64_t live = FileHeaderSize;
    for (const VBlockEntry& entry : blocks)
        if (IsWhole(entry))
            live += BlockHeaderSize + entry.copy.GetStoredLength();
    return file.GetSize() > live ? file.GetSize() - live : 0;
}

void VBaseDataFile::CompactIfWorthIt(VCompaction when)
{
    if (file.GetMode() == VFileOpenMode::Read)
        return;
    const std::uint64_t unused = GetUnusedBytes();
    const std::uint64_t size = file.GetSize();
    const bool worth = when == VCompaction::AfterReplace ? unused * 2 >= size
                                                         : unused > 0 && (size <= SmallFileSize || unused * 4 >= size);
    if (unused == 0 || !worth)
        return;
    // A copy that cannot be made leaves the file as it is: sound, only larger.
    CopyLiveBytes();
}

bool VBaseDataFile::CopyLiveBytes()
{
    std::vector<VByteRange> ranges{{0, FileHeaderSize}};
    for (const VBlockEntry& entry : blocks)
        if (IsWhole(entry))
            ranges.push_back({entry.offset, BlockHeaderSize + entry.copy.GetStoredLength()});
    UnmapAll();
    if (!UnmapHeader())
        throw VSIMPLE_EXCEPTION(L"Не удалось сжать файл", L"");
    const bool copied = file.ReplaceWithCopy(ranges);
    if (!copied)
        VLogStream(LogLevelWarn) << (boost::wformat(L"%1%: файл не скопирован: %2%") % file.GetFileName() %
                                     VMappedFile::SystemErrorText(file.GetLastError()))
                                        .str();
    if (!MapHeader() || !InitBlockList())
        throw VSIMPLE_EXCEPTION(L"Не удалось сжать файл", L"");
    return copied;
}

void VBaseDataFile::StoreUserHeader(const std::uint8_t* bytes)
{
    if (!bytes)
        NULL_POINTER_ERROR;
    if (!rideHeader || file.GetMode() == VFileOpenMode::Read)
        throw VSIMPLE_EXCEPTION(L"Не удалось записать заголовок файла", file.GetFileName());
    // A file being created has no stored header to keep.
    if (file.GetMode() == VFileOpenMode::Create)
    {
        std::memcpy(rideHeader, bytes, RideHeaderSize);
        return;
    }
    const bool stored = std::memcmp(GetUserHeader(), bytes, RideHeaderSize) == 0;
    if (inSave)
    {
        if (stored)
            savedHeader.clear();
        else
            savedHeader.assign(bytes, bytes + RideHeaderSize);
        return;
    }
    if (stored)
        return;
    BeginSave();
    savedHeader.assign(bytes, bytes + RideHeaderSize);
    CommitSave();
}

void VBaseDataFile::BeginSave()
{
    if (inSave || file.GetMode() != VFileOpenMode::ReadWrite)
        return;
    if (!MendBeforeWrite())
        RaiseInsertError();
    if (!hasCommitRecord)
    {
        // The first save of a file without a commit record gives it one, durable before any block of the save is
        // written: from then on a block of a generation above it is one of a cut save. The record starts at the
        // newest generation that the blocks already there carry, so that they all go on counting.
        std::uint32_t newest = 0;
        for (const VBlockEntry& entry : blocks)
            newest = std::max(newest, entry.copy.GetSaveGeneration());
        if (!MapHeader())
            RaiseInsertError();
        StoreCommitRecord(newest);
        if (!file.Flush())
            RaiseInsertError();
    }
    inSave = true;
    // Generations never wrap, which would hide every block there: a file whose blocks another writer left at the
    // highest one is saved block by block from then on, each block counting once written.
    saveGeneration = committedGeneration == std::numeric_limits<std::uint32_t>::max() ? committedGeneration
                                                                                      : committedGeneration + 1;
    replaced.clear();
    deleted.clear();
    savedHeader.clear();
    saveChanged = false;
}

void VBaseDataFile::AbandonSave()
{
    inSave = false;
    replaced.clear();
    deleted.clear();
    savedHeader.clear();
    UnmapAll();
    if (MapHeader())
        InitBlockList();
}

void VBaseDataFile::CommitSave()
{
    if (!inSave)
        return;
    if (!saveChanged && savedHeader.empty())
    {
        inSave = false;
        return;
    }
    // What the save leaves is checked before the commit, which would put it in place of what is stored.
    if (!IsValidFileType())
    {
        AbandonSave();
        throw VSIMPLE_EXCEPTION(L"Неверный тип файла", file.GetFileName());
    }
    std::optional<std::uint64_t> headerBlock;
    std::optional<std::uint64_t> deletionRecord;
    try
    {
        // The record goes in front of the header block: a reader that knows no deletion record takes the last block
        // of the header type for the header.
        if (!deleted.empty())
            deletionRecord = WriteDeletionRecord();
        if (!savedHeader.empty())
        {
            VBlockHeader header;
            header.SetFrame();
            header.SetDataType(SaveHeaderType);
            header.SetStoredLength(static_cast<std::uint32_t>(RideHeaderSize));
            header.SetCrc(ComputeBlockCrc32(savedHeader.data(), RideHeaderSize));
            headerBlock = WriteBlockInFrontOf(header, savedHeader.data(), blocks.size());
        }
        // Everything the save wrote outlives a power cut before the commit does.
        if (!file.Flush() || !MapHeader())
            RaiseInsertError();
    }
    catch (...)
    {
        AbandonSave();
        throw;
    }
    // The commit: one aligned store, which a kill leaves done or undone and a disk writes within one sector.
    StoreCommitRecord(saveGeneration);
    inSave = false;
    layoutChanged = true;
    bool durable = file.Flush();
    // What the save replaced is given up only now, and only once the commit is durable: a free mark or a header in
    // place that reached the disk before the commit would mix the save with what it replaced. Not given up, the
    // copies stay superseded, which the scan steps over, and the header stays in its block. A free mark that a
    // power cut loses leaves a superseded copy too; a header stored in place only in part is stored again from the
    // header block.
    if (durable && !savedHeader.empty())
        std::memcpy(rideHeader, savedHeader.data(), RideHeaderSize);
    savedHeader.clear();
    replaced.insert(replaced.end(), superseded.begin(), superseded.end());
    superseded.clear();
    if (durable)
        for (std::uint64_t offset : replaced)
            MarkFree(offset);
    replaced.clear();
    deleted.clear();
    // The header block and the deletion record go once the header in place and the free marks they stand for are
    // durable.
    if ((headerBlock || deletionRecord) && durable)
    {
        durable = file.Flush();
        for (const std::optional<std::uint64_t>& block : {headerBlock, deletionRecord})
            if (block && durable)
                MarkFree(*block);
    }
    UnmapAll();
    if (!InitBlockList() || !durable)
        RaiseInsertError();
    CompactIfWorthIt(VCompaction::AfterReplace);
}

std::uint64_t VBaseDataFile::WriteDeletionRecord()
{
    const std::vector<std::uint8_t> payload = EncodeDeletionRecord(deleted);
    VBlockHeader header;
    header.SetFrame();
    header.SetDataType(SaveHeaderType);
    header.SetStoredLength(static_cast<std::uint32_t>(payload.size()));
    header.SetCrc(ComputeBlockCrc32(payload.data(), payload.size()));
    return WriteBlockInFrontOf(header, payload.data(), blocks.size());
}

void VBaseDataFile::DeleteBlock(std::size_t index)
{
    if (index >= blocks.size())
        return;
    const std::uint64_t offset = blocks[index].offset;
    if (inSave)
    {
        // Freed once the save is committed, which records it as deleted; a block cut short by the end of the file
        // goes with the broken end.
        if (IsWhole(blocks[index]))
        {
            replaced.push_back(offset);
            deleted.push_back(offset);
        }
        UnmapBlock(index);
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(index));
        saveChanged = true;
        return;
    }
    if (!MendBeforeWrite())
        throw VSIMPLE_EXCEPTION(L"Не удалось удалить блок данных (unmap headers)", L"");
    // A block cut short by the end of the file went with the broken end.
    if (offset + BlockHeaderSize > file.GetSize())
        return;
    layoutChanged = true;
    if (!MarkFree(offset))
        throw VSIMPLE_EXCEPTION(L"Не удалось удалить блок данных (delete part)", L"");
    UnmapAll();
    if (!InitBlockList())
        throw VSIMPLE_EXCEPTION(L"Не удалось удалить блок данных (init block list)", L"");
    CompactIfWorthIt(VCompaction::Settled);
}

std::wstring GetDataTypeName(std::uint32_t code)
{
    static const wchar_t* const names[] = {L"float", L"double",        L"int",  L"unsigned int",
                                           L"long",  L"unsigned long", L"char", L"unsigned char",
                                           L"short", L"unsigned short"};
    if (code < std::size(names))
        return names[code];
    return L"определяется пользователем";
}

std::wstring MakeSaveErrorText(const std::wstring& text)
{
    return L"Не удалось сохранить файл: " + text;
}

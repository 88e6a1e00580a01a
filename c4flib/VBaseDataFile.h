#pragma once

// The block container of ride data files (.c4f main tracks, .s4f station tracks).
//
//   offset  length  content
//        0       4  magic "C4F" and a zero byte
//        4      64  main header: u32 3, u32 64, u32 1, u32 1, 8 zero bytes, u32 1020, 36 zero bytes
//       68    1020  ride header (filled by the ride data set)
//     1088     ...  blocks back to back: a 128-byte VBlockHeader, then its stored payload
//
// The file keeps no index: the block list is rebuilt by a scan whenever the file is opened and after
// every change of its layout. The container maps only the file header and the blocks it is asked for.
// Every address it hands out is invalid after any insert, delete, rebuild or close.
//
// A save never moves stored bytes, and it is whole or not at all however many blocks it changes. Every block it
// writes is appended with the save's generation in its header (VBlockHeader save generation); a changed ride
// header goes into a header block of its own. Once they are all durable (one flush), the save is committed by one
// aligned 8-byte store of its generation into the main header (bytes 32-39, zero in files no save committed;
// written and read only by this container) and a second flush. Only then are the replaced and deleted blocks
// marked free ("FREEBLK" in place of the marker) and the ride header written in place; the header block is given
// up once that is durable. A deleted block has no newer copy to supersede it: the save writes a deletion record
// (VDeletionRecord, a block of the header type) naming it, and the scan lists no block that a committed record names,
// so that a cut before its free mark leaves it deleted; the record is given up once the free marks are durable. The
// scan lists no block of a generation above the committed one: a cut before the commit leaves the file as before the
// save, one after it as after (the ride header then read from the header block). Blocks of generation 0, those of files
// written before generations and of writers that know none, always count, as does every block of a file without a
// commit record, whatever another writer left in its bytes 24-27: the first save gives such a file its record, at the
// newest generation found, before it writes a block. Free blocks are stepped over by the walk and never found by a
// marker search; the file is compacted by a whole copy renamed over it (VMappedFile::ReplaceWithCopy) once they take a
// good part of it. Before its first change a save mends what a killed save left: an uncommitted tail and a broken end
// are cut off, a header block left is stored in place, blocks superseded by a newer one are marked free. Only
// InsertBlock in front of a stored block still opens a gap by moving the tail; saves never ask for that.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "c4flib/VBlockHeader.h"
#include "c4flib/VMappedFile.h"

namespace VDataFileLayout
{
constexpr std::uint64_t MagicOffset = 0;
constexpr std::uint64_t MainHeaderOffset = 4;
constexpr std::uint64_t MainHeaderSize = 64;
constexpr std::uint64_t RideHeaderOffset = 68;
constexpr std::uint64_t RideHeaderSize = 1020;
constexpr std::uint64_t FileHeaderSize = 1088;
// The block scan looks at the file through windows of at most this many bytes.
constexpr std::uint64_t ScanWindowSize = 16 * 1024 * 1024;
// Data type of the blocks that carry a save's ride header (1020 bytes) and its deletion record (any other length) to
// its commit; no parameter has it.
constexpr std::uint32_t SaveHeaderType = 0xC4F5EADE;
} // namespace VDataFileLayout

// One block as the scan found it.
struct VBlockEntry
{
    // Addresses inside the block's view; null while the block is not mapped.
    const std::uint8_t* header = nullptr;
    const std::uint8_t* payload = nullptr;
    std::uint8_t* view = nullptr;
    // File offset of the block header.
    std::uint64_t offset = 0;
    // The header as it was when the block list was built.
    VBlockHeader copy;
};

class VBaseDataFile
{
public:
    VBaseDataFile();
    VBaseDataFile(const VBaseDataFile&) = delete;
    VBaseDataFile& operator=(const VBaseDataFile&) = delete;

    virtual bool IsValidFileType();
    virtual ~VBaseDataFile();
    // InsertBlock at the position of the block count. True when the block was written; a derived file
    // type answers false when its rules refuse the block.
    virtual bool AppendBlock(const VBlockHeader& header, const std::uint8_t* payload);
    // Writes a new block in front of block index, or at the end when index is not below the count.
    // Returns true; raises VSimpleException on failure, a location error for a null payload.
    virtual bool InsertBlock(const VBlockHeader& header, const std::uint8_t* payload, std::size_t index);
    // Index of the n-th block (from 0) of the data type in file order, or -1.
    virtual std::int64_t FindBlock(std::uint32_t dataType, std::size_t n) const;

    // Raises VSimpleException with the file name as details when the file cannot be opened.
    void Open(const std::wstring& fileName, VFileOpenMode mode);
    // A file being created replaces the file of its name only now, and only when no block failed to be written, it
    // was not dropped and its file type accepts it. False when it did not replace it, or the file could not be
    // closed.
    bool Close();
    // A file being created is dropped at its close: the file of its name stays as it was.
    void DropCreation();
    bool IsOpen() const { return isOpen; }
    const std::wstring& GetFileName() const { return fileName; }
    std::size_t GetBlockCount() const { return blocks.size(); }
    std::uint64_t GetFileSize() const { return file.GetSize(); }
    // Null when the index is not below the block count.
    const VBlockEntry* GetEntry(std::size_t index) const;
    // Whether the block lies whole in the file: the header of one cut short by the end of the file may be partly
    // zero bytes of the scan's copy.
    bool IsWhole(const VBlockEntry& entry) const;
    // The 1020-byte ride header inside the mapped file header; null while the header is not mapped.
    // Writable only when the file was opened for writing.
    // A header that a committed save left in its header block, not yet stored in place, is read from there.
    std::uint8_t* GetUserHeader() const { return pendingHeader.empty() ? rideHeader : pendingHeader.data(); }
    // Stores RideHeaderSize bytes as the ride header of a file open for writing: within a save at its commit,
    // outside one as a save of its own, so that a cut leaves the stored header or the new one, never a mix that
    // the file type's check refuses. Raises VSimpleException on failure.
    void StoreUserHeader(const std::uint8_t* bytes);

    // Opens a save of a file open for reading and writing: the blocks written, replaced and deleted and the ride
    // header stored until CommitSave count together. Mends what a killed save left. Nothing happens in a file
    // being created, which has no stored state to keep, or inside a save. Raises VSimpleException on failure.
    void BeginSave();
    // Commits the open save (two flushes, three with a changed ride header) and frees what it replaced. Raises
    // VSimpleException on failure: before the commit the file is then as before the save. A save whose result the
    // file type refuses is given up so ("Неверный тип файла").
    void CommitSave();

    // Maps the block; the entry's addresses stay null when its header cannot be viewed. Raises
    // VSimpleException for a block that the end of the file cuts short, inside its header or its payload.
    const VBlockEntry* GetBlock(std::size_t index);
    void UnmapBlock(std::size_t index);
    void UnmapBlockByType(std::uint32_t dataType);
    void UnmapAll();
    // Nothing happens when index is not below the block count. Raises on failure.
    void DeleteBlock(std::size_t index);
    // InsertBlock without the rules of a file type: a replacement of a block is written while the block it
    // replaces is still there. Raises VSimpleException on failure, before anything is moved when the file
    // would pass its 2 GiB limit.
    void InsertBlockAnyType(const VBlockHeader& header, const std::uint8_t* payload, std::size_t index);

    // Writes the block in place of the first block of its data type: the new block goes to the end of the file
    // and the old one is marked free only once the new one is durable. Raises VSimpleException on failure, the
    // stored block then kept.
    void ReplaceBlock(const VBlockHeader& header, const std::uint8_t* payload);

    bool InitBlockList();
    bool MapHeader();

protected:
    // The ride header that the file holds once the open save is committed: the one the save stores, else the stored
    // one; null while the header is not mapped.
    const std::uint8_t* GetHeaderAfterSave() const;
    // True for a file type whose rules allow one block per data type: the scan then lists only the newest whole
    // block of a type (one a killed save left beside an older one), the others being superseded.
    virtual bool HoldsOneBlockPerType() const { return false; }

private:
    enum class VCompaction
    {
        AfterReplace, // within a save: once the unused bytes outweigh the live ones
        Settled,      // after a delete and at the close of a changed file: unused bytes of a small file or a
                      // good part of a large one
    };
    // Bytes of the file that no listed block holds: free blocks, superseded blocks, a broken end.
    std::uint64_t GetUnusedBytes() const;
    // InsertBlockAnyType without the scan that lists the new block: the header stays mapped, the list is stale.
    // Returns the block's offset.
    std::uint64_t WriteBlockInFrontOf(const VBlockHeader& header, const std::uint8_t* payload, std::size_t index);
    void DropSupersededBlocks();
    bool MarkFree(std::uint64_t offset);
    // Cuts off a broken end and an uncommitted tail, stores a header block left in place and frees superseded
    // and uncommitted blocks, logging each repair; false when the file refused.
    bool MendBeforeWrite();
    // Takes the blocks of uncommitted saves, the header blocks and the deletion records out of the list built by the
    // scan.
    void SortOutSaves();
    // Takes the blocks that committed deletion records name out of the list, to be freed by the next save.
    void HonourDeletionRecords(const std::vector<VBlockEntry>& records);
    // The offsets of a whole deletion record; none when its payload is damaged.
    std::optional<std::vector<std::uint64_t>> ReadDeletionRecord(const VBlockEntry& record);
    // Appends the deletion record of the open save; returns its offset.
    std::uint64_t WriteDeletionRecord();
    // Reads the commit record of the mapped header into generation (0 without one); false when the file has none.
    bool ReadCommitRecord(std::uint32_t& generation) const;
    // Stores the commit record of generation into the mapped header by one aligned store.
    void StoreCommitRecord(std::uint32_t generation);
    // Gives up the open save: its blocks stay in the file, uncommitted, until the next save cuts them off.
    void AbandonSave();
    void CompactIfWorthIt(VCompaction when);
    // Replaces the file by a copy of its header and its listed whole blocks; false, logged, with the file as it
    // was, when the copy cannot be made.
    bool CopyLiveBytes();
    bool UnmapHeader();
    [[noreturn]] void RaiseInsertError();
    void LogSizeMismatch(const VBlockEntry& previous, std::uint64_t actual);

    VMappedFile file;
    std::deque<VBlockEntry> blocks;
    std::uint8_t* fileHeader = nullptr;
    std::uint8_t* magic = nullptr;
    std::uint8_t* mainHeader = nullptr;
    std::uint8_t* rideHeader = nullptr;
    bool isOpen = false;
    std::wstring fileName;
    // End of the last whole block, listed or free, as the scan found it.
    std::uint64_t wholeEnd = 0;
    // Offsets of the blocks superseded by a newer block of their type.
    std::vector<std::uint64_t> superseded;
    // A block was written or deleted since the file was opened.
    bool layoutChanged = false;
    // Writing a block failed since the file was opened, or a file being created was dropped.
    bool writeFailed = false;
    // The exceptions on their way when the file was opened: a creation closed while more are on their way is cut by
    // one and dropped.
    int exceptionsAtOpen = 0;
    // The generation of the last committed save, as the main header holds it; 0 when none was committed.
    std::uint32_t committedGeneration = 0;
    // The main header holds a commit record: a save of this container was begun in the file.
    bool hasCommitRecord = false;
    // Offsets of the whole blocks of saves never committed.
    std::vector<std::uint64_t> uncommitted;
    // Offsets of the committed deletion records: what they name is not listed, and they go once it is freed.
    std::vector<std::uint64_t> deletionRecords;
    // The ride header of the newest committed header block and that block's offset; empty when the file has none.
    // Mutable: GetUserHeader hands out a writable address, as it does for the mapped header.
    mutable std::vector<std::uint8_t> pendingHeader;
    std::uint64_t pendingHeaderOffset = 0;
    // The open save: its generation, the offsets of the blocks it replaces or deletes, the ride header it stores
    // (empty when unchanged) and whether it wrote or deleted a block.
    bool inSave = false;
    std::uint32_t saveGeneration = 0;
    std::vector<std::uint64_t> replaced;
    // Of those, the blocks that no newer block of the save stands in for: its deletion record names them.
    std::vector<std::uint64_t> deleted;
    std::vector<std::uint8_t> savedHeader;
    bool saveChanged = false;
};

// Display name of an element type code: "float" ... "unsigned short", "определяется пользователем".
std::wstring GetDataTypeName(std::uint32_t code);
// "Не удалось сохранить файл: " followed by the text.
std::wstring MakeSaveErrorText(const std::wstring& text);

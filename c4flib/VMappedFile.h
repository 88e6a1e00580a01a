#pragma once

// Access to one file through the system's file mapping: views of chosen ranges, size changes, and gaps
// opened or closed inside the file by moving its tail in place, a bounded piece at a time.
//
// Sizes and offsets stay below 2^31 bytes, the limit that ride files keep on every platform.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class VFileReplacement;
class VViewSpace;

// A range of bytes of a file: [offset, offset + length).
struct VByteRange
{
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

enum class VFileOpenMode : int
{
    Read = 1,      // an existing file, shared with other readers
    ReadWrite = 2, // an existing file, held exclusively
    Create = 3,    // a new file replacing an existing one, held exclusively; the existing one stays until Close
};

class VMappedFile
{
public:
    // Largest file size that can be reached.
    static constexpr std::uint64_t MaxFileSize = 0x7FFFFFFF;

    VMappedFile();
    ~VMappedFile();
    VMappedFile(const VMappedFile&) = delete;
    VMappedFile& operator=(const VMappedFile&) = delete;

    // A file being created (VFileOpenMode::Create) is written beside the file it replaces (VFileReplacement), which
    // stays whole and held exclusively meanwhile; what a killed creation or copy left beside it goes with the next
    // open for writing.
    bool Open(const std::wstring& fileName, VFileOpenMode mode);
    // A file being created is made durable and renamed over the file it replaces: a cut at any moment leaves the
    // old file or the new one whole. False, with the old file kept and the new one dropped, when that fails.
    bool Close();
    // Close, except that a file being created is dropped and the file it was to replace stays as it was.
    void Discard();
    bool IsOpen() const { return isOpen; }
    std::uint64_t GetSize() const { return isOpen ? size : 0; }
    const std::wstring& GetFileName() const { return fileName; }
    VFileOpenMode GetMode() const { return mode; }

    // The unit in which views start (the system's page size).
    std::uint64_t GetGranularity() const { return granularity; }
    // The largest multiple of the granularity strictly below the offset; 0 up to one granularity.
    std::uint64_t AlignDown(std::uint64_t offset) const;

    // A view of [offset, offset + length); offset must be a multiple of the granularity and the range
    // must lie inside the file, both at its size here and as it is now (another program may have cut it). Null on
    // failure. Views are placed by their offsets in one range (VViewSpace): views of one offset share their address,
    // and releasing one of them releases one view of that address.
    std::uint8_t* MapView(std::uint64_t offset, std::size_t length);
    bool UnmapView(void* address);

    // Every view must have been released before the size changes.
    bool SetSize(std::uint64_t newSize);
    // Opens a gap of n zero bytes at position; the tail moves up by n.
    bool InsertRange(std::uint64_t position, std::uint64_t n);
    // Removes [target, source); the tail from source moves down to target.
    bool CutRange(std::uint64_t target, std::uint64_t source);
    bool CreateMapping(std::uint64_t mappingSize);

    // Makes what was written to the file so far durable: a step written after a flush never reaches the disk
    // without the steps before it.
    bool Flush();
    // Replaces the file by a copy of the given ranges of it, back to back: the copy is written whole under the name of
    // TemporaryPathOf beside the file, made durable, given the file's permissions and renamed over it, so that a cut at
    // any moment leaves the file as it was or as the copy. Every view must have been released; afterwards the object
    // holds the copy, locked as the file was. False, with the file untouched, when the copy cannot be made (no room, a
    // folder that is not writable, a file with other hard links, another user's file whose owner this user may not
    // keep).
    bool ReplaceWithCopy(const std::vector<VByteRange>& ranges);
    // errno of the last failed step, 0 after a successful one.
    std::uint32_t GetLastError() const { return lastError; }
    // The last failure told: the file it is about (the file itself, or the one written beside it) and why.
    std::wstring GetLastErrorText() const;
    // The system's message text of an error code.
    static std::wstring SystemErrorText(std::uint32_t code);

private:
    bool Fail(int code);
    bool Refuse(const VFileReplacement& refused);
    void CloseMapping();
    bool ResizeFile(std::uint64_t newSize);
    // Sets the file's length, reserving the blocks of a growth; 0 or the error code.
    int ChangeLength(std::uint64_t newSize);
    bool MovePieceUp(std::uint64_t source, std::uint64_t length, std::uint64_t n);
    bool MovePieceDown(std::uint64_t target, std::uint64_t source, std::uint64_t length);
    bool CopyRanges(int target, const std::vector<VByteRange>& ranges);
    // Holds the file that a creation replaces, when there is one, and begins its replacement; false when another
    // program or creation holds it or the replacement is refused.
    bool BeginCreation(const std::string& path);
    void CloseHandles();

    int fd = -1;
    // A file has a mapping when its size is not 0; views must lie inside the mapped size.
    bool hasMapping = false;
    std::uint64_t mappedSize = 0;
    std::uint64_t size = 0;
    std::wstring fileName;
    // The file the handle writes: the file itself, or the temporary file of a creation.
    std::string openedPath;
    // Of a creation: its replacement of the file (the file a link leads to) and the handle that holds that file while
    // it exists.
    std::unique_ptr<VFileReplacement> replacement;
    int replacedFd = -1;
    VFileOpenMode mode = VFileOpenMode::Read;
    bool isOpen = false;
    std::uint64_t granularity;
    std::uint32_t lastError = 0;
    // The text of a refusal that names another file than this one; empty otherwise.
    std::wstring lastErrorText;
    // Where the views of the mapping are placed; null when no range could be had, each view then being a mapping of
    // its own.
    std::unique_ptr<VViewSpace> space;
    // The spaces of earlier mappings that views still held lie in: a view stays valid until it is released or the
    // object goes, whatever happens to the mapping meanwhile.
    std::vector<std::unique_ptr<VViewSpace>> retired;
    struct VView
    {
        std::size_t length = 0;
        // In a space, released there; otherwise a mapping of its own.
        bool placed = false;
    };
    // Every live view by its address, which views of one offset share.
    std::unordered_multimap<void*, VView> views;
};

#include "c4flib/VMappedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/VViewSpace.h"

namespace
{
// Largest piece of a tail moved through one pair of views: the allocation granularity of the systems the
// ride files come from, so a move holds as little memory at a time as there while the page-sized view
// granularity here does not multiply the number of views.
constexpr std::uint64_t MovePieceSize = 64 * 1024;

// Largest part of a range copied through one view by ReplaceWithCopy.
constexpr std::uint64_t CopyPieceSize = 16 * 1024 * 1024;

std::uint64_t SystemPageSize()
{
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::uint64_t>(page) : 4096;
}
bool WriteAll(int target, const std::uint8_t* bytes, std::uint64_t length)
{
    while (length > 0)
    {
        const ssize_t written =
            ::write(target, bytes, static_cast<std::size_t>(std::min<std::uint64_t>(length, 1 << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<std::uint64_t>(written);
    }
    return true;
}

// Opens the file and locks it without waiting: a handle, or -1 with the error code. A copy renamed over the file
// (ReplaceWithCopy, a creation's rename) between the open and the lock leaves the name leading to the new file and
// the handle to the unlinked one, whose lock is free: what was written there would be lost. The lock counts only on
// the file the name still leads to; otherwise the name is opened again.
int OpenLocked(const std::string& path, int flags, int lockKind, int& code)
{
    for (int attempt = 0; attempt <= 8; ++attempt)
    {
        const int handle = ::open(path.c_str(), flags, 0666);
        if (handle < 0)
        {
            code = errno;
            return -1;
        }
        if (flock(handle, lockKind | LOCK_NB) != 0)
        {
            code = errno;
            ::close(handle);
            return -1;
        }
        struct stat locked
        {
        };
        struct stat named
        {
        };
        if (fstat(handle, &locked) == 0 && ::stat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
            locked.st_ino == named.st_ino)
            return handle;
        ::close(handle);
    }
    code = EAGAIN;
    return -1;
}

} // namespace

VMappedFile::VMappedFile() : granularity(SystemPageSize()) {}

VMappedFile::~VMappedFile()
{
    // Views outlive nothing here: a view left behind would keep pages of a file that is gone. The placed ones go
    // with their spaces.
    for (const auto& [address, view] : views)
        if (!view.placed)
            munmap(address, view.length);
    views.clear();
    // A creation never closed is dropped: the file it was to replace stays.
    Discard();
}

std::wstring VMappedFile::SystemErrorText(std::uint32_t code)
{
    return StringToWString(std::strerror(static_cast<int>(code)));
}

bool VMappedFile::Fail(int code)
{
    lastError = static_cast<std::uint32_t>(code);
    lastErrorText.clear();
    return false;
}

bool VMappedFile::Refuse(const VFileReplacement& refused)
{
    Fail(refused.Code());
    lastErrorText = refused.Refusal();
    return false;
}

std::wstring VMappedFile::GetLastErrorText() const
{
    return !lastErrorText.empty() ? lastErrorText : fileName + L": " + SystemErrorText(lastError);
}

std::uint64_t VMappedFile::AlignDown(std::uint64_t offset) const
{
    if (offset <= granularity)
        return 0;
    return ((offset - 1) / granularity) * granularity;
}

bool VMappedFile::Open(const std::wstring& name, VFileOpenMode openMode)
{
    if (isOpen)
        Close();
    fileName = name;
    mode = openMode;

    int flags = O_CLOEXEC;
    int lockKind = LOCK_EX;
    switch (openMode)
    {
    case VFileOpenMode::Read:
        flags |= O_RDONLY;
        lockKind = LOCK_SH;
        break;
    case VFileOpenMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case VFileOpenMode::Create:
        // Written beside the file (BeginCreation).
        flags |= O_RDWR;
        break;
    default:
        return Fail(EINVAL);
    }

    const std::string path = WStringToString(name);
    openedPath = path;
    int code = 0;
    int handle = -1;
    if (openMode == VFileOpenMode::Create)
    {
        if (!BeginCreation(path))
            return false;
        handle = replacement->ReleaseDescriptor();
        // Held exclusively from its first byte, as the file is: once renamed it is the file.
        if (flock(handle, LOCK_EX | LOCK_NB) != 0)
        {
            code = errno;
            ::close(handle);
            handle = -1;
        }
    }
    else
        handle = OpenLocked(openedPath, flags, lockKind, code);
    if (handle < 0)
    {
        CloseHandles();
        return Fail(code);
    }
    // What a creation or a copy of the file killed in another process left beside it goes.
    if (openMode == VFileOpenMode::ReadWrite)
        RemoveLeftoversOf(ReplacedFileOf(std::filesystem::path(openedPath)));
    struct stat facts
    {
    };
    if (fstat(handle, &facts) != 0)
    {
        const int failure = errno;
        ::close(handle);
        CloseHandles();
        return Fail(failure);
    }
    posix_fadvise(handle, 0, 0, POSIX_FADV_RANDOM);

    fd = handle;
    size = static_cast<std::uint64_t>(facts.st_size);
    isOpen = true;
    CreateMapping(size);
    lastError = 0;
    return true;
}

bool VMappedFile::BeginCreation(const std::string& path)
{
    // The file a link leads to is replaced, beside itself, and the link stays.
    const std::filesystem::path replaced = ReplacedFileOf(std::filesystem::path(path));
    if (replaced.empty())
        return Fail(ELOOP);
    // A device, a pipe or a folder holds no ride file, and its name must never be renamed over; it is not opened
    // either, as opening a device may act on it.
    struct stat facts
    {
    };
    if (::stat(replaced.c_str(), &facts) == 0 && !S_ISREG(facts.st_mode))
        return Fail(S_ISDIR(facts.st_mode) ? EISDIR : EINVAL);
    // Opened for writing, as the file itself would be: a file this user may not write is not replaced either.
    int code = 0;
    replacedFd = OpenLocked(replaced.string(), O_RDWR | O_CLOEXEC, LOCK_EX, code);
    if (replacedFd < 0 && code != ENOENT)
        return Fail(code);
    // A second creation of the file in this program is refused as one in another program is.
    replacement = std::make_unique<VFileReplacement>(replaced, VReplacementRules{.waitForOther = false});
    if (replacement->Failed())
    {
        const bool refused = Refuse(*replacement);
        CloseHandles();
        return refused;
    }
    if (!replacement->Notes().empty())
        VLogStream(LogLevelWarn) << replacement->Notes();
    openedPath = replacement->Beside().string();
    return true;
}

bool VMappedFile::CreateMapping(std::uint64_t mappingSize)
{
    // As with a system mapping object, an empty file has none; its views fail until its size is set.
    CloseMapping();
    hasMapping = isOpen && mappingSize > 0 && mappingSize <= MaxFileSize;
    mappedSize = hasMapping ? mappingSize : 0;
    if (hasMapping)
        space = VViewSpace::Reserve(mappedSize);
    return true;
}

void VMappedFile::CloseMapping()
{
    hasMapping = false;
    mappedSize = 0;
    if (space && !views.empty())
        retired.push_back(std::move(space));
    space.reset();
}

bool VMappedFile::Close()
{
    if (!isOpen)
        return true;
    CloseMapping();
    bool ok = true;
    if (mode == VFileOpenMode::Create && !replacement->Place())
    {
        Refuse(*replacement);
        ok = false;
    }
    if (::close(fd) != 0 && ok)
    {
        Fail(errno);
        ok = false;
    }
    fd = -1;
    CloseHandles();
    isOpen = false;
    size = 0;
    return ok;
}

void VMappedFile::Discard()
{
    if (isOpen && mode == VFileOpenMode::Create)
    {
        CloseMapping();
        ::close(fd);
        fd = -1;
        CloseHandles();
        isOpen = false;
        size = 0;
        return;
    }
    Close();
}

void VMappedFile::CloseHandles()
{
    // An unplaced creation's file goes with its replacement.
    replacement.reset();
    if (replacedFd >= 0)
        ::close(replacedFd);
    replacedFd = -1;
}

std::uint8_t* VMappedFile::MapView(std::uint64_t offset, std::size_t length)
{
    if (!isOpen)
        return nullptr;
    if (!hasMapping || length == 0 || offset % granularity != 0 || offset > mappedSize || length > mappedSize - offset)
    {
        Fail(EINVAL);
        return nullptr;
    }
    // The file as it is now, not as it was at the open: a program that ignores the lock may have cut it (a copy over
    // it empties it first), and a page of a view past its end ends the process (SIGBUS) when touched.
    struct stat facts
    {
    };
    const int code = fstat(fd, &facts) != 0                                        ? errno
                     : static_cast<std::uint64_t>(facts.st_size) < offset + length ? EINVAL
                                                                                   : 0;
    if (code != 0)
    {
        Fail(code);
        return nullptr;
    }
    const int protection = mode == VFileOpenMode::Read ? PROT_READ : PROT_READ | PROT_WRITE;
    void* view = space ? space->Place(fd, protection, offset, length)
                       : mmap(nullptr, length, protection, MAP_SHARED, fd, static_cast<off_t>(offset));
    if (!view || view == MAP_FAILED)
    {
        Fail(errno);
        return nullptr;
    }
    views.emplace(view, VView{length, space != nullptr});
    lastError = 0;
    return static_cast<std::uint8_t*>(view);
}

bool VMappedFile::UnmapView(void* address)
{
    // Placed views of one offset share their address: the shortest is released, so that the pages still held cover
    // every view the caller still holds, whichever of them it meant.
    const auto [first, last] = views.equal_range(address);
    if (first == last)
        return Fail(EINVAL);
    const auto found = std::min_element(
        first, last, [](const auto& one, const auto& other) { return one.second.length < other.second.length; });
    const VView view = found->second;
    if (!view.placed && munmap(address, view.length) != 0)
        return Fail(errno);
    if (view.placed && space && space->Holds(address))
        space->Drop(address, view.length);
    views.erase(found);
    if (views.empty())
        retired.clear();
    lastError = 0;
    return true;
}

bool VMappedFile::ResizeFile(std::uint64_t newSize)
{
    if (newSize > MaxFileSize)
        return Fail(EFBIG);
    // A view held across a size change could point past the new end of the file.
    if (!views.empty())
        return Fail(EBUSY);
    CloseMapping();
    if (const int code = ChangeLength(newSize); code != 0)
    {
        CreateMapping(size);
        return Fail(code);
    }
    size = newSize;
    CreateMapping(size);
    lastError = 0;
    return true;
}

int VMappedFile::ChangeLength(std::uint64_t newSize)
{
    if (newSize <= size)
        return ftruncate(fd, static_cast<off_t>(newSize)) == 0 ? 0 : errno;
    // The blocks of the new range are taken from the file system now: a page of a shared view whose block cannot
    // be had faults (SIGBUS) when it is written, where a refusal here is an error the caller can handle.
    const int code = posix_fallocate(fd, static_cast<off_t>(size), static_cast<off_t>(newSize - size));
    if (code == 0)
        return 0;
    // A refusal may leave part of the range taken: the file goes back to the length it had.
    if (ftruncate(fd, static_cast<off_t>(size)) != 0)
        VLogStream(LogLevelError) << L"Set size: restore length error: " +
                                         SystemErrorText(static_cast<std::uint32_t>(errno));
    return code;
}

bool VMappedFile::SetSize(std::uint64_t newSize)
{
    if (!isOpen)
        return Fail(EBADF);
    return ResizeFile(newSize);
}

bool VMappedFile::MovePieceUp(std::uint64_t source, std::uint64_t length, std::uint64_t n)
{
    const std::uint64_t target = source + n;
    const std::uint64_t targetStart = AlignDown(target);
    std::uint8_t* targetView = MapView(targetStart, static_cast<std::size_t>(target + length - targetStart));
    if (!targetView)
    {
        VLogStream(LogLevelError) << L"Insert part: Map target error: " + SystemErrorText(lastError);
        return false;
    }
    const std::uint64_t sourceStart = AlignDown(source);
    std::uint8_t* sourceView = MapView(sourceStart, static_cast<std::size_t>(source + length - sourceStart));
    if (!sourceView)
    {
        VLogStream(LogLevelError) << L"Insert part: Map src error: " + SystemErrorText(lastError);
        UnmapView(targetView);
        return false;
    }
    // length <= n, so the two ranges never overlap and clearing the source erases nothing moved.
    std::memcpy(targetView + (target - targetStart), sourceView + (source - sourceStart), length);
    std::memset(sourceView + (source - sourceStart), 0, length);
    const bool targetReleased = UnmapView(targetView);
    const bool sourceReleased = UnmapView(sourceView);
    return targetReleased && sourceReleased;
}

bool VMappedFile::InsertRange(std::uint64_t position, std::uint64_t n)
{
    if (!isOpen)
        return Fail(EBADF);
    if (position > size)
        return Fail(EINVAL);
    if (n == 0)
        return true;
    const std::uint64_t oldSize = size;
    if (!ResizeFile(oldSize + n))
        return false;
    const std::uint64_t step = std::min(n, std::max(granularity, MovePieceSize));
    std::uint64_t end = oldSize;
    while (end > position)
    {
        const std::uint64_t length = std::min(step, end - position);
        if (!MovePieceUp(end - length, length, n))
            return false;
        end -= length;
    }
    return true;
}

bool VMappedFile::MovePieceDown(std::uint64_t target, std::uint64_t source, std::uint64_t length)
{
    if (source - target < length)
    {
        // The ranges overlap: one view over both, moved with overlap-safe copying.
        const std::uint64_t start = AlignDown(target);
        std::uint8_t* view = MapView(start, static_cast<std::size_t>(source + length - start));
        if (!view)
        {
            VLogStream(LogLevelError) << L"Delete block: Map target error: " + SystemErrorText(lastError);
            return false;
        }
        std::memmove(view + (target - start), view + (source - start), length);
        if (!UnmapView(view))
        {
            VLogStream(LogLevelError) << L"Delete block: UnMap target failed";
            return false;
        }
        return true;
    }
    const std::uint64_t targetStart = AlignDown(target);
    std::uint8_t* targetView = MapView(targetStart, static_cast<std::size_t>(target + length - targetStart));
    if (!targetView)
    {
        VLogStream(LogLevelError) << L"Delete block: Map target error: " + SystemErrorText(lastError);
        return false;
    }
    const std::uint64_t sourceStart = AlignDown(source);
    std::uint8_t* sourceView = MapView(sourceStart, static_cast<std::size_t>(source + length - sourceStart));
    if (!sourceView)
    {
        VLogStream(LogLevelError) << L"Delete block: Map src error " + SystemErrorText(lastError);
        UnmapView(targetView);
        return false;
    }
    std::memcpy(targetView + (target - targetStart), sourceView + (source - sourceStart), length);
    if (!UnmapView(targetView))
    {
        VLogStream(LogLevelError) << L"Delete block: UnMap target failed";
        UnmapView(sourceView);
        return false;
    }
    if (!UnmapView(sourceView))
    {
        VLogStream(LogLevelError) << L"Delete block: UnMap src failed";
        return false;
    }
    return true;
}

bool VMappedFile::CutRange(std::uint64_t target, std::uint64_t source)
{
    if (!isOpen)
    {
        VLogStream(LogLevelError) << L"Delete block: file is not loaded";
        return Fail(EBADF);
    }
    if (target >= source || source > size)
    {
        VLogStream(LogLevelError) << L"Delete block: Target >= Source || Source > FileSize";
        return Fail(EINVAL);
    }
    const std::uint64_t removed = source - target;
    std::uint64_t to = target;
    std::uint64_t from = source;
    while (from < size)
    {
        const std::uint64_t length = std::min(std::max(granularity, MovePieceSize), size - from);
        if (!MovePieceDown(to, from, length))
            return false;
        to += length;
        from += length;
    }
    if (!ResizeFile(size - removed))
    {
        VLogStream(LogLevelError) << L"Delete block: SetFileSize() failed";
        return false;
    }
    return true;
}

bool VMappedFile::Flush()
{
    if (!isOpen)
        return Fail(EBADF);
    if (fdatasync(fd) != 0)
        return Fail(errno);
    return true;
}

bool VMappedFile::CopyRanges(int target, const std::vector<VByteRange>& ranges)
{
    for (const VByteRange& range : ranges)
    {
        std::uint64_t at = range.offset;
        const std::uint64_t end = range.offset + range.length;
        while (at < end)
        {
            const std::uint64_t start = at - at % granularity;
            const std::uint64_t length = std::min(end - at, CopyPieceSize);
            std::uint8_t* view = MapView(start, static_cast<std::size_t>(at + length - start));
            if (!view)
                return false;
            const bool written = WriteAll(target, view + (at - start), length);
            const int code = errno;
            UnmapView(view);
            if (!written)
                return Fail(code != 0 ? code : EIO);
            at += length;
        }
    }
    return true;
}

bool VMappedFile::ReplaceWithCopy(const std::vector<VByteRange>& ranges)
{
    if (!isOpen || mode == VFileOpenMode::Read)
        return Fail(EBADF);
    if (!views.empty())
        return Fail(EBUSY);
    std::uint64_t total = 0;
    for (const VByteRange& range : ranges)
    {
        if (range.offset > size || range.length > size - range.offset)
            return Fail(EINVAL);
        total += range.length;
    }
    struct stat facts
    {
    };
    if (fstat(fd, &facts) != 0)
        return Fail(errno);
    // A copy renamed over one name of a file with several would part the names.
    if (facts.st_nlink != 1)
        return Fail(EMLINK);
    // The copy is renamed over the file the open name leads to, given its mode and owners, or the file stays.
    VFileReplacement copying(std::filesystem::path(openedPath), VReplacementRules{.waitForOther = false});
    if (copying.Failed())
        return Refuse(copying);
    const int copy = copying.Descriptor();
    // The copy is held exclusively from its first byte, as the file is: once renamed it is the file.
    if (flock(copy, LOCK_EX | LOCK_NB) != 0)
        return Fail(errno);
    if (const int code = total > 0 ? posix_fallocate(copy, 0, static_cast<off_t>(total)) : 0; code != 0)
        return Fail(code);
    if (!CopyRanges(copy, ranges))
        return false;
    if (!copying.Place())
        return Refuse(copying);
    copying.ReleaseDescriptor();
    if (!copying.Notes().empty())
        VLogStream(LogLevelWarn) << copying.Notes();
    CloseMapping();
    ::close(fd);
    posix_fadvise(copy, 0, 0, POSIX_FADV_RANDOM);
    fd = copy;
    size = total;
    CreateMapping(size);
    lastError = 0;
    return true;
}

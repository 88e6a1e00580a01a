#include "c4flib/VMappedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"

namespace
{
// Largest piece of a tail moved through one pair of views: the allocation granularity of the systems the
// ride files come from, so a move holds as little memory at a time as there while the page-sized view
// granularity here does not multiply the number of views.
constexpr std::uint64_t MovePieceSize = 64 * 1024;

std::uint64_t SystemPageSize()
{
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::uint64_t>(page) : 4096;
}
} // namespace

VMappedFile::VMappedFile() : granularity(SystemPageSize()) {}

VMappedFile::~VMappedFile()
{
    // Views outlive nothing here: a view left behind would keep pages of a file that is gone.
    for (const auto& [address, length] : views)
        munmap(address, length);
    views.clear();
    if (fd >= 0)
        ::close(fd);
}

std::wstring VMappedFile::SystemErrorText(std::uint32_t code)
{
    return StringToWString(std::strerror(static_cast<int>(code)));
}

bool VMappedFile::Fail(int code)
{
    lastError = static_cast<std::uint32_t>(code);
    return false;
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
        // Not O_TRUNC: the file is emptied only once the exclusive lock is held, so a file that another
        // program has open is refused intact.
        flags |= O_RDWR | O_CREAT;
        break;
    default:
        return Fail(EINVAL);
    }

    const std::string path = WStringToString(name);
    const int handle = ::open(path.c_str(), flags, 0666);
    if (handle < 0)
        return Fail(errno);
    if (flock(handle, lockKind | LOCK_NB) != 0)
    {
        const int code = errno;
        ::close(handle);
        return Fail(code);
    }
    if (openMode == VFileOpenMode::Create && ftruncate(handle, 0) != 0)
    {
        const int code = errno;
        ::close(handle);
        return Fail(code);
    }
    struct stat facts
    {
    };
    if (fstat(handle, &facts) != 0)
    {
        const int code = errno;
        ::close(handle);
        return Fail(code);
    }
    posix_fadvise(handle, 0, 0, POSIX_FADV_RANDOM);

    fd = handle;
    size = static_cast<std::uint64_t>(facts.st_size);
    isOpen = true;
    CreateMapping(size);
    lastError = 0;
    return true;
}

bool VMappedFile::CreateMapping(std::uint64_t mappingSize)
{
    // As with a system mapping object, an empty file has none; its views fail until its size is set.
    hasMapping = isOpen && mappingSize > 0 && mappingSize <= MaxFileSize;
    mappedSize = hasMapping ? mappingSize : 0;
    return true;
}

void VMappedFile::CloseMapping()
{
    hasMapping = false;
    mappedSize = 0;
}

bool VMappedFile::Close()
{
    if (!isOpen)
        return true;
    CloseMapping();
    bool ok = true;
    if (::close(fd) != 0)
    {
        Fail(errno);
        ok = false;
    }
    fd = -1;
    isOpen = false;
    size = 0;
    return ok;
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
    const int protection = mode == VFileOpenMode::Read ? PROT_READ : PROT_READ | PROT_WRITE;
    void* view = mmap(nullptr, length, protection, MAP_SHARED, fd, static_cast<off_t>(offset));
    if (view == MAP_FAILED)
    {
        Fail(errno);
        return nullptr;
    }
    views.emplace(view, length);
    lastError = 0;
    return static_cast<std::uint8_t*>(view);
}

bool VMappedFile::UnmapView(void* address)
{
    const auto found = views.find(address);
    if (found == views.end())
        return Fail(EINVAL);
    if (munmap(found->first, found->second) != 0)
        return Fail(errno);
    views.erase(found);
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
        VLogStream(LogLevelError) << L"Set size: restore length error: " + SystemErrorText(static_cast<std::uint32_t>(errno));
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

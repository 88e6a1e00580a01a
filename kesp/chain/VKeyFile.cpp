#include "kesp/chain/VKeyFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

VKeyFile::~VKeyFile()
{
    Close();
}

bool VKeyFile::Open(const std::filesystem::path& path)
{
    Close();
    failed = false;
    written = 0;
    elementSize = 0;
    descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    used = 0;
    buffer.resize(BUFFER_BYTES);
    return descriptor >= 0;
}

bool VKeyFile::AppendOutOfLine(const void* bytes, std::size_t length)
{
    if (failed || descriptor < 0)
        return false;
    if (elementSize == 0)
        elementSize = length;
    if (used + length > BUFFER_BYTES && !Flush())
        return false;
    // An element longer than the whole buffer grows it.
    if (used + length > buffer.size())
        buffer.resize(used + length);
    std::memcpy(buffer.data() + used, bytes, length);
    used += length;
    return true;
}

bool VKeyFile::Flush()
{
    if (failed || descriptor < 0)
        return false;
    const bool sound = WriteOut(buffer.data(), used);
    used = 0;
    return sound;
}

bool VKeyFile::WriteOut(const char* bytes, std::size_t length)
{
    while (length > 0)
    {
        const ssize_t done = ::write(descriptor, bytes, length);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
        {
            // A write that takes nothing and says nothing found no room.
            error = done < 0 ? errno : ENOSPC;
            // What did not reach the file stays out of it: a later write of these bytes would follow a cut element.
            failed = true;
            return false;
        }
        written += static_cast<std::uint64_t>(done);
        bytes += done;
        length -= static_cast<std::size_t>(done);
    }
    return true;
}

bool VKeyFile::CutTo(std::uint64_t elements)
{
    used = 0;
    if (descriptor < 0)
        return false;
    const std::uint64_t bytes = std::min(elements, Elements()) * elementSize;
    if (::ftruncate(descriptor, static_cast<off_t>(bytes)) != 0 ||
        ::lseek(descriptor, static_cast<off_t>(bytes), SEEK_SET) < 0)
    {
        error = errno;
        failed = true;
        return false;
    }
    written = bytes;
    failed = false;
    return true;
}

bool VKeyFile::Close()
{
    if (descriptor < 0)
        return !failed;
    Flush();
    used = 0;
    // A file that failed ends at its last whole element. A cut that is refused (a device such as /dev/full) leaves
    // at most part of one element after them, which no reader takes for an element.
    if (failed && elementSize > 0)
    {
        [[maybe_unused]] const int cut = ::ftruncate(descriptor, static_cast<off_t>(written - written % elementSize));
    }
    const bool closed = ::close(descriptor) == 0;
    descriptor = -1;
    if (!closed)
        failed = true;
    return !failed;
}

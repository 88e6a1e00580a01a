#pragma once

// A file that a test keeps from being removed, to show what a clearing tells of a file that stays.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

// Keeps the file from being removed while it lives: an immutable file for root, a folder it may not write for
// another user.
class VKeptFile
{
public:
    explicit VKeptFile(const std::filesystem::path& file) : file(file)
    {
        if (::geteuid() != 0)
        {
            std::filesystem::permissions(file.parent_path(),
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            return;
        }
        SetImmutable(true);
    }
    ~VKeptFile()
    {
        if (::geteuid() != 0)
            std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all);
        else
            SetImmutable(false);
    }
    VKeptFile(const VKeptFile&) = delete;
    VKeptFile& operator=(const VKeptFile&) = delete;
    bool Kept() const { return kept; }

private:
    void SetImmutable(bool on)
    {
        const int handle = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        kept =
            handle >= 0 && ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0 &&
            ::ioctl(handle, FS_IOC_SETFLAGS, &(flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL)) == 0;
        if (handle >= 0)
            ::close(handle);
    }

    std::filesystem::path file;
    bool kept = true;
};

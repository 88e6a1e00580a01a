#pragma once

// A file system of a few pages of its own, for the tests of what a program does when its disk runs full: a
// memory file system of the given size mounted on a fresh folder (the tests run as root), unmounted and removed at
// the end. Mounted() is false where mounting is not permitted; the test then skips and says why.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "baselib/folders/tests/TempFolder.h"

class SmallFileSystem
{
public:
    // Mounts on the folder when given (it must exist), else on a fresh folder of its own.
    explicit SmallFileSystem(std::size_t bytes, std::filesystem::path at = {})
        : root(at.empty() ? own.Path() / "small" : std::move(at))
    {
        std::error_code ignored;
        std::filesystem::create_directories(root, ignored);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", root.c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted = true;
        else
            failure = std::strerror(errno);
    }
    ~SmallFileSystem() { Unmount(); }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted; }
    // Why the mount was refused.
    std::string SkipReason() const { return "a small file system cannot be mounted here (" + failure + ")"; }
    const std::filesystem::path& Path() const { return root; }

    // Grows or shrinks the file system in place: what was written on it stays. False when the remount is refused.
    bool Resize(std::size_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        return mounted && ::mount("tmpfs", root.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
    }

    // Gives the room back: what was written on it is gone.
    void Unmount()
    {
        if (mounted)
            ::umount2(root.c_str(), MNT_DETACH);
        mounted = false;
    }

private:
    TempFolder own;
    std::filesystem::path root;
    bool mounted = false;
    std::string failure;
};

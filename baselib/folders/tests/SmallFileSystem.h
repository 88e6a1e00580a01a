#pragma once

// A file system of a few pages of its own, for the tests of what a program does when its disk runs full: a
// memory file system (tmpfs), or a disk of ext4 or of ext2 (which has no fallocate, as NFSv3 has none) made in an
// image file, of the given size mounted on a fresh folder, unmounted and removed at the end. Only root mounts one
// (its tests carry the label root, RootTests.h). Mounted() is false where mounting is not permitted (or mkfs is
// missing); the test then skips and says why. Mounted in a mount namespace of the test's own (EnterOwnMountNamespace), it goes with the
// last process of that namespace however the test ends, and no other process sees it.

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/tests/RootTests.h"

// Puts the calling process in a mount namespace of its own, the mounts it holds made private: what it mounts from
// then on no other process sees, and it goes with the last process of the namespace, a killed test's too. False
// where that is not permitted. The process stays in it: call it in a process of the test's own (a death test).
inline bool EnterOwnMountNamespace()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The kind of the small file system.
enum class VSmallDisk
{
    Memory,
    Ext4,
    Ext2,
};

// The kind's name, for a test's name.
inline const char* SmallDiskName(VSmallDisk kind)
{
    return kind == VSmallDisk::Memory ? "tmpfs" : kind == VSmallDisk::Ext4 ? "ext4" : "ext2";
}

class SmallFileSystem
{
public:
    // Mounts on the folder when given (it must exist), else on a fresh folder of its own.
    explicit SmallFileSystem(std::size_t bytes, std::filesystem::path at = {}, VSmallDisk kind = VSmallDisk::Memory)
        : root(at.empty() ? own.Path() / "small" : std::move(at)), kind(kind)
    {
        if (LacksRoot())
        {
            failure = "only root mounts one";
            return;
        }
        std::error_code ignored;
        std::filesystem::create_directories(root, ignored);
        mounted = kind == VSmallDisk::Memory ? MountMemory(bytes) : MountDisk(bytes);
    }
    ~SmallFileSystem() { Unmount(); }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted; }
    // Why the mount was refused.
    std::string SkipReason() const { return "a small file system cannot be mounted here (" + failure + ")"; }
    const std::filesystem::path& Path() const { return root; }

    // Grows or shrinks a memory file system in place: what was written on it stays. False when the remount is
    // refused, and for a disk.
    bool Resize(std::size_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        return mounted && kind == VSmallDisk::Memory &&
               ::mount("tmpfs", root.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
    }

    // Remounts a memory file system read-only, as a home on a read-only medium is: what was written on it stays and
    // is read, nothing more is written, by root neither. False when the remount is refused, and for a disk.
    bool MakeReadOnly()
    {
        return mounted && kind == VSmallDisk::Memory &&
               ::mount("tmpfs", root.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Writes the file system full: a file of its own takes all the room left, until Unfill.
    void Fill() const
    {
        std::ofstream fill(root / kFill, std::ios::binary);
        const std::string block(4096, 'f');
        while (fill.write(block.data(), block.size()))
        {
        }
    }
    // Gives back that much of the room Fill took, on a disk of any kind: the file system then has about that much
    // free. False when the fill is smaller.
    bool Leave(std::size_t bytes) const
    {
        std::error_code error;
        const std::uintmax_t filled = std::filesystem::file_size(root / kFill, error);
        if (error || filled < bytes)
            return false;
        std::filesystem::resize_file(root / kFill, filled - bytes, error);
        return !error;
    }
    // Gives back the room that Fill took.
    void Unfill() const
    {
        std::error_code ignored;
        std::filesystem::remove(root / kFill, ignored);
    }

    // Gives the room back: what was written on it is gone.
    void Unmount()
    {
        if (mounted)
            ::umount2(root.c_str(), MNT_DETACH);
        mounted = false;
    }

private:
    static constexpr const char* kFill = "fill";

    bool MountMemory(std::size_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", root.c_str(), "tmpfs", 0, options.c_str()) == 0)
            return true;
        failure = std::strerror(errno);
        return false;
    }

    // An image file of the size beside the mount folder, made a file system of the kind with no blocks kept for root
    // (a test as root fills it as a user would), mounted through a loop device that goes with the mount.
    bool MountDisk(std::size_t bytes)
    {
        const std::filesystem::path image = own.Path() / "disk.img";
        std::error_code error;
        {
            std::ofstream made(image, std::ios::binary);
        }
        std::filesystem::resize_file(image, bytes, error);
        const std::string type = kind == VSmallDisk::Ext4 ? "ext4" : "ext2";
        const std::string make = "mkfs." + type + " -q -F -m 0 '" + image.string() + "' >/dev/null 2>&1";
        const std::string mount = "mount -t " + type + " -o loop '" + image.string() + "' '" + root.string() +
                                  "' >/dev/null 2>&1 && chmod 0777 '" + root.string() + "'";
        if (error || std::system(make.c_str()) != 0)
        {
            failure = "mkfs." + type + " failed";
            return false;
        }
        if (std::system(mount.c_str()) != 0)
        {
            failure = "the loop mount failed";
            return false;
        }
        return true;
    }

    TempFolder own;
    std::filesystem::path root;
    VSmallDisk kind;
    bool mounted = false;
    std::string failure;
};

#pragma once

// A file system of a few pages of its own, for the tests of what a program does when its disk runs full: a
// memory file system of the given size mounted on a fresh folder, unmounted and removed at the end. Only root mounts
// one (its tests carry the label root, RootTests.h). Mounted() is false where mounting is not permitted; the test
// then skips and says why. Mounted in a mount namespace of the test's own (EnterOwnMountNamespace), it goes with the
// last process of that namespace however the test ends, and no other process sees it.

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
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

class SmallFileSystem
{
public:
    // Mounts on the folder when given (it must exist), else on a fresh folder of its own.
    explicit SmallFileSystem(std::size_t bytes, std::filesystem::path at = {})
        : root(at.empty() ? own.Path() / "small" : std::move(at))
    {
        if (LacksRoot())
        {
            failure = "only root mounts one";
            return;
        }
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

    // Writes the file system full: a file of its own takes all the room left, until Unfill.
    void Fill() const
    {
        std::ofstream fill(root / kFill, std::ios::binary);
        const std::string block(4096, 'f');
        while (fill.write(block.data(), block.size()))
        {
        }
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

    TempFolder own;
    std::filesystem::path root;
    bool mounted = false;
    std::string failure;
};

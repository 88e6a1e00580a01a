#include "dblib/dblib/EmbeddedLockFolder.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>

std::filesystem::path OwnEmbeddedLockFolder()
{
    return platform::ToPath(VDirectory::Instance().GetTempDir().GetFullName()) / "firebird";
}

namespace
{
// The engine's files that its Classic mode maps into memory (the lock table, events, monitoring) grow in the lock
// folder: a write into a mapped page the disk has no room for ends the process with SIGBUS inside the engine. An
// attach is refused first when the disk has less room than this, in bytes.
constexpr std::uintmax_t kLockFolderRoom = 16u << 20;

// The folder the disk of the folder is mounted at, by which the user knows the disk: the last folder up from it on the
// same device.
std::filesystem::path MountFolder(const std::filesystem::path& folder)
{
    struct stat own = {};
    if (::stat(folder.c_str(), &own) != 0)
        return folder;
    std::filesystem::path mount = folder;
    for (std::filesystem::path parent = mount.parent_path(); parent != mount; parent = mount.parent_path())
    {
        struct stat above = {};
        if (::stat(parent.c_str(), &above) != 0 || above.st_dev != own.st_dev)
            break;
        mount = parent;
    }
    return mount;
}
} // namespace

void CheckEmbeddedEngineRoom()
{
    const std::string folder = EmbeddedLockFolder();
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (!error && space.available < kLockFolderRoom)
        throw VSIMPLE_EXCEPTION(
            L"На диске папки " + StringToWString(folder) + L" мало места.",
            L"На диске (" + platform::ToWide(MountFolder(std::filesystem::absolute(folder, error))) + L") свободно " +
                std::to_wstring(space.available >> 20) + L" МБ, а встроенному движку базы данных нужно не меньше " +
                std::to_wstring(kLockFolderRoom >> 20) +
                L" МБ для его файлов в папке блокировок. Освободите место на диске и запустите "
                L"программу снова.");
}

std::string EmbeddedLockFolder()
{
    const char* given = std::getenv("FIREBIRD_LOCK");
    if (given != nullptr && *given != '\0')
        return given;
    const std::filesystem::path folder = OwnEmbeddedLockFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Only this user works with the engine's lock files.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    ::setenv("FIREBIRD_LOCK", folder.string().c_str(), 0);
    return std::getenv("FIREBIRD_LOCK");
}

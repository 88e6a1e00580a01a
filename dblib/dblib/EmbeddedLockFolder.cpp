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

// The first-run database as the release scripts make it (create.sql and insert.sql), in bytes: the engine writes
// all of it into the disk of the new file, which the lock files share when they are on the same disk.
constexpr std::uintmax_t kNewDatabaseRoom = 16u << 20;

std::wstring Megabytes(std::uintmax_t bytes)
{
    return std::to_wstring(bytes >> 20) + L" МБ";
}

bool SameDisk(const std::filesystem::path& one, const std::filesystem::path& other)
{
    struct stat first = {};
    struct stat second = {};
    return ::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

// "На диске (/home) свободно 9 МБ, а <what>. Освободите место на диске и запустите программу снова."
std::wstring RoomText(const std::filesystem::path& folder, const std::filesystem::space_info& space,
                      const std::wstring& what)
{
    std::error_code error;
    return L"На диске (" + platform::ToWide(MountFolder(std::filesystem::absolute(folder, error))) + L") свободно " +
           Megabytes(space.available) + L", а " + what + L". Освободите место на диске и запустите программу снова.";
}
} // namespace

void CheckEmbeddedEngineRoom()
{
    const std::string folder = EmbeddedLockFolder();
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (!error && space.available < kLockFolderRoom)
        throw VSIMPLE_EXCEPTION(L"На диске папки " + StringToWString(folder) + L" мало места.",
                                RoomText(folder, space,
                                         L"встроенному движку базы данных нужно не меньше " +
                                             Megabytes(kLockFolderRoom) + L" для его файлов в папке блокировок"));
}

void CheckEmbeddedCreationRoom(const std::string& file)
{
    const std::filesystem::path folder = std::filesystem::absolute(file).parent_path();
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    const bool besideLocks = SameDisk(folder, EmbeddedLockFolder());
    const std::uintmax_t needed = kNewDatabaseRoom + (besideLocks ? kLockFolderRoom : 0);
    if (!error && space.available < needed)
        throw VSIMPLE_EXCEPTION(L"На диске папки " + platform::ToWide(folder) + L" мало места для новой базы данных.",
                                RoomText(folder, space,
                                         L"новой базе данных нужно не меньше " + Megabytes(kNewDatabaseRoom) +
                                             (besideLocks ? L" и встроенному движку ещё " + Megabytes(kLockFolderRoom) +
                                                                L" для его файлов в папке блокировок на том же диске"
                                                          : L"")));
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

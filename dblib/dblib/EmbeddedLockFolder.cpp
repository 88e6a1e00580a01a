#include "dblib/dblib/EmbeddedLockFolder.h"

#include "dblib/dblib/EmbeddedLockClaim.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// FNV-1a: the same name of the folder for the same home in every program of the user, whatever its build.
std::uint64_t NameHash(const std::string& text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char letter : text)
        hash = (hash ^ static_cast<unsigned char>(letter)) * 0x100000001b3ULL;
    return hash;
}

// The file system keeps its files in memory: a disk that fills can take no page of theirs.
bool InMemory(const std::string& folder)
{
    struct statfs system = {};
    return ::statfs(folder.c_str(), &system) == 0 && (system.f_type == TMPFS_MAGIC || system.f_type == RAMFS_MAGIC);
}

// The user's runtime folder that the login makes on a memory file system, /run/user/<user>.
std::filesystem::path RuntimeFolder(uid_t user)
{
    return std::filesystem::path("/run/user") / std::to_string(user);
}

// The memory file system of the user's own that holds the lock folders: the user's runtime folder when it is a
// folder of the user's in memory that no one else may enter, otherwise /dev/shm, which every user may make a folder
// in. Decided by what every program of the user sees alike, never by its environment (XDG_RUNTIME_DIR), so that a
// program started from a session and one started without agree.
std::filesystem::path MemoryFolder(uid_t user)
{
    const std::filesystem::path runtime = RuntimeFolder(user);
    struct stat folder = {};
    if (::lstat(runtime.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) && folder.st_uid == user &&
        (folder.st_mode & 077) == 0 && InMemory(runtime.string()))
        return runtime;
    return "/dev/shm";
}

// The lock folder is of the user's own when it is a folder, no link, of the user's, that no one else may enter.
bool OwnFolderIsSafe(const std::filesystem::path& folder)
{
    struct stat state = {};
    return ::lstat(folder.c_str(), &state) == 0 && S_ISDIR(state.st_mode) && state.st_uid == ::geteuid() &&
           (state.st_mode & 077) == 0;
}
} // namespace

std::filesystem::path OwnEmbeddedLockFolder(const std::filesystem::path& tempFolder, uid_t user)
{
    // One folder per home, named by the home's real path, so that every program of the home finds the same one
    // (the claim and the lock table of a database file are those of its folder), and by the user, so that a program
    // started through sudo with the user's home keeps off the user's files.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::weakly_canonical(tempFolder, error);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(NameHash((error ? tempFolder : real).string())));
    return MemoryFolder(user) / ("tg-firebird-" + std::to_string(user) + "-" + hash);
}

std::filesystem::path OwnEmbeddedLockFolder()
{
    return OwnEmbeddedLockFolder(platform::ToPath(VDirectory::Instance().GetTempDir().GetFullName()), ::geteuid());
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

// The folder that holds the file itself, on the disk the engine writes it to: the links of its name, and of the
// folders on the way, followed. A name whose end does not exist yet keeps that end as given.
std::filesystem::path RealFolder(const std::string& file)
{
    std::error_code error;
    const std::filesystem::path given = std::filesystem::absolute(platform::ToPath(StringToWString(file)), error);
    const std::filesystem::path real = std::filesystem::weakly_canonical(given, error);
    return (error ? given : real).parent_path();
}

// "На диске (/home) свободно 9 МБ, а <what>. Освободите место на диске и запустите программу снова."
std::wstring RoomText(const std::filesystem::path& folder, const std::filesystem::space_info& space,
                      const std::wstring& what)
{
    std::error_code error;
    return L"На диске (" + platform::ToWide(MountFolder(std::filesystem::absolute(folder, error))) + L") свободно " +
           Megabytes(space.available) + L", а " + what + L". Освободите место на диске и запустите программу снова.";
}

// The refusal of the lock folder whose disk has too little room for the engine's files, with the room it has.
[[noreturn]] void ThrowLowRoom(const std::string& folder, const std::filesystem::space_info& space)
{
    throw VSIMPLE_EXCEPTION(L"На диске папки " + StringToWString(folder) + L" мало места.",
                            RoomText(folder, space,
                                     L"встроенному движку базы данных нужно не меньше " + Megabytes(kLockFolderRoom) +
                                         L" для его файлов в папке блокировок"));
}

// A file of the lock folder opened for writing, closed with the object.
class VOpenFile
{
public:
    explicit VOpenFile(const std::filesystem::path& path)
        : descriptor(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY))
    {
    }
    ~VOpenFile()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    VOpenFile(const VOpenFile&) = delete;
    VOpenFile& operator=(const VOpenFile&) = delete;
    int Descriptor() const { return descriptor; }

private:
    int descriptor;
};

// The blocks of the engine's mapped file, for its size and as much again beyond its end: the engine grows a file by
// setting its size (ftruncate), which keeps the blocks taken beyond the end (FALLOC_FL_KEEP_SIZE). Zero or the
// error; a file that is no engine's mapped file (a lock file of no size, one of another owner) is left alone.
int ReserveBlocks(const std::filesystem::path& path)
{
    const VOpenFile file(path);
    struct stat state = {};
    if (file.Descriptor() < 0 || ::fstat(file.Descriptor(), &state) != 0 || !S_ISREG(state.st_mode) ||
        state.st_size == 0)
        return 0;
    return ::fallocate(file.Descriptor(), FALLOC_FL_KEEP_SIZE, 0, 2 * state.st_size) == 0 ? 0 : errno;
}
} // namespace

void CheckEmbeddedEngineRoom()
{
    CheckEmbeddedLockFolder();
    const std::string folder = EmbeddedLockFolder();
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (!error && space.available < kLockFolderRoom)
        ThrowLowRoom(folder, space);
}

void CheckEmbeddedWriteRoom(const std::string& file)
{
    std::error_code error;
    const std::filesystem::path folder = RealFolder(file);
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (error || space.available >= kLockFolderRoom)
        return;
    throw VSIMPLE_EXCEPTION(
        L"На диске файла базы данных " + StringToWString(file) + L" мало места.",
        L"На диске (" + platform::ToWide(MountFolder(folder)) + L") свободно " +
            std::to_wstring(space.available >> 20) + L" МБ, а для записи в базу данных нужно не меньше " +
            std::to_wstring(kLockFolderRoom >> 20) + L" МБ. Освободите место на этом диске и повторите действие.");
}

void ReserveEmbeddedEngineRoom()
{
    const std::string folder = EmbeddedLockFolder();
    if (InMemory(folder))
        return;
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, error))
        // The engine names each of its files there "fb…".
        if (entry.path().filename().string().starts_with("fb") && ReserveBlocks(entry.path()) == ENOSPC)
            ThrowLowRoom(folder, std::filesystem::space(folder, error));
}

void CheckEmbeddedCreationRoom(const std::string& file)
{
    const std::filesystem::path folder = RealFolder(file);
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    const bool besideLocks = SameDisk(folder, EmbeddedLockFolder());
    // The scripts that fill the new file write in transactions, each of which needs the room of a write at its start
    // (CheckEmbeddedWriteRoom): refused there, the making would name the file it is made in.
    const std::uintmax_t needed = kNewDatabaseRoom + kLockFolderRoom + (besideLocks ? kLockFolderRoom : 0);
    if (!error && space.available < needed)
        throw VSIMPLE_EXCEPTION(L"На диске папки " + platform::ToWide(folder) + L" мало места для новой базы данных.",
                                RoomText(folder, space,
                                         L"новой базе данных нужно не меньше " + Megabytes(kNewDatabaseRoom) +
                                             L" и ещё " + Megabytes(kLockFolderRoom) + L" для записи в неё" +
                                             (besideLocks ? L", и встроенному движку ещё " +
                                                                Megabytes(kLockFolderRoom) +
                                                                L" для его файлов в папке блокировок на том же диске"
                                                          : L"")));
}

std::string EmbeddedLockFolder()
{
    const char* given = std::getenv("FIREBIRD_LOCK");
    const std::filesystem::path folder = OwnEmbeddedLockFolder();
    // A folder named by the environment is the user's, unless it is the home's own: a program of the suite that
    // started this one (through the desktop's opener) handed its choice down, and this program claims it as its own.
    if (given != nullptr && *given != '\0' && std::filesystem::path(given) != folder)
        return given;
    // Made for this user alone and claimed for the life of the process; one that is there already is taken only when
    // it is the user's own (CheckEmbeddedLockFolder). The folders that programs of the user's other homes, or
    // killed ones, left and no process uses go.
    if (!HoldsLockFolderClaim(folder) && ClaimOwnLockFolder(folder))
        for (const std::filesystem::path& memory : {RuntimeFolder(::geteuid()), std::filesystem::path("/dev/shm")})
            ClearUnusedLockFolders(memory);
    ::setenv("FIREBIRD_LOCK", folder.c_str(), 0);
    return std::getenv("FIREBIRD_LOCK");
}

void CheckEmbeddedLockFolder()
{
    const std::string folder = EmbeddedLockFolder();
    if (std::filesystem::path(folder) != OwnEmbeddedLockFolder() || OwnFolderIsSafe(folder))
        return;
    throw VSIMPLE_EXCEPTION(L"Папка блокировок " + StringToWString(folder) + L" чужая.",
                            L"Встроенному движку базы данных нужна папка блокировок, в которую может входить только "
                            L"пользователь, а по этому пути ссылка, не папка, папка другого пользователя или папка, "
                            L"открытая другим. Удалите её (sudo rm -r с именем папки) и запустите программу снова.");
}

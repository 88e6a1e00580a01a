#include "baselib/platform/FileReplacement.h"

#include "baselib/platform/MoveWithoutReplacing.h"
#include "baselib/platform/ProcessSpace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>

#include "baselib/strlib/Strings.h"

namespace
{
// The longest name a folder entry may have (NAME_MAX of the file systems the suite writes to), in bytes.
constexpr std::size_t NameLimit = 255;
// The most digits of a process id, so that a target's beside-names of all processes share their shortening.
constexpr std::size_t ProcessDigits = 10;
constexpr std::string_view Ending = ".part";
// Room a shortened stem leaves for "~" and the digest.
constexpr std::size_t DigestLength = 9;
// The mark of a beside-file created here until it is placed, which holds the machine and the space its process id
// names a process in ("<MachineIdentity>/<ProcessSpace>"): what a user named alike carries none, and what a save on
// another host or in another pid namespace sharing the folder made carries another, so that a sweep of another file's
// leftovers leaves them whatever the locks of the folder tell; what a save of an earlier boot of this machine left (a
// power cut) goes whatever process has its id now.
constexpr const char* SaveMark = "user.tg.save";

// The beside-names of this process in use: a second saver of one file in the process meets the first here.
std::mutex besideMutex;
std::condition_variable besideFreed;
std::set<std::string> besideInUse;

std::wstring Named(const std::filesystem::path& path)
{
    return StringToWString(path.string());
}

std::wstring Why(int error)
{
    return StringToWString(std::strerror(error));
}

// The start of a refusal met at the beside-file: the file the user saved to is the one named as not saved.
std::wstring NotSaved(const std::filesystem::path& replaced)
{
    return L"Файл " + Named(replaced) + L" не сохранён: ";
}

// FNV-1a of the whole name: two long names of one start get beside-names of their own.
std::uint32_t Digest(const std::string& name)
{
    std::uint32_t hash = 2166136261u;
    for (const unsigned char byte : name)
        hash = (hash ^ byte) * 16777619u;
    return hash;
}

// The target's name within its beside-names: the name itself, or when with the additions it would pass the name
// limit its start, cut between two characters, and a digest of the whole.
std::string StemOf(const std::string& name)
{
    const std::size_t room = NameLimit - 1 - ProcessDigits - Ending.size();
    if (name.size() <= room)
        return name;
    std::size_t cut = room - DigestLength;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    char digest[DigestLength + 1] = {};
    std::snprintf(digest, sizeof digest, "~%08x", Digest(name));
    return name.substr(0, cut) + digest;
}

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// The process whose beside-name of the stem this is; 0 when it is none.
pid_t ProcessOfBesideName(std::string_view name, std::string_view stem)
{
    if (name.size() <= stem.size() + 1 + Ending.size() || !name.starts_with(stem) || name[stem.size()] != '.' ||
        !name.ends_with(Ending))
        return 0;
    const std::string_view digits = name.substr(stem.size() + 1, name.size() - stem.size() - 1 - Ending.size());
    if (digits.empty() || digits.size() > ProcessDigits ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    const long long process = std::stoll(std::string(digits));
    return process > 0 && process <= INT32_MAX ? static_cast<pid_t>(process) : 0;
}

// The process whose beside-name of any target this is ("<stem>.<process>.part"); 0 when it is none.
pid_t ProcessOfAnyBesideName(std::string_view name)
{
    if (!name.ends_with(Ending))
        return 0;
    const std::size_t dot = name.substr(0, name.size() - Ending.size()).rfind('.');
    return dot == std::string_view::npos || dot == 0 ? 0 : ProcessOfBesideName(name, name.substr(0, dot));
}

// Locks the whole beside-file (F_WRLCK) while it is written, so that a sweeper that cannot tell its process lives
// (one in a pid namespace of its own, sharing the folder) leaves it (HeldUnderLock); or unlocks it (F_UNLCK) once
// it is placed or its writer takes it over with locks of its own, which on a network share (where flock is a lock of
// this kind) would meet this one.
void LockWhole(int file, short type)
{
    if (file < 0)
        return;
    struct flock whole
    {
    };
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    [[maybe_unused]] const int locked = ::fcntl(file, F_OFD_SETLK, &whole);
}

// Marks the beside-file as a save's (SaveMark). A folder that keeps no marks (a FAT stick) keeps the leftovers of its
// other files, as they cannot be told from a user's.
void MarkAsSave(int file)
{
    const std::string mark = ProcessSpaceMark();
    if (mark.empty())
        return;
    [[maybe_unused]] const int marked = ::fsetxattr(file, SaveMark, mark.data(), mark.size(), 0);
}

int SyncFolder(const std::filesystem::path& folder)
{
    const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return errno;
    const int error = ::fsync(handle) == 0 ? 0 : errno;
    ::close(handle);
    return error;
}

// Gives the written file the replaced file's mode, owner and group. Another user's file that this process may not
// give back is not replaced: renamed over, it would become this user's and its owner could lose the right to it.
int CarryOver(int file, const std::filesystem::path& replaced, std::wstring& text)
{
    struct stat facts
    {
    };
    if (::stat(replaced.c_str(), &facts) != 0)
    {
        if (errno == ENOENT)
            return 0;
        text = L"Не удалось прочитать свойства файла " + Named(replaced) + L": " + Why(errno);
        return errno;
    }
    if (::fchown(file, facts.st_uid, facts.st_gid) != 0)
    {
        const int error = errno;
        if (facts.st_uid != ::geteuid())
        {
            text = L"Файл " + Named(replaced) + L" другого пользователя не заменён: его владельца не сохранить: " +
                   Why(error);
            return error;
        }
        // The user's own file keeps its group when the user is in it, and gets the user's otherwise.
        [[maybe_unused]] const int groupKept = ::fchown(file, static_cast<uid_t>(-1), facts.st_gid);
    }
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(file, facts.st_mode & 07777) != 0)
    {
        text = L"Не удалось перенести права файла " + Named(replaced) + L": " + Why(errno);
        return errno;
    }
    return 0;
}

// Syncs the written file, given the replaced one's mode and owners, and renames it over that one; 0, or the error
// with the text that names the file and why.
int PlaceWritten(const std::filesystem::path& beside, const std::filesystem::path& replaced,
                 const VReplacementRules& rules, std::wstring& text)
{
    struct stat named
    {
    };
    if (::lstat(beside.c_str(), &named) != 0)
    {
        const int error = errno;
        text = NotSaved(replaced) + L"не найден записанный файл " + Named(beside) + L": " + Why(error);
        return error;
    }
    // A link made by its writer holds its content in its name; anything else must be the file written.
    if (!(S_ISLNK(named.st_mode) && rules.writerMakes))
    {
        const int file =
            S_ISREG(named.st_mode) ? ::open(beside.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
        struct stat opened
        {
        };
        if (file < 0 || ::fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != named.st_ino)
        {
            if (file >= 0)
                ::close(file);
            text = NotSaved(replaced) + L"записанный файл " + Named(beside) + L" не является обычным файлом";
            return EINVAL;
        }
        // The placed file keeps no trace of its making (a copy of it with its attributes is no save at work).
        [[maybe_unused]] const int unmarked = ::fremovexattr(file, SaveMark);
        int error = CarryOver(file, replaced, text);
        if (error == 0 && ::fsync(file) != 0)
        {
            error = errno;
            text = NotSaved(replaced) + L"не удалось записать на диск файл " + Named(beside) + L": " + Why(error);
        }
        ::close(file);
        if (error != 0)
            return error;
    }
    if (const int error = SyncFolder(FolderOf(beside)); error != 0)
    {
        text =
            NotSaved(replaced) + L"не удалось записать на диск папку " + Named(FolderOf(beside)) + L": " + Why(error);
        return error;
    }
    const int moved = rules.neverOver ? MoveWithoutReplacing(beside, replaced)
                                      : (::rename(beside.c_str(), replaced.c_str()) == 0 ? 0 : errno);
    if (moved != 0)
    {
        const int error = moved;
        text = error == EEXIST ? L"Файл уже существует: " + Named(replaced)
                               : L"Не удалось заменить файл " + Named(replaced) + L": " + Why(error);
        return error;
    }
    return 0;
}
} // namespace

VFileReplacement::VFileReplacement(const std::filesystem::path& target, VReplacementRules replacementRules)
    : rules(replacementRules)
{
    replaced = rules.followLink ? ReplacedFileOf(target) : target;
    if (replaced.empty())
    {
        Refuse(ELOOP, L"Не удалось прочитать ссылку " + Named(target) + L": " + Why(ELOOP));
        return;
    }
    // A device, a pipe or a folder holds no document, and its name is never renamed over.
    struct stat facts
    {
    };
    const bool exists = ::lstat(replaced.c_str(), &facts) == 0;
    if (exists && !S_ISREG(facts.st_mode) && !S_ISLNK(facts.st_mode))
    {
        Refuse(S_ISDIR(facts.st_mode) ? EISDIR : EINVAL, L"Файл " + Named(replaced) + L" не является обычным файлом");
        return;
    }
    // A file the user may not write stays as it is: its owner made it read-only, or it is another user's. What a
    // writer makes itself (the engine's own entries, a copy that keeps its source's mode) replaces what it made.
    if (exists && S_ISREG(facts.st_mode) && !rules.writerMakes &&
        ::faccessat(AT_FDCWD, replaced.c_str(), W_OK, AT_EACCESS) != 0)
    {
        const int error = errno;
        Refuse(error, L"Нет права на запись в файл " + Named(replaced) + L", он не заменён: " + Why(error));
        return;
    }
    beside = TemporaryPathOf(replaced);
    if (!Reserve())
        return;
    notes = RemoveLeftoversOf(replaced);
    if (!rules.writerMakes)
        CreateBeside();
    else if (::unlink(beside.c_str()) != 0 && errno != ENOENT)
    {
        const int error = errno;
        Refuse(error,
               NotSaved(replaced) + L"не удалось удалить оставленный файл " + Named(beside) + L": " + Why(error));
    }
}

VFileReplacement::~VFileReplacement()
{
    if (descriptor >= 0)
        ::close(descriptor);
    if (!reserved)
        return;
    if (!placed)
        ::unlink(beside.c_str());
    const std::lock_guard lock(besideMutex);
    besideInUse.erase(reservation);
    besideFreed.notify_all();
}

bool VFileReplacement::Refuse(int error, const std::wstring& text)
{
    code = error != 0 ? error : EIO;
    refusal = text;
    return false;
}

bool VFileReplacement::Reserve()
{
    // By the folder's identity, so that two spellings of one path (relative, through a linked folder) meet.
    struct stat folder
    {
    };
    reservation =
        ::stat(FolderOf(beside).c_str(), &folder) == 0
            ? std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino) + "/" + beside.filename().string()
            : beside.string();
    std::unique_lock lock(besideMutex);
    if (besideInUse.contains(reservation))
    {
        if (!rules.waitForOther)
            return Refuse(EBUSY, L"Файл " + Named(replaced) + L" уже сохраняется");
        besideFreed.wait(lock, [&] { return !besideInUse.contains(reservation); });
    }
    besideInUse.insert(reservation);
    reserved = true;
    return true;
}

bool VFileReplacement::CreateBeside()
{
    // Private until it is given the target's mode at Place; a new file gets the mode a creation of it would.
    std::error_code missing;
    const mode_t mode = std::filesystem::exists(replaced, missing) ? 0600 : rules.newFileMode;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        descriptor = ::open(beside.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor >= 0)
        {
            LockWhole(descriptor, F_WRLCK);
            MarkAsSave(descriptor);
            return true;
        }
        const int error = errno;
        if (error != EEXIST)
            return Refuse(error, NotSaved(replaced) + L"не удалось создать файл " + Named(beside) + L": " + Why(error));
        // The name is this process's and no saver of it holds it: what lies there was left by an ended process of
        // the same id. It is taken away unopened, whatever it is (a link, a device, another file's second name).
        if (::unlink(beside.c_str()) != 0 && errno != ENOENT)
        {
            const int kept = errno;
            return Refuse(kept, NotSaved(replaced) + L"не удалось удалить оставленный файл " + Named(beside) + L": " +
                                    Why(kept));
        }
    }
    return Refuse(EEXIST, NotSaved(replaced) + L"не удалось создать файл " + Named(beside) + L": " + Why(EEXIST));
}

int VFileReplacement::ReleaseDescriptor()
{
    LockWhole(descriptor, F_UNLCK);
    const int released = descriptor;
    descriptor = -1;
    return released;
}

bool VFileReplacement::Place()
{
    if (Failed())
        return false;
    if (placed)
        return true;
    std::wstring text;
    if (const int error = PlaceWritten(beside, replaced, rules, text); error != 0)
        return Refuse(error, text);
    placed = true;
    LockWhole(descriptor, F_UNLCK);
    // The new content is whole under the name either way; the rename reaches the disk with the folder.
    if (const int error = SyncFolder(FolderOf(replaced)); error != 0)
        notes += L"Не удалось записать на диск папку " + Named(FolderOf(replaced)) + L": " + Why(error) + L"\n";
    return true;
}

std::filesystem::path ReplacedFileOf(const std::filesystem::path& target)
{
    constexpr int MaxLinks = 40;
    std::filesystem::path file = target;
    std::error_code error;
    for (int links = 0; std::filesystem::is_symlink(file, error); ++links)
    {
        const std::filesystem::path next = std::filesystem::read_symlink(file, error);
        if (error || links == MaxLinks)
            return {};
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return file;
}

std::filesystem::path TemporaryPathOf(const std::filesystem::path& target, pid_t process)
{
    const std::string name = StemOf(target.filename().string()) + "." + std::to_string(process) + std::string(Ending);
    return target.has_parent_path() ? target.parent_path() / name : std::filesystem::path(name);
}

namespace
{
// Whether a live process may hold the file under a lock (its maker, or a process that inherited its descriptor).
// Only a regular file is opened (a device is never opened for a look); one that cannot be opened cannot be told
// free (another user's, whose maker may live in a pid namespace of its own) and counts as held.
bool HeldUnderLock(const std::filesystem::path& file)
{
    struct stat named
    {
    };
    if (::lstat(file.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return false;
    const int handle = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return errno != ENOENT;
    struct flock whole
    {
    };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // A writer that took the descriptor over holds the file under a lock of its own (flock, which the query does
    // not see): a share of it is refused while that is held, and goes with the close.
    const bool held = (::fcntl(handle, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK) ||
                      (::flock(handle, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK);
    ::close(handle);
    return held;
}

// Whether the entry (a link itself, not what it leads to) is this user's.
bool OwnedByUser(const std::filesystem::path& file)
{
    struct stat named
    {
    };
    return ::lstat(file.c_str(), &named) == 0 && named.st_uid == ::geteuid();
}

// Where the save whose beside-file the entry is ran, by its mark (SaveMark); no mark is a user's file named alike.
VProcessSpaceOf SpaceOfSave(const std::filesystem::path& file)
{
    char mark[512];
    const ssize_t length = ::lgetxattr(file.c_str(), SaveMark, mark, sizeof mark);
    return SpaceOfMark(std::string_view(mark, length > 0 ? static_cast<std::size_t>(length) : 0));
}

// Whether the process a leftover's name tells has ended: one of this space that is gone (not one of another user's,
// which the sweeper may not signal); of another file's name (savesOnly), the save must have run in this space, or in
// an earlier boot of this machine, whose processes have all ended.
bool EndedSave(pid_t process, bool savesOnly, const std::filesystem::path& leftover)
{
    const VProcessSpaceOf space = savesOnly ? SpaceOfSave(leftover) : VProcessSpaceOf::Here;
    if (space != VProcessSpaceOf::Here)
        return space == VProcessSpaceOf::EarlierBoot;
    return ::kill(process, 0) != 0 && errno == ESRCH;
}

// A leftover's process (0 for a name of none) and whose files of it go; of another file's name (savesOnly), only a
// beside-file a save created in this process's space or in an earlier boot of this machine goes (EndedSave), as a
// user's own file may be named alike ("отчёт.2024.part") and a save at work elsewhere may be held under locks that do
// not reach here.
struct VLeftoverOf
{
    pid_t process = 0;
    VLeftoverOwners owners = VLeftoverOwners::User;
    bool savesOnly = false;
    VLeftoverEntries entries = VLeftoverEntries::Files;
};

// The sweep of RemoveLeftoversOfEndedProcesses, its owners told by each name.
std::wstring SweepEndedLeftovers(const std::filesystem::path& folder,
                                 const std::function<VLeftoverOf(std::string_view name)>& leftoverOf)
{
    std::wstring notes;
    // The names are read as the system lists them, once, and a path is made only for a leftover: a folder that holds
    // a ride's thousands of sheets is swept at every save of one.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing)
        return notes;
    while (const dirent* entry = ::readdir(listing.get()))
    {
        const VLeftoverOf of = leftoverOf(entry->d_name);
        if (of.process == 0 || of.process == ::getpid())
            continue;
        const std::filesystem::path leftover = folder / entry->d_name;
        if (!EndedSave(of.process, of.savesOnly, leftover) ||
            (of.owners == VLeftoverOwners::User && !OwnedByUser(leftover)) || HeldUnderLock(leftover))
            continue;
        if (of.entries == VLeftoverEntries::FilesAndFolders)
            notes += RemoveTreeAt(::dirfd(listing.get()), leftover, entry->d_name, of.owners);
        else if (::unlink(leftover.c_str()) != 0 && errno != ENOENT)
            notes += L"Не удалось удалить файл прерванного сохранения " + Named(leftover) + L": " + Why(errno) + L"\n";
    }
    return notes;
}
} // namespace

std::wstring RemoveLeftoversOfEndedProcesses(const std::filesystem::path& folder,
                                             const std::function<pid_t(std::string_view name)>& processOf,
                                             VLeftoverOwners owners, VLeftoverEntries entries)
{
    return SweepEndedLeftovers(folder,
                               [&processOf, owners, entries](std::string_view name) {
                                   return VLeftoverOf{processOf(name), owners, false, entries};
                               });
}

std::wstring RemoveLeftoversOf(const std::filesystem::path& target)
{
    const std::string stem = StemOf(target.filename().string());
    // The target's own go whoever made them, as its save replaces them (a database the server made beside it).
    return SweepEndedLeftovers(FolderOf(target),
                               [&stem](std::string_view name)
                               {
                                   const pid_t own = ProcessOfBesideName(name, stem);
                                   return own != 0
                                              ? VLeftoverOf{own, VLeftoverOwners::Any, false}
                                              : VLeftoverOf{ProcessOfAnyBesideName(name), VLeftoverOwners::User, true};
                               });
}

namespace
{
// The reason of a writer's failure for the file: a writer keeps no cause of its own (a stream), errno is that of its
// write or close that failed.
std::wstring WriterFailure(const std::filesystem::path& file, int error)
{
    return L"Файл " + Named(file) + L" не записан" + (error != 0 ? L": " + Why(error) : std::wstring());
}
} // namespace

bool ReplaceFile(const std::filesystem::path& target,
                 const std::function<bool(const std::filesystem::path& temporary)>& writer, std::wstring* refusal)
{
    // A device or a pipe (/dev/null, /dev/stdout) holds no document that could be left half written.
    const std::filesystem::path file = ReplacedFileOf(target);
    std::error_code missing;
    const std::filesystem::file_status status = std::filesystem::status(file, missing);
    if (!file.empty() && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status))
    {
        errno = 0;
        const bool written = writer(file);
        if (refusal)
            *refusal = written ? L"" : WriterFailure(file, errno);
        return written;
    }
    VFileReplacement replacement(target);
    errno = 0;
    bool written = !replacement.Failed() && writer(replacement.Beside());
    const int failure = errno;
    if (written)
        written = replacement.Place();
    if (refusal)
        *refusal = replacement.Failed() ? replacement.Refusal() : written ? L"" : WriterFailure(file, failure);
    return written;
}

bool MoveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target)
{
    std::wstring ignored;
    if (PlaceWritten(temporary, target, VReplacementRules{}, ignored) != 0)
        return false;
    SyncFolder(FolderOf(target));
    return true;
}

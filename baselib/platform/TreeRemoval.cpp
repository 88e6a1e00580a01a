#include "baselib/platform/TreeRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "baselib/strlib/Strings.h"

namespace
{
namespace fs = std::filesystem;

// Deeper than any folder the suite makes: a deeper one stays, as a walk of it may not end.
constexpr int DeepestFolder = 64;

using VListing = std::unique_ptr<DIR, int (*)(DIR*)>;

// How far a listing goes: the folder itself, or every folder below it too.
enum class VListDepth
{
    Folder,
    Tree,
};

// "<what> <path>: <why>" and its line end; the error is taken before the texts are made.
std::wstring Note(const wchar_t* what, const fs::path& path, int error)
{
    return std::wstring(what) + L" " + StringToWString(path.string()) + L": " + StringToWString(std::strerror(error)) +
           L"\n";
}

bool IsDotName(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

fs::path Cleaned(const fs::path& path)
{
    return path.has_filename() ? path : path.parent_path();
}

fs::path FolderOf(const fs::path& path)
{
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The entry "name" of the open folder opened as a folder, never through a link and only when it is the folder that
// lstat told (a swap under its name is not entered); -1 with errno, or ENOTDIR for a swapped one.
int OpenFolderAt(int folder, const char* name, const struct stat& facts)
{
    const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened
    {
    };
    if (inner < 0 || (::fstat(inner, &opened) == 0 && opened.st_ino == facts.st_ino && opened.st_dev == facts.st_dev))
        return inner;
    ::close(inner);
    errno = ENOTDIR;
    return -1;
}

// Reads the open listing to its end: each entry's name, or the note of a read the system refused.
template <class Visit> std::wstring ReadListing(DIR* listing, const fs::path& path, Visit visit)
{
    for (;;)
    {
        errno = 0;
        const dirent* each = ::readdir(listing);
        if (each == nullptr)
            return errno == 0 ? L"" : Note(L"Не удалось прочитать папку", path, errno);
        if (!IsDotName(each->d_name))
            visit(each->d_name);
    }
}

std::wstring RemoveAt(int folder, const fs::path& path, const char* name, VLeftoverOwners owners, int depth)
{
    struct stat entry
    {
    };
    if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? L"" : Note(L"Не удалось прочитать свойства", path, errno);
    if (owners == VLeftoverOwners::User && entry.st_uid != ::geteuid())
        return L"Оставлен чужой файл " + StringToWString(path.string()) + L"\n";
    if (!S_ISDIR(entry.st_mode))
        return ::unlinkat(folder, name, 0) == 0 || errno == ENOENT ? L"" : Note(L"Не удалось удалить", path, errno);
    struct stat outer
    {
    };
    if (depth == DeepestFolder || ::fstat(folder, &outer) != 0 || outer.st_dev != entry.st_dev)
        return L"Оставлена папка " + StringToWString(path.string()) + L"\n";
    const int inner = OpenFolderAt(folder, name, entry);
    if (inner < 0)
        return errno == ENOENT ? L"" : Note(L"Не удалось открыть папку", path, errno);
    // The listing owns the descriptor.
    const VListing listing(::fdopendir(inner), ::closedir);
    if (!listing)
    {
        const int error = errno;
        ::close(inner);
        return Note(L"Не удалось открыть папку", path, error);
    }
    std::wstring notes;
    const std::wstring unread = ReadListing(
        listing.get(), path, [&](const char* each) { notes += RemoveAt(inner, path / each, each, owners, depth + 1); });
    notes += unread;
    if (notes.empty() && ::unlinkat(folder, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
        notes = Note(L"Не удалось удалить папку", path, errno);
    return notes;
}

std::wstring ListAt(int folder, const fs::path& path, std::vector<VWalkedEntry>& entries, VListDepth reach, int depth);

// Lists the entry "name" of the open folder (of the file system "device") into entries, and to the reach what a
// folder of it holds; the notes of what could not be read. An entry gone meanwhile is left out.
std::wstring ListEntry(int folder, const fs::path& path, const char* name, dev_t device,
                       std::vector<VWalkedEntry>& entries, VListDepth reach, int depth)
{
    VWalkedEntry entry{path / name, {}};
    if (::fstatat(folder, name, &entry.facts, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? L"" : Note(L"Не удалось прочитать свойства", entry.path, errno);
    entries.push_back(entry);
    if (reach == VListDepth::Folder || !S_ISDIR(entry.facts.st_mode) || entry.facts.st_dev != device)
        return L"";
    if (depth == DeepestFolder)
        return L"Не просмотрена папка " + StringToWString(entry.path.string()) + L"\n";
    const int inner = OpenFolderAt(folder, name, entry.facts);
    if (inner < 0)
        return errno == ENOENT ? L"" : Note(L"Не удалось открыть папку", entry.path, errno);
    std::wstring notes = ListAt(inner, entry.path, entries, reach, depth + 1);
    ::close(inner);
    return notes;
}

// Lists the open folder's entries into entries, and those of its folders below to the reach; the notes of what could
// not be read.
std::wstring ListAt(int folder, const fs::path& path, std::vector<VWalkedEntry>& entries, VListDepth reach, int depth)
{
    const int own = ::dup(folder);
    const VListing listing(own >= 0 ? ::fdopendir(own) : nullptr, ::closedir);
    if (!listing)
    {
        const int error = errno;
        if (own >= 0)
            ::close(own);
        return Note(L"Не удалось прочитать папку", path, error);
    }
    struct stat here
    {
    };
    ::fstat(folder, &here);
    std::wstring notes;
    const std::wstring unread = ReadListing(
        listing.get(), path,
        [&](const char* name) { notes += ListEntry(folder, path, name, here.st_dev, entries, reach, depth); });
    return notes + unread;
}

std::vector<VWalkedEntry> List(const fs::path& folder, std::wstring& notes, VListDepth reach)
{
    std::vector<VWalkedEntry> entries;
    // The folder named may be a link to one (a folder moved to another disk); below it no link is followed.
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
    {
        if (errno != ENOENT)
            notes += Note(L"Не удалось открыть папку", folder, errno);
        return entries;
    }
    notes += ListAt(opened, folder, entries, reach, 0);
    ::close(opened);
    return entries;
}
} // namespace

std::wstring RemoveTreeAt(int folder, const fs::path& path, const char* name, VLeftoverOwners owners)
{
    return RemoveAt(folder, path, name, owners, 0);
}

std::wstring RemoveTree(const fs::path& path, VLeftoverOwners owners)
{
    const fs::path entry = Cleaned(path);
    if (entry.empty())
        return L"";
    const int folder = ::open(FolderOf(entry).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno == ENOENT ? L"" : Note(L"Не удалось открыть папку", FolderOf(entry), errno);
    std::wstring notes = RemoveAt(folder, entry, entry.filename().c_str(), owners, 0);
    ::close(folder);
    return notes;
}

std::wstring RemoveFileIfThere(const fs::path& file)
{
    struct stat facts
    {
    };
    if (::lstat(file.c_str(), &facts) != 0)
        return errno == ENOENT ? L"" : Note(L"Не удалось прочитать свойства", file, errno);
    if (S_ISDIR(facts.st_mode))
        return Note(L"Не удалось удалить", file, EISDIR);
    return ::unlink(file.c_str()) == 0 || errno == ENOENT ? L"" : Note(L"Не удалось удалить", file, errno);
}

std::vector<VWalkedEntry> FolderEntries(const fs::path& folder, std::wstring& notes)
{
    return List(folder, notes, VListDepth::Folder);
}

std::vector<VWalkedEntry> TreeEntries(const fs::path& folder, std::wstring& notes)
{
    return List(folder, notes, VListDepth::Tree);
}

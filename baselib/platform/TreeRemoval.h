#pragma once

// The one way the suite clears what it, or a run that was killed, left on disk: leftovers, scratch and temporary
// folders, snapshot copies. Another program or thread may clear the same entries meanwhile (a run at work ending its
// own file, a second program clearing the same leftovers): an entry that goes while a clearing walks counts as
// removed, and what truly stays (a file this process may not remove, an entry of another user) is told, each entry
// named with why. A walk never goes through a link nor into another file system mounted below, and never throws.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

// Whose entries a clearing removes: those of this user only (another user's stays, and so the folders that hold it),
// or of any user, as far as this process may remove them.
enum class VLeftoverOwners
{
    User,
    Any,
};

// Removes what stands at the path: a file, a link itself (what it leads to stays), or a folder with all in it.
// Nothing at the path is nothing to remove. The notes of what stayed, one a line; empty when nothing of it is left.
std::wstring RemoveTree(const std::filesystem::path& path, VLeftoverOwners owners = VLeftoverOwners::Any);

// The same for the entry "name" of the open folder (a sweep that lists the folder itself); path names it in the notes.
std::wstring RemoveTreeAt(int folder, const std::filesystem::path& path, const char* name, VLeftoverOwners owners);

// Removes a file or a link (never a folder); one already gone is removed. The note of why it stays, or empty.
std::wstring RemoveFileIfThere(const std::filesystem::path& file);

// An entry met by a walk, with its facts as lstat told them when it was met.
struct VWalkedEntry
{
    std::filesystem::path path;
    struct stat facts;
};

// The entries of the folder itself, named directly or through a link to it. One that goes meanwhile is left out, and a
// folder that is not there lists none; notes tells a folder that could not be read (the entries read before stay
// listed).
std::vector<VWalkedEntry> FolderEntries(const std::filesystem::path& folder, std::wstring& notes);

// The entries of the folder and of every folder below it, a folder before what it holds, as FolderEntries lists them.
std::vector<VWalkedEntry> TreeEntries(const std::filesystem::path& folder, std::wstring& notes);

#pragma once

// The claim of a process on its lock folder of the user's own (OwnEmbeddedLockFolder), and the clearing of the lock
// folders of the user that no process uses any more: each home that ever used the engine has one on a memory file
// system, and a program that was killed leaves its folder there.
//
// Every process that takes a lock folder of its own holds a shared lock (flock) of the folder itself for as long as
// it lives; the kernel drops it when the process ends, however it ends. A folder is cleared only under an exclusive
// lock of it, taken without waiting, so never while a program of the suite holds it, and only when no process holds
// a lock of a file in it (the engine locks each file it maps, and the kernel keeps that lock for a process of any
// namespace or user, where /proc shows nothing), no process of the user maps or holds open a file in it either (a
// program of an older release, a tool given the folder as FIREBIRD_LOCK), and when it has not changed within the last
// minute (a program of an older release that claims nothing may have just made it). Only the user's own folders are
// cleared: a folder, no link, of the user's that no one else may enter, of the name the user's homes give. A program that takes its folder while
// another clears it waits for the clearing and then makes the folder again.

#include <filesystem>

// Makes the folder (mode 0700) when it is missing and claims it for the life of the process. False when the folder
// is no folder of the user's own or cannot be locked; the folder is then left to the check that refuses it.
bool ClaimOwnLockFolder(const std::filesystem::path& folder);

// Whether this process holds its claim of the folder.
bool HoldsLockFolderClaim(const std::filesystem::path& folder);

// Clears the folder when it is one of the user's own lock folders that no process uses: true when it is gone. The
// folder this process claims is used by it; it goes at the process's end unless another process uses it.
bool ClearUnusedLockFolder(const std::filesystem::path& folder);

// Clears every unused lock folder of the user in the memory folder, the one this process claims aside.
void ClearUnusedLockFolders(const std::filesystem::path& memoryFolder);

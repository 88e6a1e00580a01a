#pragma once

// The embedded engine's lock folder, where its Classic mode keeps the lock table and the other files it maps into
// memory, and the room on its disk.

#include <filesystem>
#include <string>

#include <sys/types.h>

// The folder of the embedded engine's lock files, a folder of the user's own so that the engine works beside a
// running server and for a user who is not root: FIREBIRD_LOCK when the environment gives it, otherwise the
// folder of the user's own for this home on a memory file system (OwnEmbeddedLockFolder), which is then made, claimed
// and set as FIREBIRD_LOCK before the engine first starts in this process. The home's own folder given by the
// environment (handed down by a program of the suite that started this one) is claimed as well.
std::string EmbeddedLockFolder();
// The lock folder of the user's own that EmbeddedLockFolder gives when the environment names none: on a memory file
// system of the user's (/run/user/<user> when it is a folder of the user's in memory that no one else may enter,
// otherwise /dev/shm, whatever XDG_RUNTIME_DIR says), never on a data disk, whose filling would leave the pages the
// engine maps from there without blocks; named by the user and the real path of the home's temp folder, so that
// every program of the home agrees on it. The process claims it, and clears the unused ones of the user's other
// homes (EmbeddedLockClaim.h).
std::filesystem::path OwnEmbeddedLockFolder();
// The same for the home's temp folder and the user given.
std::filesystem::path OwnEmbeddedLockFolder(const std::filesystem::path& tempFolder, uid_t user);
// Refuses the user's own lock folder, in Russian with what to do, unless it is a folder of the user's that no one
// else may enter (mode 0700), no link: /dev/shm is open to every user, who could have put one there first. A lock
// folder that FIREBIRD_LOCK names is the user's choice.
void CheckEmbeddedLockFolder();
// Refuses an embedded attach or create, in Russian with what to do, when the lock folder is refused
// (CheckEmbeddedLockFolder) or its disk has less than 16 MB free: the engine's files mapped there would end the
// process with SIGBUS at the first page it cannot write. The refusal names the disk by the folder it is mounted at,
// and the room it has.
void CheckEmbeddedEngineRoom();
// Refuses a write of the embedded engine to the database file, in Russian with what to do, when its disk has less than
// 16 MB free: two programs whose engines meet a full disk at the same moment can wait for each other inside the
// engine for ever, and the write of a page that one of them could not write is told to the other only as a
// transaction made invalid. Reads go on.
void CheckEmbeddedWriteRoom(const std::string& file);
// Gives the engine's mapped files of a lock folder on a disk (one that FIREBIRD_LOCK names) their blocks, for their
// size and for one growth as large again, so that a disk that fills later never leaves a page of theirs without its
// block: the engine makes and grows these files with no blocks (sparse), and its first write into such a page on a
// full disk ends the process with SIGBUS, inside the engine's mutex of the lock table, so that the other programs of
// the lock table wait for it for ever. Made after each embedded attach, once the engine has made its files; a lock
// folder on a memory file system (the user's own) and a file system that reserves no blocks (fallocate unsupported)
// are left to the room check. Refused as CheckEmbeddedEngineRoom refuses when the disk has not the room for them.
void ReserveEmbeddedEngineRoom();
// Refuses the making of a new database file, in Russian with what to do, when the disk of its folder has less room
// than the engine writes into it for a first-run database (16 MB) and the room each write of the scripts that fill it
// needs at its start (16 MB, CheckEmbeddedWriteRoom), and 16 MB more when the lock folder is on the same disk: the
// lock files that the engine maps there while it makes the file would find no room left.
void CheckEmbeddedCreationRoom(const std::string& file);

#pragma once

// The embedded engine runs in Classic mode: each process that opens a database file takes a shared lock of the whole
// file (flock) and coordinates its pages with the other processes through the lock table of its lock folder
// (FIREBIRD_LOCK), one table per file. Processes whose lock folders differ (two users, a program started through
// sudo, isql-fb given FIREBIRD without FIREBIRD_LOCK) would write one file with no locking between them and corrupt
// it, and the engine does not notice. A claim makes each process of the suite say on the file itself which lock table
// it works through, before its engine opens the file: a shared lock of open-file-description kind (fcntl
// F_OFD_SETLK) on one byte far beyond the file's end, its offset derived from the device and inode of the lock
// folder. Every name of the file (a link, another spelling of its path, a bind mount) meets on the file's inode, and
// every spelling of the lock folder on the folder's, so all sharers compute the same byte. A process finds the file
// refused when another's claim names another lock table, or when an engine that made no claim holds the file through
// a lock table other than its own (the kernel's list of locks shows which processes hold the file and which the
// table of the lock folder for it). The file claimed is the one the engine opens for the name: an alias of the
// engine's databases.conf is resolved first.

#include <string>

class VEmbeddedFileClaim
{
public:
    // Claims the file the engine opens for the name (EmbeddedEngineFile) for the lock table of the lock folder, and
    // holds the claim while the object lives. Refused with the box that the database is open in another program
    // (ThrowFileHeldByAnotherProgram) when a process holds the file through another lock table, or an engine holds it
    // without a claim and not through this lock table (a server, isql-fb with other settings, a program of an older
    // release), whether or not programs of this lock table hold it as well. A name whose file is no plain file (a
    // pipe, a device, a folder) is refused without being opened (ThrowNoDatabaseFile). A file this process cannot
    // open for reading (none, another owner's) or whose file system keeps no such locks is left to the engine, whose
    // own refusal tells why.
    VEmbeddedFileClaim(const std::string& name, const std::string& lockFolder);
    ~VEmbeddedFileClaim();
    VEmbeddedFileClaim(const VEmbeddedFileClaim&) = delete;
    VEmbeddedFileClaim& operator=(const VEmbeddedFileClaim&) = delete;

private:
    int descriptor = -1;
};

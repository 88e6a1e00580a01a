#pragma once

// What a restore is making, kept in a small file of the user's own while it runs, so that a restore that a kill or a
// power cut ends, or whose drop the server did not let happen in time, leaves no half-restored database behind: the
// next restore or the next start of a program that restores drops the database a record of an ended restore names.
// A record says the server, the database path and, once the restore's output told that it made its database file,
// the identity of that file (its device, its number and its time of birth), by which a database that another program
// put at the path later is told apart and kept. The password is never written.

#include <filesystem>
#include <string>
#include <vector>

// The file of a database as the file system knows it; all zero when it could not be read.
struct VFileIdentity
{
    unsigned long long device = 0;
    unsigned long long number = 0;
    long long bornSeconds = 0;
    unsigned bornNanoseconds = 0;

    bool Known() const { return number != 0; }
    bool operator==(const VFileIdentity&) const = default;
};

// The identity of the file at the path now; unknown when it cannot be read (no such file, a folder of the server's
// own that this user may not enter, a file system that keeps no time of birth).
VFileIdentity IdentityOfFile(const std::string& path);

struct VRestoreRecordContent
{
    std::string server;
    std::string database;
    // The restore's output told that it made the database file, of this identity.
    bool created = false;
    VFileIdentity identity;
    // The restore got to its end: its database is whole and nothing of it is to be dropped.
    bool finished = false;
};

// The record of one restore of this process: written by the constructor, rewritten when the restore makes its file
// and when it has ended, each time as a whole file (ReplaceFileContents). It stays on disk unless Remove is called: a
// restore that ended without the record's removal is one whose database the next sweep looks at.
class VRestoreRecord
{
public:
    VRestoreRecord(const std::string& server, const std::string& database);
    ~VRestoreRecord();
    VRestoreRecord(const VRestoreRecord&) = delete;
    VRestoreRecord& operator=(const VRestoreRecord&) = delete;

    // The restore made its database file: its identity is recorded.
    void Created();
    // The restore got to its end: the record says so first, so that a record left by a failed removal never drops
    // the whole database, and goes.
    void Finished();
    // The restore's database was dropped, or is not the restore's to drop: the record goes.
    void Remove();

private:
    void Write();

    std::filesystem::path file;
    VRestoreRecordContent content;
};

// A record of a restore that has ended without removing it: of a process that has ended, or of this process's own
// restore that is over.
struct VLeftRestore
{
    std::filesystem::path file;
    VRestoreRecordContent content;
};

// The folder of the records: "restores" in the user's temp folder of the suite.
std::filesystem::path RestoreRecordFolder();
// The records that ended restores left; a record that cannot be read is left out, logged at error level with its
// file, and one that was never written whole is not there (ReplaceFileContents).
std::vector<VLeftRestore> LeftRestores();

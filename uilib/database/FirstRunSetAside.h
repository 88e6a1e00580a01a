#pragma once

// The file at the place of the first-run database that holds no whole database: how a start judges it and moves it
// out of the way. Two starts may meet on one such file: each judges it, the first to move it sets it aside, and the
// other, finding another file at the place (the first one's new database) or none, moves nothing.

#include <filesystem>
#include <optional>
#include <sys/types.h>

#include "uilib/database/VEditBaseDialog.h"

// The file a judgement read, by the device and inode of the directory entry at its path.
struct VJudgedFile
{
    std::filesystem::path path;
    dev_t device = 0;
    ino_t inode = 0;
};

// The file at the path when the engine finds no database in it (its header none, or the file shorter than the
// pages its header names) or one without a structure version, and it stayed the same file through the judgement;
// nothing when there is no file or it is a database of any version. A file that another start moved or replaced
// while it was judged is judged again as it is now. Every other refusal of the engine (a database shut down, a file
// the user may not change, a lock, the file held by another program) is no judgement of the file and goes on as
// its error.
std::optional<VJudgedFile> FindUnsoundFile(const std::filesystem::path& file, const VApplicationDbAccount& account);

// Renames the judged file, and only it, to the first free name "<name>-неполная-N.fdb" beside it, never over
// another file; the new path. The empty path when the entry at the path is no longer the judged file (another start
// set it aside first, and may have put its own database there). A rename that fails otherwise is an error naming
// the file and the reason.
std::filesystem::path SetAside(const VJudgedFile& judged);

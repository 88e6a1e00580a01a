#pragma once

// The one way a file is replaced so that a reader never meets a half-written one, also after a kill or a power cut,
// and two savers of one file never cut each other's content.
//
// The new content is written beside the target, in its folder so that the rename is atomic, under a name of this
// process: "<target's name>.<process id>.part". No other process takes that name, and within the process a second
// saver of the file waits for the first (or is told, when the first holds the file open for long). The file under it
// is created exclusively and never through a link; a leftover there is taken away unopened. Before the rename the
// file is given the target's mode, owner and group (a file of another user that this process may not give back is
// not replaced) and is synced, and the folder is synced before and after the rename. A file this user may not write
// (the user's own read-only file too) is not replaced, as it would not be written in place. What a process that has
// ended left under such a name is removed by the next save there: of this target, and this user's of any other, which
// a save in this host's boot and pid namespace marked as its own (a user's file named alike stays, and so does what a
// save on another host or in another pid namespace sharing the folder writes, whatever the locks of the folder tell;
// what a save of an earlier boot of this machine left goes).
// The beside-file created here is locked until it is placed or its writer takes its descriptor (and holds it under a
// lock of its own), so that a sweeper that cannot tell its process lives leaves it. A target name too long to carry
// the beside-name's additions has its beside-name shortened (its start, and a digest of the whole name), the target's
// name staying as it is. Every refusal names the file it is about and why.

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "baselib/platform/TreeRemoval.h"

struct VReplacementRules
{
    // A link at the target stays and the file it leads to is replaced, beside that file; otherwise the name itself.
    bool followLink = true;
    // The writer makes the file at the beside-name itself (an engine creating its database, a copy, a link), and
    // replaces a file it made before whatever its mode; otherwise it is created here, empty, before the writer opens
    // it.
    bool writerMakes = false;
    // The new file takes the target's name only when no file has it (never renamed over one).
    bool neverOver = false;
    // A second saver of the target in this process waits for the first; otherwise it is refused at once.
    bool waitForOther = true;
    // The mode a file new at the target is created with (under the umask): 0600 keeps a secret private from its
    // first byte on. A replaced file takes the mode of the file it replaces.
    mode_t newFileMode = 0666;
};

// One replacement of a file: begun by the constructor, finished by Place; dropped, the beside-file removed, when it
// goes unplaced.
class VFileReplacement
{
public:
    explicit VFileReplacement(const std::filesystem::path& target, VReplacementRules rules = {});
    ~VFileReplacement();
    VFileReplacement(const VFileReplacement&) = delete;
    VFileReplacement& operator=(const VFileReplacement&) = delete;

    // Whether the replacement was refused (at its start or by Place); Refusal names the file and why.
    bool Failed() const { return code != 0; }
    const std::wstring& Refusal() const { return refusal; }
    // errno of the refusal (EEXIST: a file came to the target's name of a replacement that never goes over one).
    int Code() const { return code; }
    // What of an ended process's save could not be cleared, each file named with the reason; empty mostly.
    const std::wstring& Notes() const { return notes; }

    // The file replaced (the target, or the file a link at it leads to) and the name its new content is written at.
    const std::filesystem::path& Replaced() const { return replaced; }
    const std::filesystem::path& Beside() const { return beside; }
    // The beside-file created here, open for reading and writing; -1 when the writer makes it.
    int Descriptor() const { return descriptor; }
    // Takes over the descriptor, unlocked: after Place it is the replaced file's.
    int ReleaseDescriptor();

    // Gives the written file the target's mode and owners, syncs it and renames it over the target, syncing the
    // folder; false, with the target untouched, when any of it fails.
    bool Place();

private:
    bool Refuse(int error, const std::wstring& text);
    bool Reserve();
    bool CreateBeside();
    bool CarryOver(int file);

    std::filesystem::path replaced;
    std::filesystem::path beside;
    // The beside-file's key among those of this process in use.
    std::string reservation;
    VReplacementRules rules;
    int descriptor = -1;
    bool reserved = false;
    bool placed = false;
    int code = 0;
    std::wstring refusal;
    std::wstring notes;
};

// The file a save of the target replaces: the target, or the file a link at the target leads to, existing or not.
// Empty when the link cannot be read or leads round in a circle.
std::filesystem::path ReplacedFileOf(const std::filesystem::path& target);

// The name beside the target under which the process writes its new content.
std::filesystem::path TemporaryPathOf(const std::filesystem::path& target, pid_t process = ::getpid());

// Removes what saves in processes that have ended left in the target's folder under their beside-names: the target's
// own, whoever's (a database the server made beside it), and this user's of any other file there that a save of this
// host's boot and pid namespace (ProcessSpace), or of an earlier boot of this machine, created and marked as its own
// (in a folder that keeps no marks, a FAT stick, they stay), as a file named by the time (a
// ride, a report, an export) is never saved again. The notes of what stayed.
std::wstring RemoveLeftoversOf(const std::filesystem::path& target);

// What of a leftover a sweep removes: a file only (a folder under such a name stays), or a folder too, whole.
enum class VLeftoverEntries
{
    Files,
    FilesAndFolders,
};

// Removes from the folder the files that processes which have ended left there under names of their own: processOf
// gives the process a name is of (0 for a name of none); owners Any where a leftover of any user goes (the claims in
// making of killed claimers of a shared folder, what the database server made for a test run that ended). A file
// that a live process holds under a lock (one that inherited its ended maker's descriptor too) stays, and so does
// one of another user unless owners is Any. A folder (with FilesAndFolders) goes with all in it as RemoveTree takes
// it. The notes of what stayed.
std::wstring RemoveLeftoversOfEndedProcesses(const std::filesystem::path& folder,
                                             const std::function<pid_t(std::string_view name)>& processOf,
                                             VLeftoverOwners owners,
                                             VLeftoverEntries entries = VLeftoverEntries::Files);

// The writer writes the whole file at the temporary path it is given (created empty there), closes it and answers
// whether it succeeded. False when it did not or the replacement was refused (the target is then untouched), with
// the reason in refusal when given; an exception of the writer removes the temporary file and passes on. A target
// that is no regular file (a device, a pipe) is written in place.
bool ReplaceFile(const std::filesystem::path& target,
                 const std::function<bool(const std::filesystem::path& temporary)>& writer,
                 std::wstring* refusal = nullptr);

// Puts a file written whole at TemporaryPathOf(target) in the place of the target as Place does. False when it
// could not: the target is then untouched and the temporary file stays for its writer to remove.
bool MoveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target);

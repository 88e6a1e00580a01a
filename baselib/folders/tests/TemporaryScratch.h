#pragma once

// The names of the scratch files and folders that tests and benchmarks make in the suite's own folder of this user
// in the system's temporary folder: "<kind><process id><rest>" (kind "tg-test-", rest "-<random>" or ".log"). A run
// killed before its end leaves its scratch; the next helper of its kind removes that (a folder whole) when its process
// has ended, through the suite's one sweep of leftovers of ended processes. Only the suite's folder is swept: a file of
// the user's named alike ("script-2024.sql") beside it in the temporary folder stays. A live process's scratch stays.

#include "baselib/platform/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

// The process whose scratch of the kind the name is; 0 for a name of another kind or of none.
inline pid_t ProcessOfScratch(std::string_view name, std::string_view kind)
{
    constexpr std::size_t ProcessDigits = 10;
    if (!name.starts_with(kind))
        return 0;
    name.remove_prefix(kind.size());
    const std::size_t digits = std::min(name.find_first_not_of("0123456789"), name.size());
    if (digits == 0 || digits > ProcessDigits)
        return 0;
    const long long process = std::stoll(std::string(name.substr(0, digits)));
    return process > 0 && process <= INT32_MAX ? static_cast<pid_t>(process) : 0;
}

// The suite's folder of this user's scratch in the system's temporary folder, made on first use so that no other user
// may write in it (others may look in, as into the temporary folder: a test hands a folder of it to another user),
// and so all in it is the suite's. One left closed to others (by a run killed between its making and its opening, or
// made under a strict umask) is opened to look in again. std::runtime_error when the name is taken by what is not such
// a folder of this user's (a link, a file, another user's folder, one others may write), whose entries are never swept.
inline std::filesystem::path ScratchFolder()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tg-scratch-" + std::to_string(::geteuid()));
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make the scratch folder " + folder.string() + ": " + std::strerror(errno));
    // The checks and the opening are of the folder opened, not of whatever its name leads to by then.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat facts
    {
    };
    const bool own = descriptor >= 0 && ::fstat(descriptor, &facts) == 0 && facts.st_uid == ::geteuid() &&
                     (facts.st_mode & 0022) == 0 && ((facts.st_mode & 07777) == 0755 || ::fchmod(descriptor, 0755) == 0);
    if (descriptor >= 0)
        ::close(descriptor);
    if (!own)
        throw std::runtime_error("the scratch folder " + folder.string() + " is not this user's own");
    return folder;
}

// The path of a scratch of this process in the suite's scratch folder, its kind's leftovers of ended processes
// removed from that folder first. The rest follows the process id and starts with no digit.
inline std::filesystem::path TemporaryScratchPath(const std::string& kind, const std::string& rest = "")
{
    const std::filesystem::path folder = ScratchFolder();
    RemoveLeftoversOfEndedProcesses(
        folder, [&kind](std::string_view name) { return ProcessOfScratch(name, kind); }, VLeftoverOwners::User,
        VLeftoverEntries::FilesAndFolders);
    return folder / (kind + std::to_string(::getpid()) + rest);
}

// A rest drawn at random ("-<number>") for scratches of which a process makes many.
inline std::string RandomScratchRest()
{
    std::random_device random;
    return "-" + std::to_string(random()) + std::to_string(random());
}

// A scratch of the shape "<stem>-<process id>-<random>", of which a process makes many.
inline std::filesystem::path TemporaryScratchOf(const std::string& stem)
{
    return TemporaryScratchPath(stem + "-", RandomScratchRest());
}

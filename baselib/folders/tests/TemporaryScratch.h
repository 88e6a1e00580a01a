#pragma once

// The names of the scratch files and folders that tests and benchmarks make in the suite's own folder of this user
// in the system's temporary folder: "<kind><process id><rest>" (kind "tg-test-", rest "-<random>" or ".log"). A run
// killed before its end leaves its scratch; the next helper of its kind removes that (a folder whole) when its process
// has ended, through the suite's one sweep of leftovers of ended processes. Only the suite's folder is swept, and in
// the temporary folder itself the scratch of the suite's earlier layout: a file of the user's named alike
// ("script-2024.sql") beside it stays. A live process's scratch stays.

#include "baselib/platform/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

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

// A rest of the scratch's name that is "-" and a number drawn at random (RandomScratchRest), as a pattern.
inline constexpr std::string_view RandomRest = "-<number>";

// The names of scratch that the suite made straight in the system's temporary folder before it had a folder of its
// own there, each as its kind and its rest after the process id: the tests' and benchmarks' helpers and the fuzz
// targets'. That layout is written no more, so its names are all known, and a file of the user's named otherwise
// ("tg-test-2024-notes.txt", "fuzz-12-мой") is never taken for one.
inline constexpr std::pair<std::string_view, std::string_view> OldLayoutScratchNames[] = {
    {"tg-test-", RandomRest},          {"tg-test-", ".log"},
    {"tg-log-capture-", ".log"},       {"tg-longride-bench.", ""},
    {"tg-bench-", ""},                 {"tg-bench-", RandomRest},
    {"inm-fuzz-", ".inm"},             {"ride-fuzz-", ".c4f"},
    {"ride-fuzz-", ".c4f.copy"},       {"fuzz-", "-NAKL.xml"},
    {"fuzz-", "-commands.xml"},        {"fuzz-", "-corrections.c4f"},
    {"fuzz-", "-graph-written.xml"},   {"fuzz-", "-graph.xml"},
    {"fuzz-", "-grid-copy.csv"},       {"fuzz-", "-grid.csv"},
    {"fuzz-", "-joints.c4f"},          {"fuzz-", "-kv_putgl.xml"},
    {"fuzz-", "-logs"},                {"fuzz-", "-measurements.inm"},
    {"fuzz-", "-options"},             {"fuzz-", "-package"},
    {"fuzz-", "-package.zip"},         {"fuzz-", "-pages"},
    {"fuzz-", "-report-output"},       {"fuzz-", "-report.xml"},
    {"fuzz-", "-ride.c4f"},            {"fuzz-", "-ride.csv"},
    {"fuzz-", "-ride.html"},           {"fuzz-", "-ride.inm"},
    {"fuzz-", "-ride.xml"},            {"fuzz-", "-route.xml"},
    {"fuzz-", "-station.s4f"},         {"fuzz-", "-tags.bin"},
    {"fuzz-", "-tags.c4f"},            {"fuzz-", "-trolley.csv"},
    {"fuzz-", "-unpack"},
};

// The number above every process id of this system (its pid_max, or the kernel's own bound when unreadable).
inline pid_t ProcessIdLimit()
{
    static const pid_t limit = []
    {
        constexpr long long KernelLimit = 4194304;
        std::ifstream file("/proc/sys/kernel/pid_max");
        long long read = 0;
        return static_cast<pid_t>(file >> read && read > 0 && read <= KernelLimit ? read : KernelLimit);
    }();
    return limit;
}

// The process whose scratch of the earlier layout the name is (OldLayoutScratchNames); 0 for any other name, and for
// one whose number no process of this system has (a leading zero, a date beyond the range of process ids), which a
// user gave it.
inline pid_t ProcessOfOldLayoutScratch(std::string_view name)
{
    for (const auto& [kind, shape] : OldLayoutScratchNames)
    {
        const pid_t process = ProcessOfScratch(name, kind);
        const std::string_view after = name.substr(std::min(kind.size(), name.size()));
        if (process == 0 || process >= ProcessIdLimit() || after.front() == '0')
            continue;
        const std::string_view rest = after.substr(std::min(after.find_first_not_of("0123456789"), after.size()));
        const bool random = shape == RandomRest && rest.size() > 1 && rest.front() == '-' &&
                            rest.find_first_not_of("0123456789", 1) == std::string_view::npos;
        if (random || rest == shape)
            return process;
    }
    return 0;
}

// Removes from the system's temporary folder the scratch of the earlier layout that this user's ended processes left
// there (a folder whole); a live process's stays, and so does another user's. The notes of what stayed.
inline std::wstring RemoveOldLayoutLeftovers(const std::filesystem::path& temporary)
{
    return RemoveLeftoversOfEndedProcesses(temporary, ProcessOfOldLayoutScratch, VLeftoverOwners::User,
                                           VLeftoverEntries::FilesAndFolders);
}

// The suite's scratch folder, its kind's leftovers of ended processes removed from it first, and once a process the
// scratch of the earlier layout from the temporary folder (RemoveOldLayoutLeftovers): a helper that makes many
// scratches a run (a fuzz target, one an input) sweeps once and keeps the folder.
inline std::filesystem::path SweptScratchFolder(const std::string& kind)
{
    const std::filesystem::path folder = ScratchFolder();
    // Keyed by the process, as a forked child is a run of its own.
    static std::atomic<pid_t> oldLayoutSwept{0};
    if (oldLayoutSwept.exchange(::getpid()) != ::getpid())
        RemoveOldLayoutLeftovers(folder.parent_path());
    RemoveLeftoversOfEndedProcesses(
        folder, [&kind](std::string_view name) { return ProcessOfScratch(name, kind); }, VLeftoverOwners::User,
        VLeftoverEntries::FilesAndFolders);
    return folder;
}

// The path of a scratch of this process in the suite's scratch folder (SweptScratchFolder). The rest follows the
// process id and starts with no digit.
inline std::filesystem::path TemporaryScratchPath(const std::string& kind, const std::string& rest = "")
{
    return SweptScratchFolder(kind) / (kind + std::to_string(::getpid()) + rest);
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

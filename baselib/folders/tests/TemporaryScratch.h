#pragma once

// The names of the scratch files and folders that tests and benchmarks make in the system's temporary folder:
// "<kind><process id><rest>" (kind "tg-test-", rest "-<random>" or ".log"). A run killed before its end leaves its
// scratch; the next helper of its kind removes that (a folder whole) when its process has ended, through the suite's
// one sweep of leftovers of ended processes. A live process's scratch stays, and so does another user's.

#include "baselib/platform/FileReplacement.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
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

// The path of a scratch of this process in the system's temporary folder, its kind's leftovers of ended processes
// removed first. The rest follows the process id and starts with no digit.
inline std::filesystem::path TemporaryScratchPath(const std::string& kind, const std::string& rest = "")
{
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    RemoveLeftoversOfEndedProcesses(
        temporary, [&kind](std::string_view name) { return ProcessOfScratch(name, kind); }, VLeftoverOwners::User,
        VLeftoverEntries::FilesAndFolders);
    return temporary / (kind + std::to_string(::getpid()) + rest);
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

#pragma once

// The names that a test run gives what it makes outside its own files (a user of the server, a trace session):
// "<prefix><process id>". A run ended in the middle leaves them behind; the next run tells them by the process that
// no longer runs and clears them first.

#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

// Whether the process has ended. A process killed stays a zombie, state "Z" in /proc/<pid>/stat after its name in
// parentheses, until its parent collects it: it runs no more. Another user's live process has not ended.
inline bool ProcessEnded(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), {});
    const std::size_t name = line.rfind(')');
    return name != std::string::npos && line.compare(name, 3, ") Z") == 0;
}

// Whether the name is the prefix followed by the process id of a test process that no longer runs: what a test run
// named for itself and left behind when it was ended in the middle.
inline bool MadeByEndedRun(const std::string& name, const std::string& prefix)
{
    const std::string digits = name.substr(std::min(name.size(), prefix.size()));
    return name.starts_with(prefix) && !digits.empty() && digits.size() < 10 &&
           std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) &&
           ProcessEnded(static_cast<pid_t>(std::stol(digits)));
}

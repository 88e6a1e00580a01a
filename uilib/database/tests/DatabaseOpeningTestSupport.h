#pragma once

// What the tests of the database opening share: names of their own for homes and databases, and the starts of a
// program run each in a child process of its own on a home, the engine's lock files in that home, with the pipes
// through which such processes wait for one another.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

// The stem made unique to this process and this call.
std::string Unique(const std::string& stem);

// The condition, told on the error output when it does not hold: a child process says why it fails.
bool Check(bool condition, const std::string& what);

// How a child process started by the test leaves the embedded engine.
enum class VEngineEnd
{
    // fb_shutdown: the engine detaches and unloads.
    ShutDown,
    // The process ends with the engine as it is, as a program killed after its work. After an action of the
    // embedded service manager, the engine goes on in a thread of its own that fb_shutdown does not wait for:
    // unloaded under it, the process dies by SIGSEGV at an address of the unloaded engine.
    Left
};

// Runs the start in a child process whose HOME is the folder, without FIREBIRD_LOCK; the child exits 0 when the
// start returns true. It leaves without the toolkit's clean-up, which belongs to the parent's display connection.
void StartInFreshProcess(const std::filesystem::path& home, const std::function<bool()>& start,
                         VEngineEnd engineEnd = VEngineEnd::ShutDown);

// Forks a process that runs the start with HOME in the folder, without FIREBIRD_LOCK; it exits 0 when the start
// returns true. The caller waits for it.
pid_t ForkStart(const std::filesystem::path& home, const std::function<bool()>& start);

// The exit code of the child process once it ended; -1 when it did not exit by itself.
int ExitCode(pid_t pid);

// One byte through the pipe: what the other process waits for. A peer that ended without it gives false.
bool Tell(int pipe);
bool Hear(int pipe);

// What a start does with the descriptions: read or create, then connect; the structure version and the roads.
bool OpenFirstRunDatabase(const std::wstring& expectedText, int& version, std::vector<std::wstring>& roads,
                          const std::wstring& addRoad = {});

// A program of the home that connects to the database its descriptions name, says so through the first pipe and
// holds the connection until the second pipe ends.
bool HoldDescribedDatabase(int told, int done);

bool HasRoad(const std::vector<std::wstring>& roads, const std::wstring& road);

// The description of the first-run database of the home.
std::wstring FirstRunText(const std::filesystem::path& home);

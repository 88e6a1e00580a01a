#pragma once

// A file held under an exclusive lock while one change of it is made: read as it is now, changed and put back through
// the one way to replace a file. Two programs (or two objects of one) that each change a file they keep open for long
// (a list of the user's comments, a set of options) so never write one's change over the other's: the second reads
// the file once the first has replaced it. The lock is of the file at its name when the lock was taken, since a
// replacement puts a new file there and a lock of the one replaced guards nothing; a missing file is created empty.

#include <chrono>
#include <filesystem>

class VFileUpdateLock
{
public:
    // The longest wait for another holder: a program stopped or stuck while it holds the file (a debugger, a stalled
    // network disk) keeps no other program's save or end waiting for longer.
    static constexpr std::chrono::milliseconds Wait{5000};

    // Waits for the lock, at most the wait given. Not held when the file can be neither opened nor created (a folder
    // in its place), the system refuses the lock or the wait ends first: the caller then changes the file unguarded,
    // as before there was a lock.
    explicit VFileUpdateLock(const std::filesystem::path& file, std::chrono::milliseconds wait = Wait);
    ~VFileUpdateLock();
    VFileUpdateLock(const VFileUpdateLock&) = delete;
    VFileUpdateLock& operator=(const VFileUpdateLock&) = delete;

    bool Held() const { return descriptor >= 0; }

private:
    int descriptor = -1;
};

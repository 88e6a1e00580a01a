#pragma once

// The address space of a test's child process, for allocations that must fail.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <vector>

// The bytes of address space this process has mapped.
inline rlim_t MappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Lets the address space grow no more and takes what is free in it in pieces of 64 KiB, so that a later allocation
// of more than that fails while the texts of a failure still find room. The pieces go back with the result; the
// limit stays until it is lifted. For a forked child only: it ends the process with code 3 when the limit cannot be
// set.
inline std::vector<std::unique_ptr<char[]>> UseUpAddressSpace()
{
    std::vector<std::unique_ptr<char[]>> ballast;
    ballast.reserve(1 << 20);
    const rlimit limit{MappedBytes(), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(3);
    while (ballast.size() < ballast.capacity())
    {
        std::unique_ptr<char[]> piece(new (std::nothrow) char[64 << 10]);
        if (!piece)
            break;
        ballast.push_back(std::move(piece));
    }
    return ballast;
}

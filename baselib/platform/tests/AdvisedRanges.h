#pragma once

// What this process's mappings say about the huge-page advice, read from /proc/self/smaps.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// The ranges of this process's mappings inside [first, end) that carry the huge-page advice.
inline std::vector<std::pair<std::uintptr_t, std::uintptr_t>> AdvisedRanges(std::uintptr_t first, std::uintptr_t end)
{
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> advised;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    std::uintptr_t start = 0, stop = 0;
    while (std::getline(smaps, line))
    {
        if (line.rfind("VmFlags:", 0) == 0)
        {
            if ((line + " ").find(" hg ") != std::string::npos && start < end && stop > first)
                advised.emplace_back(start, stop);
            continue;
        }
        std::istringstream range(line);
        char dash = 0;
        std::uintptr_t a = 0, b = 0;
        if (range >> std::hex >> a >> dash >> b && dash == '-')
            std::tie(start, stop) = std::pair{a, b};
    }
    return advised;
}

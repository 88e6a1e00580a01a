#pragma once

// The work of the window queries over a series: every point and every node of a kept structure that a query or
// the making of a structure visits is counted here, process-wide. The cost tests read the count before and after a
// run, so that a cost is measured by what was done and not by the clock of the machine. Each thread counts on its
// own counter, which costs a query no more than an addition; the total sums them with those of ended threads.

#include <cstdint>

class VWindowWork
{
public:
    // Points and nodes visited since the program started.
    static std::uint64_t Total();
    static void Add(std::uint64_t visited);
};

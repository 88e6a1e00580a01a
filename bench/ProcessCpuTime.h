#pragma once

// The processor time of the whole process, every thread of it, in seconds: the work a measured step costs whatever
// else the machine runs meanwhile, beside the wall-clock time that other programs on a shared machine stretch.

#include <ctime>

inline double ProcessCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

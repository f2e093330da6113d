#pragma once

// Processor time of this process so far, all its threads, user and system, in seconds. POSIX only.
#include <ctime>

inline double process_cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

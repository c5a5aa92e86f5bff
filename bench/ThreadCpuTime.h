#pragma once

#include <ctime>

namespace vorel::bench
{

// The calling thread's CPU time in seconds, page faults included: what a
// one-time build costs on a shared machine, where the wall clock would add
// whatever ran in between.
inline double ThreadCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
}

} // namespace vorel::bench

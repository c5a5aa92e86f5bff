#include "Core/ProcessorCount.h"

#include <sched.h>

#include <thread>

namespace vorel
{

int32_t ProcessorCount()
{
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (sched_getaffinity(0, sizeof(Set), &Set) == 0)
    {
        const int Count = CPU_COUNT(&Set);
        if (Count > 0) return Count;
    }
    const unsigned Hardware = std::thread::hardware_concurrency();
    return Hardware > 0 ? static_cast<int32_t>(Hardware) : 1;
}

} // namespace vorel

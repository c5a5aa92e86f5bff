#pragma once

#include <cstdint>

namespace vorel
{

// The processors this process may run on: the CPUs of its affinity mask
// (what taskset or a container's cpuset leaves it), else every online one,
// at least 1. Threads sized from the machine's whole count would crowd the
// cores the process actually has, and a thread holding shared work would be
// taken off its core for another one of the same process.
int32_t ProcessorCount();

} // namespace vorel

#pragma once

#include "Benchmark/RecordText.h"

#include <cstdint>

namespace vorel
{

class Report;

// The packet-compression benchmark. Its measuring part is not in this build
// yet: the command keeps its place in the run and its section, and says so.
class ZenthBench
{
public:
    // Fills the section "zenth"; returns when done. Ctrl+C does not stop it.
    // PortBase is the match ramp's, for the packet-collection match.
    static void RunAsync(Report& Target, FTimeSpan Duration, int32_t PortBase);
};

} // namespace vorel

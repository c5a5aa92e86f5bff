#pragma once

#include "World/WorldSubsystem.h"

#include <cstdint>
#include <string>

namespace vorel
{

class UWorld;

// Until some client has pressed jump, prints every interval for each player
// the server-side facts that decide whether a jump can work, then falls
// silent for the rest of the match.
class JumpDiagnostics
{
public:
    struct FJumpDiagnosticsState : FWorldSubsystem
    {
        bool bDone = false;
        float NextReportTime = 0.0f;
    };

    static void Tick(UWorld& World, float Now);
    // The names of the set bits of the low byte, in bit order, joined by "|".
    static std::string DescribeFlags(uint32_t Flags);
};

} // namespace vorel

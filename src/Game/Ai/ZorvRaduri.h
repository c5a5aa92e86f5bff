#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

namespace vorel
{

class UWorld;

// The fiend encounter. Its fiends and rifts come with the AI subsystem; what
// the match set-up needs today is whether the encounter is on.
struct ZorvRaduri
{
    static void Tick(UWorld&) {}
    // RADURI is not exactly "0".
    static bool Enabled(const UWorld& World);
};

} // namespace vorel

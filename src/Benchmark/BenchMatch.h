#pragma once

namespace vorel
{

// The benchmark match. For now only its process-wide switches: the entry point
// sets them before any command runs and nothing changes them afterwards, so
// the match loops read them without a lock.
class BenchMatch
{
public:
    // Seconds per world tick, 1 / tick rate.
    static inline float TickSeconds = 1.0f / 60.0f;
    // Synthetic players are not moved.
    static inline bool Idle = false;
};

} // namespace vorel

#pragma once

#include "Benchmark/BenchMatch.h"

#include <cstdint>
#include <vector>

namespace vorel
{

// A benchmark match as BenchMatch plays it (the benchmark map, its loot,
// llamas, foraged items and structures, no aircraft, synthetic players
// joining over a ramp and circling), but played tick by tick on the calling
// thread: the joins follow the tick count instead of a clock, replication
// runs on this thread, and the world's random draws follow from the seed, so
// the same settings sample the same packets on every run and every machine.
struct FSteppedMatchSettings
{
    int32_t Players = 30;
    int32_t FirstPlayer = 0;
    // Seeds the players' sequences and paths, as a BenchMatch's seed does, and
    // the world's own draws.
    uint32_t Seed = 0;
    // World ticks played, at the benchmark's tick rate.
    int32_t Ticks = 480;
    // The players join evenly over this many first ticks; 0 joins them all on
    // the first.
    int32_t JoinTicks = 0;
    bool bSpread = false;
    // Stops after this many sampled packets (0: plays every tick), so that a
    // check can ask for an exact count.
    size_t MaxPackets = 0;

    bool operator==(const FSteppedMatchSettings&) const = default;
};

class SteppedMatch
{
public:
    // The server packets the synthetic connections sampled (every eighth of
    // each connection, as the benchmark samples them), in the order sent.
    // Uses the process's sample queue, which it leaves empty; throws when the
    // world does not start or listen.
    static std::vector<std::vector<uint8_t>> Collect(const FSteppedMatchSettings& Settings);
};

} // namespace vorel

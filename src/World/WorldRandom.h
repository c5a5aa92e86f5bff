#pragma once

#include "Core/Guid.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>

namespace vorel
{

// Who draws from a match's random source. Each has a stream of its own, so
// that one feature drawing more or less never moves another's draws.
enum class EWorldRandomStream : uint8_t
{
    Guids,       // item rows' and player states' ids
    Loadouts,    // the late-game rules' loadout picks
    AircraftYaw, // the bus heading when AIRCRAFT_YAW leaves it open
    Storm,       // the storm's seed when SAFEZONE_SEED leaves it open
    WeakSpots,   // the seed of the harvesting weak spots' cone draws
    Fiends,      // the seed of the fiend invasion's generator
    JunkRift,    // the junk rifts' yaws, props, boxes and loot rolls
    C4,          // the delay of a charge set off by damage
    MechRockets, // the mech rockets' scatter and wobble
    Count
};

// Every random draw of one match. Unseeded (the default) each stream starts
// from the system's entropy, as a live server wants; seeded, every stream
// follows from the one seed, so two worlds given the same seed and the same
// input send the same bytes. Tick thread only, like the features that draw.
class FWorldRandom
{
public:
    explicit FWorldRandom(std::optional<uint64_t> Seed = std::nullopt);

    const std::optional<uint64_t>& Seed() const { return WorldSeed; }

    std::mt19937_64& Stream(EWorldRandomStream Which) { return Streams[static_cast<size_t>(Which)]; }

    // A new id that is never all zero, from the ids' stream.
    FGuid NewGuid();

    // A uniform draw in [0, 1) of the stream.
    float UnitFloat(EWorldRandomStream Which);

private:
    std::optional<uint64_t> WorldSeed;
    std::array<std::mt19937_64, static_cast<size_t>(EWorldRandomStream::Count)> Streams;
};

} // namespace vorel

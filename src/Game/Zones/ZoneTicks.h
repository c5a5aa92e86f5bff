#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

// The per-tick entry points of the world zones and map events, empty until
// their code lands, in the places the world tick keeps for them; the rift
// zones' dance table (read by damage) and the siphon's elimination hook.

#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <unordered_map>

namespace vorel
{

class APawn;
class APlayerState;
class UWorld;

struct ZorvVentZones { static void Tick(UWorld&) {} };
struct ZorvRiftZones
{
    // A pawn dancing in a rift zone, in world time; a dance lasts 6.234 s.
    struct FDance
    {
        float EndsAt = 0.0f;
        float NextPulseAt = 0.0f;
    };
    struct FRiftZoneState : FWorldSubsystem
    {
        std::unordered_map<TWeakObjectPtr<APawn>, FDance> Dances;
    };
    static void Tick(UWorld&) {}
};
struct ZorvSiphon { static void OnElimination(UWorld&, APlayerState&, APlayerState*) {} };
struct ZorvSpeedSigns { static void Tick(UWorld&) {} };
struct ZorvPropPossession { static void Tick(UWorld&) {} };
struct ZorvSleepyStars { static void Tick(UWorld&) {} };

} // namespace vorel

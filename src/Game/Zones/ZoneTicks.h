#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

// The per-tick entry points of the world zones and map events, empty until
// their code lands, in the places the world tick keeps for them; the rift
// zones' dance table (read by damage) and the siphon's elimination hook.

#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class APlayerState;
class UWorld;
struct FGameplayAbilitySpec;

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
// No prop can be possessed yet: nobody hides in one.
struct ZorvPropPossession
{
    static void Tick(UWorld&) {}
    static void OnAbilityActivated(APlayerState&, const FGameplayAbilitySpec&) {}
    static void OnAbilityEnded(APlayerState&, int32_t) {}
    static APawn* PawnInside(const AActor&) { return nullptr; }
};
struct ZorvSleepyStars
{
    static void Tick(UWorld&) {}
    // No loot star lands until the map events do: there is none to open.
    static void Open(APlayerController&, AActor&) {}
};
// Surfaces that hurt (lava) are not part of the map yet.
struct ZorvSurfaceEffects
{
    static void OnSurfaceChange(APlayerState&, const FGameplayAbilitySpec&,
                                const std::vector<std::optional<std::string_view>>*) {}
};

} // namespace vorel

#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

// The per-tick entry points of the world zones and map events, empty until
// their code lands, in the places the world tick keeps for them.

#include <optional>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerState;
class UWorld;
struct FGameplayAbilitySpec;

struct ZorvVentZones { static void Tick(UWorld&) {} };
struct ZorvRiftZones { static void Tick(UWorld&) {} };
struct ZorvSpeedSigns { static void Tick(UWorld&) {} };
// No prop can be possessed yet: nobody hides in one.
struct ZorvPropPossession
{
    static void Tick(UWorld&) {}
    static void OnAbilityActivated(APlayerState&, const FGameplayAbilitySpec&) {}
    static void OnAbilityEnded(APlayerState&, int32_t) {}
    static APawn* PawnInside(const AActor&) { return nullptr; }
};
struct ZorvSleepyStars { static void Tick(UWorld&) {} };
// Surfaces that hurt (lava) are not part of the map yet.
struct ZorvSurfaceEffects
{
    static void OnSurfaceChange(APlayerState&, const FGameplayAbilitySpec&,
                                const std::vector<std::optional<std::string_view>>*) {}
};

} // namespace vorel

#pragma once

// stand-in: subsystem 12 (weapons and projectiles)

// The per-tick entry points of the thrown items, empty until their code
// lands, in the places the phase tick keeps for them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class AActor;
class APawn;
class APlayerState;
class AZorvWeapon;
class UObject;
class UWorld;
struct FGameplayAbilitySpec;
struct FPredictionKey;
struct FRotator;
struct FVector;

// Thrown items (TNT and the other throwables) are not simulated yet: no
// throw starts, nothing is held lit and no projectile is spawned.
struct ZorvProjectileSystem
{
    static void Tick(UWorld&) {}
    static void OnThrowAbilityActivated(APlayerState&, APawn*, int32_t) {}
    static void OnClientActivatedWithEventData(APlayerState&, const FGameplayAbilitySpec&, const FPredictionKey*) {}
    static void OnAbilityEnded(APlayerState&, int32_t) {}
    static AActor* SpawnFor(APawn*, const FVector&, const FRotator&, bool) { return nullptr; }
    static bool TryRethrow(APawn*, const FVector&, const FRotator&) { return false; }
    // minimal until thrown items and launches land: a trap's launch sets the
    // velocity (when asked), the pawn's correction with the movement mode,
    // replicates the pawn at once and grants the shock-wave immunity; no
    // flight is watched and no low-gravity cue is sent yet.
    static void LaunchByTrap(UWorld& World, APawn& Pawn, const FVector& Velocity, bool bSetVelocityAndWatch,
                             bool bLowGravityCues, uint8_t MovementMode);
    static void SendLowGravityCues(UWorld&, APawn&) {}
    static void WatchFlight(UWorld&, APawn&, bool, bool, UObject*, bool, bool) {}
    // No lit stick lies in the world to be picked up and thrown back.
    static void TryPickUp(APawn*, AActor&) {}
};
// The throwable consumables (their stacks and flights) come with the
// projectiles: until then no target data is a throw.
struct ZorvThrowConsumables
{
    static bool TryThrow(AActor&, const std::optional<int32_t>&) { return false; }
};

} // namespace vorel

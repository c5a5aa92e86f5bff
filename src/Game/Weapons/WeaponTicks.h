#pragma once

// stand-in: subsystem 12 (weapons and projectiles)

// The per-tick entry points of server reload and the weapon projectiles,
// empty until their code lands, in the places the phase tick keeps for them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class AActor;
class APawn;
class APlayerState;
class AZorvWeapon;
class UWorld;
struct FGameplayAbilitySpec;
struct FPredictionKey;
struct FRotator;
struct FVector;

// A reload asked for starts nothing yet: magazines are refilled by the
// reload system when it lands.
struct ZorvReloadSystem
{
    static void Tick(UWorld&, float) {}
    static void Begin(APawn&, AZorvWeapon&, std::string_view, const FPredictionKey*) {}
    static void Interrupt(APawn&, AZorvWeapon&) {}
    static void OnClientEnded(APlayerState&, int32_t) {}
};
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

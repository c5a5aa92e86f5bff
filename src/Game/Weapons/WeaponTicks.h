#pragma once

// stand-in: subsystem 12 (weapons and projectiles)

// The per-tick entry points of server reload, empty until its code lands, in
// the place the phase tick keeps for it.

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

} // namespace vorel

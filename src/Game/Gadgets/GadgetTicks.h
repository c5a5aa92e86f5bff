#pragma once

// stand-in: subsystem 17 (special items and powers)

// The per-tick entry points of the special items and powers, empty until
// their code lands, in the places the world tick and the phase tick keep for
// them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class APlayerState;
class AZorvC4;
class AZorvDidodezoMine;
class AZorvProjectileBase;
class AZorvWeapon;
class FSubtractiveRandom;
class UObject;
class UWorld;
struct FGameplayAbilitySpec;
struct FPredictionKey;
struct FRotator;
struct FVector;

// None of these items is part of the server yet: each hook below checks for
// its own item and, finding none, does nothing.
struct ZorvC4System
{
    static void Tick(UWorld&) {}
    static bool TryDetonate(APlayerState&, APawn*, int32_t) { return false; }
    // A stuck charge hit by damage goes off.
    static void OnDamaged(AZorvC4& Charge);
    // minimal: no charge flies yet, and no charge is taken from a stack.
    static void Throw(APawn&, const FVector&, const FRotator&) {}
    static void ConsumeCharge(APlayerState&, AZorvWeapon&) {}
};
struct ZorvPortAZorv
{
    static void Tick(UWorld&) {}
    // minimal: no instant tower rises yet.
    static void Build(UWorld&, const FVector&, APawn*) {}
};
// minimal: the airstrike has no rockets yet.
struct ZorvAirstrike
{
    static void Begin(UWorld&, const FVector&, APawn*) {}
    static void Tick(UWorld&, float) {}
};
struct ZorvRiftSystem
{
    static void Tick(UWorld&) {}
    static void OnItemActivated(APlayerState&, APawn*, int32_t) {}
    static void OnAbilityEnded(APlayerState&, int32_t) {}
    // minimal: no map rift portal opens yet (MapRifts.cpp).
    static void SpawnMapRift(UWorld& World, const FVector& Location, FSubtractiveRandom* Random);
    // minimal: the rift skydive of a rider leaving the biplane in the air;
    // no player is granted the rift-skydive ability yet, so it is always
    // missing: false, with a line (MapRifts.cpp).
    static bool StartSkydive(UWorld& World, APawn& Pawn);
};
// The healing splash and the junk rift take over their thrown item: no
// fuse, no deployable landing, and the first contact sets them off (minimal:
// what happens there comes with the items).
struct ZorvChugSplash
{
    static void Tick(UWorld&) {}
    static void Arm(AZorvProjectileBase& Projectile);
    static void Splash(UWorld&, AZorvProjectileBase&, const FVector&) {}
};
struct ZorvJunkRift
{
    static void Tick(UWorld&) {}
    static void Arm(AZorvProjectileBase& Projectile);
    static void Open(UWorld&, AZorvProjectileBase&, const FVector&) {}
};
struct ZorvDidodezo
{
    static void Tick(UWorld&) {}
    // minimal: the didodezo is not thrown yet, so it has no projectile class
    // and nothing to arm.
    static std::optional<std::string_view> ProjectileClassFor(std::string_view) { return std::nullopt; }
    static void Arm(UWorld&, AZorvProjectileBase&, APawn&, const FRotator&) {}
    // A mine hit by damage is set to go off at its next tick.
    static void OnDamaged(AZorvDidodezoMine& Mine);
    // The owner disarms and picks up a stuck mine; no one owns a thrown mine
    // until the item lands, so nothing is picked up.
    static void PickUp(UWorld&, AZorvDidodezoMine&, APawn*) {}
};
} // namespace vorel

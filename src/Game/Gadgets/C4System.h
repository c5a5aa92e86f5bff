#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class APawn;
class APlayerState;
class AZorvC4;
class AZorvWeapon;
class UWorld;
struct FZorvItemEntry;

// C4: a stack of remote charges held as one item. A throw spawns a charge
// that the projectile system flies; the charge sticks where the flight first
// touches something. The item's secondary ability is the detonator: a press
// sets off every charge of the player, one after another. A stuck charge hit
// by damage goes off by itself. The last throw leaves an empty detonator in
// hand, taken away shortly after it is pressed with no charge left. Tick
// thread only.
class ZorvC4System
{
public:
    static constexpr std::string_view ItemName = "Orvane_C4";

    struct FState : FWorldSubsystem
    {
        // Every charge thrown in this world and not yet removed, in throwing order.
        std::vector<TWeakObjectPtr<AZorvC4>> Charges;
        // Players whose empty detonator is looked at again at the due time.
        std::vector<std::pair<TWeakObjectPtr<APlayerState>, float>> DetonatorChecks;
    };

    static void Throw(APawn& Pawn, const FVector& Location, const FRotator& Direction);
    static void ConsumeCharge(APlayerState& PlayerState, AZorvWeapon& Weapon);
    static bool TryDetonate(APlayerState& PlayerState, APawn* Pawn, int32_t AbilityHandle);
    static void OnDamaged(AZorvC4& Charge);
    static void Tick(UWorld& World);

    static void Stick(UWorld& World, AZorvC4& Charge, const FVector& Location);
    static void Explode(UWorld& World, AZorvC4& Charge);
    static int32_t ChargesInHand(const APlayerState& PlayerState);
    static bool IsC4(const FZorvItemEntry& Entry);
    static void RemoveEmptyDetonator(APlayerState& PlayerState);

    static FState& StateOf(UWorld& World);
};

} // namespace vorel

#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerState;
class AZorvWeapon;
class FSubtractiveRandom;
class UWorld;

// Rifts: portals that throw a player who steps in 20000 units up into the
// sky to skydive. Three kinds: the rift item's (open 0.6 s after use, for
// 10 s), the map's (standing until first used, then 10 s more) and the one
// standing special rift of the Zero Point, which has no actor. The same class
// starts the rift skydive for other features. Tick thread only.
class ZorvRiftSystem
{
public:
    static constexpr std::string_view ItemName = "Orvane_Rift_Item";
    static constexpr float Never = std::numeric_limits<float>::infinity();

    struct FPendingRift
    {
        TWeakObjectPtr<APawn> Pawn;
        TWeakObjectPtr<APlayerState> PlayerState;
        TWeakObjectPtr<AZorvWeapon> Weapon;
        float OpenAt = 0.0f;
    };

    struct FPortal
    {
        FVector Location;
        // None for the special rift, or when the spawn failed.
        TWeakObjectPtr<AActor> Actor;
        std::unordered_set<TWeakObjectPtr<APawn>> Inside;
        std::unordered_map<TWeakObjectPtr<APawn>, float> LastTeleport;
        float ExpiresAt = 0.0f;
        float ClosingAt = std::numeric_limits<float>::quiet_NaN();
        float Radius = 136.0f;
        float HalfHeight = 210.0f;
        float ZOffset = 104.0f;
        bool bSingleUse = false;
        float SecondsAfterUse = 0.0f;

        bool Contains(const FVector& Point) const;
    };

    struct FState : FWorldSubsystem
    {
        std::vector<FPendingRift> Pending;
        std::vector<FPortal> Portals;
        std::vector<std::pair<TWeakObjectPtr<APlayerState>, float>> CueRemovals;
        int16_t NextPredictionKey = 0x3000;
        bool bZeroPointPlaced = false;
    };

    static void OnItemActivated(APlayerState& PlayerState, APawn* Pawn, int32_t AbilityHandle);
    static void OnAbilityEnded(APlayerState& PlayerState, int32_t AbilityHandle);
    static void Tick(UWorld& World);
    static void SpawnMapRift(UWorld& World, const FVector& Location, FSubtractiveRandom* Random);
    // The rift skydive of the pawn's player: true when its ability spec was
    // found (and its activation sent, when the world listens).
    static bool StartSkydive(UWorld& World, APawn& Pawn);

    static void Open(UWorld& World, const FVector& Location, std::string_view ClassPath, bool bSingleUse,
                     float SecondsAfterUse, float ExpiresAt);
    static void Teleport(UWorld& World, APawn& Pawn, const FVector& RiftLocation);
    // x and y to the nearest multiple of 512, z to the nearest unit, halves
    // to even.
    static FVector SnapMapRift(const FVector& Location);

    static FState& StateOf(UWorld& World);
};

} // namespace vorel

#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace vorel
{

class APawn;
class AZorvProjectileBase;
class UWorld;

// The chug splash: a thrown healing item that bursts when it touches
// anything or flies close to any player, and opens a healing pool for half
// a second there: every living player in reach with a clear line to the
// burst is healed once, health first, then shield, about 20 points in all.
// Tick thread only.
class ZorvChugSplash
{
public:
    static constexpr std::string_view ItemName = "Orvane_ChillBronco";

    struct FPool
    {
        FVector Location;
        // Pawns this pool has healed or tried to heal: each once.
        std::unordered_set<TWeakObjectPtr<APawn>> Healed;
        float ClosesAt = 0.0f;
    };

    struct FState : FWorldSubsystem
    {
        std::vector<TWeakObjectPtr<AZorvProjectileBase>> Flights;
        std::vector<FPool> Pools;
    };

    // What one heal gives: trunc + 1 of each part of the 19-point budget.
    struct FHealAmounts
    {
        float Health = 0.0f;
        float Shield = 0.0f;

        bool operator==(const FHealAmounts&) const = default;
    };
    static FHealAmounts HealFor(float Health, float MaxHealth, float Shield, float MaxShield);

    static void Arm(AZorvProjectileBase& Projectile);
    static void Splash(UWorld& World, AZorvProjectileBase& Projectile, const FVector& Location);
    static void Tick(UWorld& World);
    static void Burst(UWorld& World, AZorvProjectileBase& Projectile);
    static void LivePawns(UWorld& World, std::vector<APawn*>& Out);
    static int32_t HealInPool(UWorld& World, FPool& Pool);
    static bool Heal(UWorld& World, APawn& Pawn);

    static FState& StateOf(UWorld& World);
};

} // namespace vorel

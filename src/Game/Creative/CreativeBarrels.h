#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class APlayerState;
class UWorld;

// The creative explosive barrels: props with hit points that blow up when
// they are destroyed while a game is being played on their plot (the effect
// on every client, their "TransmitWhenExploded" message, a knockback of the
// players near them and area damage), and that are removed half a second
// after they are marked destroyed, in a game or not. Tick thread only.
class ZorvCreativeBarrels
{
public:
    struct FPending
    {
        TWeakObjectPtr<ABuildingActor> Barrel;
        // The world time from which the barrel is removed.
        float Until = 0.0f;
    };

    struct FState : FWorldSubsystem
    {
        // In the order the barrels were marked destroyed, each at most once;
        // weak, since a barrel may be destroyed by other means before its
        // time, and a gone entry counts as destroyed.
        std::vector<FPending> Pending;
    };

    // Launch speeds by "KnockbackSetting".
    static constexpr std::array<float, 6> BarrelKnockbackSpeeds = {0, 600, 800, 1200, 3000, 4500};
    static constexpr std::string_view BarrelSuffix = "ExplosiveBarrel_GBA_C";
    // From being marked destroyed to being removed.
    static constexpr float RemoveAfterSeconds = 0.5f;

    // A deployed actor whose class path ends with "ExplosiveBarrel_GBA_C"
    // (ASCII case ignored).
    static bool IsBarrel(const AActor& Actor);
    // A new barrel of the class for the phone's copy and prefab placement;
    // with a placer, on the placer's team. Null when nothing was spawned.
    static ABuildingActor* Spawn(UWorld& World, std::string_view ClassPath, const FVector& Location,
                                 const FRotator& Rotation, APlayerState* Placer);
    // Re-reads the starting health after an options update.
    static void ApplySettings(UWorld& World, ABuildingActor& Barrel);
    // Queues the barrel's removal and, during play on its plot, blows it up.
    static void OnDestroyed(ABuildingActor& Barrel);
    // Removes the barrels whose time has come.
    static void Tick(UWorld& World, float Now);
    // A barrel option as a number: the stored label through the option
    // table, else the class default, else Default.
    static float Setting(UWorld& World, const ABuildingActor& Barrel, std::string_view Option, float Default);
};

} // namespace vorel

#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

#include "Core/Rotator.h"
#include "Core/Vector.h"

#include <string_view>

namespace vorel
{

class AActor;
class ABuildingActor;
class APlayerState;
class UWorld;

// The creative explosive barrels. Until the creative props are part of the
// server, a barrel is recognised but does nothing of its own, and their tick
// is empty.
struct ZorvCreativeBarrels
{
    static void Tick(UWorld&, float) {}
    // A deployed actor whose class path ends with "ExplosiveBarrel_GBA_C"
    // (letter case ignored).
    static bool IsBarrel(const AActor& Actor);
    // The barrel's explosion and respawn.
    static void OnDestroyed(ABuildingActor&) {}
    // minimal until the barrels land: what a barrel's new options change.
    static void ApplySettings(UWorld&, ABuildingActor&) {}
    // minimal until the barrels land: no barrel is ever spawned.
    static ABuildingActor* Spawn(UWorld&, std::string_view, const FVector&, const FRotator&, APlayerState*)
    {
        return nullptr;
    }
};

} // namespace vorel

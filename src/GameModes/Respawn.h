#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <optional>
#include <unordered_set>
#include <vector>

namespace vorel
{

class APawn;
class APlayerController;
class UWorld;

// Brings eliminated players back when respawning is allowed: the damage
// system queues them, the tick spawns a fresh pawn when the time has come and
// hands it to the client once the client has the pawn's channel.
class ZorvRespawn
{
public:
    struct FPendingRespawn
    {
        TWeakObjectPtr<APlayerController> Controller;
        std::optional<FVector> Spot;
        TWeakObjectPtr<APawn> Pawn;
        float At = 0.0f;
        bool bSkyStart = false;
    };
    struct FRespawnState : FWorldSubsystem
    {
        std::vector<FPendingRespawn> Pending;
        // Pawns made here; the bus boarding leaves them alone.
        std::unordered_set<TWeakObjectPtr<APawn>> RespawnedPawns;
        float NextTestKillTime = 0.0f;
    };

    // RESPAWN "1" on, "0" off, anything else: whether creative plots are on.
    static bool Allowed(UWorld& World);
    // The island's RespawnTime at the place of death, else RESPAWN_DELAY
    // (3); never below 0.
    static float Delay(UWorld& World, const std::optional<FVector>& PlaceOfDeath);
    static bool IsPending(UWorld& World, const APlayerController& Controller);
    // Queues a respawn at world time At; a second one for the same
    // controller is ignored.
    static void Schedule(UWorld& World, APlayerController& Controller, const std::optional<FVector>& Spot, float At);
    static void Tick(UWorld& World, float Now);
    static void Spawn(UWorld& World, FRespawnState& State, FPendingRespawn& Entry);
    // RESPAWN_TEST_KILL: every that many seconds, every living player dies.
    static void TickTest(UWorld& World, FRespawnState& State, float Now);
    static bool IsRespawnedPawn(UWorld& World, const APawn* Pawn);
};

} // namespace vorel

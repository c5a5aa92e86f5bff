#pragma once

#include <span>

namespace vorel
{

class IActorReplication;

// The one place where the net driver calls upward into other subsystems at
// start-up: the actor replication it installs, their self-checks, which
// only log what they find, and the loading of the collision data that no
// tick should pay for.
namespace NetDriverStartupChecks
{
// The actor channel and the replication pass (Replication/Pass).
IActorReplication& ActorReplication();

struct FCheck
{
    const char* Name;
    void (*Run)();
};

// In the order Init runs them: the replication declarations (built and
// checked, throwing on a drifted table), the actor channel's lifetime
// conditions, the RPC tables, the collision of player-built walls, the
// doorway hulls.
std::span<const FCheck> SelfChecks();

// What the collision warm-up found loaded.
struct FCollisionWarmup
{
    bool bLandscape = false;
    bool bPlacedMeshGrid = false;
    bool bWorldHulls = false;
    bool bBuildPieces = false;
};

// Reloads the landscape and placed-mesh height grids if their files changed,
// loads the world hulls, builds the build-piece hull table, loads the map's
// props and places the map's door leaves.
FCollisionWarmup WarmCollisionData();
} // namespace NetDriverStartupChecks

} // namespace vorel

#pragma once

#include "Core/Rotator.h"
#include "Core/SubtractiveRandom.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class ABGAOstrichDrop;
class AZorvMechVehicle;
class UWorld;

// How mechs come into a match and leave it. During the safe-zone phases (or,
// with MECH_DROP_SCHEDULE "interval", near a random player every so often)
// drop pods fall from the sky onto ground the server has measured; every
// client that holds a pod is told when its animation stages start and where
// its effects play, and a landed pod spawns its mech. A mech (from a pod or
// a mech-spawner device) gets its ability system and abilities and an icon
// on every player's map; a retired mech leaves the map and its wreck goes at
// the time given. Everything runs on the world's tick thread.
struct ZorvMechDrops
{
    // Scheduled pods are skipped while this many mechs and pods are about.
    static constexpr int32_t MaxOstrichLimit = 10;
    static constexpr float FallSpeed = 2000.0f;
    static constexpr float SpawnCueDelay = 2.1f;
    static constexpr float SecondStageLead = 1.5f;
    static constexpr float SpentPodSeconds = 2.0f;
    static constexpr int32_t DefaultSeed = 20191015;

    // A pod on its way down.
    struct FFallingPod
    {
        TWeakObjectPtr<ABGAOstrichDrop> Pod;
        float StartedAt = 0.0f;
        float LandsAt = 0.0f;
        bool SpawnCueSent = false;
        bool SecondStageSent = false;
        bool Landed = false;
    };

    // A mech's map icon: the id of its item in the special-actor list and the
    // number its identifier ends in.
    struct FMapIcon
    {
        TWeakObjectPtr<AZorvMechVehicle> Mech;
        int32_t ItemId = -1;
        int32_t Number = 0;
    };

    struct FState : FWorldSubsystem
    {
        std::vector<FFallingPod> FallingPods;
        // When the phase schedule drops its next pods.
        std::vector<float> PendingDrops;
        std::vector<TWeakObjectPtr<AZorvMechVehicle>> LiveMechs;
        std::vector<FMapIcon> MapIcons;
        std::vector<std::pair<TWeakObjectPtr<ABGAOstrichDrop>, float>> SpentPods;
        std::vector<std::pair<TWeakObjectPtr<AZorvMechVehicle>, float>> Wrecks;
        // Every draw of the drops, in order; seeded by Initialize from
        // MECH_DROP_SEED.
        std::optional<FSubtractiveRandom> Random;
        // The interval schedule's next drop; NaN until its first tick.
        float NextDropAt = std::numeric_limits<float>::quiet_NaN();
        // The safe-zone phase PendingDrops was rolled for; -1 none.
        int32_t SchedulePhase = -1;

        void Initialize() override;
    };

    // Where a height under a point came from, and whether the server
    // measured it (the landscape or a walked surface) rather than guessed it.
    struct FGround
    {
        std::string Source;
        bool bMeasured = false;
        float Z = 0.0f;

        bool operator==(const FGround&) const = default;
        std::string ToString() const;
    };

    // ---- The drops (each tick from the phase tick) -------------------------------------

    static void Tick(UWorld& World, float Now);
    static void TickPhaseSchedule(UWorld& World, FState& State, float Now);
    // The interval schedule's drop near a random player.
    static void Drop(UWorld& World, FState& State, float Now);
    // From when To is not above it (no draw), else a draw between the two.
    static float Roll(FState& State, float From, float To);
    // Starts one pod falling from Height above (X, Y, GroundZ); a player's
    // location makes the log say where from it to look.
    static void DropAt(UWorld& World, FState& State, std::string_view GroundSource,
                       const std::optional<FVector>& PlayerLocation, float Now, float X, float Y, float GroundZ,
                       float Height);
    // The first of 40 points on five rings (2000 out to Radius, at a drawn
    // offset) around Centre whose ground is measured, with that ground's z.
    static std::optional<FVector> PickSpot(FState& State, const FVector& Centre, float Radius);
    // The highest height at (X, Y) in a window around Reference: the
    // landscape, a walked surface, a collision-hull trace and the terrain
    // voxels, strictly higher winning; the feet of Reference without any.
    static FGround GroundUnder(const FVector& Reference, float X, float Y);
    // The compass word of the direction (Dx, Dy); +x is north, +y east.
    static std::string_view Compass(float Dx, float Dy);
    static void TickFalling(UWorld& World, FState& State, float Now);
    static FVector PositionAt(const FFallingPod& Pod, float Now);
    // A parameterless reliable RPC on the actor, to every client that holds it.
    static void SendToEveryone(UWorld& World, AActor& Actor, std::string_view Event);
    // The executed cue at Location on the actor's ability system, to every
    // client that holds the actor (none with MECH_DROP_CUES "0").
    static void SendCueToEveryone(UWorld& World, AActor& Actor, std::string_view CueTag, const FVector& Location);

    // ---- Mechs in and out ---------------------------------------------------------------

    // A landed pod's mech, unless MECH_SPAWN is "0".
    static void SpawnMech(UWorld& World, ABGAOstrichDrop& Pod);
    // A mech standing MECH_SPAWN_Z above Location, with its abilities, among
    // the live mechs and on the map; null when none could be spawned.
    static AZorvMechVehicle* SpawnAt(UWorld& World, const FVector& Location, const FRotator& Rotation);
    static void GiveAbilities(UWorld& World, AZorvMechVehicle& Mech);
    static void RegisterOnMap(UWorld& World, AZorvMechVehicle& Mech);
    // Icons follow their mechs in steps of 100 units or more.
    static void TickMapIcons(UWorld& World);
    // The live mechs that are not being destroyed, in the order they came.
    static std::vector<AZorvMechVehicle*> LiveMechs(UWorld& World);
    // Off the map and out of the live mechs; its wreck goes at RemovalTime.
    static void RetireMech(UWorld& World, AZorvMechVehicle& Mech, float RemovalTime);
    static void TickWrecks(UWorld& World, FState& State, float Now);
};

} // namespace vorel

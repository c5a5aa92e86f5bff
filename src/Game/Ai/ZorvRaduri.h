#pragma once

#include "Core/Rotator.h"
#include "Core/SubtractiveRandom.h"
#include "Core/TaskPool.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Ai/RaduriProfile.h"
#include "Game/Loot/LootTables.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace vorel
{

class ABuildingActor;
class APawn;
class APlayerState;
class AZorvProjectileBase;
class AZorvRaduriPawn;
class AZorvRaduriRift;
class UWorld;
struct FHitResult;

// The fiend invasion: fiends climb out of rifts in one round zone of the map
// ("Raruvo Ziv"), hunt the players who stand there, swing at them, throw
// shots, smash the builds in their way, stagger under hits, die and drop
// loot. Its state is one per world (FState); the world tick drives it
// (Tick), and other areas reach fiends and rifts only through Living,
// TakeHit, TakeExplosion, DamageRift and FiendOnSegment.
//
// Everything runs on the world's tick thread but the rift-site survey and
// the path searches, which run on the process's task pool (Core/TaskPool.h)
// and whose results the tick only polls; they touch static collision alone.
// The operations are grouped in files by what they do: spawning and the tick
// (ZorvRaduri.cpp), steering (RaduriSteering.cpp), attacks (RaduriAttacks.cpp),
// damage and death (RaduriDamage.cpp) and rifts (RaduriRifts.cpp).
struct ZorvRaduri
{
    static constexpr float Unscheduled = std::numeric_limits<float>::quiet_NaN();

    // The zone: a sphere around its centre; the squared radius is the float
    // nearest 12750 squared.
    static constexpr FVector ZoneCentre{23552.0f, 36352.0f, 1152.0f};
    static constexpr float ZoneRadiusSquared = 162562496.0f;
    // Where fiends may hunt and walk: x 9491..38941, y 23212..49612.
    static constexpr float LeashCentreX = 24216.0f;
    static constexpr float LeashCentreY = 36412.0f;
    static constexpr float LeashHalfX = 14725.0f;
    static constexpr float LeashHalfY = 13200.0f;
    // The clean-up's fixed grace, which its log line prints.
    static constexpr float NobodyGraceSeconds = 20.0f;

    static constexpr std::string_view ShotClassPath =
        "/Game/Orvane/Raduri/Abilities/NPC/Ranged/ProjectileRaduriRanged_Default.ProjectileRaduriRanged_Default_C";
    static constexpr std::string_view RiftClassPath =
        "/Game/Orvane/Raduri/Spawners/RiftSpawners/BP_RaduriRift_DivoVerazoz.BP_RaduriRift_DivoVerazoz_C";
    static constexpr std::string_view FiendLootGroup = "Loot_DivoVerazoz_Raduri";
    static constexpr std::string_view RiftLootGroup = "Loot_DivoVerazoz_Obelisk";
    static constexpr std::string_view RiftDeathCue = "GameplayCue.Raduri.RiftSpawner.Destroyed";
    // The game mode adds this mutator to the playlist's while the invasion is on.
    static constexpr std::string_view EncounterMutatorPath =
        "/Game/Orvane/Playlists/GameplayMutators/Mutator_PinkRaduriEncounter.Mutator_PinkRaduriEncounter_C";

    using FSites = std::vector<FVector>;
    using FSitesTask = FTaskPool::TTask<FSites>;
    using FPathTask = FTaskPool::TTask<std::optional<std::vector<FVector>>>;

    // A thrown shot in flight; its speed is 1500 after every step.
    struct FShot
    {
        TWeakObjectPtr<AZorvProjectileBase> Projectile;
        TWeakObjectPtr<APawn> Target;
        float LaunchedAt = 0.0f;
        FVector Position;
        FVector Velocity;
    };
    // An ended shot, destroyed at DestroyAt.
    struct FSpentShot
    {
        TWeakObjectPtr<AZorvProjectileBase> Projectile;
        float DestroyAt = 0.0f;
    };

    // The invasion of one world. It owns the background work it started:
    // going away, it stops the survey and every path search it asked for and
    // waits for them.
    struct FState : FWorldSubsystem
    {
        FState();
        ~FState() override;
        // Seeds Random from the world's own stream for the fiends, so that a
        // seeded world replays its invasion.
        void Initialize() override;

        // Every fiend spawned and not yet destroyed, corpses included, and
        // every rift placed and not yet destroyed; gone ones count as destroyed.
        std::vector<TWeakObjectPtr<AZorvRaduriPawn>> Fiends;
        std::vector<TWeakObjectPtr<AZorvRaduriRift>> Rifts;
        std::vector<FShot> Shots;
        std::vector<FSpentShot> SpentShots;
        std::shared_ptr<FSitesTask> RiftSitesTask;
        // The survey task once seen over, and its sites (null when it failed
        // or was stopped): an ended task's outcome never changes, so the tick
        // reads it here rather than from the task each time. Held, so that a
        // task that replaces it can never take its address.
        std::shared_ptr<const FSitesTask> EndedSurvey;
        const FSites* EndedSites = nullptr;
        // The path searches asked for and not yet known to be over.
        std::vector<std::shared_ptr<FPathTask>> Searches;
        FSubtractiveRandom Random;
        float NextRiftAt = 0.0f;
        float NextSpawnAt = 0.0f;
        float NobodySince = Unscheduled;
        float LastTickAt = Unscheduled;
        // This tick's players, refilled at each tick: kept so that a tick
        // allocates nothing for them.
        std::vector<APawn*> TickPlayers;
        // The same for this tick's players standing in the zone.
        std::vector<APawn*> TickPresent;
    };

    // ---- Kinds, state and spawning ------------------------------------------------

    // RADURI is not exactly "0".
    static bool Enabled(const UWorld& World);
    // The per-tick driver, called by the world tick.
    static void Tick(UWorld& World);
    // The living fiends (not dead, not being destroyed) in list order; empty
    // while the invasion is off. A snapshot the caller may keep for the tick.
    static std::vector<AZorvRaduriPawn*> Living(UWorld& World);
    // Within the zone's sphere.
    static bool InZone(const FVector& Location);
    // Inside the leash box, shrunk by Margin on every side.
    static bool InLeashBox(float X, float Y, float Margin = 0.0f);
    // A kind drawn from those RADURI_KINDS names, weighted 1, 0.75 and 0.25.
    static const FRaduriProfile& PickKind(UWorld& World, FState& State);
    // At most one fiend for the player: around the nearest eligible rift, or
    // around the player when there are no rifts.
    static void Spawn(UWorld& World, FState& State, APawn& Player);
    // The floor under (X, Y) searched down from Top over Depth: a sphere of
    // 30, else a line. World null: static collision only (safe off the tick).
    static std::optional<float> FloorAt(UWorld* World, float X, float Y, float Top, float Depth);

    // ---- Perception, chase and steering -------------------------------------------

    static void Chase(UWorld& World, AZorvRaduriPawn& Fiend, const std::vector<APawn*>& Players, FState& State,
                      float Speed, float Dt, float Now);
    static APawn* Perceive(UWorld& World, AZorvRaduriPawn& Fiend, const std::vector<APawn*>& Players, float Now);
    // RADURI_ZONE_LEASH: 0 none, 1 kept inside the box, 2 killed leaving it.
    static uint8_t LeashMode(const UWorld& World);
    // A throw or a full-body hit reaction runs.
    static bool IsBusy(const AZorvRaduriPawn& Fiend);
    // 220 for a brute, 200 for the others.
    static float MeleeStop(const AZorvRaduriPawn& Fiend);
    // 900 for a ranged fiend that sees its target; otherwise MeleeStop.
    static float StopFor(const AZorvRaduriPawn& Fiend, bool bCanSee);
    // The wall slide: the direction and length the fiend may move, and the
    // player build that blocked it (or null).
    struct FSlide
    {
        float DirX = 0.0f;
        float DirY = 0.0f;
        float Length = 0.0f;
        ABuildingActor* Blocker = nullptr;
    };
    static FSlide AroundObstacles(UWorld& World, float X, float Y, float FeetZ, float DirX, float DirY, float Length);
    // The yaw after turning toward Wanted for Dt at 1000 degrees a second.
    static float Turn(AZorvRaduriPawn& Fiend, float Wanted, float Dt);
    static void Report(AZorvRaduriPawn& Fiend, bool bHasInput, float DirX, float DirY, float Speed, float Now,
                       float Dt);

    // ---- Attacks -----------------------------------------------------------------------

    static void Swing(UWorld& World, AZorvRaduriPawn& Fiend, float Now);
    static void Throw(UWorld& World, FState& State, AZorvRaduriPawn& Fiend, float Now);
    // A clear line from 40 above the fiend to 20 above the target; builds
    // block it, pawns do not.
    static bool CanSee(UWorld& World, const AZorvRaduriPawn& Fiend, const APawn& Target);
    static void LaunchShot(UWorld& World, FState& State, AZorvRaduriPawn& Fiend, APawn& Target, float Now);
    static void TickShots(UWorld& World, FState& State, const std::vector<APawn*>& Players, float Now, float Dt);
    static void EndShot(FState& State, AZorvProjectileBase& Projectile, const FVector& At, float Now);
    // The first of up to 65 samples along the segment within the capsule:
    // its fraction, or none.
    static std::optional<float> SegmentMeetsCapsule(const FVector& Start, const FVector& Delta, const FVector& Centre,
                                                    float Radius, float HalfLength);
    // Where the segment first meets a living fiend, or none.
    static std::optional<FVector> FiendOnSegment(UWorld& World, const FVector& Start, const FVector& End);
    // Pitch and yaw of a direction, in degrees; roll 0.
    static FRotator FacingOf(float X, float Y, float Z);

    // ---- Damage, stagger and death -----------------------------------------------------

    // A player's shot or swing hit the fiend; the hit result is always the caller's.
    static void TakeHit(AZorvRaduriPawn& Fiend, APlayerState* Instigator, const FHitResult& Hit, bool bCritical,
                        bool bMelee, float Damage, float Impact);
    static void TakeExplosion(AZorvRaduriPawn& Fiend, APlayerState* Instigator, float Damage);
    static void HitReact(UWorld& World, AZorvRaduriPawn& Fiend, float Impact);
    static void EndHitReact(AZorvRaduriPawn& Fiend, float Now);
    // Quiet: no loot, no reward, no log line.
    static void Die(UWorld& World, AZorvRaduriPawn& Fiend, APlayerState* Killer, bool bQuiet);

    // ---- Rifts ---------------------------------------------------------------------------

    // The surveyed sites once the survey (started by the first call) is
    // done; none while it runs or when it failed.
    static const FSites* RiftSites(UWorld& World, FState& State);
    // The survey itself: the flat open points of a 7 by 7 grid around the
    // zone's centre, Count of them in a seeded order. Static collision only.
    // Stop ends it early with the points found so far.
    static FSites ComputeRiftSites(int32_t Count, int32_t Seed, std::stop_token Stop = {});
    // A hull within 40 of the point belongs to a tree, shrub, bush, hedge,
    // plant or foliage (by its owner's name, ignoring case).
    static bool IsFoliageAt(float X, float Y, float Z);
    static bool PlaceRift(UWorld& World, FState& State, float Now);
    static void TickRifts(UWorld& World, FState& State, float Now);
    // A fiend has just climbed out of the rift.
    static void OnRiftSpawned(UWorld& World, AZorvRaduriRift& Rift);
    // Hit null: an explosion's, with no hit result.
    static void DamageRift(AZorvRaduriRift& Rift, int32_t Damage, APlayerState* Instigator, const FHitResult* Hit);
    static void KillRift(UWorld& World, AZorvRaduriRift& Rift, APlayerState* Killer);

    // "2xAmmoDataBulletsHeavy, 1xOrvane_Grenade": a count and the last
    // segment of the item's path per drop; "no loot" for none.
    static std::string LootText(const std::vector<ZorvLootTables::FLootDrop>& Drops);
    // The rift's damage band for a health fraction.
    static int32_t RiftDamageState(int32_t Health, int32_t MaxHealth);
};

} // namespace vorel

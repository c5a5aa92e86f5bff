#pragma once

// Placed traps and placeable devices: how they enter a match (the trap tool's
// two RPCs, thrown traps and creative data), their runtime records and the
// per-world trap state, and the trap tick that arms them and runs each by its
// kind (pads, triggered traps, darts and poison, the campfire, vehicle
// spawners and the creative devices).
//
// Everything runs on the world's tick thread. Every reference the trap state
// keeps across ticks is weak: a pawn that logs out or a trap the creative
// phone deletes after the trap tick is freed at the end of that world tick,
// and a dead entry then counts as being destroyed.

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/Traps/Traps.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class ABuildingTrap;
class APawn;
class APlayerState;
class AZorvWeapon;
class UWorld;

class ZorvTrapSystem
{
public:
    // A pawn with a world time (pending launches, recent launches, low gravity).
    struct FPawnTime
    {
        TWeakObjectPtr<APawn> Pawn;
        float Time = 0.0f;
    };

    // One placed trap or device.
    struct FTrapRuntime
    {
        TWeakObjectPtr<ABuildingTrap> Actor;
        // Into the process-wide table; null without a behaviour row.
        const FTrapBehaviour* Behaviour = nullptr;
        // Pawns in the box at the previous tick (launch kinds), in order.
        std::vector<TWeakObjectPtr<APawn>> Inside;
        // The cooldown effect's replication id on the trap's ability component.
        std::optional<int32_t> CooldownEffect;
        std::vector<FPawnTime> PendingLaunch;
        TWeakObjectPtr<AActor> Vehicle;
        std::vector<FPawnTime> RecentlyLaunched;
        float ArmedAt = 0.0f;
        float ReadyAt = 0.0f;
        float NextPulseAt = 0.0f;
        int32_t Pulses = 0;
        float RespawnAt = 0.0f;
        bool Reloading = false;
        bool SpawnerEnabled = false;
        bool Triggered = false;
        float FireAt = 0.0f;
        bool InCooldown = false;
        float CooldownEndsAt = 0.0f;
    };

    struct FPoisoned
    {
        TWeakObjectPtr<APlayerState> Victim;
        TWeakObjectPtr<APlayerState> Instigator;
        float DamagePerTick = 0.0f;
        float NextTickAt = 0.0f;
        int32_t TicksLeft = 0;
    };

    // A pawn under a bounce pad's low gravity, with the player state whose
    // gravity goes back to normal at the end, even when the pawn is gone by then.
    struct FLowGravity
    {
        TWeakObjectPtr<APawn> Pawn;
        TWeakObjectPtr<APlayerState> PlayerState;
        float Until = 0.0f;
    };

    struct FExpiring
    {
        TWeakObjectPtr<AActor> Actor;
        float Time = 0.0f;
    };

    struct FState : FWorldSubsystem
    {
        // Placement order; records are held by pointer so one stays put while
        // others come and go.
        std::vector<std::unique_ptr<FTrapRuntime>> Traps;
        std::vector<FPoisoned> Poisoned;
        std::vector<FLowGravity> LowGravityUntil;
        std::vector<FExpiring> Expiring;

        // Scratch of one tick, kept for its capacity so a steady tick does not
        // allocate: the live pawns and a trap's inside set.
        std::vector<APawn*> LivePawnScratch;
        // The live pawns' locations and sampled velocities, in the same order,
        // read once per tick for every trap's box test.
        std::vector<FVector> LiveLocations;
        std::vector<FVector> LiveVelocities;
        std::vector<APawn*> InsideScratch;
        std::vector<FPawnTime> LaunchScratch;
        std::vector<APawn*> TargetScratch;
    };

    // What one placement works with.
    struct FPlaceContext
    {
        UWorld* World = nullptr;
        AZorvWeapon* Tool = nullptr;
        APawn* Pawn = nullptr;
        APlayerState* PlayerState = nullptr;
        const FTrapDef* Def = nullptr;
        const FTrapDef* Placed = nullptr;
        EBuildingAttachmentType Attachment = EBuildingAttachmentType::ATTACH_Floor;
    };

    // A trap's location and unit axes, worked out once per tick.
    struct FFrame
    {
        FVector Location;
        FVector Forward;
        FVector Right;
        FVector Up;

        static FFrame Of(const AActor& Actor);
        FVector ToWorldDir(const FVector& Local) const;
        FVector Local(const FVector& Point) const;
    };

    // ---- Placement ----------------------------------------------------------------

    static void SpawnDeco(AZorvWeapon& Tool, const FVector& Location, const FRotator& Rotation, AActor* Surface,
                          EBuildingAttachmentType Attachment);
    static void CreateBuildingAndSpawnDeco(AZorvWeapon& Tool, const FVector& BuildingLocation,
                                           const FRotator& BuildingRotation, const FVector& Location,
                                           const FRotator& Rotation, EBuildingAttachmentType Attachment);
    static void PlaceThrown(UWorld& World, APawn& Pawn, std::string_view ItemPath, EBuildingAttachmentType Attachment,
                            const FVector& Pivot, const FVector& Location, const FRotator& Rotation, float Yaw);
    static bool PlaceLevelTrap(UWorld& World, APlayerState* PlayerState, std::string_view ClassPath,
                               const FVector& Location, const FRotator& Rotation, ABuildingActor* Surface,
                               ABuildingTrap*& OutActor);
    static bool Resolve(AZorvWeapon& Tool, EBuildingAttachmentType Attachment, std::string_view Source,
                        FPlaceContext& Context);
    static ABuildingActor* CreateAttachment(FPlaceContext& Context, const FVector& Pivot,
                                            EBuildingAttachmentType Attachment, float Yaw);
    static void Place(FPlaceContext& Context, const FVector& Location, const FRotator& Rotation,
                      ABuildingActor* Surface, std::string_view Source);
    static void BeginCooldown(UWorld& World, FTrapRuntime& Record, std::string_view EffectPath, float EndTime);
    static void EndCooldown(UWorld& World, FTrapRuntime& Record);

    // How far from the placing pawn a trap tool placement may reach, and how
    // far a piece built under a trap may lie from it (one building cell).
    static constexpr float BuildingUnderTrapReach = 512.0f;

    // ---- Tick, boxes and cues -----------------------------------------------------

    static void Tick(UWorld& World, float Now);
    static void LivePawns(UWorld& World, std::vector<APawn*>& Out);
    static void Behave(UWorld& World, FState& State, FTrapRuntime& Record, const FTrapBehaviour& Behaviour,
                       const FFrame& Frame, const std::vector<APawn*>& Live, float Now);
    static bool Overlaps(const AActor& Trap, const FTrapBehaviour& Behaviour, const FVector& Point);
    static bool OverlapsNear(const AActor& Trap, const FTrapBehaviour& Behaviour, const FVector& Point);
    static bool OverlapsBox(const AActor& Actor, const FTrapBehaviour& Box, const FVector& Point);
    static FVector AxisOf(const AActor& Actor, int32_t Axis);
    static FVector ClampSize(const FVector& Vector, float MaxLength);
    static FVector WithSize(const FVector& Vector, float Length);
    static void SendCue(UWorld& World, ABuildingTrap& Trap, std::string_view CueTag, bool bAdded);

    // ---- Launch, jump and bounce pads ---------------------------------------------

    static void TickLaunchTrap(UWorld& World, FState& State, FTrapRuntime& Record, const FTrapBehaviour& Behaviour,
                               const FFrame& Frame, const std::vector<APawn*>& Live,
                               const std::vector<APawn*>& Inside, float Now);
    static bool LaunchedByClient(ETrapKind Kind, const FVector& SampledVelocity);
    static void AfterClientLaunch(UWorld& World, FTrapRuntime& Record, ETrapKind Kind, APawn& Pawn,
                                  std::string_view Reason, float Now);
    static void Launch(UWorld& World, ABuildingTrap& Pad, const FFrame& Frame, ETrapKind Kind, APawn& Pawn,
                       float Now);
    static FVector FloorBounceVelocity(const FVector& Velocity, const FVector& Normal);
    static FVector WallBounceVelocity(const FVector& Right);
    static void ApplyBounceLowGravity(UWorld& World, APawn& Pawn, float Now);
    static void TickLowGravity(UWorld& World, FState& State, float Now);

    // ---- Darts, poison and the campfire -------------------------------------------

    struct FLaneHit
    {
        bool Hit = false;
        FVector Muzzle;
        float Distance = 0.0f;
    };
    struct FSegmentGap
    {
        float Distance = 0.0f;
        float S = 0.0f;
    };
    static void DartTargets(UWorld& World, const ABuildingTrap& Trap, const FFrame& Frame, const FDartVolley& Darts,
                            const std::vector<APawn*>& Inside, std::vector<APawn*>& Out);
    static FLaneHit DartLaneHit(const FFrame& Frame, const FDartVolley& Darts, const FVector& PawnLocation);
    static FSegmentGap SegmentGap(const FVector& P0, const FVector& P1, const FVector& Q0, const FVector& Q1);
    static void SpawnDarts(UWorld& World, const ABuildingTrap& Trap, const FFrame& Frame, const FDartVolley& Darts);
    static void Poison(UWorld& World, APlayerState& Victim, APlayerState* Instigator, float DamagePerTick);
    static void ShowPoisonCue(UWorld& World, APlayerState& Victim, bool bOn);
    static void TickPoison(UWorld& World, FState& State, float Now);
    static void TickCampfire(UWorld& World, FTrapRuntime& Record, const std::vector<APawn*>& Inside, float Now);

    // ---- Vehicle spawners ---------------------------------------------------------

    static void TickVehicleSpawner(UWorld& World, FTrapRuntime& Record, const FTrapBehaviour& Behaviour,
                                   const FFrame& Frame, float Now);
    static bool IsDriven(const AActor* Actor);
    // Takes a spawner's vehicle away: a mech is retired, anything else destroyed.
    static void TakeAway(UWorld& World, AActor& Vehicle, float Now);

    // ---- Triggered traps ----------------------------------------------------------

    static void TickTriggered(UWorld& World, FState& State, FTrapRuntime& Record, const FTrapBehaviour& Behaviour,
                              const FFrame& Frame, const std::vector<APawn*>& Inside, float Now);
    static void Fire(UWorld& World, FState& State, ABuildingTrap& Trap, const FFrame& Frame,
                     const FTrapBehaviour& Behaviour, const std::vector<APawn*>& Inside);

    static constexpr std::string_view GenericAbility =
        "/Game/Abilities/Traps/Generic/GA_TrapBuildGeneric.Default__GA_TrapBuildGeneric_C";
    static constexpr std::string_view ArmCooldownEffect =
        "/Game/Abilities/Traps/Generic/GE_TrapArmGeneric.Default__GE_TrapArmGeneric_C";
    static constexpr std::string_view ReloadCooldownEffect =
        "/Game/Abilities/Traps/Generic/GE_TrapCooldownGeneric.Default__GE_TrapCooldownGeneric_C";
    static constexpr std::string_view CooldownTag = "Abilities.Traps.Cooldown";
    static constexpr std::string_view WoodWallClass =
        "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";
    static constexpr std::string_view WoodFloorClass =
        "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Floor.PBWA_W1_Floor_C";
    static constexpr std::string_view ActivateCue = "GameplayCue.Abilities.Activation.Traps.ActivateTrap";
    static constexpr std::string_view ReloadBeginCue = "GameplayCue.Abilities.Activation.Traps.ReloadBegin";
    static constexpr std::string_view ReloadEndCue = "GameplayCue.Abilities.Activation.Traps.ReloadEnd";
    static constexpr std::string_view PoisonCue = "GameplayCue.Trap.PoisonDarts.DoT";
    static constexpr std::string_view DartClass =
        "/Game/Abilities/Traps/PoisonDartTrap/B_Prj_DartsPoison.B_Prj_DartsPoison_C";
    static constexpr std::string_view MechSpawnerClassName = "Device_Floor_MechSpawners_C";
    static constexpr std::string_view MechVehicleName = "TestMechVehicle_C";
};

} // namespace vorel

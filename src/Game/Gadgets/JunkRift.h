#pragma once

#include "Core/SubtractiveRandom.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class APawn;
class AZorvJunkRiftBox;
class AZorvJunkRiftDrop;
class AZorvJunkRiftSpawner;
class AZorvProjectileBase;
class UWorld;

// The junk rift: a thrown consumable that opens a rift in the sky about 1700
// units over where it went off. 1.7 s later a large prop falls out of it,
// crushing what lies below, and four to six supply boxes drop around it;
// shortly after the last box the rift closes, and two seconds later it goes.
// Everything runs on the world's tick thread, from the world tick, the throw
// handler and the projectile system.
class ZorvJunkRift
{
public:
    static constexpr std::string_view ItemName = "WID_Orvane_ZavudUdavod";

    enum class EExtra : uint8_t
    {
        Resource = 0,
        Ammo = 1,
        Drone = 2,
    };

    struct FDropProp
    {
        std::string_view Path;
        float Scale = 1.0f;
        // A unit quaternion (x, y, z, w), applied before the drop's yaw.
        std::array<float, 4> Rotation{0.0f, 0.0f, 0.0f, 1.0f};
        // Added to the landing point after rotation by the drop's yaw.
        FVector Offset;
    };

    static const std::array<std::string_view, 3> Materials;
    static const std::array<FDropProp, 4> DropProps;

    static constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

    // One open rift.
    struct FRift
    {
        TWeakObjectPtr<AZorvJunkRiftSpawner> Spawner;
        FVector Location;
        TWeakObjectPtr<APawn> Instigator;
        // The boxes still to drop, chosen when the main drop spawns.
        std::optional<std::vector<EExtra>> Extras;
        float OpenedAt = 0.0f;
        float EndAt = NaN;
        int32_t NextExtra = 0;
        float NextExtraAt = NaN;
        float ExtrasDoneAt = NaN;
        bool bStartCueSent = false;
        bool bDropSpawned = false;
        bool bClosed = false;
    };

    // One main drop, falling or landed.
    struct FDrop
    {
        TWeakObjectPtr<AZorvJunkRiftDrop> Actor;
        TWeakObjectPtr<APawn> Instigator;
        TWeakObjectPtr<ABuildingActor> Prop;
        // Every actor already hurt by this drop, each once.
        std::unordered_set<TWeakObjectPtr<AActor>> Hit;
        float SpawnedAt = 0.0f;
        float Yaw = 0.0f;
        float Elapsed = 0.0f;
        float Z = 0.0f;
        float Speed = -200.0f;
        float RevealAt = NaN;
        float RemoveAt = NaN;
        uint8_t InstigatorTeam = 255;
        bool bSpawnCueSent = false;
        bool bLanded = false;
    };

    // One supply box, falling or landed.
    struct FBox
    {
        TWeakObjectPtr<AZorvJunkRiftBox> Box;
        FVector Ground;
        float LandsAt = 0.0f;
        float RemoveAt = NaN;
        bool bLanded = false;
    };

    // The per-world state. The records are held by pointer so that a step
    // working on one keeps it while a walk over a snapshot removes others.
    struct FState : FWorldSubsystem
    {
        std::vector<TWeakObjectPtr<AZorvProjectileBase>> Armed;
        std::vector<std::shared_ptr<FRift>> Rifts;
        std::vector<std::shared_ptr<FDrop>> Drops;
        std::vector<std::shared_ptr<FBox>> Boxes;
        // Seeded from the world's own stream, so that a seeded world repeats.
        FSubtractiveRandom Random{0};

        void Initialize() override;
        bool IsIdle() const { return Armed.empty() && Rifts.empty() && Drops.empty() && Boxes.empty(); }
        float NextFloat() { return float(Random.NextDouble()); }
    };

    // ---- Thrown item, opening and the rift's schedule ------------------------------------

    static void Arm(AZorvProjectileBase& Projectile);
    static void Trigger(UWorld& World, AZorvProjectileBase& Projectile);
    static void Open(UWorld& World, AZorvProjectileBase& Projectile, const FVector& Location);
    static void Tick(UWorld& World);
    static void TickRift(UWorld& World, FState& State, FRift& Rift, float Now);
    static void LivePawns(UWorld& World, std::vector<APawn*>& Out);
    // A one-shot cue on a junk-rift actor for every client that sees it.
    static void SendCue(UWorld& World, ABuildingActor& Actor, std::string_view CueTag,
                        const std::optional<FVector>& Location, std::optional<int32_t> Magnitude);
    // The engine's rotator-to-quaternion conversion and its inverse (the roll
    // normalised to (-180, 180] at the poles).
    static std::array<float, 4> Quat(const FRotator& Rotator);
    static FRotator Rotator(const std::array<float, 4>& Q);

    // ---- The main drop ----------------------------------------------------------------

    static void SpawnMainDrop(UWorld& World, FState& State, FRift& Rift);
    static std::optional<FVector> GroundUnder(UWorld& World, const FVector& Point);
    static void TickDrop(UWorld& World, FState& State, FDrop& Drop, float Now);
    static float CurveSpeed(float T);
    static void HitPawns(UWorld& World, FDrop& Drop, const FVector& Centre, float Radius, float Damage);
    static std::unordered_set<const AActor*> Spare(UWorld& World, const FDrop& Drop);
    static void FinalHit(UWorld& World, FDrop& Drop, const FVector& Landing, float Now);
    static ABuildingActor* SpawnProp(UWorld& World, FDrop& Drop, const FVector& Landing);

    // ---- Supply boxes -----------------------------------------------------------------

    static std::vector<EExtra> SelectThingsToDrop(FSubtractiveRandom& Random);
    static void SpawnExtra(UWorld& World, FState& State, FRift& Rift, EExtra Kind);
    static void TickBox(UWorld& World, FState& State, FBox& Box, float Now);
    static std::string_view NameOf(EExtra Kind);

    static FState& StateOf(UWorld& World);
};

} // namespace vorel

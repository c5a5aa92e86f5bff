// What building actors do in the match's gameplay: a player build takes a
// shot or a blast as structure damage (a blast reaches its box, not its
// pivot), a map build only with a clear line from an explosion; doorbells
// ring, door walls open and shut, containers are searched.

#include "Core/Log.h"
#include "Core/ObjectPathName.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/ZorvDoorbell.h"
#include "Game/Loot/Interaction.h"
#include "Game/Loot/LootDrops.h"
#include "Game/Weapons/BlastImpact.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ShotImpact.h"
#include "Game/Weapons/Shots.h"
#include "Game/Weapons/WeakSpots.h"
#include "Net/PackageMapClient.h"
#include "Physics/HitResult.h"
#include "World/GameplayRecord.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorel
{

namespace
{

// ---- Any building actor -----------------------------------------------------------------

// A player build takes the hit as structure damage, at once or added up with
// the report's other hits on it; map builds are scenery.
bool BuildTakesShot(FShotImpact& Shot, AActor& Struck)
{
    auto& Building = static_cast<ABuildingActor&>(Struck);
    if (!Building.bPlayerPlaced) return false;
    const FHitResult& Hit = Shot.Hit;
    APlayerState* ShooterState = Shot.ShooterState;
    const bool bWeak = ZorvShots::IsWeakSpotHit(Hit);
    if (ShooterState != nullptr && ZorvShots::IsMeleeHeld(ShooterState))
        if (APawn* Pawn = ShooterState->GetOwningPawn(); Pawn != nullptr && Pawn->GetWorld() != nullptr)
            ZorvWeakSpots::OnMeleeHit(*Pawn->GetWorld(), *ShooterState, Building, Hit, bWeak, {});
    const int32_t Damage = ZorvShots::DamageFor(Hit, ShooterState);
    if (Shot.bBatch)
    {
        auto Found = std::find_if(Shot.BuildHits.begin(), Shot.BuildHits.end(),
                                  [&](const FBuildHits& Build) { return Build.Building == &Building; });
        if (Found == Shot.BuildHits.end())
            Shot.BuildHits.push_back(FBuildHits{&Building, &Hit, Damage, bWeak});
        else
        {
            Found->Total += Damage;
            Found->bWeakSpot |= bWeak;
        }
        return true;
    }
    const int32_t HealthBefore = Building.Health;
    ZorvShots::ApplyStructureDamage(Building, Damage);
    ZorvShots::NonPlayerHitCue(&Shot.Shooter, Hit, &Building, Damage >= HealthBefore, float(Damage));
    return true;
}

// A structure stands in the blast unshielded; an explosion damages a map
// build only with nothing between it and the centre.
bool BuildTakesBlast(FBlastImpact& Blast, AActor& Actor)
{
    auto& Building = static_cast<ABuildingActor&>(Actor);
    if (!(Blast.EnvironmentDamage > 0.0f) || Building.bDestroyed) return true;
    if (Blast.Kind == FBlastImpact::EKind::Explosion && !Building.bPlayerPlaced &&
        (Blast.Support.FirstHit(Blast.Centre, Actor.Location, &Building).Hit ||
         ZorvProjectileSystem::WorldLineBlocked(Blast.World, Blast.Centre, Actor.Location)))
        return true;
    Blast.Support.ApplyDamage(Building, Blast.EnvironmentHitPoints);
    ++Blast.BuildingsHit;
    return true;
}

// A player build is reached where its box comes nearest the centre.
bool BuildWithinBlast(const AActor& Actor, const FVector& Location, const FVector& Centre, float RadiusSquared)
{
    const auto& Building = static_cast<const ABuildingActor&>(Actor);
    if (!Building.bPlayerPlaced) return FVector::DistSquared(Centre, Location) <= RadiusSquared;
    const FBuildingBox Box = BuildingStructuralSupportSystem::BoxOf(Building, Location, Actor.Rotation.Yaw);
    const auto Gap = [](float Min, float Max, float C) { return std::max({Min - C, C - Max, 0.0f}); };
    const float Gx = Gap(Box.Min.X, Box.Max.X, Centre.X);
    const float Gy = Gap(Box.Min.Y, Box.Max.Y, Centre.Y);
    const float Gz = Gap(Box.Min.Z, Box.Max.Z, Centre.Z);
    return Gx * Gx + Gy * Gy + Gz * Gz <= RadiusSquared;
}

// ---- Doorbells, doors and containers --------------------------------------------------------

bool RingDoorbell(FInteraction& Act, AActor& Target)
{
    auto& Doorbell = static_cast<AZorvDoorbell&>(Target);
    if (Doorbell.Ring(Act.World, Act.Now))
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - doorbell {} (by id) rung ({}).",
                            Doorbell.Name.ToString(), Doorbell.DoorbellRungNum);
    return true;
}

bool ToggleWallDoor(FInteraction& Act, AActor& Target)
{
    auto& Wall = static_cast<ABuildingWall&>(Target);
    // A baked wall is a map actor: its door placement is named by the last
    // piece of its own object path.
    const std::string Path = UPackageMapClient::ObjectPathOf(Wall);
    Interaction::ToggleDoor(Act, Wall, ObjectNameOfPath(Path),
                            fmt::format("{} (by id, InteractType={})", Wall.Name.ToString(), Act.TypeText()));
    return true;
}

bool SearchContainer(FInteraction& Act, AActor& Target)
{
    auto& Container = static_cast<ABuildingContainer&>(Target);
    if (!Container.Search()) return true;
    const std::string Name = Container.Name.ToString();
    // A map chest is a map actor, which the asset registry never holds: its
    // tier group is named by its own object path.
    const std::optional<std::string_view> Group =
        ZorvLootDrops::ContainerTierGroupFor(UPackageMapClient::ObjectPathOf(Container));
    if (Group)
        ZorvLootDrops::DropContainerLoot(Act.Controller, *Group, Name + " (by id)");
    else
        Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - opened {} (by id) but its loot tier group is "
                            "unknown, so it drops nothing",
                            Name);
    return true;
}

// Shot 200, after what is never a build (the machine, 100); blast 200,
// after a rift (100) and ahead of the shield (300); interaction 300.
const FGameplayRecordRegistrar BuildingRecord(GameplayRecordDecl<ABuildingActor, AActor>({
    .Shot = {200, &BuildTakesShot},
    .Blast = {200, &BuildTakesBlast},
    .BlastReach = &BuildWithinBlast,
}));
const FGameplayRecordRegistrar DoorbellRecord(
    GameplayRecordDecl<AZorvDoorbell, ABuildingActor>({.Interact = {300, &RingDoorbell}}));
const FGameplayRecordRegistrar WallRecord(
    GameplayRecordDecl<ABuildingWall, ABuildingActor>({.Interact = {300, &ToggleWallDoor}}));
// A container is something to open, never map scenery to damage.
const FGameplayRecordRegistrar ContainerRecord(GameplayRecordDecl<ABuildingContainer, ABuildingActor>({
    .Interact = {300, &SearchContainer},
    .LevelDamage = {.bShotSpares = true, .bBlastSpares = true},
}));

} // namespace

} // namespace vorel

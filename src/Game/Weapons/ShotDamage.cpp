// How much one reported hit does and to whom: players through the damage
// system, builds through their structure damage, and struck map scenery
// through a level actor the server makes for it (what other classes do with
// a hit is their gameplay record's).

#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/BuildingTicks.h"
#include "Game/Building/MapProps.h"
#include "Game/Harvesting/HarvestResources.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Loot/LootDrops.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Weapons/ShooterFacts.h"
#include "Game/Weapons/ShotSettings.h"
#include "Game/Weapons/Shots.h"
#include "Game/Weapons/WeakSpots.h"
#include "Game/Weapons/WeaponStats.h"
#include "GameModes/ClientCalls.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/PackageMapClient.h"
#include "Rpc/RpcGates.h"

#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "World/GameplayRecord.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>

namespace vorel
{

using namespace ShooterFacts;

namespace
{

// Flat structure damage of a weapon without stats, and on the weak spot.
constexpr int32_t FlatStructureDamage = 40;
constexpr int32_t FlatWeakSpotDamage = 120;

const FWeaponStats* StatsOf(const std::optional<std::string>& WeaponName)
{
    return WeaponName ? ZorvWeaponStats::For(*WeaponName) : nullptr;
}

float FlatPlayerDamage(UWorld* World)
{
    return World != nullptr ? World->GetSubsystem<ZorvDamageSystem::FDamageState>().WeaponDamage() : 20.0f;
}

UNetConnection* ConnectionOfPawn(UWorld& World, const APawn* Pawn)
{
    if (World.NetDriver == nullptr || Pawn == nullptr) return nullptr;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        const APlayerController* Controller = Connection->PlayerController.Get();
        if (Controller != nullptr && Controller->Pawn.Get() == Pawn) return Connection;
    }
    return nullptr;
}

} // namespace

float ZorvShots::ShotDistance(const FHitResult& Hit)
{
    return std::sqrt(FVector::DistSquared(Hit.ImpactPoint, Hit.TraceStart));
}

bool ZorvShots::IsCriticalHit(const FHitResult& Hit)
{
    if (!Hit.BoneName) return false;
    const std::string Bone = Hit.BoneName->ToString();
    return Bone.size() >= 4 && FCaseFoldEqual{}(std::string_view(Bone).substr(0, 4), "head");
}

bool ZorvShots::IsWeakSpotHit(const FHitResult& Hit)
{
    return ContainsCaseFold(Hit.PhysMaterialName, ZorvWeakSpots::MaterialPath);
}

EDeathCause ZorvShots::DeathCauseFor(const AZorvWeapon* Weapon)
{
    if (Weapon == nullptr || Weapon->WeaponData == nullptr) return EDeathCause::Unspecified;
    const std::string Name = Weapon->WeaponData->Name.ToString();
    if (ContainsCaseFold(Name, "Pickaxe")) return EDeathCause::Melee;
    if (ContainsCaseFold(Name, "Shotgun")) return EDeathCause::Shotgun;
    if (ContainsCaseFold(Name, "Sniper")) return EDeathCause::Sniper;
    if (ContainsCaseFold(Name, "Pistol")) return EDeathCause::Pistol;
    if (ContainsCaseFold(Name, "SMG")) return EDeathCause::SMG;
    return EDeathCause::Rifle;
}

float ZorvShots::PlayerDamageOf(const FWeaponStats& Stats, const FHitResult& Hit, bool bCritical)
{
    const float Damage = Stats.DamageAt(ShotDistance(Hit));
    return bCritical ? Damage * Stats.CritMultiplier : Damage;
}

int32_t ZorvShots::StructureDamageOf(const FWeaponStats& Stats, const FHitResult& Hit)
{
    float Damage = Stats.EnvironmentDamageAt(ShotDistance(Hit));
    if (IsWeakSpotHit(Hit) && Stats.WeakSpot > 0.0f) Damage *= 2.0f;
    return int32_t(std::nearbyint(Damage));
}

void ZorvShots::DamagePlayer(APlayerState* Shooter, APawn& Victim, const FHitResult& Hit)
{
    APlayerState* VictimState = Victim.PlayerState.Get();
    if (VictimState == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: hit on {}, which has no PlayerState - nothing to damage",
                            Victim.Name.ToString());
        return;
    }
    if (Shooter == VictimState)
    {
        Log::FormatFromPeer("NativeRpcHandlers: {} reported hitting THEMSELVES - ignoring; this points at a bad "
                            "FHitResult decode, not at anything a client can really do.",
                            Shooter->Name.ToString());
        return;
    }
    const AZorvWeapon* Weapon = HeldWeaponOf(Shooter);
    const std::optional<std::string> WeaponName = HeldWeaponName(Shooter);
    const FWeaponStats* Stats = StatsOf(WeaponName);
    const bool bCritical = IsCriticalHit(Hit);
    if (Stats == nullptr)
    {
        const float Flat = FlatPlayerDamage(Victim.GetWorld());
        if (WeaponName && WarnedUnknownWeapons().Add(*WeaponName))
            Log::Format("NativeRpcHandlers: no baked stats for '{}' - player damage falls back to the flat {}. Re-run "
                        "Tools/WeaponStats/gen_weapon_stats if this weapon should be in the table.",
                        *WeaponName, Flat);
        ZorvDamageSystem::ApplyDamage(VictimState, DeathCauseFor(Weapon), Shooter, &Hit, bCritical, std::nullopt, Flat);
        return;
    }
    const float Distance = ShotDistance(Hit);
    const float Damage = PlayerDamageOf(*Stats, Hit, bCritical);
    if (Log::WantsPeerLine())
        Log::Line(fmt::format("NativeRpcHandlers: {} hit by '{}' at {:.0f}uu on bone '{}'{} - {:.1f} damage (falloff "
                              "{}@{} -> {}@{}, crit x{})",
                              Victim.Name.ToString(), *WeaponName, Distance,
                              Hit.BoneName && !Hit.BoneName->ToString().empty() ? Hit.BoneName->ToString() : "(none)",
                              bCritical ? " (CRITICAL)" : "",
                              Damage, Stats->Damage[0], Stats->Range[0], Stats->Damage[3], Stats->Range[3],
                              Stats->CritMultiplier));
    ZorvDamageSystem::ApplyDamage(VictimState, DeathCauseFor(Weapon), Shooter, &Hit, bCritical, std::nullopt, Damage);
}

void ZorvShots::ApplyPlayerShot(APlayerState* Shooter, APawn& Victim, std::span<const FHitResult* const> Hits)
{
    if (Hits.empty()) return;
    if (Hits.size() == 1)
    {
        DamagePlayer(Shooter, Victim, *Hits[0]);
        return;
    }
    APlayerState* VictimState = Victim.PlayerState.Get();
    if (VictimState == nullptr || VictimState == Shooter) return;
    const std::optional<std::string> WeaponName = HeldWeaponName(Shooter);
    const FWeaponStats* Stats = StatsOf(WeaponName);
    const float Flat = FlatPlayerDamage(Victim.GetWorld());
    float Sum = 0.0f;
    int32_t Criticals = 0;
    const FHitResult* FirstCritical = nullptr;
    for (const FHitResult* Hit : Hits)
    {
        const bool bCritical = IsCriticalHit(*Hit);
        Sum += Stats != nullptr ? PlayerDamageOf(*Stats, *Hit, bCritical) : Flat;
        if (!bCritical) continue;
        ++Criticals;
        if (FirstCritical == nullptr) FirstCritical = Hit;
    }
    Log::FormatFromPeer("NativeRpcHandlers: {} hit by {} pellets of '{}' ({} on the head) - {:.1f} damage as one hit",
                        Victim.Name.ToString(), Hits.size(), WeaponName.value_or(""), Criticals, Sum);
    ZorvDamageSystem::ApplyDamage(VictimState, DeathCauseFor(HeldWeaponOf(Shooter)), Shooter,
                                  FirstCritical != nullptr ? FirstCritical : Hits[0], Criticals > 0, std::nullopt, Sum);
}

float ZorvShots::PawnHitDamage(APlayerState* Shooter, const FHitResult& Hit, bool& bCritical, float& Impact)
{
    bCritical = IsCriticalHit(Hit);
    Impact = 0.0f;
    if (const FWeaponStats* Stats = StatsOf(HeldWeaponName(Shooter)))
    {
        Impact = Stats->ImpactAt(ShotDistance(Hit));
        return PlayerDamageOf(*Stats, Hit, bCritical);
    }
    const APawn* Pawn = Shooter != nullptr ? Shooter->GetOwningPawn() : nullptr;
    return Pawn != nullptr && Pawn->GetWorld() != nullptr ? FlatPlayerDamage(Pawn->GetWorld()) : 0.0f;
}

int32_t ZorvShots::DamageFor(const FHitResult& Hit, APlayerState* Shooter)
{
    const std::optional<std::string> WeaponName = HeldWeaponName(Shooter);
    if (const FWeaponStats* Stats = StatsOf(WeaponName)) return StructureDamageOf(*Stats, Hit);
    if (WeaponName && WarnedUnknownWeapons().Add(*WeaponName))
        Log::Format("NativeRpcHandlers: no baked stats for '{}' - structure damage falls back to the flat {}. Re-run "
                    "Tools/WeaponStats/gen_weapon_stats if this weapon should be in the table.",
                    *WeaponName, FlatStructureDamage);
    return IsWeakSpotHit(Hit) ? FlatWeakSpotDamage : FlatStructureDamage;
}

void ZorvShots::NonPlayerHitCue(AActor* Shooter, const FHitResult& Hit, AActor* Victim, bool bFatal,
                                        float Magnitude)
{
    if (!IsExactly<APlayerState>(Shooter)) return;
    APawn* Pawn = PawnOf(static_cast<APlayerState*>(Shooter));
    if (Pawn == nullptr) return;
    ZorvDamageSystem::SendHitCue(Pawn, Hit.ImpactPoint, Hit.ImpactNormal, nullptr, Victim, bFatal, IsWeakSpotHit(Hit),
                                 false, Magnitude, false, std::nullopt);
}

bool ZorvShots::DestructibleSceneryEnabled(const AActor& Actor)
{
    return Actor.WorldOptions()[ShotSettings::DestructibleScenery];
}

void ZorvShots::ApplyStructureDamage(ABuildingActor& Building, int32_t Amount)
{
    // Structural support takes a player build's damage and collapses what it
    // held up.
    if (UWorld* World = Building.GetWorld())
        World->GetSubsystem<BuildingStructuralSupportSystem>().ApplyDamage(Building, Amount);
}

bool ZorvShots::DamageLevelActor(AActor* Shooter, const FHitResult& Hit, ABuildingActor*& OutLevelActor)
{
    OutLevelActor = nullptr;
    if (!IsExactly<APlayerState>(Shooter)) return false;
    auto* ShooterState = static_cast<APlayerState*>(Shooter);
    APawn* Pawn = PawnOf(ShooterState);
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (World == nullptr || World->NetDriver == nullptr) return false;
    const std::string& Name = Hit.ActorName;
    if (!Name.empty()) ZorvMapProps::LearnInstance(ConnectionOfPawn(*World, Pawn), Name, Hit.ImpactPoint);

    auto* Actor = dynamic_cast<ABuildingActor*>(Hit.Actor);
    if (Actor == nullptr)
    {
        if (Name.empty()) return false;
        const bool bHarvestable = ZorvHarvestResources::ResolveHit(Name).has_value();
        if (!bHarvestable)
        {
            const ZorvMapProps::FMapProp* Prop = ZorvMapStructures::FindProp(Name, Hit.ImpactPoint);
            if (Prop == nullptr || !Prop->NoHarvest) return false;
        }
        if (ZorvMapProps::IsNotBuildingActor(Name)) return false;
        if (ZorvLootDrops::ContainerTierGroupFor(Name))
        {
            RegisterContainerFromHit(*World->NetDriver, Name);
            return false;
        }
        if (ContainsCaseFold(Name, "B_Orvane_VendingMachine")) return false;
        // A name the resource table knows only by its start may be invented
        // by the client: such level actors count against the world's cap.
        const bool bKnown = World->MapActorRegistry.Find(Name) != nullptr ||
                            ZorvMapStructures::FindProp(Name, Hit.ImpactPoint) != nullptr;
        if (!RpcGates::AdmitLevelActorPath(*World, Name, bKnown)) return false;
        try
        {
            Actor = dynamic_cast<ABuildingActor*>(ZorvHydrants::StandInFor(*World, Name));
        }
        catch (const std::exception& Error)
        {
            Log::FormatFromPeer("NativeRpcHandlers: DESTRUCTIBLE_SCENERY could not turn '{}' into a level-actor path "
                                "- {}",
                                Name, Error.what());
            return false;
        }
        if (Actor == nullptr) return false;
    }
    const FLevelDamageRule& Rule = GameplayRecordOf(*Actor).LevelDamage;
    if (Rule.bShotSpares) return false;
    Actor->bPlayerPlaced = false;
    OutLevelActor = Actor;
    // A hydrant hit by reference carries no name: its own object path names
    // its baked prop.
    if (Rule.OnDamaged != nullptr)
        Rule.OnDamaged(*World, *Actor, UPackageMapClient::ObjectPathOf(*Actor), Hit.ImpactPoint);
    if (!World->NetDriver->GetNetworkObjects().Contains(Actor))
    {
        if (const std::optional<int32_t> MaxHealth = ZorvHarvestResources::MaxHealthFor(Name))
            Actor->InitializeLevelActorHitPoints(*MaxHealth);
        Actor->SetReplicates(true);
        World->NetDriver->AddNetworkActor(*Actor);
        Log::FormatFromPeer("NativeRpcHandlers: DESTRUCTIBLE_SCENERY registered level actor '{}' for replication ({} "
                            "HP) - its channel opens on the next tick",
                            Name, Actor->MaxHealth);
    }
    // A map actor hit by reference carries no name: its own object path names
    // it, for its weak spot's baked shape and for a tree's coconuts.
    const std::string Path = !Name.empty() ? Name : UPackageMapClient::ObjectPathOf(*Actor);
    if (IsMeleeHeld(ShooterState))
        ZorvWeakSpots::OnMeleeHit(*World, *ShooterState, *Actor, Hit, IsWeakSpotHit(Hit),
                                  !Path.empty() ? std::optional<std::string_view>(Path) : std::nullopt);
    const bool bDied = Actor->ApplyDamage(DamageFor(Hit, ShooterState));
    if (!Path.empty()) ZorvCoconuts::OnTreeDamaged(*World, *Actor, Path, Hit.ImpactPoint);
    if (!bDied || !Actor->MarkDestroyed()) return false;
    Log::FormatFromPeer("NativeRpcHandlers: DESTRUCTIBLE_SCENERY marked '{}' destroyed ({}/{} HP)", Name, Actor->Health,
                        Actor->MaxHealth);
    ZorvMapStructures::OnLevelActorDestroyed(*World, *Actor, Hit.ImpactPoint, Pawn);
    return true;
}

void ZorvShots::RegisterContainerFromHit(UNetDriver& Driver, std::string_view Path)
{
    UWorld* World = Driver.World;
    if (World == nullptr) return;
    // A container the map places is always admitted; one only its name calls
    // a container counts against the cap of invented level actors.
    const bool bPlaced = World->MapActorRegistry.Find(Path) != nullptr || ZorvLootDrops::IsPlacedContainerPath(Path);
    if (!RpcGates::AdmitLevelActorPath(*World, Path, bPlaced)) return;
    try
    {
        ABuildingContainer* Container = World->MapActorRegistry.GetOrCreate<ABuildingContainer>(Path);
        if (Container == nullptr)
            throw std::runtime_error("UMapActorRegistry: '" + std::string(Path) + "' is registered with another class");
        Container->bPlayerPlaced = false;
        if (Driver.GetNetworkObjects().Contains(Container)) return;
        Container->SetReplicates(true);
        Driver.AddNetworkActor(*Container);
        Log::FormatFromPeer("NativeRpcHandlers: registered container '{}' so the client can name it", Path);
    }
    catch (const std::exception& Error)
    {
        Log::FormatFromPeer("NativeRpcHandlers: could not turn container '{}' into a level actor - {}", Path,
                            Error.what());
    }
}

bool ZorvShots::IsMeleeHeld(const APlayerState* Shooter)
{
    const APawn* Pawn = PawnOf(Shooter);
    if (Pawn == nullptr || Pawn->VehicleStateRep.Vehicle.IsValid() || Pawn->ReplicatedBasedMovement.MovementBase.IsValid())
        return false;
    const AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get();
    if (Weapon == nullptr || Weapon->WeaponData == nullptr || Weapon->MountedWeaponInfoRepped.HostVehicleCachedActor.IsValid()) return false;
    const std::string Name = Weapon->WeaponData->Name.ToString();
    return (Weapon->WeaponData != nullptr && ZorvItemStacks::IsPickaxe(*Weapon->WeaponData)) || ContainsCaseFold(Name, "Melee") ||
           ContainsCaseFold(Name, "Sword");
}

} // namespace vorel

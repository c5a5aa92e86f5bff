#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvClassCast.h"

#include "Abilities/DamageSystem.h"
#include "Core/BoolText.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Ai/ZorvRaduri.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/MapProps.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/Traps/ZapperTrap.h"
#include "Game/Creative/CreativePrefabs.h"
#include "Game/Gadgets/GadgetTicks.h"
#include "Game/Harvesting/HarvestResources.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Loot/SparedActors.h"
#include "Game/Loot/ZorvHydrant.h"
#include "Game/Vehicles/MechSystem.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Weapons/Deployables.h"
#include "Game/Weapons/GrenadeEffects.h"
#include "Game/Weapons/ProjectileStats.h"
#include "Net/NetConnection.h"
#include "Net/IpNetDriver.h"
#include "Physics/DynamicBodies.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/VectorMath.h"
#include "Rpc/RpcReceiver.h"
#include "World/Controller.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace vorel
{

using RpcReceiver::IsExactly;

namespace
{

constexpr EDeathCause ExplosionCause = EDeathCause(10);
constexpr float RaisedCentreHeight = 30.0f;
constexpr float RiftBodyRadius = 210.0f;

// The actors of the world's network set, copied: damage may destroy some.
std::vector<AActor*> NetworkActorsOf(const UWorld& World)
{
    std::vector<AActor*> Actors;
    if (World.NetDriver) World.NetDriver->GetNetworkObjects().Snapshot(Actors);
    return Actors;
}

// The connection that names map props for an explosion: the instigator's,
// else the first.
UNetConnection* ReferenceConnection(const UWorld& World, const APawn* Instigator)
{
    if (!World.NetDriver) return nullptr;
    const std::vector<UNetConnection*>& Connections = World.NetDriver->GetClientConnections();
    if (Instigator != nullptr)
        for (UNetConnection* Connection : Connections)
        {
            const APlayerController* Controller = Connection->PlayerController.Get();
            if (Controller != nullptr && Controller->Pawn.Get() == Instigator) return Connection;
        }
    return Connections.empty() ? nullptr : Connections.front();
}

// A map prop's live actor joins the network set once, with the hit points
// of its class.
void MakePropLive(UWorld& World, ABuildingActor& Actor, std::string_view Path)
{
    Actor.bPlayerPlaced = false;
    if (World.NetDriver->GetNetworkObjects().Contains(&Actor)) return;
    if (const std::optional<int32_t> HitPoints = ZorvHarvestResources::MaxHealthFor(Path))
        Actor.InitializeLevelActorHitPoints(*HitPoints);
    Actor.SetReplicates(true);
    World.AddNetworkActor(&Actor);
}

std::string ItemText(const AZorvProjectileBase& Projectile)
{
    return Projectile.ItemName ? *Projectile.ItemName : std::string("?");
}

bool VehicleGone(const AZorvOrvaneVehicle& Vehicle)
{
    return Vehicle.bPendingDeath || Vehicle.bActorIsBeingDestroyed;
}

} // namespace

APlayerState* ZorvProjectileSystem::CreditedPlayerState(const APawn* Instigator)
{
    if (Instigator == nullptr) return nullptr;
    if (APlayerState* Own = Instigator->PlayerState.Get()) return Own;
    const AController* Controller = Instigator->Controller.Get();
    return Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
}

FHitResult ZorvProjectileSystem::AreaHit(const APawn& Pawn, const FVector& Centre)
{
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.Actor = const_cast<APawn*>(&Pawn);
    Hit.TraceStart = Centre;
    Hit.TraceEnd = Hit.Location = Hit.ImpactPoint = Pawn.Location;
    const FVector Away = VectorMath::Sub(Pawn.Location, Centre);
    Hit.ImpactNormal = VectorMath::Div(Away, std::max(VectorMath::Length(Away), 1.0f));
    return Hit;
}

bool ZorvProjectileSystem::WithinBlast(const AActor& Actor, const FVector& Location, const FVector& Centre,
                                       float RadiusSquared)
{
    if (IsExactly<AZorvRaduriRift>(&Actor))
    {
        const auto [Bottom, Top] = FDynamicBodies::RiftSpan(Location);
        const float Vertical = Centre.Z < Bottom ? Bottom - Centre.Z : (Centre.Z > Top ? Centre.Z - Top : 0.0f);
        const float Dx = Centre.X - Location.X;
        const float Dy = Centre.Y - Location.Y;
        const float Horizontal = std::max(0.0f, std::sqrt(Dx * Dx + Dy * Dy) - RiftBodyRadius);
        return Horizontal * Horizontal + Vertical * Vertical <= RadiusSquared;
    }
    if (const auto* Building = TZorvClassCast<const ABuildingActor>::Of(&Actor);
        Building != nullptr && Building->bPlayerPlaced)
    {
        const FBuildingBox Box = BuildingStructuralSupportSystem::BoxOf(*Building, Location, Actor.Rotation.Yaw);
        const auto Gap = [](float Min, float Max, float C) { return std::max({Min - C, C - Max, 0.0f}); };
        const float Gx = Gap(Box.Min.X, Box.Max.X, Centre.X);
        const float Gy = Gap(Box.Min.Y, Box.Max.Y, Centre.Y);
        const float Gz = Gap(Box.Min.Z, Box.Max.Z, Centre.Z);
        return Gx * Gx + Gy * Gy + Gz * Gz <= RadiusSquared;
    }
    return FVector::DistSquared(Centre, Location) <= RadiusSquared;
}

void ZorvProjectileSystem::Explode(UWorld& World, AZorvProjectileBase& Projectile)
{
    FProjectileState& State = StateOf(World);
    // What the blast does may move, add or remove a body the flights sweep.
    State.ForgetBodies();
    const std::optional<std::string_view> Item =
        Projectile.ItemName ? std::optional<std::string_view>(*Projectile.ItemName) : std::nullopt;
    const std::optional<FGrenadeEffect> Effect = ZorvGrenadeEffects::For(Item);
    const float Radius = Projectile.ExplosionRadiusOverride
                             ? *Projectile.ExplosionRadiusOverride
                             : (Effect && Effect->Radius > 0.0f ? Effect->Radius : State.ExplosionRadius());
    const ZorvProjectileStats::FStats Stats = ZorvProjectileStats::For(Item);
    const float DefaultPlayer = State.PlayerDamage();
    const float DefaultEnvironment = State.EnvironmentDamage();
    float PlayerDamage = Projectile.PlayerDamageOverride.value_or(Stats.Found ? Stats.PlayerDamage : DefaultPlayer);
    float EnvironmentDamage =
        Projectile.EnvironmentDamageOverride.value_or(Stats.Found ? Stats.EnvironmentDamage : DefaultEnvironment);
    if ((Effect && !Effect->DealsDamage) || !ZorvDeployables::For(Item).empty()) PlayerDamage = EnvironmentDamage = 0.0f;
    if (!Stats.Found && Item && !Item->empty())
        Log::Format("ZorvProjectileSystem: '{}' has no row in ZorvProjectileStats - exploding for the frag grenade's "
                    "{}/{}.",
                    *Item, FormatFixed(DefaultPlayer, 0), FormatFixed(DefaultEnvironment, 0));

    const FVector Centre = Projectile.FlightPosition;
    const FVector Raised{Centre.X, Centre.Y, Centre.Z + RaisedCentreHeight};
    const float RadiusSquared = Radius * Radius;
    APawn* Thrower = Projectile.Instigator.Get();
    APlayerState* Credited = CreditedPlayerState(Thrower);
    const int32_t EnvironmentHitPoints = int32_t(EnvironmentDamage);
    const std::string Causer = "an explosion of " + ItemText(Projectile);
    auto& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();

    int32_t PawnsHit = 0;
    int32_t BuildingsHit = 0;
    int32_t ShieldedByBuilds = 0;
    int32_t ShieldedByMap = 0;
    std::vector<APawn*> Hit;
    for (AActor* Actor : NetworkActorsOf(World))
    {
        if (Actor->bActorIsBeingDestroyed || !Actor->bHasLocation) continue;
        const FVector Location = Actor->Location;
        if (!WithinBlast(*Actor, Location, Centre, RadiusSquared)) continue;
        auto* Building = TZorvClassCast<ABuildingActor>::Of(Actor);
        if (Building == nullptr)
        {
            if (Support.FirstHit(Raised, Location, nullptr).Hit)
            {
                ++ShieldedByBuilds;
                continue;
            }
            if (WorldLineBlocked(World, Raised, Location))
            {
                ++ShieldedByMap;
                continue;
            }
        }
        if (Building != nullptr)
        {
            if (!(EnvironmentDamage > 0.0f)) continue;
            if (IsExactly<AZorvRaduriRift>(Building))
            {
                ZorvRaduri::DamageRift(static_cast<AZorvRaduriRift&>(*Building), EnvironmentHitPoints, Credited,
                                       FHitResult{});
                ++BuildingsHit;
            }
            else if (Building->bDestroyed)
            {
            }
            else if (Building->bPlayerPlaced)
            {
                Support.ApplyDamage(*Building, EnvironmentHitPoints);
                ++BuildingsHit;
            }
            else if (!Support.FirstHit(Centre, Location, Building).Hit && !WorldLineBlocked(World, Centre, Location))
            {
                Support.ApplyDamage(*Building, EnvironmentHitPoints);
                ++BuildingsHit;
            }
            continue;
        }
        if (IsExactly<AZorvMechVehicle>(Actor) && EnvironmentDamage > 0.0f)
        {
            ZorvMechSystem::Damage(static_cast<AZorvMechVehicle&>(*Actor), Credited, Causer, EnvironmentDamage);
            ++BuildingsHit;
            continue;
        }
        if (IsExactly<AZorvRaduriPawn>(Actor) && PlayerDamage > 0.0f)
        {
            ZorvRaduri::TakeExplosion(static_cast<AZorvRaduriPawn&>(*Actor), Credited, PlayerDamage);
            ++PawnsHit;
            continue;
        }
        if (auto* Pawn = TZorvClassCast<APawn>::Of(Actor))
        {
            APlayerState* Victim = CreditedPlayerState(Pawn);
            if (Victim == nullptr)
            {
                Log::Format("ZorvProjectileSystem:   pawn '{}' is in range but has no PlayerState on either route - "
                            "not damaged.",
                            Pawn->Name.ToString());
                continue;
            }
            const FHitResult Area = AreaHit(*Pawn, Centre);
            ZorvDamageSystem::ApplyDamage(Victim, ExplosionCause, Credited, &Area, false, ExplosionDamageEffect,
                                          PlayerDamage);
            Hit.push_back(Pawn);
            ++PawnsHit;
            if (Pawn == Thrower)
                Log::Line("ZorvProjectileSystem:   ...including the thrower - the real ability does not exclude them "
                          "either.");
            continue;
        }
        if (IsExactly<AZorvOrvaneVehicle>(Actor))
        {
            auto& Vehicle = static_cast<AZorvOrvaneVehicle&>(*Actor);
            if (EnvironmentDamage > 0.0f && !VehicleGone(Vehicle))
            {
                ZorvVehicleSystem::Damage(Vehicle, Credited, Causer, EnvironmentDamage);
                ++BuildingsHit;
            }
        }
    }

    const int32_t Props = EnvironmentDamage > 0.0f
                              ? DamageMapPropsNear(World, Thrower, Centre, std::numeric_limits<int32_t>::max(), Radius,
                                                   EnvironmentDamage)
                              : 0;
    if (!Log::IsSilenced())
    {
        std::string Line = fmt::format(
            "ZorvProjectileSystem: explosion of {} at {} radius {} hit {} pawn(s) for {} and {} building(s) + {} map "
            "prop(s) for {}",
            ItemText(Projectile), Centre.ToString(), FormatFixed(Radius, 0), PawnsHit, FormatFixed(PlayerDamage, 0),
            BuildingsHit, Props, FormatFixed(EnvironmentDamage, 0));
        if (ShieldedByBuilds > 0) Line += fmt::format(", {} shielded by player builds", ShieldedByBuilds);
        if (ShieldedByMap > 0) Line += fmt::format(", {} shielded by the map", ShieldedByMap);
        Line += ".";
        Log::Line(Line);
    }

    Deploy(World, Projectile, Centre);
    if (Item)
    {
        if (*Item == "Orvane_TowerGrenade") ZorvPortAZorv::Build(World, Centre, Thrower);
        if (ZorvCreativePrefabs::Handles(*Item)) ZorvCreativePrefabs::Place(World, Centre, Thrower, *Item);
        if (*Item == "Orvane_ZippyTrout") ZorvZapperTrap::Place(World, Centre, Projectile.BounceNormal, Thrower);
        if (FCaseFoldEqual{}(*Item, "Orvane_AppleSauce")) ZorvAirstrike::Begin(World, Centre, Thrower);
        if (*Item == "Orvane_ChillBronco") ZorvChugSplash::Splash(World, Projectile, Centre);
        if (*Item == "WID_Orvane_ZavudUdavod") ZorvJunkRift::Open(World, Projectile, Centre);
    }
    if (Effect) ApplyGrenadeEffect(World, Projectile, Centre, *Effect, Hit);

    // The thrower line scans every piece twice: only when someone reads it.
    if (Thrower != nullptr && !Log::IsSilenced())
    {
        const std::optional<float> Landscape = TerrainHeightMap::LandscapeAt(Centre.X, Centre.Y);
        Log::Line(fmt::format(
            "ZorvProjectileSystem:   thrower '{}' at {} is {} units away (radius {}), inNetworkObjectList={}, "
            "knownLocation={}; {} build(s) within 1000 of the blast, {} near the thrower; baked landscape under the "
            "blast = {}, simulation floor = {}, bounces = {}.",
            Thrower->Name.ToString(), Thrower->Location.ToString(),
            FormatFixed(std::sqrt(FVector::DistSquared(Thrower->Location, Centre)), 0), FormatFixed(Radius, 0),
            BoolText(World.NetDriver && World.NetDriver->GetNetworkObjects().Contains(Thrower)),
            BoolText(Thrower->bHasLocation), Support.PiecesWithin(Centre, 1000.0f),
            Support.PiecesWithin(Thrower->Location, 1000.0f),
            Landscape ? FormatFixed(*Landscape, 0) : std::string("NONE"), FormatFixed(Projectile.ThrowerFloorZ, 0),
            Projectile.BounceCount));
    }
}

void ZorvProjectileSystem::Blast(UWorld& World, const FVector& Centre, APawn* Instigator,
                                 const std::unordered_set<const AActor*>* Skip, bool bSpareVehicles, float Radius,
                                 float PlayerDamage, float EnvironmentDamage)
{
    APlayerState* Credited = CreditedPlayerState(Instigator);
    const float RadiusSquared = Radius * Radius;
    const int32_t EnvironmentHitPoints = int32_t(EnvironmentDamage);
    auto& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    int32_t PawnsHit = 0;
    int32_t BuildingsHit = 0;
    for (AActor* Actor : NetworkActorsOf(World))
    {
        if (Skip != nullptr && Skip->contains(Actor)) continue;
        if (Actor->bActorIsBeingDestroyed || !Actor->bHasLocation) continue;
        if (!WithinBlast(*Actor, Actor->Location, Centre, RadiusSquared)) continue;
        if (IsExactly<AZorvRaduriRift>(Actor))
        {
            if (EnvironmentDamage > 0.0f)
            {
                ZorvRaduri::DamageRift(static_cast<AZorvRaduriRift&>(*Actor), EnvironmentHitPoints, Credited,
                                       FHitResult{});
                ++BuildingsHit;
            }
            continue;
        }
        if (auto* Building = TZorvClassCast<ABuildingActor>::Of(Actor))
        {
            if (Building->bDestroyed || !(EnvironmentDamage > 0.0f)) continue;
            Support.ApplyDamage(*Building, EnvironmentHitPoints);
            ++BuildingsHit;
            continue;
        }
        if (IsExactly<AZorvMechVehicle>(Actor) && EnvironmentDamage > 0.0f && !bSpareVehicles)
        {
            ZorvMechSystem::Damage(static_cast<AZorvMechVehicle&>(*Actor), Credited, "an explosion", EnvironmentDamage);
            ++BuildingsHit;
            continue;
        }
        if (IsExactly<AZorvRaduriPawn>(Actor) && PlayerDamage > 0.0f)
        {
            ZorvRaduri::TakeExplosion(static_cast<AZorvRaduriPawn&>(*Actor), Credited, PlayerDamage);
            ++PawnsHit;
            continue;
        }
        if (auto* Pawn = TZorvClassCast<APawn>::Of(Actor))
        {
            APlayerState* Victim = Pawn->PlayerState.Get();
            if (PlayerDamage > 0.0f && Victim != nullptr)
            {
                const FHitResult Area = AreaHit(*Pawn, Centre);
                ZorvDamageSystem::ApplyDamage(Victim, ExplosionCause, Credited, &Area, false, ExplosionDamageEffect,
                                              PlayerDamage);
                ++PawnsHit;
            }
            continue;
        }
        if (IsExactly<AZorvOrvaneVehicle>(Actor) && EnvironmentDamage > 0.0f && !bSpareVehicles)
        {
            ZorvVehicleSystem::Damage(static_cast<AZorvOrvaneVehicle&>(*Actor), Credited, "an explosion",
                                      EnvironmentDamage);
            ++BuildingsHit;
        }
    }
    const int32_t Props =
        EnvironmentDamage > 0.0f
            ? DamageMapPropsNear(World, Instigator, Centre, std::numeric_limits<int32_t>::max(), Radius, EnvironmentDamage)
            : 0;
    if (PawnsHit > 0 || BuildingsHit > 0 || Props > 0)
        Log::Format("ZorvProjectileSystem.Blast: {} r{} hit {} pawn(s) for {}, {} building(s) and {} map prop(s) for "
                    "{}.",
                    Centre.ToString(), FormatFixed(Radius, 0), PawnsHit, FormatFixed(PlayerDamage, 0), BuildingsHit,
                    Props, FormatFixed(EnvironmentDamage, 0));
}

int32_t ZorvProjectileSystem::DamageMapPropsNear(UWorld& World, APawn* Instigator, const FVector& Centre,
                                                 int32_t MaxCount, float Radius, float Damage)
{
    if (!World.NetDriver || !World.Options[ProjectileSettings::ExplosionMapProps]) return 0;
    const UNetConnection* Reference = ReferenceConnection(World, Instigator);
    if (Reference == nullptr) return 0;
    std::vector<ZorvMapProps::FPropHit> Near;
    const std::vector<const ZorvMapProps::FMapProp*> Candidates = ZorvMapProps::Along(Centre, Centre, Near, Radius);
    int32_t Count = 0;
    for (const ZorvMapProps::FMapProp* Candidate : Candidates)
    {
        const ZorvMapProps::FMapProp& Prop = *Candidate;
        try
        {
            const std::optional<std::string> Path = Prop.PathFor(Reference);
            if (!Path || ContainsCaseFold(*Path, "B_Orvane_VendingMachine")) continue;
            auto* Actor = Cast<ABuildingActor>(ZorvHydrants::StandInFor(World, *Path));
            if (Actor == nullptr || Actor->bDestroyed) continue;
            if (ZorvSparedActors::IsSpared(*Actor)) continue;
            MakePropLive(World, *Actor, *Path);
            if (IsExactly<AZorvHydrant>(Actor)) ZorvHydrants::OnDamaged(World, *Actor, *Path, Prop.Location);
            if (Actor->ApplyDamage(int32_t(Damage)) && Actor->MarkDestroyed())
            {
                ZorvMapStructures::PlayBreakCue(World, *Actor, Prop.Location, Instigator);
                ZorvMapStructures::OnLevelActorDestroyed(World, *Actor, Prop.Location, Instigator);
            }
            if (++Count >= MaxCount) break;
        }
        catch (const std::exception&)
        {
            // One prop that cannot be handled costs only that prop.
        }
    }
    return Count;
}

} // namespace vorel

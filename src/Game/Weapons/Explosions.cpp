#include "Game/Weapons/ProjectileSystem.h"

#include "Abilities/DamageSystem.h"
#include "Core/BoolText.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/MapProps.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/Traps/ZapperTrap.h"
#include "Game/Creative/CreativePrefabs.h"
#include "Game/Gadgets/Airstrike.h"
#include "Game/Gadgets/ChugSplash.h"
#include "Game/Gadgets/JunkRift.h"
#include "Game/Gadgets/PortAZorv.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Weapons/BlastImpact.h"
#include "Game/Weapons/Deployables.h"
#include "Game/Weapons/GrenadeEffects.h"
#include "Game/Weapons/ProjectileStats.h"
#include "Net/NetConnection.h"
#include "Net/IpNetDriver.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/VectorMath.h"
#include "World/Controller.h"
#include "World/GameplayRecord.h"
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

namespace
{

constexpr EDeathCause ExplosionCause = EDeathCause(10);
constexpr float RaisedCentreHeight = 30.0f;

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

std::string ItemText(const AZorvProjectileBase& Projectile)
{
    return Projectile.ItemName ? *Projectile.ItemName : std::string("?");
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
    return GameplayRecordOf(Actor).WithinBlast(Actor, Location, Centre, RadiusSquared);
}

void ZorvProjectileSystem::BlastNetworkActors(FBlastImpact& Impact, float RadiusSquared,
                                              const std::unordered_set<const AActor*>* Skip)
{
    for (AActor* Actor : NetworkActorsOf(Impact.World))
    {
        if (Skip != nullptr && Skip->contains(Actor)) continue;
        if (Actor->bActorIsBeingDestroyed || !Actor->bHasLocation) continue;
        const FGameplayRecord& Record = GameplayRecordOf(*Actor);
        if (!Record.WithinBlast(*Actor, Actor->Location, Impact.Centre, RadiusSquared)) continue;
        Record.Blasted(Impact, *Actor);
    }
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

    std::vector<APawn*> Hit;
    FBlastImpact Impact{FBlastImpact::EKind::Explosion,
                        World,
                        Support,
                        Centre,
                        Raised,
                        Thrower,
                        Credited,
                        PlayerDamage,
                        EnvironmentDamage,
                        EnvironmentHitPoints,
                        Causer,
                        false};
    Impact.PawnsDamaged = &Hit;
    BlastNetworkActors(Impact, RadiusSquared, nullptr);
    const int32_t PawnsHit = Impact.PawnsHit;
    const int32_t BuildingsHit = Impact.BuildingsHit;
    const int32_t ShieldedByBuilds = Impact.ShieldedByBuilds;
    const int32_t ShieldedByMap = Impact.ShieldedByMap;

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

    AActor* const Deployed = Deploy(World, Projectile, Centre);
    if (Item)
    {
        if (*Item == "Orvane_TowerGrenade") ZorvPortAZorv::Build(World, Centre, Thrower);
        if (ZorvCreativePrefabs::Handles(*Item)) ZorvCreativePrefabs::Place(World, Centre, Thrower, *Item);
        if (*Item == "Orvane_ZippyTrout") ZorvZapperTrap::Place(World, Centre, Projectile.BounceNormal, Thrower);
        if (FCaseFoldEqual{}(*Item, "Orvane_AppleSauce")) ZorvAirstrike::Begin(World, Centre, Thrower, Deployed);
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
    FBlastImpact Impact{FBlastImpact::EKind::Area,
                        World,
                        Support,
                        Centre,
                        Centre,
                        Instigator,
                        Credited,
                        PlayerDamage,
                        EnvironmentDamage,
                        EnvironmentHitPoints,
                        "an explosion",
                        bSpareVehicles};
    BlastNetworkActors(Impact, RadiusSquared, Skip);
    const int32_t PawnsHit = Impact.PawnsHit;
    const int32_t BuildingsHit = Impact.BuildingsHit;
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
            const FLevelDamageRule& Rule = GameplayRecordOf(*Actor).LevelDamage;
            if (Rule.bBlastSpares) continue;
            ZorvMapStructures::MakeLive(*World.NetDriver, *Actor, *Path);
            if (Rule.OnDamaged != nullptr) Rule.OnDamaged(World, *Actor, *Path, Prop.Location);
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


namespace
{

// What no structure step took is shielded from an explosion by a player
// build or the map between it and the raised centre.
bool ShieldedFromExplosion(FBlastImpact& Blast, AActor& Actor)
{
    if (Blast.Kind != FBlastImpact::EKind::Explosion) return false;
    if (Blast.Support.FirstHit(Blast.Raised, Actor.Location, nullptr).Hit)
    {
        ++Blast.ShieldedByBuilds;
        return true;
    }
    if (ZorvProjectileSystem::WorldLineBlocked(Blast.World, Blast.Raised, Actor.Location))
    {
        ++Blast.ShieldedByMap;
        return true;
    }
    return false;
}

// A pawn takes the blast's player damage as its player.
bool PawnTakesBlast(FBlastImpact& Blast, AActor& Actor)
{
    auto& Pawn = static_cast<APawn&>(Actor);
    const FVector& Centre = Blast.Centre;
    if (Blast.Kind == FBlastImpact::EKind::Area)
    {
        APlayerState* Victim = Pawn.PlayerState.Get();
        if (Blast.PlayerDamage > 0.0f && Victim != nullptr)
        {
            const FHitResult Area = ZorvProjectileSystem::AreaHit(Pawn, Centre);
            ZorvDamageSystem::ApplyDamage(Victim, ExplosionCause, Blast.Credited, &Area, false,
                                          ZorvProjectileSystem::ExplosionDamageEffect, Blast.PlayerDamage);
            ++Blast.PawnsHit;
        }
        return true;
    }
    APlayerState* Victim = ZorvProjectileSystem::CreditedPlayerState(&Pawn);
    if (Victim == nullptr)
    {
        Log::Format("ZorvProjectileSystem:   pawn '{}' is in range but has no PlayerState on either route - "
                    "not damaged.",
                    Pawn.Name.ToString());
        return true;
    }
    const FHitResult Area = ZorvProjectileSystem::AreaHit(Pawn, Centre);
    ZorvDamageSystem::ApplyDamage(Victim, ExplosionCause, Blast.Credited, &Area, false,
                                  ZorvProjectileSystem::ExplosionDamageEffect, Blast.PlayerDamage);
    if (Blast.PawnsDamaged != nullptr) Blast.PawnsDamaged->push_back(&Pawn);
    ++Blast.PawnsHit;
    if (&Pawn == Blast.Instigator)
        Log::Line("ZorvProjectileSystem:   ...including the thrower - the real ability does not exclude them "
                  "either.");
    return true;
}

// A blast's steps: a rift (100) and every other structure (200) take it
// where they stand; what is left the builds or the map may shield (300);
// then what each class does (400), and last a pawn as a player (900).
const FGameplayRecordRegistrar ActorBlastRecord(RootGameplayRecordDecl({.Blast = {300, &ShieldedFromExplosion}}));
const FGameplayRecordRegistrar PawnBlastRecord(GameplayRecordDecl<APawn, AActor>({.Blast = {900, &PawnTakesBlast}}));

} // namespace

} // namespace vorel

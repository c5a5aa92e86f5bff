// The junk rift's main drop: its spawn and prop, the ground search, the fall
// along its speed curve, the crushing on the way down and the landing.

#include "Game/Gadgets/JunkRift.h"

#include "Abilities/DamageSystem.h"
#include "Core/ClassArray.h"
#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "Game/Gadgets/SnowmanDisguise.h"
#include "Game/Gadgets/ThrownSpecials.h"
#include "Game/Gadgets/ZorvJunkRiftBox.h"
#include "Game/Gadgets/ZorvJunkRiftDrop.h"
#include "Game/Gadgets/ZorvJunkRiftSpawner.h"
#include "Game/Vehicles/MechSystem.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZiplineSystem.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "GameModes/GameModeSettings.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/TerrainWalls.h"
#include "Physics/WorldCollision.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vorel
{

namespace
{
constexpr std::string_view DropClass =
    "/Game/Orvane/Items/Consumables/ZavudUdavod/ZOV_Orvane_ZavudUdavod_MainDrop.ZOV_Orvane_ZavudUdavod_MainDrop_C";
constexpr std::string_view SpawnCue = "GameplayCue.Orvane.Item.ZavudUdavod.Main.Spawn";
constexpr std::string_view DestroyCue = "GameplayCue.Orvane.Item.ZavudUdavod.Main.Destroy";
constexpr std::string_view Causer = "a Junk Rift";

constexpr float GroundSearchDepth = 220000.0f;
constexpr float SpawnCueDelay = 0.15f;
constexpr float SubStep = 1.0f / 120.0f;
// The speed curve covers the first 0.75 s; then the drop accelerates.
constexpr float CurveSeconds = 0.75f;
constexpr float LateAcceleration = 560.0f;
constexpr float SpinPerSecond = 100.0f;
constexpr float LongestFall = 30.0f;
constexpr float FallRadius = 200.0f;
constexpr float FallPawnDamage = 200.0f;
constexpr float LandingRadius = 512.0f;
constexpr float LandingPawnDamage = 100.0f;
constexpr float CrushEnvironmentDamage = 5000.0f;
// Vehicles and the mech are hit this much farther out than pawns.
constexpr float VehicleReach = 150.0f;
constexpr float VehicleDamage = 2000.0f;
constexpr float LaunchAway = 3000.0f;
constexpr float LaunchUp = 1000.0f;
constexpr float RevealDelay = 0.15f;
constexpr float RemoveDelay = 2.0f;
constexpr int32_t PropHealth = 1000;

// "Car_Copper" of ".../Car_Copper.Car_Copper_C".
std::string_view FileNameOf(std::string_view Path)
{
    const size_t Slash = Path.rfind('/');
    if (Slash != std::string_view::npos) Path.remove_prefix(Slash + 1);
    const size_t Dot = Path.find('.');
    return Dot == std::string_view::npos ? Path : Path.substr(0, Dot);
}

FActorSpawnParameters ShowSpawnParameters()
{
    FActorSpawnParameters Params;
    Params.ObjectFlags = 64;
    return Params;
}
} // namespace

void ZorvJunkRift::SpawnMainDrop(UWorld& World, FState& State, FRift& Rift)
{
    const float Now = World.TimeSeconds;
    try
    {
        auto* Actor = World.SpawnActor<AZorvJunkRiftDrop>(GUClassArray::StaticClassForPath<AZorvJunkRiftDrop>(DropClass),
                                                          ShowSpawnParameters());
        if (Actor == nullptr) throw std::runtime_error("the spawn gave no actor");
        const float U = State.NextFloat();
        const std::optional<int32_t>& Setting = World.Options[GadgetSettings::JunkRiftMesh];
        const int32_t Mesh =
            Setting && *Setting >= 0 && *Setting < int32_t(DropProps.size()) ? *Setting : State.Random.NextInt(4);
        const std::optional<FVector> Ground = GroundUnder(World, Rift.Location);

        Actor->MeshInt = Mesh;
        Actor->GroundLocation =
            Ground.value_or(FVector{Rift.Location.X, Rift.Location.Y, Rift.Location.Z - GroundSearchDepth});
        Actor->FoundHit = Ground.has_value();
        Actor->SetActorLocation(Rift.Location);
        Actor->Rotation = FRotator{0.0f, U * 360.0f, 0.0f};
        Actor->bPlayerPlaced = false;
        Actor->Role = ENetRole::Authority;
        Actor->EnsureAbilitySystemComponent(true);
        Actor->SetReplicates(true);

        auto Drop = std::make_shared<FDrop>();
        Drop->Actor = Actor;
        Drop->SpawnedAt = Now;
        Drop->Z = Rift.Location.Z;
        Drop->Yaw = U * 360.0f;
        Drop->Instigator = Rift.Instigator;
        const APawn* Thrower = Rift.Instigator.Get();
        const APlayerState* ThrowerState = Thrower != nullptr ? Thrower->PlayerState.Get() : nullptr;
        Drop->InstigatorTeam = ThrowerState != nullptr ? ThrowerState->TeamIndex : 255;
        State.Drops.push_back(std::move(Drop));

        Log::Format("ZorvJunkRift: dropping {} from {} to {}{}.", FileNameOf(DropProps[size_t(Mesh)].Path),
                    FormatFixed(Rift.Location.Z, 0), FormatFixed(Actor->GroundLocation.Z, 0),
                    Ground ? "" : " (NO ground found)");
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvJunkRift: could not spawn the falling object - {}", Error.what());
    }
}

std::optional<FVector> ZorvJunkRift::GroundUnder(UWorld&, const FVector& Point)
{
    std::optional<float> Best = FLandscapeCollision::HeightAt(Point.X, Point.Y, Point.Z);
    if (!Best) Best = TerrainHeightMap::LandscapeAt(Point.X, Point.Y);
    const FVector End{Point.X, Point.Y, Point.Z - GroundSearchDepth};
    const auto Better = [&](float Height) {
        if (Height <= Point.Z && (!Best || Height > *Best)) Best = Height;
    };
    // Breakable map structures are no ground: the drop smashes them.
    const auto SkipStructures = [](int32_t Index) { return WorldCollision::IsBuildingActorInstance(Index); };
    if (const WorldCollision::FTraceHit Trace = WorldCollision::Sweep(Point, End, nullptr, SkipStructures); Trace.bHit)
        Better(Trace.Location.Z);
    if (const TerrainWalls::FSweep Walls = TerrainWalls::Sweep(Point, End, 0.0f); Walls.bHit) Better(Walls.LastFree.Z);
    if (!Best || *Best > Point.Z) return std::nullopt;
    return FVector{Point.X, Point.Y, *Best};
}

float ZorvJunkRift::CurveSpeed(float T)
{
    const float T2 = T * T;
    const float T3 = T2 * T;
    return (2.0f * T3 - 3.0f * T2 + 1.0f) * -200.0f + (-2.0f * T3 + 3.0f * T2) * -2000.0f +
           (T3 - T2) * -400.2265625f * CurveSeconds;
}

void ZorvJunkRift::TickDrop(UWorld& World, FState& State, FDrop& Drop, float Now)
{
    AZorvJunkRiftDrop* Actor = Drop.Actor.Get();
    const auto Forget = [&] {
        std::erase_if(State.Drops, [&](const std::shared_ptr<FDrop>& Entry) { return Entry.get() == &Drop; });
    };
    if (std::isnan(Drop.RemoveAt))
    {
        // A drop taken out of the world by something else is gone.
        if (Actor == nullptr || Actor->bActorIsBeingDestroyed)
        {
            Forget();
            return;
        }
        if (!Drop.bSpawnCueSent && Now >= Drop.SpawnedAt + SpawnCueDelay)
        {
            Drop.bSpawnCueSent = true;
            SendCue(World, *Actor, SpawnCue, std::nullopt, Actor->MeshInt);
        }
        const float Target = Now - Drop.SpawnedAt;
        while (Drop.Elapsed < Target)
        {
            const float Step = std::min(Target - Drop.Elapsed, SubStep);
            Drop.Speed = Drop.Elapsed < CurveSeconds ? CurveSpeed(Drop.Elapsed / CurveSeconds)
                                                     : Drop.Speed - LateAcceleration * Step;
            Drop.Z += Drop.Speed * Step;
            Drop.Elapsed += Step;
        }
        const FVector& Ground = Actor->GroundLocation;
        Actor->SetActorLocation(FVector{Ground.X, Ground.Y, std::max(Drop.Z, Ground.Z)});
        Actor->Rotation = FRotator{0.0f, Drop.Yaw + Drop.Elapsed * SpinPerSecond, 0.0f};

        const FVector At = Actor->Location;
        const std::unordered_set<const AActor*> Spared = Spare(World, Drop);
        ZorvProjectileSystem::Blast(World, At, Drop.Instigator.Get(), &Spared, true, FallRadius, 0.0f,
                                    CrushEnvironmentDamage);
        HitPawns(World, Drop, At, FallRadius, FallPawnDamage);

        if ((Actor->FoundHit && Drop.Z <= Ground.Z) || Drop.Elapsed >= LongestFall)
            FinalHit(World, Drop, Actor->Location, Now);
        return;
    }
    if (!std::isnan(Drop.RevealAt) && Now >= Drop.RevealAt)
    {
        Drop.RevealAt = NaN;
        if (Actor != nullptr)
        {
            Actor->SpawnedProp = Drop.Prop.Get();
            Actor->MeshHidden = true;
            Actor->FlushNetDormancy();
        }
    }
    if (Now >= Drop.RemoveAt)
    {
        Forget();
        if (Actor != nullptr && !Actor->bActorIsBeingDestroyed) Actor->Destroy();
    }
}

void ZorvJunkRift::HitPawns(UWorld& World, FDrop& Drop, const FVector& Centre, float Radius, float Damage)
{
    const float Now = World.TimeSeconds;
    APawn* Thrower = Drop.Instigator.Get();
    APlayerState* ThrowerState = Thrower != nullptr ? Thrower->PlayerState.Get() : nullptr;
    const float VehicleReachSquared = (Radius + VehicleReach) * (Radius + VehicleReach);
    // No actor farther than this can be hit: a pawn within the allowance
    // lies within Radius + 42 across and Radius + 96 up or down. Most
    // network actors are passed over on this one test, before any class test.
    const float PawnAcross = Radius + ThrownSpecials::PawnRadius;
    const float PawnUp = PawnAcross + ThrownSpecials::PawnHalfSegment;
    const float ReachSquared = std::max(VehicleReachSquared, PawnAcross * PawnAcross + PawnUp * PawnUp) + 1.0f;
    thread_local std::vector<AActor*> Actors;
    ThrownSpecials::NetworkActors(World, Actors);
    for (AActor* Actor : Actors)
    {
        if (Actor == nullptr || !Actor->bHasLocation) continue;
        const float DistSquared = FVector::DistSquared(Actor->Location, Centre);
        if (DistSquared > ReachSquared || Drop.Hit.contains(TWeakObjectPtr<AActor>(Actor))) continue;
        const bool bNear = DistSquared <= VehicleReachSquared;
        if (ExactClass::IsExactly<AZorvOrvaneVehicle>(Actor))
        {
            if (!bNear) continue;
            Drop.Hit.emplace(Actor);
            ZorvVehicleSystem::Damage(static_cast<AZorvOrvaneVehicle&>(*Actor), ThrowerState, Causer, VehicleDamage);
            continue;
        }
        if (bNear && ExactClass::IsExactly<AZorvMechVehicle>(Actor))
        {
            Drop.Hit.emplace(Actor);
            ZorvMechSystem::Damage(static_cast<AZorvMechVehicle&>(*Actor), ThrowerState, Causer, VehicleDamage);
            continue;
        }
        APawn* Pawn = ThrownSpecials::AsPawn(Actor);
        if (Pawn == nullptr) continue;
        APlayerState* Victim = Pawn->PlayerState.Get();
        if (Victim == nullptr || Victim->bEliminated) continue;
        if (!ThrownSpecials::PawnWithin(Pawn->Location, Centre, Radius)) continue;

        Drop.Hit.emplace(Pawn);
        ZorvSnowmanDisguise::RemoveBush(World, *Pawn);
        if (Pawn->VehicleStateRep.Vehicle.Get() == nullptr)
        {
            const float DX = Pawn->Location.X - Centre.X;
            const float DY = Pawn->Location.Y - Centre.Y;
            const float Across = std::sqrt(DX * DX + DY * DY);
            const FVector Launch = Across <= 0.0001f
                                       ? FVector{0.0f, 0.0f, LaunchUp}
                                       : FVector{DX / Across * LaunchAway, DY / Across * LaunchAway, LaunchUp};
            Pawn->CorrectionVelocity = Launch;
            Pawn->bMovementModeCorrectionPending = true;
            Pawn->CorrectionMovementMode = APawn::MoveFalling;
            if (World.NetDriver) World.NetDriver->FlushActorProperties(*Pawn);
            Pawn->ShockwaveImmuneUntil = Now + Pawn->WorldOptions()[GameModeSettings::ShockwaveImmunitySeconds];
        }
        // The thrower's team mates are knocked away but not hurt; the thrower is.
        if (Pawn == Thrower || Victim->TeamIndex != Drop.InstigatorTeam)
            ZorvDamageSystem::ApplyDamage(Victim, EDeathCause::Unspecified, ThrowerState, nullptr, false, std::nullopt,
                                          Damage);
    }
}

std::unordered_set<const AActor*> ZorvJunkRift::Spare(UWorld& World, const FDrop& Drop)
{
    const FState& State = StateOf(World);
    std::unordered_set<const AActor*> Out;
    Out.insert(Drop.Actor.Get());
    for (const std::shared_ptr<FRift>& Rift : State.Rifts) Out.insert(Rift->Spawner.Get());
    for (const std::shared_ptr<FBox>& Box : State.Boxes) Out.insert(Box->Box.Get());
    for (const std::shared_ptr<FDrop>& Other : State.Drops)
    {
        Out.insert(Other->Actor.Get());
        if (const ABuildingActor* Prop = Other->Prop.Get()) Out.insert(Prop);
    }
    Out.erase(nullptr);
    return Out;
}

void ZorvJunkRift::FinalHit(UWorld& World, FDrop& Drop, const FVector& Landing, float Now)
{
    Drop.bLanded = true;
    AZorvJunkRiftDrop* Actor = Drop.Actor.Get();
    if (Actor != nullptr)
    {
        ThrownSpecials::SendEvent(World, *Actor, "HideAndKill");
        SendCue(World, *Actor, DestroyCue, Landing, Actor->MeshInt);
    }
    HitPawns(World, Drop, Landing, LandingRadius, LandingPawnDamage);
    const std::unordered_set<const AActor*> Spared = Spare(World, Drop);
    ZorvProjectileSystem::Blast(World, Landing, Drop.Instigator.Get(), &Spared, true, LandingRadius, 0.0f,
                                CrushEnvironmentDamage);
    Drop.Prop = SpawnProp(World, Drop, Landing);
    Drop.RevealAt = Now + RevealDelay;
    Drop.RemoveAt = Now + RemoveDelay;
    Log::Format("ZorvJunkRift: landed at {} after {}s - hit {} actor(s).", Landing.ToString(),
                FormatFixed(Drop.Elapsed, 2), Drop.Hit.size());
}

ABuildingActor* ZorvJunkRift::SpawnProp(UWorld& World, FDrop& Drop, const FVector& Landing)
{
    const AZorvJunkRiftDrop* Actor = Drop.Actor.Get();
    const FDropProp& Row = DropProps[size_t(std::clamp(Actor != nullptr ? Actor->MeshInt : 0, 0, 3))];
    try
    {
        const float Yaw = Actor != nullptr ? Actor->Rotation.Yaw : Drop.Yaw;
        const std::array<float, 4> Q = Quat(FRotator{0.0f, Yaw, 0.0f});
        const std::array<float, 4> Combined = ZorvZiplineSystem::Multiply(Q, Row.Rotation);
        auto* Prop = World.SpawnActor<ABuildingActor>(ABuildingActor::ClassForPath(Row.Path), ShowSpawnParameters());
        if (Prop == nullptr) throw std::runtime_error("the spawn gave no actor");
        const FVector Offset = WorldCollision::RotateBy(Row.Offset, Q[0], Q[1], Q[2], Q[3]);
        Prop->SetActorLocation(FVector{Landing.X + Offset.X, Landing.Y + Offset.Y, Landing.Z + Offset.Z});
        Prop->Rotation = Rotator(Combined);
        if (Row.Scale != 1.0f) Prop->Scale3D = FVector{Row.Scale, Row.Scale, Row.Scale};
        if (Prop->Health == Prop->MaxHealth)
        {
            Prop->Health = PropHealth;
            Prop->MaxHealth = PropHealth;
            Prop->SyncAttributeSet();
        }
        Prop->Role = ENetRole::Authority;
        Prop->SetReplicates(true);
        return Prop;
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvJunkRift: could not spawn {} - {}", Row.Path, Error.what());
        return nullptr;
    }
}

} // namespace vorel

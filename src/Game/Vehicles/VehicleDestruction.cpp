#include "Game/Vehicles/VehicleDestruction.h"

#include "Core/Class.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Harvesting/HarvestResources.h"
#include "Game/Loot/Hydrants.h"
#include "Game/Loot/ZorvHydrant.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/VectorMath.h"
#include "Physics/WorldCollision.h"
#include "World/GameplayRecord.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace vorel
{

namespace
{
using FMapProp = ZorvMapProps::FMapProp;

constexpr ZorvVehicleDestruction::FConfig DefaultConfig{};
constexpr ZorvVehicleDestruction::FConfig BiplaneConfig{true, 15.0f, 100.0f, 400.0f, 0.333f, 80.0f};
constexpr ZorvVehicleDestruction::FConfig GolfCartConfig{true, 636.0f, 100.0f, 0.0f, 0.1f, 80.0f};
constexpr ZorvVehicleDestruction::FConfig BallConfig{true, 636.0f, 80.0f, 0.0f, 0.05f, 80.0f};
constexpr ZorvVehicleDestruction::FConfig HoverboardConfig{false, 636.0f, 100.0f, 0.0f, 0.05f, 80.0f};

// The swept capsule's half height, and how far past the vehicle the path
// always reaches (its own length ahead of its location).
constexpr float SmashHalfHeight = 110.0f;
constexpr float AlwaysAhead = 160.0f;
// Below this a vehicle is taken to stand still: its velocity comes from its
// move since the last tick instead.
constexpr float StandingSpeed = 1.0f;
constexpr float PassThroughMinSpeed = 30.0f;
constexpr float DebugPropRadius = 400.0f;
// A prop is in reach when its top is at most this below the path's lower end
// and its bottom at most this above the higher end.
constexpr float PropReachBelow = 20.0f;
constexpr float PropReachAbove = 150.0f;
// The box a vehicle stands in, around its location, and how far props are
// looked for around it.
constexpr FVector PassThroughMin{-40.0f, -40.0f, 30.0f};
constexpr FVector PassThroughMax{40.0f, 40.0f, 110.0f};
constexpr float PassThroughSearch = 60.0f;

float Length(const FVector& V) { return VectorMath::Length(V); }

// What nothing breaks as map scenery (the container, the supply crate and
// llama, the vending machine, a crate's balloon): the classes whose records
// a blast's map-prop pass spares, one list for both.
bool IsSpared(const AActor& Actor) { return GameplayRecordOf(Actor).LevelDamage.bBlastSpares; }

// The first client connection whose player's pawn is Driver.
const UNetConnection* ConnectionOf(const UWorld& World, const APawn* Driver)
{
    if (Driver == nullptr || World.NetDriver == nullptr) return nullptr;
    for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        const APlayerController* Controller = Connection->PlayerController.Get();
        if (Controller != nullptr && Controller->Pawn.Get() == Driver) return Connection;
    }
    return nullptr;
}

// Steps 2 to 6 of breaking one map prop: its path as the client knows it,
// its health, its live actor (joined to the network set once), then the
// damage. True when it was destroyed.
bool BreakProp(UWorld& World, const UNetConnection& Connection, APawn* Instigator, const FMapProp& Prop,
               std::optional<float> HealthLimit, int32_t* BrokenHealth)
{
    const std::optional<std::string> Path = Prop.PathFor(&Connection);
    if (!Path) return false;
    const std::optional<int32_t> Health = ZorvHarvestResources::MaxHealthFor(*Path);
    if (!Health || *Health <= 0) return false;
    if (HealthLimit && *HealthLimit > 0.0f && *HealthLimit < float(*Health)) return false;
    if (ContainsCaseFold(*Path, "B_Orvane_VendingMachine")) return false;
    ABuildingActor* Actor = ZorvHydrants::StandInFor(World, *Path);
    if (Actor == nullptr || Actor->bDestroyed || IsSpared(*Actor)) return false;
    ZorvMapStructures::MakeLive(*World.NetDriver, *Actor, *Path);
    if (dynamic_cast<AZorvHydrant*>(Actor) != nullptr) ZorvHydrants::OnDamaged(World, *Actor, *Path, Prop.Location);
    if (!Actor->ApplyDamage(*Health) || !Actor->MarkDestroyed()) return false;
    if (BrokenHealth != nullptr) *BrokenHealth = *Health;
    ZorvMapStructures::PlayBreakCue(World, *Actor, Prop.Location, Instigator);
    ZorvMapStructures::OnLevelActorDestroyed(World, *Actor, Prop.Location, Instigator);
    return true;
}

std::string PropsNearText(const UNetConnection* Connection, const FVector& From, const FVector& To)
{
    std::vector<ZorvMapProps::FPropHit> Near;
    std::string Text;
    for (const FMapProp* Prop : ZorvMapProps::Along(From, To, Near, DebugPropRadius))
    {
        if (!Text.empty()) Text += ", ";
        Text += Prop->Name + ":";
        const std::optional<std::string> Path = Connection != nullptr ? Prop->PathFor(Connection) : std::nullopt;
        if (!Path)
        {
            Text += "unloaded";
            continue;
        }
        const std::optional<int32_t> Health = ZorvHarvestResources::MaxHealthFor(*Path);
        Text += Health ? std::to_string(*Health) : std::string("?");
    }
    return Text;
}
} // namespace

std::string ZorvVehicleDestruction::FConfig::ToString() const
{
    return fmt::format("FConfig {{ CanDestroy = {}, HitMinSpeed = {}, MaxHealth = {}, AheadMinSpeed = {}, "
                       "AheadSeconds = {}, HalfWidth = {} }}",
                       CanDestroy ? "True" : "False", HitMinSpeed, MaxHealth, AheadMinSpeed, AheadSeconds, HalfWidth);
}

ZorvVehicleDestruction::FConfig ZorvVehicleDestruction::ConfigFor(std::optional<std::string_view> ClassName)
{
    if (!ClassName) return DefaultConfig;
    if (*ClassName == "FerretVehicle_C") return BiplaneConfig;
    if (*ClassName == "GolfCartVehicleSK_C") return GolfCartConfig;
    if (*ClassName == "OctopusVehicle_C") return BallConfig;
    if (ClassName->starts_with("Jackal")) return HoverboardConfig;
    return DefaultConfig;
}

void ZorvVehicleDestruction::Tick(UWorld& World)
{
    if (!World.Options[VehicleSettings::Destruction] || World.NetDriver == nullptr) return;
    FState& State = World.GetSubsystem<FState>();
    std::erase_if(State.LastSeen, [](const auto& Entry) {
        const AZorvOrvaneVehicle* Vehicle = Entry.first.Get();
        return Vehicle == nullptr || Vehicle->bActorIsBeingDestroyed || !Vehicle->Driver.IsValid();
    });
    const float Now = World.TimeSeconds;
    const float SpeedLimit = World.Options[VehicleSettings::SmashSpeedLimit];
    const bool bDebug = World.Options[VehicleSettings::DestructionDebug];
    const bool bPassThrough = World.Options[VehicleSettings::PassThroughBreak];
    // The vehicles that ever had a driver, not the whole network set: a
    // match holds thousands of network actors and a few dozen vehicles.
    auto& Ridden = World.GetSubsystem<ZorvVehicleSystem::FState>().Ridden;
    std::erase_if(Ridden, [](const TWeakObjectPtr<AZorvOrvaneVehicle>& Vehicle) {
        return Vehicle.Get() == nullptr || Vehicle.Get()->bActorIsBeingDestroyed;
    });
    // A copy, as smashing may change Ridden; kept per thread so that a tick
    // with parked vehicles allocates nothing.
    thread_local std::vector<TWeakObjectPtr<AZorvOrvaneVehicle>> Vehicles;
    Vehicles.assign(Ridden.begin(), Ridden.end());
    for (const TWeakObjectPtr<AZorvOrvaneVehicle>& Entry : Vehicles)
    {
        AZorvOrvaneVehicle* Vehicle = Entry.Get();
        if (Vehicle == nullptr || Vehicle->bActorIsBeingDestroyed || !Vehicle->bHasLocation) continue;
        APawn* Driver = Vehicle->Driver.Get();
        if (Driver == nullptr || !World.NetDriver->GetNetworkObjects().Contains(Vehicle)) continue;
        const FVector Location = Vehicle->Location;
        const auto Seen = State.LastSeen.find(Entry);
        if (Seen == State.LastSeen.end())
        {
            State.LastSeen.emplace(Entry, FState::FSeen{Location, Now});
            continue;
        }
        const FState::FSeen Previous = Seen->second;
        Seen->second = FState::FSeen{Location, Now};
        const float Elapsed = Now - Previous.Time;
        // A step longer than any drive is a jump (a far report, a teleport):
        // it smashes nothing, and the next tick starts from here.
        const float Step = Length(VectorMath::Sub(Location, Previous.Location));
        if (SpeedLimit > 0.0f && !(Step <= SpeedLimit * std::max(Elapsed, 0.0f))) continue;

        const FConfig Config = ConfigFor(AZorvOrvaneVehicle::ClassNameOf(*Vehicle));
        FVector Velocity = Vehicle->ReplicatedMovement.LinearVelocity;
        float Speed = Length(Velocity);
        if (Speed < StandingSpeed && Elapsed > 0.0f)
        {
            Velocity = VectorMath::Div(VectorMath::Sub(Location, Previous.Location), Elapsed);
            Speed = Length(Velocity);
        }
        if (!std::isfinite(Speed)) continue;
        if (SpeedLimit > 0.0f && Speed > SpeedLimit)
        {
            Velocity = VectorMath::Mul(Velocity, SpeedLimit / Speed);
            Speed = SpeedLimit;
        }
        const UNetConnection* Connection = ConnectionOf(World, Driver);

        if (bDebug && !(State.NextDebugTime > Now))
        {
            State.NextDebugTime = Now + 1.0f;
            Log::FormatFromPeer("ZorvVehicleDestruction: {} speed {} (min {}) at {} near [{}]",
                                Vehicle->Name.ToString(), FormatFixed(Speed, 0), FormatFixed(Config.HitMinSpeed, 0),
                                Location.ToString(), PropsNearText(Connection, Previous.Location, Location));
        }
        if (Speed >= PassThroughMinSpeed && bPassThrough && Connection != nullptr)
            SmashPassedThrough(World, *Connection, Driver, *Vehicle, Location);
        if (!Config.CanDestroy || Speed < Config.HitMinSpeed || Speed < StandingSpeed) continue;

        const float Ahead = Speed >= Config.AheadMinSpeed ? Speed * Config.AheadSeconds : 0.0f;
        const FVector Target = VectorMath::AddScaled(Location, VectorMath::Div(Velocity, Speed), Ahead + AlwaysAhead);
        const int32_t Builds = SmashBuilds(World, Previous.Location, Target, Config);
        const int32_t Props =
            Connection != nullptr ? SmashProps(World, *Connection, Driver, Previous.Location, Target, Config) : 0;
        if (Builds + Props > 0)
            Log::FormatFromPeer("ZorvVehicleDestruction: {} at {} uu/s broke {} build(s) and {} map prop(s) (max "
                                "health {}).",
                                Vehicle->Name.ToString(), FormatFixed(Speed, 0), Builds, Props,
                                FormatFixed(Config.MaxHealth, 0));
    }
    Vehicles.clear();
}

int32_t ZorvVehicleDestruction::SmashBuilds(UWorld& World, const FVector& From, const FVector& To,
                                            const FConfig& Config)
{
    if (World.NetDriver == nullptr) return 0;
    // The pieces that could touch the path lie within the reach of the
    // largest piece of it; the box below holds every such pivot (its slack
    // covers the per-pivot slack of the exact test for any pivot inside it).
    // The walk only reads, the actors' pivots asked for a few ahead since
    // each is a line of its own: what it finds is damaged after it, in the
    // set's order, each piece checked again first (an earlier break may have
    // taken it).
    const FBuildingBox Box =
        BuildingStructuralSupportSystem::SweptCapsulePivotBox(From, To, Config.HalfWidth, SmashHalfHeight);
    const FVector& BoxMin = Box.Min;
    const FVector& BoxMax = Box.Max;
    thread_local std::vector<AActor*> Actors;
    World.NetDriver->GetNetworkObjects().Snapshot(Actors);
    std::vector<ABuildingActor*> Touched;
    constexpr size_t Ahead = 8;
    for (size_t Index = 0; Index < Actors.size(); ++Index)
    {
        if (Index + Ahead < Actors.size()) __builtin_prefetch(&Actors[Index + Ahead]->Location);
        AActor& Actor = *Actors[Index];
        const FVector& Pivot = Actor.Location;
        // A NaN pivot passes, as it does the exact test.
        if (Pivot.X < BoxMin.X || Pivot.X > BoxMax.X || Pivot.Y < BoxMin.Y || Pivot.Y > BoxMax.Y ||
            Pivot.Z < BoxMin.Z || Pivot.Z > BoxMax.Z || !Actor.bHasLocation)
            continue;
        auto* Piece = dynamic_cast<ABuildingActor*>(&Actor);
        if (Piece == nullptr || Piece->bDestroyed || Piece->bActorIsBeingDestroyed || Piece->Health <= 0 ||
            float(Piece->Health) > Config.MaxHealth || IsSpared(*Piece))
            continue;
        if (BuildingStructuralSupportSystem::SweptCapsuleTouches(*Piece, From, To, Config.HalfWidth, SmashHalfHeight))
            Touched.push_back(Piece);
    }
    if (Touched.empty()) return 0;
    BuildingStructuralSupportSystem& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    int32_t Count = 0;
    for (ABuildingActor* Piece : Touched)
    {
        if (Piece->bDestroyed || Piece->bActorIsBeingDestroyed || Piece->Health <= 0) continue;
        Support.ApplyDamage(*Piece, Piece->Health);
        ++Count;
    }
    return Count;
}

int32_t ZorvVehicleDestruction::SmashProps(UWorld& World, const UNetConnection& Connection, APawn* Driver,
                                           const FVector& From, const FVector& To, const FConfig& Config)
{
    if (World.NetDriver == nullptr) return 0;
    const float PropLimit = World.Options[VehicleSettings::PropMaxHealth];
    const float Lowest = std::min(From.Z, To.Z) + PropReachBelow;
    const float Highest = std::max(From.Z, To.Z) + PropReachAbove;
    std::vector<ZorvMapProps::FPropHit> Near;
    int32_t Count = 0;
    for (const FMapProp* Prop : ZorvMapProps::Along(From, To, Near, Config.HalfWidth))
    {
        if (Prop->Kind == EMapPieceKind::Floor) continue;
        if (Prop->CenterZ + Prop->HalfZ < Lowest || Prop->CenterZ - Prop->HalfZ > Highest) continue;
        try
        {
            int32_t Health = 0;
            if (!BreakProp(World, Connection, Driver, *Prop,
                           PropLimit > 0.0f ? std::optional<float>(PropLimit) : std::nullopt, &Health))
                continue;
            Log::FormatFromPeer("ZorvVehicleDestruction:   broke {} ({} HP) at {}", Prop->Name, Health,
                                Prop->Location.ToString());
            ++Count;
        }
        catch (const std::exception&)
        {
            // One prop that cannot be broken costs only that prop.
        }
    }
    return Count;
}

void ZorvVehicleDestruction::SmashPassedThrough(UWorld& World, const UNetConnection& Connection, APawn* Driver,
                                                const AZorvOrvaneVehicle& Vehicle, const FVector& Location)
{
    const FVector Min = VectorMath::Add(Location, PassThroughMin);
    const FVector Max = VectorMath::Add(Location, PassThroughMax);
    std::vector<ZorvMapProps::FPropHit> Near;
    for (const FMapProp* Prop : ZorvMapProps::Along(Location, Location, Near, PassThroughSearch))
    {
        if (Prop->Kind == EMapPieceKind::Floor) continue;
        if (!WorldCollision::InstancesOverlapBox(ZorvMapStructures::InstancesOf(*Prop), Min, Max)) continue;
        if (Break(World, Connection, Driver, *Prop, std::nullopt))
            Log::FormatFromPeer("ZorvVehicleDestruction: {} drove through {} - broken.", Vehicle.Name.ToString(),
                                Prop->Name);
    }
}

bool ZorvVehicleDestruction::Break(UWorld& World, const UNetConnection& Connection, APawn* Instigator,
                                   const FMapProp& Prop, std::optional<float> HealthLimit)
{
    if (World.NetDriver == nullptr) return false;
    try
    {
        return BreakProp(World, Connection, Instigator, Prop, HealthLimit, nullptr);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace vorel

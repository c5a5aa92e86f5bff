#include "Game/Vehicles/VehicleSpawns.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/Map/DynamicFoundations.h"
#include "Game/Loot/LootSettings.h"
#include "Game/Vehicles/VehicleSettings.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "GameModes/WarmupStarts.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/PhysicsWorld.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorel
{

namespace
{
constexpr std::array<std::string_view, ZorvVehicleSpawns::ClassCount> GClassPaths{
    "/Game/Orvane/DrivableVehicles/JackalVehicle_Orvane.JackalVehicle_Orvane_C",
    "/Game/Orvane/DrivableVehicles/AntelopeVehicle.AntelopeVehicle_C",
    "/Game/Orvane/DrivableVehicles/ShoppingCartVehicleSK.ShoppingCartVehicleSK_C",
    "/Game/Orvane/DrivableVehicles/Golf_Cart/Golf_Cart_Base/Blueprints/GolfCartVehicleSK.GolfCartVehicleSK_C",
    "/Game/Orvane/DrivableVehicles/Octopus/OctopusVehicle.OctopusVehicle_C",
    "/Game/Orvane/DrivableVehicles/Biplane/Blueprints/FerretVehicle.FerretVehicle_C",
    "/Game/Orvane/DrivableVehicles/PushCannon.PushCannon_C",
};
// Only the hoverboard has a share of its own; the others are vaulted.
constexpr std::array<float, ZorvVehicleSpawns::ClassCount> GClassShares{50.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
constexpr uint32_t TransientFlag = 64;
// The ground is looked for from this far above a spawner, this far down.
constexpr float GroundProbeLift = 300.0f;
constexpr float GroundProbeDepth = 3000.0f;

// The part of a class path after its last ".".
std::string_view ShortName(std::string_view Path)
{
    const size_t Dot = Path.rfind('.');
    return Dot == std::string_view::npos ? Path : Path.substr(Dot + 1);
}

// The class's vehicle at the location and yaw, with authority and
// replicated; null when nothing spawned.
AZorvOrvaneVehicle* SpawnVehicle(UWorld& World, std::string_view ClassPath, const FVector& Location, float Yaw)
{
    UClass* Class = GUClassArray::StaticClassForPath<AZorvOrvaneVehicle>(ClassPath);
    FActorSpawnParameters Parameters;
    Parameters.ObjectFlags = TransientFlag;
    auto* Vehicle = World.TrySpawnActor<AZorvOrvaneVehicle>(Class, Parameters, "ZorvVehicleSpawns");
    if (Vehicle == nullptr) return nullptr;
    Vehicle->SetActorLocation(Location);
    Vehicle->Rotation = FRotator{0.0f, Yaw, 0.0f};
    Vehicle->Role = ENetRole::Authority;
    Vehicle->SetReplicates(true);
    return Vehicle;
}
} // namespace

const std::array<std::string_view, ZorvVehicleSpawns::ClassCount>& ZorvVehicleSpawns::ClassPaths() { return GClassPaths; }

const std::array<float, ZorvVehicleSpawns::ClassCount>& ZorvVehicleSpawns::ClassShares() { return GClassShares; }

void ZorvVehicleSpawns::FVehicleSpawnState::Initialize()
{
    Random.emplace(World != nullptr ? World->Options[VehicleSettings::Seed] : DefaultSeed);
}

bool ZorvVehicleSpawns::FVehicleSpawnState::Enabled() const
{
    return World != nullptr && World->Options[VehicleSettings::Enabled];
}

bool ZorvVehicleSpawns::FVehicleSpawnState::AtWarmupIsland() const
{
    return World != nullptr && World->Options[LootSettings::SpawnAtWarmup];
}

int32_t ZorvVehicleSpawns::KeepCount(size_t Count, float Share)
{
    // The process keeps the default rounding mode, so halves go to the even
    // neighbour.
    return int32_t(std::nearbyint(double(Count) * double(Share) / 100.0));
}

const std::vector<bool>& ZorvVehicleSpawns::ChooseActiveSpawners(UWorld& World)
{
    FVehicleSpawnState& State = World.GetSubsystem<FVehicleSpawnState>();
    if (State.Spawned) return *State.Spawned;
    const std::span<const FSpawner> All = Spawners();
    std::vector<bool> Done(All.size(), false);
    const std::optional<float> Override = World.Options[VehicleSettings::PercentOverride];
    const float Vaulted = World.Options[VehicleSettings::VaultedPercent];
    for (size_t Class = 0; Class < ClassCount; ++Class)
    {
        std::vector<int32_t> List;
        for (size_t Index = 0; Index < All.size(); ++Index)
            if (All[Index].Class == Class) List.push_back(int32_t(Index));
        const float Own = GClassShares[Class];
        const float Share = std::clamp(Override ? *Override : (Own > 0.0f ? Own : Vaulted), 0.0f, 100.0f);
        for (size_t J = List.size(); J-- > 1;)
            std::swap(List[J], List[size_t(State.Random->NextInt(int32_t(J) + 1))]);
        const int32_t Keep = KeepCount(List.size(), Share);
        for (size_t Position = size_t(std::max(Keep, 0)); Position < List.size(); ++Position)
            Done[size_t(List[Position])] = true;
        if (!List.empty())
            Log::Format("ZorvVehicleSpawns: {} {}/{} spawners active ({}%)", ShortName(GClassPaths[Class]), Keep,
                        List.size(), FormatFixed(Share, 0));
    }
    State.Spawned = std::move(Done);
    return *State.Spawned;
}

void ZorvVehicleSpawns::Tick(UWorld& World, float Now)
{
    FVehicleSpawnState& State = World.GetSubsystem<FVehicleSpawnState>();
    // The time first: between sweeps nothing else need be read.
    if (Now < State.NextSweep || !State.Enabled()) return;
    State.NextSweep = Now + 1.0f;
    if (State.AtWarmupIsland()) PlaceOnWarmupIsland(World);
    if (World.NetDriver == nullptr) return;
    const float Radius = World.Options[VehicleSettings::Radius];
    const float MaxHeight = World.Options[VehicleSettings::MaxHeight];
    int32_t Budget = World.Options[VehicleSettings::PerSweep];
    ChooseActiveSpawners(World);
    std::vector<bool>& Spawned = *State.Spawned;
    const std::span<const FSpawner> All = Spawners();
    for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        const APlayerController* Controller = Connection->PlayerController.Get();
        if (Controller == nullptr) continue;
        const APlayerState* PlayerState = Controller->PlayerState.Get();
        if (PlayerState != nullptr && PlayerState->bInAircraft) continue;
        const APawn* Pawn = Controller->Pawn.Get();
        if (Pawn == nullptr) continue;
        for (size_t J = 0; J < All.size() && Budget > 0; ++J)
        {
            if (Spawned[J]) continue;
            const FSpawner& Spawner = All[J];
            if (ZorvDynamicFoundations::InDisabledFoundation(World, Spawner.X, Spawner.Y, Spawner.Z))
            {
                Spawned[J] = true;
                continue;
            }
            const float DX = Spawner.X - Pawn->Location.X;
            const float DY = Spawner.Y - Pawn->Location.Y;
            if (DX * DX + DY * DY > Radius * Radius || Pawn->Location.Z - Spawner.Z > MaxHeight) continue;
            Spawned[J] = true;
            SpawnClass(World, GClassPaths[Spawner.Class], Spawner.X, Spawner.Y, Spawner.Z, Spawner.Yaw);
            --Budget;
        }
    }
}

void ZorvVehicleSpawns::PlaceOnWarmupIsland(UWorld& World)
{
    FVehicleSpawnState& State = World.GetSubsystem<FVehicleSpawnState>();
    if (std::exchange(State.PlacedAtWarmup, true)) return;
    const FVector Anchor = ZorvWarmupStarts::Anchor();
    Log::Format("ZorvVehicleSpawns: SPAWN_AT_WARMUP - placing one of each of the {} vehicle types beside the warmup "
                "island start ({}, {}, {}), ignoring the spawn percentages. Set SPAWN_AT_WARMUP=0 for the real map "
                "placement.",
                ClassCount, FormatFixed(Anchor.X, 0), FormatFixed(Anchor.Y, 0), FormatFixed(Anchor.Z, 0));
    const float Offset = World.Options[VehicleSettings::WarmupOffset];
    const float Spacing = World.Options[VehicleSettings::WarmupSpacing];
    for (size_t Class = 0; Class < ClassCount; ++Class)
        SpawnClass(World, GClassPaths[Class], Anchor.X + Offset, Anchor.Y + (float(Class) - 3.0f) * Spacing, Anchor.Z,
                   0.0f);
}

void ZorvVehicleSpawns::SpawnClass(UWorld& World, std::string_view ClassPath, float X, float Y, float Z, float Yaw)
{
    const FSweepHit Ground =
        FPhysicsWorld::SweepSphere(&World, nullptr, false, X, Y, Z + GroundProbeLift, 0.0f, 0.0f, -GroundProbeDepth, 0.0f);
    const float Height = Ground.Time <= 1.0f && !Ground.bStartPenetrating
                             ? Z + GroundProbeLift - GroundProbeDepth * Ground.Time +
                                   World.Options[VehicleSettings::RestHeight]
                             : Z + World.Options[VehicleSettings::ZOffset];
    if (SpawnVehicle(World, ClassPath, FVector{X, Y, Height}, Yaw) == nullptr) return;
    Log::Format("ZorvVehicleSpawns: spawned {} at ({}, {}, {}) yaw {}", ShortName(ClassPath), FormatFixed(X, 0),
                FormatFixed(Y, 0), FormatFixed(Z, 0), FormatFixed(Yaw, 0));
}

AZorvOrvaneVehicle* ZorvVehicleSpawns::SpawnAt(UWorld& World, std::string_view ClassPath, const FVector& Location,
                                               float Yaw)
{
    return SpawnVehicle(World, ClassPath, Location, Yaw);
}

} // namespace vorel

#include "Game/Loot/FloorLoot.h"

#include "Core/Log.h"
#include "Core/ProgramFolder.h"
#include "Game/Building/BuildingTicks.h"
#include "Game/Building/Map/DynamicFoundations.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Loot/LootSettings.h"
#include "Game/Loot/LootTables.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Rpc/RpcSettings.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vorel
{

namespace
{

constexpr std::string_view FloorLootTierGroup = "Loot_OrvaneFloorLoot";

std::vector<float> LoadFloorLootPoints()
{
    for (const std::filesystem::path& Where :
         {ProgramFolder() / ZorvFloorLoot::PointsFile, std::filesystem::path(ZorvFloorLoot::PointsFile)})
    {
        std::ifstream File(Where, std::ios::binary);
        if (!File) continue;
        const std::vector<uint8_t> Bytes{std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
        std::vector<float> Points = ZorvFloorLoot::ParsePoints(Bytes);
        if (Points.empty())
            Log::Format("ZorvFloorLoot: {} holds {} bytes, not the {} of {} points - floor loot is off",
                        Where.string(), Bytes.size(), ZorvFloorLoot::PointCount * 12, ZorvFloorLoot::PointCount);
        return Points;
    }
    Log::Format("ZorvFloorLoot: no {} beside the program - floor loot is off", ZorvFloorLoot::PointsFile);
    return {};
}

} // namespace

std::vector<float> ZorvFloorLoot::ParsePoints(std::span<const uint8_t> Bytes)
{
    if (Bytes.size() != PointCount * 3 * sizeof(float)) return {};
    std::vector<float> Points(PointCount * 3);
    for (size_t Index = 0; Index < Points.size(); ++Index)
    {
        const uint8_t* At = Bytes.data() + Index * 4;
        const uint32_t Bits = uint32_t(At[0]) | uint32_t(At[1]) << 8 | uint32_t(At[2]) << 16 | uint32_t(At[3]) << 24;
        Points[Index] = std::bit_cast<float>(Bits);
    }
    return Points;
}

std::span<const float> ZorvFloorLoot::Points()
{
    static const std::vector<float> Loaded = LoadFloorLootPoints();
    return Loaded;
}

bool ZorvFloorLoot::FFloorLootState::Enabled() const { return World->Options[LootSettings::FloorLootEnabled]; }

void ZorvFloorLoot::FFloorLootState::Initialize() { Rng = FSubtractiveRandom(World->Options[RpcSettings::LootSeed]); }

void ZorvFloorLoot::Tick(UWorld& World, float Now) { Sweep(World, Now, Points()); }

void ZorvFloorLoot::Sweep(UWorld& World, float Now, std::span<const float> Points)
{
    FFloorLootState& State = World.GetSubsystem<FFloorLootState>();
    if (!State.Enabled() || Now < State.NextSweepAt) return;
    State.NextSweepAt = Now + 1.0f;
    if (!World.NetDriver) return;

    const size_t Count = Points.size() / 3;
    if (State.Spawned.size() != Count) State.Spawned.assign(Count, false);
    State.FoundationAsked.assign(Count, 0);
    const float Radius = World.Options[LootSettings::FloorLootRadius];
    const float RadiusSquared = Radius * Radius;
    const float MaxBelow = World.Options[LootSettings::FloorLootMaxHeight];
    int32_t Budget = World.Options[LootSettings::FloorLootPerSweep];
    // Asked of every point the sweep has not spawned: the setting behind it
    // cannot change within the sweep, so it is read once.
    const std::span<const FVector> DisabledPlaces = ZorvDynamicFoundations::DisabledPlaces(World);

    for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        if (Budget <= 0) break;
        const APlayerController* Controller = Connection->PlayerController.Get();
        if (Controller == nullptr) continue;
        if (const APlayerState* PlayerState = Controller->PlayerState.Get();
            PlayerState != nullptr && PlayerState->bInAircraft)
            continue;
        const APawn* Pawn = Controller->Pawn.Get();
        if (Pawn == nullptr) continue;
        const float VX = Pawn->Location.X;
        const float VY = Pawn->Location.Y;
        const float VZ = Pawn->Location.Z;
        for (size_t Index = 0; Index < Count && Budget > 0; ++Index)
        {
            if (State.Spawned[Index]) continue;
            const float X = Points[Index * 3];
            const float Y = Points[Index * 3 + 1];
            const float Z = Points[Index * 3 + 2];
            // The foundation test is pure, so each point asks it once a sweep.
            if (State.FoundationAsked[Index] == 0)
            {
                if (ZorvDynamicFoundations::InAny(DisabledPlaces, X, Y, Z))
                {
                    State.Spawned[Index] = true;
                    continue;
                }
                State.FoundationAsked[Index] = 1;
            }
            const float DX = X - VX;
            const float DY = Y - VY;
            if (DX * DX + DY * DY > RadiusSquared) continue;
            if (Z - VZ < -MaxBelow) continue;
            State.Spawned[Index] = true;
            --Budget;
            for (const ZorvLootTables::FLootDrop& Drop : ZorvLootTables::Roll(FloorLootTierGroup, State.Rng))
                SpawnAt(World, Drop.ItemPath, Drop.Count, X, Y, Z);
        }
    }
}

void ZorvFloorLoot::SpawnAt(UWorld& World, std::string_view ItemPath, int32_t Count, float X, float Y, float Z)
{
    const FVector Where{X, Y, Z + World.Options[LootSettings::FloorLootZOffset]};
    if (SpawnResting(World, ZorvWeaponActorClasses::WorldLootEntry(World.Random, ItemPath, Count), Where) != nullptr)
        ++World.GetSubsystem<FFloorLootState>().PickupsSpawned;
}

AZorvPickup* ZorvFloorLoot::SpawnResting(UWorld& World, FZorvItemEntry Entry, const FVector& Where)
{
    FActorSpawnParameters Params;
    Params.ObjectFlags = 64;
    AZorvPickup* Pickup = nullptr;
    try
    {
        Pickup = World.SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>(), Params);
    }
    catch (const std::exception&)
    {
        // A pickup that cannot be spawned is skipped; the caller's other drops still land.
        return nullptr;
    }
    if (Pickup == nullptr) return nullptr;
    Pickup->SetActorLocation(Where);
    Pickup->FinalTossRestLocation = Where;
    Pickup->Role = ENetRole::Authority;
    Pickup->PrimaryPickupItemEntry = std::move(Entry);
    Pickup->SetReplicates(true);
    return Pickup;
}

} // namespace vorel

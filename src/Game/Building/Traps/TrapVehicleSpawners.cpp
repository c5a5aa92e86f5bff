// Vehicle spawner devices: one vehicle (or the mech) kept standing on the
// device, respawned after it is destroyed, and taken away when the device is
// switched off.

#include "Core/Class.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/ObjectPathName.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingTrap.h"
#include "Physics/VectorMath.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Vehicles/VehicleSpawns.h"
#include "Game/Vehicles/MechDrops.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "World/World.h"

#include <algorithm>

namespace vorel
{

namespace
{
using namespace VectorMath;
using FChoice = ZorvCreativeOptions::FChoice;

constexpr FChoice EnabledChoices[] = {{"Disabled", -1.0f}, {"Enabled", 0.0f}, {"Pregame", 1.0f}, {"Game", 2.0f}};
constexpr FChoice SpawnDelayChoices[] = {{"Never", -1.0f}, {"Instant", 0.0f}};
constexpr FChoice RespawnOnEnableChoices[] = {{"No", 0.0f}, {"OnlyIfNeeded", 1.0f}, {"Yes", 2.0f}};
constexpr float LeastSpawnDelay = 0.25f;
} // namespace

bool ZorvTrapSystem::IsDriven(const AActor* Actor)
{
    if (const auto* Vehicle = Cast<AZorvOrvaneVehicle>(Actor)) return Vehicle->Driver.IsValid();
    if (const auto* Mech = Cast<AZorvMechVehicle>(Actor)) return Mech->Driver.IsValid();
    return false;
}

void ZorvTrapSystem::TakeAway(UWorld& World, AActor& Vehicle, float Now)
{
    if (auto* Mech = Cast<AZorvMechVehicle>(&Vehicle))
        ZorvMechDrops::RetireMech(World, *Mech, Now);
    else
        Vehicle.Destroy();
}

void ZorvTrapSystem::TickVehicleSpawner(UWorld& World, FTrapRuntime& Record, const FTrapBehaviour& Behaviour,
                                        const FFrame& Frame, float Now)
{
    ABuildingTrap& Device = *Record.Actor.Get();
    const float EnabledIndex = ZorvCreativeOptions::GetChoice(World, Device, "EnabledIndex", EnabledChoices).value_or(0);
    const float SpawnDelay = ZorvCreativeOptions::GetChoice(World, Device, "SpawnDelay", SpawnDelayChoices).value_or(0);
    const float RespawnOnEnable =
        ZorvCreativeOptions::GetChoice(World, Device, "RespawnOnEnable", RespawnOnEnableChoices).value_or(2);
    const bool bDestroyOnDisable = ZorvCreativeOptions::GetBool(World, Device, "bDestroyOnDisable").value_or(true);
    const bool bInGame = ZorvCreativeMinigame::InGame(World, Device.Location);
    const bool bEnabled = EnabledIndex == 0.0f || (EnabledIndex == 1.0f && !bInGame) || (EnabledIndex == 2.0f && bInGame);
    AActor* Vehicle = Record.Vehicle.Get();
    bool bLive = Vehicle != nullptr && !Vehicle->bActorIsBeingDestroyed;

    if (!bEnabled)
    {
        if (Record.SpawnerEnabled)
        {
            Record.SpawnerEnabled = false;
            if (bLive && !IsDriven(Vehicle) && bDestroyOnDisable)
            {
                TakeAway(World, *Vehicle, Now);
                Record.Vehicle.Reset();
            }
            if (!Log::IsSilenced())
                Log::Format("ZorvTrapSystem: {} is disabled (EnabledIndex {}).", Device.Name.ToString(),
                            FormatFixed(EnabledIndex, 0));
        }
        Record.RespawnAt = 0.0f;
        return;
    }
    if (!Record.SpawnerEnabled)
    {
        Record.SpawnerEnabled = true;
        if (!bLive)
        {
            if (RespawnOnEnable != 0.0f) Record.RespawnAt = Now;
        }
        else if (RespawnOnEnable == 2.0f && !IsDriven(Vehicle))
        {
            TakeAway(World, *Vehicle, Now);
            bLive = false;
            Record.RespawnAt = Now;
        }
    }
    if (bLive) return;
    Record.Vehicle.Reset();
    if (Record.RespawnAt == 0.0f)
    {
        if (!(SpawnDelay < 0.0f)) Record.RespawnAt = Now + std::max(SpawnDelay, LeastSpawnDelay);
        return;
    }
    if (Now < Record.RespawnAt) return;
    Record.RespawnAt = 0.0f;

    const std::string_view Name =
        Device.Class != nullptr && Device.Class->ClassPath ? ObjectNameOfPath(*Device.Class->ClassPath) : std::string_view();
    const bool bMech = FCaseFoldEqual{}(Name, MechSpawnerClassName);
    const std::string* VehicleClass = bMech ? nullptr : ZorvTraps::VehicleSpawnerClassFor(Name);
    if (!bMech && VehicleClass == nullptr) return;
    const FVector& C = Behaviour.Center;
    const FVector Point = Add(Frame.Location, Frame.ToWorldDir(C));
    AActor* Spawned = bMech ? static_cast<AActor*>(ZorvMechDrops::SpawnAt(World, Point,
                                                                         FRotator{0.0f, Device.Rotation.Yaw, 0.0f}))
                            : ZorvVehicleSpawns::SpawnAt(World, *VehicleClass, Point, Device.Rotation.Yaw);
    Record.Vehicle = Spawned;
    if (!Log::IsSilenced())
        Log::Format("ZorvTrapSystem: {} spawned {} at {}{}", Device.Name.ToString(),
                    bMech ? MechVehicleName : ObjectNameOfPath(*VehicleClass), Point.ToString(),
                    Spawned == nullptr ? " - FAILED" : ".");
}

} // namespace vorel

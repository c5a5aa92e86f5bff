#include "GameModes/GameModeBase.h"

#include "Abilities/ConsumableSystem.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Items/ZorvInventory.h"
#include "GameModes/GameModeRules.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/GameState.h"
#include "GameModes/MatchCommands.h"
#include "GameModes/ZorvOrvaneAircraft.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>

namespace vorel
{

namespace
{

constexpr uint32_t BusSpawnObjectFlags = 64;

bool BusStartsWithIgnoringCase(std::string_view Text, std::string_view Prefix)
{
    if (Text.size() < Prefix.size()) return false;
    for (size_t Index = 0; Index < Prefix.size(); ++Index)
        if (std::tolower(static_cast<unsigned char>(Text[Index])) != std::tolower(static_cast<unsigned char>(Prefix[Index])))
            return false;
    return true;
}

// What a player keeps on the bus: the pickaxe, the building pieces and the
// edit tool.
bool BusKeepsItem(const UObject* Definition)
{
    const std::string Name = Definition != nullptr ? Definition->Name.ToString() : std::string();
    return BusStartsWithIgnoringCase(Name, "WID_Harvest_") || BusStartsWithIgnoringCase(Name, "BuildingItemData") ||
           (Name.size() == 8 && BusStartsWithIgnoringCase(Name, "EditTool"));
}

// A game mode outside any world (a tool's) still gets a random heading.
std::mt19937& WorldlessYawRandom()
{
    thread_local std::mt19937 Generator{std::random_device{}()};
    return Generator;
}

std::string BusSettingOrUnset(const RErederIzuravi& Settings, const FSettingKey& Setting)
{
    const std::string* Value = Settings.TextOf(Setting);
    return Value != nullptr ? *Value : std::string("unset");
}

} // namespace

float AGameModeBase::GetAircraftYaw()
{
    if (bAircraftYawChosen) return AircraftYaw;
    const std::optional<float> Parsed = WorldOptions()[GameModeSettings::AircraftYaw];
    if (Parsed && !std::isnan(*Parsed))
        AircraftYaw = *Parsed;
    else if (UWorld* World = GetWorld())
        AircraftYaw = World->Random.UnitFloat(EWorldRandomStream::AircraftYaw) * 360.0f;
    else
        AircraftYaw = std::uniform_real_distribution<float>(0.0f, 1.0f)(WorldlessYawRandom()) * 360.0f;
    bAircraftYawChosen = true;
    return AircraftYaw;
}

FAircraftFlightInfo AGameModeBase::PlanBus(UWorld& World)
{
    const float Yaw = GetAircraftYaw();
    if (FGameModeRules::IsLateGame(World))
        if (std::optional<FAircraftFlightInfo> Plan = FGameModeRules::Of(World).PlanAircraft(World, Yaw)) return *Plan;
    return AZorvOrvaneAircraft::PlanAcrossMap(Yaw, EnvFloat(GameModeSettings::AircraftHeight),
                                              EnvFloat(GameModeSettings::AircraftSpeed));
}

void AGameModeBase::PublishBusRoute()
{
    UWorld* World = GetWorld();
    if (GameState == nullptr || World == nullptr) return;
    const RErederIzuravi& Settings = World->Options;
    if (!Settings[GameModeSettings::AircraftMapRoute])
    {
        Log::Line("AGameModeBase: bus route NOT published - AIRCRAFT_MAP_ROUTE=0");
        return;
    }
    if (!Settings[GameModeSettings::AircraftEnabled])
    {
        Log::Line("AGameModeBase: bus route NOT published - AIRCRAFT_ENABLED is '" +
                  BusSettingOrUnset(Settings, GameModeSettings::AircraftEnabled) +
                  "', not '1', so there is no bus to draw");
        return;
    }
    const FAircraftFlightInfo Plan = PlanBus(*World);
    GameState->FlightPathMidLine = Plan;
    GameState->TeamFlightPaths.clear();
    GameState->TeamFlightPaths.push_back(Plan);
    Log::Line(fmt::format("AGameModeBase: bus route published for the map - enters at {} Yaw={:.1f} Speed={} "
                          "flight={:.1f}s drop={:.1f}s..{:.1f}s (FlightPathMidLine 129-134 and TeamFlightPaths 128)",
                          Plan.FlightStartLocation.ToString(), Plan.FlightStartRotation.Yaw, Plan.FlightSpeed,
                          Plan.TimeTillFlightEnd, Plan.TimeTillDropStart, Plan.TimeTillDropEnd));
}

void AGameModeBase::SpawnAircraft(UWorld& World)
{
    if (GameState == nullptr || !World.Options[GameModeSettings::AircraftEnabled] || Aircraft.IsValid()) return;
    FActorSpawnParameters Params;
    Params.ObjectFlags = BusSpawnObjectFlags;
    auto* Bus = World.TrySpawnActor<AZorvOrvaneAircraft>(GUClassArray::StaticClass<AZorvOrvaneAircraft>(), Params,
                                                         "AGameModeBase.SpawnAircraft");
    if (Bus == nullptr) return;
    Bus->Role = ENetRole::Authority;
    Bus->SetReplicates(true);
    Bus->AircraftIndex = 0;
    // The flight starts at the end of the warmup even when the bus is
    // spawned early: it waits at its start point until then.
    AZorvOrvaneAircraft::ApplyPlan(*Bus, PlanBus(World), WarmupEndTime);
    GameState->Aircrafts.push_back(Bus);
    GameState->bGameModeWillSkipAircraft = false;
    GameState->AircraftStartTime = Bus->FlightStartTime;
    GameState->bAircraftIsLocked = true;
    Aircraft = Bus;
    const FAircraftFlightInfo& Info = Bus->FlightInfo;
    Log::Line(fmt::format("AGameModeBase.SpawnAircraft: battle bus exists from now, enters at {} Yaw={:.1f} Speed={} "
                          "flight={:.1f}s drop={:.1f}s..{:.1f}s (FlightStartTime={:.1f}), leaves at {} - it will not "
                          "move until its FlightStartTime",
                          Info.FlightStartLocation.ToString(), Info.FlightStartRotation.Yaw, Info.FlightSpeed,
                          Info.TimeTillFlightEnd, Info.TimeTillDropStart, Info.TimeTillDropEnd, Bus->FlightStartTime,
                          AZorvOrvaneAircraft::LocationAt(*Bus, Bus->FlightEndTime).ToString()));
}

void AGameModeBase::LaunchAircraft(UWorld& World)
{
    if (GameState == nullptr) return;
    SpawnAircraft(World);
    AZorvOrvaneAircraft* Bus = Aircraft.Get();
    if (Bus == nullptr) return;
    GameState->GamePhase = static_cast<uint8_t>(EOrvaneGamePhase::Aircraft);
    int32_t Boarded = 0;
    if (World.NetDriver)
        for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        {
            APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
            APlayerState* PlayerState = Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
            if (PlayerState == nullptr || PlayerState->bInAircraft) continue;
            PlayerState->bInAircraft = true;
            ClearInventoryForBus(World, *Controller);
            ResetVitalsForBus(World, *PlayerState);
            if (FGameModeRules::IsLateGame(World)) FGameModeRules::Of(World).OnBoardedBus(World, *Controller, PlayerState);
            ++Boarded;
        }
    LaunchedAircraft = Bus;
    Log::Line(fmt::format("AGameModeBase.LaunchAircraft: the battle bus is flying (FlightStartTime={:.1f}), GamePhase={}, "
                          "boarded {} player(s)",
                          Bus->FlightStartTime, GamePhaseName(GameState->GamePhase), Boarded));
}

void AGameModeBase::ClearInventoryForBus(UWorld& World, APlayerController& Controller)
{
    if (!World.Options[GameModeSettings::BusClearInventory]) return;
    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Inventory == nullptr) return;
    if (APawn* Pawn = Controller.Pawn.Get()) Pawn->UnequipCurrentWeapon();
    const size_t Removed = std::erase_if(Inventory->Inventory.Items, [](const FZorvItemEntry& Entry) {
        return !BusKeepsItem(Entry.ItemDefinition);
    });
    // The removed rows reach the client as the deleted ids of the next delta.
    if (Removed > 0) Inventory->Inventory.MarkArrayDirty();
    Log::Line(fmt::format("AGameModeBase: {} boards with the pickaxe and build pieces only - {} warmup item(s) removed "
                          "(BUS_CLEAR_INVENTORY=0 keeps them)",
                          Controller.Name.ToString(), Removed));
}

void AGameModeBase::ResetVitalsForBus(UWorld& World, APlayerState& PlayerState)
{
    if (!World.Options[GameModeSettings::BusResetVitals]) return;
    UZorvHealthSet* Health = UZorvHealthSet::Of(&PlayerState);
    if (Health == nullptr) return;
    const float OldHealth = Health->Health;
    const float OldShield = Health->Shield;
    UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::Health, Health->MaxHealth);
    if (Health->Shield != 0.0f)
    {
        UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::Shield, 0.0f);
        PlayerState.ForceNetUpdate();
    }
    const int32_t Stopped = ZorvConsumableSystem::CancelOverTime(PlayerState);
    Log::Line(fmt::format("AGameModeBase: {} boards with health {}/{} and no shield (was {} / {}{}; BUS_RESET_VITALS=0 "
                          "keeps them)",
                          PlayerState.Name.ToString(), Health->Health, Health->MaxHealth, OldHealth, OldShield,
                          Stopped > 0 ? fmt::format(", {} heal-over-time stopped", Stopped) : std::string()));
}

void AGameModeBase::TickDropDeadline(UWorld& World, AZorvOrvaneAircraft& Bus)
{
    if (GameState == nullptr || !World.NetDriver) return;
    const float Now = World.TimeSeconds;
    if (Now >= Bus.DropEndTime)
    {
        int32_t Dropped = 0;
        // LeaveAircraft spawns pawns, never connections; the list stands.
        for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        {
            APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
            APlayerState* PlayerState = Controller != nullptr ? Controller->PlayerState.Get() : nullptr;
            if (PlayerState == nullptr || !PlayerState->bInAircraft) continue;
            ZorvMatchCommands::LeaveAircraft(*Controller, *PlayerState, "the drop window closed", std::nullopt);
            ++Dropped;
        }
        if (!bDropWindowClosed)
        {
            bDropWindowClosed = true;
            if (GameState->GamePhase == static_cast<uint8_t>(EOrvaneGamePhase::Aircraft))
                GameState->GamePhase = static_cast<uint8_t>(EOrvaneGamePhase::SafeZones);
            Log::Line(fmt::format("AGameModeBase: drop window closed at {:.1f} (DropEndTime={:.1f}), force-dropped {} "
                                  "player(s), GamePhase={}",
                                  Now, Bus.DropEndTime, Dropped, GamePhaseName(GameState->GamePhase)));
        }
    }
    auto& Buses = GameState->Aircrafts;
    const auto Listed = std::find(Buses.begin(), Buses.end(), TWeakObjectPtr<AZorvOrvaneAircraft>(&Bus));
    if (Now >= Bus.FlightEndTime && Listed != Buses.end())
    {
        if (GameState->GamePhase == static_cast<uint8_t>(EOrvaneGamePhase::Aircraft))
            GameState->GamePhase = static_cast<uint8_t>(EOrvaneGamePhase::SafeZones);
        Buses.erase(Listed);
        Bus.Destroy();
        Log::Line(fmt::format("AGameModeBase: flight ended at {:.1f} (FlightEndTime={:.1f}) - bus destroyed, GamePhase={}",
                              Now, Bus.FlightEndTime, GamePhaseName(GameState->GamePhase)));
    }
}

} // namespace vorel

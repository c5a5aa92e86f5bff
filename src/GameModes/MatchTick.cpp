#include "GameModes/MatchTick.h"

#include "Abilities/ConsumableSystem.h"
#include "Abilities/DamageSystem.h"
#include "Game/Ai/ZorvRaduri.h"
#include "Game/Building/BuildingTicks.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/ZorvDoorbell.h"
#include "Game/Cosmetics/EmoteSystem.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeDeviceTicks.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeSignals.h"
#include "Game/Gadgets/Chill.h"
#include "Game/Gadgets/GadgetSystem.h"
#include "Game/Gadgets/C4System.h"
#include "Game/Gadgets/ChugSplash.h"
#include "Game/Gadgets/Didodezo.h"
#include "Game/Gadgets/JunkRift.h"
#include "Game/Gadgets/PortAZorv.h"
#include "Game/Gadgets/RiftSystem.h"
#include "Game/Gadgets/ShadowForms.h"
#include "Game/Gadgets/SnowmanDisguise.h"
#include "Game/Items/PickupFlightSystem.h"
#include "Game/Items/PickupToss.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Vehicles/MechDrops.h"
#include "Game/Vehicles/MechSystem.h"
#include "Game/Vehicles/VehicleSpawns.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZiplineSystem.h"
#include "Game/Weapons/ReloadSystem.h"
#include "Game/Weapons/WeaponProjectiles.h"
#include "Game/Weapons/WeaponTicks.h"
#include "Game/Zones/PropPossession.h"
#include "Game/Zones/RiftZones.h"
#include "Game/Zones/SleepyStars.h"
#include "Game/Zones/SpeedSigns.h"
#include "Game/Zones/VentZones.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/MeteorZone.h"
#include "GameModes/Respawn.h"
#include "GameModes/SafeZoneSystem.h"
#include "GameModes/Victory.h"
#include "GameModes/WarmupTestItems.h"
#include "GameModes/WarmupThrowables.h"
#include "GameModes/WelcomeMessage.h"
#include "Physics/TerrainGroundTruth.h"
#include "World/JumpDiagnostics.h"
#include "World/World.h"

namespace vorel
{

namespace
{

using FEntry = FMatchTick::FEntry;

// The world tick's features, in their groups. The vehicles' flown shots
// tick in the vehicle spawns' group, ahead of the spawns.
constexpr FEntry WorldFeatures[] = {
    {"BuildingStructuralSupportSystem",
     [](UWorld& World, float Now) { World.GetSubsystem<BuildingStructuralSupportSystem>().Tick(Now); }},
    {"ZorvMapStructures", [](UWorld& World, float Now) { World.GetSubsystem<ZorvMapStructures>().Tick(Now); }},
    {"ZorvHydrants", [](UWorld& World, float Now) { ZorvHydrants::Tick(World, Now); }},
    {"AZorvDoorbell", [](UWorld& World, float Now) { AZorvDoorbell::Tick(World, Now); }},
    {"ABuildingWall.TickCollisionWindows",
     [](UWorld& World, float Now) { ABuildingWall::TickCollisionWindows(World, Now); }},
    {"ZorvVentZones", [](UWorld& World, float) { ZorvVentZones::Tick(World); }},
    {"ZorvRiftZones", [](UWorld& World, float) { ZorvRiftZones::Tick(World); }},
    {"ZorvMeteorZone", [](UWorld& World, float) { ZorvMeteorZone::Tick(World); }},
    {"ZorvRaduri", [](UWorld& World, float) { ZorvRaduri::Tick(World); }},
    {"ZorvSpeedSigns", [](UWorld& World, float) { ZorvSpeedSigns::Tick(World); }},
    {"ZorvCreative", [](UWorld& World, float) { ZorvCreative::Tick(World); }},
    {"ZorvPropPossession", [](UWorld& World, float) { ZorvPropPossession::Tick(World); }},
    {"ZorvSleepyStars", [](UWorld& World, float) { ZorvSleepyStars::Tick(World); }},
    {"ZorvVictory", [](UWorld& World, float) { ZorvVictory::Tick(World); }},
    {"ZorvEnvCampfires", [](UWorld& World, float Now) { ZorvEnvCampfires::Tick(World, Now); },
     "BuildingStructuralSupport"},

    {"ZorvDamageSystem", [](UWorld& World, float Now) { ZorvDamageSystem::Tick(World, Now); }},
    {"ZorvRespawn", [](UWorld& World, float Now) { ZorvRespawn::Tick(World, Now); }, "ZorvDamage"},

    {"ZorvPickupFlightSystem", [](UWorld& World, float Now) { ZorvPickupFlightSystem::Tick(World, Now); },
     "ZorvPickupFlight"},

    {"ZorvWelcomeMessage", [](UWorld& World, float Now) { ZorvWelcomeMessage::Tick(World, Now); },
     "ZorvWelcomeMessage"},

    {"ZorvPickupToss", [](UWorld& World, float Now) { World.GetSubsystem<ZorvPickupToss>().Tick(Now); },
     "ZorvPickupToss"},

    {"ZorvEmoteSystem", [](UWorld& World, float Now) { ZorvEmoteSystem::Tick(World, Now); }, "ZorvEmote"},

    {"ZorvSafeZoneSystem", [](UWorld& World, float Now) { ZorvSafeZoneSystem::Tick(World, Now); }, "ZorvSafeZone"},

    {"ZorvFloorLoot", [](UWorld& World, float Now) { ZorvFloorLoot::Tick(World, Now); }, "ZorvFloorLoot"},

    {"ZorvVehicleSpawns", [](UWorld& World, float Now) { ZorvVehicleSpawns::Tick(World, Now); },
     "ZorvVehicleSpawns"},

    {"ZorvSupplyLlamas", [](UWorld& World, float Now) { ZorvSupplyLlamas::Tick(World, Now); }},
    {"ZorvSupplyDrops", [](UWorld& World, float Now) { ZorvSupplyDrops::Tick(World, Now); }},
    {"ZorvVendingMachines", [](UWorld& World, float Now) { ZorvVendingMachines::Tick(World, Now); }},
    {"ZorvWeaponProjectiles", [](UWorld& World, float) { ZorvWeaponProjectiles::Tick(World); }},
    {"ZorvC4System", [](UWorld& World, float) { ZorvC4System::Tick(World); }},
    {"ZorvPortAZorv", [](UWorld& World, float) { ZorvPortAZorv::Tick(World); }},
    {"ZorvRiftSystem", [](UWorld& World, float) { ZorvRiftSystem::Tick(World); }},
    {"ZorvChill", [](UWorld& World, float) { ZorvChill::Tick(World); }},
    {"ZorvCreativeSpeedPads", [](UWorld& World, float) { ZorvCreativeSpeedPads::Tick(World); }},
    {"ZorvChugSplash", [](UWorld& World, float) { ZorvChugSplash::Tick(World); }},
    {"ZorvJunkRift", [](UWorld& World, float) { ZorvJunkRift::Tick(World); }},
    {"ZorvDidodezo", [](UWorld& World, float) { ZorvDidodezo::Tick(World); }},
    {"ZorvDynamicFoundations", [](UWorld& World, float) { ZorvDynamicFoundations::Tick(World); }},
    {"ZorvForagedItems", [](UWorld& World, float) { ZorvForagedItems::Tick(World); }, "ZorvSupplyLlamas"},

    {"ZorvWarmupThrowables", [](UWorld& World, float) { ZorvWarmupThrowables::Tick(World); }},
    {"ZorvWarmupTestItems", [](UWorld& World, float) { ZorvWarmupTestItems::Tick(World); }, "ZorvWarmupThrowables"},

    {"JumpDiagnostics", [](UWorld& World, float Now) { JumpDiagnostics::Tick(World, Now); }, "JumpDiagnostics"},

    {"TerrainGroundTruth", [](UWorld&, float Now) { TerrainGroundTruth::Tick(static_cast<double>(Now)); },
     "TerrainGroundTruth"},

    {"ZorvDamageSystem.DebugRamp", [](UWorld& World, float Now) { ZorvDamageSystem::DebugRamp(World, Now); },
     "DebugRamp"},

    // Marked also when the world has no game mode.
    {"AGameModeBase.TickPhases",
     [](UWorld& World, float Now) {
         if (World.GameMode != nullptr) World.GameMode->TickPhases(World, Now);
     },
     "TickPhases"},
};

// The phase tick's features, run between its late spectators and the end of
// the warmup; the world list's "TickPhases" mark closes the whole phase tick.
constexpr FEntry PhaseFeatures[] = {
    {"ZorvConsumableSystem", [](UWorld& World, float Now) { ZorvConsumableSystem::Tick(World, Now); }},
    {"ZorvSnowmanDisguise", [](UWorld& World, float Now) { ZorvSnowmanDisguise::Tick(World, Now); }},
    {"ZorvTrapSystem", [](UWorld& World, float Now) { ZorvTrapSystem::Tick(World, Now); }},
    {"ZorvCreativeDevices", [](UWorld& World, float Now) { ZorvCreativeDevices::Tick(World, Now); }},
    {"ZorvCreativeProps", [](UWorld& World, float Now) { ZorvCreativeProps::Tick(World, Now); }},
    {"ZorvCreativeBarrels", [](UWorld& World, float Now) { ZorvCreativeBarrels::Tick(World, Now); }},
    {"ZorvCreativeSignals", [](UWorld& World, float Now) { ZorvCreativeSignals::Tick(World, Now); }},
    {"ZorvCreativeScoreManagers", [](UWorld& World, float Now) { ZorvCreativeScoreManagers::Tick(World, Now); }},
    {"ZorvVehicleSystem", [](UWorld& World, float Now) { ZorvVehicleSystem::Tick(World, Now); }},
    {"ZorvZiplineSystem", [](UWorld& World, float) { ZorvZiplineSystem::Tick(World); }},
    {"ZorvMechDrops", [](UWorld& World, float Now) { ZorvMechDrops::Tick(World, Now); }},
    {"ZorvMechSystem", [](UWorld& World, float Now) { ZorvMechSystem::Tick(World, Now); }},
    {"ZorvReloadSystem", [](UWorld& World, float Now) { ZorvReloadSystem::Tick(World, Now); }},
    {"ZorvGadgetSystem", [](UWorld& World, float Now) { ZorvGadgetSystem::Tick(World, Now); }},
    {"ZorvShadowForms", [](UWorld& World, float) { ZorvShadowForms::Tick(World); }},
    {"ZorvProjectileSystem", [](UWorld& World, float) { ZorvProjectileSystem::Tick(World); }},
};

} // namespace

void FMatchTick::TickWorldFeatures(UWorld& World)
{
    for (const FEntry& Entry : WorldFeatures)
    {
        Entry.Tick(World, World.TimeSeconds);
        if (!Entry.Mark.empty()) World.TickWatchdog.Mark(Entry.Mark);
    }
}

void FMatchTick::TickPhaseFeatures(UWorld& World, float Now)
{
    for (const FEntry& Entry : PhaseFeatures) Entry.Tick(World, Now);
}

} // namespace vorel

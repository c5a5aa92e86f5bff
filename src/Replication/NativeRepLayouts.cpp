#include "Replication/NativeRepLayouts.h"

#include "Core/Class.h"
#include "Core/ErederIzuravi.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/ZorvDoorbell.h"
#include "Game/Building/ZorvDynamicFoundation.h"
#include "Game/Cosmetics/ZorvSprayDecalInstance.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Game/Creative/ZorvCreativePortal.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvVolume.h"
#include "Game/Gadgets/ZorvC4.h"
#include "Game/Gadgets/ZorvDidodezoMine.h"
#include "Game/Gadgets/ZorvJunkRiftBox.h"
#include "Game/Gadgets/ZorvJunkRiftDrop.h"
#include "Game/Gadgets/ZorvJunkRiftSpawner.h"
#include "Game/Items/ZorvDecoTool.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Loot/ZorvEnvCampfire.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "Game/Vehicles/BGAOstrichDrop.h"
#include "Game/Vehicles/BGAOstrichShieldBubble.h"
#include "Game/Vehicles/ZiplineHarness.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvOrvaneZipline.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Game/Zones/ZorvDivoVerazozZone.h"
#include "Game/Zones/ZorvDudeBroVent.h"
#include "Game/Zones/ZorvPossessedProp.h"
#include "Game/Zones/ZorvSleepyStar.h"
#include "Game/Zones/ZorvSpeedSign.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvOrvaneAircraft.h"
#include "GameModes/ZorvSafeZoneIndicator.h"
#include "Replication/NativeRepDecl.h"
#include "Replication/ReplicationSettings.h"
#include "World/Controller.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"

#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

namespace vorel
{

namespace RepDecl
{
// The own entries of each list, from the tables beside their classes.
std::vector<FRepPropertyDef> ActorOwn();
std::vector<FRepPropertyDef> ControllerOwn();
std::vector<FRepPropertyDef> CreativeIslandElements();
std::vector<FRepPropertyDef> PlayerControllerOwn(const std::vector<FRepPropertyDef>& CreativeIslands);
std::vector<FRepPropertyDef> InventoryOwn();
std::vector<FRepPropertyDef> BroadcastRemoteClientInfoOwn();
std::vector<FRepPropertyDef> ZiplineHarnessOwn();
std::vector<FRepPropertyDef> QtlVariantChannelElements();
std::vector<FRepPropertyDef> PawnOwn(const std::vector<FRepPropertyDef>& VariantChannels);
std::vector<FRepPropertyDef> MechOwn();
std::vector<FRepPropertyDef> RaduriPawnOwn();
std::vector<FRepPropertyDef> PlayerStateOwn();
std::vector<FRepPropertyDef> NameElements();
std::vector<FRepPropertyDef> AircraftFlightInfoElements();
std::vector<FRepPropertyDef> GameStateOwn(const std::vector<FRepPropertyDef>& Names,
                                          const std::vector<FRepPropertyDef>& FlightPaths);
std::vector<FRepPropertyDef> AircraftOwn();
std::vector<FRepPropertyDef> SafeZoneIndicatorOwn();
std::vector<FRepPropertyDef> PickupOwn();
std::vector<FRepPropertyDef> WeaponOwn();
std::vector<FRepPropertyDef> DecoToolOwn();
std::vector<FRepPropertyDef> VehicleWeaponOwn();
std::vector<FRepPropertyDef> OstrichWeaponOwn();
std::vector<FRepPropertyDef> ProjectileOwn();
std::vector<FRepPropertyDef> TowhookProjectileOwn();
std::vector<FRepPropertyDef> ExplodingArrowOwn();
std::vector<FRepPropertyDef> TntProjectileOwn();
std::vector<FRepPropertyDef> MoveToolOwn();
std::vector<FRepPropertyDef> BuildingActorOwn();
std::vector<FRepPropertyDef> BuildingContainerOwn();
std::vector<FRepPropertyDef> TrapOwn();
std::vector<FRepPropertyDef> TrapLauncherOwn();
std::vector<FRepPropertyDef> TrapCampfireOwn();
std::vector<FRepPropertyDef> TrapVolumeOwn();
std::vector<FRepPropertyDef> SprayDecalOwn();
std::vector<FRepPropertyDef> BuildingWallOwn();
std::vector<FRepPropertyDef> DynamicFoundationOwn();
std::vector<FRepPropertyDef> DoorbellOwn();
std::vector<FRepPropertyDef> SupplyDropLlamaOwn();
std::vector<FRepPropertyDef> SupplyDropOwn();
std::vector<FRepPropertyDef> RaduriRiftOwn();
std::vector<FRepPropertyDef> ForagedGravityOwn();
std::vector<FRepPropertyDef> C4Own();
std::vector<FRepPropertyDef> OstrichDropOwn();
std::vector<FRepPropertyDef> OstrichShieldBubbleOwn();
std::vector<FRepPropertyDef> ZiplineOwn();
std::vector<FRepPropertyDef> CollectorUnitElements();
std::vector<FRepPropertyDef> VendingMachineOwn(const std::vector<FRepPropertyDef>& CollectorUnits);
std::vector<FRepPropertyDef> EnvCampfireOwn();
std::vector<FRepPropertyDef> JunkRiftDropOwn();
std::vector<FRepPropertyDef> DudeBroVentOwn();
std::vector<FRepPropertyDef> DivoVerazozZoneOwn();
std::vector<FRepPropertyDef> PossessedPropOwn();
std::vector<FRepPropertyDef> JunkRiftAmmoBoxOwn();
std::vector<FRepPropertyDef> JunkRiftResourceBoxOwn();
std::vector<FRepPropertyDef> DidodezoMineOwn();
std::vector<FRepPropertyDef> SleepyStarOwn();
std::vector<FRepPropertyDef> CreativeTriggerOwn();
std::vector<FRepPropertyDef> CreativeButtonOwn();
std::vector<FRepPropertyDef> CreativeHudMessageOwn();
std::vector<FRepPropertyDef> CreativeScoreManagerOwn();
std::vector<FRepPropertyDef> SpeedSignOwn();
std::vector<FRepPropertyDef> NetIdElements();
std::vector<FRepPropertyDef> CreativePortalOwn(const std::vector<FRepPropertyDef>& NetIds);
std::vector<FRepPropertyDef> VolumeOwn();
std::vector<FRepPropertyDef> MinigameSettingsOwn();
std::vector<FRepPropertyDef> MinigameStatElements();
std::vector<FRepPropertyDef> MinigamePlayerStatsElements(const std::vector<FRepPropertyDef>& Stats);
std::vector<FRepPropertyDef> MinigameBucketStatsElements(const std::vector<FRepPropertyDef>& Stats);
std::vector<FRepPropertyDef> MinigameRoundWinnerElements();
std::vector<FRepPropertyDef> MinigameBucketPlayerIdElements();
std::vector<FRepPropertyDef> MinigamePlayerBucketElements(const std::vector<FRepPropertyDef>& PlayerIds);
std::vector<FRepPropertyDef> MinigamePlayerElements();
std::vector<FRepPropertyDef> MinigameOwn(const std::vector<FRepPropertyDef>& PlayerStats,
                                         const std::vector<FRepPropertyDef>& BucketStats,
                                         const std::vector<FRepPropertyDef>& RoundWinners,
                                         const std::vector<FRepPropertyDef>& PlayerBuckets);
std::vector<FRepPropertyDef> MinigameVolumeComponentOwn();
std::vector<FRepPropertyDef> MinigameLogicComponentOwn();
std::vector<FRepPropertyDef> MinigameSpawnerSpawnElements();
std::vector<FRepPropertyDef> MinigameSpawnerComponentOwn(const std::vector<FRepPropertyDef>& Spawns);
std::vector<FRepPropertyDef> PlaysetLevelStreamComponentOwn();
std::vector<FRepPropertyDef> LevelSaveComponentOwn();
std::vector<FRepPropertyDef> VehicleOwn();
std::vector<FRepPropertyDef> OctopusVehicleOwn();
std::vector<FRepPropertyDef> AbilitySystemComponentOwn();
std::vector<FRepPropertyDef> VehicleSeatElements();
std::vector<FRepPropertyDef> VehicleSeatComponentOwn(const std::vector<FRepPropertyDef>& Seats);
std::vector<FRepPropertyDef> ZiplineMotorComponentOwn();
std::vector<FRepPropertyDef> HealthBarComponentOwn();
std::vector<FRepPropertyDef> JetpackAbilityOwn();
} // namespace RepDecl

namespace
{

void RepDeclFail(std::string_view ListName, const std::string& What)
{
    throw std::logic_error("NativeRepLayouts: " + std::string(ListName) + ": " + What);
}

template <typename T>
bool RepDeclIsExactly(const AActor& Actor)
{
    return typeid(Actor) == typeid(T);
}

std::unique_ptr<FRepLayout> RepDeclLayout(NativeRepLayouts::FTables& Tables, std::string_view Name,
                                          const std::vector<FRepPropertyDef>& List, int32_t ExpectedHandles)
{
    auto Layout = std::make_unique<FRepLayout>(std::span<const FRepPropertyDef>(List));
    if (int32_t(Layout->Cmds.size()) != ExpectedHandles)
        RepDeclFail(Name, "the layout has " + std::to_string(Layout->Cmds.size()) + " handles, its table states " +
                              std::to_string(ExpectedHandles));
    Tables.Index.push_back({Name, Layout.get(), ExpectedHandles});
    return Layout;
}

// Counts the own entries of a list as it is formed (a struct head and its
// members; a struct array's elements are counted with their own list).
void RepDeclCount(NativeRepLayouts::FTables::FDeclCounts& Counts, std::span<const FRepPropertyDef> Own)
{
    for (const FRepPropertyDef& Def : Own)
    {
        if (Def.HasGetter())
            ++Counts.Modelled;
        else
            ++Counts.Unmodelled;
        if (Def.Kind == ERepPropertyKind::StructRecurse) RepDeclCount(Counts, Def.Children);
        if (Def.Kind == ERepPropertyKind::ByteEnum && Def.EnumMaxValue > 0) ++Counts.ByteEnums;
        if (Def.Kind == ERepPropertyKind::StructArray) ++Counts.StructArrays;
    }
}

} // namespace

std::unique_ptr<NativeRepLayouts::FTables> NativeRepLayouts::BuildTables()
{
    auto Tables = std::make_unique<FTables>();
    FTables& T = *Tables;
    const auto Own = [&T](std::vector<FRepPropertyDef> List)
    {
        RepDeclCount(T.Counts, List);
        return List;
    };
    const auto Join = [&Own](const std::vector<FRepPropertyDef>& Head, std::vector<FRepPropertyDef> Tail)
    { return JoinRepDeclLists(Head, Own(std::move(Tail))); };

    T.ActorProps = Own(RepDecl::ActorOwn());
    T.ControllerProps = Join(T.ActorProps, RepDecl::ControllerOwn());
    T.CreativeIslandProps = Own(RepDecl::CreativeIslandElements());
    T.PlayerControllerProps = Join(T.ControllerProps, RepDecl::PlayerControllerOwn(T.CreativeIslandProps));
    T.InventoryProps = Join(T.ActorProps, RepDecl::InventoryOwn());
    T.BroadcastRemoteClientInfoProps = Join(T.ActorProps, RepDecl::BroadcastRemoteClientInfoOwn());
    T.ZiplineHarnessProps = Join(T.ActorProps, RepDecl::ZiplineHarnessOwn());
    T.QtlVariantChannelInfoProps = Own(RepDecl::QtlVariantChannelElements());
    T.PawnProps = Join(T.ActorProps, RepDecl::PawnOwn(T.QtlVariantChannelInfoProps));
    T.MechProps = Join(T.PawnProps, RepDecl::MechOwn());
    T.RaduriPawnProps = Join(HandlePrefix(T.PawnProps, 86), RepDecl::RaduriPawnOwn());
    T.PlayerStateProps = Join(T.ActorProps, RepDecl::PlayerStateOwn());
    T.NameElementProps = Own(RepDecl::NameElements());
    T.AircraftFlightInfoProps = Own(RepDecl::AircraftFlightInfoElements());
    T.GameStateProps = Join(T.ActorProps, RepDecl::GameStateOwn(T.NameElementProps, T.AircraftFlightInfoProps));
    T.AircraftProps = Join(T.ActorProps, RepDecl::AircraftOwn());
    T.SafeZoneIndicatorProps = Join(T.ActorProps, RepDecl::SafeZoneIndicatorOwn());
    T.PickupProps = Join(T.ActorProps, RepDecl::PickupOwn());
    T.WeaponProps = Join(T.ActorProps, RepDecl::WeaponOwn());
    T.DecoToolProps = Join(HandlePrefix(T.WeaponProps, 35), RepDecl::DecoToolOwn());
    T.MoveToolProps = Join(HandlePrefix(T.WeaponProps, 35), RepDecl::MoveToolOwn());
    T.VehicleWeaponProps = Join(HandlePrefix(T.WeaponProps, 35), RepDecl::VehicleWeaponOwn());
    T.OstrichWeaponProps = Join(T.VehicleWeaponProps, RepDecl::OstrichWeaponOwn());
    T.ProjectileProps = Join(T.ActorProps, RepDecl::ProjectileOwn());
    T.TowhookProjectileProps = Join(T.ProjectileProps, RepDecl::TowhookProjectileOwn());
    T.ExplodingArrowProps = Join(T.ProjectileProps, RepDecl::ExplodingArrowOwn());
    T.TntProjectileProps = Join(T.ProjectileProps, RepDecl::TntProjectileOwn());

    T.MovementSetReservedNames = MovementSetReservedNames();
    T.MovementSetProps = BuildMovementSetProps(T.MovementSetReservedNames);
    T.PlayerAttrSetProps = BuildPlayerAttrSetProps();
    T.BuildingActorSetProps = BuildBuildingActorSetProps();
    T.HealthSetProps = BuildHealthSetProps();
    // Read before the building actor's list, whose difficulty rating is it.
    T.HealthBarDifficultyRating = ParseHealthBarDifficulty(ZIvorevIzozuzo::Options());

    T.BuildingActorProps = Join(T.ActorProps, RepDecl::BuildingActorOwn());
    // The gameplay actors built on the building actor see only its first block.
    const std::vector<FRepPropertyDef> BuildingBase = HandlePrefix(T.BuildingActorProps, 37);
    T.BuildingContainerProps = Join(T.BuildingActorProps, RepDecl::BuildingContainerOwn());
    T.TrapProps = Join(T.BuildingActorProps, RepDecl::TrapOwn());
    T.TrapLauncherProps = Join(T.TrapProps, RepDecl::TrapLauncherOwn());
    T.TrapCampfireProps = Join(T.TrapProps, RepDecl::TrapCampfireOwn());
    T.TrapVolumeProps = Join(T.TrapProps, RepDecl::TrapVolumeOwn());
    T.SprayDecalProps = Join(T.BuildingActorProps, RepDecl::SprayDecalOwn());
    T.BuildingWallProps = Join(T.BuildingActorProps, RepDecl::BuildingWallOwn());
    T.DynamicFoundationProps = Join(T.BuildingActorProps, RepDecl::DynamicFoundationOwn());
    T.DoorbellProps = Join(T.BuildingActorProps, RepDecl::DoorbellOwn());
    T.SupplyDropLlamaProps = Join(BuildingBase, RepDecl::SupplyDropLlamaOwn());
    T.SupplyDropProps = Join(BuildingBase, RepDecl::SupplyDropOwn());
    T.RaduriRiftProps = Join(BuildingBase, RepDecl::RaduriRiftOwn());
    T.OstrichShieldBubbleProps = Join(BuildingBase, RepDecl::OstrichShieldBubbleOwn());
    T.CollectorUnitProps = Own(RepDecl::CollectorUnitElements());
    T.VendingMachineProps = Join(BuildingBase, RepDecl::VendingMachineOwn(T.CollectorUnitProps));
    T.EnvCampfireProps = Join(BuildingBase, RepDecl::EnvCampfireOwn());
    T.JunkRiftDropProps = Join(BuildingBase, RepDecl::JunkRiftDropOwn());
    T.DudeBroVentProps = Join(BuildingBase, RepDecl::DudeBroVentOwn());
    T.DivoVerazozZoneProps = Join(BuildingBase, RepDecl::DivoVerazozZoneOwn());
    T.PossessedPropProps = Join(BuildingBase, RepDecl::PossessedPropOwn());
    T.JunkRiftAmmoBoxProps = Join(BuildingBase, RepDecl::JunkRiftAmmoBoxOwn());
    T.JunkRiftResourceBoxProps = Join(BuildingBase, RepDecl::JunkRiftResourceBoxOwn());
    T.DidodezoMineProps = Join(BuildingBase, RepDecl::DidodezoMineOwn());
    T.SleepyStarProps = Join(BuildingBase, RepDecl::SleepyStarOwn());

    T.CreativeTriggerProps = Join(T.BuildingActorProps, RepDecl::CreativeTriggerOwn());
    T.CreativeButtonProps = Join(T.BuildingActorProps, RepDecl::CreativeButtonOwn());
    T.CreativeHudMessageProps = Join(T.BuildingActorProps, RepDecl::CreativeHudMessageOwn());
    T.CreativeScoreManagerProps = Join(T.BuildingActorProps, RepDecl::CreativeScoreManagerOwn());
    T.SpeedSignProps = Join(T.BuildingActorProps, RepDecl::SpeedSignOwn());
    T.NetIdElementProps = Own(RepDecl::NetIdElements());
    T.CreativePortalProps = Join(BuildingBase, RepDecl::CreativePortalOwn(T.NetIdElementProps));
    T.VolumeProps = Join(BuildingBase, RepDecl::VolumeOwn());
    T.MinigameStatProps = Own(RepDecl::MinigameStatElements());
    T.MinigamePlayerStatsProps = Own(RepDecl::MinigamePlayerStatsElements(T.MinigameStatProps));
    T.MinigameBucketStatsProps = Own(RepDecl::MinigameBucketStatsElements(T.MinigameStatProps));
    T.MinigameRoundWinnerProps = Own(RepDecl::MinigameRoundWinnerElements());
    T.MinigameBucketPlayerIdProps = Own(RepDecl::MinigameBucketPlayerIdElements());
    T.MinigamePlayerBucketProps = Own(RepDecl::MinigamePlayerBucketElements(T.MinigameBucketPlayerIdProps));
    T.MinigamePlayerProps = Own(RepDecl::MinigamePlayerElements());
    T.MinigameSpawnerSpawnProps = Own(RepDecl::MinigameSpawnerSpawnElements());

    T.VehicleProps = Join(T.ActorProps, RepDecl::VehicleOwn());
    T.OctopusVehicleProps = Join(T.VehicleProps, RepDecl::OctopusVehicleOwn());
    T.AbilitySystemComponentProps = Own(RepDecl::AbilitySystemComponentOwn());
    T.VehicleSeatProps = Own(RepDecl::VehicleSeatElements());
    T.VehicleSeatComponentProps = Own(RepDecl::VehicleSeatComponentOwn(T.VehicleSeatProps));

    T.Actor = RepDeclLayout(T, "Actor", T.ActorProps, 15);
    T.Controller = RepDeclLayout(T, "Controller", T.ControllerProps, 17);
    T.PlayerController = RepDeclLayout(T, "PlayerController", T.PlayerControllerProps, 82);
    T.Inventory = RepDeclLayout(T, "Inventory", T.InventoryProps, 18);
    T.BroadcastRemoteClientInfo = RepDeclLayout(T, "BroadcastRemoteClientInfo", T.BroadcastRemoteClientInfoProps, 21);
    T.ZiplineHarness = RepDeclLayout(T, "ZiplineHarness", T.ZiplineHarnessProps, 17);
    T.Pawn = RepDeclLayout(T, "Pawn", HandlePrefix(T.MechProps, 232), 232);
    T.Mech = RepDeclLayout(T, "Mech", T.MechProps, 240);
    T.RaduriPawn = RepDeclLayout(T, "RaduriPawn", T.RaduriPawnProps, 108);
    T.PlayerState = RepDeclLayout(T, "PlayerState", T.PlayerStateProps, 263);
    T.GameState = RepDeclLayout(T, "GameState", T.GameStateProps, 185);
    T.Aircraft = RepDeclLayout(T, "Aircraft", T.AircraftProps, 28);
    T.SafeZoneIndicator = RepDeclLayout(T, "SafeZoneIndicator", T.SafeZoneIndicatorProps, 32);
    T.Pickup = RepDeclLayout(T, "Pickup", T.PickupProps, 56);
    T.Weapon = RepDeclLayout(T, "Weapon", T.WeaponProps, 36);
    T.DecoTool = RepDeclLayout(T, "DecoTool", T.DecoToolProps, 38);
    T.MoveTool = RepDeclLayout(T, "MoveTool", T.MoveToolProps, 44);
    T.VehicleWeapon = RepDeclLayout(T, "VehicleWeapon", T.VehicleWeaponProps, 40);
    T.OstrichWeapon = RepDeclLayout(T, "OstrichWeapon", T.OstrichWeaponProps, 41);
    T.Projectile = RepDeclLayout(T, "Projectile", T.ProjectileProps, 25);
    T.TowhookProjectile = RepDeclLayout(T, "TowhookProjectile", T.TowhookProjectileProps, 33);
    T.ExplodingArrow = RepDeclLayout(T, "ExplodingArrow", T.ExplodingArrowProps, 30);
    T.TntProjectile = RepDeclLayout(T, "TntProjectile", T.TntProjectileProps, 27);

    T.BuildingActor = RepDeclLayout(T, "BuildingActor", T.BuildingActorProps, 67);
    T.BuildingContainer = RepDeclLayout(T, "BuildingContainer", T.BuildingContainerProps, 77);
    T.Trap = RepDeclLayout(T, "Trap", T.TrapProps, 73);
    T.TrapLauncher = RepDeclLayout(T, "TrapLauncher", T.TrapLauncherProps, 75);
    T.TrapCampfire = RepDeclLayout(T, "TrapCampfire", T.TrapCampfireProps, 74);
    T.TrapVolume = RepDeclLayout(T, "TrapVolume", T.TrapVolumeProps, 74);
    T.SprayDecal = RepDeclLayout(T, "SprayDecal", T.SprayDecalProps, 72);
    T.BuildingWall = RepDeclLayout(T, "BuildingWall", T.BuildingWallProps, 74);
    T.SupplyDropLlama = RepDeclLayout(T, "SupplyDropLlama", T.SupplyDropLlamaProps, 40);
    T.SupplyDrop = RepDeclLayout(T, "SupplyDrop", T.SupplyDropProps, 43);
    T.RaduriRift = RepDeclLayout(T, "RaduriRift", T.RaduriRiftProps, 41);
    T.ForagedGravity = RepDeclLayout(T, "ForagedGravity", Join(BuildingBase, RepDecl::ForagedGravityOwn()), 40);
    T.C4 = RepDeclLayout(T, "C4", Join(BuildingBase, RepDecl::C4Own()), 45);
    T.OstrichDrop = RepDeclLayout(T, "OstrichDrop", Join(BuildingBase, RepDecl::OstrichDropOwn()), 41);
    T.OstrichShieldBubble = RepDeclLayout(T, "OstrichShieldBubble", T.OstrichShieldBubbleProps, 48);
    T.Zipline = RepDeclLayout(T, "Zipline", Join(BuildingBase, RepDecl::ZiplineOwn()), 40);
    T.VendingMachine = RepDeclLayout(T, "VendingMachine", T.VendingMachineProps, 48);
    T.DynamicFoundation = RepDeclLayout(T, "DynamicFoundation", T.DynamicFoundationProps, 73);
    T.Doorbell = RepDeclLayout(T, "Doorbell", T.DoorbellProps, 70);
    T.EnvCampfire = RepDeclLayout(T, "EnvCampfire", T.EnvCampfireProps, 44);
    // Two layouts of the same 37 handles: Get hands out each for its own classes.
    T.JunkRiftSpawner = RepDeclLayout(T, "JunkRiftSpawner", BuildingBase, 37);
    T.Deployed = RepDeclLayout(T, "Deployed", BuildingBase, 37);
    T.JunkRiftDrop = RepDeclLayout(T, "JunkRiftDrop", T.JunkRiftDropProps, 42);
    T.DudeBroVent = RepDeclLayout(T, "DudeBroVent", T.DudeBroVentProps, 42);
    T.DivoVerazozZone = RepDeclLayout(T, "DivoVerazozZone", T.DivoVerazozZoneProps, 50);
    T.PossessedProp = RepDeclLayout(T, "PossessedProp", T.PossessedPropProps, 48);
    T.JunkRiftAmmoBox = RepDeclLayout(T, "JunkRiftAmmoBox", T.JunkRiftAmmoBoxProps, 38);
    T.JunkRiftResourceBox = RepDeclLayout(T, "JunkRiftResourceBox", T.JunkRiftResourceBoxProps, 42);
    T.DidodezoMine = RepDeclLayout(T, "DidodezoMine", T.DidodezoMineProps, 40);
    T.SleepyStar = RepDeclLayout(T, "SleepyStar", T.SleepyStarProps, 41);

    T.CreativeTrigger = RepDeclLayout(T, "CreativeTrigger", T.CreativeTriggerProps, 70);
    T.CreativeButton = RepDeclLayout(T, "CreativeButton", T.CreativeButtonProps, 69);
    T.CreativeHudMessage = RepDeclLayout(T, "CreativeHudMessage", T.CreativeHudMessageProps, 70);
    T.CreativeScoreManager = RepDeclLayout(T, "CreativeScoreManager", T.CreativeScoreManagerProps, 70);
    T.SpeedSign = RepDeclLayout(T, "SpeedSign", T.SpeedSignProps, 69);
    T.CreativePortal = RepDeclLayout(T, "CreativePortal", T.CreativePortalProps, 60);
    T.Volume = RepDeclLayout(T, "Volume", T.VolumeProps, 41);
    T.MinigameSettings = RepDeclLayout(T, "MinigameSettings", Join(T.ActorProps, RepDecl::MinigameSettingsOwn()), 19);
    T.Minigame = RepDeclLayout(T, "Minigame",
                               Join(T.ActorProps, RepDecl::MinigameOwn(T.MinigamePlayerStatsProps,
                                                                      T.MinigameBucketStatsProps,
                                                                      T.MinigameRoundWinnerProps,
                                                                      T.MinigamePlayerBucketProps)),
                               64);
    T.MinigameVolumeComponent =
        RepDeclLayout(T, "MinigameVolumeComponent", Own(RepDecl::MinigameVolumeComponentOwn()), 4);
    T.MinigameLogicComponent = RepDeclLayout(T, "MinigameLogicComponent", Own(RepDecl::MinigameLogicComponentOwn()), 4);
    T.MinigameSpawnerComponent = RepDeclLayout(
        T, "MinigameSpawnerComponent", Own(RepDecl::MinigameSpawnerComponentOwn(T.MinigameSpawnerSpawnProps)), 3);
    T.PlaysetLevelStreamComponent =
        RepDeclLayout(T, "PlaysetLevelStreamComponent", Own(RepDecl::PlaysetLevelStreamComponentOwn()), 7);
    T.LevelSaveComponent = RepDeclLayout(T, "LevelSaveComponent", Own(RepDecl::LevelSaveComponentOwn()), 21);

    T.Vehicle = RepDeclLayout(T, "Vehicle", T.VehicleProps, 52);
    T.OctopusVehicle = RepDeclLayout(T, "OctopusVehicle", T.OctopusVehicleProps, 57);
    T.AbilitySystemComponent = RepDeclLayout(T, "AbilitySystemComponent", T.AbilitySystemComponentProps, 28);
    T.VehicleSeatComponent = RepDeclLayout(T, "VehicleSeatComponent", T.VehicleSeatComponentProps, 3);
    T.ZiplineMotorComponent = RepDeclLayout(T, "ZiplineMotorComponent", Own(RepDecl::ZiplineMotorComponentOwn()), 14);
    T.HealthBarComponent = RepDeclLayout(T, "HealthBarComponent", Own(RepDecl::HealthBarComponentOwn()), 15);
    T.JetpackAbility = RepDeclLayout(T, "JetpackAbility", Own(RepDecl::JetpackAbilityOwn()), 2);
    T.PlayerAttrSet = RepDeclLayout(T, "PlayerAttrSet", T.PlayerAttrSetProps, 36);
    T.AdvancedMovementSet = RepDeclLayout(T, "AdvancedMovementSet", BuildAdvancedMovementSetProps(), 63);
    T.JumpBoostSet = RepDeclLayout(T, "JumpBoostSet", BuildJumpBoostSetProps(), 117);
    T.MovementSet = RepDeclLayout(T, "MovementSet", T.MovementSetProps, 92);
    T.BuildingActorSet = RepDeclLayout(T, "BuildingActorSet", T.BuildingActorSetProps, 18);
    T.HealthSet = RepDeclLayout(T, "HealthSet", T.HealthSetProps, 36);

    for (const FLayoutEntry& Entry : T.Index)
        for (const std::string& Name : Entry.Layout->PropertyNames()) T.AllNames.push_back(Name);
    return Tables;
}

std::vector<FRepPropertyDef> BuildRepDeclList(std::string_view ListName, int32_t FirstHandle,
                                              std::span<const FRepDeclRow> Rows,
                                              std::span<const FRepDeclSource> Sources,
                                              std::span<const FRepDeclElements> Elements)
{
    std::vector<FRepPropertyDef> List;
    std::unordered_set<std::string_view> Used;
    int32_t Next = FirstHandle;
    FRepPropertyDef* Struct = nullptr;
    for (const FRepDeclRow& Row : Rows)
    {
        if (Row.Type == ERepDeclRow::Struct)
        {
            if (Row.Kind != ERepPropertyKind::StructRecurse) RepDeclFail(ListName, std::string(Row.Name) + " is no struct");
            List.emplace_back(Row.Name, Row.Kind);
            Struct = &List.back();
            continue;
        }
        if (Row.Handle != 0 && Row.Handle != Next)
            RepDeclFail(ListName, std::string(Row.Name) + " states handle " + std::to_string(Row.Handle) +
                                      " but lands on " + std::to_string(Next));
        ++Next;
        FRepPropertyDef Def(Row.Name, Row.Kind);
        Def.EnumMaxValue = Row.EnumMax;
        if (Row.Kind == ERepPropertyKind::ByteEnum && Row.Type == ERepDeclRow::Modelled && Row.EnumMax < 2)
            RepDeclFail(ListName, std::string(Row.Name) + " is an enum without a maximum");
        if (Row.Type == ERepDeclRow::Modelled)
        {
            const FRepDeclSource* Source = nullptr;
            for (const FRepDeclSource& Candidate : Sources)
                if (std::string_view(Candidate.Name) == Row.Name) Source = &Candidate;
            if (Source == nullptr) RepDeclFail(ListName, std::string(Row.Name) + " has no value source");
            Source->Apply(Def);
            Used.insert(Source->Name);
            if (!Def.HasGetter())
                RepDeclFail(ListName, std::string(Row.Name) + " has a value source of another kind than " +
                                          std::string(RepPropertyKindName(Row.Kind)));
        }
        if (Row.Kind == ERepPropertyKind::StructArray)
        {
            bool bFound = false;
            for (const FRepDeclElements& Element : Elements)
                if (std::string_view(Element.Name) == Row.Name)
                {
                    Def.Children = *Element.Elements;
                    bFound = true;
                }
            if (!bFound) RepDeclFail(ListName, std::string(Row.Name) + " has no element list");
        }
        const std::string_view Name = Row.Name;
        if (Struct != nullptr && Name.starts_with(Struct->Name + "."))
            Struct->Children.push_back(std::move(Def));
        else
        {
            Struct = nullptr;
            List.push_back(std::move(Def));
        }
    }
    for (const FRepDeclSource& Source : Sources)
        if (!Used.contains(Source.Name)) RepDeclFail(ListName, std::string(Source.Name) + " is a value source of no property");
    return List;
}

std::vector<FRepPropertyDef> JoinRepDeclLists(std::vector<FRepPropertyDef> Head, const std::vector<FRepPropertyDef>& Tail)
{
    Head.insert(Head.end(), Tail.begin(), Tail.end());
    return Head;
}

FRepPropertyDef NativeRepLayouts::Reserved(std::string Name, ERepPropertyKind Kind)
{
    return FRepPropertyDef(std::move(Name), Kind);
}

int32_t NativeRepLayouts::HandleCount(const FRepPropertyDef& Def)
{
    if (Def.Kind != ERepPropertyKind::StructRecurse) return 1;
    int32_t Count = 0;
    for (const FRepPropertyDef& Child : Def.Children) Count += HandleCount(Child);
    return Count;
}

std::vector<FRepPropertyDef> NativeRepLayouts::HandlePrefix(std::span<const FRepPropertyDef> List, int32_t Handles)
{
    std::vector<FRepPropertyDef> Taken;
    int32_t Total = 0;
    for (const FRepPropertyDef& Def : List)
    {
        const int32_t Count = HandleCount(Def);
        if (Total + Count > Handles) break;
        Taken.push_back(Def);
        Total += Count;
    }
    if (Total != Handles)
        throw std::logic_error("HandlePrefix: cannot cut this table at handle " + std::to_string(Handles) +
                               " - the nearest entry boundary is " + std::to_string(Total) +
                               ". A struct property must straddle the cut.");
    return Taken;
}

const NativeRepLayouts::FTables& NativeRepLayouts::Tables()
{
    // Built on first use; a thread that arrives while another builds waits.
    static const std::unique_ptr<FTables> Built = BuildTables();
    return *Built;
}

namespace
{

// How an exact class picks its layout: most by class alone, a few by a field.
enum class ERepDeclPick : uint8_t
{
    Layout,
    Vehicle,
    ForagedItem,
    Trap,
    Projectile,
    Signal,
    Weapon,
};

struct FRepDeclExactRule
{
    ERepDeclPick Pick = ERepDeclPick::Layout;
    const FRepLayout* Layout = nullptr;
    const std::type_info* Type = nullptr;
};

// Keyed by the actor's server class (one per C++ type, a pointer to hash),
// and by its C++ type for an actor made without a class object.
struct FRepDeclExactRules
{
    std::unordered_map<const FServerClass*, FRepDeclExactRule> ByServerClass;
    std::unordered_map<std::type_index, FRepDeclExactRule> ByType;

    const FRepDeclExactRule* Find(const AActor& Actor) const
    {
        if (Actor.Class != nullptr && Actor.Class->ServerClass != nullptr)
        {
            // The class object names the type the actor was made as; the
            // type check catches an object made some other way.
            const auto Found = ByServerClass.find(Actor.Class->ServerClass);
            if (Found == ByServerClass.end()) return nullptr;
            if (typeid(Actor) == *Found->second.Type) return &Found->second;
        }
        const auto Found = ByType.find(std::type_index(typeid(Actor)));
        return Found != ByType.end() ? &Found->second : nullptr;
    }
};

// The exact-class rules of Get. Each class is named once, and none of them
// derives from a class an earlier is-a rule tests (the is-a classes
// themselves give what their rule gives), so one lookup gives what testing
// the rules in their order would.
template <typename T>
struct TRepDeclClass
{
};

const FRepDeclExactRules& RepDeclExactRules(const NativeRepLayouts::FTables& T)
{
    static const FRepDeclExactRules Rules = [&T]
    {
        using P = ERepDeclPick;
        FRepDeclExactRules Map;
        const auto Add = [&Map]<typename TActor>(TRepDeclClass<TActor>, const FRepLayout* Layout, P Pick = P::Layout)
        {
            const FRepDeclExactRule Rule{Pick, Layout, &typeid(TActor)};
            if (!Map.ByServerClass.emplace(&ServerClassOf<TActor>(), Rule).second ||
                !Map.ByType.emplace(std::type_index(typeid(TActor)), Rule).second)
                throw std::logic_error("NativeRepLayouts: two exact rules for " + std::string(TActor::StaticClassName));
        };
        Add(TRepDeclClass<AZorvOrvaneVehicle>{}, nullptr, P::Vehicle);
        Add(TRepDeclClass<ABuildingContainer>{}, T.BuildingContainer.get());
        Add(TRepDeclClass<AZorvOrvaneSupplyDropLlama>{}, T.SupplyDropLlama.get());
        Add(TRepDeclClass<AZorvOrvaneSupplyDrop>{}, T.SupplyDrop.get());
        Add(TRepDeclClass<AZorvOrvaneZipline>{}, T.Zipline.get());
        Add(TRepDeclClass<AZorvVendingMachine>{}, T.VendingMachine.get());
        Add(TRepDeclClass<AZorvDoorbell>{}, T.Doorbell.get());
        Add(TRepDeclClass<AZorvSpeedSign>{}, T.SpeedSign.get());
        Add(TRepDeclClass<AZorvCreativePortal>{}, T.CreativePortal.get());
        Add(TRepDeclClass<AZorvVolume>{}, T.Volume.get());
        Add(TRepDeclClass<AZorvMinigame>{}, T.Minigame.get());
        Add(TRepDeclClass<AZorvMinigameSettingsBuilding>{}, T.MinigameSettings.get());
        Add(TRepDeclClass<AZorvDivoVerazozZone>{}, T.DivoVerazozZone.get());
        Add(TRepDeclClass<AZorvPossessedProp>{}, T.PossessedProp.get());
        Add(TRepDeclClass<AZorvDynamicFoundation>{}, T.DynamicFoundation.get());
        Add(TRepDeclClass<AZorvEnvCampfire>{}, T.EnvCampfire.get());
        Add(TRepDeclClass<AZorvJunkRiftSpawner>{}, T.JunkRiftSpawner.get());
        Add(TRepDeclClass<AZorvDidodezoMine>{}, T.DidodezoMine.get());
        Add(TRepDeclClass<AZorvSleepyStar>{}, T.SleepyStar.get());
        Add(TRepDeclClass<AZorvJunkRiftDrop>{}, T.JunkRiftDrop.get());
        Add(TRepDeclClass<AZorvRaduriRift>{}, T.RaduriRift.get());
        Add(TRepDeclClass<AZorvDudeBroVent>{}, T.DudeBroVent.get());
        Add(TRepDeclClass<AZorvJunkRiftAmmoBox>{}, T.JunkRiftAmmoBox.get());
        Add(TRepDeclClass<AZorvJunkRiftResourceBox>{}, T.JunkRiftResourceBox.get());
        Add(TRepDeclClass<AZorvJunkRiftDroneBox>{}, T.JunkRiftSpawner.get());
        Add(TRepDeclClass<ABGAOstrichDrop>{}, T.OstrichDrop.get());
        Add(TRepDeclClass<ABGAOstrichShieldBubble>{}, T.OstrichShieldBubble.get());
        Add(TRepDeclClass<AZorvC4>{}, T.C4.get());
        Add(TRepDeclClass<AZorvForagedItem>{}, nullptr, P::ForagedItem);
        Add(TRepDeclClass<AZiplineHarness>{}, T.ZiplineHarness.get());
        Add(TRepDeclClass<AZorvSprayDecalInstance>{}, T.SprayDecal.get());
        Add(TRepDeclClass<ABuildingTrap>{}, nullptr, P::Trap);
        Add(TRepDeclClass<ABuildingWall>{}, T.BuildingWall.get());
        Add(TRepDeclClass<AZorvOrvaneAircraft>{}, T.Aircraft.get());
        Add(TRepDeclClass<AZorvSafeZoneIndicator>{}, T.SafeZoneIndicator.get());
        Add(TRepDeclClass<AZorvProjectileBase>{}, nullptr, P::Projectile);
        Add(TRepDeclClass<AZorvPickup>{}, T.Pickup.get());
        Add(TRepDeclClass<AZorvDecoTool>{}, T.DecoTool.get());
        Add(TRepDeclClass<AZorvCreativeMoveTool>{}, T.MoveTool.get());
        Add(TRepDeclClass<AZorvInventory>{}, T.Inventory.get());
        Add(TRepDeclClass<AZorvBroadcastRemoteClientInfo>{}, T.BroadcastRemoteClientInfo.get());
        Add(TRepDeclClass<APlayerController>{}, T.PlayerController.get());
        Add(TRepDeclClass<AZorvMechVehicle>{}, T.Mech.get());
        Add(TRepDeclClass<AZorvRaduriPawn>{}, T.RaduriPawn.get());
        Add(TRepDeclClass<AGameState>{}, T.GameState.get());
        Add(TRepDeclClass<APlayerState>{}, T.PlayerState.get());
        // The base classes of the is-a rules, as their own exact rules: a
        // building piece, a weapon, a plain pawn are what a match holds most
        // of, and the lookup answers them without a cast.
        Add(TRepDeclClass<AZorvDeployedActor>{}, T.Deployed.get());
        Add(TRepDeclClass<ABuildingActor>{}, nullptr, P::Signal);
        Add(TRepDeclClass<AZorvWeapon>{}, nullptr, P::Weapon);
        Add(TRepDeclClass<AController>{}, T.Controller.get());
        Add(TRepDeclClass<APawn>{}, T.Pawn.get());
        return Map;
    }();
    return Rules;
}

const FRepLayout& RepDeclTrapLayout(const NativeRepLayouts::FTables& T, const ABuildingTrap& Trap)
{
    switch (Trap.TrapKind)
    {
    case ETrapKind::LaunchPad: return *T.TrapLauncher;
    case ETrapKind::Campfire: return *T.TrapCampfire;
    case ETrapKind::EliminationZone:
    case ETrapKind::Barrier:
    case ETrapKind::NoWeaponZone: return *T.TrapVolume;
    default: return *T.Trap;
    }
}

// A weapon changes layout when it is mounted on a vehicle.
const FRepLayout& RepDeclWeaponLayout(const NativeRepLayouts::FTables& T, const AZorvWeapon& Weapon)
{
    const AActor* Host = Weapon.HostVehicleCachedActor.Get();
    if (Host == nullptr) return *T.Weapon;
    return RepDeclIsExactly<AZorvMechVehicle>(*Host) ? *T.OstrichWeapon : *T.VehicleWeapon;
}

const FRepLayout& RepDeclSignalLayout(const NativeRepLayouts::FTables& T, const ABuildingActor& Actor)
{
    switch (Actor.SignalKind())
    {
    case 1: return *T.CreativeTrigger;
    case 2: return *T.CreativeButton;
    case 3: return *T.CreativeHudMessage;
    case 4: return *T.CreativeScoreManager;
    default: return *T.BuildingActor;
    }
}

} // namespace

const FRepLayout& NativeRepLayouts::Get(const AActor* Actor)
{
    const FTables& T = Tables();
    if (Actor == nullptr) return *T.Actor;
    if (const FRepDeclExactRule* Rule = RepDeclExactRules(T).Find(*Actor))
    {
        switch (Rule->Pick)
        {
        case ERepDeclPick::Layout: return *Rule->Layout;
        case ERepDeclPick::Vehicle:
            return AZorvOrvaneVehicle::IsOctopus(static_cast<const AZorvOrvaneVehicle&>(*Actor)) ? *T.OctopusVehicle
                                                                                                : *T.Vehicle;
        case ERepDeclPick::ForagedItem:
            return static_cast<const AZorvForagedItem&>(*Actor).bGravity ? *T.ForagedGravity : *T.Deployed;
        case ERepDeclPick::Trap: return RepDeclTrapLayout(T, static_cast<const ABuildingTrap&>(*Actor));
        case ERepDeclPick::Projectile:
        {
            const auto& Projectile = static_cast<const AZorvProjectileBase&>(*Actor);
            if (Projectile.OwningVehicle.IsValid()) return *T.TowhookProjectile;
            if (Projectile.IsExplodingArrow) return *T.ExplodingArrow;
            if (Projectile.IsTnt) return *T.TntProjectile;
            return *T.Projectile;
        }
        case ERepDeclPick::Signal: return RepDeclSignalLayout(T, static_cast<const ABuildingActor&>(*Actor));
        case ERepDeclPick::Weapon: return RepDeclWeaponLayout(T, static_cast<const AZorvWeapon&>(*Actor));
        }
    }
    // The is-a rules, in their order.
    if (const auto* Building = dynamic_cast<const ABuildingActor*>(Actor))
    {
        if (dynamic_cast<const AZorvDeployedActor*>(Building) != nullptr) return *T.Deployed;
        return RepDeclSignalLayout(T, *Building);
    }
    if (const auto* Weapon = dynamic_cast<const AZorvWeapon*>(Actor)) return RepDeclWeaponLayout(T, *Weapon);
    if (dynamic_cast<const AController*>(Actor) != nullptr) return *T.Controller;
    if (dynamic_cast<const APawn*>(Actor) != nullptr) return *T.Pawn;
    return *T.Actor;
}

const std::vector<std::string>& NativeRepLayouts::AllPropertyNames()
{
    return Tables().AllNames;
}

std::span<const NativeRepLayouts::FLayoutEntry> NativeRepLayouts::Layouts()
{
    return Tables().Index;
}

const FRepLayout* NativeRepLayouts::Find(std::string_view Name)
{
    for (const FLayoutEntry& Entry : Tables().Index)
        if (Entry.Name == Name) return Entry.Layout;
    return nullptr;
}

const FZorvItemEntry& NativeRepLayouts::Entry(const AZorvPickup& Pickup)
{
    if (!Pickup.PrimaryPickupItemEntry)
        throw std::logic_error("AZorvPickup.PrimaryPickupItemEntry is null - nothing to replicate.");
    return *Pickup.PrimaryPickupItemEntry;
}

int32_t NativeRepLayouts::WeaponGuidPart(const AZorvWeapon& Weapon, int32_t Part)
{
    const FGuid& Guid = Weapon.ItemEntryGuid;
    switch (Part)
    {
    case 0: return int32_t(Guid.A);
    case 1: return int32_t(Guid.B);
    case 2: return int32_t(Guid.C);
    case 3: return int32_t(Guid.D);
    default: throw std::out_of_range("WeaponGuidPart: part " + std::to_string(Part) + " is not 0 to 3");
    }
}

int32_t NativeRepLayouts::ParseHealthBarDifficulty(const RErederIzuravi& Settings)
{
    return Settings[ReplicationSettings::HealthBarDifficulty];
}

int32_t NativeRepLayouts::HealthBarDifficultyRating()
{
    return Tables().HealthBarDifficultyRating;
}

} // namespace vorel

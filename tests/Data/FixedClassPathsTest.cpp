// Class paths that clients resolve classes by, checked against the compiled
// tables as the server reads them: every table row of one of these classes
// carries its very path (a row of the same class under another package is a
// class no client finds), and the classes the tables must hold are there.

#include "Core/ObjectPathName.h"
#include "Core/TransparentStringHash.h"
#include "Data/WeaponActorClassRows.h"
#include "Game/Building/Traps/TrapRows.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/Creative.h"
#include "Game/Items/Consumables.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Vehicles/VehicleSpawns.h"
#include "Core/AssetRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel::test
{
namespace fixed_class_paths
{

// The class paths fixed for the system, each a "package.class" path.
constexpr std::string_view FixedClassPaths[] = {
    "/Game/Abilities/Emotes/GAB_Emote_Generic.Default__GAB_Emote_Generic_C",
    "/Game/Abilities/Sprays/GAB_Spray_Generic.Default__GAB_Spray_Generic_C",
    "/Game/Abilities/Traps/Generic/GA_TrapBuildGeneric.Default__GA_TrapBuildGeneric_C",
    "/Game/Abilities/Traps/Generic/GE_TrapArmGeneric.Default__GE_TrapArmGeneric_C",
    "/Game/Abilities/Traps/Generic/GE_TrapCooldownGeneric.Default__GE_TrapCooldownGeneric_C",
    "/Game/Abilities/Traps/NoWeaponZone/GE_Device_Floor_NoWeaponZone.Default__GE_Device_Floor_NoWeaponZone_C",
    "/Game/Abilities/Traps/PoisonDartTrap/B_Prj_DartsPoison.B_Prj_DartsPoison_C",
    "/Game/Building/ActorBlueprints/Arid/Props/Dinosaur_Park/Prop_Dino_Triceratops_Orvane_Optimized.Prop_Dino_Triceratops_Orvane_Optimized_C",
    "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Floor.PBWA_W1_Floor_C",
    "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C",
    "/Game/Building/ActorBlueprints/Prop/Car_Copper.Car_Copper_C",
    "/Game/Building/ActorBlueprints/Prop/Car_Rat_NoPaintSwap.Car_Rat_NoPaintSwap_C",
    "/Game/Building/ActorBlueprints/Prop/Lamp01.Lamp01_C",
    "/Game/Building/ActorBlueprints/Prop/Outdoor_Grill.Outdoor_Grill_C",
    "/Game/Building/ActorBlueprints/Prop/PirateShip_Anchor_B_Optimized.PirateShip_Anchor_B_Optimized_C",
    "/Game/Building/ActorBlueprints/Prop/Prop_Desert_Cactus_02_NoScale.Prop_Desert_Cactus_02_NoScale_C",
    "/Game/Building/ActorBlueprints/Prop/Prop_Plantstand_02.Prop_Plantstand_02_C",
    "/Game/Building/ActorBlueprints/Prop/Prop_Sign_NoSwimming.Prop_Sign_NoSwimming_C",
    "/Game/Building/ActorBlueprints/Prop/WarehouseShelves_01.WarehouseShelves_01_C",
    "/Game/Characters/Player/Male/Male_Avg_Base/Gauntlet_Player_AnimBlueprint.Gauntlet_Player_AnimBlueprint_C",
    "/Game/Creative/Devices/Button/BP_Creative_Button.BP_Creative_Button_C",
    "/Game/Creative/Devices/Trigger/BP_Creative_Trigger.BP_Creative_Trigger_C",
    "/Game/Gadgets/Zipline/Meshes/BP_ZipLine_Orvane_Harness.BP_ZipLine_Orvane_Harness_C",
    "/Game/Orvane/BuildingActors/ConsumableBGAs/Abilities/GA_GenericConsume.Default__GA_GenericConsume_C",
    "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/Orvane_Prop_Bathroom_Toilet_01.Orvane_Prop_Bathroom_Toilet_01_C",
    "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/Orvane_Prop_Constr_PortoPotty.Orvane_Prop_Constr_PortoPotty_C",
    "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/Orvane_Prop_ElementarySchool_CafeteriaBench_01.Orvane_Prop_ElementarySchool_CafeteriaBench_01_C",
    "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/Orvane_Prop_Living_EasyChair_02.Orvane_Prop_Living_EasyChair_02_C",
    "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/Orvane_Prop_Outdoor_Mansion_SunChair_01.Orvane_Prop_Outdoor_Mansion_SunChair_01_C",
    "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/Orvane_Prop_Utility_ToolBox_02.Orvane_Prop_Utility_ToolBox_02_C",
    "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/Orvane_Prop_Utility_TrashCanSmall_01.Orvane_Prop_Utility_TrashCanSmall_01_C",
    "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Transylvania/Foliage/Orvane_Prop_BP_TRV_HAF_Plant_02_fix_NoScale.Orvane_Prop_BP_TRV_HAF_Plant_02_fix_NoScale_C",
    "/Game/Orvane/Cosmetics/Sprays/BP_SprayDecal.BP_SprayDecal_C",
    "/Game/Orvane/DrivableVehicles/AntelopeVehicle.AntelopeVehicle_C",
    "/Game/Orvane/DrivableVehicles/Biplane/Blueprints/FerretVehicle.FerretVehicle_C",
    "/Game/Orvane/DrivableVehicles/GE_OrvaneInVehicle.Default__GE_OrvaneInVehicle_C",
    "/Game/Orvane/DrivableVehicles/Golf_Cart/Golf_Cart_Base/Blueprints/GolfCartVehicleSK.GolfCartVehicleSK_C",
    "/Game/Orvane/DrivableVehicles/JackalVehicle_Orvane.JackalVehicle_Orvane_C",
    "/Game/Orvane/DrivableVehicles/Mech/B_Prj_Ostrich_Rocket.B_Prj_Ostrich_Rocket_C",
    "/Game/Orvane/DrivableVehicles/Mech/GA_OstrichDash.Default__GA_OstrichDash_C",
    "/Game/Orvane/DrivableVehicles/Mech/GA_OstrichKickStomp.Default__GA_OstrichKickStomp_C",
    "/Game/Orvane/DrivableVehicles/Mech/GA_OstrichSuperJump.Default__GA_OstrichSuperJump_C",
    "/Game/Orvane/DrivableVehicles/Mech/GA_Ostrich_BlockDropItems.Default__GA_Ostrich_BlockDropItems_C",
    "/Game/Orvane/DrivableVehicles/Mech/GA_Ostrich_LoadSingleRocket.Default__GA_Ostrich_LoadSingleRocket_C",
    "/Game/Orvane/DrivableVehicles/Mech/GA_Ostrich_ReloadShotgun.Default__GA_Ostrich_ReloadShotgun_C",
    "/Game/Orvane/DrivableVehicles/Octopus/OctopusVehicle.OctopusVehicle_C",
    "/Game/Orvane/DrivableVehicles/PushCannon.PushCannon_C",
    "/Game/Orvane/DrivableVehicles/ShoppingCartVehicleSK.ShoppingCartVehicleSK_C",
    "/Game/Orvane/Environments/Blueprints/DudeBro/GA_DudeBro_Vent.Default__GA_DudeBro_Vent_C",
    "/Game/Orvane/Environments/Blueprints/DudeBro/GA_Dudebro_Vortex.Default__GA_DudeBro_Vortex_C",
    "/Game/Orvane/Items/Consumables/AirStrike/B_Prj_AppleSauce_Rocket_Orvane.B_Prj_AppleSauce_Rocket_Orvane_C",
    "/Game/Orvane/Items/Consumables/Bush/GE_Orvane_Bush.Default__GE_Orvane_Bush_C",
    "/Game/Orvane/Items/Consumables/Bush/Orvane_Player_Bush.Orvane_Player_Bush_C",
    "/Game/Orvane/Items/Consumables/C4/B_ZOV_Orvane_C4.B_ZOV_Orvane_C4_C",
    "/Game/Orvane/Items/Consumables/DanceGrenade/GA_DanceGrenade_Stun.Default__GA_DanceGrenade_Stun_C",
    "/Game/Orvane/Items/Consumables/GasGrenade/GE_GasGrenade_PulseDamage.Default__GE_GasGrenade_PulseDamage_C",
    "/Game/Orvane/Items/Consumables/Grenade/B_Prj_Orvane_Grenade_Base.B_Prj_Orvane_Grenade_Base_C",
    "/Game/Orvane/Items/Consumables/Grenade/GE_Orvane_Explosion_Damage.Default__GE_Orvane_Explosion_Damage_C",
    "/Game/Orvane/Items/Consumables/RiftItem/ZOV_RiftPortal_Item_Orvane.ZOV_RiftPortal_Item_Orvane_C",
    "/Game/Orvane/Items/Consumables/RurozIdore/ZOV_Orvane_RurozIdore_Box.ZOV_Orvane_RurozIdore_Box_C",
    "/Game/Orvane/Items/Consumables/SmokeBomb_Orvane/B_Prj_Orvane_SmokeBomb.B_Prj_Orvane_SmokeBomb_C",
    "/Game/Orvane/Items/Consumables/SmokeBomb_Orvane/GA_OrvaneSmokeBomb.Default__GA_OrvaneSmokeBomb_C",
    "/Game/Orvane/Items/Consumables/SmokeBomb_Orvane/GA_SmokeBombJump_Orvane.Default__GA_SmokeBombJump_Orvane_C",
    "/Game/Orvane/Items/Consumables/SmokeBomb_Orvane/GA_SmokeBombPassive_Orvane.Default__GA_SmokeBombPassive_Orvane_C",
    "/Game/Orvane/Items/Consumables/SmokeBomb_Orvane/GE_ApplySmokeBomb.Default__GE_ApplySmokeBomb_C",
    "/Game/Orvane/Items/Consumables/SmokeBomb_Orvane/GE_ShadowBOmbLoop.Default__GE_ShadowBombLoop_C",
    "/Game/Orvane/Items/Consumables/SmokeBomb_Orvane/GE_SmokeSpeed.Default__GE_SmokeSpeed_C",
    "/Game/Orvane/Items/Consumables/SneakySnowman/GE_Orvane_SneakySnowman.Default__GE_Orvane_SneakySnowman_C",
    "/Game/Orvane/Items/Consumables/SneakySnowman/Orvane_Player_SneakySnowman.Orvane_Player_SneakySnowman_C",
    "/Game/Orvane/Items/Consumables/TNT/GE_Orvane_TNT_Cook.Default__GE_Orvane_TNT_Cook_C",
    "/Game/Orvane/Items/Consumables/TowerGrenade/Prop_TirePile_Tower.Prop_TirePile_Tower_C",
    "/Game/Orvane/Items/Consumables/ZavudUdavod/B_Orvane_ZavudUdavod_Spawner.B_Orvane_ZavudUdavod_Spawner_C",
    "/Game/Orvane/Items/Consumables/ZavudUdavod/ZOV_Orvane_ZavudUdavod_ExtraDrop_Ammo.ZOV_Orvane_ZavudUdavod_ExtraDrop_Ammo_C",
    "/Game/Orvane/Items/Consumables/ZavudUdavod/ZOV_Orvane_ZavudUdavod_ExtraDrop_Resource.ZOV_Orvane_ZavudUdavod_ExtraDrop_Resource_C",
    "/Game/Orvane/Items/Consumables/ZavudUdavod/ZOV_Orvane_ZavudUdavod_MainDrop.ZOV_Orvane_ZavudUdavod_MainDrop_C",
    "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/GE/GE_DivoVerazoz_MeatPizza_PossessProp.Default__GE_DivoVerazoz_MeatPizza_PossessProp_C",
    "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/GE/GE_DivoVerazoz_PreDance.Default__GE_DivoVerazoz_PreDance_C",
    "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/GreenGlop/GA_DivoVerazoz_GreenGlop_Dance.Default__GA_DivoVerazoz_GreenGlop_Dance_C",
    "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/MeatPizza/GA_MeatPizza_CheckEntry.Default__GA_MeatPizza_CheckEntry_C",
    "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/MeatPizza/GA_MeatPizza_PossessProp.Default__GA_MeatPizza_PossessProp_C",
    "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/MeatPizza/MeatPizza_Player_PossessedProp.MeatPizza_Player_PossessedProp_C",
    "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/SleepyTime/ZOV_DivoVerazoz_SleepyTime_Drop.ZOV_DivoVerazoz_SleepyTime_Drop_C",
    "/Game/Orvane/Items/ForagedItems/Coconut/CBGA_Coconut_WithGrav.CBGA_Coconut_WithGrav_C",
    "/Game/Orvane/Items/ForagedItems/GreenGlop/CBGA_GreenGlop_WithGrav.CBGA_GreenGlop_WithGrav_C",
    "/Game/Orvane/Items/ForagedItems/Rift/GA_Rift_Orvane_Skydive.Default__GA_Rift_Orvane_Skydive_C",
    "/Game/Orvane/Items/ForagedItems/Rift/ZOV_RiftPortal_Orvane.ZOV_RiftPortal_Orvane_C",
    "/Game/Orvane/Items/ForagedItems/Rift/ZOV_RiftPortal_Orvane_Spawner.ZOV_RiftPortal_Orvane_Spawner_C",
    "/Game/Orvane/Items/ForagedItems/SpookyMist/CBGA_SpookyMist.CBGA_SpookyMist_C",
    "/Game/Orvane/Items/ForagedItems/SpookyMist/GA_Consume_SpookyMist.Default__GA_Consume_SpookyMist_C",
    "/Game/Orvane/Items/ForagedItems/SpookyMist/GA_Exit_SpookyMist.Default__GA_Exit_SpookyMist_C",
    "/Game/Orvane/Items/ForagedItems/SpookyMist/GA_SpookyMist_EMPTYABILITY.Default__GA_SpookyMist_EMPTYABILITY_C",
    "/Game/Orvane/Items/ForagedItems/SpookyMist/GA_SpookyMist_ForcedExit.Default__GA_SpookyMist_ForcedExit_C",
    "/Game/Orvane/Items/ForagedItems/SpookyMist/GA_SpookyMist_PassiveSetup.Default__GA_SpookyMist_PassiveSetup_C",
    "/Game/Orvane/Items/ForagedItems/SpookyMist/GA_SpookyMist_Travel.Default__GA_SpookyMist_Travel_C",
    "/Game/Orvane/Items/ForagedItems/SpookyMist/GE_SpookyMist_Equipped.Default__GE_SpookyMist_Equipped_C",
    "/Game/Orvane/Items/ForagedItems/SpookyMist/GE_SpookyMist_FallDamageImmune.Default__GE_SpookyMist_FallDamageImmune_C",
    "/Game/Orvane/Items/ForagedItems/SpookyMist/GE_SpookyMist_GC_LoopingOnPlayer.Default__GE_SpookyMist_GC_LoopingOnPlayer_C",
    "/Game/Orvane/Items/ForagedItems/SpookyMist/GE_SpookyMist_Speed.Default__GE_SpookyMist_Speed_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/GA_BoostJumpPack.Default__GA_BoostJumpPack_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/GA_BoostJumpPack_Infinite.Default__GA_BoostJumpPack_Infinite_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/GE_BoostJump_Equipped.Default__GE_BoostJump_Equipped_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/GE_BoostJump_IsUsingJetpack.Default__GE_BoostJump_IsUsingJetpack_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/GE_BoostJump_Regen.Default__GE_BoostJump_Regen_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GA_VadovidPack_DashOrSmash.Default__GA_VadovidPack_DashOrSmash_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GA_VadovidPack_EMPTYABILITY.Default__GA_VadovidPack_EMPTYABILITY_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GA_VadovidPack_Jump_NotMoving.Default__GA_VadovidPack_Jump_NotMoving_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GA_VadovidPack_LifeSteal.Default__GA_VadovidPack_LifeSteal_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GA_VadovidPack_PassiveSetup.Default__GA_VadovidPack_PassiveSetup_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GA_VadovidPack_Punch.Default__GA_VadovidPack_Punch_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GA_VovezoPack_GemPickupFX.Default__GA_VovezoPack_GemPickupFX_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GA_VovezoPack_Vadovid_GemPickup_Passive.Default__GA_VovezoPack_Vadovid_GemPickup_Passive_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GE_Vadovid_DisableCrouch.Default__GE_Vadovid_DisableCrouch_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GE_Vadovid_DisableDBNO.Default__GE_Vadovid_DisableDBNO_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GE_Vadovid_Equipped.Default__GE_Vadovid_Equipped_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GE_Vadovid_FallDamageImmune.Default__GE_Vadovid_FallDamageImmune_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GE_Vadovid_FloorTrapImmune.Default__GE_Vadovid_FloorTrapImmune_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GE_Vadovid_GC_Beam_Loop.Default__GE_Vadovid_GC_Beam_Loop_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GE_Vadovid_GC_Jump_Trails.Default__GE_Vadovid_GC_Jump_Trails_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GE_Vadovid_Speed.Default__GE_Vadovid_Speed_C",
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GE_Vovezo_Vadovid_LockInPlace.Default__GE_Vovezo_Vadovid_LockInPlace_C",
    "/Game/Orvane/Items/Gameplay/MinigameSettingsControl/MinigameSettingsMachine.MinigameSettingsMachine_C",
    "/Game/Orvane/Items/Gameplay/Sword/GA_Blade_OnKillRegen.Default__GA_Blade_OnKillRegen_C",
    "/Game/Orvane/Items/Gameplay/Sword/GA_Sword_Passive_Setup.Default__GA_Sword_Passive_Setup_C",
    "/Game/Orvane/Items/Gameplay/Sword/GE_BladeHolderTag.Default__GE_BladeHolderTag_C",
    "/Game/Orvane/Items/Gameplay/Sword/GE_Orvane_Blade_Aura_Looping_GC.Default__GE_Orvane_Blade_Aura_Looping_GC_C",
    "/Game/Orvane/Items/Gameplay/Sword/GE_Sword_Max_HealthPool.Default__GE_Sword_Max_HealthPool_C",
    "/Game/Orvane/Items/Gameplay/Sword/GE_Sword_Speed.Default__GE_Sword_Speed_C",
    "/Game/Orvane/Items/Weapons/Abilities/HookGun/GE_Orvane_RopeActive.Default__GE_Orvane_RopeActive_C",
    "/Game/Orvane/Items/Weapons/Prototype/Badger_Bangs/B_Prj_Orvane_BadgerBangs.B_Prj_Orvane_BadgerBangs_C",
    "/Game/Orvane/Items/Weapons/Prototype/Badger_Bangs/ZOV_Orvane_BadgerBangsStuck.ZOV_Orvane_BadgerBangsStuck_C",
    "/Game/Orvane/Items/Weapons/Vehicles/B_Prj_OctopusTowhook_Orvane.B_Prj_OctopusTowhook_Orvane_C",
    "/Game/Orvane/Items/Weapons/Vehicles/B_Prj_Orvane_ShipCannon.B_Prj_Orvane_ShipCannon_C",
    "/Game/Orvane/Items/Weapons/Vehicles/GA_Orvane_PushCannon_Launched.Default__GA_Orvane_PushCannon_Launched_C",
    "/Game/Orvane/Items/Weapons/Vehicles/GE_Orvane_PushCannon_Launched.Default__GE_Orvane_PushCannon_Launched_C",
    "/Game/Orvane/Playlists/ContextTutorial/Mutator/ContextTutorial_Mutator.ContextTutorial_Mutator_C",
    "/Game/Orvane/Playlists/GameplayMutators/Mutator_PinkRaduriEncounter.Mutator_PinkRaduriEncounter_C",
    "/Game/Orvane/Playlists/Showdown/Showdown_DropItemsOnDeath.Showdown_DropItemsOnDeath_C",
    "/Game/Orvane/Playset/MinigamePlayerStartPlate.MinigamePlayerStartPlate_C",
    "/Game/Orvane/Playset/Minigames/Minigame_PlayerCreated.Minigame_PlayerCreated_C",
    "/Game/Orvane/Raduri/Abilities/NPC/Ranged/ProjectileRaduriRanged_Default.ProjectileRaduriRanged_Default_C",
    "/Game/Orvane/Raduri/Pawns/Raduri_Brute.Raduri_Brute_C",
    "/Game/Orvane/Raduri/Pawns/Raduri_Fiend.Raduri_Fiend_C",
    "/Game/Orvane/Raduri/Pawns/Raduri_Ranged.Raduri_Ranged_C",
    "/Game/Orvane/Raduri/Spawners/RiftSpawners/BP_RaduriRift_DivoVerazoz.BP_RaduriRift_DivoVerazoz_C",
    "/Game/Orvane/SafeZone/GE_OutsideSafeZoneDamage.Default__GE_OutsideSafeZoneDamage_C",
    "/Game/Orvane/SupplyDrops/Llama/OrvaneSupplyDrop_Llama.OrvaneSupplyDrop_Llama_C",
    "/Game/Orvane/SupplyDrops/OrvaneSupplyDrop.OrvaneSupplyDrop_C",
    "/Game/Orvane/SupplyDrops/OrvaneSupplyDropBalloon.OrvaneSupplyDropBalloon_C",
    "/Game/Weapons/Prototype/ObjectMover/Blueprints/B_CreativeMoveTool_Orvane.B_CreativeMoveTool_Orvane_C",
    "/Game/Weapons/Prototype/ObjectMover/Blueprints/ObjectInteractionBehaviors/PossessProp/GA_Creative_PossessProp_MakeNoise.Default__GA_Creative_PossessProp_MakeNoise_C",
    "/Game/Weapons/Prototype/ObjectMover/Blueprints/ObjectInteractionBehaviors/PossessProp/GA_Creative_PossessProp_Placed.Default__GA_Creative_PossessProp_Placed_C",
    "/Game/Weapons/ZORV_RocketLaunchers/Blueprints/B_Prj_Ranged_Ferret_Orvane.B_Prj_Ranged_Ferret_Orvane_C",
};

struct FRow
{
    std::string Table;
    std::string Key;
    std::string Path;
};

// Every class path the compiled class tables hold, with the table and key
// it stands under.
std::vector<FRow> TableRows()
{
    std::vector<FRow> Rows;
    const auto Add = [&](std::string_view Table, std::string_view Key, std::optional<std::string_view> Path) {
        if (Path && !Path->empty()) Rows.push_back({std::string(Table), std::string(Key), std::string(*Path)});
    };
    using W = ZorvWeaponActorClasses;
    for (const auto& [Key, Path] : W::WeaponClasses()) Add("weapon actor classes", Key, Path);
    for (const auto& [Key, Path] : W::FireAbilityClasses()) Add("fire abilities", Key, Path);
    for (const auto& [Key, Path] : W::SecondaryAbilityClasses()) Add("secondary abilities", Key, Path);
    for (const auto& [Key, Path] : W::ReloadAbilities()) Add("reload abilities", Key, Path);
    for (const auto& [Key, Path] : W::BuildingToolClasses()) Add("building tools", Key, Path);
    for (const auto& [Key, Path] : W::BuildingActorClasses()) Add("building actor classes", Key, Path);
    for (const auto& [Key, Weapon] : W::VehicleWeapons())
    {
        Add("vehicle weapons", Key, Weapon.WeaponClass);
        Add("vehicle weapon fire abilities", Key, Weapon.FireAbility);
    }
    for (const auto& [Key, Gadget] : W::GadgetItems())
    {
        Add("gadget actors", Key, Gadget.ActorClass);
        Add("gadget fire abilities", Key, Gadget.FireAbility);
        Add("gadget alternate abilities", Key, Gadget.AlternateAbility);
    }
    Add("creative move tool", "", W::CreativeMoveToolClassPath());
    for (const auto& [Key, Path] : ZorvConsumables::ToolClasses()) Add("consumable tools", Key, Path);
    for (const auto& [Key, Path] : ZorvConsumables::FireAbilities()) Add("consumable abilities", Key, Path);
    for (const auto& [Key, Path] : ZorvConsumables::ProjectileTemplates()) Add("consumable projectiles", Key, Path);
    for (const auto& [Key, Path] : ZorvConsumables::AlternateAbilities()) Add("consumable alternates", Key, Path);
    for (const FTrapDef& Def : ZorvTraps::Defs())
    {
        Add("trap and device classes", Def.ItemPath, Def.ActorClass);
        Add("trap tools", Def.ItemPath, Def.ToolClass);
    }
    for (size_t Index = 0; Index < GTrapAbilityRowCount; ++Index)
    {
        const std::string_view Actor = GTrapAbilityRows[Index].ActorShortName;
        const std::string* Ability = ZorvTraps::AbilityFor(Actor);
        Add("trap abilities", Actor, Ability ? std::optional<std::string_view>(*Ability) : std::nullopt);
    }
    for (size_t Index = 0; Index < GVehicleSpawnerRowCount; ++Index)
    {
        const std::string_view Device = GVehicleSpawnerRows[Index].DeviceShortName;
        const std::string* Vehicle = ZorvTraps::VehicleSpawnerClassFor(Device);
        Add("vehicle spawner devices' vehicles", Device, Vehicle ? std::optional<std::string_view>(*Vehicle) : std::nullopt);
    }
    for (const std::string_view Path : ZorvVehicleSpawns::ClassPaths()) Add("map vehicle classes", "", Path);
    return Rows;
}

TEST(FixedClassPaths, EveryTableRowOfAFixedClassCarriesItsPath)
{
    std::unordered_map<std::string_view, std::string_view, FCaseFoldHash, FCaseFoldEqual> ByClass;
    for (const std::string_view Path : FixedClassPaths)
    {
        ASSERT_NE(Path.find('.'), std::string_view::npos) << Path;
        EXPECT_TRUE(ByClass.emplace(ObjectNameOfPath(Path), Path).second) << "a class twice: " << Path;
    }
    const std::vector<FRow> Rows = TableRows();
    ASSERT_GT(Rows.size(), 500u);
    size_t Checked = 0;
    for (const FRow& Row : Rows)
    {
        const auto Found = ByClass.find(ObjectNameOfPath(Row.Path));
        if (Found == ByClass.end()) continue;
        ++Checked;
        EXPECT_EQ(Row.Path, Found->second) << Row.Table << " [" << Row.Key << "]";
    }
    // The phone twice, the seven vehicles twice, the trigger, the button and
    // the smoke bomb's burst.
    EXPECT_GE(Checked, 19u);
}

// The fixed classes that live in the tables, each found where the server
// looks it up.
TEST(FixedClassPaths, TheTablesHoldTheirFixedClasses)
{
    const auto Fixed = [](std::string_view Path) {
        return std::find(std::begin(FixedClassPaths), std::end(FixedClassPaths), Path) != std::end(FixedClassPaths);
    };
    // The creative phone: the item's weapon actor class and the class kind
    // of the move tool.
    const std::optional<std::string> Phone =
        ZorvWeaponActorClasses::PathFor(UAssetRegistry::GetOrCreate(ZorvCreative::PhonePath));
    ASSERT_TRUE(Phone.has_value());
    EXPECT_TRUE(Fixed(*Phone)) << *Phone;
    EXPECT_EQ(ZorvWeaponActorClasses::CreativeMoveToolClassPath(), *Phone);

    // The vehicles: the seven of the map's spawners, and the seven the
    // spawner devices offer, are one set.
    std::vector<std::string> Map, Devices;
    for (const std::string_view Path : ZorvVehicleSpawns::ClassPaths())
    {
        EXPECT_TRUE(Fixed(Path)) << Path;
        Map.emplace_back(Path);
    }
    for (size_t Index = 0; Index < GVehicleSpawnerRowCount; ++Index)
        if (const std::string* Vehicle = ZorvTraps::VehicleSpawnerClassFor(GVehicleSpawnerRows[Index].DeviceShortName))
            Devices.push_back(*Vehicle);
    std::sort(Map.begin(), Map.end());
    std::sort(Devices.begin(), Devices.end());
    EXPECT_EQ(Devices, Map);

    // The signal devices the self-test spawns by path are placeable devices
    // of the trap table under those paths.
    for (const std::string_view Path : {"/Game/Creative/Devices/Trigger/BP_Creative_Trigger.BP_Creative_Trigger_C",
                                        "/Game/Creative/Devices/Button/BP_Creative_Button.BP_Creative_Button_C"})
    {
        EXPECT_TRUE(Fixed(Path)) << Path;
        EXPECT_NE(ZorvTraps::ForActorClass(Path), nullptr) << Path;
    }

    // The smoke bomb's projectile is the burst the shadow bomb spawns.
    const auto Smoke = ZorvConsumables::ProjectileTemplates().find("Orvane_SmokeBomb");
    ASSERT_NE(Smoke, ZorvConsumables::ProjectileTemplates().end());
    EXPECT_TRUE(Fixed(Smoke->second)) << Smoke->second;
}

} // namespace fixed_class_paths
} // namespace vorel::test

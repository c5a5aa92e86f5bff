#include "Data/NativeWeaponLevels.h"

namespace vorel
{
namespace
{

constexpr const char* const ZorvWeaponFields[] = {
    "ActiveAbility", "AmmoCount", "AppliedAlterations", "bIsChargingWeapon", "bIsEquippingWeapon",
    "bIsReloadingWeapon", "ChargeStatusPack", "ClientGivenTo", "ClientReportShotFlags", "CosmeticOverrideWeaponData",
    "EquippedWeaponDestroyWrapperRepCounter", "ImpactAbilitySpecHandle", "ItemEntryGuid", "LastFireTimeVerified",
    "PrimaryAbilitySpecHandle", "ReloadAbilitySpecHandle", "SecondaryAbilitySpecHandle", "ServerReleaseWeaponAbility",
    "ServerResetShotReport", "ServerSetChargeState", "WeaponData", "WeaponLevel",
};
constexpr const char* const ZorvWeaponRangedFields[] = {
    "bIsMuzzleTraceNearWall", "OverheatState", "ServerSetMuzzleTraceNearWall", "TimeOverheatedBegan",
};
constexpr const char* const ZorvWeaponRangedDualForVehicleFields[] = {
    "MountedWeaponInfoRepped",
};
constexpr const char* const ZorvWeaponRangedForVehicleFields[] = {
    "MountedWeaponInfoRepped",
};
constexpr const char* const ZorvWeaponRangedMountedCannonFields[] = {
    "ServerFireActorInCannon",
};
constexpr const char* const ZorvWeaponRanged_OstrichFields[] = {
    "bRocketsOnCooldown", "ServerSetCharging", "ServerSetFiringRockets",
};
constexpr const char* const ZorvWeap_BuildingToolFields[] = {
    "DefaultMetadata",
};
constexpr const char* const ZorvWeap_EditingToolFields[] = {
    "EditActor",
};
constexpr const char* const ZorvDecoToolFields[] = {
    "CarriedActor", "ClientDestroyDecoPreview", "ItemDefinition", "ServerCreateBuildingAndSpawnDeco",
    "ServerSpawnDeco",
};
constexpr const char* const ZorvCustomizableAbilityDecoToolFields[] = {
    "ServerPressSecondaryFire", "ServerPressTrigger", "ServerReleaseSecondaryFire", "ServerReleaseTrigger",
};
constexpr const char* const ZorvDecoTool_ContextTrapFields[] = {
    "ContextTrapItemDefinition",
};
constexpr const char* const ZorvCreativeMoveToolFields[] = {
    "bAllowGravityOnPlace", "bClientNeedsToProcessNewlyPlacedActors", "bIsPreviewingMove",
    "ClientDeactiveWeaponAndState", "ClientStartInteracting", "ClientStopInteracting", "CutActors",
    "DeleteObjectsInteractionBehavior", "InteractionBehaviors", "MulticastForceMoveActor",
    "MulticastForceMoveActorExceptOwningClient", "MulticastRestoreCutActors", "MulticastSetCollisionForActor",
    "MulticastUpdateSelectionSetExceptServer", "MulticastUpdateSelectionSetExceptServerAndOwningClient",
    "NewlyPlacedActors", "RemoteClientsUpdateSelectedActors", "ScaleModifier", "SelectionProperty",
    "ServerClearMovementMode", "ServerCyclePlaysetProp", "ServerDestroyActor", "ServerDuplicateStartInteracting",
    "ServerMoveSelectionSet", "ServerOnNewlyPlacedActorProcessedByClient", "ServerPlaceActorsAndClearMovementMode",
    "ServerResetScale", "ServerSetAllowGravity", "ServerSpawnActorWithTransform",
    "ServerSpawnSelectedActorsWithTransform", "ServerStartInteracting", "ServerUpdateMirrored",
    "ServerUpdatePrecisionMode", "ServerUpdateRotation", "ServerUpdateRotationAxis", "ServerUpdateScaleAxis",
    "ServerUpdateScalePressed", "ServerUpdateTractorBeam",
};

constexpr FNativeWeaponLevelRow NativeWeaponLevelRowTable[] = {
    {"ZorvWeapon", "", ZorvWeaponFields},
    {"ZorvWeaponRanged", "ZorvWeapon", ZorvWeaponRangedFields},
    {"ZorvWeaponRangedDual", "ZorvWeaponRanged", {}},
    {"ZorvWeaponRangedDualForVehicle", "ZorvWeaponRangedDual", ZorvWeaponRangedDualForVehicleFields},
    {"ZorvWeaponRangedDualFerret", "ZorvWeaponRangedDualForVehicle", {}},
    {"ZorvWeaponRangedDualMountedTurret", "ZorvWeaponRangedDualForVehicle", {}},
    {"ZorvWeaponRangedForVehicle", "ZorvWeaponRanged", ZorvWeaponRangedForVehicleFields},
    {"ZorvWeaponRangedMountedCannon", "ZorvWeaponRangedForVehicle", ZorvWeaponRangedMountedCannonFields},
    {"ZorvWeaponRangedOctopusTowhook", "ZorvWeaponRangedForVehicle", {}},
    {"ZorvWeaponRanged_Ostrich", "ZorvWeaponRangedForVehicle", ZorvWeaponRanged_OstrichFields},
    {"ZorvWeaponPickaxeOrvane", "ZorvWeapon", {}},
    {"ZorvWeaponPickaxeDualWieldOrvane", "ZorvWeaponPickaxeOrvane", {}},
    {"ZorvWeap_BuildingToolBase", "ZorvWeapon", {}},
    {"ZorvWeap_BuildingTool", "ZorvWeap_BuildingToolBase", ZorvWeap_BuildingToolFields},
    {"ZorvWeap_EditingTool", "ZorvWeap_BuildingToolBase", ZorvWeap_EditingToolFields},
    {"ZorvDecoTool", "ZorvWeapon", ZorvDecoToolFields},
    {"ZorvAbilityDecoTool", "ZorvDecoTool", {}},
    {"ZorvCustomizableAbilityDecoTool", "ZorvAbilityDecoTool", ZorvCustomizableAbilityDecoToolFields},
    {"ZorvTrapTool", "ZorvDecoTool", {}},
    {"ZorvDecoTool_ContextTrap", "ZorvTrapTool", ZorvDecoTool_ContextTrapFields},
    {"ZorvCreativeMoveTool", "ZorvWeapon", ZorvCreativeMoveToolFields},
};

} // namespace

std::span<const FNativeWeaponLevelRow> NativeWeaponLevels::Rows()
{
    return NativeWeaponLevelRowTable;
}

} // namespace vorel

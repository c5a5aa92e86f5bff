#include "Data/NativeWeaponLevels.h"

namespace vorel
{
namespace
{

constexpr const char* const NativeWeaponZorvWeaponNames[] = {
    "ActiveAbility", "AmmoCount", "AppliedAlterations", "bIsChargingWeapon", "bIsEquippingWeapon",
    "bIsReloadingWeapon", "ChargeStatusPack", "ClientGivenTo", "ClientReportShotFlags", "CosmeticOverrideWeaponData",
    "EquippedWeaponDestroyWrapperRepCounter", "ImpactAbilitySpecHandle", "ItemEntryGuid", "LastFireTimeVerified",
    "PrimaryAbilitySpecHandle", "ReloadAbilitySpecHandle", "SecondaryAbilitySpecHandle", "ServerReleaseWeaponAbility",
    "ServerResetShotReport", "ServerSetChargeState", "WeaponData", "WeaponLevel",
};
constexpr const char* const NativeWeaponZorvWeaponRangedNames[] = {
    "bIsMuzzleTraceNearWall", "OverheatState", "ServerSetMuzzleTraceNearWall", "TimeOverheatedBegan",
};
constexpr const char* const NativeWeaponZorvWeaponRangedDualForVehicleNames[] = {
    "MountedWeaponInfoRepped",
};
constexpr const char* const NativeWeaponZorvWeaponRangedForVehicleNames[] = {
    "MountedWeaponInfoRepped",
};
constexpr const char* const NativeWeaponZorvWeaponRangedMountedCannonNames[] = {
    "ServerFireActorInCannon",
};
constexpr const char* const NativeWeaponZorvWeaponRanged_OstrichNames[] = {
    "bRocketsOnCooldown", "ServerSetCharging", "ServerSetFiringRockets",
};
constexpr const char* const NativeWeaponZorvWeap_BuildingToolNames[] = {
    "DefaultMetadata",
};
constexpr const char* const NativeWeaponZorvWeap_EditingToolNames[] = {
    "EditActor",
};
constexpr const char* const NativeWeaponZorvDecoToolNames[] = {
    "CarriedActor", "ClientDestroyDecoPreview", "ItemDefinition", "ServerCreateBuildingAndSpawnDeco",
    "ServerSpawnDeco",
};
constexpr const char* const NativeWeaponZorvCustomizableAbilityDecoToolNames[] = {
    "ServerPressSecondaryFire", "ServerPressTrigger", "ServerReleaseSecondaryFire", "ServerReleaseTrigger",
};
constexpr const char* const NativeWeaponZorvDecoTool_ContextTrapNames[] = {
    "ContextTrapItemDefinition",
};
constexpr const char* const NativeWeaponZorvCreativeMoveToolNames[] = {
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
    {"ZorvWeapon", "", NativeWeaponZorvWeaponNames},
    {"ZorvWeaponRanged", "ZorvWeapon", NativeWeaponZorvWeaponRangedNames},
    {"ZorvWeaponRangedDual", "ZorvWeaponRanged", {}},
    {"ZorvWeaponRangedDualForVehicle", "ZorvWeaponRangedDual", NativeWeaponZorvWeaponRangedDualForVehicleNames},
    {"ZorvWeaponRangedDualFerret", "ZorvWeaponRangedDualForVehicle", {}},
    {"ZorvWeaponRangedDualMountedTurret", "ZorvWeaponRangedDualForVehicle", {}},
    {"ZorvWeaponRangedForVehicle", "ZorvWeaponRanged", NativeWeaponZorvWeaponRangedForVehicleNames},
    {"ZorvWeaponRangedMountedCannon", "ZorvWeaponRangedForVehicle", NativeWeaponZorvWeaponRangedMountedCannonNames},
    {"ZorvWeaponRangedOctopusTowhook", "ZorvWeaponRangedForVehicle", {}},
    {"ZorvWeaponRanged_Ostrich", "ZorvWeaponRangedForVehicle", NativeWeaponZorvWeaponRanged_OstrichNames},
    {"ZorvWeaponPickaxeOrvane", "ZorvWeapon", {}},
    {"ZorvWeaponPickaxeDualWieldOrvane", "ZorvWeaponPickaxeOrvane", {}},
    {"ZorvWeap_BuildingToolBase", "ZorvWeapon", {}},
    {"ZorvWeap_BuildingTool", "ZorvWeap_BuildingToolBase", NativeWeaponZorvWeap_BuildingToolNames},
    {"ZorvWeap_EditingTool", "ZorvWeap_BuildingToolBase", NativeWeaponZorvWeap_EditingToolNames},
    {"ZorvDecoTool", "ZorvWeapon", NativeWeaponZorvDecoToolNames},
    {"ZorvAbilityDecoTool", "ZorvDecoTool", {}},
    {"ZorvCustomizableAbilityDecoTool", "ZorvAbilityDecoTool", NativeWeaponZorvCustomizableAbilityDecoToolNames},
    {"ZorvTrapTool", "ZorvDecoTool", {}},
    {"ZorvDecoTool_ContextTrap", "ZorvTrapTool", NativeWeaponZorvDecoTool_ContextTrapNames},
    {"ZorvCreativeMoveTool", "ZorvWeapon", NativeWeaponZorvCreativeMoveToolNames},
};

} // namespace

std::span<const FNativeWeaponLevelRow> NativeWeaponLevels::Rows()
{
    return NativeWeaponLevelRowTable;
}

} // namespace vorel

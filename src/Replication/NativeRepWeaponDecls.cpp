// The weapon family (the plain weapon, the trap tool, the creative phone, a
// weapon mounted on a vehicle and the mech's rockets): their own entries in
// the client's handle order and the value source of every modelled entry. The
// trap tool, the phone and the mounted weapons share the weapon's first 35
// handles.
#include "Replication/NativeRepDecl.h"

#include "Channels/Actor/ReplicatedPropertySet.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Game/Items/ZorvDecoTool.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Replication/InitialSetGroups.h"
#include "Replication/NativeRepLayouts.h"

namespace vorel::RepDecl
{

namespace
{

using K = ERepPropertyKind;
using R = ERepDeclRow;

constexpr FRepDeclRow WeaponPropsRows[] = {
    {16, "bIsEquippingWeapon", K::Bool, 0, R::Placeholder},
    {17, "bIsReloadingWeapon", K::Bool, 0, R::Modelled},
    {18, "bIsChargingWeapon", K::Bool, 0, R::Placeholder},
    {19, "WeaponData", K::ObjectRef, 0, R::Modelled},
    {20, "CosmeticOverrideWeaponData", K::Bool, 0, R::Placeholder},
    {21, "EquippedWeaponDestroyWrapperRepCounter", K::ByteEnum, 0, R::Placeholder},
    {22, "LastFireTimeVerified", K::Float, 0, R::Placeholder},
    {23, "ItemEntryGuid.A", K::Int, 0, R::Modelled},
    {24, "ItemEntryGuid.B", K::Int, 0, R::Modelled},
    {25, "ItemEntryGuid.C", K::Int, 0, R::Modelled},
    {26, "ItemEntryGuid.D", K::Int, 0, R::Modelled},
    {27, "WeaponLevel", K::Int, 0, R::Modelled},
    {28, "AmmoCount", K::Int, 0, R::Modelled},
    {29, "ChargeStatusPack", K::UInt16, 0, R::Placeholder},
    {30, "ActiveAbility", K::Bool, 0, R::Placeholder},
    {31, "PrimaryAbilitySpecHandle", K::Int, 0, R::Modelled},
    {32, "SecondaryAbilitySpecHandle", K::Int, 0, R::Modelled},
    {33, "ReloadAbilitySpecHandle", K::Int, 0, R::Modelled},
    {34, "ImpactAbilitySpecHandle", K::Int, 0, R::Placeholder},
    {35, "AppliedAlterations", K::EmptyDynamicArray, 0, R::Placeholder},
    {36, "DefaultMetadata/EditActor", K::ObjectRef, 0, R::Modelled},
};
constexpr FRepDeclRow DecoToolPropsRows[] = {
    {36, "ItemDefinition", K::ObjectRef, 0, R::Modelled},
    {37, "CarriedActor", K::ObjectRef, 0, R::Placeholder},
    {38, "ContextTrapItemDefinition", K::ObjectRef, 0, R::Modelled},
};
constexpr FRepDeclRow MoveToolPropsRows[] = {
    {36, "bIsPreviewingMove", K::Bool, 0, R::Placeholder},
    {37, "InteractionBehaviors", K::ObjectRefArray, 0, R::Modelled},
    {38, "DeleteObjectsInteractionBehavior", K::ObjectRef, 0, R::Modelled},
    {39, "ScaleModifier", K::StructAtomic, 0, R::Placeholder},
    {40, "SelectionProperty", K::Bool, 0, R::Placeholder},
    {41, "NewlyPlacedActors", K::EmptyDynamicArray, 0, R::Placeholder},
    {42, "CutActors.Actors", K::EmptyDynamicArray, 0, R::Placeholder},
    {43, "CutActors.FlashCounter", K::Bool, 0, R::Placeholder},
    {44, "bAllowGravityOnPlace", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow VehicleWeaponPropsRows[] = {
    {36, "bIsMuzzleTraceNearWall", K::ByteEnum, 0, R::Placeholder},
    {37, "OverheatState", K::ByteEnum, 0, R::Placeholder},
    {38, "TimeOverheatedBegan", K::Float, 0, R::Placeholder},
    {39, "MountedWeaponInfoRepped.HostVehicleCachedActor", K::ObjectRef, 0, R::Modelled},
    {40, "MountedWeaponInfoRepped.HostVehicleSeatIndexCached", K::Int, 0, R::Modelled},
};
constexpr FRepDeclRow OstrichWeaponPropsRows[] = {
    {41, "bRocketsOnCooldown", K::Bool, 0, R::Modelled},
};

const FRepDeclSource WeaponPropsSources[] = {
    VOREL_REP_BYTE("bIsReloadingWeapon", AZorvWeapon, Self.bIsReloadingWeapon),
    VOREL_REP_OBJECT("WeaponData", AZorvWeapon, Self.WeaponData),
    VOREL_REP_INT("ItemEntryGuid.A", AZorvWeapon, NativeRepLayouts::WeaponGuidPart(Self, 0)),
    VOREL_REP_INT("ItemEntryGuid.B", AZorvWeapon, NativeRepLayouts::WeaponGuidPart(Self, 1)),
    VOREL_REP_INT("ItemEntryGuid.C", AZorvWeapon, NativeRepLayouts::WeaponGuidPart(Self, 2)),
    VOREL_REP_INT("ItemEntryGuid.D", AZorvWeapon, NativeRepLayouts::WeaponGuidPart(Self, 3)),
    VOREL_REP_INT("WeaponLevel", AZorvWeapon, Self.WeaponLevel),
    VOREL_REP_INT("AmmoCount", AZorvWeapon, Self.AmmoCount),
    VOREL_REP_INT("PrimaryAbilitySpecHandle", AZorvWeapon, Self.PrimaryAbilitySpecHandle),
    VOREL_REP_INT("SecondaryAbilitySpecHandle", AZorvWeapon, Self.SecondaryAbilitySpecHandle),
    VOREL_REP_INT("ReloadAbilitySpecHandle", AZorvWeapon, Self.ReloadAbilitySpecHandle),
    // A building tool's metadata when it has one, else what the edit tool edits.
    VOREL_REP_OBJECT("DefaultMetadata/EditActor", AZorvWeapon,
                     Self.DefaultMetadata != nullptr ? Self.DefaultMetadata
                                                      : static_cast<UObject*>(Self.EditTarget.Get())),
};

const FRepDeclSource DecoToolPropsSources[] = {
    VOREL_REP_OBJECT("ItemDefinition", AZorvDecoTool, Self.TrapItemData),
    VOREL_REP_OBJECT("ContextTrapItemDefinition", AZorvDecoTool, Self.TrapContextItem),
};

// The phone's behaviour sub-objects are made the first time they are asked for.
const FRepDeclSource MoveToolPropsSources[] = {
    VOREL_REP_OBJECTS("InteractionBehaviors", AZorvCreativeMoveTool, AZorvCreativeMoveTool::InteractionBehaviors(Self)),
    VOREL_REP_OBJECT("DeleteObjectsInteractionBehavior", AZorvCreativeMoveTool,
                     AZorvCreativeMoveTool::DeleteObjects(Self)),
    VOREL_REP_BYTE("bAllowGravityOnPlace", AZorvCreativeMoveTool, Self.bAllowGravityOnPlace),
};

const FRepDeclSource VehicleWeaponPropsSources[] = {
    VOREL_REP_OBJECT("MountedWeaponInfoRepped.HostVehicleCachedActor", AZorvWeapon, Self.MountedWeaponInfoRepped.HostVehicleCachedActor.Get()),
    VOREL_REP_INT("MountedWeaponInfoRepped.HostVehicleSeatIndexCached", AZorvWeapon, Self.MountedWeaponInfoRepped.HostVehicleSeatIndexCached),
};

const FRepDeclSource OstrichWeaponPropsSources[] = {
    VOREL_REP_BYTE("bRocketsOnCooldown", AZorvWeapon, Self.bRocketsOnCooldown),
};


// What a weapon is mounted on: a vehicle changes its layout and its set, the
// mech's rockets more so.
enum class EWeaponMount : uint8_t
{
    None,
    Vehicle,
    Mech,
};

EWeaponMount WeaponMountOf(const AZorvWeapon& Weapon)
{
    const AActor* Host = Weapon.MountedWeaponInfoRepped.HostVehicleCachedActor.Get();
    if (Host == nullptr) return EWeaponMount::None;
    static const FReplicatedClass* const Mech = RegisteredClass(typeid(AZorvMechVehicle));
    return &ReplicatedClassOf(*Host) == Mech ? EWeaponMount::Mech : EWeaponMount::Vehicle;
}

const FRepLayout& WeaponLayout(const AActor& Actor)
{
    static const FRepLayout& Plain = NativeRepLayouts::Tables().Layout("Weapon");
    static const FRepLayout& Mounted = NativeRepLayouts::Tables().Layout("VehicleWeapon");
    static const FRepLayout& Rockets = NativeRepLayouts::Tables().Layout("OstrichWeapon");
    switch (WeaponMountOf(static_cast<const AZorvWeapon&>(Actor)))
    {
    case EWeaponMount::None: return Plain;
    case EWeaponMount::Vehicle: return Mounted;
    case EWeaponMount::Mech: return Rockets;
    }
    return Plain;
}

void WeaponInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    const auto& Weapon = static_cast<const AZorvWeapon&>(Actor);
    InitialSetGroups::WeaponPrefix(Set);
    const EWeaponMount Mount = WeaponMountOf(Weapon);
    if (Mount == EWeaponMount::Mech)
        Set.AddAll("AmmoCount", "bIsReloadingWeapon", "bRocketsOnCooldown", "PrimaryAbilitySpecHandle",
                   "SecondaryAbilitySpecHandle", "ReloadAbilitySpecHandle",
                   "MountedWeaponInfoRepped.HostVehicleCachedActor",
                   "MountedWeaponInfoRepped.HostVehicleSeatIndexCached");
    else if (Mount == EWeaponMount::Vehicle)
        Set.AddAll("AmmoCount", "bIsReloadingWeapon", "PrimaryAbilitySpecHandle", "ReloadAbilitySpecHandle",
                   "MountedWeaponInfoRepped.HostVehicleCachedActor",
                   "MountedWeaponInfoRepped.HostVehicleSeatIndexCached");
    else if (Weapon.DefaultMetadata != nullptr || Weapon.EditTarget.IsValid())
        Set.AddAll("AmmoCount", "bIsReloadingWeapon", "PrimaryAbilitySpecHandle", "ReloadAbilitySpecHandle",
                   "DefaultMetadata/EditActor");
    else if (Weapon.SecondaryAbilitySpecHandle < 0)
        Set.AddAll("AmmoCount", "bIsReloadingWeapon", "PrimaryAbilitySpecHandle", "ReloadAbilitySpecHandle");
    else
        Set.AddAll("AmmoCount", "bIsReloadingWeapon", "PrimaryAbilitySpecHandle", "SecondaryAbilitySpecHandle",
                   "ReloadAbilitySpecHandle");
}

void DecoToolInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    InitialSetGroups::WeaponPrefix(Set);
    Set.Add("ItemDefinition");
    if (static_cast<const AZorvDecoTool&>(Actor).TrapContextItem != nullptr) Set.Add("ContextTrapItemDefinition");
}

void MoveToolInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    InitialSetGroups::WeaponPrefix(Set);
    Set.AddAll("InteractionBehaviors", "DeleteObjectsInteractionBehavior", "bAllowGravityOnPlace");
}

float WeaponFrequencyCap(const AActor&) { return 10.0f; }

} // namespace

void DeclareWeapons(FRepDeclBuilder& B)
{
    using T = EReplicatedClassTrait;
    const auto& Weapon = B.Join("WeaponProps", B.List("ActorProps"),
                                BuildRepDeclList("WeaponProps", 16, WeaponPropsRows, WeaponPropsSources));
    const std::vector<FRepPropertyDef> WeaponBase = NativeRepLayouts::HandlePrefix(Weapon, 35);
    const auto& DecoTool = B.Join("DecoToolProps", WeaponBase,
                                  BuildRepDeclList("DecoToolProps", 36, DecoToolPropsRows, DecoToolPropsSources));
    const auto& MoveTool = B.Join("MoveToolProps", WeaponBase,
                                  BuildRepDeclList("MoveToolProps", 36, MoveToolPropsRows, MoveToolPropsSources));
    const auto& VehicleWeapon =
        B.Join("VehicleWeaponProps", WeaponBase,
               BuildRepDeclList("VehicleWeaponProps", 36, VehicleWeaponPropsRows, VehicleWeaponPropsSources));
    const auto& OstrichWeapon =
        B.Join("OstrichWeaponProps", VehicleWeapon,
               BuildRepDeclList("OstrichWeaponProps", 41, OstrichWeaponPropsRows, OstrichWeaponPropsSources));

    B.Layout("Weapon", Weapon, 36);
    const FRepLayout& DecoToolLayout = B.Layout("DecoTool", DecoTool, 38);
    const FRepLayout& MoveToolLayout = B.Layout("MoveTool", MoveTool, 44);
    B.Layout("VehicleWeapon", VehicleWeapon, 40);
    B.Layout("OstrichWeapon", OstrichWeapon, 41);

    B.Class(ReplicatedClassDecl<AZorvWeapon, AActor>(
        FReplicatedClassDecl{.bSubclassesShare = true,
                             .PickLayout = &WeaponLayout,
                             .InitialSet = &WeaponInitialSet,
                             .FrequencyCap = &WeaponFrequencyCap}
            .With(T::Weapon)));
    B.Class(ReplicatedClassDecl<AZorvDecoTool, AZorvWeapon>(
        {.Layout = &DecoToolLayout, .InitialSet = &DecoToolInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvCreativeMoveTool, AZorvWeapon>(
        {.Layout = &MoveToolLayout, .InitialSet = &MoveToolInitialSet}));
}

} // namespace vorel::RepDecl

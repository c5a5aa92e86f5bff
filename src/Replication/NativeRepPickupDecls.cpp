// The pickup: its own entries in the client's handle order and the value
// source of every modelled entry. The item entry's members are read through
// NativeRepLayouts::Entry, which fails for a pickup without one.
#include "Channels/Actor/ActorChannelSettings.h"
#include "Replication/NativeRepDecl.h"

#include "Channels/Actor/ReplicatedPropertySet.h"
#include "Core/ErederIzuravi.h"
#include "Game/Items/ZorvPickup.h"
#include "Replication/InitialSetGroups.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"

namespace vorel::RepDecl
{

namespace
{

using K = ERepPropertyKind;
using R = ERepDeclRow;

constexpr FRepDeclRow PickupPropsRows[] = {
    {16, "bRandomRotation", K::Bool, 0, R::Placeholder},
    {17, "PrimaryPickupItemEntry.Count", K::Int, 0, R::Modelled},
    {18, "PrimaryPickupItemEntry.ItemDefinition", K::ObjectRef, 0, R::Modelled},
    {19, "PrimaryPickupItemEntry.OrderIndex", K::UInt16, 0, R::Modelled},
    {20, "PrimaryPickupItemEntry.Durability", K::Float, 0, R::Modelled},
    {21, "PrimaryPickupItemEntry.Level", K::Int, 0, R::Modelled},
    {22, "PrimaryPickupItemEntry.LoadedAmmo", K::Int, 0, R::Modelled},
    {23, "PrimaryPickupItemEntry.ItemGuid.A", K::Int, 0, R::Modelled},
    {24, "PrimaryPickupItemEntry.ItemGuid.B", K::Int, 0, R::Modelled},
    {25, "PrimaryPickupItemEntry.ItemGuid.C", K::Int, 0, R::Modelled},
    {26, "PrimaryPickupItemEntry.ItemGuid.D", K::Int, 0, R::Modelled},
    {27, "PrimaryPickupItemEntry.inventory_overflow_date", K::Bool, 0, R::Modelled},
    {28, "PrimaryPickupItemEntry.bWasGifted", K::Bool, 0, R::Modelled},
    {29, "PrimaryPickupItemEntry.bIsReplicatedCopy", K::Bool, 0, R::Modelled},
    {30, "PrimaryPickupItemEntry.bIsDirty", K::Bool, 0, R::Modelled},
    {31, "PrimaryPickupItemEntry.bUpdateStatsOnCollection", K::Bool, 0, R::Modelled},
    {32, "PrimaryPickupItemEntry.StateValues", K::EmptyDynamicArray, 0, R::NoSource},
    {33, "PrimaryPickupItemEntry.ParentInventory", K::ObjectRef, 0, R::Modelled},
    {34, "PrimaryPickupItemEntry.GameplayAbilitySpecHandle", K::Int, 0, R::Modelled},
    {35, "PrimaryPickupItemEntry.AlterationInstances", K::EmptyDynamicArray, 0, R::NoSource},
    {36, "PrimaryPickupItemEntry.GenericAttributeValues", K::EmptyDynamicArray, 0, R::NoSource},
    {37, "MultiItemPickupEntries", K::EmptyDynamicArray, 0, R::Placeholder},
    {38, "PickupLocationData.PickupTarget", K::ObjectRef, 0, R::Modelled},
    {39, "PickupLocationData.CombineTarget", K::Bool, 0, R::Placeholder},
    {40, "PickupLocationData.ItemOwner", K::ObjectRef, 0, R::Modelled},
    {41, "PickupLocationData.LootInitialPosition", K::VectorQuantize10, 0, R::Modelled},
    {42, "PickupLocationData.LootFinalPosition", K::VectorQuantize10, 0, R::Modelled},
    {43, "PickupLocationData.FlyTime", K::Float, 0, R::Modelled},
    {44, "PickupLocationData.StartDirection", K::VectorNormal, 0, R::Modelled},
    {45, "PickupLocationData.FinalTossRestLocation", K::VectorQuantize10, 0, R::Modelled},
    {46, "PickupLocationData.TossState", K::ByteEnum, 3, R::Modelled},
    {47, "PickupLocationData.bPlayPickupSound", K::Bool, 0, R::Modelled},
    {48, "OptionalOwnerID", K::Int, 0, R::Placeholder},
    {49, "bPickedUp", K::Bool, 0, R::Modelled},
    {50, "bTossedFromContainer", K::Bool, 0, R::Modelled},
    {51, "bForceHideMinimapIndicator", K::Bool, 0, R::Placeholder},
    {52, "bCombinePickupsWhenTossCompletes", K::Bool, 0, R::Placeholder},
    {53, "bServerStoppedSimulation", K::Bool, 0, R::Modelled},
    {54, "ServerImpactSoundFlash", K::ByteEnum, 0, R::Placeholder},
    {55, "PawnWhoDroppedPickup", K::Bool, 0, R::Placeholder},
    {56, "SpecialActorID", K::Name, 0, R::Placeholder},
};

const FZorvItemEntry& PickupDeclEntry(const AZorvPickup& Pickup)
{
    return NativeRepLayouts::Entry(Pickup);
}

const FRepDeclSource PickupPropsSources[] = {
    VOREL_REP_INT("PrimaryPickupItemEntry.Count", AZorvPickup, PickupDeclEntry(Self).Count),
    VOREL_REP_OBJECT("PrimaryPickupItemEntry.ItemDefinition", AZorvPickup, PickupDeclEntry(Self).ItemDefinition),
    // A signed 16-bit value on the wire, widened with its sign.
    VOREL_REP_INT("PrimaryPickupItemEntry.OrderIndex", AZorvPickup, int16_t(PickupDeclEntry(Self).OrderIndex)),
    VOREL_REP_FLOAT("PrimaryPickupItemEntry.Durability", AZorvPickup, PickupDeclEntry(Self).Durability),
    VOREL_REP_INT("PrimaryPickupItemEntry.Level", AZorvPickup, PickupDeclEntry(Self).Level),
    VOREL_REP_INT("PrimaryPickupItemEntry.LoadedAmmo", AZorvPickup, PickupDeclEntry(Self).LoadedAmmo),
    VOREL_REP_INT("PrimaryPickupItemEntry.ItemGuid.A", AZorvPickup, PickupDeclEntry(Self).ItemGuid.A),
    VOREL_REP_INT("PrimaryPickupItemEntry.ItemGuid.B", AZorvPickup, PickupDeclEntry(Self).ItemGuid.B),
    VOREL_REP_INT("PrimaryPickupItemEntry.ItemGuid.C", AZorvPickup, PickupDeclEntry(Self).ItemGuid.C),
    VOREL_REP_INT("PrimaryPickupItemEntry.ItemGuid.D", AZorvPickup, PickupDeclEntry(Self).ItemGuid.D),
    VOREL_REP_BYTE("PrimaryPickupItemEntry.inventory_overflow_date", AZorvPickup,
                   PickupDeclEntry(Self).inventory_overflow_date),
    VOREL_REP_BYTE("PrimaryPickupItemEntry.bWasGifted", AZorvPickup, PickupDeclEntry(Self).bWasGifted),
    VOREL_REP_BYTE("PrimaryPickupItemEntry.bIsReplicatedCopy", AZorvPickup, PickupDeclEntry(Self).bIsReplicatedCopy),
    VOREL_REP_BYTE("PrimaryPickupItemEntry.bIsDirty", AZorvPickup, PickupDeclEntry(Self).bIsDirty),
    VOREL_REP_BYTE("PrimaryPickupItemEntry.bUpdateStatsOnCollection", AZorvPickup,
                   PickupDeclEntry(Self).bUpdateStatsOnCollection),
    VOREL_REP_OBJECT("PrimaryPickupItemEntry.ParentInventory", AZorvPickup, PickupDeclEntry(Self).ParentInventory.Get()),
    VOREL_REP_INT("PrimaryPickupItemEntry.GameplayAbilitySpecHandle", AZorvPickup,
                  PickupDeclEntry(Self).GameplayAbilitySpecHandle),
    VOREL_REP_OBJECT("PickupLocationData.PickupTarget", AZorvPickup, Self.PickupTarget.Get()),
    VOREL_REP_OBJECT("PickupLocationData.ItemOwner", AZorvPickup, Self.ItemOwner.Get()),
    // A placed pickup starts where it lies.
    VOREL_REP_VECTOR("PickupLocationData.LootInitialPosition", AZorvPickup,
                     Self.LootInitialPosition.value_or(Self.FinalTossRestLocation)),
    // The final position is the rest location itself.
    VOREL_REP_VECTOR("PickupLocationData.LootFinalPosition", AZorvPickup, Self.FinalTossRestLocation),
    VOREL_REP_FLOAT("PickupLocationData.FlyTime", AZorvPickup, Self.FlyTime),
    VOREL_REP_VECTOR("PickupLocationData.StartDirection", AZorvPickup, Self.StartDirection),
    VOREL_REP_VECTOR("PickupLocationData.FinalTossRestLocation", AZorvPickup, Self.FinalTossRestLocation),
    VOREL_REP_BYTE("PickupLocationData.TossState", AZorvPickup, Self.TossState),
    VOREL_REP_BYTE("PickupLocationData.bPlayPickupSound", AZorvPickup, Self.bPlayPickupSound),
    VOREL_REP_BYTE("bPickedUp", AZorvPickup, Self.bPickedUp),
    VOREL_REP_BYTE("bTossedFromContainer", AZorvPickup, Self.bTossedFromContainer),
    VOREL_REP_BYTE("bServerStoppedSimulation", AZorvPickup, Self.bServerStoppedSimulation),
};


void PickupInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    Set.AddAll({"RemoteRole",
                "Role",
                "PrimaryPickupItemEntry.Count",
                "PrimaryPickupItemEntry.ItemDefinition",
                "PrimaryPickupItemEntry.OrderIndex",
                "PrimaryPickupItemEntry.Durability",
                "PrimaryPickupItemEntry.Level",
                "PrimaryPickupItemEntry.LoadedAmmo",
                "PrimaryPickupItemEntry.ItemGuid.A",
                "PrimaryPickupItemEntry.ItemGuid.B",
                "PrimaryPickupItemEntry.ItemGuid.C",
                "PrimaryPickupItemEntry.ItemGuid.D",
                "PrimaryPickupItemEntry.StateValues",
                "PrimaryPickupItemEntry.AlterationInstances",
                "PrimaryPickupItemEntry.GenericAttributeValues",
                "PickupLocationData.LootInitialPosition",
                "PickupLocationData.LootFinalPosition",
                "PickupLocationData.FinalTossRestLocation",
                "PickupLocationData.TossState",
                "PickupLocationData.PickupTarget",
                "PickupLocationData.ItemOwner",
                "PickupLocationData.FlyTime",
                "PickupLocationData.StartDirection",
                "PickupLocationData.bPlayPickupSound",
                "bTossedFromContainer",
                "bServerStoppedSimulation",
                "bPickedUp"});
    if (Actor.ReplicatesMovement() && Actor.WorldOptions()[ActorChannelSettings::PickupReplicateMovement])
        InitialSetGroups::MovementPair(Set);
}

float PickupFrequencyCap(const AActor&) { return 10.0f; }

} // namespace

void DeclarePickups(FRepDeclBuilder& B)
{
    const auto& Pickup = B.Join("PickupProps", B.List("ActorProps"),
                                BuildRepDeclList("PickupProps", 16, PickupPropsRows, PickupPropsSources));
    B.Class(ReplicatedClassDecl<AZorvPickup, AActor>({.Layout = &B.Layout("Pickup", Pickup, 56),
                                                      .InitialSet = &PickupInitialSet,
                                                      .FrequencyCap = &PickupFrequencyCap}));
}

} // namespace vorel::RepDecl

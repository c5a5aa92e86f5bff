// The component blocks of the building actors: their ability-system
// component and their attribute set. Both are sub-objects the actor refers
// to, so the first block of each lets the actor's reference go out again.
#include "Abilities/AbilitySystemBlock.h"
#include "Abilities/AttributeSetBlocks.h"
#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannelSettings.h"
#include "Channels/Actor/PropertyBlockRow.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"

#include <fmt/format.h>

namespace vorel
{

namespace
{
ABuildingActor& BuildingBlockActorOf(AActor& Actor) { return static_cast<ABuildingActor&>(Actor); }

constexpr FAbilitySystemBlockDecl BuildingAbilitySystem{
    .Name = "BuildingAbilitySystem",
    .Applies = &IsA<ABuildingActor>,
    .Component = [](AActor& Actor) { return BuildingBlockActorOf(Actor).AbilitySystem; },
    .RefreshedRef = "ReplicatedAbilitySystemComponent",
};

void BuildingAttributeSetLogLine(const FPropertyBlockSend& Send)
{
    const auto& Set = static_cast<const UZorvBuildingActorSet&>(Send.Component);
    Log::Format("ReplicateBuildingAttributeSet: ChIndex={} Actor={} Health={}/{} changed=[{}] numPayloadBits={}",
                Send.Channel.ChIndex, Send.Actor.Name.ToString(), Set.Health, Set.MaxHealth,
                fmt::join(Send.Changes.Names(), ", "), Send.Payload.NumBits());
}

// Pieces players build are many and short-lived; their sets go out only
// when BUILDING_ATTR_SET asks for them. Map actors and traps always get
// theirs: the trap has a row of its own without the gate.
constexpr FPropertyBlockDecl BuildingAttributeSet(std::string_view Name, bool (*Applies)(const AActor&), bool bGated)
{
    FPropertyBlockDecl Decl{
        .Name = Name,
        .Order = 1200,
        .Applies = Applies,
        .Component = [](AActor& Actor) -> UObject* { return BuildingBlockActorOf(Actor).AttributeSet; },
        .Layout = "BuildingActorSet",
        .Names = [](const UObject&) -> const FRepNameSet& { return AttributeSetBlocks::BuildingHealthNames(); },
        .PayloadBits = 128,
        .LogLine = &BuildingAttributeSetLogLine,
        .bShadowOnFirstLook = true,
        .RefreshedRef = "ReplicatedBuildingAttributeSet",
    };
    if (bGated)
        Decl.Wanted = [](const AActor& Actor, const UObject&, const FRepShadow*) {
            return !static_cast<const ABuildingActor&>(Actor).bPlayerPlaced ||
                   Actor.WorldOptions()[ActorChannelSettings::BuildingAttrSet];
        };
    return Decl;
}

constexpr FPropertyBlockDecl BuildingActorAttributeSet = BuildingAttributeSet(
    "BuildingAttributeSet",
    [](const AActor& Actor) { return IsA<ABuildingActor>(Actor) && !IsExactly<ABuildingTrap>(Actor); }, true);
constexpr FPropertyBlockDecl TrapAttributeSet =
    BuildingAttributeSet("TrapAttributeSet", &IsExactly<ABuildingTrap>, false);

const FComponentBlockRegistrar BuildingAbilitySystemRow(AbilitySystemBlockRow<BuildingAbilitySystem>);
const FComponentBlockRegistrar BuildingActorAttributeSetRow(PropertyBlockRow<BuildingActorAttributeSet>);
const FComponentBlockRegistrar TrapAttributeSetRow(PropertyBlockRow<TrapAttributeSet>);
} // namespace

} // namespace vorel

#include "Game/Gadgets/GadgetClients.h"

#include "Abilities/AbilityRpcs.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/MulticastParameters.h"
#include "Data/GameplayTags.h"
#include "Game/Items/ItemRpcs.h"
#include "Game/Items/ZorvItemEntry.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

namespace vorel::GadgetClients
{

void SendEquipItem(UWorld& World, const APlayerController& Controller, const FZorvItemEntry& Entry)
{
    const int32_t Words[4] = {int32_t(Entry.ItemGuid.A), int32_t(Entry.ItemGuid.B), int32_t(Entry.ItemGuid.C),
                              int32_t(Entry.ItemGuid.D)};
    ForEachChannel(World, Controller, [&](UNetConnection& Connection, UActorChannel& Channel) {
        if (Connection.PlayerController.Get() == &Controller) SendClientEquipItem(Channel, Words, true);
    });
}

void SendCueAdded(UWorld& World, const AActor& Actor, std::string_view CueTag, const FRpcCueParameters& Parameters)
{
    if (!World.NetDriver) return;
    const int32_t Tag = ZorvGameplayTags::IndexOrWarn(CueTag);
    // The same values to every connection: written once.
    const FMulticastParameters Multicast;
    ForEachChannel(World, Actor, [&](UNetConnection&, UActorChannel& Channel) {
        SendGameplayCueAddedWithParams(Channel, Tag, Parameters);
    });
}

void SendCueExecuted(UWorld& World, const AActor& Actor, std::string_view CueTag, const FRpcCueParameters& Parameters)
{
    if (!World.NetDriver) return;
    const int32_t Tag = ZorvGameplayTags::IndexOrWarn(CueTag);
    // The same values to every connection: written once.
    const FMulticastParameters Multicast;
    ForEachChannel(World, Actor, [&](UNetConnection&, UActorChannel& Channel) {
        SendGameplayCueExecutedWithParams(Channel, Tag, Parameters);
    });
}

void ConfirmKey(UWorld& World, APlayerState& PlayerState, const FPredictionKey& Key)
{
    if (PlayerState.AbilitySystemComponent == nullptr) return;
    UZorvAbilitySystemComponent::ReplicatePredictionKey(*PlayerState.AbilitySystemComponent, Key);
    FlushAbilities(World, PlayerState);
}

void FlushAbilities(UWorld& World, APlayerState& PlayerState)
{
    if (World.NetDriver) World.NetDriver->FlushAbilitySystemComponent(PlayerState);
}

void FlushActor(UWorld& World, AActor& Actor)
{
    if (World.NetDriver) World.NetDriver->FlushActorProperties(Actor);
}

FPredictionKey KeyForEffect(const FPredictionKey& Key)
{
    FPredictionKey Copy;
    Copy.Current = Key.Current;
    Copy.Base = Key.Base;
    Copy.IsValid = Key.IsValid;
    return Copy;
}

} // namespace vorel::GadgetClients

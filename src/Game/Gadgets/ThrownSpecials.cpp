#include "Game/Gadgets/ThrownSpecials.h"

#include "Abilities/AbilityRpcs.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Class.h"
#include "Core/ServerClass.h"
#include "Channels/Actor/ClientRpc.h"
#include "Data/GameplayTags.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

namespace vorel::ThrownSpecials
{

namespace
{
using K = ERpcParamKind;
constexpr FRpcParamDef ComponentCueParams[] = {RpcParam("GameplayCueTag", K::GameplayEventTag),
                                               RpcParam("PredictionKey", K::PredictionKey),
                                               RpcParam("Parameters", K::CueParameters)};
constexpr FClientRpcDef ComponentCueExecuted{"NetMulticast_InvokeGameplayCueExecuted_WithParams",
                                             ComponentCueParams};
} // namespace

APawn* AsPawn(AActor* Actor)
{
    if (Actor == nullptr) return nullptr;
    const FServerClass* Class = Actor->Class != nullptr ? Actor->Class->ServerClass : nullptr;
    if (Class == nullptr) return Cast<APawn>(Actor);
    // One entry per server class met on this thread: the compiled classes,
    // a few dozen at most.
    thread_local std::vector<std::pair<const FServerClass*, bool>> Known;
    for (const auto& [Seen, bPawn] : Known)
        if (Seen == Class) return bPawn ? static_cast<APawn*>(Actor) : nullptr;
    APawn* Pawn = Cast<APawn>(Actor);
    Known.emplace_back(Class, Pawn != nullptr);
    return Pawn;
}

void NetworkActors(UWorld& World, std::vector<AActor*>& Out)
{
    Out.clear();
    if (World.NetDriver) World.NetDriver->GetNetworkObjects().Snapshot(Out);
}

void LivePawns(UWorld& World, std::vector<APawn*>& Out)
{
    Out.clear();
    if (!World.NetDriver) return;
    thread_local std::vector<AActor*> Actors;
    NetworkActors(World, Actors);
    for (AActor* Actor : Actors)
    {
        APawn* Pawn = AsPawn(Actor);
        if (Pawn == nullptr) continue;
        const APlayerState* PlayerState = Pawn->PlayerState.Get();
        if (PlayerState != nullptr && !PlayerState->bEliminated) Out.push_back(Pawn);
    }
}

void SendEvent(UWorld& World, const AActor& Actor, std::string_view Event)
{
    ForEachChannel(World, Actor, Event, nullptr, [&](UActorChannel& Channel) { Channel.SendActorEvent(Event); });
}

void SendComponentCue(UWorld& World, const AActor& Actor, UZorvAbilitySystemComponent* Component,
                      std::string_view CueTag, const FRpcCueParameters& Parameters)
{
    if (Component == nullptr || !World.NetDriver) return;
    const int32_t Tag = ZorvGameplayTags::IndexOrWarn(CueTag);
    ForEachChannel(World, Actor, CueTag, Component, [&](UActorChannel& Channel) {
        SendClientSubObjectRpc(Channel, static_cast<UObject&>(*Component),
                               NativeClassNetCache::ZorvAbilitySystemLevel(), ComponentCueExecuted, Tag, RpcAbsent,
                               Parameters);
    });
}

void SendCueExecuted(UWorld& World, const AActor& Actor, std::string_view CueTag, const FRpcCueParameters& Parameters)
{
    if (!World.NetDriver) return;
    const int32_t Tag = ZorvGameplayTags::IndexOrWarn(CueTag);
    ForEachChannel(World, Actor, CueTag, nullptr, [&](UActorChannel& Channel) {
        SendGameplayCueExecutedWithParams(Channel, Tag, Parameters);
    });
}

void SendCueAdded(UWorld& World, const AActor& Actor, std::string_view CueTag, const FRpcCueParameters& Parameters)
{
    if (!World.NetDriver) return;
    const int32_t Tag = ZorvGameplayTags::IndexOrWarn(CueTag);
    ForEachChannel(World, Actor, CueTag, nullptr, [&](UActorChannel& Channel) {
        SendGameplayCueAddedWithParams(Channel, Tag, Parameters);
    });
}

} // namespace vorel::ThrownSpecials

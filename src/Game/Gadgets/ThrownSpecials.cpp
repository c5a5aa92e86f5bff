#include "Game/Gadgets/ThrownSpecials.h"

#include "Abilities/AbilityRpcs.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Class.h"
#include "Core/ServerClass.h"
#include "Core/WeakObjectPtr.h"
#include "Channels/Actor/ClientRpc.h"
#include "Data/GameplayTags.h"
#include "Net/NetworkObjectList.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/WorldSubsystem.h"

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

namespace
{
// The pawns among a driver's network actors, in the set's walk order, as of
// a count of additions to it: the walk order of the actors still in the set
// changes only when one is added, so the list is made again only then, and a
// tick asks each of its few pawns whether it is still there instead of
// asking every network actor whether it is a pawn.
struct FThrownPawnCandidates : FWorldSubsystem
{
    const UNetDriver* Driver = nullptr;
    uint64_t MadeAt = 0;
    bool bMade = false;
    std::vector<TWeakObjectPtr<APawn>> Pawns;
};
} // namespace

std::span<const TWeakObjectPtr<APawn>> PawnCandidates(UWorld& World)
{
    if (!World.NetDriver) return {};
    const UNetDriver& Driver = *World.NetDriver;
    const FNetworkObjectList& Objects = Driver.GetNetworkObjects();
    FThrownPawnCandidates& Candidates = World.GetSubsystem<FThrownPawnCandidates>();
    if (!Candidates.bMade || Candidates.Driver != &Driver || Candidates.MadeAt != Objects.Additions())
    {
        Candidates.Pawns.clear();
        Objects.ForEach([&Candidates](AActor& Actor) {
            if (APawn* Pawn = AsPawn(&Actor)) Candidates.Pawns.emplace_back(Pawn);
        });
        Candidates.Driver = &Driver;
        Candidates.MadeAt = Objects.Additions();
        Candidates.bMade = true;
    }
    return Candidates.Pawns;
}

void PawnActors(UWorld& World, std::vector<APawn*>& Out)
{
    Out.clear();
    const std::span<const TWeakObjectPtr<APawn>> Candidates = PawnCandidates(World);
    if (Candidates.empty()) return;
    const FNetworkObjectList& Objects = World.NetDriver->GetNetworkObjects();
    for (const TWeakObjectPtr<APawn>& Candidate : Candidates)
    {
        APawn* Pawn = Candidate.Get();
        if (Pawn != nullptr && Objects.Contains(Pawn)) Out.push_back(Pawn);
    }
}

void LivePawns(UWorld& World, std::vector<APawn*>& Out)
{
    thread_local std::vector<APawn*> Pawns;
    PawnActors(World, Pawns);
    Out.clear();
    for (APawn* Pawn : Pawns)
    {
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

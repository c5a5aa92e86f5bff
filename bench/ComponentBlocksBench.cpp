#include "ChannelBenchRig.h"

#include "Abilities/AbilitySystemBlock.h"
#include "Abilities/AttributeSetBlocks.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Core/ObjectGlobals.h"
#include "Replication/NativeRepLayouts.h"
#include "Replication/RepChangeList.h"
#include "Replication/RepLayout.h"
#include "Replication/RepShadow.h"
#include "Replication/SharedCompareFrame.h"
#include "World/PlayerState.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace vorel;

// How the match's player states carry an ability-system component.
enum class EBenchAbilitySystem
{
    None,
    // Sent in full to this connection (as a building piece's would be).
    SentToAll,
    // As in a match: this connection owns none of the players, so it gets
    // their cues only.
    OthersOnly,
};

// One connection holding the channels of 100 player states, each with its
// health, stamina and movement sets: the attribute-set writers of a pass.
// With an ability system each also has an ability-system component with
// twelve granted abilities, an effect and a cue. With bSharedPass the passes
// compare as the net driver's replication pass does (values shared between
// connections, unchanged objects skipped).
struct FComponentBenchMatch
{
    static constexpr int32_t Players = 100;
    static constexpr int32_t Abilities = 12;

    explicit FComponentBenchMatch(bool bAbilitySystem = false)
        : FComponentBenchMatch(bAbilitySystem ? EBenchAbilitySystem::SentToAll : EBenchAbilitySystem::None, false)
    {
    }

    FComponentBenchMatch(EBenchAbilitySystem AbilitySystem, bool bInSharedPass)
        : Rig(AbilitySystem == EBenchAbilitySystem::SentToAll
                  ? bench::FChannelBenchRig({{"EFFECTS_TO_ALL", "1"}, {"ABILITIES_TO_ALL", "1"}})
                  : bench::FChannelBenchRig())
        , bSharedPass(bInSharedPass)
    {
        const bool bAbilitySystem = AbilitySystem != EBenchAbilitySystem::None;
        for (int32_t Index = 0; Index < Players; ++Index)
        {
            auto* State = Rig.World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
            State->HealthSet = UObjectGlobals::NewObject<UZorvHealthSet>(State, GUClassArray::StaticClass<UZorvHealthSet>());
            State->StaminaSet =
                UObjectGlobals::NewObject<UZorvPlayerAttrSet>(State, GUClassArray::StaticClass<UZorvPlayerAttrSet>());
            State->MovementSet =
                UObjectGlobals::NewObject<UZorvMovementSet>(State, GUClassArray::StaticClass<UZorvMovementSet>());
            if (bAbilitySystem) AddAbilitySystem(*State);
            States.push_back(State);
            Channels.push_back(Rig.Open(*State));
        }
        Pass();
    }

    static void AddAbilitySystem(APlayerState& State)
    {
        auto* Component = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
            &State, GUClassArray::StaticClass<UZorvAbilitySystemComponent>());
        State.AbilitySystemComponent = Component;
        Component->OwnerActor = &State;
        Component->SpawnedAttributes = {State.HealthSet, State.StaminaSet, State.MovementSet};
        UObject* Ability = UAssetRegistry::GetOrCreate("/Game/Bench/GA_Bench.Default__GA_Bench_C");
        for (int32_t Index = 0; Index < Abilities; ++Index)
            UZorvAbilitySystemComponent::GrantAbility(*Component, Ability, nullptr, -1, false);
        UZorvAbilitySystemComponent::AddActiveGameplayEffect(
            *Component, UAssetRegistry::GetOrCreate("/Game/Bench/GE_Bench.Default__GE_Bench_C"), 1.0f, 0.0f);
        UZorvAbilitySystemComponent::AddGameplayCue(*Component, "GameplayCue.Abilities.Activation.Traps.ActivateTrap");
    }

    int32_t Pass()
    {
        const FSharedPassScope Scope(bSharedPass ? FRepLayout::NewSharedFrame(RErederIzuravi{}) : 0);
        if (bSharedPass) EvaluateFrame();
        int32_t Sent = 0;
        for (UActorChannel* Channel : Channels) Sent += Channel->ReplicateActorUpdate(true) ? 1 : 0;
        Rig.Settle();
        return Sent;
    }

    // In a match the first of the connections that look at an object in a
    // frame evaluates it for all the others; this does it for the one
    // connection here, so that its pass costs what a connection's usually
    // does. (The wall time includes it; the per-call cost of the component
    // writers does not.)
    void EvaluateFrame()
    {
        FRepChangeList Changes;
        const auto Evaluate = [&](const FRepLayout* Layout, const UObject* Object, const FRepNameSet& Names) {
            FRepShadow Scratch;
            if (Layout != nullptr && Object != nullptr) Layout->CompareProperties(*Object, Names, Scratch, Changes);
        };
        for (APlayerState* State : States)
        {
            Evaluate(NativeRepLayouts::Find("HealthSet"), State->HealthSet, AttributeSetBlocks::HealthNames());
            Evaluate(NativeRepLayouts::Find("PlayerAttrSet"), State->StaminaSet,
                     AttributeSetBlocks::PlayerAttributeNames());
            Evaluate(NativeRepLayouts::Find("MovementSet"), State->MovementSet,
                     AttributeSetBlocks::MovementNames(false));
            Evaluate(NativeRepLayouts::Find("AbilitySystemComponent"), State->AbilitySystemComponent,
                     AbilitySystemBlock::Names(false));
        }
    }

    bench::FChannelBenchRig Rig;
    bool bSharedPass = false;
    std::vector<APlayerState*> States;
    std::vector<UActorChannel*> Channels;
};

void BM_ComponentBlocksHealthChanged(benchmark::State& State)
{
    FComponentBenchMatch Match;
    bench::TimePasses(State, Match, [&](int64_t) {
        for (APlayerState* Player : Match.States) Player->HealthSet->Health -= 0.5f;
    });
}
BENCHMARK(BM_ComponentBlocksHealthChanged)->Unit(benchmark::kMicrosecond);

void BM_ComponentBlocksNothingChanged(benchmark::State& State)
{
    FComponentBenchMatch Match;
    bench::TimePasses(State, Match);
}
BENCHMARK(BM_ComponentBlocksNothingChanged)->Unit(benchmark::kMicrosecond);

// Every component changes one granted ability and gains or loses a cue:
// the ability-system block writes two array deltas per channel.
void BM_ComponentBlocksAbilityArraysChanged(benchmark::State& State)
{
    FComponentBenchMatch Match(true);
    bench::TimePasses(State, Match, [&](int64_t Passes) {
        for (APlayerState* Player : Match.States)
        {
            UZorvAbilitySystemComponent& Component = *Player->AbilitySystemComponent;
            Component.ActivatableAbilities.MarkItemDirty(Component.ActivatableAbilities.Items[size_t(Passes % 12)]);
            constexpr const char* Cue = "GameplayCue.Abilities.Activation.Traps.ReloadEnd";
            if (Passes % 2 == 0)
                UZorvAbilitySystemComponent::AddGameplayCue(Component, Cue);
            else
                UZorvAbilitySystemComponent::RemoveGameplayCue(Component, Cue);
        }
    });
}
BENCHMARK(BM_ComponentBlocksAbilityArraysChanged)->Unit(benchmark::kMicrosecond);

// The same match with nothing changed: what the arrays' checks cost.
void BM_ComponentBlocksAbilityArraysUnchanged(benchmark::State& State)
{
    FComponentBenchMatch Match(true);
    bench::TimePasses(State, Match);
}
BENCHMARK(BM_ComponentBlocksAbilityArraysUnchanged)->Unit(benchmark::kMicrosecond);

// The steady state of a match: the replication pass finds every player's
// sets and ability-system component as this connection last saw them.
// Argument 0: attribute sets only; 1: with an ability-system component of
// which this connection gets the cues only.
void BM_ComponentBlocksIdleSharedPass(benchmark::State& State)
{
    FComponentBenchMatch Match(State.range(0) != 0 ? EBenchAbilitySystem::OthersOnly : EBenchAbilitySystem::None,
                               true);
    bench::TimePasses(State, Match);
}
BENCHMARK(BM_ComponentBlocksIdleSharedPass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

#include "Abilities/AbilityMontages.h"
#include "Abilities/GameplayEffectCues.h"
#include "Abilities/GameplayTypes.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/BitWriter.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Data/AbilityMontageRows.h"
#include "Data/GameplayEffectCueRows.h"
#include "Replication/RepWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using namespace vorel;

// Default objects of every 7th row of each table, as granted abilities and
// added effects hold them; the tables are built before timing starts.
struct FAbilityTableBenchObjects
{
    std::vector<UObject*> Abilities;
    std::vector<UObject*> Effects;

    FAbilityTableBenchObjects()
    {
        Log::SetSilenced(true);
        for (size_t Index = 0; Index < GAbilityMontageRowCount; Index += 7)
        {
            const std::string Name(GAbilityMontageRows[Index].Ability);
            Abilities.push_back(UAssetRegistry::GetOrCreate("/Game/Bench/" + Name + ".Default__" + Name + "_C"));
        }
        for (size_t Index = 0; Index < GGameplayEffectCueRowCount; Index += 7)
        {
            const std::string Name(GGameplayEffectCueRows[Index].Effect);
            Effects.push_back(UAssetRegistry::GetOrCreate("/Game/Bench/" + Name + ".Default__" + Name + "_C"));
        }
        (void)ZorvAbilityMontages::Num();
        (void)ZorvGameplayEffectCues::Num();
        for (UObject* Effect : Effects)
            for (const std::string_view Tag : ZorvGameplayEffectCues::For(Effect)) benchmark::DoNotOptimize(Tag);
    }
};

const FAbilityTableBenchObjects& AbilityTableBenchObjects()
{
    static const FAbilityTableBenchObjects Objects;
    return Objects;
}

// The montage list of an activated ability: the name text, its trim, the
// two excluded words and the case-insensitive lookup.
void BM_AbilityMontagesFor(benchmark::State& State)
{
    const std::vector<UObject*>& Abilities = AbilityTableBenchObjects().Abilities;
    size_t Next = 0;
    for (auto _ : State)
    {
        const ZorvAbilityMontages::FMontages List = ZorvAbilityMontages::For(Abilities[Next++ % Abilities.size()]);
        benchmark::DoNotOptimize(ZorvAbilityMontages::OnActivate(List));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_AbilityMontagesFor);

// An effect's cue tags, walked as MirrorEffectCues walks them (each tag's
// net index looked up on the way).
void BM_GameplayEffectCuesFor(benchmark::State& State)
{
    const std::vector<UObject*>& Effects = AbilityTableBenchObjects().Effects;
    size_t Next = 0;
    for (auto _ : State)
        for (const std::string_view Tag : ZorvGameplayEffectCues::For(Effects[Next++ % Effects.size()]))
            benchmark::DoNotOptimize(Tag);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_GameplayEffectCuesFor);

// The three writers each connection runs per item on the workers.
void BM_PredictionKeyWrite(benchmark::State& State)
{
    FBitWriter Writer(1 << 16, true);
    const FPredictionKey Key{17, 3, false, true};
    for (auto _ : State)
    {
        if (Writer.GetNumBits() > (1 << 15)) Writer.Reset();
        FPredictionKey::Write(Writer, Key);
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_PredictionKeyWrite);

void BM_WriteTag(benchmark::State& State)
{
    FBitWriter Writer(1 << 16, true);
    int32_t Index = 0;
    for (auto _ : State)
    {
        if (Writer.GetNumBits() > (1 << 15)) Writer.Reset();
        FGameplayTypes::WriteTag(Writer, Index++ & 0x3FFF);
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_WriteTag);

void BM_WriteCueParameters(benchmark::State& State)
{
    FBitWriter Writer(1 << 16, true);
    FRepWriter Rep(Writer, nullptr);
    const std::optional<FVector> Location = FVector{1234.5f, -987.25f, 310.0f};
    for (auto _ : State)
    {
        if (Writer.GetNumBits() > (1 << 15)) Writer.Reset();
        FGameplayTypes::WriteCueParameters(Rep, nullptr, Location, std::nullopt, false, std::nullopt, std::nullopt);
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_WriteCueParameters);

// Grants on one component per thread: the handle counter is the only state
// they share. The components (and their arrays) are cleared between runs.
void BM_GrantAbilityContended(benchmark::State& State)
{
    static std::mutex Lock;
    static std::vector<std::unique_ptr<UZorvAbilitySystemComponent>> Components(64);
    UZorvAbilitySystemComponent* Component = nullptr;
    {
        const std::lock_guard Guard(Lock);
        auto& Slot = Components[size_t(State.thread_index())];
        if (!Slot) Slot = std::make_unique<UZorvAbilitySystemComponent>();
        Component = Slot.get();
    }
    for (auto _ : State)
    {
        if (Component->ActivatableAbilities.Items.size() > 4096)
        {
            State.PauseTiming();
            Component->ActivatableAbilities.Items.clear();
            State.ResumeTiming();
        }
        benchmark::DoNotOptimize(UZorvAbilitySystemComponent::GrantAbility(*Component, nullptr, nullptr, -1, false));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_GrantAbilityContended)->Threads(1)->Threads(8);

} // namespace

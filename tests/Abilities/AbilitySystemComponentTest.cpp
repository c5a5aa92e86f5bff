#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/GameplayEffectCues.h"
#include "Abilities/ZorvAbilitySystemComponent.h"

#include "Core/AssetRegistry.h"
#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectArena.h"
#include "Core/ObjectGlobals.h"
#include "Core/WeakObjectPtr.h"
#include "Data/GameplayEffectCueRows.h"
#include "Game/Building/BuildingWall.h"
#include "TestKit/WorldTestKit.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::test
{

// A class derived from the player state: not a player's for the component.
class ADerivedPlayerStateForAbilities : public APlayerState
{
    VOREL_CLASS(ADerivedPlayerStateForAbilities)
};

namespace
{

using Asc = UZorvAbilitySystemComponent;

struct AbilitySystemComponent : ::testing::Test
{
    std::unique_ptr<UWorld> World = MakeWorldForTest();

    template <typename TOwner>
    UZorvAbilitySystemComponent& ComponentOn()
    {
        auto* Owner = World->SpawnActor<TOwner>(GUClassArray::StaticClass<TOwner>());
        auto* Component = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
            Owner, GUClassArray::StaticClass<UZorvAbilitySystemComponent>());
        Component->OwnerActor = Owner;
        return *Component;
    }

    // A row of the effect cue table with two cue tags, and its definition.
    static const FGameplayEffectCueRow& TwoCueRow()
    {
        for (size_t Index = 0; Index < GGameplayEffectCueRowCount; ++Index)
            if (GGameplayEffectCueRows[Index].CueTagCount == 2) return GGameplayEffectCueRows[Index];
        throw std::logic_error("no row with two cues");
    }
    static UObject* DefinitionOf(std::string_view Effect)
    {
        return UAssetRegistry::GetOrCreate("/Game/Effects/" + std::string(Effect) + ".Default__" + std::string(Effect) +
                                           "_C");
    }
};

// Handles are numbered per match: from 1, across the match's components,
// never reused, and whatever another world of the process grants meanwhile.
TEST_F(AbilitySystemComponent, EachWorldNumbersItsGrantsFromOneAndNeverReusesAHandle)
{
    auto Other = MakeWorldForTest();
    UZorvAbilitySystemComponent& Here = ComponentOn<APlayerState>();
    UZorvAbilitySystemComponent& Neighbour = ComponentOn<APlayerState>();
    auto* There = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
        Other->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>()),
        GUClassArray::StaticClass<UZorvAbilitySystemComponent>());
    struct FStep
    {
        const char* What;
        UZorvAbilitySystemComponent* Component;
        int32_t Handle;
        bool bClearHandleOneFirst = false;
    };
    const FStep Steps[] = {
        {"the match's first grant", &Here, 1},
        {"the other world's first grant", There, 1},
        {"a second component of the match", &Neighbour, 2},
        {"the other world's second grant", There, 2},
        {"after handle 1 was cleared", &Here, 3, true},
    };
    for (const FStep& Step : Steps)
    {
        if (Step.bClearHandleOneFirst) Asc::ClearAbility(*Step.Component, 1);
        EXPECT_EQ(Asc::GrantAbility(*Step.Component, nullptr, nullptr, 7, false).Handle, Step.Handle) << Step.What;
    }
    const FGameplayAbilitySpec& Spec = There->ActivatableAbilities.Items.at(0);
    EXPECT_EQ(Spec.Level, 1);
    EXPECT_EQ(Spec.InputId, 7);
    EXPECT_NE(Spec.ReplicationId, -1);
    ASSERT_EQ(Here.ActivatableAbilities.Items.size(), 1u);
    EXPECT_EQ(Here.ActivatableAbilities.Items[0].Handle, 3);

    // A component outside every world still never repeats a handle.
    FObjectArena Arena;
    auto* Worldless = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
        nullptr, GUClassArray::StaticClass<UZorvAbilitySystemComponent>(), FName(), EObjectFlags::NoFlags, &Arena);
    const int32_t First = Asc::GrantAbility(*Worldless, nullptr, nullptr, -1, false).Handle;
    EXPECT_GT(Asc::GrantAbility(*Worldless, nullptr, nullptr, -1, false).Handle, First);
}

TEST_F(AbilitySystemComponent, InstancedGrantsMakeAnInstanceOfTheAbilitysClass)
{
    UObject* Jump = UAssetRegistry::GetOrCreate("Pkg/GA_Jump.Default__GA_Jump_C");
    UObject* Plain = UAssetRegistry::GetOrCreate("Pkg/GA_Jump.GA_Jump");
    struct FCase
    {
        const char* What;
        UObject* Ability;
        bool bInstantiate;
        bool bOwner;
        bool bInstance;
        std::string Logged;
    };
    const FCase Cases[] = {
        {"a default object, instanced", Jump, true, true, true,
         "UZorvAbilitySystemComponent.GrantAbility: created a replicated ability instance of Pkg/GA_Jump.GA_Jump_C for "
         "spec handle "},
        {"not asked for", Jump, false, true, false, ""},
        {"no owner actor", Jump, true, false, false, ""},
        {"not a default object", Plain, true, true, false,
         "UZorvAbilitySystemComponent.GrantAbility: 'GA_Jump' does not look like a Default__ CDO, so no instance class "
         "could be derived - this ability will be inert"},
    };
    for (const FCase& Case : Cases)
    {
        UZorvAbilitySystemComponent& Component = ComponentOn<APlayerState>();
        if (!Case.bOwner) Component.OwnerActor = nullptr;
        FLogCapture Capture;
        const FGameplayAbilitySpec Spec = Asc::GrantAbility(Component, Case.Ability, nullptr, -1, Case.bInstantiate);
        ASSERT_EQ(Spec.Instances.size(), Case.bInstance ? 1u : 0u) << Case.What;
        EXPECT_EQ(Component.AbilityInstances, Spec.Instances) << Case.What;
        if (Case.Logged.empty())
            EXPECT_EQ(Capture.Text(), "") << Case.What;
        else
            EXPECT_EQ(Capture.CountOf(Case.Logged), 1u) << Case.What << ": " << Capture.Text();
        if (!Case.bInstance) continue;
        UObject* Instance = Spec.Instances[0];
        EXPECT_EQ(Instance->Outer, Component.OwnerActor.Get()) << Case.What;
        EXPECT_NE(dynamic_cast<UGameplayAbilityInstance*>(Instance), nullptr) << Case.What;
        ASSERT_NE(Instance->Class, nullptr);
        EXPECT_EQ(Instance->Class, GUClassArray::StaticClassForPath<UGameplayAbilityInstance>("Pkg/GA_Jump.GA_Jump_C"));
        EXPECT_NE(Instance->Class->GetDefaultObject(), nullptr);

        // Clearing it takes the instance out of the component's list, not
        // out of the record the grant returned; the array is marked once.
        const int32_t KeyBefore = Component.ActivatableAbilities.ArrayReplicationKey;
        const TWeakObjectPtr<UObject> Weak(Instance);
        Asc::ClearAbility(Component, Spec.Handle + 1000);
        EXPECT_EQ(Capture.CountOf("ClearAbility"), 0u) << "an unknown handle";
        Asc::ClearAbility(Component, Spec.Handle);
        EXPECT_TRUE(Component.AbilityInstances.empty());
        EXPECT_TRUE(Component.ActivatableAbilities.Items.empty());
        EXPECT_EQ(Spec.Instances.size(), 1u);
        EXPECT_FALSE(Weak.IsValid()) << "a cleared grant's instance is released, not kept until the match ends";
        EXPECT_EQ(Component.ActivatableAbilities.ArrayReplicationKey, KeyBefore + 1);
        EXPECT_EQ(Capture.CountOf("UZorvAbilitySystemComponent.ClearAbility: removed spec handle " +
                                  std::to_string(Spec.Handle) + ", 0 left"),
                  1u);
    }
}

TEST_F(AbilitySystemComponent, FreeCuesMatchIgnoringCaseAndLeaveMirroredOnesAlone)
{
    UZorvAbilitySystemComponent& Component = ComponentOn<APlayerState>();
    const FGameplayEffectCueRow& Row = TwoCueRow();
    const std::string Tag(Row.CueTags[0]);
    FLogCapture Capture;
    FActiveGameplayEffect& Effect = Asc::AddActiveGameplayEffect(Component, DefinitionOf(Row.Effect), 1.0f, 0.0f);
    const int32_t EffectId = Effect.ReplicationId;
    ASSERT_EQ(Component.ActiveGameplayCues.Items.size(), 2u);
    EXPECT_FALSE(Component.HasGameplayCue(Tag)) << "a mirrored cue is not a free one";

    EXPECT_TRUE(Asc::AddGameplayCue(Component, "a.b"));
    EXPECT_FALSE(Asc::AddGameplayCue(Component, "A.B"));
    EXPECT_TRUE(Asc::AddGameplayCue(Component, Tag)) << "a free cue beside a mirrored one of its tag";
    EXPECT_TRUE(Component.HasGameplayCue(Tag));
    EXPECT_EQ(Capture.CountOf("UZorvAbilitySystemComponent.AddGameplayCue: " + Tag + " - now 4 active cue(s)"), 1u)
        << "the count includes mirrored cues";
    EXPECT_TRUE(Asc::RemoveGameplayCue(Component, "A.B"));
    EXPECT_EQ(Capture.CountOf("UZorvAbilitySystemComponent.RemoveGameplayCue: A.B - now 3 active cue(s)"), 1u);
    EXPECT_FALSE(Asc::RemoveGameplayCue(Component, "a.b"));

    EXPECT_TRUE(Asc::RemoveGameplayCue(Component, Tag));
    ASSERT_EQ(Component.ActiveGameplayCues.Items.size(), 2u) << "only the free cue went";
    EXPECT_TRUE(Asc::AddGameplayCue(Component, Tag));
    Asc::RemoveActiveGameplayEffect(Component, EffectId);
    ASSERT_EQ(Component.ActiveGameplayCues.Items.size(), 1u) << "only the mirrored cues went";
    EXPECT_EQ(Component.ActiveGameplayCues.Items[0].SourceEffect, -1);
}

TEST_F(AbilitySystemComponent, EffectsMirrorTheirCuesOnPlayersOnly)
{
    const FGameplayEffectCueRow& Row = TwoCueRow();
    UObject* Definition = DefinitionOf(Row.Effect);
    struct FCase
    {
        const char* What;
        UZorvAbilitySystemComponent* Component;
        size_t Mirrored;
    };
    const FCase Cases[] = {
        {"a player's", &ComponentOn<APlayerState>(), 2},
        {"a building piece's", &ComponentOn<ABuildingWall>(), 0},
        {"a derived player state's", &ComponentOn<ADerivedPlayerStateForAbilities>(), 0},
    };
    for (const FCase& Case : Cases)
    {
        UZorvAbilitySystemComponent& Component = *Case.Component;
        FLogCapture Capture;
        const FActiveGameplayEffect& Effect = Asc::AddActiveGameplayEffect(Component, Definition, 2.5f, 7.0f);
        EXPECT_EQ(Effect.Spec.Magnitudes, std::vector<float>{2.5f}) << Case.What;
        EXPECT_EQ(Effect.Spec.Duration, -1.0f) << Case.What;
        EXPECT_EQ(Effect.StartTime, 7.0f) << Case.What;
        EXPECT_EQ(Capture.CountOf("UZorvAbilitySystemComponent.AddActiveGameplayEffect: Default__" +
                                  std::string(Row.Effect) + "_C magnitude=2.5 - now 1 active effect(s)"),
                  1u)
            << Case.What << ": " << Capture.Text();
        ASSERT_EQ(Component.ActiveGameplayCues.Items.size(), Case.Mirrored) << Case.What;
        for (size_t Index = 0; Index < Case.Mirrored; ++Index)
        {
            EXPECT_EQ(Component.ActiveGameplayCues.Items[Index].CueTag, Row.CueTags[Index]) << "in row order";
            EXPECT_EQ(Component.ActiveGameplayCues.Items[Index].SourceEffect, Effect.ReplicationId);
        }
    }

    // Removing an effect that mirrored two cues: one key step per cue.
    UZorvAbilitySystemComponent& Component = *Cases[0].Component;
    const int32_t EffectsBefore = Component.ActiveGameplayEffects.ArrayReplicationKey;
    const int32_t CuesBefore = Component.ActiveGameplayCues.ArrayReplicationKey;
    Asc::RemoveActiveGameplayEffect(Component, Component.ActiveGameplayEffects.Items[0].ReplicationId);
    EXPECT_EQ(Component.ActiveGameplayEffects.ArrayReplicationKey, EffectsBefore + 1);
    EXPECT_EQ(Component.ActiveGameplayCues.ArrayReplicationKey, CuesBefore + 2);
    EXPECT_TRUE(Component.ActiveGameplayCues.Items.empty());

    // A removal of an effect no longer there marks nothing.
    Asc::RemoveActiveGameplayEffect(Component, 12345);
    EXPECT_EQ(Component.ActiveGameplayEffects.ArrayReplicationKey, EffectsBefore + 1);

    // No definition: added, logged as such, no cues; a duration effect: no
    // magnitude and no line.
    FLogCapture Capture;
    Asc::AddActiveGameplayEffect(Component, nullptr, 1.0f, 0.0f);
    EXPECT_EQ(Capture.CountOf("AddActiveGameplayEffect: (null def) magnitude=1 - now 1 active effect(s)"), 1u);
    EXPECT_TRUE(Component.ActiveGameplayCues.Items.empty());
    const FActiveGameplayEffect& Timed = Asc::AddDurationEffect(Component, Definition, 4.0f, 9.0f);
    EXPECT_EQ(Timed.Spec.Duration, 4.0f);
    EXPECT_TRUE(Timed.Spec.Magnitudes.empty());
    EXPECT_EQ(Capture.CountOf("UZorvAbilitySystemComponent."), 1u) << "a duration effect writes no line";
    EXPECT_EQ(Component.ActiveGameplayCues.Items.size(), 2u);
}

TEST_F(AbilitySystemComponent, PredictionKeysKeepTheLastOfEachSlot)
{
    const auto Client = [](int16_t Current) { return FPredictionKey{Current, 0, false, true}; };
    {
        UZorvAbilitySystemComponent& Component = ComponentOn<APlayerState>();
        Asc::ReplicatePredictionKey(Component, Client(1));
        const FReplicatedPredictionKeyItem First = Component.ReplicatedPredictionKeyMap.Items.at(0);
        FPredictionKey Based{33, 4, false, true};
        Asc::ReplicatePredictionKey(Component, Based);
        ASSERT_EQ(Component.ReplicatedPredictionKeyMap.Items.size(), 1u);
        const FReplicatedPredictionKeyItem& Item = Component.ReplicatedPredictionKeyMap.Items[0];
        EXPECT_EQ(Item.Slot, 1);
        EXPECT_EQ(Item.PredictionKey, (FPredictionKey{33, 4, false, true}));
        EXPECT_EQ(Item.ReplicationId, First.ReplicationId);
        EXPECT_GT(Item.ReplicationKey, First.ReplicationKey);
    }
    {
        UZorvAbilitySystemComponent& Component = ComponentOn<APlayerState>();
        for (int16_t Current = 1; Current <= 32; ++Current) Asc::ReplicatePredictionKey(Component, Client(Current));
        ASSERT_EQ(Component.ReplicatedPredictionKeyMap.Items.size(), 32u);
        EXPECT_EQ(Component.ReplicatedPredictionKeyMap.Items.back().Slot, 0);
        EXPECT_EQ(Component.ReplicatedPredictionKeyMap.Items.back().PredictionKey.Current, 32);
    }
    {
        UZorvAbilitySystemComponent& Component = ComponentOn<APlayerState>();
        const FPredictionKey Ignored[] = {Client(0), Client(-3), FPredictionKey{5, 0, true, true},
                                          FPredictionKey{5, 0, false, false}};
        for (const FPredictionKey& Key : Ignored) Asc::ReplicatePredictionKey(Component, Key);
        Asc::ReplicatePredictionKey(Component, nullptr);
        EXPECT_TRUE(Component.ReplicatedPredictionKeyMap.Items.empty());
        EXPECT_EQ(Component.ReplicatedPredictionKeyMap.ArrayReplicationKey, 0);
    }
}

} // namespace
} // namespace vorel::test

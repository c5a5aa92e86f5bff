#include "AbilitySystemBlockReader.h"
#include "ActorChannelTestKit.h"

#include "../../Net/AllocationCounter.h"

#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/ObjectGlobals.h"
#include "Core/AssetRegistry.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace vorel::test
{
namespace
{

constexpr const char* AbilityArraysFreeCue = "GameplayCue.Abilities.Activation.Traps.ActivateTrap";
constexpr const char* AbilityArraysMirroredCue = "GameplayCue.Abilities.Activation.Traps.ReloadBegin";

// A component holding one of everything: a granted ability, an effect with a
// client's prediction key, a cue mirrored from that effect, a free cue with a
// key and a confirmed prediction key.
struct FAbilityArraysFixture
{
    UZorvAbilitySystemComponent* Component = nullptr;
    int32_t EffectId = -1;
    int32_t MirroredCueId = -1;
    int32_t FreeCueId = -1;
};

FAbilityArraysFixture FillAbilityArrays(AActor& Outer)
{
    FAbilityArraysFixture Out;
    Out.Component = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
        &Outer, GUClassArray::StaticClass<UZorvAbilitySystemComponent>());
    UZorvAbilitySystemComponent& Component = *Out.Component;
    Component.OwnerActor = &Outer;
    UZorvAbilitySystemComponent::GrantAbility(
        Component, UAssetRegistry::GetOrCreate("/Game/AbilityArraysTest/GA_Test.Default__GA_Test_C"), nullptr, -1,
        false);
    FActiveGameplayEffect& Effect = UZorvAbilitySystemComponent::AddActiveGameplayEffect(
        Component, UAssetRegistry::GetOrCreate("/Game/AbilityArraysTest/GE_Test.Default__GE_Test_C"), 2.0f, 1.0f);
    Effect.PredictionKey.Current = 9;
    Effect.PredictionKey.IsValid = true;
    Component.ActiveGameplayEffects.MarkItemDirty(Effect);
    Out.EffectId = Effect.ReplicationId;

    FActiveGameplayCue Mirrored;
    Mirrored.CueTag = AbilityArraysMirroredCue;
    Mirrored.SourceEffect = Out.EffectId;
    Out.MirroredCueId = Component.ActiveGameplayCues.Add(std::move(Mirrored)).ReplicationId;
    EXPECT_TRUE(UZorvAbilitySystemComponent::AddGameplayCue(Component, AbilityArraysFreeCue));
    FActiveGameplayCue& Free = Component.ActiveGameplayCues.Items.back();
    Free.PredictionKey.Current = 7;
    Free.PredictionKey.IsValid = true;
    Component.ActiveGameplayCues.MarkItemDirty(Free);
    Out.FreeCueId = Free.ReplicationId;

    FPredictionKey Key;
    Key.Current = 3;
    Key.IsValid = true;
    UZorvAbilitySystemComponent::ReplicatePredictionKey(Component, Key);
    return Out;
}

// The reliable bunches of one forced update that carry the component.
std::vector<FAbilityBlockRead> AbilityBlocksOf(FActorChannelRig& Rig, FCapturingActorChannel& Channel,
                                               const UObject& Component)
{
    Channel.ReplicateActorUpdate(true);
    const FRepLayout* Layout = NativeRepLayouts::Find("AbilitySystemComponent");
    const FNetworkGUID Guid = Rig.Pair.Server.PackageMap->GetGuidCache()->GetNetGUID(&Component);
    std::vector<FAbilityBlockRead> Out;
    for (const auto& Sent : FActorChannelRig::Take(Channel))
    {
        if (!Sent.bReliable) continue;
        FAbilityBlockRead Read = ReadAbilityBlock(Sent.Bytes, Sent.NumBits, *Layout, Guid);
        if (!Read.bIsActor && Read.Guid == Guid) Out.push_back(std::move(Read));
    }
    return Out;
}

// The first cue's prediction key as the client reads it: in delta-struct
// form the item is 1 bit, handle 1 and the tag, then handle 2 and the key,
// whose first bit says whether a key came at all.
bool FirstCueCarriesKey(const FAbilityArrayRead& Cues)
{
    std::vector<uint8_t> Bytes = Cues.FirstItemBytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Cues.FirstItemBits);
    EXPECT_TRUE(Reader.ReadBit());
    uint32_t Handle = 0;
    Reader.SerializeIntPacked(Handle);
    EXPECT_EQ(Handle, 1u);
    uint32_t Tag = 0;
    Reader.SerializeInt(Tag, 1u << 14);
    Reader.SerializeIntPacked(Handle);
    EXPECT_EQ(Handle, 2u);
    const bool bValid = Reader.ReadBit();
    EXPECT_FALSE(Reader.IsError);
    return bValid;
}

class AbilitySystemArrays : public ::testing::Test
{
protected:
    void SetUp() override { Log::SetSilenced(true); }
    void TearDown() override { Log::SetSilenced(false); }
};

// Which of the four arrays a connection is sent, by actor, ownership and
// the two settings; and for the cues, how many and whether their keys came.
TEST_F(AbilitySystemArrays, OwnerAndOtherConnectionsGetTheArraysOfTheMatrix)
{
    enum class EKind
    {
        PlayerState,
        BuildingWall,
        Mech
    };
    struct FCase
    {
        const char* Name;
        EKind Kind;
        bool bOwner;
        std::initializer_list<FSettingPair> Settings;
        std::vector<std::string> Arrays;
        uint32_t Cues;
        bool bCueKeys;
    };
    const std::string Abilities = "ActivatableAbilities", Effects = "ActiveGameplayEffects",
                      Cues = "ActiveGameplayCues", Keys = "ReplicatedPredictionKeyMap";
    const FCase Cases[] = {
        {"player state, owner", EKind::PlayerState, true, {}, {Abilities, Effects, Cues, Keys}, 1, true},
        {"player state, other", EKind::PlayerState, false, {}, {Cues}, 2, false},
        {"player state, other, effects to all", EKind::PlayerState, false, {{"EFFECTS_TO_ALL", "1"}},
         {Effects, Cues}, 1, false},
        {"player state, other, abilities to all", EKind::PlayerState, false, {{"ABILITIES_TO_ALL", "1"}},
         {Abilities, Cues}, 2, false},
        {"player state, other, a setting not exactly 1", EKind::PlayerState, false,
         {{"EFFECTS_TO_ALL", "true"}, {"ABILITIES_TO_ALL", "yes"}}, {Cues}, 2, false},
        {"building piece, other", EKind::BuildingWall, false, {}, {Abilities, Effects, Cues}, 1, false},
        {"mech, other", EKind::Mech, false, {}, {Abilities, Effects, Cues}, 1, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FActorChannelRig Rig(Case.Settings);
        AActor* Actor = nullptr;
        FAbilityArraysFixture Fixture;
        switch (Case.Kind)
        {
        case EKind::PlayerState: {
            auto* State = Rig.Spawn<APlayerState>();
            Fixture = FillAbilityArrays(*State);
            State->AbilitySystemComponent = Fixture.Component;
            Actor = State;
            break;
        }
        case EKind::BuildingWall: {
            auto* Wall = Rig.Spawn<ABuildingWall>();
            Fixture = FillAbilityArrays(*Wall);
            Wall->AbilitySystem = Fixture.Component;
            Actor = Wall;
            break;
        }
        case EKind::Mech: {
            auto* Mech = Rig.Spawn<AZorvMechVehicle>();
            Fixture = FillAbilityArrays(*Mech);
            Mech->OverrideAbilitySystemComponent = Fixture.Component;
            Actor = Mech;
            break;
        }
        }
        if (Case.bOwner)
        {
            auto* Controller = Rig.Spawn<APlayerController>();
            Rig.Pair.Server.PlayerController = Controller;
            Actor->Owner = Controller;
        }
        FCapturingActorChannel* Channel = Rig.Open(*Actor);
        FActorChannelRig::Take(*Channel);

        const std::vector<FAbilityBlockRead> Blocks = AbilityBlocksOf(Rig, *Channel, *Fixture.Component);
        ASSERT_EQ(Blocks.size(), 1u);
        const FAbilityBlockRead& Block = Blocks[0];
        EXPECT_FALSE(Block.bReadError);
        EXPECT_TRUE(Block.bHasRepLayout);
        EXPECT_EQ(Block.ArrayNames(), Case.Arrays);
        for (const FAbilityArrayRead& Array : Block.Arrays)
        {
            SCOPED_TRACE(Array.Name);
            // A new client: every item it is meant to have, nothing deleted.
            EXPECT_TRUE(Array.bDeltaStruct);
            EXPECT_EQ(Array.BaseKey, -1);
            EXPECT_TRUE(Array.Deleted.empty());
            if (Array.Name != Cues)
            {
                EXPECT_EQ(Array.NumChanged, 1u);
            }
        }
        if (const FAbilityArrayRead* CueArray = Block.Array(Cues))
        {
            EXPECT_EQ(CueArray->NumChanged, Case.Cues);
            // Mirrored first in the array: a client that gets the effects
            // sees the free cue as the first one.
            EXPECT_EQ(CueArray->FirstChangedId, Case.Cues == 1 ? Fixture.FreeCueId : Fixture.MirroredCueId);
            if (Case.Cues == 1)
            {
                EXPECT_EQ(FirstCueCarriesKey(*CueArray), Case.bCueKeys);
            }
        }
        EXPECT_FALSE(FPredictionKey::ReplicatingForNonOwner());

        // Once the client holds all of it, a pass sends nothing.
        EXPECT_TRUE(AbilityBlocksOf(Rig, *Channel, *Fixture.Component).empty());
    }
}

// Removing the last effect still writes the effect array once, carrying the
// deletion, and the mirrored cue's deletion with it; then nothing again.
TEST_F(AbilitySystemArrays, RemovingTheLastEffectSendsItsDeletionOnce)
{
    FActorChannelRig Rig;
    auto* Wall = Rig.Spawn<ABuildingWall>();
    const FAbilityArraysFixture Fixture = FillAbilityArrays(*Wall);
    Wall->AbilitySystem = Fixture.Component;
    FCapturingActorChannel* Channel = Rig.Open(*Wall);
    ASSERT_EQ(AbilityBlocksOf(Rig, *Channel, *Fixture.Component).size(), 1u);

    const int32_t CueKeyBefore = Fixture.Component->ActiveGameplayCues.ArrayReplicationKey;
    UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Fixture.Component, Fixture.EffectId);
    EXPECT_TRUE(Fixture.Component->ActiveGameplayEffects.Items.empty());
    EXPECT_EQ(Fixture.Component->ActiveGameplayCues.ArrayReplicationKey, CueKeyBefore + 1);

    const std::vector<FAbilityBlockRead> Blocks = AbilityBlocksOf(Rig, *Channel, *Fixture.Component);
    ASSERT_EQ(Blocks.size(), 1u);
    EXPECT_FALSE(Blocks[0].bHasRepLayout);
    EXPECT_EQ(Blocks[0].ArrayNames(), (std::vector<std::string>{"ActiveGameplayEffects", "ActiveGameplayCues"}));
    const FAbilityArrayRead* Effects = Blocks[0].Array("ActiveGameplayEffects");
    EXPECT_EQ(Effects->Deleted, std::vector<int32_t>{Fixture.EffectId});
    EXPECT_EQ(Effects->NumChanged, 0u);
    EXPECT_NE(Effects->BaseKey, -1);
    // The mirrored cue was never sent to this client (it gets the effects), so
    // the cue array has nothing to delete; its key moved, so it says so.
    const FAbilityArrayRead* CueArray = Blocks[0].Array("ActiveGameplayCues");
    EXPECT_TRUE(CueArray->Deleted.empty());
    EXPECT_EQ(CueArray->NumChanged, 0u);

    EXPECT_TRUE(AbilityBlocksOf(Rig, *Channel, *Fixture.Component).empty());
}

// A player state with empty arrays: the owner learns once that it has no
// abilities; the other arrays, never filled, are not written at all; then
// nothing is sent until something changes.
TEST_F(AbilitySystemArrays, EmptyArraysAreWrittenOnlyAsFarAsTheyHaveSomethingToSay)
{
    FActorChannelRig Rig;
    auto* State = Rig.Spawn<APlayerState>();
    auto* Controller = Rig.Spawn<APlayerController>();
    Rig.Pair.Server.PlayerController = Controller;
    State->Owner = Controller;
    State->AbilitySystemComponent = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
        State, GUClassArray::StaticClass<UZorvAbilitySystemComponent>());
    UZorvAbilitySystemComponent& Component = *State->AbilitySystemComponent;
    FCapturingActorChannel* Channel = Rig.Open(*State);
    FActorChannelRig::Take(*Channel);
    const FRepLayout* Layout = NativeRepLayouts::Find("AbilitySystemComponent");

    // The early send after possession: arrays only.
    ASSERT_TRUE(Channel->ReplicateAbilitySystemComponent(true));
    auto Sent = FActorChannelRig::Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    const FAbilityBlockRead First = ReadAbilityBlock(Sent[0].Bytes, Sent[0].NumBits, *Layout);
    EXPECT_FALSE(First.bReadError);
    EXPECT_FALSE(First.bHasRepLayout);
    EXPECT_EQ(First.ArrayNames(), std::vector<std::string>{"ActivatableAbilities"});
    EXPECT_EQ(First.Arrays[0].NumChanged, 0u);
    EXPECT_FALSE(Channel->ReplicateAbilitySystemComponent(true));

    // A grant and a cleared grant: the item, then its deletion.
    const int32_t Handle =
        UZorvAbilitySystemComponent::GrantAbility(
            Component, UAssetRegistry::GetOrCreate("/Game/AbilityArraysTest/GA_Test.Default__GA_Test_C"), nullptr, -1,
            false)
            .Handle;
    const int32_t Id = Component.ActivatableAbilities.Items.back().ReplicationId;
    ASSERT_TRUE(Channel->ReplicateAbilitySystemComponent(true));
    Sent = FActorChannelRig::Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    const FAbilityBlockRead Granted = ReadAbilityBlock(Sent[0].Bytes, Sent[0].NumBits, *Layout);
    ASSERT_EQ(Granted.Arrays.size(), 1u);
    EXPECT_EQ(Granted.Arrays[0].FirstChangedId, Id);

    UZorvAbilitySystemComponent::ClearAbility(Component, Handle);
    ASSERT_TRUE(Channel->ReplicateAbilitySystemComponent(true));
    Sent = FActorChannelRig::Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    const FAbilityBlockRead Cleared = ReadAbilityBlock(Sent[0].Bytes, Sent[0].NumBits, *Layout);
    ASSERT_EQ(Cleared.Arrays.size(), 1u);
    EXPECT_EQ(Cleared.Arrays[0].Deleted, std::vector<int32_t>{Id});
    EXPECT_FALSE(Channel->ReplicateAbilitySystemComponent(true));
}

// The component's own operations keep their arrays' keys honest: every
// change moves the array key, so a client in step is sent it.
TEST_F(AbilitySystemArrays, EveryChangeOfTheComponentMarksItsArray)
{
    FActorChannelRig Rig;
    auto* State = Rig.Spawn<APlayerState>();
    FAbilityArraysFixture Fixture = FillAbilityArrays(*State);
    UZorvAbilitySystemComponent& Component = *Fixture.Component;
    const auto Keys = [&] {
        return std::vector<int32_t>{Component.ActivatableAbilities.ArrayReplicationKey,
                                    Component.ActiveGameplayEffects.ArrayReplicationKey,
                                    Component.ActiveGameplayCues.ArrayReplicationKey,
                                    Component.ReplicatedPredictionKeyMap.ArrayReplicationKey};
    };
    struct FStep
    {
        const char* Name;
        std::function<void()> Change;
        std::vector<int32_t> Moved;
    };
    FPredictionKey Same;
    Same.Current = 35; // slot 3 again: the item is replaced, not added
    Same.IsValid = true;
    FPredictionKey ServerKey;
    ServerKey.Current = 4;
    ServerKey.ServerInitiated = true;
    ServerKey.IsValid = true;
    using Asc = UZorvAbilitySystemComponent;
    const FStep Steps[] = {
        {"clear an unknown handle", [&] { Asc::ClearAbility(Component, 999); }, {0, 0, 0, 0}},
        {"add a cue of an active tag, other case",
         [&] { EXPECT_FALSE(Asc::AddGameplayCue(Component, "gameplaycue.abilities.activation.traps.activatetrap")); },
         {0, 0, 0, 0}},
        {"a free cue of the mirrored cue's tag",
         [&] { EXPECT_TRUE(Asc::AddGameplayCue(Component, AbilityArraysMirroredCue)); }, {0, 0, 1, 0}},
        {"remove it", [&] { EXPECT_TRUE(Asc::RemoveGameplayCue(Component, AbilityArraysMirroredCue)); }, {0, 0, 1, 0}},
        {"remove it again: the mirrored one stays",
         [&] { EXPECT_FALSE(Asc::RemoveGameplayCue(Component, AbilityArraysMirroredCue)); }, {0, 0, 0, 0}},
        {"a key in a used slot", [&] { Asc::ReplicatePredictionKey(Component, Same); }, {0, 0, 0, 1}},
        {"a server-initiated key", [&] { Asc::ReplicatePredictionKey(Component, ServerKey); }, {0, 0, 0, 0}},
        {"an invalid key", [&] { Asc::ReplicatePredictionKey(Component, FPredictionKey{}); }, {0, 0, 0, 0}},
        {"grant", [&] { Asc::GrantAbility(Component, nullptr, nullptr, -1, false); }, {1, 0, 0, 0}},
        {"clear the first grant",
         [&] { Asc::ClearAbility(Component, Component.ActivatableAbilities.Items.front().Handle); }, {1, 0, 0, 0}},
        {"remove the effect and its mirrored cue",
         [&] { Asc::RemoveActiveGameplayEffect(Component, Fixture.EffectId); }, {0, 1, 1, 0}},
    };
    for (const FStep& Step : Steps)
    {
        SCOPED_TRACE(Step.Name);
        const std::vector<int32_t> Before = Keys();
        Step.Change();
        const std::vector<int32_t> After = Keys();
        for (size_t At = 0; At < After.size(); ++At) EXPECT_EQ(After[At] - Before[At], Step.Moved[At]) << At;
    }
    ASSERT_EQ(Component.ReplicatedPredictionKeyMap.Items.size(), 1u);
    EXPECT_EQ(Component.ReplicatedPredictionKeyMap.Items[0].Slot, 3);
    EXPECT_EQ(Component.ReplicatedPredictionKeyMap.Items[0].PredictionKey.Current, 35);
    ASSERT_EQ(Component.ActiveGameplayCues.Items.size(), 1u);
    EXPECT_EQ(Component.ActiveGameplayCues.Items[0].ReplicationId, Fixture.FreeCueId);
}

// The channel's base states belong to the array's field, not to one
// component: a piece whose component is replaced, and later put back, is
// sent each array against what the client holds at that moment, also when
// the channel has just found the array unchanged.
TEST_F(AbilitySystemArrays, AComponentPutBackIsSentAgainstTheArraysTheClientHoldsNow)
{
    FActorChannelRig Rig;
    auto* Wall = Rig.Spawn<ABuildingWall>();
    const FAbilityArraysFixture First = FillAbilityArrays(*Wall);
    const FAbilityArraysFixture Second = FillAbilityArrays(*Wall);
    // One more grant, so the second component's ability array has a key of
    // its own; its other arrays' keys are those of the first.
    UZorvAbilitySystemComponent::GrantAbility(*Second.Component, nullptr, nullptr, -1, false);
    const int32_t FirstKey = First.Component->ActivatableAbilities.ArrayReplicationKey;
    const int32_t SecondKey = Second.Component->ActivatableAbilities.ArrayReplicationKey;
    ASSERT_NE(FirstKey, SecondKey);
    Wall->AbilitySystem = First.Component;
    FCapturingActorChannel* Channel = Rig.Open(*Wall);
    FActorChannelRig::Take(*Channel);

    struct FStep
    {
        const char* Name;
        UZorvAbilitySystemComponent* Component;
        // The ability array's base key in the block; no block when unset.
        std::optional<int32_t> AbilitiesBaseKey;
    };
    const FStep Steps[] = {
        {"first look", First.Component, -1},
        {"nothing changed", First.Component, std::nullopt},
        {"replaced", Second.Component, FirstKey},
        {"nothing changed since", Second.Component, std::nullopt},
        {"put back", First.Component, SecondKey},
        {"nothing changed again", First.Component, std::nullopt},
    };
    for (const FStep& Step : Steps)
    {
        SCOPED_TRACE(Step.Name);
        Wall->AbilitySystem = Step.Component;
        const std::vector<FAbilityBlockRead> Blocks = AbilityBlocksOf(Rig, *Channel, *Step.Component);
        if (!Step.AbilitiesBaseKey)
        {
            EXPECT_TRUE(Blocks.empty());
            continue;
        }
        ASSERT_EQ(Blocks.size(), 1u);
        EXPECT_FALSE(Blocks[0].bReadError);
        const FAbilityArrayRead* Abilities = Blocks[0].Array("ActivatableAbilities");
        ASSERT_NE(Abilities, nullptr);
        EXPECT_EQ(Abilities->BaseKey, *Step.AbilitiesBaseKey);
    }
}

// Once warm, a pass that sends the component's changed arrays, and one
// that finds nothing to send, allocate nothing.
TEST_F(AbilitySystemArrays, AWarmPassThatSendsArrayDeltasAllocatesNothing)
{
    FActorChannelRig Rig({{"EFFECTS_TO_ALL", "1"}, {"ABILITIES_TO_ALL", "1"}});
    auto* State = Rig.Spawn<APlayerState>();
    FAbilityArraysFixture Fixture = FillAbilityArrays(*State);
    State->AbilitySystemComponent = Fixture.Component;
    UZorvAbilitySystemComponent& Component = *Fixture.Component;
    FCapturingActorChannel* Channel = Rig.Open(*State);
    Channel->bCaptureBunches = false;
    const auto Pass = [&](bool bChange) {
        if (bChange)
        {
            Component.ActivatableAbilities.MarkItemDirty(Component.ActivatableAbilities.Items[0]);
            Component.ActiveGameplayCues.MarkItemDirty(Component.ActiveGameplayCues.Items[0]);
        }
        FAllocationScope Scope;
        const bool bSent = Channel->ReplicateAbilitySystemComponent(false);
        const int64_t Allocations = Scope.Allocations();
        EXPECT_EQ(bSent, bChange);
        Rig.Pair.Server.FlushNet();
        Rig.Pair.Server.AcknowledgeEverythingSent();
        return Allocations;
    };
    Channel->ReplicateAbilitySystemComponent(false);
    for (int Warm = 0; Warm < 8; ++Warm) Pass(true);
    for (int Measured = 0; Measured < 4; ++Measured)
    {
        EXPECT_EQ(Pass(true), 0) << Measured;
        EXPECT_EQ(Pass(false), 0) << Measured;
    }
}

} // namespace
} // namespace vorel::test

#include "TestKit/JoinedBunches.h"
#include "TestKit/UdpJoinTestKit.h"
#include "AbilitySystemBlockReader.h"

#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Data/GameplayEffectCueRows.h"
#include "Data/GameplayTags.h"
#include "GameModes/GameModeBase.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>

using namespace vorel;
using namespace vorel::test;

namespace
{

// One joined client and what the server made of it.
struct FAbilityJoinedPlayer
{
    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    APlayerState* State = nullptr;
};

class AbilitySystemOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        // A health aggregator effect at login gives the effect array an item.
        // Floor loot and llamas stay out: their channels would only delay the
        // sets this test waits for.
        Listen({{"NET_CONNECTION_TIMEOUT", "5"}, {"FLOOR_LOOT_ENABLED", "0"}, {"LLAMAS_ENABLED", "0"},
                {"HEALTH_AGGREGATOR_EFFECT", "/Game/AbilityJoinTest/GE_HealthAggregator.Default__GE_HealthAggregator_C"}});
    }

    void Pump(std::vector<FAbilityJoinedPlayer>& Players)
    {
        World->Tick(0.01f);
        for (auto& Player : Players)
        {
            Player.Client->Poll();
            Player.Client->SendKeepAlive();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }

    // Connects, logs in and joins one scripted client over loopback UDP.
    void Join(FAbilityJoinedPlayer& Player, const char* Name)
    {
        Player.Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
        Player.Connection = JoinOverUdp(*Player.Client, std::string("Foo?Name=") + Name, Name);
        ASSERT_NE(Player.Connection, nullptr);
        // The scripted client does not acknowledge its pawn; taken as loaded,
        // so that the other players' actors open for it too.
        Player.Connection->PlayerController->bClientPawnLoaded = true;
        Player.State = Player.Connection->PlayerController->PlayerState.Get();
        ASSERT_NE(Player.State, nullptr);
        ASSERT_NE(Player.State->AbilitySystemComponent, nullptr);
    }

    // The blocks Viewer received on its channel of Subject's player state for
    // Object (skipping the channel's opening bunch), decoded with Layout.
    std::vector<FAbilityBlockRead> BlocksFor(const FAbilityJoinedPlayer& Viewer, const FAbilityJoinedPlayer& Subject,
                                             const UObject& Object, const FRepLayout& Layout, size_t* FirstAt = nullptr)
    {
        std::vector<FAbilityBlockRead> Out;
        const auto Found = Viewer.Connection->ActorChannels.find(TWeakObjectPtr<UObject>(Subject.State));
        if (Found == Viewer.Connection->ActorChannels.end()) return Out;
        const uint32_t ChIndex = uint32_t(Found->second->ChIndex);
        const FNetworkGUID Guid = World->NetDriver->GuidCache.GetNetGUID(&Object);
        bool bOpening = true;
        size_t At = 0;
        for (const FJoinedChannelBunch& Bunch : JoinedBunchesOn(ChIndex, Viewer.Client->ChannelBunches))
        {
            ++At;
            if (bOpening)
            {
                bOpening = false;
                continue;
            }
            FAbilityBlockRead Read = ReadAbilityBlock(Bunch.Bytes, Bunch.NumBits, Layout, Guid);
            if (Read.bIsActor || Read.Guid != Guid) continue;
            if (Out.empty() && FirstAt != nullptr) *FirstAt = At;
            Out.push_back(std::move(Read));
        }
        return Out;
    }
};

// Two players join over real UDP. Each client decodes its own player state's
// ability-system component (its references, its abilities and the login's
// effect, the sets it spawned announced before it) and the attribute sets'
// values; of the other player's component it gets the references and the
// cues only, the cue mirrored from an effect among them.
TEST_F(AbilitySystemOverUdp, EachClientDecodesItsOwnComponentAndSeesLessOfTheOthers)
{
    std::vector<FAbilityJoinedPlayer> Players(2);
    Join(Players[0], "Ada");
    Join(Players[1], "Bob");
    ASSERT_FALSE(HasFailure());

    // A free cue and one mirrored from the login's effect on Bob's component.
    UZorvAbilitySystemComponent& BobComponent = *Players[1].State->AbilitySystemComponent;
    ASSERT_EQ(BobComponent.ActiveGameplayEffects.Items.size(), 1u);
    ASSERT_TRUE(UZorvAbilitySystemComponent::AddGameplayCue(BobComponent,
                                                            "GameplayCue.Abilities.Activation.Traps.ActivateTrap"));
    FActiveGameplayCue Mirrored;
    Mirrored.CueTag = "GameplayCue.Abilities.Activation.Traps.ReloadBegin";
    Mirrored.SourceEffect = BobComponent.ActiveGameplayEffects.Items[0].ReplicationId;
    BobComponent.ActiveGameplayCues.Add(std::move(Mirrored));

    const FRepLayout& Layout = *NativeRepLayouts::Find("AbilitySystemComponent");
    const auto Received = [&](const FAbilityJoinedPlayer& Viewer, const FAbilityJoinedPlayer& Subject) {
        return !BlocksFor(Viewer, Subject, *Subject.State->AbilitySystemComponent, Layout).empty();
    };
    for (int Tick = 0; Tick < 400; ++Tick)
    {
        Pump(Players);
        if (Tick >= 20 && Received(Players[0], Players[0]) && Received(Players[1], Players[1]) &&
            Received(Players[0], Players[1]) && Received(Players[1], Players[0]))
            break;
    }
    for (const auto& Player : Players) EXPECT_EQ(Player.Client->Unreadable, 0);

    struct FView
    {
        const char* Name;
        int Viewer;
        int Subject;
        std::vector<std::string> Arrays;
        uint32_t Cues;
    };
    const FView Views[] = {
        {"Ada's own", 0, 0, {"ActivatableAbilities", "ActiveGameplayEffects"}, 0},
        {"Bob's own", 1, 1, {"ActivatableAbilities", "ActiveGameplayEffects", "ActiveGameplayCues"}, 1},
        {"Bob's, seen by Ada", 0, 1, {"ActiveGameplayCues"}, 2},
        {"Ada's, seen by Bob", 1, 0, {}, 0},
    };
    const FNetGUIDCache& Guids = World->NetDriver->GuidCache;
    for (const FView& View : Views)
    {
        SCOPED_TRACE(View.Name);
        const FAbilityJoinedPlayer& Viewer = Players[size_t(View.Viewer)];
        const FAbilityJoinedPlayer& Subject = Players[size_t(View.Subject)];
        UZorvAbilitySystemComponent& Component = *Subject.State->AbilitySystemComponent;
        size_t FirstAt = 0;
        const std::vector<FAbilityBlockRead> Blocks = BlocksFor(Viewer, Subject, Component, Layout, &FirstAt);
        ASSERT_FALSE(Blocks.empty());
        const FAbilityBlockRead& First = Blocks[0];
        EXPECT_FALSE(First.bReadError);

        // The references, as GUIDs the client can resolve.
        const RepTest::FDecodedCommand* Attributes = FindDecodedCommand(First, "SpawnedAttributes");
        ASSERT_NE(Attributes, nullptr);
        std::vector<uint32_t> SetGuids;
        for (const UObject* Set : Component.SpawnedAttributes) SetGuids.push_back(Guids.GetNetGUID(Set).Value);
        EXPECT_EQ(Attributes->Value.Guids, SetGuids);
        const RepTest::FDecodedCommand* Owner = FindDecodedCommand(First, "OwnerActor");
        ASSERT_NE(Owner, nullptr);
        EXPECT_EQ(Owner->Value.Guid, Guids.GetNetGUID(Subject.State).Value);

        // Every array as far as this client gets it: a first delta against
        // nothing, and what the deltas added up to is what the server holds.
        std::vector<std::string> Arrays;
        std::map<std::string, int64_t> Held;
        for (const FAbilityBlockRead& Block : Blocks)
            for (const FAbilityArrayRead& Array : Block.Arrays)
            {
                if (std::find(Arrays.begin(), Arrays.end(), Array.Name) == Arrays.end())
                {
                    Arrays.push_back(Array.Name);
                    EXPECT_EQ(Array.BaseKey, -1) << Array.Name;
                    // The one cue of a client that gets the effects is the free one.
                    if (Array.Name == "ActiveGameplayCues" && View.Cues == 1)
                    {
                        const auto& Cues = Component.ActiveGameplayCues.Items;
                        const auto Free = std::find_if(Cues.begin(), Cues.end(),
                                                       [](const FActiveGameplayCue& Cue) { return !Cue.IsMirrored(); });
                        ASSERT_NE(Free, Cues.end());
                        EXPECT_EQ(Array.FirstChangedId, Free->ReplicationId);
                    }
                }
                Held[Array.Name] += int64_t(Array.NumChanged) - int64_t(Array.Deleted.size());
            }
        EXPECT_EQ(Arrays, View.Arrays);
        if (Held.contains("ActivatableAbilities"))
        {
            EXPECT_EQ(Held["ActivatableAbilities"], int64_t(Component.ActivatableAbilities.Items.size()));
            EXPECT_GT(Held["ActivatableAbilities"], 0);
        }
        if (Held.contains("ActiveGameplayEffects"))
        {
            EXPECT_EQ(Held["ActiveGameplayEffects"], 1);
        }
        if (Held.contains("ActiveGameplayCues"))
        {
            EXPECT_EQ(Held["ActiveGameplayCues"], int64_t(View.Cues));
        }

        // Each set the component refers to is known to the client before the
        // component's block: by its stable name, or announced on the channel.
        const std::map<const UObject*, const FRepLayout*> SetLayouts = {
            {Subject.State->HealthSet, NativeRepLayouts::Find("HealthSet")},
            {Subject.State->MovementSet, NativeRepLayouts::Find("MovementSet")},
            {Subject.State->StaminaSet, NativeRepLayouts::Find("PlayerAttrSet")},
        };
        for (const UObject* Set : Component.SpawnedAttributes)
        {
            SCOPED_TRACE(Set->Name.ToString());
            const auto Known = SetLayouts.find(Set);
            const FRepLayout& SetLayout =
                Known != SetLayouts.end() && Known->second != nullptr ? *Known->second : Layout;
            size_t SetAt = 0;
            const std::vector<FAbilityBlockRead> SetBlocks = BlocksFor(Viewer, Subject, *Set, SetLayout, &SetAt);
            if (!Set->IsNameStableForNetworking())
            {
                ASSERT_FALSE(SetBlocks.empty());
                EXPECT_LT(SetAt, FirstAt);
            }
            if (Known == SetLayouts.end()) continue;
            // The values of the sets this server sends, decoded with the set's layout.
            bool bValues = false;
            for (const FAbilityBlockRead& Block : SetBlocks)
            {
                EXPECT_FALSE(Block.bReadError);
                if (!Block.bHasRepLayout) continue;
                bValues = true;
                if (Set == Subject.State->HealthSet)
                {
                    const RepTest::FDecodedCommand* Health = FindDecodedCommand(Block, "Health.CurrentValue");
                    ASSERT_NE(Health, nullptr);
                    EXPECT_EQ(Health->Value.Float, Subject.State->HealthSet->Health);
                }
            }
            EXPECT_TRUE(bValues);
        }
    }
}

} // namespace

namespace
{

// A cue item in its delta-struct form as a client reads it: the leading bit,
// handle 1 and the tag, handle 2 and the prediction key, handle 3 and the
// cue parameters (here a location only).
struct FCueItemRead
{
    uint32_t Tag = 0;
    FPredictionKey Key;
    uint32_t Mask = 0;
    std::optional<FVector> Location;
    bool bError = false;
};

FCueItemRead ReadCueItem(const FAbilityArrayRead& Cues)
{
    FCueItemRead Out;
    std::vector<uint8_t> Bytes = Cues.FirstItemBytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Cues.FirstItemBits);
    uint32_t Handle = 0;
    Reader.ReadBit();
    Reader.SerializeIntPacked(Handle);
    Out.bError |= Handle != 1;
    Reader.SerializeInt(Out.Tag, 1u << 14);
    Reader.SerializeIntPacked(Handle);
    Out.bError |= Handle != 2;
    Out.Key = FPredictionKey::NetSerializeRead(Reader);
    Reader.SerializeIntPacked(Handle);
    Out.bError |= Handle != 3;
    uint8_t Mask[2] = {};
    Reader.SerializeBits(Mask, 12);
    Out.Mask = uint32_t(Mask[0]) | uint32_t(Mask[1] & 0x0F) << 8;
    Out.bError |= !Reader.ReadBit() || !Reader.ReadBit();
    if (Out.Mask == 0x008) Out.Location = FVector::NetSerializeReadQuantized(Reader, 10, 24);
    Out.bError |= Reader.IsError;
    return Out;
}

// The prediction-key item in its delta-struct form: the leading bit, handle
// 1 and the key.
FPredictionKey ReadKeyItem(const FAbilityArrayRead& Keys)
{
    std::vector<uint8_t> Bytes = Keys.FirstItemBytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Keys.FirstItemBits);
    uint32_t Handle = 0;
    Reader.ReadBit();
    Reader.SerializeIntPacked(Handle);
    EXPECT_EQ(Handle, 1u);
    return FPredictionKey::NetSerializeRead(Reader);
}

// Bob's component holds a free cue with a location and a client's key, an
// effect that mirrors two cues from the effect cue table and a confirmed
// prediction key. Bob's client decodes the confirmed key and the cue's key
// and parameters; Ada's client, which does not own the component, is sent
// every cue with its key as absent, and no confirmed keys at all.
TEST_F(AbilitySystemOverUdp, KeysReachTheOwnerAndCueParametersEveryone)
{
    std::vector<FAbilityJoinedPlayer> Players(2);
    Join(Players[0], "Ada");
    Join(Players[1], "Bob");
    ASSERT_FALSE(HasFailure());

    const FGameplayEffectCueRow* TwoCues = nullptr;
    for (size_t Index = 0; Index < GGameplayEffectCueRowCount && TwoCues == nullptr; ++Index)
        if (GGameplayEffectCueRows[Index].CueTagCount == 2) TwoCues = &GGameplayEffectCueRows[Index];
    ASSERT_NE(TwoCues, nullptr);
    const std::string Effect(TwoCues->Effect);

    UZorvAbilitySystemComponent& Bob = *Players[1].State->AbilitySystemComponent;
    const std::string_view FreeTag = "GameplayCue.Abilities.Activation.Traps.ActivateTrap";
    const FVector Location{100.0f, -50.0f, 25.5f};
    ASSERT_TRUE(UZorvAbilitySystemComponent::AddGameplayCue(Bob, FreeTag, nullptr, Location));
    FActiveGameplayCue& Free = Bob.ActiveGameplayCues.Items.back();
    Free.PredictionKey = FPredictionKey{9, 0, false, true};
    Bob.ActiveGameplayCues.MarkItemDirty(Free);
    UZorvAbilitySystemComponent::AddActiveGameplayEffect(
        Bob, UAssetRegistry::GetOrCreate("/Game/Effects/" + Effect + ".Default__" + Effect + "_C"), 1.0f,
        World->TimeSeconds);
    ASSERT_EQ(Bob.ActiveGameplayCues.Items.size(), 3u) << "the free cue and the two mirrored ones";
    UZorvAbilitySystemComponent::ReplicatePredictionKey(Bob, FPredictionKey{5, 3, false, true});

    const FRepLayout& Layout = *NativeRepLayouts::Find("AbilitySystemComponent");
    const auto ArraysSeen = [&](const FAbilityJoinedPlayer& Viewer) {
        std::map<std::string, std::vector<FAbilityArrayRead>> Out;
        for (const FAbilityBlockRead& Block : BlocksFor(Viewer, Players[1], Bob, Layout))
            for (const FAbilityArrayRead& Array : Block.Arrays) Out[Array.Name].push_back(Array);
        return Out;
    };
    for (int Tick = 0; Tick < 400; ++Tick)
    {
        Pump(Players);
        if (Tick >= 20 && ArraysSeen(Players[1]).contains("ReplicatedPredictionKeyMap") &&
            ArraysSeen(Players[0]).contains("ActiveGameplayCues"))
            break;
    }
    for (const auto& Player : Players) EXPECT_EQ(Player.Client->Unreadable, 0);

    const uint32_t FreeIndex = uint32_t(ZorvGameplayTags::IndexOf(FreeTag).value());
    {
        SCOPED_TRACE("Bob, the owner");
        auto Seen = ArraysSeen(Players[1]);
        ASSERT_TRUE(Seen.contains("ReplicatedPredictionKeyMap"));
        EXPECT_EQ(ReadKeyItem(Seen["ReplicatedPredictionKeyMap"].front()), (FPredictionKey{5, 3, false, true}));
        ASSERT_TRUE(Seen.contains("ActiveGameplayCues"));
        const FAbilityArrayRead& Cues = Seen["ActiveGameplayCues"].front();
        EXPECT_EQ(Cues.NumChanged, 1u) << "the mirrored cues come with the effect";
        ASSERT_TRUE(Cues.bDeltaStruct);
        const FCueItemRead Cue = ReadCueItem(Cues);
        EXPECT_FALSE(Cue.bError);
        EXPECT_EQ(Cue.Tag, FreeIndex);
        EXPECT_EQ(Cue.Key, (FPredictionKey{9, 0, false, true}));
        EXPECT_EQ(Cue.Mask, 0x008u);
        EXPECT_EQ(Cue.Location, std::optional<FVector>(Location));
    }
    {
        SCOPED_TRACE("Ada, who does not own it");
        auto Seen = ArraysSeen(Players[0]);
        EXPECT_FALSE(Seen.contains("ReplicatedPredictionKeyMap"));
        ASSERT_TRUE(Seen.contains("ActiveGameplayCues"));
        const FAbilityArrayRead& Cues = Seen["ActiveGameplayCues"].front();
        EXPECT_EQ(Cues.NumChanged, 3u) << "the free cue and both mirrored ones";
        ASSERT_TRUE(Cues.bDeltaStruct);
        const FCueItemRead Cue = ReadCueItem(Cues);
        EXPECT_FALSE(Cue.bError);
        EXPECT_EQ(Cue.Tag, FreeIndex);
        EXPECT_FALSE(Cue.Key.IsValid) << "the key reads as absent";
        EXPECT_EQ(Cue.Mask, 0x008u);
        EXPECT_EQ(Cue.Location, std::optional<FVector>(Location));
    }
}

} // namespace

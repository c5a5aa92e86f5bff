// The custom-delta fields of the inventory and the three management actors
// that hold fast arrays, read back as a client reads them: the field index
// of the actor's chain, the field's bit count, then the fast-array delta.
// The channels are on an in-memory connection pair, except the last test,
// whose client joins over loopback UDP.

#include "ActorChannelTestKit.h"
#include "CustomDeltaFields.h"
#include "TestKit/JoinedBunches.h"

#include "../../Net/AllocationCounter.h"
#include "TestKit/ScriptedClient.h"
#include "../../Replication/RepTestObjects.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Game/Items/ZorvInventory.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvPropertyOverrideReplShared.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "GameModes/ZorvVolumeManager.h"
#include "Net/ClassNetCache.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/GameMemberInfo.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;
using namespace vorel::RepTest;

namespace
{

FItemMembers CustomDeltaSpecialActorMembers()
{
    // Without an icon path an item writes these handles only.
    return {{1, FRepPropertyDef("Identifier", ERepPropertyKind::Name)},
            {2, FRepPropertyDef("Tag", ERepPropertyKind::GameplayTag)},
            {54, FRepPropertyDef("SecondValue", ERepPropertyKind::Float)},
            {55, FRepPropertyDef("Location", ERepPropertyKind::VectorQuantize100)},
            {56, FRepPropertyDef("ThirdValue", ERepPropertyKind::Float)}};
}

FZorvItemEntry CustomDeltaRow(std::string_view Path, int32_t Count)
{
    FZorvItemEntry Row;
    Row.ItemDefinition = UAssetRegistry::GetOrCreate(Path);
    Row.Count = Count;
    return Row;
}

uint32_t CustomDeltaGuidOf(FActorChannelRig& Rig, const UObject* Object)
{
    return Rig.Pair.Server.PackageMap->GetGuidCache()->GetNetGUID(Object).Value;
}

// One class with a fast-array field: how to make its actor, fill its array
// with two items and remove the first, how the client decodes the items, and
// what it must find in the two items it is sent.
struct FCustomDeltaCase
{
    const char* Field;
    std::function<AActor*(FActorChannelRig&)> Spawn;
    std::function<void(AActor&)> AddTwo;
    std::function<void(AActor&)> RemoveFirst;
    std::function<int32_t(const AActor&)> ArrayKey;
    FFastArrayDeltaReader Reader;
    std::function<void(FActorChannelRig&, const AActor&, const FDecodedItem&, size_t)> CheckItem;
    // Always tried: the opening bunch carries the empty array once.
    bool bSentWhenEmpty = false;
};

std::vector<FCustomDeltaCase> CustomDeltaCases()
{
    std::vector<FCustomDeltaCase> Cases;
    Cases.push_back(FCustomDeltaCase{
        "Inventory",
        [](FActorChannelRig& Rig) { return Rig.Spawn<AZorvInventory>(); },
        [](AActor& Actor) {
            auto& Rows = static_cast<AZorvInventory&>(Actor).Inventory;
            Rows.Add(CustomDeltaRow("/Game/Items/WID_Assault_Vorel.WID_Assault_Vorel", 1));
            Rows.Add(CustomDeltaRow("/Game/Items/ResourcePickups/WoodItemData.WoodItemData", 500));
        },
        [](AActor& Actor) {
            auto& Rows = static_cast<AZorvInventory&>(Actor).Inventory;
            Rows.Items.erase(Rows.Items.begin());
            Rows.MarkArrayDirty();
        },
        [](const AActor& Actor) { return static_cast<const AZorvInventory&>(Actor).Inventory.ArrayReplicationKey; },
        FFastArrayDeltaReader(ItemEntryMembers(), nullptr),
        [](FActorChannelRig& Rig, const AActor& Actor, const FDecodedItem& Item, size_t At) {
            const FZorvItemEntry& Row = static_cast<const AZorvInventory&>(Actor).Inventory.Items[At];
            ASSERT_EQ(Item.Commands.size(), 20u) << "every member of a row, handles 1 to 20";
            EXPECT_EQ(CustomDeltaCommand(Item, "Count")->Value.Int, Row.Count);
            EXPECT_EQ(CustomDeltaCommand(Item, "ItemDefinition")->Value.Guid, CustomDeltaGuidOf(Rig, Row.ItemDefinition));
            EXPECT_NE(CustomDeltaCommand(Item, "ItemDefinition")->Value.Guid, 0u);
            EXPECT_EQ(uint32_t(CustomDeltaCommand(Item, "A")->Value.Int), Row.ItemGuid.A);
            EXPECT_EQ(uint32_t(CustomDeltaCommand(Item, "D")->Value.Int), Row.ItemGuid.D);
            EXPECT_EQ(CustomDeltaCommand(Item, "bIsDirty")->Value.Int, 0);
        },
        true,
    });
    Cases.push_back(FCustomDeltaCase{
        "SpecialActorRepList",
        [](FActorChannelRig& Rig) { return Rig.Spawn<AZorvSpecialActorReplicationInfo>(); },
        [](AActor& Actor) {
            auto& List = static_cast<AZorvSpecialActorReplicationInfo&>(Actor).SpecialActorRepList;
            for (int Index = 0; Index < 2; ++Index)
            {
                FSpecialActorRepData Item;
                Item.Identifier = "SupplyDrop_" + std::to_string(Index + 1);
                Item.TagName = KnownSupplyDropTag;
                Item.Location = FVector{100.0f * float(Index + 1), -50.0f, 2000.0f};
                Item.ThirdValue = 45.0f * float(Index);
                List.Add(Item);
            }
        },
        [](AActor& Actor) {
            auto& List = static_cast<AZorvSpecialActorReplicationInfo&>(Actor).SpecialActorRepList;
            List.Items.erase(List.Items.begin());
            List.MarkArrayDirty();
        },
        [](const AActor& Actor) {
            return static_cast<const AZorvSpecialActorReplicationInfo&>(Actor).SpecialActorRepList.ArrayReplicationKey;
        },
        FFastArrayDeltaReader(CustomDeltaSpecialActorMembers(), nullptr),
        [](FActorChannelRig&, const AActor& Actor, const FDecodedItem& Item, size_t At) {
            const FSpecialActorRepData& Data =
                static_cast<const AZorvSpecialActorReplicationInfo&>(Actor).SpecialActorRepList.Items[At];
            ASSERT_EQ(Item.Commands.size(), 5u);
            EXPECT_EQ(CustomDeltaCommand(Item, "Identifier")->Value.Name.ToString(), Data.Identifier);
            EXPECT_EQ(CustomDeltaCommand(Item, "Tag")->Value.Int, TagIndexOf(KnownSupplyDropTag));
            EXPECT_EQ(CustomDeltaCommand(Item, "SecondValue")->Value.Float, 1000000.0f);
            EXPECT_EQ(CustomDeltaCommand(Item, "Location")->Value.Vector, Data.Location);
            EXPECT_EQ(CustomDeltaCommand(Item, "ThirdValue")->Value.Float, Data.ThirdValue);
        },
    });
    Cases.push_back(FCustomDeltaCase{
        "ReplOverrides",
        [](FActorChannelRig& Rig) { return Rig.Spawn<AZorvPropertyOverrideReplShared>(); },
        [](AActor& Actor) {
            auto& Overrides = static_cast<AZorvPropertyOverrideReplShared&>(Actor).ReplOverrides;
            FPropertyOverrideRepl Item;
            Item.OptionName = "MaxPlayers";
            Item.OptionValue = "16";
            Overrides.Add(Item);
            Item.OptionName = "bAllowBuilding";
            Item.OptionValue = "false";
            Overrides.Add(Item);
        },
        [](AActor& Actor) {
            auto& Overrides = static_cast<AZorvPropertyOverrideReplShared&>(Actor).ReplOverrides;
            Overrides.Items.erase(Overrides.Items.begin());
            Overrides.MarkArrayDirty();
        },
        [](const AActor& Actor) {
            return static_cast<const AZorvPropertyOverrideReplShared&>(Actor).ReplOverrides.ArrayReplicationKey;
        },
        FFastArrayDeltaReader(PropertyOverrideMembers(), nullptr),
        [](FActorChannelRig&, const AActor& Actor, const FDecodedItem& Item, size_t At) {
            const FPropertyOverrideRepl& Override =
                static_cast<const AZorvPropertyOverrideReplShared&>(Actor).ReplOverrides.Items[At];
            ASSERT_EQ(Item.Commands.size(), 2u);
            EXPECT_EQ(CustomDeltaCommand(Item, "OptionName")->Value.Text, Override.OptionName);
            EXPECT_EQ(CustomDeltaCommand(Item, "OptionValue")->Value.Text, Override.OptionValue);
        },
    });
    Cases.push_back(FCustomDeltaCase{
        "VolumeActivePlayers",
        [](FActorChannelRig& Rig) { return Rig.Spawn<AZorvVolumeManager>(); },
        [](AActor& Actor) {
            auto& Players = static_cast<AZorvVolumeManager&>(Actor).VolumeActivePlayers;
            for (const char* Id : {"0123456789abcdef0123456789abcdef", "fedcba9876543210fedcba9876543210"})
            {
                FVolumePlayerStateInfo Info;
                Info.PlayerId = FUniqueNetIdRepl(FName("QTL"), Id);
                Info.PlayerState = Actor.GetWorld()->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
                Players.Add(Info);
            }
        },
        [](AActor& Actor) {
            auto& Players = static_cast<AZorvVolumeManager&>(Actor).VolumeActivePlayers;
            Players.Items.erase(Players.Items.begin());
            Players.MarkArrayDirty();
        },
        [](const AActor& Actor) {
            return static_cast<const AZorvVolumeManager&>(Actor).VolumeActivePlayers.ArrayReplicationKey;
        },
        FFastArrayDeltaReader(VolumePlayerMembers(), nullptr),
        [](FActorChannelRig& Rig, const AActor& Actor, const FDecodedItem& Item, size_t At) {
            const FVolumePlayerStateInfo& Info =
                static_cast<const AZorvVolumeManager&>(Actor).VolumeActivePlayers.Items[At];
            ASSERT_EQ(Item.Commands.size(), 2u);
            EXPECT_EQ(CustomDeltaCommand(Item, "PlayerId")->Value.NetId, Info.PlayerId);
            EXPECT_EQ(CustomDeltaCommand(Item, "PlayerState")->Value.Guid, CustomDeltaGuidOf(Rig, Info.PlayerState.Get()));
            EXPECT_NE(CustomDeltaCommand(Item, "PlayerState")->Value.Guid, 0u);
        },
    });
    return Cases;
}

} // namespace

// Per class: the opening bunch carries the field only when the class always
// tries it; two new items then go out in delta-struct form against what the
// client holds; removing one sends its id as deleted and nothing else.
TEST(CustomDeltaFields, EachFastArrayFieldIsSentAsItsOwnerClassSays)
{
    for (const FCustomDeltaCase& Case : CustomDeltaCases())
    {
        SCOPED_TRACE(Case.Field);
        FLogCapture Quiet;
        FActorChannelRig Rig;
        AActor* Actor = Case.Spawn(Rig);
        ASSERT_NE(Actor, nullptr);
        const FClassNetCache& Cache = CustomDeltaChainOf(*Actor);
        ASSERT_NE(Cache.GetFromName(Case.Field), nullptr);

        FCapturingActorChannel* Channel = Rig.Open(*Actor);
        auto Sent = Rig.Take(*Channel);
        ASSERT_EQ(Sent.size(), 1u);
        const FOpeningRead Opening = ReadOpeningBunch(Sent[0].Bytes, Sent[0].NumBits, false, NativeRepLayouts::Get(Actor));
        ASSERT_FALSE(Opening.bReadError);
        const auto OpeningFields = CustomDeltaFieldsOfBits(Opening.FieldBytes, Opening.FieldBits, Cache);
        if (Case.bSentWhenEmpty)
        {
            ASSERT_EQ(OpeningFields.size(), 1u);
            EXPECT_EQ(OpeningFields[0].Name, Case.Field);
            const FDecodedFastArrayDelta Empty = OpeningFields[0].Decode(Case.Reader);
            EXPECT_EQ(Empty.ArrayReplicationKey, 0);
            EXPECT_EQ(Empty.BaseReplicationKey, -1) << "a new client was never sent the array";
            EXPECT_TRUE(Empty.DeletedIds.empty());
            EXPECT_TRUE(Empty.Changed.empty());
        }
        else
        {
            EXPECT_TRUE(OpeningFields.empty()) << "an array that never changed is not sent";
        }
        EXPECT_FALSE(Channel->ReplicateCustomDeltaUpdate());
        EXPECT_TRUE(Rig.Take(*Channel).empty());

        Case.AddTwo(*Actor);
        const int32_t KeyWithTwo = Case.ArrayKey(*Actor);
        ASSERT_TRUE(Channel->ReplicateCustomDeltaUpdate());
        Sent = Rig.Take(*Channel);
        ASSERT_EQ(Sent.size(), 1u);
        EXPECT_TRUE(Sent[0].bReliable);
        auto Fields = CustomDeltaFieldsOfUpdate(Sent[0].Bytes, Sent[0].NumBits, Cache);
        ASSERT_EQ(Fields.size(), 1u);
        EXPECT_EQ(Fields[0].Name, Case.Field);
        const FDecodedFastArrayDelta Added = Fields[0].Decode(Case.Reader);
        EXPECT_TRUE(Added.bDeltaStruct);
        EXPECT_EQ(Added.ArrayReplicationKey, KeyWithTwo);
        EXPECT_EQ(Added.BaseReplicationKey, Case.bSentWhenEmpty ? 0 : -1);
        EXPECT_TRUE(Added.DeletedIds.empty());
        ASSERT_EQ(Added.Changed.size(), 2u);
        for (size_t At = 0; At < 2; ++At)
        {
            EXPECT_EQ(Added.Changed[At].ReplicationId, int32_t(At + 1));
            Case.CheckItem(Rig, *Actor, Added.Changed[At], At);
        }
        EXPECT_FALSE(Channel->ReplicateCustomDeltaUpdate()) << "the client holds both items";

        Case.RemoveFirst(*Actor);
        ASSERT_TRUE(Channel->ReplicateCustomDeltaUpdate());
        Sent = Rig.Take(*Channel);
        ASSERT_EQ(Sent.size(), 1u);
        Fields = CustomDeltaFieldsOfUpdate(Sent[0].Bytes, Sent[0].NumBits, Cache);
        ASSERT_EQ(Fields.size(), 1u);
        const FDecodedFastArrayDelta Removed = Fields[0].Decode(Case.Reader);
        EXPECT_EQ(Removed.BaseReplicationKey, KeyWithTwo);
        EXPECT_EQ(Removed.DeletedIds, std::vector<int32_t>{1});
        EXPECT_TRUE(Removed.Changed.empty()) << "the item the client holds unchanged is not sent again";
    }
}

// An inventory the client holds as it is: the whole update pass sends no
// bunch at all, however often it runs; one changed row then goes out alone.
TEST(CustomDeltaFields, AnUnchangedInventoryWritesNothing)
{
    FLogCapture Quiet;
    FActorChannelRig Rig;
    auto* Inventory = Rig.Spawn<AZorvInventory>();
    for (int32_t Count : {1, 500, 120})
        Inventory->Inventory.Add(CustomDeltaRow("/Game/Items/ResourcePickups/StoneItemData.StoneItemData", Count));
    FCapturingActorChannel* Channel = Rig.Open(*Inventory);
    Rig.Take(*Channel);
    ASSERT_FALSE(Channel->BaseStateFor("Inventory").HasPending);
    EXPECT_EQ(Channel->BaseStateFor("Inventory").ArrayReplicationKey, Inventory->Inventory.ArrayReplicationKey);

    for (int Pass = 0; Pass < 3; ++Pass)
    {
        Rig.Pair.ServerDriver.Time = 1.0f + float(Pass);
        EXPECT_FALSE(Channel->ReplicateActorUpdate(true)) << Pass;
    }
    EXPECT_TRUE(Rig.Take(*Channel).empty());

    FZorvItemEntry& Row = Inventory->Inventory.Items[1];
    Row.Count = 499;
    Inventory->Inventory.MarkItemDirty(Row);
    Rig.Pair.ServerDriver.Time = 10.0f;
    EXPECT_TRUE(Channel->ReplicateActorUpdate(true));
    const auto Sent = Rig.Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    const auto Fields = CustomDeltaFieldsOfUpdate(Sent[0].Bytes, Sent[0].NumBits, CustomDeltaChainOf(*Inventory));
    ASSERT_EQ(Fields.size(), 1u);
    const FDecodedFastArrayDelta Delta = Fields[0].Decode(FFastArrayDeltaReader(ItemEntryMembers(), nullptr));
    ASSERT_EQ(Delta.Changed.size(), 1u);
    EXPECT_EQ(Delta.Changed[0].ReplicationId, Row.ReplicationId);
    EXPECT_EQ(CustomDeltaCommand(Delta.Changed[0], "Count")->Value.Int, 499);
}

// A custom-delta bunch that cannot be sent (the channel's reliable list is
// full) rolls the base state back with the bell-prefixed line; once the
// client acknowledges, the next pass sends the same delta in full against
// what the client really holds.
TEST(CustomDeltaFields, ABunchNotSentRollsBackAndTheNextPassResendsIt)
{
    FLogCapture Log;
    FActorChannelRig Rig;
    auto* Inventory = Rig.Spawn<AZorvInventory>();
    Inventory->Inventory.Add(CustomDeltaRow("/Game/Items/WID_Assault_Vorel.WID_Assault_Vorel", 1));
    FCapturingActorChannel* Channel = Rig.Open(*Inventory);
    Rig.Take(*Channel);
    const FNetFastTArrayBaseState& Base = Channel->BaseStateFor("Inventory");

    // Reliable bunches the client never acknowledges, until one cannot go out.
    FZorvItemEntry& Row = Inventory->Inventory.Items[0];
    int32_t CommittedKey = Base.ArrayReplicationKey;
    for (int Attempt = 0; Attempt < UNetConnection::ReliableBufferSize && !Log.Contains("was NOT sent"); ++Attempt)
    {
        CommittedKey = Base.ArrayReplicationKey;
        ++Row.Count;
        Inventory->Inventory.MarkItemDirty(Row);
        ASSERT_TRUE(Channel->ReplicateCustomDeltaUpdate());
        Rig.Pair.Server.FlushNet();
    }
    ASSERT_TRUE(Log.Contains("\aUActorChannel: a custom-delta bunch for " + Inventory->Name.ToString() +
                             " on ChIndex=" + std::to_string(Channel->ChIndex) +
                             " was NOT sent - the fast-array base states were rolled back so the next pass resends "
                             "them."));
    EXPECT_EQ(Log.CountOf("was NOT sent"), 1u);
    EXPECT_FALSE(Base.HasPending);
    EXPECT_EQ(Base.ArrayReplicationKey, CommittedKey) << "the client still holds what it was last sent";
    EXPECT_NE(Base.ArrayReplicationKey, Inventory->Inventory.ArrayReplicationKey);

    Rig.Pair.Server.AcknowledgeEverythingSent();
    Rig.Take(*Channel);
    ASSERT_TRUE(Channel->ReplicateCustomDeltaUpdate());
    const auto Sent = Rig.Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    const auto Fields = CustomDeltaFieldsOfUpdate(Sent[0].Bytes, Sent[0].NumBits, CustomDeltaChainOf(*Inventory));
    ASSERT_EQ(Fields.size(), 1u);
    const FDecodedFastArrayDelta Delta = Fields[0].Decode(FFastArrayDeltaReader(ItemEntryMembers(), nullptr));
    EXPECT_EQ(Delta.BaseReplicationKey, CommittedKey);
    EXPECT_EQ(Delta.ArrayReplicationKey, Inventory->Inventory.ArrayReplicationKey);
    ASSERT_EQ(Delta.Changed.size(), 1u);
    EXPECT_EQ(CustomDeltaCommand(Delta.Changed[0], "Count")->Value.Int, Row.Count);
    EXPECT_EQ(Base.ArrayReplicationKey, Inventory->Inventory.ArrayReplicationKey);
}

// The special-actor list has no plain form: with the world's
// FASTARRAY_DELTA_STRUCT at "0" it is never written, and the channel says so
// once however many passes follow.
TEST(CustomDeltaFields, WithoutDeltaStructsTheSpecialActorListIsSkippedWithOneLinePerChannel)
{
    FLogCapture Log;
    FActorChannelRig Rig({{"FASTARRAY_DELTA_STRUCT", "0"}});
    auto* Info = Rig.Spawn<AZorvSpecialActorReplicationInfo>();
    FSpecialActorRepData Item;
    Item.Identifier = "MechDrop_1";
    Item.TagName = KnownSupplyDropTag;
    Info->SpecialActorRepList.Add(Item);

    FCapturingActorChannel* Channel = Rig.Open(*Info);
    auto Sent = Rig.Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    const FOpeningRead Opening = ReadOpeningBunch(Sent[0].Bytes, Sent[0].NumBits, false, NativeRepLayouts::Get(Info));
    EXPECT_EQ(Opening.FieldBits, 0) << "no field in the opening bunch";
    for (int Pass = 0; Pass < 4; ++Pass)
    {
        Info->SpecialActorRepList.MarkItemDirty(Info->SpecialActorRepList.Items[0]);
        EXPECT_FALSE(Channel->ReplicateCustomDeltaUpdate()) << Pass;
    }
    EXPECT_TRUE(Rig.Take(*Channel).empty());
    EXPECT_FALSE(Channel->BaseStateFor("SpecialActorRepList").WasSent());
    EXPECT_EQ(Log.CountOf("WriteCustomDeltaProperties: FASTARRAY_DELTA_STRUCT=0, so the special-actor map icons cannot "
                          "be sent (no plain-format writer). No icons this session."),
              1u);
}

// A client joined over loopback UDP gets every row of its inventory in the
// inventory channel's opening bunch, and a row added later as a delta of
// that one row against the rows it holds.
// Once warm, the custom-delta step of a channel whose client holds every
// array allocates nothing, for each class with fields (the game state with a
// member and the four fast-array owners with an item); nor does one that
// sends a changed inventory row.
TEST(CustomDeltaFields, AWarmCustomDeltaStepAllocatesNothing)
{
    // Silenced, as a benchmark run is: a log line is text to build.
    Log::SetSilenced(true);
    FActorChannelRig Rig;
    std::vector<AActor*> Actors;
    for (const FCustomDeltaCase& Case : CustomDeltaCases())
    {
        AActor* Actor = Case.Spawn(Rig);
        Case.AddTwo(*Actor);
        Actors.push_back(Actor);
    }
    auto* GameState = Rig.Spawn<AGameState>();
    FGameMemberInfo Member;
    Member.SquadId = 1;
    GameState->GameMemberInfoArray.Add(Member);
    Actors.push_back(GameState);

    std::vector<FCapturingActorChannel*> Channels;
    for (AActor* Actor : Actors)
    {
        Channels.push_back(Rig.Open(*Actor));
        Channels.back()->bCaptureBunches = false;
    }
    const auto Settle = [&] {
        Rig.Pair.Server.FlushNet();
        Rig.Pair.Server.AcknowledgeEverythingSent();
    };
    Settle();
    for (FCapturingActorChannel* Channel : Channels)
    {
        SCOPED_TRACE(Channel->Actor.Get()->Name.ToString());
        for (int Warm = 0; Warm < 2; ++Warm) EXPECT_FALSE(Channel->ReplicateCustomDeltaUpdate());
        FAllocationScope Scope;
        EXPECT_FALSE(Channel->ReplicateCustomDeltaUpdate());
        EXPECT_EQ(Scope.Allocations(), 0);
    }

    auto& Rows = static_cast<AZorvInventory&>(*Actors[0]).Inventory;
    const auto ChangedRowPass = [&] {
        ++Rows.Items[1].Count;
        Rows.MarkItemDirty(Rows.Items[1]);
        FAllocationScope Scope;
        EXPECT_TRUE(Channels[0]->ReplicateCustomDeltaUpdate());
        const int64_t Allocations = Scope.Allocations();
        Settle();
        return Allocations;
    };
    for (int Warm = 0; Warm < 8; ++Warm) ChangedRowPass();
    for (int Measured = 0; Measured < 4; ++Measured) EXPECT_EQ(ChangedRowPass(), 0) << Measured;
    Log::SetSilenced(false);
}

class CustomDeltaFieldsOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        bKeepAliveWhilePumping = true;
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}});
    }
};

TEST_F(CustomDeltaFieldsOverUdp, AJoinedClientGetsItsInventoryRowsThenANewRowAsADelta)
{
    FScriptedClient Client(World->NetDriver->GetLocalAddr());
    const auto PumpUntil = [&](auto&& Done) { return this->PumpUntil(Client, Done); };
    UNetConnection* Connection = JoinOverUdp(Client, "Foo?Name=Ada", "Ada");
    ASSERT_NE(Connection, nullptr);
    AZorvInventory* Inventory = Connection->PlayerController.Get()->WorldInventory.Get();
    ASSERT_NE(Inventory, nullptr);
    auto* Channel = dynamic_cast<UActorChannel*>(Connection->ActorChannels.at(Inventory));
    ASSERT_NE(Channel, nullptr);
    const uint32_t ChIndex = uint32_t(Channel->ChIndex);
    const auto BunchesOfInventory = [&] { return JoinedBunchesOn(ChIndex, Client.ChannelBunches); };
    ASSERT_TRUE(PumpUntil([&] { return !BunchesOfInventory().empty() && Channel->OpenAcked; }));
    EXPECT_EQ(Client.Unreadable, 0);

    const FClassNetCache& Cache = CustomDeltaChainOf(*Inventory);
    const FFastArrayDeltaReader Reader(ItemEntryMembers(), nullptr);
    const FNetGUIDCache& Guids = World->NetDriver->GuidCache;
    std::vector<FJoinedChannelBunch> Received = BunchesOfInventory();
    ASSERT_EQ(Received.size(), 1u) << "only the opening bunch so far";
    const FOpeningRead Opening =
        ReadOpeningBunch(Received[0].Bytes, Received[0].NumBits, false, NativeRepLayouts::Get(Inventory));
    ASSERT_FALSE(Opening.bReadError);
    EXPECT_EQ(Opening.ActorGuid, Channel->ActorNetGUID);
    auto Fields = CustomDeltaFieldsOfBits(Opening.FieldBytes, Opening.FieldBits, Cache);
    ASSERT_EQ(Fields.size(), 1u);
    EXPECT_EQ(Fields[0].Name, "Inventory");
    const FDecodedFastArrayDelta Rows = Fields[0].Decode(Reader);
    const std::vector<FZorvItemEntry>& Items = Inventory->Inventory.Items;
    ASSERT_GT(Items.size(), 10u) << "the login fills the pickaxe, building tools, resources, weapon and ammo";
    EXPECT_EQ(Rows.BaseReplicationKey, -1);
    EXPECT_EQ(Rows.ArrayReplicationKey, Inventory->Inventory.ArrayReplicationKey);
    ASSERT_EQ(Rows.Changed.size(), Items.size());
    for (size_t At = 0; At < Items.size(); ++At)
    {
        EXPECT_EQ(Rows.Changed[At].ReplicationId, Items[At].ReplicationId) << At;
        EXPECT_EQ(CustomDeltaCommand(Rows.Changed[At], "Count")->Value.Int, Items[At].Count) << At;
        EXPECT_EQ(CustomDeltaCommand(Rows.Changed[At], "ItemDefinition")->Value.Guid,
                  Guids.GetNetGUID(Items[At].ItemDefinition).Value)
            << At;
    }

    const int32_t HeldKey = Inventory->Inventory.ArrayReplicationKey;
    FZorvItemEntry& Added =
        Inventory->Inventory.Add(CustomDeltaRow("/Game/Orvane/Items/Ammo/AmmoDataRockets.AmmoDataRockets", 20));
    const int32_t AddedId = Added.ReplicationId;
    ASSERT_TRUE(PumpUntil([&] { return BunchesOfInventory().size() > 1; }));
    Received = BunchesOfInventory();
    ASSERT_EQ(Received.size(), 2u);
    Fields = CustomDeltaFieldsOfUpdate(Received[1].Bytes, Received[1].NumBits, Cache);
    ASSERT_EQ(Fields.size(), 1u);
    EXPECT_EQ(Fields[0].Name, "Inventory");
    const FDecodedFastArrayDelta Delta = Fields[0].Decode(Reader);
    EXPECT_EQ(Delta.BaseReplicationKey, HeldKey);
    EXPECT_TRUE(Delta.DeletedIds.empty());
    ASSERT_EQ(Delta.Changed.size(), 1u);
    EXPECT_EQ(Delta.Changed[0].ReplicationId, AddedId);
    EXPECT_EQ(CustomDeltaCommand(Delta.Changed[0], "Count")->Value.Int, 20);
    EXPECT_EQ(Client.Unreadable, 0);
}

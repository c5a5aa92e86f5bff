// A scripted client joined over loopback UDP on a creative world: it is
// given plot 1 and reads the plot's portal and the volume's stream data; its
// move onto the portal brings the phone (the client events and the new
// inventory row); its request for the hub takes the phone away. In island
// editing the creative inventory's light bullets come as one stack of 100. A
// client that never reports the hub level is never told of the portal.

#include "Channels/Actor/WatchedActors.h"
#include "Game/Creative/CreativeWorldTestKit.h"
#include "Replication/RepTestReader.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Game/Creative/PlaysetLevelStreamComponent.h"
#include "Game/Creative/ZorvCreativePortal.h"
#include "Game/Creative/ZorvVolume.h"
#include "Game/Items/ZorvInventory.h"
#include "Net/PackageMapClient.h"
#include "Replication/NativeRepLayouts.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vorel::test
{
namespace
{

const FClassNetCache& ChainOf(const AActor& Actor)
{
    return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
}

// The fast-array delta of an inventory update bunch, deletions included.
std::optional<RepTest::FDecodedFastArrayDelta> InventoryDeltaOf(const FJoinedChannelBunch& Bunch,
                                                                 const AZorvInventory& Inventory)
{
    std::vector<uint8_t> Bytes = Bunch.Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Bunch.NumBits);
    if (Reader.ReadBit() || !Reader.ReadBit()) return std::nullopt;
    uint32_t PayloadBits = 0;
    Reader.SerializeIntPacked(PayloadBits);
    FBitReader Payload;
    Payload.SetData(Reader, PayloadBits);
    const FClassNetCache& Cache = ChainOf(Inventory);
    uint32_t Index = 0;
    Payload.SerializeInt(Index, uint32_t(Cache.GetMaxIndex()) + 1);
    uint32_t FieldBits = 0;
    Payload.SerializeIntPacked(FieldBits);
    if (Cache.GetFromIndex(int32_t(Index)) == nullptr || Cache.GetFromIndex(int32_t(Index))->Name != "Inventory")
        return std::nullopt;
    return RepTest::FFastArrayDeltaReader(RepTest::ItemEntryMembers(), nullptr).Read(Payload);
}

// The property blocks of one sub-object that arrived on an actor's channel,
// from the opening bunch on, decoded with the sub-object's layout.
std::vector<RepTest::FDecodedCommand> SubObjectProperties(const FScriptedClient& Client, uint32_t ChIndex,
                                                          FNetworkGUID Guid, const FRepLayout& Layout)
{
    std::vector<RepTest::FDecodedCommand> Out;
    bool bOpening = true;
    for (FJoinedChannelBunch& Bunch : JoinedBunchesOn(ChIndex, Client.ChannelBunches))
    {
        FBitReader Reader(std::span<uint8_t>(Bunch.Bytes), Bunch.NumBits);
        if (std::exchange(bOpening, false))
        {
            FNetworkGUID Actor;
            FNetworkGUID Archetype;
            ReadNewActorHeader(Reader, Actor, Archetype);
        }
        while (Reader.GetBitsLeft() > 0 && !Reader.IsError)
        {
            FContentBlockHeader Header;
            ReadContentBlockHeader(Reader, Header);
            FBitReader Payload;
            Payload.SetData(Reader, Header.PayloadBits);
            if (Header.bIsActor || !Header.bHasRepLayout || Header.Guid != Guid) continue;
            for (auto& Command : RepTest::FRepBlockReader(Layout).ReadPropertyBlock(Payload))
                Out.push_back(std::move(Command));
        }
    }
    return Out;
}

class CreativeHubOverUdp : public FUdpJoinTest
{
protected:
    void TearDown() override
    {
        FUdpJoinTest::TearDown();
        ClearCreativeIslandCollision();
    }

    void Step(std::initializer_list<FScriptedClient*> Clients)
    {
        StepTalking(Clients);
        if (Watched.has_value() && Player.Connection != nullptr) Watched->Collect(*Player.Connection, *Player.Client, World->TimeSeconds);
    }
    template <typename FDone>
    bool StepUntil(std::initializer_list<FScriptedClient*> Clients, int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            Step(Clients);
            if (Done()) return true;
        }
        return false;
    }

    static void Send(FScriptedClient& Client, uint32_t ChIndex, const AActor& Actor, const FClientField& Field)
    {
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(ChainOf(Actor).GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Client.SendActorBunch(ChIndex, Bytes.data(), Bits.Num(), true);
    }

    // A player with an account id, which a plot needs, on the hub.
    void Join(FUdpPlayer& Who, std::string_view Name, std::string_view Account)
    {
        JoinPlayer(Who, Name, ZorvCreative::HubSpawn(*World), "Foo", FScriptedClient::FLoginId{"QUAR", std::string(Account)});
        ASSERT_NE(Who.State, nullptr);
        ASSERT_TRUE(Who.State->UniqueId.IsValid());
    }

    static size_t Phones(const APlayerController& Controller) { return CreativePhonesOf(Controller); }

    // The player's unbased move onto its plot's portal (a based one keeps the
    // server's idea of where the pawn is).
    void MoveOntoThePortal(const APawn& Pawn)
    {
        const FVector At = ZorvCreative::Plots()[0].PortalAt;
        FClientField Move{uint32_t(ChainOf(Pawn).GetFromName("ServerMoveNoBase")->FieldNetIndex), {}, {}};
        Move.Params.Bit(true).F32(0.5f);
        Move.Params.Bit(true).Quantized(3, 24, 0, 0, 0);
        Move.Params.Bit(true).Quantized(26, 30, int32_t(std::lround(At.X * 100.0f)), int32_t(std::lround(At.Y * 100.0f)),
                                        int32_t(std::lround((At.Z + 90.0f) * 100.0f)));
        Move.Params.Bit(true).U8(0);
        Move.Params.Bit(true).U8(0);
        Move.Params.Bit(true).U32(0);
        Move.Params.Bit(true).U8(APawn::MoveWalking);
        Send(*Player.Client, *ChannelOf(*Player.Connection, &Pawn), Pawn, Move);
    }

    FUdpPlayer Player;
    std::optional<FWatchedActors> Watched;
};

TEST_F(CreativeHubOverUdp, APlayerGetsAPlotSeesItsPortalAndTakesThePhoneThroughIt)
{
    bKeepAliveWhilePumping = true;
    Listen({{"NET_CONNECTION_TIMEOUT", "60"},
            {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)},
            {"CREATIVE_ASSUME_LEVEL", "1"}});
    Join(Player, "Builder", "0123456789abcdef0123456789abcdef");
    APlayerController& Controller = *Player.Controller;
    FScriptedClient& Client = *Player.Client;
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] { return Controller.OwnedPortal.IsValid(); })) << "no plot was given";
    const ZorvCreative::FPlotState& Plot = World->GetSubsystem<ZorvCreative::FState>().Plots[0];
    AZorvCreativePortal* Portal = Plot.Portal.Get();
    AZorvVolume* Volume = Plot.Volume.Get();
    ASSERT_EQ(Controller.OwnedPortal.Get(), Portal);
    ASSERT_NE(Volume, nullptr);
    // Read from the first bunch the client got.
    Watched.emplace();
    Watched->Watch(*Portal);
    Watched->Watch(*Volume);

    // The portal as the client reads it: its owner and open.
    ASSERT_TRUE(StepUntil({&Client}, 500, [&] {
        const auto& Open = Watched->Seen(Portal, "bPortalOpen");
        const auto& Owner = Watched->Seen(Portal, "OwningPlayer");
        return !Open.empty() && !Owner.empty();
    })) << "the portal never reached the client";
    EXPECT_EQ(Watched->Seen(Portal, "bPortalOpen").back().Value.Int, 1);
    EXPECT_EQ(Watched->Seen(Portal, "OwningPlayer").back().Value.NetId, Player.State->UniqueId);

    // The volume's stream data: which level to stream where.
    ASSERT_TRUE(StepUntil({&Client}, 500, [&] { return ChannelOf(*Player.Connection, Volume).has_value(); }));
    const FRepLayout* StreamLayout = NativeRepLayouts::Find("PlaysetLevelStreamComponent");
    ASSERT_NE(StreamLayout, nullptr);
    std::vector<RepTest::FDecodedCommand> Stream;
    ASSERT_TRUE(StepUntil({&Client}, 500, [&] {
        // The component has its GUID once its first block was written.
        const FNetworkGUID StreamGuid =
            Player.Connection->PackageMap->GetGuidCache()->GetNetGUID(Volume->PlaysetLevelStreamComponent);
        if (!StreamGuid.IsValid()) return false;
        Stream = SubObjectProperties(Client, *ChannelOf(*Player.Connection, Volume), StreamGuid, *StreamLayout);
        return FindDecoded(Stream, "ClientPlaysetData.bValid") != nullptr;
    })) << "the stream data never reached the client";
    EXPECT_EQ(FindDecoded(Stream, "ClientPlaysetData.bValid")->Value.Int, 1);
    ASSERT_NE(FindDecoded(Stream, "ClientPlaysetData.PackageName"), nullptr);
    EXPECT_EQ(FindDecoded(Stream, "ClientPlaysetData.PackageName")->Value.Name.ToString(),
              ZorvCreativeIslandTemplates::Default().Level);
    EXPECT_EQ(FindDecoded(Stream, "ClientPlaysetData.Location")->Value.Vector, ZorvCreative::Plots()[0].VolumeAt);

    // A move onto the portal: through it, and the phone in hand.
    APawn& Pawn = *Player.Pawn;
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] { return ChannelOf(*Player.Connection, &Pawn).has_value(); }));
    AZorvInventory& Inventory = *Controller.WorldInventory.Get();
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] { return ChannelOf(*Player.Connection, &Inventory).has_value(); }));
    const uint32_t InventoryChannel = *ChannelOf(*Player.Connection, &Inventory);
    const size_t InventoryBunchesBefore = JoinedBunchesOn(InventoryChannel, Client.ChannelBunches).size();
    MoveOntoThePortal(Pawn);
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] { return ZorvCreative::PlotAt(Pawn.Location) == 0; }))
        << "the move never took the pawn through the portal: " << Pawn.Location.ToString();
    EXPECT_TRUE(Controller.bIsCreativeModeEnabled);
    ASSERT_EQ(Phones(Controller), 1u);
    const auto Phone = std::find_if(Inventory.Inventory.Items.begin(), Inventory.Inventory.Items.end(),
                                    [](const auto& E) { return ZorvCreative::IsPhone(E); });
    const int32_t PhoneId = Phone->ReplicationId;

    const int32_t Created = RpcFieldIndex(Controller, "ClientCreativePhoneCreated");
    const int32_t Equip = RpcFieldIndex(Controller, "ClientEquipItem");
    ASSERT_GE(Created, 0);
    ASSERT_GE(Equip, 0);
    std::vector<FRpcFrame> Calls;
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] {
        Calls = RpcFramesOn(Client, *Player.Connection, Controller);
        return CountRpcs(Calls, Created) == 1 && CountRpcs(Calls, Equip) == 1;
    })) << "the phone's client calls never arrived";
    for (FRpcFrame Frame : Calls)
    {
        if (int32_t(Frame.FieldIndex) != Equip) continue;
        FBitReader Reader = Frame.ParameterReader();
        ASSERT_TRUE(Reader.ReadBit());
        uint32_t Words[4] = {};
        for (uint32_t& Word : Words) Reader.Serialize(&Word, 4);
        EXPECT_EQ(Words[0], Phone->ItemGuid.A);
        EXPECT_EQ(Words[3], Phone->ItemGuid.D);
        EXPECT_TRUE(Reader.ReadBit()) << "equipped";
    }
    const auto RowArrived = [&](bool bDeleted) {
        const std::vector<FJoinedChannelBunch> Updates = JoinedBunchesOn(InventoryChannel, Client.ChannelBunches);
        for (size_t Index = InventoryBunchesBefore; Index < Updates.size(); ++Index)
            if (const auto Delta = InventoryDeltaOf(Updates[Index], Inventory))
            {
                if (bDeleted && std::count(Delta->DeletedIds.begin(), Delta->DeletedIds.end(), PhoneId) > 0) return true;
                if (!bDeleted)
                    for (const RepTest::FDecodedItem& Row : Delta->Changed)
                        if (Row.ReplicationId == PhoneId) return true;
            }
        return false;
    };
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] { return RowArrived(false); })) << "the phone's row never arrived";

    // The hub request: back on the hub, the phone gone from the inventory.
    FClientField Hub{uint32_t(ChainOf(Controller).GetFromName("ServerTeleportToPlaygroundLobbyIsland")->FieldNetIndex),
                     {}, {}};
    Send(Client, *ChannelOf(*Player.Connection, &Controller), Controller, Hub);
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] { return Phones(Controller) == 0; })) << "the request never arrived";
    EXPECT_EQ(Pawn.Location, ZorvCreative::HubSpawn(*World));
    EXPECT_FALSE(Controller.bIsCreativeModeEnabled);
    EXPECT_TRUE(StepUntil({&Client}, 300, [&] { return RowArrived(true); })) << "the client was never told";
    EXPECT_EQ(Client.Unreadable, 0);
}

// The creative inventory grants 100 light bullets at a time, whatever count
// the client asks for; they stack as ammunition does, all 100 in one row,
// and the client reads that row.
TEST_F(CreativeHubOverUdp, TheCreativeInventorysLightBulletsComeAsOneStackOfAHundred)
{
    bKeepAliveWhilePumping = true;
    // No starting ammunition: the player holds no light bullets before.
    Listen({{"NET_CONNECTION_TIMEOUT", "60"},
            {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)},
            {"CREATIVE_ASSUME_LEVEL", "1"},
            {"STARTING_EXTRA_AMMO", "none"}});
    Join(Player, "Builder", "0123456789abcdef0123456789abcdef");
    APlayerController& Controller = *Player.Controller;
    FScriptedClient& Client = *Player.Client;
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] { return Controller.OwnedPortal.IsValid(); })) << "no plot was given";
    APawn& Pawn = *Player.Pawn;
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] { return ChannelOf(*Player.Connection, &Pawn).has_value(); }));
    AZorvInventory& Inventory = *Controller.WorldInventory.Get();
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] { return ChannelOf(*Player.Connection, &Inventory).has_value(); }));
    MoveOntoThePortal(Pawn);
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] { return Controller.bIsCreativeModeEnabled; })) << "not in island editing";

    constexpr std::string_view Light = "/Game/Orvane/Items/Ammo/OrvaneAmmoDataBulletsLight.OrvaneAmmoDataBulletsLight";
    const auto Rows = [&] {
        std::vector<int32_t> Counts;
        for (const FZorvItemEntry& Entry : Inventory.Inventory.Items)
            if (Entry.ItemDefinition != nullptr && UAssetRegistry::PathOf(Entry.ItemDefinition) == Light)
                Counts.push_back(Entry.Count);
        return Counts;
    };
    ASSERT_TRUE(Rows().empty());
    const uint32_t InventoryChannel = *ChannelOf(*Player.Connection, &Inventory);
    const size_t InventoryBunchesBefore = JoinedBunchesOn(InventoryChannel, Client.ChannelBunches).size();
    FLogCapture Log;
    FClientField Give{uint32_t(ChainOf(Controller).GetFromName("ServerGiveCreativeItem")->FieldNetIndex), {}, {}};
    Give.Params.Bit(true).I32(7).ObjectPath(Light);
    Send(Client, *ChannelOf(*Player.Connection, &Controller), Controller, Give);
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] { return !Rows().empty(); })) << "the request never arrived";
    EXPECT_EQ(Rows(), std::vector<int32_t>{100});
    EXPECT_TRUE(Log.Contains(fmt::format(" took 100/100 x {} (Consumables; the client asked for 7).", Light)));
    EXPECT_FALSE(Log.Contains("the rest did not fit"));

    // The row as the client reads it: one row of 100.
    int32_t Id = -1;
    for (const FZorvItemEntry& Entry : Inventory.Inventory.Items)
        if (Entry.ItemDefinition != nullptr && UAssetRegistry::PathOf(Entry.ItemDefinition) == Light) Id = Entry.ReplicationId;
    const auto ClientCount = [&]() -> std::optional<int64_t> {
        const std::vector<FJoinedChannelBunch> Updates = JoinedBunchesOn(InventoryChannel, Client.ChannelBunches);
        for (size_t Index = InventoryBunchesBefore; Index < Updates.size(); ++Index)
            if (const auto Delta = InventoryDeltaOf(Updates[Index], Inventory))
                for (const RepTest::FDecodedItem& Row : Delta->Changed)
                {
                    if (Row.ReplicationId != Id) continue;
                    if (const auto Count = Row.Fields.find("Count"); Count != Row.Fields.end()) return Count->second.Int;
                    if (const RepTest::FDecodedCommand* Count = FindDecoded(Row.Commands, "Count")) return Count->Value.Int;
                }
        return std::nullopt;
    };
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] { return ClientCount().has_value(); })) << "the row never arrived";
    EXPECT_EQ(ClientCount(), 100);

    // A second grant fills the same stack further.
    Send(Client, *ChannelOf(*Player.Connection, &Controller), Controller, Give);
    ASSERT_TRUE(StepUntil({&Client}, 300, [&] { return Rows() == std::vector<int32_t>{200}; }))
        << "the second grant did not join the stack";
    EXPECT_EQ(Client.Unreadable, 0);
}

TEST_F(CreativeHubOverUdp, AClientThatNeverReportsTheHubLevelIsNeverToldOfThePortal)
{
    bKeepAliveWhilePumping = true;
    Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)}});
    FUdpPlayer Hub;
    Join(Hub, "Reporter", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    Join(Player, "Silent", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    FScriptedClient& Reporter = *Hub.Client;
    FScriptedClient& Silent = *Player.Client;
    ASSERT_TRUE(StepUntil({&Reporter, &Silent}, 300, [&] { return ChannelOf(*Hub.Connection, Hub.Controller).has_value(); }));

    // Nobody has the hub yet: no plot.
    for (int Round = 0; Round < 20; ++Round) Step({&Reporter, &Silent});
    EXPECT_FALSE(Hub.Controller->OwnedPortal.IsValid());

    // One client reports the group-master level visible, as a client does.
    FClientField Level{uint32_t(ChainOf(*Hub.Controller).GetFromName("ServerUpdateLevelVisibility")->FieldNetIndex), {}, {}};
    Level.Params.Bit(true).Bit(true).Bit(true).NameText(std::string(ZorvCreative::GroupMasterPath));
    Send(Reporter, *ChannelOf(*Hub.Connection, Hub.Controller), *Hub.Controller, Level);
    ASSERT_TRUE(StepUntil({&Reporter, &Silent}, 300, [&] { return Hub.Controller->OwnedPortal.IsValid(); }));
    AActor* Portal = Hub.Controller->OwnedPortal.Get();
    AActor* Volume = Hub.Controller->CreativePlotLinkedVolume.Get();
    ASSERT_TRUE(StepUntil({&Reporter, &Silent}, 300, [&] { return ChannelOf(*Hub.Connection, Portal).has_value(); }))
        << "the reporting client is told of its portal";
    for (int Round = 0; Round < 60; ++Round) Step({&Reporter, &Silent});
    EXPECT_FALSE(ChannelOf(*Player.Connection, Portal).has_value());
    EXPECT_FALSE(ChannelOf(*Player.Connection, Volume).has_value());
    EXPECT_FALSE(Player.Controller->OwnedPortal.IsValid()) << "nor given a plot";
    EXPECT_EQ(Silent.Unreadable, 0);
}

} // namespace
} // namespace vorel::test

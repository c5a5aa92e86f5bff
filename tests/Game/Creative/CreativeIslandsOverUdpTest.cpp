// A scripted client joined over loopback UDP on a creative world that saves
// into a folder of the test's own: it makes a second island and reads the
// reply; on its island it places a wall, picks it up with its phone, moves
// and places it (told of the final place and the collision), and cannot move
// it onto another plot; the 20 s pass saves the wall, and a second world on
// the same folder spawns it back on the plot.

#include "Channels/Actor/WatchedActors.h"
#include "Game/Creative/CreativeFilesTestKit.h"
#include "Game/Creative/CreativeWorldTestKit.h"
#include "TestKit/BuildingHandleTableTestKit.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Game/Building/BuildingActor.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Game/Creative/CreativeIslands.h"
#include "Game/Creative/CreativeSaves.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vorel::test
{
namespace
{

namespace fs = std::filesystem;

const FClassNetCache& NetChainOf(const AActor& Actor)
{
    return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
}

class CreativeIslandsOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Folder = NewTestFolder("vorel-islands-udp"); }
    void TearDown() override
    {
        FUdpJoinTest::TearDown();
        for (int32_t Plot = 0; Plot < ZorvCreative::PlotCount; ++Plot)
            ZorvCreativeIslandCollision::Set(Plot, nullptr, ZorvCreative::Plots()[size_t(Plot)].VolumeAt);
        std::error_code Ignored;
        fs::remove_all(Folder, Ignored);
    }
    std::vector<FSettingPair> CreativeSettings() const
    {
        return {{"NET_CONNECTION_TIMEOUT", "60"},
                {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)},
                {"CREATIVE_ASSUME_LEVEL", "1"},
                {"CREATIVE_SAVE_DIR", Folder.string()}};
    }
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            StepTalking({Player.Client.get()});
            if (Done()) return true;
        }
        return false;
    }
    // One RPC on the actor's channel, as the client sends it.
    void Send(const AActor& Actor, std::string_view Rpc, const FClientBits& Params)
    {
        const FClassNetCache& Chain = NetChainOf(Actor);
        FClientField Field{uint32_t(Chain.GetFromName(std::string(Rpc))->FieldNetIndex), Params, {}};
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(*ChannelOf(*Player.Connection, &Actor), Bytes.data(), Bits.Num(), true);
    }
    // A transform parameter: present, the rotation's x, y, z, the
    // translation and a unit scale.
    static FClientBits& Transform(FClientBits& Bits, const FVector& At)
    {
        return Bits.Bit(true).F32(0).F32(0).F32(0).Vector(At.X, At.Y, At.Z).Vector(1, 1, 1);
    }
    std::vector<FRpcFrame> Frames(const AActor& Actor, std::string_view Rpc)
    {
        std::vector<FRpcFrame> Out;
        const int32_t Index = RpcFieldIndex(Actor, Rpc);
        for (FRpcFrame& Frame : RpcFramesOn(*Player.Client, *Player.Connection, Actor))
            if (int32_t(Frame.FieldIndex) == Index) Out.push_back(std::move(Frame));
        return Out;
    }

    fs::path Folder;
    FUdpPlayer Player;
};

TEST_F(CreativeIslandsOverUdp, AnIslandIsMadeAWallPlacedMovedWithThePhoneSavedAndLoadedAgain)
{
    bKeepAliveWhilePumping = true;
    Listen({{"NET_CONNECTION_TIMEOUT", "60"},
            {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)},
            {"CREATIVE_ASSUME_LEVEL", "1"},
            {"CREATIVE_SAVE_DIR", Folder.string()}});
    const std::string AccountHex = "00000001000000000000000000000000";
    JoinPlayer(Player, "Builder", ZorvCreative::HubSpawn(*World), "Foo", FScriptedClient::FLoginId{"QUAR", AccountHex});
    APlayerController& Controller = *Player.Controller;
    ASSERT_TRUE(StepUntil(300, [&] {
        return Controller.OwnedPortal.IsValid() && ChannelOf(*Player.Connection, &Controller).has_value();
    })) << "no plot was given";

    // A new island: the reply says yes with no message, and the list holds two.
    FClientBits Make;
    Make.Bit(true).ObjectPath(ZorvCreativeIslandTemplates::Default().Name).Bit(true).String("en").Bit(true).String("Second");
    Send(Controller, "MakeNewCreativePlot", Make);
    std::vector<FRpcFrame> Replies;
    ASSERT_TRUE(StepUntil(300, [&] {
        Replies = Frames(Controller, "ClientBroadcastOnMakeNewCreativePlotFinished");
        return !Replies.empty();
    })) << "no reply";
    ASSERT_EQ(Replies.size(), 1u);
    EXPECT_EQ(Replies[0].ParameterBits, 2) << "the success bit and no message";
    FBitReader Reply = Replies[0].ParameterReader();
    EXPECT_TRUE(Reply.ReadBit());
    EXPECT_FALSE(Reply.ReadBit());
    ASSERT_EQ(Controller.CreativeIslands.size(), 2u);
    EXPECT_TRUE(std::any_of(Controller.CreativeIslands.begin(), Controller.CreativeIslands.end(),
                            [](const auto& Entry) { return Entry.IslandName == "Second"; }));

    // On the island with the phone in hand.
    APawn& Pawn = *Player.Pawn;
    ZorvCreative::FPlotState& Plot = World->GetSubsystem<ZorvCreative::FState>().Plots[0];
    const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
    ZorvCreative::Teleport(*World, Pawn, {Centre.X, Centre.Y, Centre.Z + 200.0f}, false);
    ZorvCreative::EnterIsland(*World, Pawn, Plot);
    auto* Phone = dynamic_cast<AZorvCreativeMoveTool*>(Pawn.CurrentWeapon.Get());
    ASSERT_NE(Phone, nullptr);
    ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Player.Connection, Phone).has_value(); }));

    // A wall 300 ahead, placed by its class handle.
    FClientBits Build;
    Build.Bit(true).Int(WoodWallHandle, 511).U32(0).Vector(Pawn.Location.X + 300.0f, Pawn.Location.Y, Pawn.Location.Z)
        .U8(0).Int(8388608, 16777216).U8(2);
    Send(Controller, "ServerCreateBuildingActor", Build);
    ABuildingActor* Wall = nullptr;
    ASSERT_TRUE(StepUntil(300, [&] {
        for (ABuildingActor* Piece : World->GetSubsystem<BuildingStructuralSupportSystem>().Registered)
            if (Piece->bPlayerPlaced && ZorvCreative::PlotContains(0, Piece->Location)) Wall = Piece;
        return Wall != nullptr && ChannelOf(*Player.Connection, Wall).has_value();
    })) << "the wall was never placed or shown";
    const uint32_t WallGuid = World->NetDriver->GuidCache.GetNetGUID(Wall).Value;
    const FVector Placed = Wall->Location;

    // Picked up, moved 512 along X and placed.
    FClientBits Pick;
    Pick.Bit(true).U16(1).ObjectId(WallGuid);
    Transform(Pick, Placed);
    Send(*Phone, "ServerStartInteracting", Pick);
    ASSERT_TRUE(StepUntil(300, [&] { return !Frames(*Phone, "ClientStartInteracting").empty(); }))
        << "the start never reached the client";
    std::vector<FRpcFrame> Starts = Frames(*Phone, "ClientStartInteracting");
    FBitReader Start = Starts[0].ParameterReader();
    EXPECT_TRUE(Start.ReadBit());
    const FVector Moved{Placed.X + 512.0f, Placed.Y, Placed.Z};
    FClientBits Move;
    Transform(Move, Moved).Bit(false);
    Send(*Phone, "ServerMoveSelectionSet", Move);
    FClientBits Put;
    Transform(Put, Moved);
    Send(*Phone, "ServerPlaceActorsAndClearMovementMode", Put);
    ASSERT_TRUE(StepUntil(300, [&] { return !Frames(*Phone, "MulticastSetCollisionForActor").empty(); }))
        << "the clients were never told where the wall went";
    EXPECT_EQ(Wall->Location, Moved);
    const int32_t ForceMove = RpcFieldIndex(*Phone, "MulticastForceMoveActor");
    const int32_t Collision = RpcFieldIndex(*Phone, "MulticastSetCollisionForActor");
    std::vector<int32_t> Order;
    for (const FRpcFrame& Frame : RpcFramesOn(*Player.Client, *Player.Connection, *Phone))
        if (int32_t(Frame.FieldIndex) == ForceMove || int32_t(Frame.FieldIndex) == Collision)
            Order.push_back(int32_t(Frame.FieldIndex));
    EXPECT_EQ(Order, (std::vector<int32_t>{ForceMove, Collision}));

    // Another plot is no place for it.
    Send(*Phone, "ServerStartInteracting", Pick);
    ASSERT_TRUE(StepUntil(300, [&] { return Frames(*Phone, "ClientStartInteracting").size() == 2; }));
    const FVector Elsewhere = ZorvCreative::Plots()[1].VolumeAt;
    FClientBits Away;
    Transform(Away, Elsewhere).Bit(false);
    Send(*Phone, "ServerMoveSelectionSet", Away);
    FClientBits PutAway;
    Transform(PutAway, Elsewhere);
    Send(*Phone, "ServerPlaceActorsAndClearMovementMode", PutAway);
    ASSERT_TRUE(StepUntil(300, [&] { return Frames(*Phone, "MulticastSetCollisionForActor").size() == 2; }));
    EXPECT_EQ(Wall->Location, Moved);

    // The pass saves it; a second world on the folder spawns it back.
    World->TimeSeconds += ZorvCreativeSaves::SaveInterval;
    StepTalking({Player.Client.get()});
    ZorvCreativeIslands::FAccount& Account = ZorvCreativeIslands::Of(*World, "QUAR:" + AccountHex);
    const fs::path Save = ZorvCreativeSaves::FileFor(*World, Account.Account, ZorvCreativeIslands::Current(Account).Id);
    ASSERT_TRUE(fs::exists(Save));
    const std::string Line = "\t" + ZorvCreativeSaves::Number(Moved.X - Centre.X, 2) + ",";
    EXPECT_NE(FileText(Save).find(Line), std::string::npos) << FileText(Save);

    std::unique_ptr<UWorld> Second = MakeMatchTestWorld(CreativeSettings());
    FMatchChannels Channels;
    ASSERT_NE(AddMatchPlayer(*Second, 0), nullptr);
    for (int Tick = 0; Tick < 3; ++Tick)
    {
        Second->TimeSeconds += 0.1f;
        ZorvCreative::Tick(*Second);
    }
    const std::vector<ABuildingActor*> Back = ZorvCreativeSaves::ActorsOn(*Second, 0);
    ASSERT_EQ(Back.size(), 1u);
    EXPECT_NEAR(Back[0]->Location.X, Moved.X, 0.01f);
    EXPECT_EQ(Back[0]->BuildingType, EZorvBuildingType::Wall);
    Channels.Clear(*Second);
    Second->DisposeAsync().get();
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

} // namespace
} // namespace vorel::test

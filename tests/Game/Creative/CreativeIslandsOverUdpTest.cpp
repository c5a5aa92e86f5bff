// A scripted client joined over loopback UDP on a creative world that saves
// into a folder of the test's own: it makes a second island and reads the
// reply and its list; on its island it places a wall, picks it up with its
// phone, moves and places it (told of the final place and the collision),
// cannot move it onto another plot, and holds it with a second wall; the
// 20 s pass saves both, and a second world on the same folder spawns them
// back on the plot. Every refusal of an island request reads back whole.

#include "Channels/Actor/WatchedActors.h"
#include "Game/Creative/CreativeFilesTestKit.h"
#include "Game/Creative/CreativeWorldTestKit.h"
#include "TestKit/BuildingHandleTableTestKit.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Core/String.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Game/Creative/CreativeIslands.h"
#include "Game/Creative/CreativeSaves.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Net/NetGuidCache.h"
#include "Net/PackageMapClient.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "Replication/RepTestReader.h"
#include "TestKit/ContentBlockHeader.h"
#include "TestKit/JoinedBunches.h"

#include <fmt/format.h>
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

// Bits as text, first written first, so a difference shows where it starts.
std::string BitText(FRpcFrame& Frame)
{
    FBitReader Reader = Frame.ParameterReader();
    std::string Out;
    for (uint32_t Bit = 0; Bit < Frame.ParameterBits; ++Bit) Out += Reader.ReadBit() ? '1' : '0';
    return Out;
}

std::string BitText(const FClientBits& Bits)
{
    std::string Out;
    for (int64_t Bit = 0; Bit < Bits.Num(); ++Bit) Out += Bits.BitAt(Bit) ? '1' : '0';
    return Out;
}

// A transform of no turn as the server writes it: the rotation's x, y, z (w
// left out), the translation and a unit scale. The selection frame taken
// from a piece's rotator of yaw 0 comes out of the rotator-to-quaternion sum
// with y as -0, a difference in the sign bit alone.
FClientBits& WireTransform(FClientBits& Bits, const FVector& At, bool bFromRotator = false)
{
    return Bits.F32(0).F32(bFromRotator ? -0.0f : 0.0f).F32(0).Vector(At.X, At.Y, At.Z).Vector(1, 1, 1);
}

// The island list as the client holds it: each update of the replicated
// array names only the members that changed, so they are laid over what came
// before, element by element.
struct FClientIsland
{
    std::string QtlId;
    std::string IslandName;
    int64_t LastLoaded = 0;
    bool bIsDeleted = false;
};

std::vector<FClientIsland> ClientIslandList(const FScriptedClient& Client, uint32_t ChIndex,
                                            const APlayerController& Controller)
{
    const FRepLayout& Layout = NativeRepLayouts::Get(&Controller);
    const FClassNetCache& Cache = NetChainOf(Controller);
    std::vector<FClientIsland> List;
    bool bOpening = true;
    for (FJoinedChannelBunch& Bunch : JoinedBunchesOn(ChIndex, Client.ChannelBunches))
    {
        // The opening bunch carries the list as it was at the claim, one
        // island; the second arrives in an update.
        if (std::exchange(bOpening, false)) continue;
        FBitReader Reader(std::span<uint8_t>(Bunch.Bytes), Bunch.NumBits);
        while (Reader.GetBitsLeft() > 0 && !Reader.IsError)
        {
            FContentBlockHeader Header;
            ReadContentBlockHeader(Reader, Header);
            FBitReader Payload;
            Payload.SetData(Reader, Header.PayloadBits);
            if (!Header.bIsActor || !Header.bHasRepLayout || ReadRpcFrame(Payload, Cache)) continue;
            for (const RepTest::FDecodedCommand& Command : RepTest::FRepBlockReader(Layout).ReadPropertyBlock(Payload))
            {
                if (Command.Name != "CreativeIslands") continue;
                List.resize(Command.Value.Elements.size());
                for (size_t Index = 0; Index < List.size(); ++Index)
                    for (const RepTest::FDecodedCommand& Member : Command.Value.Elements[Index])
                    {
                        if (Member.Name == "QtlId") List[Index].QtlId = Member.Value.Text;
                        if (Member.Name == "IslandName") List[Index].IslandName = Member.Value.Text;
                        if (Member.Name == "LastLoadedDate.Ticks") List[Index].LastLoaded = Member.Value.Int;
                        if (Member.Name == "bIsDeleted") List[Index].bIsDeleted = Member.Value.Int != 0;
                    }
            }
        }
    }
    return List;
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
    // A creative world saving into the test's folder.
    void ListenCreative()
    {
        bKeepAliveWhilePumping = true;
        Listen({{"NET_CONNECTION_TIMEOUT", "60"},
                {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)},
                {"CREATIVE_ASSUME_LEVEL", "1"},
                {"CREATIVE_SAVE_DIR", Folder.string()}});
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
    ListenCreative();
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
    // The client's own copy of the list: both islands, the new one first
    // (loaded last, at its making).
    std::vector<FClientIsland> Listed;
    ASSERT_TRUE(StepUntil(300, [&] {
        Listed = ClientIslandList(*Player.Client, *ChannelOf(*Player.Connection, &Controller), Controller);
        return Listed.size() == 2 && !Listed[0].QtlId.empty() && !Listed[1].QtlId.empty();
    })) << "the client never got both islands";
    ZorvCreativeIslands::FAccount& Islands = ZorvCreativeIslands::Of(*World, "QUAR:" + AccountHex);
    ASSERT_EQ(Islands.Islands.size(), 2u);
    EXPECT_EQ(Listed[0].QtlId, Islands.Islands[1].Id);
    EXPECT_EQ(Listed[0].IslandName, "Second");
    EXPECT_EQ(Listed[1].QtlId, Islands.Islands[0].Id);
    EXPECT_EQ(Listed[1].IslandName, Islands.Islands[0].Title);
    EXPECT_GE(Listed[0].LastLoaded, Listed[1].LastLoaded);
    EXPECT_GT(Listed[1].LastLoaded, 0);
    EXPECT_FALSE(Listed[0].bIsDeleted || Listed[1].bIsDeleted);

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
    // The whole start: the behaviour, the one held wall where the frame is
    // (so at no offset) with the drag location, the frame, and the wall's
    // box about the frame.
    ASSERT_NE(Phone->ActiveBehavior, nullptr);
    const uint32_t BehaviorGuid = World->NetDriver->GuidCache.GetNetGUID(Phone->ActiveBehavior).Value;
    ASSERT_NE(BehaviorGuid, 0u);
    FClientBits StartBits;
    StartBits.Bit(true).ObjectId(BehaviorGuid).Bit(true).U16(1).ObjectId(WallGuid);
    WireTransform(StartBits, {0, 0, 0}).Vector(Placed.X, Placed.Y, Placed.Z).U32(0).Bit(true).Bit(false).Bit(true);
    // A wood wall stands 512 wide, 16 thick and 384 high on its foot.
    WireTransform(StartBits, Placed, true).Bit(true).Vector(-256, -8, 0).Vector(256, 8, 384).U8(1);
    EXPECT_EQ(BitText(Starts[0]), BitText(StartBits));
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
    // Where it ended, whole, and its collision on.
    FClientBits MovedBits;
    MovedBits.Bit(true).ObjectId(WallGuid).Bit(true);
    WireTransform(MovedBits, Moved);
    EXPECT_EQ(BitText(Frames(*Phone, "MulticastForceMoveActor")[0]), BitText(MovedBits));
    FClientBits CollisionBits;
    CollisionBits.Bit(true).ObjectId(WallGuid).Bit(true);
    EXPECT_EQ(BitText(Frames(*Phone, "MulticastSetCollisionForActor")[0]), BitText(CollisionBits));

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

    // A second wall where the first stood; both held at once with a drag
    // point of neither: each element carries that same point.
    Send(Controller, "ServerCreateBuildingActor", Build);
    ABuildingActor* Other = nullptr;
    ASSERT_TRUE(StepUntil(300, [&] {
        for (ABuildingActor* Piece : World->GetSubsystem<BuildingStructuralSupportSystem>().Registered)
            if (Piece != Wall && Piece->bPlayerPlaced && ZorvCreative::PlotContains(0, Piece->Location)) Other = Piece;
        return Other != nullptr && ChannelOf(*Player.Connection, Other).has_value();
    })) << "the second wall was never placed or shown";
    const uint32_t OtherGuid = World->NetDriver->GuidCache.GetNetGUID(Other).Value;
    const FVector Drag{Placed.X + 40.0f, Placed.Y - 30.0f, Placed.Z + 10.0f};
    FClientBits Both;
    Both.Bit(true).U16(2).ObjectId(OtherGuid).ObjectId(WallGuid);
    Transform(Both, Drag);
    Send(*Phone, "ServerStartInteracting", Both);
    ASSERT_TRUE(StepUntil(300, [&] { return Frames(*Phone, "ClientStartInteracting").size() == 3; }));
    std::vector<FRpcFrame> HeldStarts = Frames(*Phone, "ClientStartInteracting");
    FBitReader Held = HeldStarts[2].ParameterReader();
    uint32_t Behavior = 0;
    ASSERT_TRUE(Held.ReadBit());
    Held.SerializeIntPacked(Behavior);
    ASSERT_TRUE(Held.ReadBit());
    uint16_t Count = 0;
    Held.Serialize(&Count, 2);
    ASSERT_EQ(Count, 2);
    std::vector<uint32_t> Named;
    for (int Element = 0; Element < Count; ++Element)
    {
        uint32_t Guid = 0;
        Held.SerializeIntPacked(Guid);
        Named.push_back(Guid);
        uint8_t Relative[36];
        Held.Serialize(Relative, sizeof Relative);
        EXPECT_EQ(ReadRpcVector(Held), Drag) << "element " << Element;
        uint32_t Zero = 1;
        Held.Serialize(&Zero, 4);
        EXPECT_EQ(Zero, 0u);
        EXPECT_TRUE(Held.ReadBit());
        EXPECT_FALSE(Held.ReadBit());
    }
    EXPECT_EQ(Named, (std::vector<uint32_t>{OtherGuid, WallGuid}));
    EXPECT_FALSE(Held.IsError);
    FClientBits Exited;
    Exited.Bit(false);
    Send(*Phone, "ServerClearMovementMode", Exited);
    ASSERT_TRUE(StepUntil(300, [&] { return Frames(*Phone, "MulticastSetCollisionForActor").size() == 4; }));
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
    std::vector<ABuildingActor*> Back = ZorvCreativeSaves::ActorsOn(*Second, 0);
    ASSERT_EQ(Back.size(), 2u);
    std::sort(Back.begin(), Back.end(), [](const ABuildingActor* A, const ABuildingActor* B) { return A->Location.X < B->Location.X; });
    EXPECT_NEAR(Back[0]->Location.X, Placed.X, 0.01f);
    EXPECT_NEAR(Back[1]->Location.X, Moved.X, 0.01f);
    EXPECT_EQ(Back[1]->BuildingType, EZorvBuildingType::Wall);
    Channels.Clear(*Second);
    Second->DisposeAsync().get();
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

// One exported object as the client reads it: its GUID, then for a valid
// one the export flags and, with a path, its outer's export and its name.
std::string ExportedPath(FBitReader& Reader, FNetworkGUID& Guid, int Depth = 0)
{
    Reader.SerializeIntPacked(Guid.Value);
    if (!Guid.IsValid() || Depth > 16) return {};
    uint8_t Flags = 0;
    Reader.Serialize(&Flags, 1);
    if ((Flags & UPackageMapClient::ExportFlagHasPath) == 0) return {};
    FNetworkGUID OuterGuid;
    const std::string Outer = ExportedPath(Reader, OuterGuid, Depth + 1);
    const std::string Name = FString::Deserialize(Reader);
    if ((Flags & UPackageMapClient::ExportFlagHasChecksum) != 0)
    {
        uint8_t Checksum[4];
        Reader.Serialize(Checksum, 4);
    }
    return Outer.empty() ? Name : Outer + "." + Name;
}

// Walked onto its plot's portal, the client is put on its island editing it,
// phone in hand: the phone's actor reaches the client under the phone's
// weapon actor class path, the one a client resolves the phone by.
TEST_F(CreativeIslandsOverUdp, ThroughThePortalThePhoneReachesTheClientUnderItsClassPath)
{
    constexpr std::string_view PhoneClass =
        "/Game/Weapons/Prototype/ObjectMover/Blueprints/B_CreativeMoveTool_Orvane.B_CreativeMoveTool_Orvane_C";
    ListenCreative();
    JoinPlayer(Player, "Builder", ZorvCreative::HubSpawn(*World), "Foo",
               FScriptedClient::FLoginId{"QUAR", "00000002000000000000000000000000"});
    APlayerController& Controller = *Player.Controller;
    ASSERT_TRUE(StepUntil(300, [&] {
        return Controller.OwnedPortal.IsValid() && ChannelOf(*Player.Connection, &Controller).has_value();
    })) << "no plot was given";
    APawn& Pawn = *Player.Pawn;
    ASSERT_EQ(dynamic_cast<AZorvCreativeMoveTool*>(Pawn.CurrentWeapon.Get()), nullptr);
    Pawn.SetActorLocation(ZorvCreative::Plots()[0].PortalAt);
    AZorvCreativeMoveTool* Phone = nullptr;
    ASSERT_TRUE(StepUntil(300, [&] {
        Phone = dynamic_cast<AZorvCreativeMoveTool*>(Pawn.CurrentWeapon.Get());
        return Phone != nullptr && ChannelOf(*Player.Connection, Phone).has_value();
    })) << "the portal never put the player on its island with the phone";
    ASSERT_TRUE(Controller.bIsCreativeModeEnabled);
    ASSERT_NE(Phone->Class, nullptr);
    ASSERT_TRUE(Phone->Class->ClassPath.has_value());
    EXPECT_EQ(*Phone->Class->ClassPath, PhoneClass);

    // The opening bunch names the phone's archetype, its class's default
    // object, which the package map exports by its path (the class's
    // package as its outer) in a bunch of exports ahead of it.
    const std::vector<FJoinedChannelBunch> Bunches =
        JoinedBunchesOn(*ChannelOf(*Player.Connection, Phone), Player.Client->ChannelBunches);
    ASSERT_FALSE(Bunches.empty());
    std::vector<uint8_t> Bytes = Bunches.front().Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Bunches.front().NumBits);
    FNetworkGUID ActorGuid, ArchetypeGuid;
    std::string Inline;
    UPackageMapClient::ReadObjectReference(Reader, nullptr, ActorGuid, Inline, 0);
    UPackageMapClient::ReadObjectReference(Reader, nullptr, ArchetypeGuid, Inline, 0);
    EXPECT_FALSE(Reader.IsError);
    EXPECT_EQ(ActorGuid, World->NetDriver->GuidCache.GetNetGUID(Phone));
    ASSERT_TRUE(ArchetypeGuid.IsValid());
    std::optional<std::string> ArchetypePath;
    for (const FScriptedClient::FChannelBunch& Piece : Player.Client->ChannelBunches)
    {
        if (!Piece.bHasExports) continue;
        std::vector<uint8_t> Exports = Piece.Bytes;
        FBitReader Export(std::span<uint8_t>(Exports), Piece.NumBits);
        if (Export.ReadBit()) continue; // a replication-layout export
        int32_t Count = 0;
        Export.Serialize(&Count, 4);
        for (int32_t Index = 0; Index < Count && !Export.IsError; ++Index)
        {
            FNetworkGUID Guid;
            const std::string Path = ExportedPath(Export, Guid);
            if (Guid == ArchetypeGuid) ArchetypePath = Path;
        }
    }
    const size_t Dot = PhoneClass.rfind('.');
    EXPECT_EQ(ArchetypePath,
              std::string(PhoneClass.substr(0, Dot)) + ".Default__" + std::string(PhoneClass.substr(Dot + 1)));
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

// Each refusal as the client reads it: the success bit 0, the message bit 1
// and the message as a text (no flags, base history, no namespace, the key
// from the message's UTF-16 hash, the message); a success is "1 0".
TEST_F(CreativeIslandsOverUdp, EveryRefusalIsAnsweredWithItsMessage)
{
    ListenCreative();
    const std::string Account = "QUAR:00000002000000000000000000000000";
    const std::string Default = ZorvCreativeIslandTemplates::Default().Name;
    // Fifty live islands and a deleted one.
    std::string List = std::string(ZorvCreativeIslands::Header) + "\n";
    const auto IdOf = [](int Index) { return fmt::format("{:032x}", Index + 1); };
    for (int Index = 0; Index < 51; ++Index)
        List += fmt::format("{}\t{}\tIsland {}\t637134336000000000\t{}\t{}\n", IdOf(Index), Default, Index,
                            Index == 50 ? "637134336000000001" : "0", Index == 0 ? 1 : 0);
    ASSERT_FALSE(ZorvCreativeSaves::WriteWhole(ZorvCreativeIslands::ListPath(*World, Account), List).has_value());
    JoinPlayer(Player, "Refused", ZorvCreative::HubSpawn(*World), "Foo",
               FScriptedClient::FLoginId{"QUAR", "00000002000000000000000000000000"});
    APlayerController& Controller = *Player.Controller;
    ASSERT_TRUE(StepUntil(300, [&] {
        return Controller.OwnedPortal.IsValid() && ChannelOf(*Player.Connection, &Controller).has_value();
    })) << "no plot was given";

    const auto Make = [](std::string_view Type) {
        FClientBits Bits;
        Bits.Bit(true).ObjectPath(Type).Bit(true).String("en").Bit(true).String("New");
        return Bits;
    };
    const auto Id = [](std::string_view Island) {
        FClientBits Bits;
        Bits.Bit(true).String(Island);
        return Bits;
    };
    const auto Titled = [](std::string_view Island, std::string_view Title) {
        FClientBits Bits;
        Bits.Bit(true).String(Island).Bit(true).String("en").Bit(true).String(Title);
        return Bits;
    };
    struct FCase
    {
        const char* Request;
        FClientBits Params;
        const char* Reply;
        // Empty for a success.
        std::string Message;
        std::string Key;
    };
    const std::string Live = IdOf(3);
    const std::string Deleted = IdOf(50);
    const FCase Cases[] = {
        {"MakeNewCreativePlot", Make(Default), "ClientBroadcastOnMakeNewCreativePlotFinished",
         "You already have 50 islands.", "AZorvOnlineBeacon_7B997221"},
        {"RestoreCreativePlot", Id(Deleted), "ClientBroadcastOnRestoreCreativePlotFinished",
         "You already have 50 islands.", "AZorvOnlineBeacon_7B997221"},
        {"DuplicateCreativePlot", Titled(Live, ""), "ClientBroadcastOnDuplicateCreativePlotFinished",
         "You already have 50 islands.", "AZorvOnlineBeacon_7B997221"},
        {"MakeNewCreativePlot", Make("No_Such_Template"), "ClientBroadcastOnMakeNewCreativePlotFinished",
         "That island type is not available.", "AZorvOnlineBeacon_D1938FDB"},
        {"DestroyCreativePlot", Id("nope"), "ClientBroadcastOnDestroyCreativePlotFinished",
         "That island does not exist.", "AZorvOnlineBeacon_ACFED376"},
        {"RestoreCreativePlot", Id(Live), "ClientBroadcastOnRestoreCreativePlotFinished",
         "That island cannot be restored.", "AZorvOnlineBeacon_D4F83B19"},
        {"DuplicateCreativePlot", Titled("nope", "Copy"), "ClientBroadcastOnDuplicateCreativePlotFinished",
         "That island does not exist.", "AZorvOnlineBeacon_ACFED376"},
        {"UpdateCreativePlotName", Titled(Live, " \t "), "ClientBroadcastOnUpdateCreativePlotName",
         "That name cannot be used.", "AZorvOnlineBeacon_0314936E"},
        {"UpdateCreativePlotName", Titled("nope", "Fine"), "ClientBroadcastOnUpdateCreativePlotName",
         "That name cannot be used.", "AZorvOnlineBeacon_0314936E"},
        {"UpdateCreativePlotName", Titled(Live, "Fine"), "ClientBroadcastOnUpdateCreativePlotName", "", ""},
        {"DestroyCreativePlot", Id(Live), "ClientBroadcastOnDestroyCreativePlotFinished", "", ""},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Request) + " -> " + (Case.Message.empty() ? "success" : Case.Message));
        const size_t Before = Frames(Controller, Case.Reply).size();
        Send(Controller, Case.Request, Case.Params);
        std::vector<FRpcFrame> Replies;
        ASSERT_TRUE(StepUntil(300, [&] {
            Replies = Frames(Controller, Case.Reply);
            return Replies.size() > Before;
        })) << "no reply";
        FClientBits Expected;
        Expected.Bit(Case.Message.empty()).Bit(!Case.Message.empty());
        if (!Case.Message.empty()) Expected.I32(0).U8(0).String("").String(Case.Key).String(Case.Message);
        EXPECT_EQ(BitText(Replies.back()), BitText(Expected));
    }
    ZorvCreativeIslands::FAccount& Islands = ZorvCreativeIslands::Of(*World, Account);
    EXPECT_EQ(Islands.Islands.size(), 51u) << "nothing was made";
    EXPECT_EQ(Islands.Islands[3].Title, "Fine");
    EXPECT_TRUE(Islands.Islands[3].DeletedAt.has_value());
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

} // namespace
} // namespace vorel::test

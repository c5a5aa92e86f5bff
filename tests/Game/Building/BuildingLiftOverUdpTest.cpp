// A scripted client joined over loopback UDP: a floor registered through its
// pawn lifts the pawn, and the client hears the lifted location in the
// movement correction that answers its next move; a wall built into the
// pawn turns see-through on the client until the pawn has left it.

#include "../../Channels/Actor/ActorChannelTestKit.h"
#include "../../Channels/Actor/ContentBlockHeader.h"
#include "../../Channels/Actor/JoinedBunches.h"
#include "../../World/UdpJoinTestKit.h"
#include "BuildingSupportTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorel::BuildingLiftOverUdpTests
{
namespace
{

using namespace vorel::test;

// One RPC frame as the client read it off the pawn's channel.
struct FRpcFrame
{
    uint32_t FieldIndex = 0;
    std::vector<uint8_t> Parameters;
    int64_t ParameterBits = 0;
};

class BuildingLiftOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Listen({{"NET_CONNECTION_TIMEOUT", "60"}}); }

    void Step(float Delta)
    {
        World->Tick(Delta);
        Client->Poll();
        Client->SendKeepAlive();
        Collect();
    }

    template <typename FDone>
    bool StepUntil(float Delta, int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            Step(Delta);
            if (Done()) return true;
        }
        return false;
    }

    struct FWatched
    {
        std::optional<uint32_t> ChIndex;
        std::vector<FScriptedClient::FChannelBunch> Pending;
        size_t Bunches = 0;
        std::map<std::string, std::vector<int64_t>> Values;
        std::vector<FRpcFrame> Rpcs;
    };

    void Collect()
    {
        for (auto& [Actor, State] : Watched)
            if (!State.ChIndex)
                if (const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(Actor));
                    Found != Connection->ActorChannels.end())
                    State.ChIndex = uint32_t(Found->second->ChIndex);
        for (; Consumed < Client->ChannelBunches.size(); ++Consumed)
        {
            const FScriptedClient::FChannelBunch& Piece = Client->ChannelBunches[Consumed];
            for (auto& [Actor, State] : Watched)
            {
                if (!State.ChIndex || *State.ChIndex != Piece.ChIndex) continue;
                State.Pending.push_back(Piece);
                if (Piece.bPartial && !Piece.bPartialFinal) continue;
                for (const FJoinedChannelBunch& Bunch : JoinChannelBunches(State.Pending)) Read(*Actor, State, Bunch);
                State.Pending.clear();
            }
        }
    }

    // Property values of the opening and later bunches; after the opening,
    // a content block whose property block is empty and which goes on
    // carries an RPC frame.
    void Read(const AActor& Actor, FWatched& State, const FJoinedChannelBunch& Bunch)
    {
        const FRepLayout& Layout = NativeRepLayouts::Get(&Actor);
        if (State.Bunches++ == 0)
        {
            const FOpeningRead Opening = ReadOpeningBunch(Bunch.Bytes, Bunch.NumBits, false, Layout);
            EXPECT_FALSE(Opening.bReadError);
            for (const RepTest::FDecodedCommand& Command : Opening.Properties)
                State.Values[Command.Name].push_back(Command.Value.Int);
            return;
        }
        std::vector<uint8_t> Bytes = Bunch.Bytes;
        FBitReader Reader(std::span<uint8_t>(Bytes), Bunch.NumBits);
        while (Reader.GetBitsLeft() > 0 && !Reader.IsError)
        {
            FContentBlockHeader Header;
            ReadContentBlockHeader(Reader, Header);
            FBitReader Payload;
            Payload.SetData(Reader, Header.PayloadBits);
            if (!Header.bIsActor || !Header.bHasRepLayout) continue;
            FBitReader Probe = Payload;
            uint32_t FirstHandle = 1;
            const bool bFlag = Probe.ReadBit();
            Probe.SerializeIntPacked(FirstHandle);
            if (!bFlag && FirstHandle == 0 && Probe.GetBitsLeft() > 0)
            {
                const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
                FRpcFrame Frame;
                Probe.SerializeInt(Frame.FieldIndex, uint32_t(Cache.GetMaxIndex()) + 1);
                uint32_t ParameterBits = 0;
                Probe.SerializeIntPacked(ParameterBits);
                Frame.ParameterBits = ParameterBits;
                Frame.Parameters.resize((ParameterBits + 7) / 8);
                Probe.SerializeBits(Frame.Parameters.data(), ParameterBits);
                EXPECT_FALSE(Probe.IsError);
                State.Rpcs.push_back(std::move(Frame));
                continue;
            }
            for (auto& Command : RepTest::FRepBlockReader(Layout).ReadPropertyBlock(Payload))
                State.Values[Command.Name].push_back(Command.Value.Int);
        }
    }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    std::map<const AActor*, FWatched> Watched;
    size_t Consumed = 0;
};

float ReadFloat(FBitReader& Reader)
{
    uint8_t Raw[4] = {};
    Reader.Serialize(Raw, 4);
    float Value = 0.0f;
    std::memcpy(&Value, Raw, 4);
    return Value;
}

TEST_F(BuildingLiftOverUdp, AFloorLiftsThePawnAndAWallBuiltIntoItTurnsSeeThrough)
{
    Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
    Connection = JoinOverUdp(*Client, "Foo?Name=Builder", "Builder");
    ASSERT_NE(Connection, nullptr);
    Connection->PlayerController->bPawnIsLoaded = true;
    APawn* Pawn = Connection->PlayerController->Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    // The pawn's channel may have opened while the client joined: read from the start.
    Watched[Pawn];
    ASSERT_TRUE(StepUntil(0.01f, 300, [&] { return Watched[Pawn].Bunches > 0; }))
        << "the pawn's channel never opened on the client";
    auto* PawnChannel = dynamic_cast<UActorChannel*>(Connection->ActorChannels.at(TWeakObjectPtr<UObject>(Pawn)));
    ASSERT_NE(PawnChannel, nullptr);
    ASSERT_FALSE(Pawn->HasFreshUnbasedLocation()) << "a pawn that has not moved is lifted by teleport";

    // A wood floor 16 thick whose top is 46 above the pawn's feet (the
    // capsule's centre stands 90 above them), so that the lowest test point
    // of the pawn is inside it, registered and checked as a build command
    // places it: a rise of 50, no step.
    BuildingStructuralSupportSystem& Support = World->GetSubsystem<BuildingStructuralSupportSystem>();
    const FVector Start = Pawn->Location;
    ABuildingActor* Floor = SpawnPiece(*World, PiecePath("W", 1, "Floor"),
                                       FVector{Start.X, Start.Y - 256.0f, Start.Z - 52.0f});
    Support.Register(*Floor, false, true);
    Support.CheckPlacedOverPawns(*Floor);
    const FVector Lifted{Start.X, Start.Y, Start.Z + 50.0f};
    EXPECT_EQ(Pawn->Location, Lifted);
    ASSERT_TRUE(Pawn->bMovementModeCorrectionPending);
    EXPECT_FALSE(Floor->bCollisionBlockedByPawns);

    // The client's next move is answered with the correction.
    Pawn->MarkGoodMove(12.5f);
    ASSERT_TRUE(PawnChannel->SendMovementCorrection());
    EXPECT_FALSE(Pawn->bMovementModeCorrectionPending);
    ASSERT_TRUE(StepUntil(0.01f, 300, [&] { return !Watched[Pawn].Rpcs.empty(); }))
        << "the correction never reached the client";
    const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Pawn));
    ASSERT_NE(Cache.GetFromName("ClientAdjustPosition"), nullptr);
    FRpcFrame Frame = Watched[Pawn].Rpcs.front();
    EXPECT_EQ(int32_t(Frame.FieldIndex), Cache.GetFromName("ClientAdjustPosition")->FieldNetIndex);
    ASSERT_EQ(Frame.ParameterBits, 1 + 32 + 1 + 96 + 1 + 96 + 4 + 1 + 8);
    FBitReader Parameters(std::span<uint8_t>(Frame.Parameters), Frame.ParameterBits);
    EXPECT_TRUE(Parameters.ReadBit());
    EXPECT_EQ(ReadFloat(Parameters), 12.5f);
    EXPECT_TRUE(Parameters.ReadBit());
    const float X = ReadFloat(Parameters);
    const float Y = ReadFloat(Parameters);
    const float Z = ReadFloat(Parameters);
    EXPECT_EQ((FVector{X, Y, Z}), Lifted);
    EXPECT_TRUE(Parameters.ReadBit());
    EXPECT_EQ(ReadFloat(Parameters), 0.0f);
    EXPECT_EQ(ReadFloat(Parameters), 0.0f);
    EXPECT_EQ(ReadFloat(Parameters), 0.0f);
    for (int Flag = 0; Flag < 4; ++Flag) EXPECT_FALSE(Parameters.ReadBit());
    EXPECT_TRUE(Parameters.ReadBit());
    uint8_t Mode = 0xFF;
    Parameters.Serialize(&Mode, 1);
    EXPECT_EQ(Mode, APawn::MoveWalking);
    EXPECT_FALSE(Parameters.IsError);
    EXPECT_EQ(Client->Unreadable, 0);

    // A wall built into the lifted pawn cannot lift it: see-through until it leaves.
    auto* Wall = Cast<ABuildingWall>(
        SpawnPiece(*World, PiecePath("W", 1, "Solid"), FVector{Lifted.X, Lifted.Y, Lifted.Z - 90.0f}));
    ASSERT_NE(Wall, nullptr);
    Wall->SetReplicates(true);
    Watched[Wall];
    Support.Register(*Wall, false, true);
    Support.CheckPlacedOverPawns(*Wall);
    ASSERT_TRUE(Wall->bCollisionBlockedByPawns);
    ASSERT_TRUE(StepUntil(0.01f, 300, [&] {
        const auto& Seen = Watched[Wall].Values["bCollisionBlockedByPawns"];
        return !Seen.empty() && Seen.back() == 1;
    })) << "the see-through wall never reached the client";

    Pawn->SetActorLocation(FVector{Lifted.X + 600.0f, Lifted.Y, Lifted.Z});
    Support.Tick(World->TimeSeconds);
    EXPECT_FALSE(Wall->bCollisionBlockedByPawns);
    ASSERT_TRUE(StepUntil(0.01f, 300, [&] {
        const auto& Seen = Watched[Wall].Values["bCollisionBlockedByPawns"];
        return !Seen.empty() && Seen.back() == 0;
    })) << "the wall never turned solid again on the client";
    EXPECT_EQ(Client->Unreadable, 0);
}

} // namespace
} // namespace vorel::BuildingLiftOverUdpTests

// A scripted client joined over loopback UDP: a floor registered through its
// pawn lifts the pawn, and the client hears the lifted location in the
// movement correction that answers its next move; a wall built into the
// pawn turns see-through on the client until the pawn has left it.

#include "../../Channels/Actor/WatchedActors.h"
#include "TestKit/UdpJoinTestKit.h"
#include "TestKit/BuildingSupportTestKit.h"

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

class BuildingLiftOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Listen({{"NET_CONNECTION_TIMEOUT", "60"}}); }

    void Step(float Delta)
    {
        World->Tick(Delta);
        Client->Poll();
        Client->SendKeepAlive();
        Watched.Collect(*Connection, *Client, World->TimeSeconds);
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

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    FWatchedActors Watched;

    bool SeenLast(const AActor* Actor, const std::string& Name, int64_t Value)
    {
        const auto& Seen = Watched.Seen(Actor, Name);
        return !Seen.empty() && Seen.back().Value.Int == Value;
    }
};

TEST_F(BuildingLiftOverUdp, AFloorLiftsThePawnAndAWallBuiltIntoItTurnsSeeThrough)
{
    Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
    Connection = JoinOverUdp(*Client, "Foo?Name=Builder", "Builder");
    ASSERT_NE(Connection, nullptr);
    Connection->PlayerController->bClientPawnLoaded = true;
    APawn* Pawn = Connection->PlayerController->Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    // The pawn's channel may have opened while the client joined: read from the start.
    Watched.Watch(*Pawn);
    ASSERT_TRUE(StepUntil(0.01f, 300, [&] { return Watched.Bunches(Pawn) > 0; }))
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
    ASSERT_TRUE(StepUntil(0.01f, 300, [&] { return !Watched.Rpcs(Pawn).empty(); }))
        << "the correction never reached the client";
    const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Pawn));
    ASSERT_NE(Cache.GetFromName("ClientAdjustPosition"), nullptr);
    FRpcFrame Frame = Watched.Rpcs(Pawn).front();
    EXPECT_EQ(int32_t(Frame.FieldIndex), Cache.GetFromName("ClientAdjustPosition")->FieldNetIndex);
    ASSERT_EQ(Frame.ParameterBits, 1u + 32 + 1 + 96 + 1 + 96 + 4 + 1 + 8);
    FBitReader Parameters = Frame.ParameterReader();
    EXPECT_TRUE(Parameters.ReadBit());
    EXPECT_EQ(ReadRpcFloat(Parameters), 12.5f);
    EXPECT_TRUE(Parameters.ReadBit());
    EXPECT_EQ(ReadRpcVector(Parameters), Lifted);
    EXPECT_TRUE(Parameters.ReadBit());
    EXPECT_EQ(ReadRpcVector(Parameters), (FVector{0, 0, 0}));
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
    Watched.Watch(*Wall);
    Support.Register(*Wall, false, true);
    Support.CheckPlacedOverPawns(*Wall);
    ASSERT_TRUE(Wall->bCollisionBlockedByPawns);
    ASSERT_TRUE(StepUntil(0.01f, 300, [&] { return SeenLast(Wall, "bCollisionBlockedByPawns", 1); }))
        << "the see-through wall never reached the client";

    Pawn->SetActorLocation(FVector{Lifted.X + 600.0f, Lifted.Y, Lifted.Z});
    Support.Tick(World->TimeSeconds);
    EXPECT_FALSE(Wall->bCollisionBlockedByPawns);
    ASSERT_TRUE(StepUntil(0.01f, 300, [&] { return SeenLast(Wall, "bCollisionBlockedByPawns", 0); }))
        << "the wall never turned solid again on the client";
    EXPECT_EQ(Client->Unreadable, 0);
}

} // namespace
} // namespace vorel::BuildingLiftOverUdpTests

// A scripted client joined over loopback UDP: a floor bouncer placed under
// its pawn opens its channel to the client with its item, its surface and
// its arm cooldown; the pawn stepping on it hears the bounce in the movement
// correction and the pad's activation cue on the pad's ability component.

#include "../../../Channels/Actor/WatchedActors.h"
#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Data/GameplayTags.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

namespace vorel::TrapsOverUdpTests
{
namespace
{

using namespace vorel::test;

class TrapsOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"TRAP_SERVER_LAUNCH", "server"}}); }

    void Step()
    {
        TickTalking(*Client, 1, 0.01f, [] {});
        Watched.Collect(*Connection, *Client, World->TimeSeconds);
    }
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            Step();
            if (Done()) return true;
        }
        return false;
    }

    // The RPC frames sent on sub-objects of the actor's channel, as the
    // ability component's chain reads them.
    std::vector<FRpcFrame> SubObjectRpcs(uint32_t ChIndex)
    {
        // From the channel's last opening on: an index can serve an earlier channel.
        std::vector<FScriptedClient::FChannelBunch> Pieces;
        for (const auto& Piece : Client->ChannelBunches)
        {
            if (Piece.ChIndex != ChIndex) continue;
            if (Piece.bOpen) Pieces.clear();
            Pieces.push_back(Piece);
        }
        std::vector<FRpcFrame> Frames;
        const FClassNetCache& Cache = NativeClassNetCache::ZorvAbilitySystemLevel();
        bool bFirst = true;
        for (const FJoinedChannelBunch& Bunch : JoinChannelBunches(Pieces))
        {
            if (bFirst)
            {
                bFirst = false;  // the opening bunch carries the actor's properties
                continue;
            }
            std::vector<uint8_t> Bytes = Bunch.Bytes;
            FBitReader Reader(std::span<uint8_t>(Bytes), Bunch.NumBits);
            while (Reader.GetBitsLeft() > 0 && !Reader.IsError)
            {
                FContentBlockHeader Header;
                ReadContentBlockHeader(Reader, Header);
                FBitReader Payload;
                Payload.SetData(Reader, Header.PayloadBits);
                if (Header.bIsActor || !Header.bHasRepLayout) continue;
                if (std::optional<FRpcFrame> Frame = ReadRpcFrame(Payload, Cache)) Frames.push_back(std::move(*Frame));
            }
        }
        return Frames;
    }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    FWatchedActors Watched;
};

TEST_F(TrapsOverUdp, AFloorBouncerOpensItsChannelAndBouncesThePawn)
{
    Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
    Connection = JoinOverUdp(*Client, "Foo?Name=Jumper", "Jumper");
    ASSERT_NE(Connection, nullptr);
    Connection->PlayerController->bClientPawnLoaded = true;
    APawn* Pawn = Connection->PlayerController->Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    Watched.Watch(*Pawn);
    ASSERT_TRUE(StepUntil(300, [&] { return Watched.Bunches(Pawn) > 0; })) << "the pawn's channel never opened";
    auto* PawnChannel = dynamic_cast<UActorChannel*>(Connection->ActorChannels.at(TWeakObjectPtr<UObject>(Pawn)));
    ASSERT_NE(PawnChannel, nullptr);

    // A wood floor beside the pawn and the bouncer on it, the pawn not yet in its box.
    const FVector Start = Pawn->Location;
    const FVector PadAt{Start.X + 1000.0f, Start.Y, Start.Z - 61.0f};
    ABuildingActor* Floor = PlacePiece(*World, PiecePath("W", 1, "Floor"), PadAt);
    Floor->SetReplicates(true);
    ABuildingTrap* Pad = nullptr;
    ASSERT_TRUE(ZorvTrapSystem::PlaceLevelTrap(*World, Pawn->PlayerState.Get(),
                                               ZorvTraps::ForPath("TID_Floor_Bouncer")->ActorClass, PadAt, FRotator{},
                                               Floor, Pad));
    ASSERT_NE(Pad, nullptr);
    ASSERT_NE(Pad->AbilitySystem, nullptr);
    EXPECT_FALSE(Pad->AbilitySystem->ActiveGameplayEffects.Items.empty()) << "the arm cooldown";
    Watched.Watch(*Pad);
    ASSERT_TRUE(StepUntil(300, [&] { return !Watched.Seen(Pad, "TrapData").empty(); }))
        << "the pad's channel never opened on the client";
    EXPECT_NE(Watched.Seen(Pad, "TrapData").back().Value.Guid, 0u);
    ASSERT_FALSE(Watched.Seen(Pad, "AttachedTo").empty());
    EXPECT_NE(Watched.Seen(Pad, "AttachedTo").back().Value.Guid, 0u);
    const uint32_t PadChannel = uint32_t(Connection->ActorChannels.at(TWeakObjectPtr<UObject>(Pad))->ChIndex);

    // The pawn falls onto the pad: the server bounces it at once.
    Pawn->SetActorLocation(FVector{PadAt.X, PadAt.Y + 256.0f, PadAt.Z + 61.0f});
    Pawn->EstimatedVelocity = FVector{0.0f, 0.0f, -500.0f};
    ASSERT_TRUE(StepUntil(100, [&] { return Pawn->bMovementModeCorrectionPending; })) << "the pad never launched";
    EXPECT_EQ(Pawn->CorrectionMovementMode, APawn::MoveFalling);

    // The cue reaches the client on the pad's ability component.
    const int32_t CueField =
        NativeClassNetCache::ZorvAbilitySystemLevel().GetFromName("NetMulticast_InvokeGameplayCueExecuted_WithParams")
            ->FieldNetIndex;
    ASSERT_TRUE(StepUntil(300, [&] {
        for (const FRpcFrame& Frame : SubObjectRpcs(PadChannel))
            if (int32_t(Frame.FieldIndex) == CueField) return true;
        return false;
    })) << "the activation cue never reached the client";

    // The client's next move is answered with the bounce.
    Pawn->MarkGoodMove(7.5f);
    Pawn->LastUnbasedLocationTime = World->TimeSeconds;
    const size_t RpcsBefore = Watched.Rpcs(Pawn).size();
    ASSERT_TRUE(PawnChannel->SendMovementCorrection());
    ASSERT_TRUE(StepUntil(300, [&] { return Watched.Rpcs(Pawn).size() > RpcsBefore; }))
        << "the correction never reached the client";
    const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Pawn));
    FRpcFrame Frame = Watched.Rpcs(Pawn).back();
    EXPECT_EQ(int32_t(Frame.FieldIndex), Cache.GetFromName("ClientAdjustPosition")->FieldNetIndex);
    FBitReader Parameters = Frame.ParameterReader();
    EXPECT_TRUE(Parameters.ReadBit());
    EXPECT_EQ(ReadRpcFloat(Parameters), 7.5f);
    EXPECT_TRUE(Parameters.ReadBit());
    ReadRpcVector(Parameters);
    EXPECT_TRUE(Parameters.ReadBit());
    const FVector Launch = ReadRpcVector(Parameters);
    EXPECT_NEAR(Launch.X, 0.0f, 0.01f);
    EXPECT_NEAR(Launch.Y, 0.0f, 0.01f);
    EXPECT_NEAR(Launch.Z, 1600.0f, 0.01f);
    for (int Flag = 0; Flag < 4; ++Flag) EXPECT_FALSE(Parameters.ReadBit());
    EXPECT_TRUE(Parameters.ReadBit());
    uint8_t Mode = 0xFF;
    Parameters.Serialize(&Mode, 1);
    EXPECT_EQ(Mode, APawn::MoveFalling);
    EXPECT_FALSE(Parameters.IsError);
    EXPECT_EQ(Client->Unreadable, 0);
}

} // namespace
} // namespace vorel::TrapsOverUdpTests

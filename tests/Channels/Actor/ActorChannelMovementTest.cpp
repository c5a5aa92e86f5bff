// The movement correction a pawn's channel sends: held until the client has
// sent a move, then the request taken and sent once, field by field.

#include "ActorChannelTestKit.h"
#include "TestKit/ContentBlockHeader.h"
#include "WatchedActors.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/BitReader.h"
#include "Net/ClassNetCache.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"

#include <gtest/gtest.h>

#include <optional>

namespace vorel::ActorChannelMovementTests
{
namespace
{

using namespace vorel::test;

struct FCorrection
{
    float TimeStamp = 0.0f;
    FVector Location;
    FVector Velocity;
    uint8_t Mode = 0;
};

// The bunch read back: content block of the channel's actor, empty property
// block, the field frame of ClientAdjustPosition and its parameters.
std::optional<FCorrection> ReadCorrection(const FCapturingActorChannel::FSentBunch& Sent, const APawn& Pawn)
{
    EXPECT_TRUE(Sent.bReliable);
    std::vector<uint8_t> Bytes = Sent.Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Sent.NumBits);
    FContentBlockHeader Header;
    ReadContentBlockHeader(Reader, Header);
    EXPECT_TRUE(Header.bHasRepLayout && Header.bIsActor);
    EXPECT_EQ(int64_t(Header.PayloadBits), Reader.GetBitsLeft());
    const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Pawn));
    std::optional<FRpcFrame> Frame = ReadRpcFrame(Reader, Cache);
    const FFieldNetCache* Entry = Cache.GetFromName("ClientAdjustPosition");
    if (!Frame || Entry == nullptr || int32_t(Frame->FieldIndex) != Entry->FieldNetIndex) return std::nullopt;
    EXPECT_EQ(Frame->ParameterBits, 240u);
    FBitReader Parameters = Frame->ParameterReader();
    FCorrection Out;
    EXPECT_TRUE(Parameters.ReadBit());
    Out.TimeStamp = ReadRpcFloat(Parameters);
    EXPECT_TRUE(Parameters.ReadBit());
    Out.Location = ReadRpcVector(Parameters);
    EXPECT_TRUE(Parameters.ReadBit());
    Out.Velocity = ReadRpcVector(Parameters);
    for (int Flag = 0; Flag < 4; ++Flag) EXPECT_FALSE(Parameters.ReadBit()) << "base flag " << Flag;
    EXPECT_TRUE(Parameters.ReadBit());
    Parameters.Serialize(&Out.Mode, 1);
    EXPECT_EQ(Parameters.GetBitsLeft(), 0);
    if (Parameters.IsError) return std::nullopt;
    return Out;
}

class ActorChannelMovement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log::SetSilenced(true);
        Pawn = Rig.Spawn<APawn>();
        Pawn->Location = FVector{100, 200, 300};
        Channel = Rig.Open(*Pawn);
        Rig.Take(*Channel);
    }
    void TearDown() override { Log::SetSilenced(false); }

    FActorChannelRig Rig;
    APawn* Pawn = nullptr;
    FCapturingActorChannel* Channel = nullptr;
};

TEST_F(ActorChannelMovement, NothingIsSentWithoutARequest)
{
    Pawn->MarkGoodMove(2.0f);
    EXPECT_FALSE(Channel->SendMovementCorrection());
    EXPECT_TRUE(Rig.Take(*Channel).empty());
}

TEST_F(ActorChannelMovement, ARequestWaitsForTheClientsFirstMove)
{
    Pawn->RequestMovementModeCorrection(APawn::MoveWalking, FVector{1, 2, 3});
    EXPECT_FALSE(Channel->SendMovementCorrection());
    EXPECT_TRUE(Rig.Take(*Channel).empty());
    EXPECT_TRUE(Pawn->bMovementModeCorrectionPending);

    Pawn->MarkGoodMove(4.25f);
    EXPECT_TRUE(Channel->SendMovementCorrection());
    const auto Sent = Rig.Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    const std::optional<FCorrection> Read = ReadCorrection(Sent[0], *Pawn);
    ASSERT_TRUE(Read);
    EXPECT_EQ(Read->TimeStamp, 4.25f);
    EXPECT_EQ(Read->Location, (FVector{1, 2, 3}));
    EXPECT_EQ(Read->Velocity, (FVector{0, 0, 0}));
    EXPECT_EQ(Read->Mode, APawn::MoveWalking);
    EXPECT_EQ(Pawn->Location, (FVector{1, 2, 3}));
    EXPECT_FALSE(Pawn->bMovementModeCorrectionPending);
    EXPECT_FALSE(Pawn->CorrectionLocation);
    EXPECT_EQ(Pawn->LastGoodMoveTime, 0.0f);
    EXPECT_EQ(Pawn->LastGoodMoveTime2, 4.25f);

    // Taken once: the next move has nothing to answer.
    Pawn->MarkGoodMove(4.5f);
    EXPECT_FALSE(Channel->SendMovementCorrection());
    EXPECT_TRUE(Rig.Take(*Channel).empty());
}

TEST_F(ActorChannelMovement, ALaunchOfAFreshMoverStartsWhereThePawnStands)
{
    Pawn->LastUnbasedLocationTime = Rig.World->TimeSeconds;
    Pawn->MarkGoodMove(1.5f);
    Pawn->RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
    Pawn->CorrectionVelocity = FVector{30, -40, 495};
    EXPECT_TRUE(Channel->SendMovementCorrection());
    const auto Sent = Rig.Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    const std::optional<FCorrection> Read = ReadCorrection(Sent[0], *Pawn);
    ASSERT_TRUE(Read);
    EXPECT_EQ(Read->Location, (FVector{100, 200, 300}));
    EXPECT_EQ(Read->Velocity, (FVector{30, -40, 495}));
    EXPECT_EQ(Read->Mode, APawn::MoveFalling);
    EXPECT_FALSE(Pawn->CorrectionVelocity);
}

TEST_F(ActorChannelMovement, ACorrectionWithNoPlaceToPutThePawnIsDropped)
{
    Pawn->MarkGoodMove(1.5f);
    Pawn->RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
    EXPECT_FALSE(Channel->SendMovementCorrection());
    EXPECT_TRUE(Rig.Take(*Channel).empty());
    EXPECT_FALSE(Pawn->bMovementModeCorrectionPending);
    EXPECT_EQ(Pawn->Location, (FVector{100, 200, 300}));
}

TEST_F(ActorChannelMovement, CustomModesTravelAsTheirPackedValue)
{
    Pawn->MarkGoodMove(1.0f);
    Pawn->RequestMovementModeCorrection(uint8_t(APawn::MoveCustomBase + 2), FVector{5, 6, 7});
    EXPECT_TRUE(Channel->SendMovementCorrection());
    const auto Sent = Rig.Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    const std::optional<FCorrection> Read = ReadCorrection(Sent[0], *Pawn);
    ASSERT_TRUE(Read);
    EXPECT_EQ(Read->Mode, APawn::MoveCustomBase + 2);
}

} // namespace
} // namespace vorel::ActorChannelMovementTests

// The movement correction a pawn's channel sends: held until the client has
// sent a move, then the request taken and sent once, field by field.

#include "ActorChannelTestKit.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/BitReader.h"
#include "Net/ClassNetCache.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"

#include <gtest/gtest.h>

#include <cstring>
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

float ReadFloat(FBitReader& Reader)
{
    uint8_t Raw[4] = {};
    Reader.Serialize(Raw, 4);
    float Value = 0.0f;
    std::memcpy(&Value, Raw, 4);
    return Value;
}

FVector ReadVector(FBitReader& Reader)
{
    const float X = ReadFloat(Reader);
    const float Y = ReadFloat(Reader);
    const float Z = ReadFloat(Reader);
    return FVector{X, Y, Z};
}

// The bunch read back: content block of the channel's actor, empty property
// block, the field frame of ClientAdjustPosition and its parameters.
std::optional<FCorrection> ReadCorrection(const FCapturingActorChannel::FSentBunch& Sent, const APawn& Pawn)
{
    std::vector<uint8_t> Bytes = Sent.Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Sent.NumBits);
    EXPECT_TRUE(Sent.bReliable);
    EXPECT_TRUE(Reader.ReadBit());
    EXPECT_TRUE(Reader.ReadBit());
    uint32_t PayloadBits = 0;
    Reader.SerializeIntPacked(PayloadBits);
    EXPECT_EQ(int64_t(PayloadBits), Reader.GetBitsLeft());
    EXPECT_FALSE(Reader.ReadBit());
    uint32_t Terminator = 1;
    Reader.SerializeIntPacked(Terminator);
    EXPECT_EQ(Terminator, 0u);
    const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Pawn));
    uint32_t FieldIndex = 0;
    Reader.SerializeInt(FieldIndex, uint32_t(Cache.GetMaxIndex()) + 1);
    const FFieldNetCache* Entry = Cache.GetFromName("ClientAdjustPosition");
    if (Entry == nullptr || int32_t(FieldIndex) != Entry->FieldNetIndex) return std::nullopt;
    uint32_t ParameterBits = 0;
    Reader.SerializeIntPacked(ParameterBits);
    EXPECT_EQ(ParameterBits, 240u);
    FCorrection Out;
    EXPECT_TRUE(Reader.ReadBit());
    Out.TimeStamp = ReadFloat(Reader);
    EXPECT_TRUE(Reader.ReadBit());
    Out.Location = ReadVector(Reader);
    EXPECT_TRUE(Reader.ReadBit());
    Out.Velocity = ReadVector(Reader);
    for (int Flag = 0; Flag < 4; ++Flag) EXPECT_FALSE(Reader.ReadBit()) << "base flag " << Flag;
    EXPECT_TRUE(Reader.ReadBit());
    Reader.Serialize(&Out.Mode, 1);
    EXPECT_EQ(Reader.GetBitsLeft(), 0);
    if (Reader.IsError) return std::nullopt;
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

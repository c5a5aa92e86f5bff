#include "TestKit/ScriptedClient.h"
#include "../Replication/RepTestReader.h"
#include "TestKit/SyntheticWorldTestKit.h"

#include "Benchmark/BenchRandom.h"
#include "Benchmark/SyntheticConnection.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/Exceptions.h"
#include "Net/IpNetDriver.h"
#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace vorel
{
namespace
{

using namespace vorel::test;

constexpr float SampledMatchTickSeconds = 1.0f / 60.0f;

// A benchmark match of two synthetic players, played on the test's thread
// rather than on a match thread of its own so that the test can look into its
// world, and so that it sends the same packets on every run: each tick joins
// nobody new, moves both players, ticks the world and acknowledges everything
// sent, as the benchmark's match loop does.
class SampledPacketMatch : public FSyntheticWorldTest
{
protected:
    void SetUp() override
    {
        FSyntheticWorldTest::SetUp();
        if (HasFatalFailure()) return;
        for (const int32_t Index : {0, 1})
        {
            Players.push_back(SyntheticPlayer::Join(*World, Index, Random));
            ASSERT_NE(Players.back(), nullptr);
        }
    }
    void TearDown() override
    {
        Players.clear();
        FSyntheticWorldTest::TearDown();
    }

    void Play(int Ticks)
    {
        for (int Tick = 0; Tick < Ticks; ++Tick)
        {
            for (const auto& Player : Players) Player->Move(*World, SampledMatchTickSeconds);
            World->Tick(SampledMatchTickSeconds);
            for (const auto& Player : Players) Player->AcknowledgeEverythingSent();
        }
    }

    FBenchRandom Random{5};
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;
};

// Packet sequence numbers are 14 bits; a connection's packets from First on,
// up to but not including End.
bool SampledSequenceWithin(uint32_t Seq, int32_t First, int32_t End)
{
    constexpr uint32_t Mask = (1u << 14) - 1;
    return ((Seq - static_cast<uint32_t>(First)) & Mask) < (static_cast<uint32_t>(End - First) & Mask);
}

// The client's reading of a property bunch of a pawn's channel (content block
// of the actor itself: the layout bit, the actor bit, the payload size, the
// property block); none for any other bunch on that channel.
std::optional<std::vector<RepTest::FDecodedCommand>> SampledPawnProperties(const FScriptedClient::FChannelBunch& Bunch,
                                                                         const APawn& Pawn)
{
    if (Bunch.bOpen || Bunch.bPartial || Bunch.bHasExports || Bunch.bHasMustBeMappedGuids) return std::nullopt;
    std::vector<uint8_t> Bytes = Bunch.Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Bunch.NumBits);
    if (!Reader.ReadBit() || !Reader.ReadBit()) return std::nullopt;
    uint32_t PayloadBits = 0;
    Reader.SerializeIntPacked(PayloadBits);
    FBitReader Payload;
    Payload.SetData(Reader, PayloadBits);
    if (Reader.IsError) return std::nullopt;
    try
    {
        std::vector<RepTest::FDecodedCommand> Commands =
            RepTest::FRepBlockReader(NativeRepLayouts::Get(&Pawn)).ReadPropertyBlock(Payload);
        if (Payload.IsError) return std::nullopt;
        return Commands;
    }
    catch (const GravikSerializationException&)
    {
        return std::nullopt;
    }
}

// What the compression benchmark compresses is real replication: a sampled
// packet of one player's connection carries the other player's pawn moving
// along its circle, readable bunch by bunch as a client reads it.
TEST_F(SampledPacketMatch, ASampledPacketCarriesTheOtherPlayersPawnOnItsCircle)
{
    SyntheticPlayer& Viewer = *Players[0];
    SyntheticPlayer& Mover = *Players[1];
    const int32_t FirstSeq = Viewer.Connection->OutPacketId;
    const int32_t OtherFirstSeq = Mover.Connection->OutPacketId;
    Play(240);
    const int32_t EndSeq = Viewer.Connection->OutPacketId;
    const int32_t OtherEndSeq = Mover.Connection->OutPacketId;
    ASSERT_FALSE(SampledSequenceWithin(static_cast<uint32_t>(OtherFirstSeq), FirstSeq, EndSeq) ||
                 SampledSequenceWithin(static_cast<uint32_t>(FirstSeq), OtherFirstSeq, OtherEndSeq))
        << "the two connections' sequence numbers overlap, so their samples cannot be told apart";

    APawn* Pawn = Mover.Controller->Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    ASSERT_TRUE(Mover.Centre.has_value());
    const auto Channel = Viewer.Connection->ActorChannels.find(TWeakObjectPtr<UObject>(Pawn));
    ASSERT_NE(Channel, Viewer.Connection->ActorChannels.end()) << "the other player's pawn has no channel";
    const uint32_t ChIndex = static_cast<uint32_t>(Channel->second->ChIndex);

    const std::vector<std::vector<uint8_t>> Samples = SyntheticConnection::Captured().Snapshot();
    size_t ViewerSamples = 0, PawnBunches = 0, OnTheCircle = 0;
    for (const std::vector<uint8_t>& Sample : Samples)
    {
        const std::optional<FScriptedClient::FGamePacket> Packet = FScriptedClient::ReadGamePacket(Sample);
        ASSERT_TRUE(Packet.has_value()) << "a sampled packet does not read to its end marker";
        if (!SampledSequenceWithin(Packet->Header.Seq.Get(), FirstSeq, EndSeq)) continue;
        ++ViewerSamples;
        for (const FScriptedClient::FChannelBunch& Bunch : Packet->Bunches)
        {
            if (Bunch.ChIndex != ChIndex) continue;
            ++PawnBunches;
            const auto Commands = SampledPawnProperties(Bunch, *Pawn);
            if (!Commands) continue;
            for (const RepTest::FDecodedCommand& Command : *Commands)
            {
                if (Command.Name != "ReplicatedMovement") continue;
                const FVector& At = Command.Value.Movement.Location;
                const float Distance = std::hypot(At.X - Mover.Centre->X, At.Y - Mover.Centre->Y);
                EXPECT_NEAR(Distance, Mover.Radius, 1.0f);
                EXPECT_NEAR(At.Z, Mover.Centre->Z, 1.0f);
                // Facing along the circle: a quarter turn on from the
                // direction out of its centre (the yaw travels in 8 bits).
                const float Outward = std::atan2(At.Y - Mover.Centre->Y, At.X - Mover.Centre->X) * 57.295776f;
                const float Off = std::remainder(Command.Value.Movement.Rotation.Yaw - Outward - 90.0f, 360.0f);
                EXPECT_LT(std::abs(Off), 1.5f) << Command.Value.Movement.Rotation.Yaw;
                ++OnTheCircle;
            }
        }
    }
    EXPECT_GT(ViewerSamples, 10u);
    EXPECT_GT(PawnBunches, 0u) << "no sampled packet of the viewer carries the other pawn's channel";
    EXPECT_GT(OnTheCircle, 0u) << "no sampled bunch replicates the other pawn's movement";
}

// The shipped server model is made for these packets: it shrinks every one
// that the coder takes (seven bytes or more) and each decodes back exactly.
TEST_F(SampledPacketMatch, TheShippedServerModelShrinksWhatTheMatchSends)
{
    Play(240);
    const std::unique_ptr<ZenthNetwork1Model> Model =
        ZenthDataFiles::LoadManagedModel(ZenthDataFiles::DefaultFolder(), ZenthDataFiles::ServerDictionaryName);
    const ZenthNetwork1Encoder Encoder(*Model);
    const ZenthNetwork1Decoder Decoder(*Model);
    size_t Coded = 0, Shrunk = 0, RawBytes = 0, SentBytes = 0;
    std::vector<uint8_t> Block, Back;
    for (const std::vector<uint8_t>& Sample : SyntheticConnection::Captured().Snapshot())
    {
        const int N = static_cast<int>(Sample.size());
        RawBytes += Sample.size();
        if (N < ZenthNetwork1Encoder::MinPacketLength)
        {
            SentBytes += Sample.size();
            continue;
        }
        ++Coded;
        Block.assign(Sample.size() + 5, 0);
        const int Length = Encoder.Encode(Sample.data(), N, Block.data(), N);
        SentBytes += Length > 0 ? static_cast<size_t>(Length) : Sample.size();
        if (Length <= 0) continue;
        ++Shrunk;
        Back.assign(Sample.size(), 0);
        ASSERT_EQ(Decoder.DecodeBlock(Block.data(), Length + 5, Length, Back.data(), N), Length);
        ASSERT_EQ(Back, Sample);
    }
    ASSERT_GT(Coded, 20u);
    EXPECT_EQ(Shrunk, Coded);
    EXPECT_LT(SentBytes, RawBytes * 70 / 100);
}

} // namespace
} // namespace vorel

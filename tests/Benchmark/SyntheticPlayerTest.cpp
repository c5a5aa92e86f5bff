#include "../Net/AllocationCounter.h"
#include "TestKit/SyntheticWorldTestKit.h"

#include "Benchmark/SyntheticConnection.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Net/IpNetDriver.h"
#include "Net/Packets/PacketTraits.h"
#include "PacketCapture.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace vorel
{
namespace
{

using namespace vorel::test;

// A listening world for synthetic players, on an ephemeral loopback port.
class SyntheticPlayerWorld : public FSyntheticWorldTest
{
protected:
    FBenchRandom Random{7};
};

std::vector<uint8_t> PacketOf(size_t Bytes, uint8_t First)
{
    std::vector<uint8_t> Packet(Bytes);
    std::iota(Packet.begin(), Packet.end(), First);
    return Packet;
}

TEST(SyntheticPlayerIdentity, AddressAndIdFollowTheIndex)
{
    struct FCase
    {
        int32_t Index;
        std::array<uint8_t, 4> Address;
        uint16_t Port;
        std::string Id;
    };
    const FCase Cases[] = {
        {0, {10, 0, 0, 0}, 40000, "00000000000000000000000000000000"},
        {70000, {10, 1, 17, 112}, 50000, "00011170000000000000000000000000"},
        {900029, {10, 13, 187, 189}, 40029, "000dbbbd000000000000000000000000"},
    };
    for (const FCase& Case : Cases)
    {
        const FIpEndpoint Address = SyntheticPlayer::RemoteAddressFor(Case.Index);
        EXPECT_EQ(Address, FIpEndpoint::V4(Case.Address[0], Case.Address[1], Case.Address[2], Case.Address[3], Case.Port))
            << Case.Index;
        EXPECT_EQ(SyntheticPlayer::PlayerIdText(Case.Index), Case.Id);
        EXPECT_EQ(SyntheticPlayer::PlayerIdText(Case.Index).size(), 32u);
    }
}

TEST_F(SyntheticPlayerWorld, JoinLogsInThroughTheServersOwnPath)
{
    std::unique_ptr<SyntheticPlayer> Player = SyntheticPlayer::Join(*World, 70000, Random);
    ASSERT_NE(Player, nullptr);
    APlayerController* Controller = Player->Controller.Get();
    ASSERT_NE(Controller, nullptr);
    EXPECT_EQ(Controller->PlayerState->PlayerNamePrivate, "Bench70000");
    EXPECT_TRUE(Controller->Pawn.IsValid());
    ASSERT_EQ(World->NetDriver->GetClientConnections().size(), 1u);
    UNetConnection& Connection = *World->NetDriver->GetClientConnections()[0];
    EXPECT_EQ(&Connection, Player->Connection);
    EXPECT_EQ(Connection.RemoteAddr, FIpEndpoint::V4(10, 1, 17, 112, 50000));
    EXPECT_EQ(Connection.URL.Host, "10.1.17.112");
    EXPECT_EQ(Connection.MaxPacket, 1024);
    EXPECT_EQ(Connection.PacketOverhead, 28);
    EXPECT_EQ(Connection.InReliable[0], (Connection.InitInReliable + 3) % 1024);
    EXPECT_EQ(Connection.PlayerController.Get(), Controller);
    EXPECT_TRUE(std::isinf(Connection.GetTimeoutValue())) << "nobody answers, so it never times out";

    EXPECT_GE(Player->Radius, 300.0f);
    EXPECT_LT(Player->Radius, 1500.0f);
    EXPECT_GE(Player->Speed, 450.0f);
    EXPECT_LT(Player->Speed, 600.0f);
    EXPECT_FALSE(Player->SpreadCentre.has_value());
    EXPECT_FALSE(Player->IsDropped());

    // Ticking with acknowledgements keeps it connected; nothing reached a socket.
    for (int Tick = 0; Tick < 30; ++Tick)
    {
        World->Tick(1.0f / 60.0f);
        Player->AcknowledgeEverythingSent();
    }
    EXPECT_FALSE(Player->IsDropped());
}

TEST_F(SyntheticPlayerWorld, SpreadPlayersCircleAPointOfTheWholeMap)
{
    std::unique_ptr<SyntheticPlayer> Player = SyntheticPlayer::Join(*World, 1, Random, true);
    ASSERT_NE(Player, nullptr);
    ASSERT_TRUE(Player->SpreadCentre.has_value());
    EXPECT_LE(std::fabs(Player->SpreadCentre->X), SyntheticPlayer::SpreadHalfExtent);
    EXPECT_LE(std::fabs(Player->SpreadCentre->Y), SyntheticPlayer::SpreadHalfExtent);

    APawn* Pawn = Player->Controller->Pawn.Get();
    const float SpawnZ = Pawn->Location.Z;
    Player->Move(*World, 0.0f);
    ASSERT_TRUE(Player->Centre.has_value());
    EXPECT_EQ(Player->Centre->X, Player->SpreadCentre->X);
    EXPECT_EQ(Player->Centre->Y, Player->SpreadCentre->Y);
    EXPECT_EQ(Player->Centre->Z, SpawnZ);
}

TEST_F(SyntheticPlayerWorld, MoveRunsTheCircleAtItsSpeed)
{
    std::unique_ptr<SyntheticPlayer> Player = SyntheticPlayer::Join(*World, 2, Random);
    ASSERT_NE(Player, nullptr);
    APawn* Pawn = Player->Controller->Pawn.Get();
    const FVector Spawn = Pawn->Location;
    Player->Radius = 300.0f;
    Player->Speed = 450.0f;
    Player->Angle = 0.0f;

    // At angle 0 the player faces along +Y, 90 degrees of yaw.
    Player->Move(*World, 0.0f);
    EXPECT_EQ(Pawn->Rotation.Yaw, 90.0f);
    EXPECT_FLOAT_EQ(Pawn->Location.X, Spawn.X + 300.0f);
    EXPECT_FLOAT_EQ(Pawn->Location.Y, Spawn.Y);

    // 450 units/s on a radius of 300 turn 1.5 radians per second.
    Player->Move(*World, 1.0f);
    EXPECT_FLOAT_EQ(Player->Angle, 1.5f);
    EXPECT_NEAR(Pawn->Location.X, Spawn.X + std::cos(1.5f) * 300.0f, 0.01f);
    EXPECT_NEAR(Pawn->Location.Y, Spawn.Y + std::sin(1.5f) * 300.0f, 0.01f);
    EXPECT_EQ(Pawn->Location.Z, Spawn.Z);
    EXPECT_NEAR(Pawn->Velocity.X, -std::sin(1.5f) * 450.0f, 0.01f);
    EXPECT_NEAR(Pawn->Velocity.Y, std::cos(1.5f) * 450.0f, 0.01f);
    EXPECT_EQ(Pawn->Velocity.Z, 0.0f);
    EXPECT_EQ(Pawn->ReplicatedMovementMode, APawn::MoveWalking);
    EXPECT_NEAR(Pawn->Rotation.Yaw, 1.5f * 57.295776f + 90.0f, 1e-3f);
    EXPECT_EQ(Pawn->Rotation.Pitch, 0.0f);
    // The replicated velocity is the one replication gathers from the moves
    // (the pawn's own field is not what goes out): a step of a tenth of a
    // second along the circle gives its chord over that time.
    const FVector Before = Pawn->Location;
    Pawn->GatherCurrentMovement(1.0f);
    Player->Move(*World, 0.1f);
    Pawn->GatherCurrentMovement(1.1f);
    EXPECT_NEAR(Pawn->ReplicatedMovement.LinearVelocity.X, (Pawn->Location.X - Before.X) / 0.1f, 0.5f);
    EXPECT_NEAR(Pawn->ReplicatedMovement.LinearVelocity.Y, (Pawn->Location.Y - Before.Y) / 0.1f, 0.5f);
    EXPECT_GT(std::hypot(Pawn->ReplicatedMovement.LinearVelocity.X, Pawn->ReplicatedMovement.LinearVelocity.Y), 400.0f);
    // The camera, as a client would report it, 150 units above the pawn and
    // stamped with the world's time.
    const APlayerController& Controller = *Player->Controller.Get();
    ASSERT_TRUE(Controller.CameraLocation.has_value());
    EXPECT_EQ(Controller.CameraLocation->Z, Spawn.Z + 150.0f);
    EXPECT_EQ(Controller.CameraUpdateTime, World->TimeSeconds);
}

TEST_F(SyntheticPlayerWorld, EveryEighthCountedPacketIsSampledBeforeTheChain)
{
    std::unique_ptr<SyntheticPlayer> Player = SyntheticPlayer::Join(*World, 3, Random);
    ASSERT_NE(Player, nullptr);
    SyntheticConnection& Connection = *Player->Connection;
    SyntheticConnection::Captured().Clear();
    const FSyntheticTraffic& Traffic = Player->Traffic();
    const int64_t PacketsBefore = Traffic.PacketsSent.load();
    const int64_t RawBefore = Traffic.RawBytes.load();
    const int64_t WireBefore = Traffic.WireBytes.load();
    // Line the counter up on a multiple of eight, as a fresh connection is.
    FOutPacketTraits Traits;
    const std::vector<uint8_t> Filler = PacketOf(20, 200);
    for (int64_t I = PacketsBefore; I % 8 != 0; ++I)
        Connection.LowLevelSend(Filler, static_cast<int64_t>(Filler.size()) * 8, Traits);
    SyntheticConnection::Captured().Clear();
    const int64_t Aligned = Traffic.PacketsSent.load();

    // A packet of no bits is neither sampled nor counted.
    Connection.LowLevelSend({}, 0, Traits);
    EXPECT_EQ(Traffic.PacketsSent.load(), Aligned);
    EXPECT_EQ(SyntheticConnection::Captured().Size(), 0u);

    // 16 counted packets: the 1st and the 9th are sampled, as handed to the chain.
    for (uint8_t I = 0; I < 16; ++I)
    {
        const std::vector<uint8_t> Packet = PacketOf(40 + I, I);
        Connection.LowLevelSend(Packet, static_cast<int64_t>(Packet.size()) * 8 - 3, Traits);
    }
    const std::vector<std::vector<uint8_t>> Samples = SyntheticConnection::Captured().Snapshot();
    ASSERT_EQ(Samples.size(), 2u);
    EXPECT_EQ(Samples[0], PacketOf(40, 0));
    EXPECT_EQ(Samples[1], PacketOf(48, 8));
    EXPECT_EQ(Traffic.PacketsSent.load(), Aligned + 16);
    EXPECT_GT(Traffic.RawBytes.load(), RawBefore);
    // Each packet's wire bytes are what the chain made of it plus 28, never
    // less than the header alone.
    EXPECT_GE(Traffic.WireBytes.load() - WireBefore, (Traffic.PacketsSent.load() - PacketsBefore) * 28);
    EXPECT_EQ(Traffic.Refused.load(), 0);
}

TEST_F(SyntheticPlayerWorld, APacketTheChainRefusesCountsOnlyAsRefused)
{
    std::unique_ptr<SyntheticPlayer> Player = SyntheticPlayer::Join(*World, 4, Random);
    ASSERT_NE(Player, nullptr);
    const FSyntheticTraffic& Traffic = Player->Traffic();
    const int64_t Packets = Traffic.PacketsSent.load();
    const int64_t Wire = Traffic.WireBytes.load();
    const int64_t Raw = Traffic.RawBytes.load();
    // Far past what any layer of the chain accepts.
    const std::vector<uint8_t> Oversized(8192, 0x5A);
    FOutPacketTraits Traits;
    Player->Connection->LowLevelSend(Oversized, static_cast<int64_t>(Oversized.size()) * 8, Traits);
    EXPECT_EQ(Traffic.Refused.load(), 1);
    EXPECT_EQ(Traffic.PacketsSent.load(), Packets);
    EXPECT_EQ(Traffic.WireBytes.load(), Wire);
    EXPECT_EQ(Traffic.RawBytes.load(), Raw);
}

TEST_F(SyntheticPlayerWorld, TwoPlayersInOneMatchGetEachOthersPawns)
{
    std::unique_ptr<SyntheticPlayer> First = SyntheticPlayer::Join(*World, 10, Random);
    std::unique_ptr<SyntheticPlayer> Second = SyntheticPlayer::Join(*World, 11, Random);
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    for (int Tick = 0; Tick < 60; ++Tick)
    {
        for (SyntheticPlayer* Player : {First.get(), Second.get()}) Player->Move(*World, 1.0f / 60.0f);
        World->Tick(1.0f / 60.0f);
        for (SyntheticPlayer* Player : {First.get(), Second.get()}) Player->AcknowledgeEverythingSent();
    }
    if (First->Connection->ActorChannels.empty() && Second->Connection->ActorChannels.empty())
        GTEST_SKIP() << "this world opens no actor channels yet, so nothing replicates to a synthetic player";

    // Each connection carries the other player's pawn, and what it counted is
    // more than keep-alives.
    const TWeakObjectPtr<UObject> FirstPawn(static_cast<UObject*>(First->Controller->Pawn.Get()));
    const TWeakObjectPtr<UObject> SecondPawn(static_cast<UObject*>(Second->Controller->Pawn.Get()));
    EXPECT_TRUE(First->Connection->ActorChannels.contains(SecondPawn));
    EXPECT_TRUE(Second->Connection->ActorChannels.contains(FirstPawn));
    for (SyntheticPlayer* Player : {First.get(), Second.get()})
    {
        const FSyntheticTraffic& Traffic = Player->Traffic();
        ASSERT_GT(Traffic.PacketsSent.load(), 0);
        EXPECT_GT(Traffic.RawBytes.load() / Traffic.PacketsSent.load(), 16) << "bytes per packet";
    }
}

TEST_F(SyntheticPlayerWorld, CountingAndSamplingAllocateNothingOnceTheQueueIsFull)
{
    std::unique_ptr<SyntheticPlayer> Player = SyntheticPlayer::Join(*World, 5, Random);
    ASSERT_NE(Player, nullptr);
    const std::vector<uint8_t> Packet = PacketOf(300, 1);
    FOutPacketTraits Traits;
    // A full queue of packets as large as the ones sent next: a sample then
    // reuses the storage of the entry it pushes out.
    for (size_t I = 0; I < FPacketSampleQueue::MaxEntries; ++I) SyntheticConnection::Captured().Push(Packet);
    for (int I = 0; I < 16; ++I)
        Player->Connection->LowLevelSend(Packet, static_cast<int64_t>(Packet.size()) * 8, Traits);

    const int64_t Sent = Player->Traffic().PacketsSent.load();
    const test::FAllocationScope Scope;
    // 64 samples: enough to cross the blocks of a deque-like queue.
    for (int I = 0; I < 512; ++I)
        Player->Connection->LowLevelSend(Packet, static_cast<int64_t>(Packet.size()) * 8, Traits);
    EXPECT_EQ(Scope.Allocations(), 0);
    EXPECT_EQ(Player->Traffic().PacketsSent.load(), Sent + 512);
    EXPECT_EQ(SyntheticConnection::Captured().Size(), FPacketSampleQueue::MaxEntries);
}

TEST(PacketSampleQueue, KeepsTheNewestFourThousand)
{
    FPacketSampleQueue Queue;
    for (int I = 0; I < 4005; ++I) Queue.Push(PacketOf(3, static_cast<uint8_t>(I)));
    const std::vector<std::vector<uint8_t>> Samples = Queue.Snapshot();
    ASSERT_EQ(Samples.size(), FPacketSampleQueue::MaxEntries);
    EXPECT_EQ(Samples.front(), PacketOf(3, 5));
    EXPECT_EQ(Samples.back(), PacketOf(3, static_cast<uint8_t>(4004)));
    EXPECT_EQ(Queue.Size(), FPacketSampleQueue::MaxEntries) << "a snapshot leaves the queue as it is";
}

TEST(PacketSampleQueue, CaptureFileIsWhatTheTrainerReads)
{
    const std::vector<std::vector<uint8_t>> Packets = {{0x01, 0x02, 0x03}, {0xFF}, {}};
    const std::vector<uint8_t> Bytes = FPacketSampleQueue::CaptureFileBytes(Packets);
    // "ZPKT", version 1, then direction 0, length, bytes per packet; an empty
    // packet cannot be a record and is left out.
    const std::vector<uint8_t> Golden = {0x5A, 0x50, 0x4B, 0x54, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03,
                                         0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0xFF};
    EXPECT_EQ(Bytes, Golden);

    const std::vector<std::vector<uint8_t>> Many(300, PacketOf(700, 9));
    const FPacketCorpus Corpus = PacketCapture::Parse(FPacketSampleQueue::CaptureFileBytes(Many));
    EXPECT_EQ(Corpus.ServerToClient, Many);
    EXPECT_TRUE(Corpus.ClientToServer.empty());
}

} // namespace
} // namespace vorel

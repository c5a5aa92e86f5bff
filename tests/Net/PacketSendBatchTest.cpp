// Packets kept back in a send batch: they leave when the batch closes, in the
// order they were finished, with the bytes, bits and traits they would have
// had at once; a send that fails loses only its own packet; and a replication
// pass on the worker pool (each participant's share is batched) still sends
// every connection's packets once each, in sequence order.

#include "TestKit/WorldTestKit.h"
#include "TestKit/ConnectionTestHarness.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "GameModes/GameModeBase.h"
#include "Net/IpConnection.h"
#include "Net/IpNetDriver.h"
#include "Net/PacketSendBatch.h"
#include "Net/Packets/PacketHandler.h"
#include "World/MatchWorld.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

namespace vorel::test
{
namespace
{

// One packet as the connection handed it over, and the datagram the handler
// chain made of it.
struct FBatchSentPacket
{
    std::vector<uint8_t> Raw;
    int64_t RawBits = 0;
    FOutPacketTraits Traits;
    std::vector<uint8_t> Datagram;
    int64_t DatagramBits = 0;
    // The connection's next packet id when the packet was sent: the packet's
    // own id when it goes out at once, a later one when it was kept.
    int32_t OutPacketIdAtSend = 0;

    bool operator==(const FBatchSentPacket&) const = default;
};

// A client connection without a socket that sends through its handler chain
// (compression included) as a real one does, and keeps what it sent.
class UChainedTestConnection final : public UIpConnection
{
public:
    void LowLevelSend(std::span<const uint8_t> Data, int64_t CountBits, FOutPacketTraits& Traits) override
    {
        if (CountBits <= 0) return;
        if (FailSends > 0)
        {
            --FailSends;
            throw std::runtime_error("the test connection refused a packet");
        }
        FBatchSentPacket Packet;
        Packet.Raw.assign(Data.begin(), Data.end());
        Packet.RawBits = CountBits;
        Packet.Traits = Traits;
        const ProcessedPacket Processed =
            Handler->Outgoing_Internal(Data, static_cast<int>(CountBits), Traits, false, FIpEndpoint{});
        EXPECT_FALSE(Processed.Error);
        Packet.Datagram.assign(Processed.Data.begin(), Processed.Data.end());
        Packet.DatagramBits = Processed.CountBits;
        Packet.OutPacketIdAtSend = OutPacketId;
        Sent.push_back(std::move(Packet));
        if (SendOrder != nullptr) SendOrder->push_back(Id);
    }

    int Id = 0;
    // Every connection's sends in one list, by connection id.
    std::vector<int>* SendOrder = nullptr;
    std::vector<FBatchSentPacket> Sent;
    // The next this many sends throw instead of going out.
    int FailSends = 0;
};

// ---- Two connections filling packets by hand ----------------------------------------------

struct FBatchScenario
{
    FTestDriver Driver;
    UChainedTestConnection Connections[2];
    std::vector<int> SendOrder;
    // What had gone out, and what was kept, just before the batch closed.
    size_t SentBeforeClose = 0;
    size_t KeptBeforeClose = 0;

    FBatchScenario()
    {
        Driver.bUseHandlerChain = true; // the default chain: compression, encryption layer, handshake framing
        for (int Index = 0; Index < 2; ++Index)
        {
            UChainedTestConnection& Connection = Connections[Index];
            Connection.Id = Index;
            Connection.SendOrder = &SendOrder;
            Connection.InitSequence(5000 + 31 * Index, 1000 + 7 * Index);
            Connection.InitBase(Driver, nullptr, FUrl(), EConnectionState::Open, 1024, 28);
            Connection.InitSendBuffer();
            Connection.InitInReliable = -1; // as if the client's first control bunch had arrived
            Connection.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, 3);
        }
    }

    // Both connections send bunches of every kind, interleaved, and finish
    // several packets each: full ones, one flushed half empty and a
    // keep-alive. The batch (when asked for) covers all of it; a last
    // flush of each connection follows after it closes.
    void Run(bool bBatched)
    {
        std::mt19937 Random(17);
        std::optional<FPacketSendBatch> Batch;
        if (bBatched) Batch.emplace();
        for (int Round = 0; Round < 14; ++Round)
        {
            for (int Index : {0, 0, 1})
            {
                UChannel& Channel = *Connections[Index].Channels.Get(3);
                FOutBunch Bunch(Channel, false);
                Bunch.bReliable = Round % 3 == 0;
                const size_t Size = 20 + Random() % 280;
                std::vector<uint8_t> Payload(Size);
                if (Round % 4 == 1)
                {
                    // Noise: the coder cannot shrink it, so it goes out raw behind its flag.
                    for (uint8_t& Byte : Payload) Byte = static_cast<uint8_t>(Random());
                }
                else
                {
                    // Mostly zeros, as much of a real packet is: the coder shrinks it.
                    for (size_t At = 0; At < Size; At += 11) Payload[At] = static_cast<uint8_t>(Random() % 4);
                }
                Bunch.Serialize(Payload.data(), static_cast<int64_t>(Size));
                Channel.SendBunch(Bunch, false);
            }
            if (Round == 6) Connections[0].FlushNet(); // a packet finished half full
            if (Round == 9)
            {
                Connections[1].FlushNet();
                Driver.Time += 1.0f; // past the keep-alive interval: an empty flush sends a keep-alive
                Connections[1].FlushNet();
            }
        }
        SentBeforeClose = SendOrder.size();
        KeptBeforeClose = FPacketSendBatch::NumKept();
        Batch.reset();
        for (UChainedTestConnection& Connection : Connections) Connection.FlushNet();
    }
};

TEST(PacketSendBatch, KeptPacketsLeaveAtTheCloseInTheOrderTheyWereFinishedAsTheyWouldHaveAtOnce)
{
    FBatchScenario AtOnce;
    AtOnce.Run(false);
    FBatchScenario Batched;
    Batched.Run(true);

    // Kept, not sent, while the batch was open; nothing left behind after it.
    ASSERT_GE(AtOnce.SentBeforeClose, 8u);
    EXPECT_EQ(Batched.SentBeforeClose, 0u);
    EXPECT_EQ(Batched.KeptBeforeClose, AtOnce.SentBeforeClose);
    EXPECT_EQ(FPacketSendBatch::NumKept(), 0u);

    // The same datagrams from the same packets, in the same order across the
    // connections, with the same traits.
    EXPECT_EQ(Batched.SendOrder, AtOnce.SendOrder);
    for (int Index = 0; Index < 2; ++Index)
    {
        SCOPED_TRACE(Index);
        const UChainedTestConnection& A = AtOnce.Connections[Index];
        const UChainedTestConnection& B = Batched.Connections[Index];
        ASSERT_EQ(B.Sent.size(), A.Sent.size());
        for (size_t Packet = 0; Packet < A.Sent.size(); ++Packet)
        {
            SCOPED_TRACE(Packet);
            EXPECT_EQ(B.Sent[Packet].Raw, A.Sent[Packet].Raw);
            EXPECT_EQ(B.Sent[Packet].RawBits, A.Sent[Packet].RawBits);
            EXPECT_EQ(B.Sent[Packet].Traits, A.Sent[Packet].Traits);
            EXPECT_EQ(B.Sent[Packet].Datagram, A.Sent[Packet].Datagram);
            EXPECT_EQ(B.Sent[Packet].DatagramBits, A.Sent[Packet].DatagramBits);
        }
        EXPECT_EQ(B.OutPacketId, A.OutPacketId);
        EXPECT_EQ(B.Stats, A.Stats);
    }

    // What the batch held covered every path of the chain: packets the coder
    // shrank, packets it could not shrink (raw behind the flag) and a keep-alive.
    int Shrunk = 0;
    int Raw = 0;
    int KeepAlives = 0;
    for (const UChainedTestConnection& Connection : Batched.Connections)
        for (const FBatchSentPacket& Packet : Connection.Sent)
        {
            if (Packet.DatagramBits < Packet.RawBits) ++Shrunk;
            if (Packet.DatagramBits > Packet.RawBits) ++Raw;
            if (Packet.Traits.bIsKeepAlive) ++KeepAlives;
        }
    EXPECT_GT(Shrunk, 0);
    EXPECT_GT(Raw, 0);
    EXPECT_EQ(KeepAlives, 1);
}

TEST(PacketSendBatch, ASendThatFailsLosesOnlyItsOwnPacket)
{
    FLogCapture Capture;
    FBatchScenario Whole;
    Whole.Run(true);
    FBatchScenario Failing;
    Failing.Connections[0].FailSends = 2; // the first two kept packets of connection 0
    ASSERT_NO_THROW(Failing.Run(true));

    // Connection 0 lost exactly those two, as lost packets: their ids were
    // spent, everything after them is what it would have been.
    const std::vector<FBatchSentPacket>& WholeSent = Whole.Connections[0].Sent;
    const std::vector<FBatchSentPacket>& FailingSent = Failing.Connections[0].Sent;
    ASSERT_EQ(FailingSent.size() + 2, WholeSent.size());
    EXPECT_TRUE(std::equal(FailingSent.begin(), FailingSent.end(), WholeSent.begin() + 2));
    EXPECT_EQ(Failing.Connections[0].OutPacketId, Whole.Connections[0].OutPacketId);
    EXPECT_EQ(Failing.Connections[0].Stats, Whole.Connections[0].Stats);
    // The other connection's packets, kept in the same batch, all went out.
    EXPECT_EQ(Failing.Connections[1].Sent, Whole.Connections[1].Sent);
    EXPECT_EQ(FPacketSendBatch::NumKept(), 0u);

    // Reported once per error type, not once per packet.
    EXPECT_EQ(Capture.CountOf(" threw the test connection refused a packet - the packet counts as lost"), 1u)
        << Capture.Text();
}

// Outside a batch the error reaches the caller, but the packet is used up
// just the same: the connection's next packets are the ones it would have
// sent had the failed one gone out.
TEST(PacketSendBatch, ASendThatThrowsAtOnceStillLeavesTheNextPacketsWhole)
{
    FBatchScenario Whole;
    FBatchScenario Failing;
    for (FBatchScenario* Scenario : {&Whole, &Failing})
    {
        UChainedTestConnection& Connection = Scenario->Connections[0];
        if (Scenario == &Failing) Connection.FailSends = 1;
        for (int Packet = 0; Packet < 3; ++Packet)
        {
            UChannel& Channel = *Connection.Channels.Get(3);
            FOutBunch Bunch(Channel, false);
            Bunch.bReliable = Packet == 0;
            const uint8_t Payload[24] = {static_cast<uint8_t>(Packet), 1, 0, 0, 2};
            Bunch.Serialize(Payload, sizeof(Payload));
            Channel.SendBunch(Bunch, false);
            if (Scenario == &Failing && Packet == 0)
                EXPECT_THROW(Connection.FlushNet(), std::runtime_error);
            else
                Connection.FlushNet();
        }
    }
    const UChainedTestConnection& A = Whole.Connections[0];
    const UChainedTestConnection& B = Failing.Connections[0];
    ASSERT_EQ(A.Sent.size(), 3u);
    ASSERT_EQ(B.Sent.size(), 2u);
    EXPECT_EQ(B.Sent[0], A.Sent[1]);
    EXPECT_EQ(B.Sent[1], A.Sent[2]);
    EXPECT_EQ(B.OutPacketId, A.OutPacketId);
}

// ---- A replication pass -------------------------------------------------------------------

// A listening match world whose players' connections send through their
// handler chains, ticked at 30 Hz with every packet acknowledged at once.
struct FChainedPassWorld
{
    std::unique_ptr<UWorld> World;
    std::vector<UChainedTestConnection*> Connections;

    FChainedPassWorld(std::initializer_list<FSettingPair> Settings, int Players)
    {
        World = std::make_unique<UWorld>();
        const RErederIzuravi Options =
            RErederIzuravi(Settings).With({{"NET_CONNECTION_TIMEOUT", "0"}, {"NET_INITIAL_CONNECT_TIMEOUT", "0"}});
        EXPECT_TRUE(StartMatchWorld(*World, Options, LoopbackUrlForTest(), true));
        for (int Index = 0; Index < Players; ++Index) AddPlayer(Index);
    }
    ~FChainedPassWorld() { World->DisposeAsync().get(); }

    void AddPlayer(int Index)
    {
        auto Owned = std::make_unique<UChainedTestConnection>();
        Owned->Id = Index;
        Owned->InitSequence(100, 200);
        // Small packets, so that a pass fills several per connection.
        Owned->InitBase(*World->NetDriver, nullptr, World->URL, EConnectionState::Open, 160, 28);
        Owned->RemoteAddr = FIpEndpoint::V4(10, 2, 0, static_cast<uint8_t>(Index), 40000);
        Owned->InitSendBuffer();
        Owned->ClientLoginState = LoginStateLoggingIn;
        Owned->ExpectedClientLoginMsgType = 0;
        // The server's side of a handshake that has completed.
        Owned->Handler->BeginHandshaking();
        Owned->InReliable[0] = Owned->InitInReliable + 1;
        auto& Connection = static_cast<UChainedTestConnection&>(*World->NetDriver->AddClientConnection(std::move(Owned)));
        Connections.push_back(&Connection);
        const FUniqueNetIdRepl Id(FName("QUAR"), fmt::format("{:08x}000000000000000000000000", Index));
        APlayerController* Controller = World->LoginSyntheticPlayer(Connection, Id, fmt::format("?Name=Batch{}", Index));
        ASSERT_NE(Controller, nullptr);
        Controller->bClientPawnLoaded = true;
        if (!Connection.ActorChannels.contains(TWeakObjectPtr<UObject>(Controller)))
        {
            auto* Channel = static_cast<UActorChannel*>(
                Connection.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1));
            Channel->SetChannelActor(*Controller);
            Channel->ReplicateActor();
        }
    }

    void Tick()
    {
        World->Tick(1.0f / 30.0f);
        for (UChainedTestConnection* Connection : Connections) Connection->AcknowledgeEverythingSent();
    }

    // Moves every pawn on its own circle and ticks.
    void MoveAndTick(int Tick)
    {
        for (size_t Index = 0; Index < Connections.size(); ++Index)
        {
            APawn* Pawn = Connections[Index]->PlayerController.Get()->Pawn.Get();
            ASSERT_NE(Pawn, nullptr);
            const float Angle = 0.05f * static_cast<float>(Tick + 7 * static_cast<int>(Index));
            Pawn->SetActorLocation(FVector{1000.0f * std::cos(Angle) + 50.0f * static_cast<float>(Index),
                                           1000.0f * std::sin(Angle), 3900.0f + static_cast<float>(Tick)});
            Pawn->Rotation.Yaw = static_cast<float>((Tick * 13 + static_cast<int>(Index) * 29) % 360);
        }
        this->Tick();
    }
};

// The packet's own sequence number, from its header: after four bits of
// history length and the fourteen of the acknowledged sequence.
int32_t BatchTestSequenceOf(const std::vector<uint8_t>& Raw)
{
    int32_t Sequence = 0;
    for (int Bit = 0; Bit < 14; ++Bit)
    {
        const int At = 18 + Bit;
        Sequence |= ((Raw[static_cast<size_t>(At / 8)] >> (At % 8)) & 1) << Bit;
    }
    return Sequence;
}

// The pool's pass keeps the full packets a share finishes until the share's
// end. Each connection's packets must still leave in their sequence order,
// each exactly once.
// (A second world on the tick thread is no reference here: on a loaded
// machine the two worlds' packets now and then differ, one connection
// sending a packet more and another one less, with send batches or without.)
TEST(PacketSendBatch, ThePoolsPassSendsEveryPacketOnceInSequenceOrder)
{
    FLogCapture Quiet;
    constexpr int Players = 8;
    FChainedPassWorld Pass({{"REP_PARALLEL_MIN", "2"}, {"REP_PARALLEL_THREADS", "8"}}, Players);
    for (int Tick = 0; Tick < 40; ++Tick) Pass.Tick();
    for (int Index = 0; Index < 6; ++Index)
    {
        AActor* Actor = Pass.World->SpawnActor(GUClassArray::StaticClass<AActor>(), FActorSpawnParameters{});
        Actor->bAlwaysRelevant = true;
        Actor->SetReplicates(true);
    }
    std::vector<int32_t> FirstIds;
    for (UChainedTestConnection* Connection : Pass.Connections)
    {
        Connection->Sent.clear();
        FirstIds.push_back(Connection->OutPacketId);
    }
    for (int Tick = 0; Tick < 45; ++Tick)
    {
        Pass.MoveAndTick(Tick);
        ASSERT_TRUE(Pass.World->NetDriver->GetLastPassStats().bParallel);
    }

    int Kept = 0;
    for (size_t Index = 0; Index < Pass.Connections.size(); ++Index)
    {
        SCOPED_TRACE(Index);
        const UChainedTestConnection& Connection = *Pass.Connections[Index];
        ASSERT_GT(Connection.Sent.size(), 45u);
        // Every packet id the connection spent went out once, in order.
        EXPECT_EQ(Connection.OutPacketId - FirstIds[Index], static_cast<int32_t>(Connection.Sent.size()));
        for (size_t Packet = 0; Packet < Connection.Sent.size(); ++Packet)
        {
            const FBatchSentPacket& Sent = Connection.Sent[Packet];
            const int32_t Id = FirstIds[Index] + static_cast<int32_t>(Packet);
            ASSERT_EQ(BatchTestSequenceOf(Sent.Raw), Id & 16383) << Packet;
            // Sent as it was finished (the last packet of each tick), or
            // kept to the end of the share, when later ids were spent.
            if (Sent.OutPacketIdAtSend > Id) ++Kept;
        }
    }
    // Shares did fill several packets of a connection and kept them.
    EXPECT_GT(Kept, 0);
}

} // namespace
} // namespace vorel::test

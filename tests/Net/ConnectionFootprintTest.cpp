// What one connection costs: its heap before it has channels, and the heap
// allocations of its steady send and receive paths.

#include "Net/AllocationCounter.h"
#include "TestKit/ConnectionTestHarness.h"

#include "Core/Log.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <tuple>
#include <memory>

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

TEST(ConnectionFootprint, HeapPerConnectionAfterInitIsUnder16KiB)
{
    FTestDriver Driver;
    Driver.bUseHandlerChain = true; // the default chain, as every client connection has it
    // Shared, process-wide state (pooled writers, handler tables) warms up once.
    {
        auto Warm = std::make_unique<FPipeConnection>();
        Warm->InitBase(Driver, EConnectionState::Open, 1024, 28);
        Warm->InitSendBuffer();
    }
    const FAllocationScope Scope;
    auto Connection = std::make_unique<FPipeConnection>();
    Connection->InitBase(Driver, EConnectionState::Open, 1024, 28);
    Connection->InitSendBuffer();
    const int64_t Bytes = Scope.LiveBytes();
    std::printf("heap per connection after InitBase and InitSendBuffer: %lld bytes (%lld allocations)\n",
                static_cast<long long>(Bytes), static_cast<long long>(Scope.Allocations()));
    EXPECT_LT(Bytes, 16 * 1024);
}

} // namespace
} // namespace vorel::test

namespace vorel::test
{
namespace
{

// A connection that keeps its last packet in a fixed buffer: the test's own
// side of the wire allocates nothing either.
class FStillConnection final : public UNetConnection
{
public:
    void LowLevelSend(std::span<const uint8_t> Data, int64_t CountBits, FOutPacketTraits&) override
    {
        LastBytes = static_cast<size_t>((CountBits + 7) / 8);
        std::memcpy(Last.data(), Data.data(), LastBytes);
        ++Packets;
    }

    std::array<uint8_t, 2048> Last{};
    size_t LastBytes = 0;
    int Packets = 0;
};

// Reads each whole bunch into a fixed buffer.
class FStillChannel final : public UChannel
{
public:
    FStillChannel()
    {
        ChType = ChTypeActor;
        ChName = FName(EName::Actor);
    }
    void ReceivedBunch(FInBunch& Bunch) override
    {
        const int64_t Bits = Bunch.GetBitsLeft();
        if (Bits > 0 && Bits <= static_cast<int64_t>(Payload.size()) * 8) Bunch.SerializeBits(Payload.data(), Bits);
        ++Received;
    }
    std::array<uint8_t, 1024> Payload{};
    int Received = 0;
};

class FStillDriver final : public FConnectionDriver
{
public:
    double MonotonicSeconds() const override { return 1000.0 + Time; }
    std::unique_ptr<UChannel> GetOrCreateChannelByName(FName Name) override
    {
        if (Name == FName(EName::Actor)) return std::make_unique<FStillChannel>();
        return FConnectionDriver::GetOrCreateChannelByName(Name);
    }
    FConnectionHandlerChain CreateConnectionHandlerChain(UNetConnection& Connection) override
    {
        if (bUseHandlerChain) return FConnectionDriver::CreateConnectionHandlerChain(Connection);
        FConnectionHandlerChain Chain;
        Chain.ReservedPacketBits = 154;
        return Chain;
    }
    bool bUseHandlerChain = false;
};

void DeliverStill(FStillConnection& From, FStillConnection& To)
{
    FReceivedPacketView View;
    View.Data = std::span<const uint8_t>(From.Last.data(), From.LastBytes);
    View.CountBytes = static_cast<int>(From.LastBytes);
    View.CountBits = View.CountBytes * 8;
    To.ReceivedRawPacket(View);
}

struct FStillPair
{
    FStillPair()
    {
        ClientDriver.ChannelDefinitionMap[FName(EName::Actor)].ClientOpen = true;
        for (auto [Connection, Driver, In, Out] :
             {std::tuple{&Server, &ServerDriver, 5000, 1000}, std::tuple{&Client, &ClientDriver, 1000, 5000}})
        {
            Connection->InitSequence(In, Out);
            Connection->InitBase(*Driver, EConnectionState::Open, 1024, 28);
            Connection->InitSendBuffer();
            Connection->RemoteAddr = FIpEndpoint::V4(127, 0, 0, 1, 7777);
            // Both sides may send at once: neither waits for the other's control bunch.
            Connection->InitInReliable = -1;
        }
        // The client takes bunches for new channels only once it has a control channel.
        Client.CreateChannelByName(FName(EName::Control), EChannelCreateFlags::OpenedLocally, 0);
        Channel = Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, 3);
    }

    // One bunch from the server, delivered; the client's acknowledgement, delivered.
    void RoundTrip(bool bReliable)
    {
        ServerDriver.Time += 0.01f;
        ClientDriver.Time += 0.01f;
        FOutBunch Bunch(*Channel, false);
        Bunch.bReliable = bReliable;
        const uint8_t Bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        Bunch.Serialize(Bytes, sizeof(Bytes));
        Channel->SendBunch(Bunch, false);
        Server.FlushNet();
        DeliverStill(Server, Client);
        Client.FlushNet();
        DeliverStill(Client, Server);
    }

    FStillDriver ServerDriver;
    FStillDriver ClientDriver;
    FStillConnection Server;
    FStillConnection Client;
    UChannel* Channel = nullptr;
};

void ExpectNoAllocationsPerPacket(bool bHandlerChain)
{
    // A line written while measuring would allocate in the capture and show.
    FLogCapture Capture;
    FStillPair Pair;
    Pair.ServerDriver.bUseHandlerChain = Pair.ClientDriver.bUseHandlerChain = bHandlerChain;
    for (const bool bReliable : {true, false})
    {
        SCOPED_TRACE(bReliable ? "reliable" : "unreliable");
        for (int Warm = 0; Warm < 300; ++Warm) Pair.RoundTrip(bReliable);
        auto* Received = static_cast<FStillChannel*>(Pair.Client.Channels.Get(3));
        ASSERT_NE(Received, nullptr);
        const int Before = Received->Received;
        constexpr int Packets = 1000;
        const FAllocationScope Scope;
        for (int Index = 0; Index < Packets; ++Index) Pair.RoundTrip(bReliable);
        const int64_t Allocations = Scope.Allocations();
        std::printf("%s send and receive%s: %lld allocations per %d packets\n", bReliable ? "reliable" : "unreliable",
                    bHandlerChain ? " through the default chain" : "", static_cast<long long>(Allocations), Packets);
        EXPECT_EQ(Allocations, 0);
        EXPECT_EQ(Received->Received - Before, Packets);
        EXPECT_EQ(Pair.Channel->NumOutRec, 0) << "every reliable bunch was acknowledged";
    }
}

TEST(ConnectionFootprint, SteadySendAndReceiveAllocateNothingPerPacket) { ExpectNoAllocationsPerPacket(false); }

TEST(ConnectionFootprint, SteadySendAndReceiveThroughTheDefaultChainAllocateNothingPerPacket)
{
    ExpectNoAllocationsPerPacket(true);
}

} // namespace
} // namespace vorel::test

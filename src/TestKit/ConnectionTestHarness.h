#pragma once

// Two connections back to back in memory: a server-side connection and a peer that
// plays the client, joined by a seeded lossy pipe. Deterministic: the pipe's seed and
// the drivers' clocks fix every run.

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/ErederIzuravi.h"
#include "Net/Channels/Channel.h"
#include "Net/Channels/Control/ControlChannel.h"
#include "Net/ConnectionDriver.h"
#include "Net/NetConnection.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vorel::test
{

// Loses, duplicates and reorders datagrams with fixed odds from a fixed seed.
class FLossyPipe
{
public:
    struct FOdds
    {
        uint32_t LossPercent;
        uint32_t DuplicatePercent;
        uint32_t ReorderPercent;
    };

    explicit FLossyPipe(uint32_t Seed = 1, FOdds InOdds = FOdds{0, 0, 0}) : Odds(InOdds), Random(Seed) {}

    void Push(std::span<const uint8_t> Datagram)
    {
        ++Sent;
        if (Roll() < Odds.LossPercent)
        {
            ++Lost;
            return;
        }
        const int Copies = Roll() < Odds.DuplicatePercent ? 2 : 1;
        for (int Copy = 0; Copy < Copies; ++Copy)
        {
            std::vector<uint8_t> Bytes(Datagram.begin(), Datagram.end());
            if (!InFlight.empty() && Roll() < Odds.ReorderPercent)
                InFlight.insert(InFlight.begin() + static_cast<long>(Random() % InFlight.size()), std::move(Bytes));
            else
                InFlight.push_back(std::move(Bytes));
        }
    }

    bool Empty() const { return InFlight.empty(); }
    std::vector<uint8_t> Pop()
    {
        std::vector<uint8_t> Bytes = std::move(InFlight.front());
        InFlight.pop_front();
        return Bytes;
    }
    void Clear() { InFlight.clear(); }

    uint32_t Sent = 0;
    uint32_t Lost = 0;
    FOdds Odds;

private:
    uint32_t Roll() { return static_cast<uint32_t>(Random() % 100); }

    std::mt19937 Random;
    std::deque<std::vector<uint8_t>> InFlight;
};

// A test channel that records the payload of every whole bunch it is handed.
class FRecordingChannel : public UChannel
{
public:
    FRecordingChannel()
    {
        ChType = ChTypeActor;
        ChName = FName(EName::Actor);
    }

    void ReceivedBunch(FInBunch& Bunch) override
    {
        std::vector<uint8_t> Bytes(static_cast<size_t>(Bunch.GetBytesLeft()));
        if (!Bytes.empty()) Bunch.SerializeBits(Bytes.data(), Bunch.GetBitsLeft());
        Received.push_back(std::move(Bytes));
    }

    std::vector<std::vector<uint8_t>> Received;
};

// A driver with its own clock and channel rules; no world, no handler chain unless asked.
class FTestDriver : public FConnectionDriver
{
public:
    double MonotonicSeconds() const override { return Clock; }

    std::unique_ptr<UChannel> GetOrCreateChannelByName(FName Name) override
    {
        if (Name == FName(EName::Actor))
        {
            if (MakeActorChannel) return MakeActorChannel();
            return std::make_unique<FRecordingChannel>();
        }
        return FConnectionDriver::GetOrCreateChannelByName(Name);
    }
    // Makes the actor channels instead of recorders (the server's real ones).
    std::function<std::unique_ptr<UChannel>()> MakeActorChannel;

    FConnectionHandlerChain CreateConnectionHandlerChain(UNetConnection& Connection) override
    {
        if (bUseHandlerChain) return FConnectionDriver::CreateConnectionHandlerChain(Connection);
        // Reserve what the default chain reserves, so that the packet limits are the real ones.
        FConnectionHandlerChain Chain;
        Chain.ReservedPacketBits = ReservedBits;
        return Chain;
    }

    bool ContainsClientConnection(const UNetConnection&) const override { return bInClientList; }

    void NotifyControlMessage(UNetConnection& Connection, uint8_t Type, FInBunch& Bunch) override
    {
        ControlMessages.push_back(Type);
        if (OnControlMessage) OnControlMessage(Connection, Type, Bunch);
    }

    bool NotifyAcceptingChannel(UChannel& Channel) override
    {
        ++AcceptQuestions;
        return bAcceptChannels && FConnectionDriver::NotifyAcceptingChannel(Channel);
    }

    const RErederIzuravi& WorldOptions() const override { return Options; }

    void Advance(float Seconds)
    {
        Time += Seconds;
        Clock += Seconds;
    }

    RErederIzuravi Options;
    double Clock = 1000.0;
    bool bUseHandlerChain = false;
    int32_t ReservedBits = 154;
    bool bInClientList = false;
    bool bAcceptChannels = true;
    int AcceptQuestions = 0;
    std::vector<uint8_t> ControlMessages;
    std::function<void(UNetConnection&, uint8_t, FInBunch&)> OnControlMessage;
};

// A connection whose packets go into a pipe (or are kept for inspection).
class FPipeConnection : public UNetConnection
{
public:
    void LowLevelSend(std::span<const uint8_t> Data, int64_t CountBits, FOutPacketTraits& Traits) override
    {
        LastTraits = Traits;
        SentBits.push_back(CountBits);
        const size_t Bytes = static_cast<size_t>((CountBits + 7) / 8);
        if (Out) Out->Push(Data.first(Bytes));
        Sent.emplace_back(Data.begin(), Data.begin() + static_cast<long>(Bytes));
    }

    FLossyPipe* Out = nullptr;
    std::vector<std::vector<uint8_t>> Sent;
    std::vector<int64_t> SentBits;
    FOutPacketTraits LastTraits;
};

inline void Deliver(FPipeConnection& To, std::vector<uint8_t> Bytes)
{
    FReceivedPacketView View;
    View.Data = std::span<const uint8_t>(Bytes.data(), Bytes.size());
    View.CountBytes = static_cast<int>(Bytes.size());
    View.CountBits = static_cast<int>(Bytes.size() * 8);
    To.ReceivedRawPacket(View);
}

// The channel index the connection tests open their actor channels on.
constexpr int32_t ActorIndex = 3;

// A server connection and a client peer, each with its own driver, joined by two pipes.
struct FConnectionPair
{
    static constexpr int32_t ServerSequence = 1000;
    static constexpr int32_t ClientSequence = 5000;

    FConnectionPair(uint32_t Seed = 1, FLossyPipe::FOdds Odds = FLossyPipe::FOdds{0, 0, 0})
        : ToClient(Seed, Odds), ToServer(Seed * 7919u + 13u, Odds)
    {
        Server.InitSequence(ClientSequence, ServerSequence);
        Server.InitBase(ServerDriver, EConnectionState::Open, 1024, 28);
        Server.InitSendBuffer();
        Server.ClientLoginState = LoginStateLoggingIn;
        Server.RemoteAddr = FIpEndpoint::V4(127, 0, 0, 1, 7777);
        Server.Out = &ToClient;

        // The client side accepts the server's actor channels.
        ClientDriver.ChannelDefinitionMap[FName(EName::Actor)].ClientOpen = true;
        Client.InitSequence(ServerSequence, ClientSequence);
        Client.InitBase(ClientDriver, EConnectionState::Open, 1024, 28);
        Client.InitSendBuffer();
        Client.RemoteAddr = FIpEndpoint::V4(127, 0, 0, 1, 7000);
        Client.Out = &ToServer;
        // The peer plays the client: it may send before it heard anything, and it
        // opens the control channel itself.
        Client.InitInReliable = -1;
        ClientControl = Client.CreateChannelByName(FName(EName::Control), EChannelCreateFlags::OpenedLocally, 0);
    }

    // The client opens its control channel with one reliable bunch carrying Payload.
    void OpenControl(std::span<const uint8_t> Payload = {})
    {
        FOutBunch Bunch(*ClientControl, false);
        Bunch.bReliable = true;
        if (!Payload.empty()) Bunch.Serialize(Payload.data(), static_cast<int64_t>(Payload.size()));
        ClientControl->SendBunch(Bunch, false);
        Client.FlushNet();
        Pump();
    }

    // Delivers everything in flight, both ways.
    void Pump()
    {
        while (!ToServer.Empty() || !ToClient.Empty())
        {
            while (!ToServer.Empty()) Deliver(Server, ToServer.Pop());
            while (!ToClient.Empty()) Deliver(Client, ToClient.Pop());
        }
    }

    // One step of time: both sides tick (flush, keep-alive, timeouts), then delivery.
    void Step(float Seconds = 0.05f)
    {
        ServerDriver.Advance(Seconds);
        ClientDriver.Advance(Seconds);
        Server.Tick(Seconds);
        Client.Tick(Seconds);
        Pump();
    }

    FTestDriver ServerDriver;
    FTestDriver ClientDriver;
    FLossyPipe ToClient;
    FLossyPipe ToServer;
    FPipeConnection Server;
    FPipeConnection Client;
    UChannel* ClientControl = nullptr;
};

} // namespace vorel::test

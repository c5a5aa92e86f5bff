#include "TestKit/ConnectionTestHarness.h"
#include "ChannelBenchRig.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Net/PacketSendBatch.h"
#include "Net/Packets/PacketHandler.h"
#include "Net/Packets/Zenth/ZenthNativeLibrary.h"
#include "World/Pawn.h"

#include "PacketCapture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace
{
using namespace vorel;

// A connection whose packets go nowhere: the cost measured is the channel and
// connection send path (bunch header, packet header, flush), not a transport.
class FNullConnection : public UNetConnection
{
public:
    void LowLevelSend(std::span<const uint8_t>, int64_t CountBits, FOutPacketTraits&) override { Bits += CountBits; }

    // Initialised as the driver does it, with an actor channel at index 3.
    UChannel* OpenForSending(test::FTestDriver& Driver)
    {
        InitSequence(5000, 1000);
        InitBase(Driver, EConnectionState::Open, 1024, 28);
        InitSendBuffer();
        InitInReliable = -1; // as if the client's control bunch had arrived
        return CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, 3);
    }

    int64_t Bits = 0;
};

// Unreliable 40-byte bunches on an actor channel, flushed every 8 bunches.
void BM_SendUnreliableBunches(benchmark::State& State)
{
    Log::SetSilenced(true);
    test::FTestDriver Driver;
    FNullConnection Connection;
    UChannel* Channel = Connection.OpenForSending(Driver);
    const uint8_t Payload[40] = {1, 2, 3};
    int64_t Count = 0;
    for (auto _ : State)
    {
        FOutBunch Bunch(*Channel, false);
        Bunch.Serialize(Payload, sizeof(Payload));
        benchmark::DoNotOptimize(Channel->SendBunch(Bunch, false));
        if (++Count % 8 == 0) Connection.FlushNet();
    }
    State.SetItemsProcessed(Count);
    State.counters["bits/bunch"] = static_cast<double>(Connection.Bits) / static_cast<double>(Count);
}
BENCHMARK(BM_SendUnreliableBunches);

// Reliable 100-byte bunches, each packet acknowledged right after it went out
// (the OutRec copy, its release and the channel record included).
void BM_SendReliableBunchesAcked(benchmark::State& State)
{
    Log::SetSilenced(true);
    test::FTestDriver Driver;
    FNullConnection Connection;
    UChannel* Channel = Connection.OpenForSending(Driver);
    const uint8_t Payload[100] = {7};
    int64_t Count = 0;
    for (auto _ : State)
    {
        FOutBunch Bunch(*Channel, false);
        Bunch.bReliable = true;
        Bunch.Serialize(Payload, sizeof(Payload));
        Channel->SendBunch(Bunch, false);
        if (++Count % 4 == 0)
        {
            Connection.FlushNet();
            Connection.AcknowledgeEverythingSent();
        }
    }
    State.SetItemsProcessed(Count);
}
BENCHMARK(BM_SendReliableBunchesAcked);

// Reliable 40-byte bunches, one per packet, on a channel that holds N of them
// unacknowledged: each packet's acknowledgement comes N packets after it went
// out, as a client's do while a burst of reliable calls (hit and shot cues)
// waits on the round trip. The send appends at the list's tail, so only the
// acknowledgement, which looks at every waiting bunch, grows with N.
void BM_SendReliableBunchesBehindUnacked(benchmark::State& State)
{
    Log::SetSilenced(true);
    test::FTestDriver Driver;
    FNullConnection Connection;
    UChannel* Channel = Connection.OpenForSending(Driver);
    const int32_t Lag = static_cast<int32_t>(State.range(0));
    const uint8_t Payload[40] = {5};
    int64_t Count = 0;
    for (auto _ : State)
    {
        FOutBunch Bunch(*Channel, false);
        Bunch.bReliable = true;
        Bunch.Serialize(Payload, sizeof(Payload));
        Channel->SendBunch(Bunch, false);
        Connection.FlushNet();
        while (Connection.LastNotifiedPacketId < Connection.OutPacketId - 1 - Lag)
            Connection.ReceivedAck(++Connection.LastNotifiedPacketId);
        ++Count;
    }
    State.SetItemsProcessed(Count);
    State.counters["unacked"] = static_cast<double>(Channel->NumOutRec);
}
BENCHMARK(BM_SendReliableBunchesBehindUnacked)->Arg(0)->Arg(32)->Arg(200);

// The steady state of a moving pawn's update on one connection: 64 pawn
// channels, every pawn moved and its channel's update sent each pass (the
// comparison, the property bunch, its send and the record of what it
// carried). The client acknowledges every sixth pass, as one some round
// trips away would, so each channel holds a few unacknowledged records.
// An item is one update sent.
struct FMovingPawnSends
{
    static constexpr int32_t Pawns = 64;

    FMovingPawnSends()
    {
        for (int32_t Index = 0; Index < Pawns; ++Index)
        {
            auto* Pawn = Rig.World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
            Pawn->SetActorLocation(FVector{float(Index) * 100.0f, 0.0f, 100.0f});
            Channels.push_back(Rig.Open(*Pawn));
            PawnList.push_back(Pawn);
        }
        Rig.Settle();
        for (int32_t Warm = 0; Warm < 32; ++Warm) Pass();
        Rig.Connection.Bits = 0;
    }

    // Kept out of line so that an instruction-count profile
    // (callgrind --toggle-collect) finds the measured passes.
    [[gnu::noinline, gnu::noclone]] int32_t Pass()
    {
        Rig.Driver.Time += 1.0f / 30.0f;
        int32_t Sent = 0;
        for (size_t Index = 0; Index < Channels.size(); ++Index)
        {
            APawn& Pawn = *PawnList[Index];
            Pawn.Location.X += 10.0f;
            ++Pawn.RemoteViewPitch;
            Pawn.GatherCurrentMovement(Rig.Driver.Time);
            Sent += Channels[Index]->ReplicateActorUpdate(true) ? 1 : 0;
        }
        Rig.Connection.FlushNet();
        if (++Passes % 6 == 0) Rig.Connection.AcknowledgeEverythingSent();
        return Sent;
    }

    bench::FChannelBenchRig Rig;
    std::vector<UActorChannel*> Channels;
    std::vector<APawn*> PawnList;
    int64_t Passes = 0;
};

void BM_SendMovingPawnUpdates(benchmark::State& State)
{
    FMovingPawnSends Sends;
    int64_t Sent = 0;
    for (auto _ : State) Sent += Sends.Pass();
    State.SetItemsProcessed(Sent);
    State.counters["bits/update"] =
        static_cast<double>(Sends.Rig.Connection.Bits) / static_cast<double>(std::max<int64_t>(Sent, 1));
}
BENCHMARK(BM_SendMovingPawnUpdates);

// The acknowledgements of a pass's packets on one connection with 300 actor
// channels, each opened, its opening acknowledged, and sent one small
// unreliable update per pass, as most channels of a match are: every packet's
// acknowledgement names the channels that wrote into it. Between the sends and
// the acknowledgements 4 MiB are swept through the caches, as the rest of a
// match tick does, so the channels are not in them. Only the acknowledgements
// are timed; an item is one channel record acknowledged.
void BM_AcknowledgeUpdatedChannels(benchmark::State& State)
{
    Log::SetSilenced(true);
    test::FTestDriver Driver;
    FNullConnection Connection;
    Connection.OpenForSending(Driver);
    std::vector<UChannel*> Channels;
    const uint8_t Payload[20] = {3};
    for (int Index = 0; Index < 300; ++Index)
    {
        UChannel* Channel =
            Connection.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1);
        FOutBunch Open(*Channel, false);
        Open.bReliable = true;
        Open.Serialize(Payload, sizeof(Payload));
        Channel->SendBunch(Open, false);
        Channels.push_back(Channel);
    }
    Connection.FlushNet();
    Connection.AcknowledgeEverythingSent();
    std::vector<uint8_t> OtherWork(size_t{4} << 20, 1);
    using FClock = std::chrono::steady_clock;
    int64_t Records = 0;
    for (auto _ : State)
    {
        for (UChannel* Channel : Channels)
        {
            FOutBunch Update(*Channel, false);
            Update.Serialize(Payload, sizeof(Payload));
            Channel->SendBunch(Update, false);
        }
        Connection.FlushNet();
        for (size_t I = 0; I < OtherWork.size(); I += 64) OtherWork[(I * 7919) % OtherWork.size()] += 1;
        benchmark::DoNotOptimize(OtherWork.data());
        const FClock::time_point Start = FClock::now();
        Connection.AcknowledgeEverythingSent();
        State.SetIterationTime(std::chrono::duration<double>(FClock::now() - Start).count());
        Records += static_cast<int64_t>(Channels.size());
    }
    State.SetItemsProcessed(Records);
    State.counters["open_acked"] =
        static_cast<double>(std::count_if(Channels.begin(), Channels.end(), [](const UChannel* C) { return C->OpenAcked; }));
}
// A fixed count: the sweep between two timed parts takes far longer than they do.
BENCHMARK(BM_AcknowledgeUpdatedChannels)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A connection with the default handler chain whose packets are coded by it
// (compression included) and then dropped.
class FChainedNullConnection : public UNetConnection
{
public:
    void LowLevelSend(std::span<const uint8_t> Data, int64_t CountBits, FOutPacketTraits& Traits) override
    {
        const ProcessedPacket Processed =
            Handler->Outgoing_Internal(Data, static_cast<int>(CountBits), Traits, false, FIpEndpoint{});
        Bits += Processed.CountBits;
    }

    int64_t Bits = 0;
};

// Eight packets of one connection as a replication pass fills them, each
// carrying one packet of the held-out benchmark match as its bunch: between
// two packets the channel walk sweeps State.range(1) MiB through the caches.
// Sent one by one (range(0) = 0), each is coded right after a sweep, on
// tables the sweep evicted; kept in a send batch (1), the eight are coded
// back to back when the batch closes. Only the filling, flushing and coding
// are timed, not the sweeps. An item is one packet.
void BM_SendPacketsBetweenSweeps(benchmark::State& State)
{
    Log::SetSilenced(true);
    test::FTestDriver Driver;
    Driver.bUseHandlerChain = true;
    FChainedNullConnection Connection;
    Connection.InitSequence(5000, 1000);
    Connection.InitBase(Driver, EConnectionState::Open, 1024, 28);
    Connection.InitSendBuffer();
    Connection.InitInReliable = -1;
    UChannel* Channel = Connection.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, 3);
    const std::vector<std::vector<uint8_t>> Match =
        PacketCapture::Read(ZenthNativeLibrary::ProgramFolder() / "TestFixtures" / "zenth" / "HeldOutMatch.zpk")
            .ServerToClient;
    if (Match.empty())
    {
        State.SkipWithError("no held-out match beside the program");
        return;
    }
    // A bunch at most this large fits a packet with its headers.
    const size_t MaxPayload = static_cast<size_t>(Connection.GetMaxSingleBunchSizeBits() / 8) - 16;
    const bool bBatched = State.range(0) != 0;
    std::vector<uint8_t> OtherWork(static_cast<size_t>(State.range(1)) << 20, 1);
    using FClock = std::chrono::steady_clock;
    size_t Next = 0;
    int64_t Packets = 0;
    for (auto _ : State)
    {
        FClock::duration Timed{};
        std::optional<FPacketSendBatch> Batch;
        if (bBatched) Batch.emplace();
        for (int Packet = 0; Packet < 8; ++Packet)
        {
            for (size_t I = 0; I < OtherWork.size(); I += 64) OtherWork[(I * 7919) % OtherWork.size()] += 1;
            benchmark::DoNotOptimize(OtherWork.data());
            const std::vector<uint8_t>& Payload = Match[Next++ % Match.size()];
            const FClock::time_point Start = FClock::now();
            FOutBunch Out(*Channel, false);
            Out.Serialize(Payload.data(), static_cast<int64_t>(std::min(Payload.size(), MaxPayload)));
            Channel->SendBunch(Out, false);
            Connection.FlushNet();
            Timed += FClock::now() - Start;
        }
        const FClock::time_point Start = FClock::now();
        Batch.reset();
        Timed += FClock::now() - Start;
        State.SetIterationTime(std::chrono::duration<double>(Timed).count());
        Packets += 8;
    }
    State.SetItemsProcessed(Packets);
    State.counters["bits/packet"] = static_cast<double>(Connection.Bits) / static_cast<double>(std::max<int64_t>(Packets, 1));
    State.SetLabel(bBatched ? "kept in a send batch" : "sent one by one");
}
BENCHMARK(BM_SendPacketsBetweenSweeps)->Args({0, 1})->Args({1, 1})->Args({0, 8})->Args({1, 8})->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

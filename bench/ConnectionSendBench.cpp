#include "../tests/Net/ConnectionTestHarness.h"

#include "Core/Log.h"

#include <benchmark/benchmark.h>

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
} // namespace

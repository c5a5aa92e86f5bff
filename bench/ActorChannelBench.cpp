#include "../tests/Net/ConnectionTestHarness.h"
#include "../tests/World/WorldTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "World/Pawn.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace vorel;

// A connection whose packets go nowhere: what is measured is the channels'
// update pass and the sends it makes, not a transport.
class FActorBenchConnection : public UNetConnection
{
public:
    void LowLevelSend(std::span<const uint8_t>, int64_t CountBits, FOutPacketTraits&) override { Bits += CountBits; }
    int64_t Bits = 0;
};

// A 100-player world seen by 100 connections: every connection holds an
// open, acknowledged channel for every pawn (10,000 channels).
struct FActorBenchMatch
{
    static constexpr int32_t Players = 100;

    FActorBenchMatch()
    {
        Log::SetSilenced(true);
        Driver.MakeActorChannel = [] { return std::make_unique<UActorChannel>(); };
        World = test::MakeWorldForTest();
        for (int32_t Index = 0; Index < Players; ++Index)
        {
            auto* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
            Pawn->SetActorLocation(FVector{float(Index % 10) * 3000.0f, float(Index / 10) * 3000.0f, 100.0f});
            Pawns.push_back(Pawn);
        }
        for (int32_t Index = 0; Index < Players; ++Index)
        {
            auto Connection = std::make_unique<FActorBenchConnection>();
            Connection->InitSequence(5000, 1000);
            Connection->InitBase(Driver, EConnectionState::Open, 1024, 28);
            Connection->InitSendBuffer();
            Connection->InitInReliable = -1;
            Connection->ViewLocation = Pawns[size_t(Index)]->Location;
            for (APawn* Pawn : Pawns)
            {
                auto* Channel = static_cast<UActorChannel*>(
                    Connection->CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1));
                Channel->SetChannelActor(*Pawn);
                Channel->ReplicateActor();
                Channel->OpenAcked = true;
                Channels.push_back(Channel);
            }
            Connection->FlushNet();
            Connection->AcknowledgeEverythingSent();
            Connections.push_back(std::move(Connection));
        }
        // The first comparison of a channel binds its shadow to the layout;
        // the passes measured are the steady state after it.
        Pass();
    }
    ~FActorBenchMatch()
    {
        for (auto& Connection : Connections) Connection->CleanUp();
        Log::SetSilenced(false);
    }

    // One replication pass at 30 Hz: every channel of every connection, then
    // each connection's packets go out and are acknowledged.
    int32_t Pass(bool bAdvance = true)
    {
        if (bAdvance) Driver.Time += 1.0f / 30.0f;
        int32_t Sent = 0;
        for (UActorChannel* Channel : Channels) Sent += Channel->ReplicateActorUpdate(false) ? 1 : 0;
        for (auto& Connection : Connections)
        {
            Connection->FlushNet();
            Connection->AcknowledgeEverythingSent();
        }
        return Sent;
    }

    test::FTestDriver Driver;
    std::unique_ptr<UWorld> World;
    std::vector<APawn*> Pawns;
    std::vector<std::unique_ptr<FActorBenchConnection>> Connections;
    std::vector<UActorChannel*> Channels;
};

// Opening: one connection opens a channel for each of the 100 pawns (the
// opening bunch, the property sets, the seeded shadow), then is cleaned up
// outside the measurement. What a match pays for every actor that becomes
// relevant to a player.
void BM_ActorChannelOpenPawnChannels(benchmark::State& State)
{
    Log::SetSilenced(true);
    test::FTestDriver Driver;
    Driver.MakeActorChannel = [] { return std::make_unique<UActorChannel>(); };
    std::unique_ptr<UWorld> World = test::MakeWorldForTest();
    std::vector<APawn*> Pawns;
    for (int32_t Index = 0; Index < FActorBenchMatch::Players; ++Index)
    {
        auto* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        Pawn->SetActorLocation(FVector{float(Index % 10) * 3000.0f, float(Index / 10) * 3000.0f, 100.0f});
        Pawns.push_back(Pawn);
    }
    int64_t Opened = 0;
    for (auto _ : State)
    {
        State.PauseTiming();
        auto Connection = std::make_unique<FActorBenchConnection>();
        Connection->InitSequence(5000, 1000);
        Connection->InitBase(Driver, EConnectionState::Open, 1024, 28);
        Connection->InitSendBuffer();
        Connection->InitInReliable = -1;
        State.ResumeTiming();
        for (APawn* Pawn : Pawns)
        {
            auto* Channel = static_cast<UActorChannel*>(
                Connection->CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1));
            Channel->SetChannelActor(*Pawn);
            Opened += Channel->ReplicateActor() ? 1 : 0;
        }
        State.PauseTiming();
        Connection->FlushNet();
        Connection->CleanUp();
        Connection.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(Opened);
    Log::SetSilenced(false);
}
BENCHMARK(BM_ActorChannelOpenPawnChannels)->Unit(benchmark::kMicrosecond);

void BM_ActorChannelUpdatePassAllMoving(benchmark::State& State)
{
    FActorBenchMatch Match;
    int64_t Sent = 0;
    int64_t Passes = 0;
    for (auto _ : State)
    {
        State.PauseTiming();
        for (APawn* Pawn : Match.Pawns)
        {
            Pawn->Location.X += 10.0f;
            ++Pawn->RemoteViewPitch;
            Pawn->GatherCurrentMovement(Match.Driver.Time);
        }
        State.ResumeTiming();
        Sent += Match.Pass();
        ++Passes;
    }
    State.SetItemsProcessed(Passes * int64_t(Match.Channels.size()));
    State.counters["bunches/pass"] = double(Sent) / double(Passes);
}
BENCHMARK(BM_ActorChannelUpdatePassAllMoving)->Unit(benchmark::kMillisecond);

void BM_ActorChannelUpdatePassAllIdle(benchmark::State& State)
{
    FActorBenchMatch Match;
    int64_t Sent = 0;
    int64_t Passes = 0;
    for (auto _ : State)
    {
        Sent += Match.Pass();
        ++Passes;
    }
    State.SetItemsProcessed(Passes * int64_t(Match.Channels.size()));
    State.counters["bunches/pass"] = double(Sent) / double(Passes);
}
BENCHMARK(BM_ActorChannelUpdatePassAllIdle)->Unit(benchmark::kMillisecond);

// Nothing due: the gate alone, which must cost a few field reads per channel.
void BM_ActorChannelUpdatePassNothingDue(benchmark::State& State)
{
    FActorBenchMatch Match;
    int64_t Sent = 0;
    int64_t Passes = 0;
    for (auto _ : State)
    {
        Sent += Match.Pass(false);
        ++Passes;
    }
    State.SetItemsProcessed(Passes * int64_t(Match.Channels.size()));
    State.counters["bunches/pass"] = double(Sent) / double(Passes);
}
BENCHMARK(BM_ActorChannelUpdatePassNothingDue)->Unit(benchmark::kMicrosecond);
} // namespace

#pragma once

// One server connection without a socket (its packets' bits counted), a
// world to spawn actors in, and the server's actor channels opened on the
// connection and taken as acknowledged: a pass over many channels as a
// replication pass runs it, with nothing to read it.

#include "TestKit/ConnectionTestHarness.h"
#include "TestKit/WorldTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/Log.h"
#include "Net/NetConnection.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace vorel::bench
{

class FChannelBenchConnection : public UNetConnection
{
public:
    void LowLevelSend(std::span<const uint8_t>, int64_t CountBits, FOutPacketTraits&) override { Bits += CountBits; }
    int64_t Bits = 0;
};

// Makes Connection an open connection of Driver.
inline void InitOpenConnection(UNetConnection& Connection, FConnectionDriver& Driver)
{
    Connection.InitSequence(5000, 1000);
    Connection.InitBase(Driver, EConnectionState::Open, 1024, 28);
    Connection.InitSendBuffer();
    Connection.InitInReliable = -1;
}

// A channel of Connection for Actor whose opening bunch went out and counts
// as acknowledged.
inline UActorChannel* OpenAckedChannel(UNetConnection& Connection, AActor& Actor)
{
    auto* Channel = static_cast<UActorChannel*>(
        Connection.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1));
    Channel->SetChannelActor(Actor);
    Channel->ReplicateActor();
    Channel->OpenAcked = true;
    return Channel;
}

class FChannelBenchRig
{
public:
    explicit FChannelBenchRig(std::initializer_list<FSettingPair> Settings = {})
    {
        Log::SetSilenced(true);
        Driver.MakeActorChannel = [] { return std::make_unique<UActorChannel>(); };
        World = test::MakeWorldForTest(Settings);
        InitOpenConnection(Connection, Driver);
    }
    ~FChannelBenchRig()
    {
        // Channels go before the actors they point at.
        Connection.CleanUp();
        Log::SetSilenced(false);
    }
    FChannelBenchRig(const FChannelBenchRig&) = delete;
    FChannelBenchRig& operator=(const FChannelBenchRig&) = delete;

    // A channel of the actor, opened and its open acknowledged.
    UActorChannel* Open(AActor& Actor) { return OpenAckedChannel(Connection, Actor); }

    // Sends what the pass wrote and takes all of it as acknowledged.
    void Settle()
    {
        Connection.FlushNet();
        Connection.AcknowledgeEverythingSent();
    }

    test::FTestDriver Driver;
    std::unique_ptr<UWorld> World;
    FChannelBenchConnection Connection;
};

// Times Match.Pass() once an iteration, each of the match's channels an
// item. With Change, Change(Passes so far) first alters the match, untimed.
template <typename FMatch, typename FChange>
void TimePasses(benchmark::State& State, FMatch& Match, FChange&& Change)
{
    int64_t Passes = 0;
    for (auto _ : State)
    {
        State.PauseTiming();
        Change(Passes);
        State.ResumeTiming();
        benchmark::DoNotOptimize(Match.Pass());
        ++Passes;
    }
    State.SetItemsProcessed(Passes * int64_t(Match.Channels.size()));
}

template <typename FMatch>
void TimePasses(benchmark::State& State, FMatch& Match)
{
    int64_t Passes = 0;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Match.Pass());
        ++Passes;
    }
    State.SetItemsProcessed(Passes * int64_t(Match.Channels.size()));
}

} // namespace vorel::bench

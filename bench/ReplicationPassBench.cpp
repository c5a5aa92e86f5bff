// One replication pass over the 100 connections of a 100-player world: on
// the tick thread alone, and over the replication workers with 2 to 8
// participants (as many as the machine's cores allow: the pool takes at most
// half of them). Every pawn moves a little before each pass, so each
// connection has changes to compare and send; packets are acknowledged at
// once, as the match benchmark does.

#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "GameModes/GameModeBase.h"
#include "Net/IpConnection.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/Pass/ReplicationWorkers.h"
#include "World/MatchWorld.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace vorel;

// CPU time of every thread of the process.
double PassBenchProcessCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

// A connection without a socket that only counts what it would send.
class UPassBenchConnection final : public UIpConnection
{
public:
    void LowLevelSend(std::span<const uint8_t>, int64_t CountBits, FOutPacketTraits&) override { Bits += CountBits; }
    int64_t Bits = 0;
};

struct FPassBenchWorld
{
    explicit FPassBenchWorld(RErederIzuravi Settings, int Players)
    {
        Log::SetSilenced(true);
        FUrl Url;
        Url.Host = "127.0.0.1";
        Url.Port = 0;
        World = MakeMatchWorld(std::move(Settings), Url, true);
        for (int Index = 0; Index < Players; ++Index)
        {
            auto Owned = std::make_unique<UPassBenchConnection>();
            Owned->InitSequence(100, 200);
            Owned->InitBase(*World->NetDriver, nullptr, World->URL, EConnectionState::Open, 1024, 28);
            Owned->RemoteAddr = FIpEndpoint::V4(10, 1, static_cast<uint8_t>(Index >> 8), static_cast<uint8_t>(Index),
                                                40000);
            // No handshake runs: the chain would never be ready to send.
            Owned->Handler.reset();
            Owned->StatelessConnectComponent = nullptr;
            Owned->InitSendBuffer();
            Owned->InReliable[0] = Owned->InitInReliable + 1;
            Owned->ClientLoginState = LoginStateLoggingIn;
            auto& Connection =
                static_cast<UPassBenchConnection&>(*World->NetDriver->AddClientConnection(std::move(Owned)));
            Connections.push_back(&Connection);
            const FUniqueNetIdRepl Id(FName("QUAR"), fmt::format("{:08x}000000000000000000000000", Index));
            APlayerController* Controller =
                World->LoginSyntheticPlayer(Connection, Id, fmt::format("?Name=Bench{}", Index));
            if (Controller == nullptr) continue;
            Controller->bClientPawnLoaded = true;
            Controller->AcknowledgedPawn = Controller->Pawn;
        }
        // Every channel open before measuring: the scans drain at their budget.
        for (int Tick = 0; Tick < 200; ++Tick) Step();
    }

    ~FPassBenchWorld()
    {
        World->DisposeAsync().get();
        Log::SetSilenced(false);
    }

    void MovePawns()
    {
        ++Frame;
        for (size_t Index = 0; Index < Connections.size(); ++Index)
        {
            APlayerController* Controller = Connections[Index]->PlayerController.Get();
            APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
            if (Pawn == nullptr) continue;
            const float Angle = 0.02f * static_cast<float>(Frame + static_cast<int64_t>(Index) * 5);
            Pawn->SetActorLocation(FVector{800.0f * std::cos(Angle) + 40.0f * static_cast<float>(Index),
                                           800.0f * std::sin(Angle), 3900.0f});
            Pawn->Rotation.Yaw = static_cast<float>((Frame + static_cast<int64_t>(Index)) % 360);
        }
    }

    void Step()
    {
        MovePawns();
        World->Tick(1.0f / 30.0f);
        for (UPassBenchConnection* Connection : Connections) Connection->AcknowledgeEverythingSent();
    }

    std::unique_ptr<UWorld> World;
    std::vector<UPassBenchConnection*> Connections;
    int64_t Frame = 0;
};

// Arg 0: the tick thread alone. Arg N: REP_PARALLEL_THREADS = N participants
// (clamped by the driver to half the cores).
void BM_ReplicationPass100Connections(benchmark::State& State)
{
    const int64_t Participants = State.range(0);
    RErederIzuravi Settings =
        Participants == 0
            ? RErederIzuravi{{"REP_PARALLEL", "0"}}
            : RErederIzuravi{{"REP_PARALLEL_MIN", "2"}, {"REP_PARALLEL_THREADS", std::to_string(Participants)}};
    FPassBenchWorld Bench(std::move(Settings), 100);
    UIpNetDriver& Driver = *Bench.World->NetDriver;
    int64_t Bits = 0;
    double CpuSeconds = 0.0;
    for (auto _ : State)
    {
        State.PauseTiming();
        // A tick's worth of time and movement, as the world tick brings them.
        Bench.MovePawns();
        Bench.World->TimeSeconds += 1.0f / 30.0f;
        Driver.TickDispatch(1.0f / 30.0f);
        for (UPassBenchConnection* Connection : Bench.Connections)
        {
            Connection->AcknowledgeEverythingSent();
            Bits -= Connection->Bits;
        }
        State.ResumeTiming();
        const double CpuBefore = PassBenchProcessCpuSeconds();
        benchmark::DoNotOptimize(Driver.ServerReplicateActors());
        CpuSeconds += PassBenchProcessCpuSeconds() - CpuBefore;
        State.PauseTiming();
        // What the pass queued leaves with the connections' ticks, outside the measurement.
        for (UNetConnection* Connection : Driver.GetClientConnections()) Connection->FlushNet();
        for (UPassBenchConnection* Connection : Bench.Connections) Bits += Connection->Bits;
        State.ResumeTiming();
    }
    const FReplicationWorkers* Workers = Driver.GetReplicationWorkers();
    State.counters["threads"] = Workers != nullptr ? Workers->NumThreads() + 1 : 1;
    State.counters["bits_per_pass"] = benchmark::Counter(static_cast<double>(Bits) / static_cast<double>(State.iterations()));
    State.counters["updated_last_pass"] = Driver.GetLastPassStats().ChannelsUpdated;
    // What every participant spent together: flat as participants are added
    // when the work splits cleanly, growing when they get in each other's way.
    State.counters["cpu_ms_all_threads"] =
        benchmark::Counter(CpuSeconds * 1000.0 / static_cast<double>(State.iterations()));
}
BENCHMARK(BM_ReplicationPass100Connections)->Arg(0)->Arg(2)->Arg(3)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

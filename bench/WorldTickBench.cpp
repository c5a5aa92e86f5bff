#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/Url.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/SafeZoneSystem.h"
#include "Net/IpConnection.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/MatchWorld.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>

namespace
{

using namespace vorel;

// A connection without a socket, as the benchmark's synthetic players use.
class UMatchBenchConnection final : public UIpConnection
{
public:
    void LowLevelSend(std::span<const uint8_t>, int64_t, FOutPacketTraits&) override {}
};

std::unique_ptr<UWorld> MakeMatchBenchWorld(RErederIzuravi::FMap Settings, bool bListen)
{
    FUrl Url;
    Url.Host = "127.0.0.1";
    Url.Port = 0;
    return MakeMatchWorld(RErederIzuravi(std::move(Settings)), Url, bListen);
}

// 100 players in warmup, logged in straight through the game mode: no
// driver, so this is the cost of the tick's own list and whatever the
// features do for a world of players.
void BM_MatchTickWarmupNoDriver(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = MakeMatchBenchWorld({{"WARMUP_SECONDS", "100000"}}, false);
    for (int Index = 0; Index < 100; ++Index)
    {
        std::string Error;
        APlayerController* Controller =
            World->GameMode->Login(fmt::format("?Name=Bench{}", Index), FUniqueNetIdRepl{}, Error);
        if (Controller != nullptr) World->GameMode->PostLogin(*Controller);
    }
    World->Tick(1.0f / 30.0f);
    for (auto _ : State) World->Tick(1.0f / 30.0f);
    World->DisposeAsync().get();
}
BENCHMARK(BM_MatchTickWarmupNoDriver)->Unit(benchmark::kMicrosecond);

// The same world on synthetic connections with replication off: the
// per-player systems (storm flags and damage, meteor zone, jump report)
// walk the connections. Arg 1 arms the storm with everyone outside.
void BM_MatchTickSyntheticPlayers(benchmark::State& State)
{
    Log::SetSilenced(true);
    RErederIzuravi::FMap Settings{{"WARMUP_SECONDS", "100000"},  {"NET_CONNECTION_TIMEOUT", "0"},
                                  {"NET_INITIAL_CONNECT_TIMEOUT", "0"}, {"REP_TICK", "0"},
                                  {"SAFEZONE_ENABLED", "1"},       {"SAFEZONE_SEED", "1"},
                                  {"SAFEZONE_START_RADIUS", "10"}, {"JUMP_DIAGNOSTICS", "0"}};
    auto World = MakeMatchBenchWorld(std::move(Settings), true);
    for (uint32_t Index = 0; Index < 100; ++Index)
    {
        auto Connection = std::make_unique<UMatchBenchConnection>();
        Connection->InitSequence(100, 200);
        Connection->InitBase(*World->NetDriver, nullptr, World->URL, EConnectionState::Open, 1024, 28);
        Connection->RemoteAddr = FIpEndpoint::V4(10, 2, static_cast<uint8_t>(Index >> 8), static_cast<uint8_t>(Index), 42000);
        Connection->InitSendBuffer();
        Connection->ClientLoginState = LoginStateLoggingIn;
        UNetConnection& Added = *World->NetDriver->AddClientConnection(std::move(Connection));
        const FUniqueNetIdRepl Id(FName("QUAR"), fmt::format("{:08x}000000000000000000000000", Index + 1));
        World->LoginSyntheticPlayer(Added, Id, fmt::format("?Name=Bench{}", Index));
    }
    // Everyone stands outside a 10-unit circle; once their health is gone
    // the once-a-second damage pass still walks all 100 connections.
    if (State.range(0) == 1) World->GameMode->GameState->GamePhase = 4;
    World->Tick(1.0f / 30.0f);
    for (auto _ : State) World->Tick(1.0f / 30.0f);
    World->DisposeAsync().get();
}
BENCHMARK(BM_MatchTickSyntheticPlayers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Drawing the ten circles of a storm plan.
void BM_SafeZonePlan(benchmark::State& State)
{
    Log::SetSilenced(true);
    int32_t Seed = 0;
    for (auto _ : State)
    {
        ZorvSafeZoneSystem::FSafeZoneState Storm;
        Storm.Rng.emplace(++Seed);
        FVector Centre = ZorvSafeZoneSystem::DefaultCentre;
        float Radius = 185000.0f;
        for (int32_t Index = 1; Index < ZorvSafeZoneSystem::PhaseCount; ++Index)
        {
            const ZorvSafeZoneSystem::FCircle Circle = ZorvSafeZoneSystem::PickNext(Storm, Centre, Index, Radius);
            Centre = Circle.Centre;
            Radius = Circle.Radius;
        }
        benchmark::DoNotOptimize(Centre);
    }
}
BENCHMARK(BM_SafeZonePlan);

} // namespace

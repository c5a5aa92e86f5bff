#include "Core/ErederIzuravi.h"
#include "Core/NetDebugLog.h"
#include "Core/TickWatchdog.h"
#include "Net/NetSettings.h"
#include "World/WorldSettings.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace vorel
{
namespace
{

// World settings are read at each use by many feature ticks: a lookup with a
// parse must stay cheap, and must not allocate.
RErederIzuravi MakeSettings()
{
    RErederIzuravi::FMap Map;
    for (int I = 0; I < 300; ++I) Map.emplace("SETTING_KEY_" + std::to_string(I), std::to_string(I));
    Map.emplace("NET_CONNECTION_TIMEOUT", "30");
    Map.emplace("REP_TICK", "1");
    return RErederIzuravi(std::move(Map));
}

void BM_SettingsFloat(benchmark::State& State)
{
    const RErederIzuravi Settings = MakeSettings();
    for (auto _ : State) benchmark::DoNotOptimize(Settings.Float("NET_CONNECTION_TIMEOUT", 30.0f));
}
BENCHMARK(BM_SettingsFloat);

void BM_SettingsFlagAbsent(benchmark::State& State)
{
    const RErederIzuravi Settings = MakeSettings();
    for (auto _ : State) benchmark::DoNotOptimize(Settings.IsOnUnlessZero("NET_CULL"));
}
BENCHMARK(BM_SettingsFlagAbsent);

// The same two reads through their declarations, from the resolved table.
void BM_SettingsDeclaredFloat(benchmark::State& State)
{
    const RErederIzuravi Settings = MakeSettings();
    for (auto _ : State) benchmark::DoNotOptimize(Settings[NetSettings::ConnectionTimeout]);
}
BENCHMARK(BM_SettingsDeclaredFloat);

void BM_SettingsDeclaredFlagAbsent(benchmark::State& State)
{
    const RErederIzuravi Settings = MakeSettings();
    for (auto _ : State) benchmark::DoNotOptimize(Settings[WorldSettings::NetCull]);
}
BENCHMARK(BM_SettingsDeclaredFlagAbsent);

// What replacing a world's settings costs: the copy, then resolving every
// declared key once at the first read.
void BM_SettingsResolveTable(benchmark::State& State)
{
    const RErederIzuravi Settings = MakeSettings();
    for (auto _ : State)
    {
        const RErederIzuravi Fresh = Settings.With({});
        benchmark::DoNotOptimize(Fresh[WorldSettings::NetCull]);
    }
}
BENCHMARK(BM_SettingsResolveTable);

// One quiet world tick's worth of watchdog work: Begin, 17 marks, End.
void BM_WatchdogQuietTick(benchmark::State& State)
{
    static constexpr std::array<const char*, 17> Labels = {
        "BuildingStructuralSupport", "ZorvDamage",         "ZorvPickupFlight",       "ZorvWelcomeMessage",
        "ZorvPickupToss",            "ZorvEmote",          "ZorvSafeZone",           "ZorvFloorLoot",
        "ZorvVehicleSpawns",         "ZorvSupplyLlamas",   "ZorvWarmupThrowables",   "JumpDiagnostics",
        "TerrainGroundTruth",        "DebugRamp",          "TickPhases",             "NetDriver.TickDispatch",
        "NetDriver.TickFlush"};
    FTickWatchdog Watchdog(FTickWatchdogSettings{true, 1.0e9f});
    for (auto _ : State)
    {
        Watchdog.Begin();
        for (const char* Label : Labels) Watchdog.Mark(Label);
        Watchdog.End();
    }
}
BENCHMARK(BM_WatchdogQuietTick);

void BM_NetDebugLogWriteOff(benchmark::State& State)
{
    NetDebugLog::SetVerboseEnabled(false);
    for (auto _ : State) NetDebugLog::Write("Recv 42 127.0.0.1:7777, 00-01-02");
}
BENCHMARK(BM_NetDebugLogWriteOff);

} // namespace
} // namespace vorel

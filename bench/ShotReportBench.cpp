// One ServerAbilityRPCBatch of a shotgun's eight pellets on a nearby player,
// received on the shooter's player-state channel of a benchmark match of 100
// players (and of two, where the cues go to one other connection only): reception, the batch's reading and the shot path (damage, ammunition
// and cues). With the log silenced, and with it going to a sink, so that the
// shot's lines are written.
//
// The victim's health and the shooter's magazine are refilled untimed every
// few reports, what was sent acknowledged, and every 32 reports the world
// ticked. Nearly all of a report is its two reliable multicasts (the hit cue
// and the shot cue), each a bunch on every one of the 99 connections that
// has the shooter's pawn.

#include "Abilities/GameplayAbilityTargetData.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "BenchMatchRig.h"

#include "Benchmark/BenchMatch.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ShotChecks.h"
#include "Net/Channels/Bunch.h"
#include "Net/ClassNetCache.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"
#include "TestKit/ClientRpcEncoder.h"
#include "World/MatchWorld.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
using namespace vorel;

struct FShotReportBench
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;
    APawn* ShooterPawn = nullptr;
    APlayerState* ShooterState = nullptr;
    APlayerState* VictimState = nullptr;
    AZorvWeapon* Weapon = nullptr;
    UActorChannel* StateChannel = nullptr;
    UNetConnection* Connection = nullptr;
    std::vector<uint8_t> Bytes;
    int64_t Bits = 0;

    explicit FShotReportBench(int32_t Count)
    {
        Log::SetSilenced(true);
        Players = bench::StartBenchMatch(*World, Count);
        if (Players.size() < 2) throw std::runtime_error("the match has fewer than two players");

        APlayerController* Shooter = Players[0]->Controller.Get();
        APlayerController* Victim = Players[1]->Controller.Get();
        ShooterPawn = Shooter != nullptr ? Shooter->Pawn.Get() : nullptr;
        APawn* VictimPawn = Victim != nullptr ? Victim->Pawn.Get() : nullptr;
        ShooterState = Shooter != nullptr ? Shooter->PlayerState.Get() : nullptr;
        VictimState = Victim != nullptr ? Victim->PlayerState.Get() : nullptr;
        if (ShooterPawn == nullptr || VictimPawn == nullptr || ShooterState == nullptr || VictimState == nullptr ||
            ShooterState->AbilitySystemComponent == nullptr || VictimState->HealthSet == nullptr)
            throw std::runtime_error("the first two players have no pawn, state or component");
        const FVector& From = ShooterPawn->Location;
        // The shot is one the server believes: the victim 300 units off, on
        // a side where the island's ground does not stand between them.
        bool bInSight = false;
        for (const FVector Side : {FVector{300, 0, 0}, FVector{-300, 0, 0}, FVector{0, 300, 0}, FVector{0, -300, 0},
                                   FVector{0, 0, 300}})
        {
            VictimPawn->SetActorLocation(FVector{From.X + Side.X, From.Y + Side.Y, From.Z + Side.Z});
            if ((bInSight = ZorvShotChecks::IsLineClear(*World, From, VictimPawn->Location))) break;
        }
        if (!bInSight) throw std::runtime_error("the map stands between the shooter and the victim on every side");

        FZorvItemEntry Shotgun;
        Shotgun.ItemDefinition =
            UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/WID_Shotgun_Pump_T02.WID_Shotgun_Pump_T02");
        Shotgun.LoadedAmmo = 5;
        ShooterPawn->EquipInventoryItem(Shotgun);
        Weapon = ShooterPawn->CurrentWeapon.Get();
        if (Weapon == nullptr || Weapon->PrimaryAbilitySpecHandle == -1) throw std::runtime_error("no shotgun fire grant");

        // The two stand still (only the others move) while the channels open.
        for (int32_t Tick = 0; Tick < 60; ++Tick) this->Tick();
        Connection = Players[0]->Connection;
        const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(ShooterState));
        if (Found == Connection->ActorChannels.end()) throw std::runtime_error("the shooter's state has no channel");
        StateChannel = static_cast<UActorChannel*>(Found->second);
        const FNetworkGUID AscGuid = World->NetDriver->GuidCache.GetNetGUID(ShooterState->AbilitySystemComponent);
        const FNetworkGUID VictimGuid = World->NetDriver->GuidCache.GetNetGUID(VictimPawn);
        if (!AscGuid.IsValid() || !VictimGuid.IsValid()) throw std::runtime_error("the component or victim has no id");

        const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
        test::FClientBits AscRef;
        AscRef.ObjectId(AscGuid.Value);
        test::FClientField Batch{uint32_t(Asc.GetFromName("ServerAbilityRPCBatch")->FieldNetIndex), {}, {}};
        Batch.Params.Bit(true).I32(Weapon->PrimaryAbilitySpecHandle);
        Batch.Params.Bit(true).Bit(false).Bit(false).U16(8);
        Batch.Params.U8(0).U8(8);
        for (int Pellet = 0; Pellet < 8; ++Pellet)
        {
            Batch.Params.ObjectPath("/Script/GameplayAbilities.GameplayAbilityTargetData_SingleTargetHit");
            const FVector& At = VictimPawn->Location;
            Batch.Params.HitResult(FVector{At.X + float(Pellet), At.Y, At.Z}, ShooterPawn->Location, VictimGuid.Value);
        }
        Batch.Params.Bit(true).Bit(false);
        test::FClientBits Block;
        test::AppendBlock(Block, {&Batch}, uint32_t(Asc.GetMaxIndex()), &AscRef);
        Bytes = Block.Bytes();
        Bits = Block.Num();
        Refill();
    }
    ~FShotReportBench()
    {
        World->DisposeAsync().get();
        Log::SetSink(nullptr);
        Log::SetSilenced(false);
    }

    void Tick()
    {
        const float Delta = BenchMatchDefaultTickSeconds;
        for (size_t Index = 2; Index < Players.size(); ++Index) Players[Index]->Move(*World, Delta);
        World->Tick(Delta);
        for (const auto& Player : Players) Player->AcknowledgeEverythingSent();
    }

    void Refill()
    {
        VictimState->HealthSet->Health = 100000.0f;
        VictimState->HealthSet->MaxHealth = 100000.0f;
        VictimState->HealthSet->Shield = 100.0f;
        VictimState->HealthSet->MaxShield = 100.0f;
        Weapon->AmmoCount = 5;
        // A report as often as the shotgun fires.
        Weapon->ShotReportCreditTime = -std::numeric_limits<float>::infinity();
    }

    void Report()
    {
        FInBunch Bunch(*Connection, Bytes.data(), Bits);
        StateChannel->ReceivedBunch(Bunch);
    }
};

void TimeReports(benchmark::State& State, FShotReportBench& Bench)
{
    const float HealthBefore = Bench.VictimState->HealthSet->Health + Bench.VictimState->HealthSet->Shield;
    Bench.Report();
    const float Taken = HealthBefore - (Bench.VictimState->HealthSet->Health + Bench.VictimState->HealthSet->Shield);
    if (Taken <= 0.0f)
    {
        State.SkipWithError("the report did no damage");
        return;
    }
    int64_t Reports = 0;
    for (auto _ : State)
    {
        // Every four reports (four of the five shells) the state is
        // refilled and what was sent acknowledged, as a client's packets
        // arriving within a tick would (reliable cues wait on their
        // channels until then); every 32 the world ticks.
        if ((Reports & 3) == 0)
        {
            State.PauseTiming();
            if ((Reports & 31) == 0)
                Bench.Tick();
            else
                for (const auto& Player : Bench.Players) Player->AcknowledgeEverythingSent();
            Bench.Refill();
            State.ResumeTiming();
        }
        Bench.Report();
        ++Reports;
    }
    State.counters["damage_per_report"] = Taken;
}

void BM_ShotReportEightPelletsSilenced(benchmark::State& State)
{
    FShotReportBench Bench(static_cast<int32_t>(State.range(0)));
    TimeReports(State, Bench);
}
BENCHMARK(BM_ShotReportEightPelletsSilenced)->Arg(100)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ShotReportEightPelletsLogged(benchmark::State& State)
{
    FShotReportBench Bench(static_cast<int32_t>(State.range(0)));
    int64_t Lines = 0;
    Log::SetSink([&](std::string_view) { ++Lines; });
    Log::SetSilenced(false);
    TimeReports(State, Bench);
    Log::SetSilenced(true);
    State.counters["lines_per_report"] =
        benchmark::Counter(static_cast<double>(Lines), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShotReportEightPelletsLogged)->Arg(100)->Arg(2)->Unit(benchmark::kMicrosecond);

// The checks of the hits applied at once, alone: the eight pellets on the
// victim of the 100-player match, each judged against the victim's place and
// traced for a wall on the synthetic map. Reported per hit.
void BM_ShotHitChecks(benchmark::State& State)
{
    FShotReportBench Bench(100);
    APawn* Victim = Bench.Players[1]->Controller->Pawn.Get();
    FGameplayAbilityTargetDataHandle Report;
    for (int Pellet = 0; Pellet < 8; ++Pellet)
    {
        FHitResult Hit;
        Hit.Actor = Victim;
        Hit.TraceStart = Bench.ShooterPawn->Location;
        Hit.ImpactPoint = FVector{Victim->Location.X + float(Pellet), Victim->Location.Y, Victim->Location.Z};
        Report.Data.emplace_back().HitResult = Hit;
    }
    int64_t Kept = 0;
    for (auto _ : State)
    {
        const FGameplayAbilityTargetDataHandle* Checked = &Report;
        std::optional<FGameplayAbilityTargetDataHandle> Copy;
        ZorvShotChecks::AdmitHits(*Bench.ShooterState, Checked, "ServerAbilityRPCBatch", Copy);
        Kept += int64_t(Checked->Data.size());
    }
    if (Kept != State.iterations() * 8) State.SkipWithError("a pellet was refused");
    State.counters["time_per_hit"] = benchmark::Counter(static_cast<double>(State.iterations()) * 8.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShotHitChecks)->Unit(benchmark::kMicrosecond);

} // namespace

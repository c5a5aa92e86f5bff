#include "Benchmark/BenchMatch.h"

#include "Benchmark/SyntheticPlayer.h"
#include "Core/ExceptionText.h"
#include "Core/Level.h"
#include "Game/Cosmetics/LockerSelection.h"
#include "Game/Loot/FloorLoot.h"
#include "Game/Loot/ForagedItems.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "Net/IpNetDriver.h"
#include "World/MatchWorld.h"
#include "World/World.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <stdexcept>

namespace vorel
{

namespace
{
using FMatchClock = std::chrono::steady_clock;

double MillisecondsSince(FMatchClock::time_point Start)
{
    return std::chrono::duration<double, std::milli>(FMatchClock::now() - Start).count();
}

// A periodic timer that does not make up for overruns: after a tick that
// took longer than its period the next wait returns at once, and the ticks
// after it keep the period from there.
class FMatchTickTimer
{
public:
    explicit FMatchTickTimer(FMatchClock::duration InPeriod) : Period(InPeriod), Next(FMatchClock::now() + InPeriod) {}

    // False when cancellation was requested before or during the wait.
    bool Wait(std::stop_token Cancel)
    {
        {
            std::unique_lock Guard(Lock);
            Wake.wait_until(Guard, Cancel, Next, [] { return false; });
        }
        if (Cancel.stop_requested()) return false;
        const FMatchClock::time_point Now = FMatchClock::now();
        Next += Period;
        if (Next < Now) Next = Now;
        return true;
    }

private:
    FMatchClock::duration Period;
    FMatchClock::time_point Next;
    std::mutex Lock;
    std::condition_variable_any Wake;
};
} // namespace

std::string FBenchTraffic::ToString() const
{
    return fmt::format("FBenchTraffic {{ Packets = {}, RawBytes = {}, WireBytes = {}, Refused = {} }}", Packets,
                       RawBytes, WireBytes, Refused);
}

std::string FBenchMatchSpec::ToString() const
{
    return fmt::format("FBenchMatchSpec {{ Port = {}, PlayersWanted = {}, FirstPlayerIndex = {}, Seed = {}, "
                       "TickSeconds = {}, bIdle = {}, bSpread = {} }}",
                       Port, PlayersWanted, FirstPlayerIndex, Seed, RecordText::Double(TickSeconds),
                       RecordText::Bool(bIdle), RecordText::Bool(bSpread));
}

BenchMatch::BenchMatch(const FBenchMatchSpec& Spec, RErederIzuravi ServerSettings)
    : MatchSpec(Spec), Settings(std::move(ServerSettings)), Random(Spec.Seed)
{
}

BenchMatch::~BenchMatch() = default;

int32_t BenchMatch::JoinTarget(int32_t PlayersWanted, double ElapsedSeconds, double RampSeconds)
{
    if (!(RampSeconds > 0.0)) return PlayersWanted;
    const double Share = std::ceil(static_cast<double>(PlayersWanted) * ElapsedSeconds / RampSeconds);
    if (!(Share < static_cast<double>(PlayersWanted))) return PlayersWanted;
    return Share > 0.0 ? static_cast<int32_t>(Share) : 0;
}

std::optional<std::string> BenchMatch::Error() const
{
    std::lock_guard Guard(ErrorLock);
    return FirstError;
}

void BenchMatch::SetError(std::string Text)
{
    std::lock_guard Guard(ErrorLock);
    if (!FirstError) FirstError = std::move(Text);
}

FBenchTraffic BenchMatch::Traffic() const
{
    FBenchTraffic Sum;
    std::lock_guard Guard(PlayersLock);
    for (const std::unique_ptr<SyntheticPlayer>& Player : Players)
    {
        const FSyntheticTraffic& Counters = Player->Traffic();
        Sum.Packets += Counters.PacketsSent.load(std::memory_order_relaxed);
        Sum.RawBytes += Counters.RawBytes.load(std::memory_order_relaxed);
        Sum.WireBytes += Counters.WireBytes.load(std::memory_order_relaxed);
        Sum.Refused += Counters.Refused.load(std::memory_order_relaxed);
    }
    return Sum;
}

void BenchMatch::CountDropped()
{
    int32_t Count = 0;
    for (const std::unique_ptr<SyntheticPlayer>& Player : Players)
        if (Player->IsDropped()) ++Count;
    DroppedCount.store(Count, std::memory_order_release);
}

std::future<void> BenchMatch::RunAsync(FTimeSpan JoinRamp, std::stop_token Cancel)
{
    return std::async(std::launch::async, [this, JoinRamp, Cancel] { Loop(JoinRamp, Cancel); });
}

void BenchMatch::Loop(FTimeSpan JoinRamp, std::stop_token Cancel)
{
    std::unique_ptr<UWorld> World;
    try
    {
        World = std::make_unique<UWorld>();
        RunWorld(*World, JoinRamp, Cancel);
    }
    catch (const std::exception& Failure)
    {
        SetError(ExceptionTypeName(Failure) + ": " + Failure.what());
    }
    catch (...)
    {
        SetError("unknown: a failure that is not an exception");
    }
    if (!World) return;
    // The last word on drops before the driver frees the connections.
    CountDropped();
    try
    {
        World->DisposeAsync().get();
    }
    catch (...)
    {
        // Disposal failures say nothing about what the match measured.
    }
}

void BenchMatch::RunWorld(UWorld& World, FTimeSpan JoinRamp, std::stop_token Cancel)
{
    // No locker profiles here: every player gets the default look.
    World.LockerProvider = [](std::string_view) { return std::optional<FLockerSelection>{}; };

    const FMatchClock::time_point Started = FMatchClock::now();
    FUrl Url;
    Url.Map = MapPath;
    Url.Host = "127.0.0.1";
    Url.Port = MatchSpec.Port;
    // Listening comes after, so that a port that cannot be bound is reported
    // as such whatever Listen makes of it.
    StartMatchWorld(World, Settings, Url, false);
    bool bListening = false;
    try
    {
        bListening = World.Listen();
    }
    catch (const std::exception&)
    {
        bListening = false;
    }
    if (!bListening || !World.NetDriver)
        throw std::runtime_error(fmt::format("could not listen on UDP {}", MatchSpec.Port));
    BoundPort.store(World.NetDriver->GetLocalAddr().Port, std::memory_order_release);
    StartupMilliseconds.store(MillisecondsSince(Started), std::memory_order_release);

    const float DeltaSeconds = MatchSpec.TickSeconds;
    const ZorvFloorLoot::FFloorLootState& FloorLoot = World.GetSubsystem<ZorvFloorLoot::FFloorLootState>();
    const ZorvForagedItems::FState& Foraged = World.GetSubsystem<ZorvForagedItems::FState>();
    bool bForagedCounted = false;
    FMatchTickTimer Timer(std::chrono::duration_cast<FMatchClock::duration>(std::chrono::duration<double>(DeltaSeconds)));
    const FMatchClock::time_point JoinStarted = FMatchClock::now();
    const double RampSeconds = JoinRamp.count();

    while (Timer.Wait(Cancel))
    {
        const FMatchClock::time_point TickStarted = FMatchClock::now();

        const double JoinElapsed = std::chrono::duration<double>(TickStarted - JoinStarted).count();
        const int32_t Target = JoinTarget(MatchSpec.PlayersWanted, JoinElapsed, RampSeconds);
        while (FailedJoinCount.load(std::memory_order_relaxed) + JoinedCount.load(std::memory_order_relaxed) < Target)
        {
            const int32_t Index = MatchSpec.FirstPlayerIndex + JoinedCount.load(std::memory_order_relaxed) +
                                  FailedJoinCount.load(std::memory_order_relaxed);
            std::unique_ptr<SyntheticPlayer> Player = SyntheticPlayer::Join(World, Index, Random, MatchSpec.bSpread);
            if (!Player)
            {
                FailedJoinCount.fetch_add(1, std::memory_order_acq_rel);
                continue;
            }
            {
                std::lock_guard Guard(PlayersLock);
                Players.push_back(std::move(Player));
            }
            JoinedCount.fetch_add(1, std::memory_order_acq_rel);
        }

        if (!MatchSpec.bIdle)
            for (const std::unique_ptr<SyntheticPlayer>& Player : Players) Player->Move(World, DeltaSeconds);
        World.Tick(DeltaSeconds);
        for (const std::unique_ptr<SyntheticPlayer>& Player : Players) Player->AcknowledgeEverythingSent();
        CountDropped();
        PickupCount.store(FloorLoot.PickupsSpawned, std::memory_order_release);
        // Counted once, on the tick placement finishes: a walk over the
        // world's actors is no per-tick cost.
        if (!bForagedCounted && Foraged.bPlaced)
        {
            bForagedCounted = true;
            int64_t Lying = 0;
            for (const ULevel* Level : World.Levels)
                for (const AActor* Actor : Level->Actors)
                    Lying += dynamic_cast<const AZorvForagedItemActor*>(Actor) != nullptr && !Actor->bActorIsBeingDestroyed;
            ForagedCount.store(Lying, std::memory_order_release);
        }

        if (bMeasuringNow.load(std::memory_order_acquire))
        {
            TickSamples.Add(MillisecondsSince(TickStarted));
            TickCount.fetch_add(1, std::memory_order_acq_rel);
        }
    }
}

} // namespace vorel

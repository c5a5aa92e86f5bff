#pragma once

#include "Benchmark/BenchRandom.h"
#include "Benchmark/RecordText.h"
#include "Benchmark/Samples.h"
#include "Core/ErederIzuravi.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vorel
{

class SyntheticPlayer;
class UWorld;

// Totals of a match's synthetic connections, each read atomically.
struct FBenchTraffic
{
    int64_t Packets = 0;
    int64_t RawBytes = 0;
    int64_t WireBytes = 0;
    int64_t Refused = 0;

    bool operator==(const FBenchTraffic&) const = default;
    std::string ToString() const;
};

// Where a ramp step puts a match and whom it lets join.
// The benchmark's tick rate unless the command line sets another: 60 Hz.
inline constexpr float BenchMatchDefaultTickSeconds = 1.0f / 60.0f;

struct FBenchMatchSpec
{
    int32_t Port = 0;
    int32_t PlayersWanted = 0;
    int32_t FirstPlayerIndex = 0;
    uint32_t Seed = 0;
    // Seconds per world tick, 1 / tick rate.
    float TickSeconds = BenchMatchDefaultTickSeconds;
    // The synthetic players are not moved.
    bool bIdle = false;
    // Each player circles a random point of the whole map instead of the
    // warmup island.
    bool bSpread = false;

    bool operator==(const FBenchMatchSpec&) const = default;
    std::string ToString() const;
};

// What the match-capacity ramp needs of a match: start it, let it measure,
// read what it measured. The ramp's own rules are tested against matches
// that only pretend.
class IBenchMatch
{
public:
    virtual ~IBenchMatch() = default;

    // Starts the match loop on a thread of its own; the future completes once
    // the loop has ended and the world has been disposed. Players join
    // gradually over JoinRamp.
    virtual std::future<void> RunAsync(FTimeSpan JoinRamp, std::stop_token Cancel) = 0;
    // Ticks are recorded only while measuring.
    virtual void SetMeasuring(bool bMeasuring) = 0;

    virtual int32_t Ticks() const = 0;
    virtual const Samples& TickMs() const = 0;
    virtual double StartupMs() const = 0;
    virtual int32_t Joined() const = 0;
    // Players whose connection the server closed.
    virtual int32_t Dropped() const = 0;
    virtual std::optional<std::string> Error() const = 0;
    // Counted since the match started; Refused is summed with the rest.
    virtual FBenchTraffic Traffic() const = 0;
    // Pickups the match's floor loot has spawned since it started.
    virtual int64_t PickupsSpawned() const { return 0; }
    // Foraged items lying in the match once their placement has finished.
    virtual int64_t ForagedActors() const { return 0; }
};

// One real match world of the embedded server fed by synthetic players: built
// and ticked the way a hub does it, on a periodic timer at the benchmark's
// tick rate, listening on 127.0.0.1 at its port so a real client could join.
class BenchMatch final : public IBenchMatch
{
public:
    static constexpr const char* MapPath = "/Game/Orvane/Maps/Orvane_Terrain";

    BenchMatch(const FBenchMatchSpec& Spec, RErederIzuravi ServerSettings);
    ~BenchMatch() override;
    BenchMatch(const BenchMatch&) = delete;
    BenchMatch& operator=(const BenchMatch&) = delete;

    std::future<void> RunAsync(FTimeSpan JoinRamp, std::stop_token Cancel) override;
    void SetMeasuring(bool bMeasuring) override { bMeasuringNow.store(bMeasuring, std::memory_order_release); }

    int32_t Ticks() const override { return TickCount.load(std::memory_order_acquire); }
    const Samples& TickMs() const override { return TickSamples; }
    double StartupMs() const override { return StartupMilliseconds.load(std::memory_order_acquire); }
    int32_t Joined() const override { return JoinedCount.load(std::memory_order_acquire); }
    int32_t Dropped() const override { return DroppedCount.load(std::memory_order_acquire); }
    int64_t PickupsSpawned() const override { return PickupCount.load(std::memory_order_acquire); }
    int64_t ForagedActors() const override { return ForagedCount.load(std::memory_order_acquire); }
    std::optional<std::string> Error() const override;
    FBenchTraffic Traffic() const override;

    int32_t FailedJoins() const { return FailedJoinCount.load(std::memory_order_acquire); }
    const FBenchMatchSpec& Spec() const { return MatchSpec; }
    // The port the world listens on once it does (the system's choice for a
    // spec port of 0), else 0.
    int32_t ListeningPort() const { return BoundPort.load(std::memory_order_acquire); }

    // The join target after Elapsed of a ramp: all players once the ramp is
    // over (or with no ramp), proportionally before, rounded up.
    static int32_t JoinTarget(int32_t PlayersWanted, double ElapsedSeconds, double RampSeconds);

private:
    void Loop(FTimeSpan JoinRamp, std::stop_token Cancel);
    void RunWorld(UWorld& World, FTimeSpan JoinRamp, std::stop_token Cancel);
    void SetError(std::string Text);
    void CountDropped();

    FBenchMatchSpec MatchSpec;
    RErederIzuravi Settings;
    FBenchRandom Random;

    // Appended by the loop; read under the lock by Traffic.
    mutable std::mutex PlayersLock;
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;

    Samples TickSamples;
    mutable std::mutex ErrorLock;
    std::optional<std::string> FirstError;
    std::atomic<int32_t> TickCount{0};
    std::atomic<double> StartupMilliseconds{0.0};
    std::atomic<int32_t> JoinedCount{0};
    std::atomic<int32_t> FailedJoinCount{0};
    std::atomic<int32_t> DroppedCount{0};
    std::atomic<int64_t> PickupCount{0};
    std::atomic<int64_t> ForagedCount{0};
    std::atomic<int32_t> BoundPort{0};
    std::atomic<bool> bMeasuringNow{false};
};

} // namespace vorel

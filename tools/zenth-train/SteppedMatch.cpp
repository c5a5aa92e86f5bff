#include "SteppedMatch.h"

#include "Benchmark/BenchRandom.h"
#include "Benchmark/SyntheticConnection.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Core/ErederIzuravi.h"
#include "Game/Cosmetics/LockerSelection.h"
#include "World/MatchWorld.h"
#include "World/World.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace vorel
{

namespace
{
// The match's world and players, ended in every case: the players first, then
// the world (which stops its driver), and the sample queue left empty.
struct FSteppedWorld
{
    std::unique_ptr<UWorld> World;
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;

    explicit FSteppedWorld(uint64_t Seed) : World(std::make_unique<UWorld>(Seed)) {}
    FSteppedWorld(const FSteppedWorld&) = delete;
    FSteppedWorld& operator=(const FSteppedWorld&) = delete;
    ~FSteppedWorld()
    {
        Players.clear();
        try
        {
            World->DisposeAsync().get();
        }
        catch (...)
        {
            // A failing disposal changes nothing in what was sampled.
        }
        SyntheticConnection::Captured().Clear();
    }
};
} // namespace

std::vector<std::vector<uint8_t>> SteppedMatch::Collect(const FSteppedMatchSettings& Settings)
{
    if (Settings.Players < 1 || Settings.FirstPlayer < 0 || Settings.Ticks < 1 || Settings.JoinTicks < 0)
        throw std::invalid_argument("a stepped match needs a player, a first player of 0 or more and a tick");
    FPacketSampleQueue& Queue = SyntheticConnection::Captured();
    Queue.Clear();

    // The match the compression benchmark collects its packets from: no
    // aircraft. Its settings are its own, not the environment's, so that
    // what a shell has set changes neither the training nor the drift check.
    // Replication on this thread keeps the order in which the connections
    // sample their packets the same on every run; the foraged items, which
    // draw from the clock unless told otherwise, draw from the match's seed.
    const RErederIzuravi ServerSettings({{"AIRCRAFT_ENABLED", "0"},
                                         {"REP_PARALLEL", "0"},
                                         {"FORAGED_SEED", std::to_string(static_cast<int32_t>(Settings.Seed))}});
    FSteppedWorld Match(Settings.Seed);
    UWorld& World = *Match.World;
    World.LockerProvider = [](std::string_view) { return std::optional<FLockerSelection>{}; };
    FUrl Url;
    Url.Map = BenchMatch::MapPath;
    Url.Host = "127.0.0.1";
    Url.Port = 0;
    if (!StartMatchWorld(World, ServerSettings, Url, true))
        throw std::runtime_error("the benchmark match world did not start listening");

    std::vector<std::vector<uint8_t>> Packets;
    FBenchRandom Random(Settings.Seed);
    int32_t Tried = 0;
    const float TickSeconds = BenchMatchDefaultTickSeconds;
    for (int32_t Tick = 0; Tick < Settings.Ticks; ++Tick)
    {
        const int32_t Target = BenchMatch::JoinTarget(Settings.Players, Tick + 1, Settings.JoinTicks);
        for (; Tried < Target; ++Tried)
            if (auto Player = SyntheticPlayer::Join(World, Settings.FirstPlayer + Tried, Random, Settings.bSpread))
                Match.Players.push_back(std::move(Player));
        for (const auto& Player : Match.Players) Player->Move(World, TickSeconds);
        World.Tick(TickSeconds);
        for (const auto& Player : Match.Players) Player->AcknowledgeEverythingSent();
        // The queue keeps only its newest entries, so it is emptied every tick.
        for (auto& Packet : Queue.Snapshot())
            if (Settings.MaxPackets == 0 || Packets.size() < Settings.MaxPackets) Packets.push_back(std::move(Packet));
        Queue.Clear();
        if (Settings.MaxPackets != 0 && Packets.size() >= Settings.MaxPackets) break;
    }
    return Packets;
}

} // namespace vorel

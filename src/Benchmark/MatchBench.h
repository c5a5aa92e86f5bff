#pragma once

#include "Benchmark/RecordText.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorel
{

class Report;

// Per-player traffic: what the match ramp measured, and what the UDP and relay
// probes derive their packet rate and size from.
struct FPlayerTraffic
{
    double PacketsPerSecond = 60;
    double BytesPerPacket = 400;

    bool operator==(const FPlayerTraffic&) const = default;
    std::string ToString() const;
};

// The match-capacity ramp. Its measuring part is not in this build yet: the
// command keeps its place in the run and its section, and says so there.
class MatchBench
{
public:
    struct Settings
    {
        int32_t PlayersPerMatch = 100;
        int32_t MaxMatches = 64;
        FTimeSpan Warmup{10};
        FTimeSpan Measure{15};
        double BudgetMs = 1000.0 / 60.0;
        int32_t PortBase = 31000;
        bool FullMatch = false;
        bool Quick = false;

        bool operator==(const Settings&) const = default;
        std::string ToString() const;
    };

    // Runs the whole ramp into the section "matches"; returns when it is done.
    // Ctrl+C does not stop it.
    static void RunAsync(Report& Target, const Settings& Options);

    // The per-player traffic of the ramp's reference step, once a ramp set it.
    static std::optional<FPlayerTraffic> LastPerPlayer();
    static void SetLastPerPlayer(std::optional<FPlayerTraffic> Value);
};

} // namespace vorel

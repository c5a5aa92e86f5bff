#include "Benchmark/MatchBench.h"

#include "Benchmark/Report.h"

#include <fmt/format.h>

namespace vorel
{

namespace
{
// Touched only by the run's main flow (the ramp and the entry point).
std::optional<FPlayerTraffic> GLastPerPlayer;
} // namespace

std::string FPlayerTraffic::ToString() const
{
    return fmt::format("FPlayerTraffic {{ PacketsPerSecond = {}, BytesPerPacket = {} }}",
                       RecordText::Double(PacketsPerSecond), RecordText::Double(BytesPerPacket));
}

std::string MatchBench::Settings::ToString() const
{
    return fmt::format("Settings {{ PlayersPerMatch = {}, MaxMatches = {}, Warmup = {}, Measure = {}, BudgetMs = {}, "
                       "PortBase = {}, FullMatch = {}, Quick = {} }}",
                       PlayersPerMatch, MaxMatches, RecordText::TimeSpan(Warmup), RecordText::TimeSpan(Measure),
                       RecordText::Double(BudgetMs), PortBase, RecordText::Bool(FullMatch), RecordText::Bool(Quick));
}

void MatchBench::RunAsync(Report& Target, const Settings& Options)
{
    Report::Section& Section = Target.Begin("matches", "Match capacity (synthetic players)");
    Section.Note("The match benchmark is not built yet, so nothing was measured. It would run with " +
                 Options.ToString() + ".");
}

std::optional<FPlayerTraffic> MatchBench::LastPerPlayer() { return GLastPerPlayer; }

void MatchBench::SetLastPerPlayer(std::optional<FPlayerTraffic> Value) { GLastPerPlayer = Value; }

} // namespace vorel

#include "Core/TickWatchdog.h"

#include "Core/CoreSettings.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"

#include <chrono>
#include <cmath>

namespace vorel
{

namespace
{

// Whole milliseconds, a midpoint rounded away from zero.
std::string WholeMs(double Ms) { return fmt::format("{:.0f}", std::round(Ms)); }

constexpr int64_t TicksPerMs = 10'000; // 100-nanosecond units

} // namespace

std::string FTickWatchdogSettings::ToString() const
{
    return fmt::format("FTickWatchdogSettings {{ bEnabled = {}, ThresholdMs = {} }}", bEnabled, ThresholdMs);
}

FTickWatchdogSettings FTickWatchdogSettings::From(const RErederIzuravi& Options)
{
    FTickWatchdogSettings Result;
    Result.bEnabled = Options[CoreSettings::TickWatchdog];
    if (const float Threshold = Options[CoreSettings::TickWatchdogMs]; Threshold > 0) Result.ThresholdMs = Threshold;
    return Result;
}

const FTickWatchdogSettings& FTickWatchdogSettings::Process()
{
    static const FTickWatchdogSettings Settings = From(ZIvorevIzozuzo::Options());
    return Settings;
}

FTickWatchdog::FTickWatchdog() : FTickWatchdog(FTickWatchdogSettings::Process()) {}

FTickWatchdog::FTickWatchdog(FTickWatchdogSettings InSettings, FClock InClock)
    : Settings(InSettings), Clock(std::move(InClock))
{
}

int64_t FTickWatchdog::Now() const
{
    if (Clock) return Clock();
    const auto Since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Since).count() / 100;
}

double FTickWatchdog::ElapsedMs() const
{
    if (!bStarted) return 0.0;
    return static_cast<double>(Now() - StartTicks) / static_cast<double>(TicksPerMs);
}

void FTickWatchdog::Begin()
{
    if (!Settings.bEnabled) return;
    MarkCount = 0;
    bStarted = true;
    StartTicks = Now();
}

void FTickWatchdog::Mark(std::string_view Label)
{
    if (!Settings.bEnabled) return;
    const double At = ElapsedMs();
    if (MarkCount == Marks.size()) Marks.emplace_back();
    FMark& Entry = Marks[MarkCount++];
    Entry.Label = Label;
    Entry.ElapsedMs = At;
}

void FTickWatchdog::End()
{
    if (!Settings.bEnabled) return;
    ++Total;
    const double TickMs = ElapsedMs();
    if (TickMs < Settings.ThresholdMs) return;
    ++Slow;
    Report(TickMs);
}

void FTickWatchdog::Report(double TickMs) const
{
    // Time before the first mark belongs to the first label; time after the
    // last mark is in no phase. Phases under 1 ms are noise and left out.
    std::string Phases;
    double Previous = 0;
    for (size_t I = 0; I < MarkCount; ++I)
    {
        const double Took = Marks[I].ElapsedMs - Previous;
        if (Took >= 1)
        {
            if (!Phases.empty()) Phases += ", ";
            Phases += Marks[I].Label;
            Phases += ' ';
            Phases += WholeMs(Took);
            Phases += "ms";
        }
        Previous = Marks[I].ElapsedMs;
    }
    const std::string Ending =
        Phases.empty()
            ? std::string("No single phase stands out, so the time went somewhere unmeasured - add a Mark() around "
                          "the suspect.")
            : "Phases: " + Phases + ".";
    Log::Line(fmt::format("FTickWatchdog: the world tick took {}ms (threshold {}ms; {} slow of {} ticks). THE CLIENT "
                          "RECEIVES NOTHING WHILE THIS RUNS - keepalives are sent from inside it. {}",
                          WholeMs(TickMs), WholeMs(Settings.ThresholdMs), Slow, Total, Ending));
}

} // namespace vorel

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class RErederIzuravi;

// The watchdog's switches, read once per process from the process settings.
struct FTickWatchdogSettings
{
    // TICK_WATCHDOG: on unless exactly "0".
    bool bEnabled = true;
    // TICK_WATCHDOG_MS: a number above 0 (decimal point and thousands
    // separators allowed); anything else leaves 1000.
    float ThresholdMs = 1000.0f;

    bool operator==(const FTickWatchdogSettings&) const = default;
    std::string ToString() const;

    static FTickWatchdogSettings From(const RErederIzuravi& Settings);
    // From(ZIvorevIzozuzo::Options()), taken on first use.
    static const FTickWatchdogSettings& Process();
};

// Times each world tick and, when one reaches the threshold, prints one line
// naming its slowest phases. While a tick runs the server sends nothing, not
// even keepalives, so a slow tick is what clients feel. One per world, used
// only by that world's tick thread.
class FTickWatchdog
{
public:
    // Monotonic time in whole 100-nanosecond units from any fixed origin.
    using FClock = std::function<int64_t()>;

    // Process settings and the monotonic system clock.
    FTickWatchdog();
    // Explicit settings; an empty Clock means the monotonic system clock.
    explicit FTickWatchdog(FTickWatchdogSettings Settings, FClock Clock = {});

    // Starts a tick: clears the marks and restarts the stopwatch from 0.
    void Begin();
    // Closes a phase: the time since the previous mark (or Begin) belongs to
    // Label. The label is kept as given, not copied (a tick marks dozens of
    // phases, and copying their names was a fair part of a quiet tick): it
    // must outlive the tick, as the code's own literals do.
    void Mark(std::string_view Label);
    // Ends the tick, counting it and reporting it when it reached the threshold.
    void End();

    int32_t TotalTicks() const { return Total; }
    // The labels marked since the last Begin, in order.
    size_t NumMarks() const { return MarkCount; }
    std::string_view MarkLabel(size_t Index) const { return Marks[Index].Label; }
    int32_t SlowTicks() const { return Slow; }

private:
    struct FMark
    {
        std::string_view Label;
        double ElapsedMs = 0;
    };

    int64_t Now() const;
    double ElapsedMs() const;
    void Report(double TickMs) const;

    FTickWatchdogSettings Settings;
    FClock Clock;
    int64_t StartTicks = 0;
    bool bStarted = false;
    // Entries past MarkCount are kept from earlier ticks: a quiet tick
    // allocates nothing.
    std::vector<FMark> Marks;
    size_t MarkCount = 0;
    int32_t Total = 0;
    int32_t Slow = 0;
};

} // namespace vorel

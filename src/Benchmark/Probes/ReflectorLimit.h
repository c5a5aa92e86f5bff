#pragma once

#include "Net/IpEndpoint.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace vorel
{

// The NAT reflector's guard against being used as an amplifier. A port list
// request of about 150 bytes makes the reflector send up to 64 datagrams to
// the request's source address, and UDP source addresses can be forged: left
// alone, anyone could aim the reflector at a victim. So answers are budgeted
// per source address and in total over a fixed window, the table of sources
// is bounded (a flood of forged sources cannot grow it), and the console
// lines that peers trigger are bounded too, with a summary line for what was
// held back.
//
// The budget leaves a real probe whole: one `nat` run sends three copies of
// its port list request and three filtering probes, and a second run soon
// after still fits.
class FReflectorLimit
{
public:
    using FClock = std::chrono::steady_clock;

    enum class EAnswer : uint8_t
    {
        PortList,
        Filtering,
    };

    struct FBudget
    {
        std::chrono::milliseconds Window{10'000};
        int32_t PortListsPerSource = 6;  // two probe runs' worth
        int32_t FilteringPerSource = 6;
        int32_t PortListsInTotal = 64;   // all sources together, per window
        size_t MaxSources = 4096;
        int32_t LinesPerWindow = 20;
    };

    FReflectorLimit() : FReflectorLimit(FBudget{}) {}
    explicit FReflectorLimit(const FBudget& Budget) : Budget(Budget) {}

    // True when a datagram of this kind from Source (its port is ignored) may
    // be answered now; counts it when it may, and counts a refusal otherwise.
    bool Allow(const FIpEndpoint& Source, EAnswer Kind, FClock::time_point Now);

    // True when one more peer-triggered console line may be written in this
    // window; counts a held-back line otherwise.
    bool AllowLine(FClock::time_point Now);

    // Once a window that held back lines or refused answers has passed, the
    // line that says how many (once); none otherwise.
    std::optional<std::string> TakeSummary(FClock::time_point Now);

    size_t SourceCount() const { return Sources.size(); }

private:
    struct FSourceUse
    {
        FClock::time_point WindowStart;
        int32_t PortLists = 0;
        int32_t Filtering = 0;
    };

    void TurnWindow(FClock::time_point Now);

    FBudget Budget;
    std::unordered_map<FIpEndpoint, FSourceUse> Sources;
    FClock::time_point WindowStart{};
    bool bStarted = false;
    int32_t PortListsInWindow = 0;
    int32_t LinesInWindow = 0;
    // Counts of the last window that ended and of the current one.
    int64_t HeldLines = 0;
    int64_t Refused = 0;
    std::optional<std::string> PendingSummary;
};

} // namespace vorel

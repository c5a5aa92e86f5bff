#include "Benchmark/Probes/ReflectorLimit.h"

#include <fmt/format.h>

#include <iterator>

namespace vorel
{

void FReflectorLimit::TurnWindow(FClock::time_point Now)
{
    if (bStarted && Now - WindowStart < Budget.Window) return;
    if (bStarted && (HeldLines > 0 || Refused > 0))
        PendingSummary = fmt::format("  in the last {} s: {} probe(s) refused over the per-address or total limit, "
                                     "{} line(s) not shown",
                                     Budget.Window.count() / 1000, Refused, HeldLines);
    bStarted = true;
    WindowStart = Now;
    PortListsInWindow = 0;
    LinesInWindow = 0;
    HeldLines = 0;
    Refused = 0;
}

bool FReflectorLimit::Allow(const FIpEndpoint& Source, EAnswer Kind, FClock::time_point Now)
{
    TurnWindow(Now);
    FIpEndpoint Address = Source;
    Address.Port = 0;

    auto Found = Sources.find(Address);
    if (Found == Sources.end())
    {
        if (Sources.size() >= Budget.MaxSources)
        {
            // Forget the sources whose window has passed; a table still full
            // of live sources refuses newcomers rather than grow.
            for (auto It = Sources.begin(); It != Sources.end();)
                It = Now - It->second.WindowStart >= Budget.Window ? Sources.erase(It) : std::next(It);
        }
        if (Sources.size() >= Budget.MaxSources)
        {
            ++Refused;
            return false;
        }
        Found = Sources.emplace(Address, FSourceUse{Now}).first;
    }
    FSourceUse& Use = Found->second;
    if (Now - Use.WindowStart >= Budget.Window) Use = FSourceUse{Now};

    bool bAllowed = false;
    if (Kind == EAnswer::PortList)
    {
        bAllowed = Use.PortLists < Budget.PortListsPerSource && PortListsInWindow < Budget.PortListsInTotal;
        if (bAllowed)
        {
            ++Use.PortLists;
            ++PortListsInWindow;
        }
    }
    else
    {
        bAllowed = Use.Filtering < Budget.FilteringPerSource;
        if (bAllowed) ++Use.Filtering;
    }
    if (!bAllowed) ++Refused;
    return bAllowed;
}

bool FReflectorLimit::AllowLine(FClock::time_point Now)
{
    TurnWindow(Now);
    if (LinesInWindow < Budget.LinesPerWindow)
    {
        ++LinesInWindow;
        return true;
    }
    ++HeldLines;
    return false;
}

std::optional<std::string> FReflectorLimit::TakeSummary(FClock::time_point Now)
{
    if (bStarted) TurnWindow(Now);
    std::optional<std::string> Line = std::move(PendingSummary);
    PendingSummary.reset();
    return Line;
}

} // namespace vorel

#include "Core/NetDebugLog.h"

#include "Core/ErederIzuravi.h"
#include "Core/Log.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorel
{

namespace
{

// -1 until first read, then 0 or 1. Concurrent first reads compute the same
// value from the same immutable settings, so no lock is needed.
std::atomic<int8_t> GVerbose{-1};
std::atomic<int8_t> GRep{-1};
std::atomic<bool> GRepDefault{true};

thread_local std::optional<std::vector<std::string>> GPending;

} // namespace

bool NetDebugLog::VerboseEnabledFrom(const RErederIzuravi& Settings) { return Settings.IsOnOnlyIfOne("NET_VERBOSE"); }

bool NetDebugLog::RepEnabledFrom(const RErederIzuravi& Settings, bool bRepDefault)
{
    return Settings.Flag("REP_LOG", bRepDefault);
}

bool NetDebugLog::VerboseEnabled()
{
    int8_t State = GVerbose.load(std::memory_order_relaxed);
    if (State < 0)
    {
        State = VerboseEnabledFrom(ZIvorevIzozuzo::Options()) ? 1 : 0;
        int8_t Unread = -1;
        // A value fixed meanwhile by SetVerboseEnabled wins.
        if (!GVerbose.compare_exchange_strong(Unread, State, std::memory_order_relaxed)) State = Unread;
    }
    return State == 1;
}

void NetDebugLog::SetVerboseEnabled(bool bEnabled) { GVerbose.store(bEnabled ? 1 : 0, std::memory_order_relaxed); }

void NetDebugLog::Write(std::string_view Line)
{
    if (!VerboseEnabled()) return;
    if (GPending) GPending->emplace_back(Line);
    else Log::Line(Line);
}

void NetDebugLog::Flush()
{
    if (!GPending) return;
    // Detach first: a line written while these print goes straight out.
    std::vector<std::string> Lines = std::move(*GPending);
    GPending.reset();
    for (const std::string& Line : Lines) Log::Line(Line);
}

void NetDebugLog::BeginBuffer()
{
    if (GPending) GPending->clear();
    else GPending.emplace();
}

void NetDebugLog::DropBuffer() { GPending.reset(); }

bool NetDebugLog::HasBuffer() { return GPending.has_value(); }

bool NetDebugLog::RepEnabled()
{
    int8_t State = GRep.load(std::memory_order_relaxed);
    if (State < 0)
    {
        State = RepEnabledFrom(ZIvorevIzozuzo::Options(), GRepDefault.load(std::memory_order_relaxed)) ? 1 : 0;
        int8_t Unread = -1;
        if (!GRep.compare_exchange_strong(Unread, State, std::memory_order_relaxed)) State = Unread;
    }
    return State == 1;
}

void NetDebugLog::SetRepDefault(bool bEnabled) { GRepDefault.store(bEnabled, std::memory_order_relaxed); }

} // namespace vorel

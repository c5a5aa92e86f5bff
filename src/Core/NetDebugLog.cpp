#include "Core/NetDebugLog.h"

#include "Core/CoreSettings.h"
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

// Switch as read from the settings on first use; a value stored meanwhile (by
// a setter or a concurrent first read) wins.
template <typename FRead>
bool ReadOnce(std::atomic<int8_t>& Switch, FRead&& Read)
{
    int8_t State = Switch.load(std::memory_order_relaxed);
    if (State < 0)
    {
        State = Read() ? 1 : 0;
        int8_t Unread = -1;
        if (!Switch.compare_exchange_strong(Unread, State, std::memory_order_relaxed)) State = Unread;
    }
    return State == 1;
}

} // namespace

bool NetDebugLog::VerboseEnabledFrom(const RErederIzuravi& Settings) { return Settings[CoreSettings::NetVerbose]; }

bool NetDebugLog::RepEnabledFrom(const RErederIzuravi& Settings, bool bRepDefault)
{
    return Settings[CoreSettings::RepLog].value_or(bRepDefault);
}

bool NetDebugLog::VerboseEnabled()
{
    return ReadOnce(GVerbose, [] { return VerboseEnabledFrom(ZIvorevIzozuzo::Options()); });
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
    return ReadOnce(GRep, [] {
        return RepEnabledFrom(ZIvorevIzozuzo::Options(), GRepDefault.load(std::memory_order_relaxed));
    });
}

void NetDebugLog::SetRepDefault(bool bEnabled) { GRepDefault.store(bEnabled, std::memory_order_relaxed); }

} // namespace vorel

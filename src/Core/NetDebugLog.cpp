#include "Core/NetDebugLog.h"

#include "Core/ErederIzuravi.h"
#include "Core/Log.h"

#include <atomic>
#include <optional>
#include <vector>

namespace vorel
{

namespace
{
std::atomic<bool> GRepDefault{true};

thread_local std::optional<std::vector<std::string>> GPending;
} // namespace

bool NetDebugLog::VerboseEnabled()
{
    static const bool bVerbose = ZIvorevIzozuzo::Options().IsOnOnlyIfOne("NET_VERBOSE");
    return bVerbose;
}

bool NetDebugLog::RepEnabled()
{
    static const bool bEnabled = [] {
        const std::string* Value = ZIvorevIzozuzo::Options().Find("REP_LOG");
        if (Value && *Value == "0") return false;
        if (Value && *Value == "1") return true;
        return GRepDefault.load();
    }();
    return bEnabled;
}

void NetDebugLog::SetRepDefault(bool bDefault) { GRepDefault.store(bDefault); }

void NetDebugLog::Write(std::string_view Line)
{
    if (!VerboseEnabled()) return;
    if (GPending)
        GPending->emplace_back(Line);
    else
        Log::Line(Line);
}

void NetDebugLog::BeginPending() { GPending.emplace(); }

void NetDebugLog::Flush()
{
    if (!GPending) return;
    std::vector<std::string> Lines = std::move(*GPending);
    GPending.reset();
    for (const std::string& Line : Lines) Log::Line(Line);
}

void NetDebugLog::Discard() { GPending.reset(); }

} // namespace vorel

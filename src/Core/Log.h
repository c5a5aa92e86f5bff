#pragma once

#include "Core/PeerLog.h"

#include <fmt/core.h>

#include <atomic>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace vorel
{

// The server's one log sink: whole lines on standard output. The benchmark
// silences it unless --verbose, and tests may capture it.
class Log
{
public:
    // Writes one line (a newline is added). Thread-safe; lines never interleave.
    static void Line(std::string_view Text);

    template <typename... Args>
    static void Format(fmt::format_string<Args...> Pattern, Args&&... Arguments)
    {
        if (IsSilenced()) return;
        Line(fmt::format(Pattern, std::forward<Args>(Arguments)...));
    }

    // Lines a remote peer can trigger: written within the peer-line budget
    // (FPeerLog), counted as suppressed beyond it, nothing at all when the
    // sink is silenced. Guard any costly formatting with WantsPeerLine.
    static bool WantsPeerLine() { return !IsSilenced() && FPeerLog::Allow(); }
    // A line the server writes of its own accord, which a peer may also cause
    // (what it sends in answer to a client's RPC): within that peer's budget
    // while its datagram is being handled, unlimited otherwise.
    static bool WantsAnswerLine() { return !IsSilenced() && (!FPeerLog::HasSource() || FPeerLog::Allow()); }
    static void LineFromPeer(std::string_view Text)
    {
        if (WantsPeerLine()) Line(Text);
    }
    template <typename... Args>
    static void FormatFromPeer(fmt::format_string<Args...> Pattern, Args&&... Arguments)
    {
        if (WantsPeerLine()) Line(fmt::format(Pattern, std::forward<Args>(Arguments)...));
    }

    // Writes the line only the first time this call site runs in the process.
    static void OncePerCallSite(std::string_view Text,
                                std::source_location Site = std::source_location::current());

    // Writes the line only the first time Key is seen (a class name, "key|conn", ...).
    static void OncePerKey(std::string_view Key, std::string_view Text);

    static void SetSilenced(bool bSilenced);
    // True when lines go nowhere: silenced and no capturing sink. One relaxed
    // atomic load, so that a silenced hot path pays nothing more.
    static bool IsSilenced() { return GQuiet.load(std::memory_order_relaxed); }

    // Redirects every line to Sink (nullptr restores standard output). For tests.
    using FSink = std::function<void(std::string_view)>;
    static void SetSink(FSink Sink);

    // "file:line (function)", the form diagnostics name a call site with; the
    // function by its bare name ("ReceivedPacket"), not its signature.
    static std::string CallSite(std::source_location Site = std::source_location::current());
    static std::string_view BareFunctionName(std::string_view Signature);

private:
    // Silenced and without a sink; kept in step by SetSilenced and SetSink.
    static std::atomic<bool> GQuiet;
};

// Captures log lines for the lifetime of the object (tests).
class FLogCapture
{
public:
    FLogCapture();
    ~FLogCapture();
    FLogCapture(const FLogCapture&) = delete;
    FLogCapture& operator=(const FLogCapture&) = delete;

    std::string Text() const;
    bool Contains(std::string_view Needle) const;
    size_t CountOf(std::string_view Needle) const;

private:
    struct FState;
    FState* State;
    bool bWasSilenced;
};

} // namespace vorel

#pragma once

#include <cstdint>

namespace vorel
{

// The budget of log lines that remote peers can trigger. A peer decides how
// many unreadable or unexpected datagrams it sends, so such lines are allowed
// at most PerSourceLines per source and OverallLines in all per window; the
// rest are counted, and one "suppressed N" line reports them once the window
// has passed (at the next such line, or at the driver's next flush).
//
// The source is the remote address of the datagram being handled on this
// thread (the driver's dispatch and the connection's receive path set it), so
// the channels, handler layers and control messages below need not pass it.
class FPeerLog
{
public:
    static constexpr double WindowSeconds = 1.0;
    static constexpr int32_t PerSourceLines = 20;
    static constexpr int32_t OverallLines = 100;

    // Whether a peer-triggered line may be written now; a refused line is
    // counted as suppressed. Call only when the log is not silenced.
    static bool Allow();

    // Writes the "suppressed N" line when lines were suppressed and their
    // window has passed. Costs one relaxed atomic load when nothing is due.
    static void ReportSuppressed();

    // Starts a fresh window with nothing suppressed (a capturing test's start).
    static void Reset();

    // The lines suppressed so far in this process (tests and diagnostics).
    static int64_t SuppressedTotal();

    // Whether this thread is handling a peer's datagram (a source scope with
    // a known source is in force): a line written now answers that peer.
    static bool HasSource();

    // Makes Source the current source of this thread's peer lines while it
    // lives (0: no known source; such lines share one budget).
    class FSourceScope
    {
    public:
        explicit FSourceScope(uint64_t Source);
        ~FSourceScope();
        FSourceScope(const FSourceScope&) = delete;
        FSourceScope& operator=(const FSourceScope&) = delete;

    private:
        uint64_t Previous;
    };
};

} // namespace vorel

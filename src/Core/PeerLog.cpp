#include "Core/PeerLog.h"

#include "Core/Log.h"

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>

namespace vorel
{

namespace
{
thread_local uint64_t GPeerLogSource = 0;

double PeerLogNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The budgets of one window. Sources share a direct-mapped table: two sources
// that collide share a budget, which only makes the limit stricter.
struct FPeerLogState
{
    static constexpr size_t SourceSlots = 256;

    struct FSlot
    {
        uint64_t Source = 0;
        int32_t Lines = 0;
        bool bUsed = false;
    };

    std::mutex Lock;
    double WindowStart = -1.0;
    int32_t Lines = 0;
    int64_t SuppressedInWindow = 0;
    std::array<FSlot, SourceSlots> Slots{};
    // Mirrors SuppressedInWindow for the lock-free check of ReportSuppressed.
    std::atomic<int64_t> Pending{0};
    std::atomic<int64_t> Total{0};

    // Called with Lock held. Returns the count to report, 0 when none.
    int64_t RollWindowIfDue(double Now)
    {
        if (WindowStart >= 0.0 && Now - WindowStart < FPeerLog::WindowSeconds) return 0;
        const int64_t Suppressed = SuppressedInWindow;
        WindowStart = Now;
        Lines = 0;
        SuppressedInWindow = 0;
        Pending.store(0, std::memory_order_relaxed);
        for (FSlot& Slot : Slots) Slot = FSlot{};
        return Suppressed;
    }
};

FPeerLogState& PeerLogState()
{
    static FPeerLogState State;
    return State;
}

void WriteSuppressedLine(int64_t Suppressed)
{
    if (Suppressed <= 0) return;
    Log::Format("FPeerLog: suppressed {} line(s) that remote peers triggered (at most {} per source and {} in all "
                "per {:.0f} s)",
                Suppressed, FPeerLog::PerSourceLines, FPeerLog::OverallLines, FPeerLog::WindowSeconds);
}
} // namespace

bool FPeerLog::Allow()
{
    FPeerLogState& State = PeerLogState();
    int64_t Report = 0;
    bool bAllowed = false;
    {
        std::lock_guard Guard(State.Lock);
        Report = State.RollWindowIfDue(PeerLogNow());
        const uint64_t Source = GPeerLogSource;
        FPeerLogState::FSlot& Slot = State.Slots[(Source ^ (Source >> 29)) % FPeerLogState::SourceSlots];
        if (!Slot.bUsed || Slot.Source != Source)
        {
            // A new source takes the slot only when the slot's own is quiet.
            if (!Slot.bUsed || Slot.Lines == 0) Slot = FPeerLogState::FSlot{Source, 0, true};
        }
        bAllowed = State.Lines < OverallLines && Slot.Lines < PerSourceLines;
        if (bAllowed)
        {
            ++State.Lines;
            ++Slot.Lines;
        }
        else
        {
            ++State.SuppressedInWindow;
            State.Pending.store(State.SuppressedInWindow, std::memory_order_relaxed);
            State.Total.fetch_add(1, std::memory_order_relaxed);
        }
    }
    WriteSuppressedLine(Report);
    return bAllowed;
}

void FPeerLog::ReportSuppressed()
{
    FPeerLogState& State = PeerLogState();
    if (State.Pending.load(std::memory_order_relaxed) == 0) return;
    int64_t Report = 0;
    {
        std::lock_guard Guard(State.Lock);
        Report = State.RollWindowIfDue(PeerLogNow());
    }
    WriteSuppressedLine(Report);
}

void FPeerLog::Reset()
{
    FPeerLogState& State = PeerLogState();
    std::lock_guard Guard(State.Lock);
    State.RollWindowIfDue(PeerLogNow() + WindowSeconds * 2);
    State.WindowStart = PeerLogNow();
}

bool FPeerLog::HasSource() { return GPeerLogSource != 0; }

int64_t FPeerLog::SuppressedTotal() { return PeerLogState().Total.load(std::memory_order_relaxed); }

FPeerLog::FSourceScope::FSourceScope(uint64_t Source) : Previous(GPeerLogSource) { GPeerLogSource = Source; }

FPeerLog::FSourceScope::~FSourceScope() { GPeerLogSource = Previous; }

} // namespace vorel

#include "Net/NamingOrder.h"

#include <algorithm>

namespace vorel
{

namespace
{

// The job the calling thread runs, if any.
struct FCurrentJob
{
    FNamingOrder* Order = nullptr;
    int32_t Job = 0;
};
thread_local FCurrentJob GCurrentJob;

std::atomic<int64_t> GNamingWaits{0};

} // namespace

void FNamingOrder::Begin(int32_t Count)
{
    std::lock_guard Guard(Lock);
    Finished.assign(static_cast<size_t>(std::max(Count, 0)), 0);
    Prefix.store(0, std::memory_order_release);
}

FNamingOrder::FJobScope::FJobScope(FNamingOrder& InOrder, int32_t InJob)
    : Order(InOrder), Job(InJob), OuterOrder(GCurrentJob.Order), OuterJob(GCurrentJob.Job)
{
    GCurrentJob = {&Order, Job};
}

FNamingOrder::FJobScope::~FJobScope()
{
    GCurrentJob = {OuterOrder, OuterJob};
    Order.Finish(Job);
}

void FNamingOrder::Finish(int32_t Job)
{
    bool bWake = false;
    {
        std::lock_guard Guard(Lock);
        if (Job < 0 || static_cast<size_t>(Job) >= Finished.size()) return;
        Finished[static_cast<size_t>(Job)] = 1;
        int32_t Next = Prefix.load(std::memory_order_relaxed);
        if (Next != Job) return; // a job before it is still running
        while (static_cast<size_t>(Next) < Finished.size() && Finished[static_cast<size_t>(Next)] != 0) ++Next;
        Prefix.store(Next, std::memory_order_release);
        bWake = Waiting > 0;
    }
    if (bWake) Advanced.notify_all();
}

void FNamingOrder::WaitForTurn()
{
    const FCurrentJob Current = GCurrentJob;
    if (Current.Order == nullptr) return;
    // Once its turn has come a job keeps it: the prefix only grows.
    if (Current.Order->Prefix.load(std::memory_order_acquire) >= Current.Job) return;
    Current.Order->Wait(Current.Job);
}

void FNamingOrder::Wait(int32_t Job)
{
    std::unique_lock Guard(Lock);
    if (Prefix.load(std::memory_order_relaxed) >= Job) return;
    GNamingWaits.fetch_add(1, std::memory_order_relaxed);
    ++Waiting;
    Advanced.wait(Guard, [&] { return Prefix.load(std::memory_order_relaxed) >= Job; });
    --Waiting;
}

int64_t FNamingOrder::NumWaits() { return GNamingWaits.load(std::memory_order_relaxed); }

} // namespace vorel

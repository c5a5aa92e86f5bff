#include "Net/ReplicationWorkers.h"

#include "Net/PacketSendBatch.h"

#include <pthread.h>

#include <algorithm>
#include <string>

namespace vorel
{

std::string FReplicationWorkersError::InnerMessage() const
{
    if (!Inner) return "no inner error";
    try
    {
        std::rethrow_exception(Inner);
    }
    catch (const std::exception& Error)
    {
        return Error.what();
    }
    catch (...)
    {
        return "an error of unknown type";
    }
}

FReplicationWorkers::FReplicationWorkers(int32_t ThreadCount)
{
    const int32_t Wanted = std::max(1, ThreadCount);
    Threads.reserve(static_cast<size_t>(Wanted));
    for (int32_t Index = 0; Index < Wanted; ++Index)
    {
        Threads.emplace_back([this] { Loop(); });
        // A name shows which thread a profile or a debugger is looking at.
        const std::string Name = "Replication " + std::to_string(Index);
        pthread_setname_np(Threads.back().native_handle(), Name.substr(0, 15).c_str());
    }
}

FReplicationWorkers::~FReplicationWorkers() { Dispose(); }

void FReplicationWorkers::Dispose()
{
    if (bDisposed.exchange(true, std::memory_order_acq_rel)) return;
    Wake.release(static_cast<std::ptrdiff_t>(Threads.size()));
    // Every thread sees the flag on its next wake-up and ends; none outlives the pool.
    for (std::jthread& Thread : Threads)
        if (Thread.joinable()) Thread.join();
}

void FReplicationWorkers::RunErased(int32_t InCount, FJobFunction Function, void* Context)
{
    if (InCount < 1) return;
    if (Threads.empty() || InCount == 1 || bDisposed.load(std::memory_order_acquire))
    {
        LastWokenCount = 0;
        const FPacketSendBatch Batch;
        for (int32_t Index = 0; Index < InCount; ++Index) Function(Context, Index);
        return;
    }

    JobFunction = Function;
    JobContext = Context;
    Count = InCount;
    Next.store(0, std::memory_order_relaxed);
    bHasError.store(false, std::memory_order_relaxed);
    Error = nullptr;

    // Only as many threads as there are jobs beyond the caller's first one.
    const int32_t Woken = std::min(InCount - 1, static_cast<int32_t>(Threads.size()));
    LastWokenCount = Woken;
    Remaining.store(Woken, std::memory_order_release);
    Wake.release(Woken);

    try
    {
        DrainShare();
    }
    catch (...)
    {
        RecordError(std::current_exception());
    }

    for (int32_t Left = Remaining.load(std::memory_order_acquire); Left != 0;
         Left = Remaining.load(std::memory_order_acquire))
        Remaining.wait(Left, std::memory_order_acquire);

    JobFunction = nullptr;
    JobContext = nullptr;
    if (bHasError.load(std::memory_order_acquire))
    {
        std::exception_ptr First = std::move(Error);
        Error = nullptr;
        throw FReplicationWorkersError(std::move(First));
    }
}

void FReplicationWorkers::Drain()
{
    for (;;)
    {
        const int32_t Index = Next.fetch_add(1, std::memory_order_relaxed);
        if (Index >= Count) return;
        JobFunction(JobContext, Index);
    }
}

void FReplicationWorkers::DrainShare()
{
    // The packets this participant's jobs finish are coded and sent together
    // once its share is done (and before it reports the share finished), so
    // the coder's tables stay in this core's caches from one to the next.
    const FPacketSendBatch Batch;
    Drain();
}

void FReplicationWorkers::RecordError(std::exception_ptr InError)
{
    // The first one wins; the flag is claimed before the pointer is written,
    // and the caller reads the pointer only after every thread has signalled.
    bool Expected = false;
    if (bHasError.compare_exchange_strong(Expected, true, std::memory_order_acq_rel)) Error = std::move(InError);
}

void FReplicationWorkers::Loop()
{
    for (;;)
    {
        Wake.acquire();
        if (bDisposed.load(std::memory_order_acquire)) return;
        try
        {
            DrainShare();
        }
        catch (...)
        {
            RecordError(std::current_exception());
        }
        if (Remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) Remaining.notify_all();
    }
}

} // namespace vorel

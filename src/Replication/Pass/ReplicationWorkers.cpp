#include "Replication/Pass/ReplicationWorkers.h"

#include "Net/PacketSendBatch.h"
#include "Replication/ObjectSnapshot.h"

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
    Workers.reserve(static_cast<size_t>(Wanted));
    IdleWorkers.reserve(static_cast<size_t>(Wanted));
    for (int32_t Index = 0; Index < Wanted; ++Index) Workers.push_back(std::make_unique<FWorker>());
    // Every worker exists before any thread runs: a thread may look at the
    // others' records (a caller calling off its helpers walks them all).
    for (int32_t Index = 0; Index < Wanted; ++Index)
    {
        FWorker& Worker = *Workers[static_cast<size_t>(Index)];
        Worker.Thread = std::jthread([this, &Worker] { Loop(Worker); });
        // A name shows which thread a profile or a debugger is looking at.
        const std::string Name = "Replication " + std::to_string(Index);
        pthread_setname_np(Worker.Thread.native_handle(), Name.substr(0, 15).c_str());
    }
}

FReplicationWorkers::~FReplicationWorkers() { Dispose(); }

FReplicationWorkers& FReplicationWorkers::Shared()
{
    static FReplicationWorkers Pool(static_cast<int32_t>(std::thread::hardware_concurrency()) - 1);
    return Pool;
}

void FReplicationWorkers::Dispose()
{
    {
        std::lock_guard Guard(QueueLock);
        if (bDisposed.exchange(true, std::memory_order_acq_rel)) return;
        for (const std::unique_ptr<FWorker>& Worker : Workers) Worker->Wake.notify_one();
    }
    // Every thread sees the flag on its next wake-up and ends; none outlives the pool.
    for (const std::unique_ptr<FWorker>& Worker : Workers)
        if (Worker->Thread.joinable()) Worker->Thread.join();
}

int32_t FReplicationWorkers::RunErased(int32_t Count, int32_t Helpers, FJobFunction Function, void* Context)
{
    if (Count < 1) return 0;
    const int32_t Woken = bDisposed.load(std::memory_order_acquire)
                              ? 0
                              : std::min({Count - 1, std::max(Helpers, 0), static_cast<int32_t>(Workers.size())});
    if (Woken == 0)
    {
        const FPacketSendBatch SendBatch;
        const FSnapshotReferenceBatch References;
        for (int32_t Index = 0; Index < Count; ++Index) Function(Context, Index);
        return 0;
    }

    FBatch Batch(Function, Context, Count, Woken);
    {
        std::lock_guard Guard(QueueLock);
        // The threads that went idle last first: their caches still hold
        // what the previous pass touched.
        int32_t Assigned = 0;
        while (Assigned < Woken && !IdleWorkers.empty())
        {
            FWorker& Worker = *IdleWorkers.back();
            IdleWorkers.pop_back();
            Worker.bIdle = false;
            Worker.Assigned = &Batch;
            Worker.Wake.notify_one();
            ++Assigned;
        }
        Batch.Tickets = Woken - Assigned;
        if (Batch.Tickets > 0)
        {
            if (LastWaiting != nullptr)
                LastWaiting->NextWaiting = &Batch;
            else
                FirstWaiting = &Batch;
            LastWaiting = &Batch;
        }
    }

    try
    {
        DrainShare(Batch);
    }
    catch (...)
    {
        RecordError(Batch, std::current_exception());
    }

    // Once every job has been handed out, a helper that has not started yet
    // would find nothing left, so it is not waited for. (A caller whose job
    // threw stopped taking jobs: then the helpers finish the batch.)
    {
        std::unique_lock Guard(QueueLock);
        if (Batch.Next.load(std::memory_order_relaxed) >= Batch.Count) CountDown(Batch, CallOff(Batch));
        Batch.Finished.wait(Guard, [&Batch] { return Batch.Remaining == 0; });
    }

    if (Batch.bHasError.load(std::memory_order_acquire)) throw FReplicationWorkersError(std::move(Batch.Error));
    return Woken;
}

FReplicationWorkers::FBatch* FReplicationWorkers::TakeTicket()
{
    FBatch* Batch = FirstWaiting;
    if (Batch == nullptr) return nullptr;
    if (--Batch->Tickets == 0)
    {
        FirstWaiting = Batch->NextWaiting;
        if (FirstWaiting == nullptr) LastWaiting = nullptr;
        Batch->NextWaiting = nullptr;
    }
    return Batch;
}

int32_t FReplicationWorkers::CallOff(FBatch& Batch)
{
    int32_t Off = 0;
    if (Batch.Tickets > 0)
    {
        FBatch* Previous = nullptr;
        for (FBatch* Waiting = FirstWaiting; Waiting != nullptr; Previous = Waiting, Waiting = Waiting->NextWaiting)
        {
            if (Waiting != &Batch) continue;
            (Previous != nullptr ? Previous->NextWaiting : FirstWaiting) = Batch.NextWaiting;
            if (LastWaiting == &Batch) LastWaiting = Previous;
            break;
        }
        Batch.NextWaiting = nullptr;
        Off = Batch.Tickets;
        Batch.Tickets = 0;
    }
    for (const std::unique_ptr<FWorker>& Worker : Workers)
    {
        if (Worker->Assigned != &Batch) continue;
        // Woken but not up yet: it goes back to waiting, and stays the
        // first choice of the next batch.
        Worker->Assigned = nullptr;
        Worker->bIdle = true;
        IdleWorkers.push_back(Worker.get());
        ++Off;
    }
    return Off;
}

void FReplicationWorkers::CountDown(FBatch& Batch, int32_t Shares)
{
    Batch.Remaining -= Shares;
    if (Shares > 0 && Batch.Remaining == 0) Batch.Finished.notify_one();
}

void FReplicationWorkers::Drain(FBatch& Batch)
{
    for (;;)
    {
        const int32_t Index = Batch.Next.fetch_add(1, std::memory_order_relaxed);
        if (Index >= Batch.Count) return;
        Batch.Function(Batch.Context, Index);
    }
}

void FReplicationWorkers::DrainShare(FBatch& Batch)
{
    // The packets this participant's jobs finish are coded and sent together
    // once its share is done (and before it reports the share finished), so
    // the coder's tables stay in this core's caches from one to the next.
    // The snapshot references its jobs take and drop are summed and applied
    // once, at the end of the share (see FSnapshotReferenceBatch).
    const FPacketSendBatch SendBatch;
    const FSnapshotReferenceBatch References;
    Drain(Batch);
}

void FReplicationWorkers::RecordError(FBatch& Batch, std::exception_ptr InError)
{
    // The first one wins; the flag is claimed before the pointer is written,
    // and the caller reads the pointer only after every share has finished.
    bool Expected = false;
    if (Batch.bHasError.compare_exchange_strong(Expected, true, std::memory_order_acq_rel))
        Batch.Error = std::move(InError);
}

void FReplicationWorkers::Loop(FWorker& Self)
{
    std::unique_lock Guard(QueueLock);
    for (;;)
    {
        if (bDisposed.load(std::memory_order_relaxed)) return;
        FBatch* Batch = Self.Assigned;
        Self.Assigned = nullptr;
        if (Batch == nullptr) Batch = TakeTicket();
        if (Batch == nullptr)
        {
            if (!Self.bIdle)
            {
                Self.bIdle = true;
                IdleWorkers.push_back(&Self);
            }
            Self.Wake.wait(Guard,
                           [&] { return bDisposed.load(std::memory_order_relaxed) || Self.Assigned != nullptr; });
            continue;
        }
        Guard.unlock();
        try
        {
            DrainShare(*Batch);
        }
        catch (...)
        {
            RecordError(*Batch, std::current_exception());
        }
        Guard.lock();
        // The batch may be gone as soon as the lock is released.
        CountDown(*Batch, 1);
    }
}

} // namespace vorel

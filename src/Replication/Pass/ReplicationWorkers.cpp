#include "Replication/Pass/ReplicationWorkers.h"

#include "Core/ProcessorCount.h"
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

FReplicationWorkers::FReplicationWorkers(int32_t ThreadCount, int32_t InCores)
{
    const int32_t Wanted = std::max(1, ThreadCount);
    Cores = InCores > 0 ? InCores : Wanted + 1;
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
    // Every thread idle before the first batch: a batch then gets the
    // helpers that cores and threads allow, not fewer because a thread was
    // still starting.
    std::unique_lock Guard(QueueLock);
    Started.wait(Guard, [this] { return IdleWorkers.size() == Workers.size(); });
}

FReplicationWorkers::~FReplicationWorkers() { Dispose(); }

FReplicationWorkers& FReplicationWorkers::Shared()
{
    static FReplicationWorkers Pool(ProcessorCount() - 1, ProcessorCount());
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
    const int32_t Wanted = bDisposed.load(std::memory_order_acquire)
                               ? 0
                               : std::min({Count - 1, std::max(Helpers, 0), static_cast<int32_t>(Workers.size())});
    if (Wanted == 0)
    {
        const FPacketSendBatch SendBatch;
        const FSnapshotReferenceBatch References;
        for (int32_t Index = 0; Index < Count; ++Index) Function(Context, Index);
        return 0;
    }

    FBatch Batch(Function, Context, Count, Wanted);
    {
        std::lock_guard Guard(QueueLock);
        ++Working;
        GiveIdleThreads(Batch);
        // The helpers no core is free for now come as cores free up.
        if (Batch.Wanted > 0) OpenBatch(Batch);
    }

    // The caller goes on after a job of its own threw: it may be the batch's
    // only participant, and every job still runs once.
    for (;;)
    {
        try
        {
            DrainShare(Batch);
            break;
        }
        catch (...)
        {
            RecordError(Batch, std::current_exception());
        }
    }

    {
        std::unique_lock Guard(QueueLock);
        CloseBatch(Batch);
        // Every job has been handed out, so a helper that has not started
        // would find nothing left: it is not waited for.
        CountDown(Batch, CallOff(Batch));
        --Working;
        // The cores this caller and its called-off helpers leave go to
        // batches that still want helpers.
        GiveIdleThreadsToOpenBatches();
        Batch.Finished.wait(Guard, [&Batch] { return Batch.Remaining == 0; });
    }

    if (Batch.bHasError.load(std::memory_order_acquire)) throw FReplicationWorkersError(std::move(Batch.Error));
    return Batch.Given;
}

void FReplicationWorkers::GiveIdleThreads(FBatch& Batch)
{
    // The threads that went idle last first: their caches still hold what
    // the previous pass touched.
    while (Batch.Wanted > 0 && Working < Cores && !IdleWorkers.empty())
    {
        FWorker& Worker = *IdleWorkers.back();
        IdleWorkers.pop_back();
        Worker.bIdle = false;
        Worker.Assigned = &Batch;
        Worker.Wake.notify_one();
        ++Working;
        --Batch.Wanted;
        ++Batch.Given;
        ++Batch.Remaining;
    }
}

void FReplicationWorkers::GiveIdleThreadsToOpenBatches()
{
    FBatch* Batch = FirstOpen;
    while (Batch != nullptr && Working < Cores && !IdleWorkers.empty())
    {
        FBatch* Following = Batch->NextOpen;
        GiveIdleThreads(*Batch);
        if (Batch->Wanted == 0) CloseBatch(*Batch);
        Batch = Following;
    }
}

FReplicationWorkers::FBatch* FReplicationWorkers::JoinOpenBatch()
{
    for (FBatch* Batch = FirstOpen; Batch != nullptr;)
    {
        FBatch* Following = Batch->NextOpen;
        if (Batch->Next.load(std::memory_order_relaxed) >= Batch->Count)
        {
            // Nothing left to hand out: no helper will ever be of use to it.
            CloseBatch(*Batch);
        }
        else
        {
            --Batch->Wanted;
            ++Batch->Given;
            ++Batch->Remaining;
            if (Batch->Wanted == 0) CloseBatch(*Batch);
            return Batch;
        }
        Batch = Following;
    }
    return nullptr;
}

void FReplicationWorkers::OpenBatch(FBatch& Batch)
{
    Batch.bOpen = true;
    Batch.PreviousOpen = LastOpen;
    Batch.NextOpen = nullptr;
    (LastOpen != nullptr ? LastOpen->NextOpen : FirstOpen) = &Batch;
    LastOpen = &Batch;
}

void FReplicationWorkers::CloseBatch(FBatch& Batch)
{
    if (!Batch.bOpen) return;
    (Batch.PreviousOpen != nullptr ? Batch.PreviousOpen->NextOpen : FirstOpen) = Batch.NextOpen;
    (Batch.NextOpen != nullptr ? Batch.NextOpen->PreviousOpen : LastOpen) = Batch.PreviousOpen;
    Batch.PreviousOpen = Batch.NextOpen = nullptr;
    Batch.bOpen = false;
}

int32_t FReplicationWorkers::CallOff(FBatch& Batch)
{
    int32_t Off = 0;
    for (const std::unique_ptr<FWorker>& Worker : Workers)
    {
        if (Worker->Assigned != &Batch) continue;
        // Woken but not up yet: it goes back to waiting, and stays the
        // first choice of the next batch.
        Worker->Assigned = nullptr;
        Worker->bIdle = true;
        IdleWorkers.push_back(Worker.get());
        --Working;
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
    // Whether this thread holds one of the Working places: from the moment
    // it is given a batch until it finds none to go on to.
    bool bWorking = false;
    for (;;)
    {
        if (bDisposed.load(std::memory_order_relaxed)) return;
        FBatch* Batch = Self.Assigned;
        Self.Assigned = nullptr;
        if (Batch != nullptr) bWorking = true;
        // A thread that has just finished a share keeps its core for a batch
        // that still wants helpers; a thread not at work takes one only when
        // a core is free.
        if (Batch == nullptr && (bWorking || Working < Cores))
        {
            Batch = JoinOpenBatch();
            if (Batch != nullptr && !bWorking)
            {
                ++Working;
                bWorking = true;
            }
        }
        if (Batch == nullptr)
        {
            if (bWorking)
            {
                --Working;
                bWorking = false;
            }
            if (!Self.bIdle)
            {
                Self.bIdle = true;
                IdleWorkers.push_back(&Self);
                if (IdleWorkers.size() == Workers.size()) Started.notify_all();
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

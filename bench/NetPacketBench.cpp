#include "Core/BitWriter.h"
#include "Core/ErederIzuravi.h"
#include "Core/Name.h"
#include "Core/Object.h"
#include "Core/ObjectArena.h"
#include "Core/Package.h"
#include "Net/NetGuidCache.h"
#include "Net/NetPacketNotify.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace vorel;

// One outgoing packet's notification: the header with a full 8-word history
// written at the start of a reused send buffer, then the commit.
void BM_WritePacketHeaderWithHistory(benchmark::State& State)
{
    FNetPacketNotify Notify;
    Notify.Init(SequenceNumber(0), SequenceNumber(0));
    FBitWriter SendBuffer(8038, false, false);
    uint32_t InSeq = 0;
    for (auto _ : State)
    {
        SendBuffer.Reset();
        // The peer's packets keep arriving, so the unconfirmed history stays long.
        ++InSeq;
        Notify.AckSeq(SequenceNumber(InSeq), (InSeq % 7) != 0);
        Notify.WriteHeader(SendBuffer, false);
        Notify.WriteHeader(SendBuffer, true);
        Notify.CommitAndIncrementOutSeq();
        if (Notify.GetAckRecordCount() > 256)
        {
            // Acknowledge everything so that the record stays bounded.
            FNotificationHeader Ack;
            Ack.Seq = Notify.GetInSeq() + 1;
            Ack.AckedSeq = Notify.GetOutSeq() - 1;
            Ack.History.SetWord(0, ~0u);
            Notify.Update(Ack, [](SequenceNumber, bool) {});
        }
        benchmark::DoNotOptimize(SendBuffer.GetData());
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_WritePacketHeaderWithHistory);

// Replication workers asking for the GUIDs of objects that mostly have one
// already, with a few first assignments mixed in.
struct FGuidBenchObjects
{
    FObjectArena Arena;
    UPackage* Package = Make<UPackage>(nullptr, "/Game/Maps/Arena", EObjectFlags::NoFlags);
    std::vector<UObject*> Objects;
    FGuidBenchObjects()
    {
        for (int32_t I = 0; I < 4096; ++I)
            Objects.push_back(Make<UObject>(Package, "Thing_" + std::to_string(I), EObjectFlags::LoadedFromPath));
    }
    template <typename T>
    T* Make(UObject* Outer, const std::string& Name, EObjectFlags Flags)
    {
        auto Object = std::make_unique<T>();
        Object->Outer = Outer;
        Object->Name = FName(Name);
        Object->Flags = Flags;
        return Arena.Adopt(std::move(Object));
    }
};

void BM_GetOrAssignNetGUID(benchmark::State& State)
{
    static FGuidBenchObjects* Shared = nullptr;
    static FNetGUIDCache* Cache = nullptr;
    if (State.thread_index() == 0)
    {
        Shared = new FGuidBenchObjects();
        Cache = new FNetGUIDCache(RErederIzuravi{});
    }
    // Google Benchmark starts every thread's loop together after setup.
    size_t Index = static_cast<size_t>(State.thread_index()) * 977;
    for (auto _ : State)
    {
        Index = (Index + 61) & 4095;
        benchmark::DoNotOptimize(Cache->GetOrAssignNetGUID(Shared->Objects[Index]));
    }
    State.SetItemsProcessed(State.iterations());
    if (State.thread_index() == 0)
    {
        delete Cache;
        delete Shared;
    }
}
BENCHMARK(BM_GetOrAssignNetGUID)->Threads(1)->Threads(8)->UseRealTime();

} // namespace

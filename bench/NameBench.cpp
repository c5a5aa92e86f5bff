#include "Core/Name.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
using namespace vorel;

// Texts already in the pool, as replication and RPC reading see them.
const std::vector<std::string>& KnownTexts()
{
    static const std::vector<std::string> Texts = [] {
        std::vector<std::string> Out;
        for (int i = 0; i < 1024; ++i) Out.push_back("BenchActor" + std::to_string(i) + "_" + std::to_string(i % 17));
        for (const std::string& Text : Out) (void)FName(Text);
        return Out;
    }();
    return Texts;
}

// Making a name from text that is already interned: suffix split plus a
// shared-lock lookup. Run on several threads it shows whether readers scale.
void BM_NameFromKnownText(benchmark::State& State)
{
    const auto& Texts = KnownTexts();
    size_t i = static_cast<size_t>(State.thread_index()) * 131;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(FName(Texts[i & 1023]));
        ++i;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_NameFromKnownText)->ThreadRange(1, 4)->UseRealTime();

// Interning new texts: the exclusive path. Each iteration adds one entry.
void BM_NameInternNew(benchmark::State& State)
{
    std::string Text = "BenchNew" + std::to_string(State.thread_index()) + "x";
    const size_t Base = Text.size();
    static std::atomic<uint64_t> Serial{0};
    for (auto _ : State)
    {
        Text.resize(Base);
        Text += std::to_string(Serial.fetch_add(1, std::memory_order_relaxed));
        benchmark::DoNotOptimize(FName(Text));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_NameInternNew)->ThreadRange(1, 4)->UseRealTime();

// Printing a name: lock-free id-to-text plus the suffix, into a reused buffer.
void BM_NameAppendString(benchmark::State& State)
{
    const FName Name("BenchPrinted_42");
    std::string Out;
    Out.reserve(64);
    for (auto _ : State)
    {
        Out.clear();
        Name.AppendString(Out);
        benchmark::DoNotOptimize(Out.data());
    }
}
BENCHMARK(BM_NameAppendString)->ThreadRange(1, 4)->UseRealTime();

// Comparison and hashing are integer operations.
void BM_NameCompareAndHash(benchmark::State& State)
{
    const FName A("BenchCompare_1");
    const FName B("BenchCompare_2");
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(A == B);
        benchmark::DoNotOptimize(std::hash<FName>{}(A));
    }
}
BENCHMARK(BM_NameCompareAndHash);

} // namespace

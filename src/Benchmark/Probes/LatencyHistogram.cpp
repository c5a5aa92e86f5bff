#include "Benchmark/Probes/LatencyHistogram.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace vorel
{

namespace
{
constexpr int64_t HistogramLinear = int64_t{1} << FLatencyHistogram::SubBucketBits; // exact buckets
constexpr int64_t HistogramHalf = HistogramLinear / 2; // buckets per doubling above
constexpr int HistogramShifts = 42 - FLatencyHistogram::SubBucketBits + 1;
} // namespace

size_t FLatencyHistogram::BucketCount() { return static_cast<size_t>(HistogramLinear + HistogramShifts * HistogramHalf); }

FLatencyHistogram::FLatencyHistogram() : Counts(new std::atomic<int64_t>[BucketCount()])
{
    for (size_t I = 0; I < BucketCount(); ++I) Counts[I].store(0, std::memory_order_relaxed);
}

size_t FLatencyHistogram::BucketOf(int64_t Ticks)
{
    const uint64_t Value = static_cast<uint64_t>(std::clamp<int64_t>(Ticks, 0, MaxTicks));
    if (Value < static_cast<uint64_t>(HistogramLinear)) return static_cast<size_t>(Value);
    const int Top = 63 - std::countl_zero(Value); // at least SubBucketBits
    const int Shift = Top - (SubBucketBits - 1);
    const uint64_t Leading = Value >> Shift; // HistogramHalf .. HistogramLinear - 1
    return static_cast<size_t>(HistogramLinear + (Shift - 1) * HistogramHalf + (static_cast<int64_t>(Leading) - HistogramHalf));
}

double FLatencyHistogram::TicksOfBucket(size_t Bucket)
{
    const int64_t Index = static_cast<int64_t>(Bucket);
    if (Index < HistogramLinear) return static_cast<double>(Index);
    const int Shift = static_cast<int>((Index - HistogramLinear) / HistogramHalf) + 1;
    const int64_t Leading = (Index - HistogramLinear) % HistogramHalf + HistogramHalf;
    const int64_t Low = Leading << Shift;
    return static_cast<double>(Low) + static_cast<double>((int64_t{1} << Shift) - 1) / 2.0;
}

void FLatencyHistogram::Record(int64_t Ticks)
{
    Counts[BucketOf(Ticks)].fetch_add(1, std::memory_order_relaxed);
    Total.fetch_add(1, std::memory_order_relaxed);
}

int64_t FLatencyHistogram::Count() const { return Total.load(std::memory_order_relaxed); }

double FLatencyHistogram::PercentileMs(double P) const
{
    const int64_t N = Count();
    if (N == 0) return std::numeric_limits<double>::quiet_NaN();
    const double Rank = std::ceil(static_cast<double>(N) * (P / 100.0)) - 1;
    const int64_t Wanted = static_cast<int64_t>(std::clamp(Rank, 0.0, static_cast<double>(N - 1)));
    int64_t Seen = 0;
    for (size_t I = 0; I < BucketCount(); ++I)
    {
        Seen += Counts[I].load(std::memory_order_relaxed);
        if (Seen > Wanted) return TicksOfBucket(I) / 10'000.0;
    }
    return TicksOfBucket(BucketCount() - 1) / 10'000.0;
}

} // namespace vorel

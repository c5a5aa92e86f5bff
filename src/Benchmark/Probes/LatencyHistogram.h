#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace vorel
{

// Latencies in 100 ns ticks, counted in log-linear buckets: exact below
// 2048 ticks (0.2 ms), and within 1/2048 of the value above, up to about five
// days. Recording is one relaxed atomic increment, so any number of workers
// share one histogram at any rate without a lock and without keeping samples.
class FLatencyHistogram
{
public:
    static constexpr int SubBucketBits = 11;
    static constexpr int64_t MaxTicks = (int64_t{1} << 42) - 1;

    FLatencyHistogram();

    // Values below 0 count as 0, above MaxTicks as MaxTicks.
    void Record(int64_t Ticks);
    int64_t Count() const;
    // Nearest rank as Samples has it (the value at ceil(n * P / 100) - 1,
    // held to the list), in milliseconds; NaN when nothing was recorded.
    double PercentileMs(double P) const;

    static size_t BucketOf(int64_t Ticks);
    // The middle of the bucket's range of ticks.
    static double TicksOfBucket(size_t Bucket);
    static size_t BucketCount();

private:
    std::unique_ptr<std::atomic<int64_t>[]> Counts;
    std::atomic<int64_t> Total{0};
};

} // namespace vorel

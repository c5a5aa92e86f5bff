#pragma once

#include <mutex>
#include <vector>

namespace vorel
{

// Measured values (tick times, round trips) with nearest-rank statistics. One
// thread adds while another reads, so every operation takes the lock;
// Percentile sorts a copy, so adding goes on while it is computed.
class Samples
{
public:
    void Add(double X);
    // Nearest rank: the sample at ceil(n * P / 100) - 1, held to the list; NaN
    // when there are no samples.
    double Percentile(double P) const;
    // The largest sample, NaN when there are none.
    double Max() const;
    size_t Count() const;

private:
    mutable std::mutex Lock;
    std::vector<double> Values;
};

} // namespace vorel

#include "Benchmark/Samples.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorel
{

void Samples::Add(double X)
{
    std::lock_guard Guard(Lock);
    Values.push_back(X);
}

double Samples::Percentile(double P) const
{
    std::vector<double> Sorted;
    {
        std::lock_guard Guard(Lock);
        Sorted = Values;
    }
    if (Sorted.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(Sorted.begin(), Sorted.end());
    const double Last = static_cast<double>(Sorted.size() - 1);
    double Rank = std::ceil(static_cast<double>(Sorted.size()) * P / 100.0) - 1.0;
    if (!(Rank >= 0)) Rank = 0; // also a NaN percentage
    if (Rank > Last) Rank = Last;
    return Sorted[static_cast<size_t>(Rank)];
}

double Samples::Max() const
{
    std::lock_guard Guard(Lock);
    if (Values.empty()) return std::numeric_limits<double>::quiet_NaN();
    return *std::max_element(Values.begin(), Values.end());
}

size_t Samples::Count() const
{
    std::lock_guard Guard(Lock);
    return Values.size();
}

} // namespace vorel

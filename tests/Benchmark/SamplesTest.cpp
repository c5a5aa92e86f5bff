#include "Benchmark/Samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace vorel
{
namespace
{

TEST(Samples, PercentileIsTheNearestRank)
{
    Samples Twenty;
    for (int I = 20; I >= 1; --I) Twenty.Add(I); // order of adding does not matter
    EXPECT_EQ(Twenty.Percentile(95), 19);
    EXPECT_EQ(Twenty.Percentile(50), 10);
    EXPECT_EQ(Twenty.Percentile(100), 20);
    EXPECT_EQ(Twenty.Percentile(0), 1);
    EXPECT_EQ(Twenty.Percentile(250), 20);
    EXPECT_EQ(Twenty.Max(), 20);

    Samples One;
    One.Add(4.5);
    for (const double P : {0.0, 1.0, 50.0, 99.0, 100.0}) EXPECT_EQ(One.Percentile(P), 4.5);

    Samples None;
    EXPECT_TRUE(std::isnan(None.Percentile(50)));
    EXPECT_TRUE(std::isnan(None.Max()));
}

TEST(Samples, AddingGoesOnWhileStatisticsAreRead)
{
    Samples Shared;
    std::jthread Adder(
        [&]
        {
            for (int I = 0; I < 20000; ++I) Shared.Add(I);
        });
    for (int I = 0; I < 200; ++I) (void)Shared.Percentile(99);
    Adder.join();
    EXPECT_EQ(Shared.Count(), 20000u);
    EXPECT_EQ(Shared.Max(), 19999);
}

} // namespace
} // namespace vorel

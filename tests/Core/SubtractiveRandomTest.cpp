#include "Core/SubtractiveRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

using namespace vorel;

namespace
{
std::vector<int32_t> FirstDraws(int32_t Seed, size_t Count)
{
    FSubtractiveRandom Random(Seed);
    std::vector<int32_t> Draws;
    for (size_t Index = 0; Index < Count; ++Index) Draws.push_back(Random.Next());
    return Draws;
}
} // namespace

TEST(SubtractiveRandom, ReplaysTheKnownSequencesOfASeed)
{
    struct FCase
    {
        int32_t Seed;
        std::vector<int32_t> Expected;
    };
    const FCase Cases[] = {
        {0, {1559595546, 1755192844, 1649316166, 1198642031, 442452829}},
        {12345, {143337951, 150666398, 1663795458, 1097663221}},
        // The largest seed drives the table through 32-bit wrap-around and
        // lands next to seed 0.
        {2147483647, {1559595546, 1755192844, 1649316172, 1198642031}},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(FirstDraws(Case.Seed, Case.Expected.size()), Case.Expected) << Case.Seed;
}

TEST(SubtractiveRandom, ANegativeSeedActsAsItsMagnitudeAndTheLowestAsTheHighest)
{
    EXPECT_EQ(FirstDraws(-12345, 8), FirstDraws(12345, 8));
    EXPECT_EQ(FirstDraws(std::numeric_limits<int32_t>::min(), 8), FirstDraws(std::numeric_limits<int32_t>::max(), 8));
}

TEST(SubtractiveRandom, DoublesAreTheDrawOverTheModulusAndStayBelowOne)
{
    FSubtractiveRandom Draws(0);
    FSubtractiveRandom Doubles(0);
    for (int Index = 0; Index < 2000; ++Index)
    {
        const double Value = Doubles.NextDouble();
        EXPECT_EQ(Value, static_cast<double>(Draws.Next()) / 2147483647.0);
        EXPECT_GE(Value, 0.0);
        EXPECT_LT(Value, 1.0);
    }
}

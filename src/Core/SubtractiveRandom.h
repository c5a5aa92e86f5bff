#pragma once

#include <array>
#include <cstdint>

namespace vorel
{

// Knuth's seeded subtractive generator, reproduced exactly: a seed must
// replay the same sequence on every machine, because the storm's circles are
// drawn from it and an operator replays a match by its seed.
class FSubtractiveRandom
{
public:
    explicit FSubtractiveRandom(int32_t Seed);

    // The next draw, in [0, 2147483646].
    int32_t Next();
    // The next value divided by 2147483647, in [0, 1).
    double NextDouble();
    // A uniform integer in [0, MaxExclusive): NextDouble scaled and
    // truncated; 0 when MaxExclusive is not above 0.
    int32_t NextInt(int32_t MaxExclusive);

private:
    static constexpr int32_t MBig = 2147483647;
    std::array<int32_t, 56> Table{};
    int32_t Cursor = 0;
    int32_t Lagged = 21;
};

} // namespace vorel

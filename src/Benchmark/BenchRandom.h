#pragma once

#include <cstdint>
#include <random>

namespace vorel
{

// The benchmark's seeded generator: a match seeded with its ordinal draws the
// same sequences and circles on every run, so two runs load the server alike.
class FBenchRandom
{
public:
    explicit FBenchRandom(uint32_t Seed) : Engine(Seed) {}

    // An integer in 0 .. Bound - 1 (Bound > 0).
    int32_t NextInt(int32_t Bound) { return static_cast<int32_t>(Engine() % static_cast<uint32_t>(Bound)); }
    // A float in [0, 1): 24 random bits, so 1 itself is never reached.
    float NextFloat() { return static_cast<float>(Engine() >> 8) * (1.0f / 16777216.0f); }

private:
    std::mt19937 Engine;
};

} // namespace vorel

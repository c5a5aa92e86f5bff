#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel::mapgen
{

// The generator's own random numbers: splitmix64, so the map is the same on
// every machine and with every standard library. Each kind of feature draws
// from a stream of its own, named by a label, so that a feature added later
// (with its own label) moves nothing that was placed before it.
class FMapRandom
{
public:
    explicit FMapRandom(uint64_t Seed) : State(Seed) {}
    FMapRandom(uint64_t MapSeed, std::string_view Label) : State(MapSeed ^ LabelHash(Label)) {}

    uint64_t Next()
    {
        State += 0x9E3779B97F4A7C15ull;
        uint64_t Z = State;
        Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
        Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
        return Z ^ (Z >> 31);
    }
    // [0, 1) with 53 random bits.
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double Low, double High) { return Low + (High - Low) * Unit(); }
    // [0, Count), Count above 0.
    int32_t Below(int32_t Count) { return int32_t(Next() % uint64_t(Count)); }
    int32_t Between(int32_t Low, int32_t High) { return Low + Below(High - Low + 1); }
    bool Chance(double Probability) { return Unit() < Probability; }

    // FNV-1a over the label's bytes.
    static uint64_t LabelHash(std::string_view Label)
    {
        uint64_t Hash = 14695981039346656037ull;
        for (const char C : Label)
        {
            Hash ^= uint8_t(C);
            Hash *= 1099511628211ull;
        }
        return Hash;
    }

private:
    uint64_t State;
};

// Fisher-Yates from the back, one draw per place: the order every generated
// table was made with.
template <typename T>
void Shuffle(FMapRandom& Random, std::vector<T>& Items)
{
    for (size_t I = Items.size(); I > 1; --I) std::swap(Items[I - 1], Items[size_t(Random.Below(int32_t(I)))]);
}

} // namespace vorel::mapgen

#include "World/WorldRandom.h"

namespace vorel
{

namespace
{

// splitmix64: spreads one seed over the streams, so that neighbouring seeds
// and neighbouring streams start far apart.
uint64_t WorldRandomMix(uint64_t Value)
{
    Value += 0x9E3779B97F4A7C15ull;
    Value = (Value ^ (Value >> 30)) * 0xBF58476D1CE4E5B9ull;
    Value = (Value ^ (Value >> 27)) * 0x94D049BB133111EBull;
    return Value ^ (Value >> 31);
}

} // namespace

FWorldRandom::FWorldRandom(std::optional<uint64_t> Seed) : WorldSeed(Seed)
{
    std::random_device Entropy;
    for (size_t Index = 0; Index < Streams.size(); ++Index)
    {
        if (WorldSeed)
            Streams[Index].seed(WorldRandomMix(*WorldSeed ^ WorldRandomMix(Index)));
        else
            Streams[Index].seed((static_cast<uint64_t>(Entropy()) << 32) | Entropy());
    }
}

FGuid FWorldRandom::NewGuid()
{
    std::mt19937_64& Generator = Stream(EWorldRandomStream::Guids);
    FGuid Guid;
    do
    {
        // One draw per statement: the order of two draws in one call's
        // arguments is the compiler's to choose, and clang and g++ choose
        // differently. The low half first, as every recorded world drew them.
        const uint64_t Low = Generator();
        const uint64_t High = Generator();
        Guid = FGuid::FromBits(High, Low);
    } while (!Guid.IsValid());
    return Guid;
}

float FWorldRandom::UnitFloat(EWorldRandomStream Which)
{
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(Stream(Which));
}

} // namespace vorel

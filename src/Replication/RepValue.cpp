#include "Replication/RepValue.h"

#include "Core/HexText.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <span>

namespace vorel
{

int64_t FRepValue::Hundredths(float Value)
{
    const double Scaled = std::round(double(Value) * 100.0);
    if (std::isnan(Scaled)) return std::numeric_limits<int64_t>::min();
    if (Scaled >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (Scaled <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return int64_t(Scaled);
}

uint64_t FRepValue::FingerprintOf(std::string_view Bytes)
{
    // Word by word: xor the word in, multiply by an odd constant, fold the
    // high half down. For a fixed state each step is one-to-one in the word
    // and every later step is one-to-one in the state, so a difference in one
    // word always survives to the end. A movement snapshot is 13 words.
    constexpr uint64_t Multiplier = 0xff51afd7ed558ccdULL;
    uint64_t Hash = uint64_t(Bytes.size()) * 0x9e3779b97f4a7c15ULL;
    const char* Next = Bytes.data();
    size_t Left = Bytes.size();
    auto Mix = [&](uint64_t Word) {
        Hash = (Hash ^ Word) * Multiplier;
        Hash ^= Hash >> 32;
    };
    for (; Left >= sizeof(uint64_t); Next += sizeof(uint64_t), Left -= sizeof(uint64_t))
    {
        uint64_t Word;
        std::memcpy(&Word, Next, sizeof(Word));
        Mix(Word);
    }
    if (Left != 0)
    {
        uint64_t Word = 0;
        std::memcpy(&Word, Next, Left);
        Mix(Word);
    }
    // Spreads the last words over every bit.
    Hash ^= Hash >> 33;
    Hash *= 0xc4ceb9fe1a85ec53ULL;
    Hash ^= Hash >> 33;
    // 0 means "not known".
    return Hash != 0 ? Hash : 1;
}

std::string FRepValue::ToString() const
{
    switch (Type)
    {
    case ERepValueType::Missing: return "FRepValue { Missing }";
    case ERepValueType::None: return "FRepValue { None }";
    case ERepValueType::Int: return fmt::format("FRepValue {{ Int = {} }}", A);
    case ERepValueType::Float: return fmt::format("FRepValue {{ Float = {} }}", F);
    case ERepValueType::Hundredths: return fmt::format("FRepValue {{ Hundredths = {}, {}, {} }}", A, B, C);
    case ERepValueType::Bytes:
        return fmt::format("FRepValue {{ Bytes = {} }}",
                           HexText(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size())));
    }
    return "FRepValue { }";
}

} // namespace vorel

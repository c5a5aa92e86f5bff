#pragma once

#include <cstdint>
#include <string>

namespace vorel
{

// A 16-byte globally unique id, as four 32-bit words.
struct FGuid
{
    uint32_t A = 0;
    uint32_t B = 0;
    uint32_t C = 0;
    uint32_t D = 0;

    bool IsValid() const { return (A | B | C | D) != 0; }

    // A new random id (never all zero) from the process's draws. Not a secret:
    // ids only have to differ. What a match makes draws from its world's
    // random source instead (FWorldRandom), so that a seeded match replays.
    static FGuid NewGuid();
    // The id of two 64-bit draws, high words first.
    static FGuid FromBits(uint64_t High, uint64_t Low)
    {
        return FGuid{static_cast<uint32_t>(High >> 32), static_cast<uint32_t>(High), static_cast<uint32_t>(Low >> 32),
                     static_cast<uint32_t>(Low)};
    }

    bool operator==(const FGuid&) const = default;
    // 32 upper-case hexadecimal digits, no separators.
    std::string ToString() const;
};

} // namespace vorel

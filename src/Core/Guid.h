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

    // A new random id (never all zero). Not a secret: ids only have to differ.
    static FGuid NewGuid();

    bool operator==(const FGuid&) const = default;
    // 32 upper-case hexadecimal digits, no separators.
    std::string ToString() const;
};

} // namespace vorel

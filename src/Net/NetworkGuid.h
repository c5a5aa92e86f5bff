#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorel
{

// The number that names an object on the wire. 0 is no object; 1 is the
// default GUID, never assigned, whose references always carry a path. Odd
// values are static (the client finds the object by its path), even values
// dynamic (the client creates the object itself).
struct FNetworkGUID
{
    uint32_t Value = 0;

    constexpr FNetworkGUID() = default;
    constexpr explicit FNetworkGUID(uint32_t InValue) : Value(InValue) {}

    static constexpr FNetworkGUID GetDefault() { return FNetworkGUID(1); }

    // Counter n of its kind gives n x 2 plus the static bit: the first
    // dynamic GUID is 2, the first static one 3.
    static constexpr FNetworkGUID Make(uint32_t Counter, bool bIsStatic)
    {
        return FNetworkGUID(Counter * 2u + (bIsStatic ? 1u : 0u));
    }

    constexpr bool IsValid() const { return Value != 0; }
    constexpr bool IsDefault() const { return Value == 1; }
    constexpr bool IsStatic() const { return (Value & 1u) != 0; }
    constexpr bool IsDynamic() const { return Value != 0 && (Value & 1u) == 0; }

    constexpr bool operator==(const FNetworkGUID& Other) const = default;
    std::string ToString() const { return std::to_string(Value); }
};

} // namespace vorel

template <>
struct std::hash<vorel::FNetworkGUID>
{
    size_t operator()(const vorel::FNetworkGUID& Guid) const noexcept { return Guid.Value; }
};

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

// An IPv4 or IPv6 address with a port: who a datagram came from or goes to.
// A small value type, cheap to copy and hash, so that the driver can key its
// connections by it and the handshake can sign it.
struct FIpEndpoint
{
    enum class EFamily : uint8_t
    {
        IPv4,
        IPv6
    };

    EFamily Family = EFamily::IPv4;
    // IPv4 uses the first four bytes (network order); the rest stay zero.
    std::array<uint8_t, 16> Address{};
    uint16_t Port = 0;

    bool operator==(const FIpEndpoint&) const = default;

    static FIpEndpoint V4(uint8_t A, uint8_t B, uint8_t C, uint8_t D, uint16_t Port);
    static FIpEndpoint V6(const std::array<uint8_t, 16>& Bytes, uint16_t Port);

    // "203.0.113.7:7777" or "[::1]:7777"; nullopt for anything else.
    static std::optional<FIpEndpoint> Parse(std::string_view Text);

    // The longest text form: "[" 45-character IPv6 "]:" 5-digit port.
    static constexpr size_t MaxTextLength = 1 + 45 + 2 + 5;

    // Writes the text form into Out (no terminator) and returns its length.
    // Lets hot paths format without allocating.
    size_t FormatTo(char (&Out)[MaxTextLength + 1]) const;

    // "203.0.113.7:7777" for IPv4, "[2001:db8::1]:7777" for IPv6.
    std::string ToString() const;
};

} // namespace vorel

template <>
struct std::hash<vorel::FIpEndpoint>
{
    size_t operator()(const vorel::FIpEndpoint& E) const noexcept
    {
        // FNV-1a over family, address and port.
        uint64_t H = 1469598103934665603ull;
        auto Mix = [&H](uint8_t B) {
            H ^= B;
            H *= 1099511628211ull;
        };
        Mix(static_cast<uint8_t>(E.Family));
        for (uint8_t B : E.Address) Mix(B);
        Mix(static_cast<uint8_t>(E.Port));
        Mix(static_cast<uint8_t>(E.Port >> 8));
        return static_cast<size_t>(H);
    }
};

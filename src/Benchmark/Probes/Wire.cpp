#include "Benchmark/Probes/Wire.h"

#include "Core/InvariantNumber.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <bit>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorel
{

namespace
{
constexpr uint8_t WireMagic[4] = {'V', 'R', 'L', 'B'};

template <typename T>
void WireStoreLittle(uint8_t* At, T Value)
{
    using U = std::make_unsigned_t<T>;
    U Bits = static_cast<U>(Value);
    if constexpr (std::endian::native != std::endian::little)
    {
        for (size_t I = 0; I < sizeof(T); ++I, Bits = static_cast<U>(Bits >> 8)) At[I] = static_cast<uint8_t>(Bits);
        return;
    }
    std::memcpy(At, &Bits, sizeof(Bits));
}

template <typename T>
T WireLoadLittle(const uint8_t* At)
{
    using U = std::make_unsigned_t<T>;
    U Bits = 0;
    if constexpr (std::endian::native != std::endian::little)
    {
        for (size_t I = sizeof(T); I-- > 0;) Bits = static_cast<U>((Bits << 8) | At[I]);
        return static_cast<T>(Bits);
    }
    std::memcpy(&Bits, At, sizeof(Bits));
    return static_cast<T>(Bits);
}

uint16_t WireCheckedPort(int64_t Port, std::string_view Text)
{
    if (Port < 0 || Port > 65535)
        throw std::out_of_range(fmt::format("'{}': port {} is outside 0 to 65535", Text, Port));
    return static_cast<uint16_t>(Port);
}

std::optional<FIpEndpoint> WireAddressLiteral(std::string_view Text)
{
    char Z[64];
    if (Text.empty() || Text.size() >= sizeof(Z)) return std::nullopt;
    std::memcpy(Z, Text.data(), Text.size());
    Z[Text.size()] = '\0';
    FIpEndpoint E;
    if (inet_pton(AF_INET, Z, E.Address.data()) == 1) return E;
    if (inet_pton(AF_INET6, Z, E.Address.data()) == 1)
    {
        E.Family = FIpEndpoint::EFamily::IPv6;
        return E;
    }
    return std::nullopt;
}

// Rule 2: an address literal, with the text of its port when one follows.
struct FWireLiteral
{
    FIpEndpoint Address;
    std::optional<std::string_view> Port;
};

std::optional<FWireLiteral> WireEndPointLiteral(std::string_view Text)
{
    if (Text.starts_with('['))
    {
        const size_t Close = Text.find(']');
        if (Close == std::string_view::npos) return std::nullopt;
        const std::optional<FIpEndpoint> Address = WireAddressLiteral(Text.substr(1, Close - 1));
        if (!Address || Address->Family != FIpEndpoint::EFamily::IPv6) return std::nullopt;
        const std::string_view Rest = Text.substr(Close + 1);
        if (Rest.empty()) return FWireLiteral{*Address, std::nullopt};
        if (!Rest.starts_with(':')) return std::nullopt;
        return FWireLiteral{*Address, Rest.substr(1)};
    }
    if (const std::optional<FIpEndpoint> Whole = WireAddressLiteral(Text)) return FWireLiteral{*Whole, std::nullopt};
    const size_t Colon = Text.rfind(':');
    if (Colon == std::string_view::npos) return std::nullopt;
    const std::optional<FIpEndpoint> Address = WireAddressLiteral(Text.substr(0, Colon));
    if (!Address || Address->Family != FIpEndpoint::EFamily::IPv4) return std::nullopt;
    return FWireLiteral{*Address, Text.substr(Colon + 1)};
}

std::vector<FIpEndpoint> WireResolve(const std::string& Host, std::string_view Text)
{
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_DGRAM;
    addrinfo* Found = nullptr;
    if (const int Error = getaddrinfo(Host.c_str(), nullptr, &Hints, &Found); Error != 0)
        throw std::runtime_error(fmt::format("'{}': cannot resolve '{}': {}", Text, Host, gai_strerror(Error)));
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> Owner(Found, &freeaddrinfo);
    std::vector<FIpEndpoint> Addresses;
    for (const addrinfo* At = Found; At; At = At->ai_next)
    {
        FIpEndpoint E;
        if (At->ai_family == AF_INET)
        {
            std::memcpy(E.Address.data(), &reinterpret_cast<const sockaddr_in*>(At->ai_addr)->sin_addr, 4);
        }
        else if (At->ai_family == AF_INET6)
        {
            E.Family = FIpEndpoint::EFamily::IPv6;
            std::memcpy(E.Address.data(), &reinterpret_cast<const sockaddr_in6*>(At->ai_addr)->sin6_addr, 16);
        }
        else
        {
            continue;
        }
        Addresses.push_back(E);
    }
    if (Addresses.empty()) throw std::runtime_error(fmt::format("'{}': '{}' resolves to no address", Text, Host));
    return Addresses;
}
} // namespace

void Wire::Write(std::span<uint8_t> Buffer, uint8_t Kind, uint32_t Id, uint32_t Sequence)
{
    if (Buffer.size() < HeaderSize)
        throw std::out_of_range(fmt::format("a probe datagram needs {} bytes, the buffer has {}", HeaderSize,
                                            Buffer.size()));
    uint8_t* At = Buffer.data();
    std::memcpy(At, WireMagic, sizeof(WireMagic));
    At[4] = Kind;
    WireStoreLittle(At + 5, Id);
    WireStoreLittle(At + 9, Sequence);
    WireStoreLittle(At + 13, NowNanoseconds());
}

bool Wire::TryRead(std::span<const uint8_t> Data, FProbeHeader& Out)
{
    Out = FProbeHeader{};
    if (Data.size() < HeaderSize || std::memcmp(Data.data(), WireMagic, sizeof(WireMagic)) != 0) return false;
    const uint8_t* At = Data.data();
    Out.Kind = At[4];
    Out.Id = WireLoadLittle<uint32_t>(At + 5);
    Out.Sequence = WireLoadLittle<uint32_t>(At + 9);
    Out.Timestamp = WireLoadLittle<int64_t>(At + 13);
    return true;
}

int64_t Wire::NowNanoseconds()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<int64_t>(Now.tv_sec) * 1'000'000'000 + Now.tv_nsec;
}

double Wire::MillisecondsSince(int64_t Timestamp)
{
    return static_cast<double>((NowNanoseconds() - Timestamp) / 100) / 10'000.0;
}

FIpEndpoint Wire::PickAddress(std::span<const FIpEndpoint> Addresses)
{
    for (const FIpEndpoint& Address : Addresses)
        if (Address.Family == FIpEndpoint::EFamily::IPv4) return Address;
    return Addresses.front();
}

FIpEndpoint Wire::ParseEndPoint(std::string_view Text, int32_t DefaultPort)
{
    if (const std::optional<int32_t> Port = FInvariantNumber::ParseInt32(Text))
    {
        FIpEndpoint Loopback = FIpEndpoint::V4(127, 0, 0, 1, WireCheckedPort(*Port, Text));
        return Loopback;
    }

    if (const std::optional<FWireLiteral> Literal = WireEndPointLiteral(Text))
    {
        FIpEndpoint Result = Literal->Address;
        if (!Literal->Port)
        {
            Result.Port = WireCheckedPort(DefaultPort, Text);
            return Result;
        }
        // "a.b.c.d:word" is no literal: rule 3 gives it the default port.
        if (const std::optional<int32_t> Given = FInvariantNumber::ParseInt32(*Literal->Port))
        {
            const uint16_t Port = WireCheckedPort(*Given, Text);
            Result.Port = Port != 0 ? Port : WireCheckedPort(DefaultPort, Text);
            return Result;
        }
    }

    std::string_view Host = Text;
    int64_t Port = DefaultPort;
    const size_t Colon = Text.rfind(':');
    if (Colon != std::string_view::npos && Colon != 0)
    {
        Host = Text.substr(0, Colon);
        if (const std::optional<int32_t> Given = FInvariantNumber::ParseInt32(Text.substr(Colon + 1))) Port = *Given;
    }
    const uint16_t Checked = WireCheckedPort(Port, Text);
    const std::vector<FIpEndpoint> Addresses = WireResolve(std::string(Host), Text);
    FIpEndpoint Result = PickAddress(Addresses);
    Result.Port = Checked;
    return Result;
}

} // namespace vorel

#include "Benchmark/Probes/Wire.h"

#include "Core/InvariantNumber.h"

#include <fmt/format.h>
#include <netdb.h>

#include <stdexcept>

namespace vorel
{

namespace
{
namespace ip = boost::asio::ip;

uint16_t CheckedPort(int32_t Port, std::string_view Text)
{
    if (Port < 0 || Port > 65535)
        throw std::invalid_argument(fmt::format("'{}': port {} is outside 0 to 65535", Text, Port));
    return static_cast<uint16_t>(Port);
}

// A whole decimal number with nothing else: the port part of "host:port".
std::optional<int32_t> WholeNumber(std::string_view Text) { return FInvariantNumber::ParseInt32(Text); }

std::optional<ip::address> Literal(std::string_view Text)
{
    boost::system::error_code Error;
    const ip::address Address = ip::make_address(std::string(Text), Error);
    if (Error) return std::nullopt;
    return Address;
}

// An IP endpoint literal: "a.b.c.d", "a.b.c.d:port", "v6", "[v6]", "[v6]:port".
std::optional<std::pair<ip::address, std::optional<std::string_view>>> EndPointLiteral(std::string_view Text)
{
    if (Text.starts_with('['))
    {
        const size_t Close = Text.find(']');
        if (Close == std::string_view::npos) return std::nullopt;
        const std::optional<ip::address> Address = Literal(Text.substr(1, Close - 1));
        if (!Address || !Address->is_v6()) return std::nullopt;
        const std::string_view Rest = Text.substr(Close + 1);
        if (Rest.empty()) return std::pair{*Address, std::optional<std::string_view>()};
        if (!Rest.starts_with(':')) return std::nullopt;
        return std::pair{*Address, std::optional<std::string_view>(Rest.substr(1))};
    }
    if (const std::optional<ip::address> Whole = Literal(Text)) return std::pair{*Whole, std::optional<std::string_view>()};
    const size_t Colon = Text.rfind(':');
    if (Colon == std::string_view::npos) return std::nullopt;
    const std::optional<ip::address> Address = Literal(Text.substr(0, Colon));
    if (!Address || !Address->is_v4()) return std::nullopt;
    return std::pair{*Address, std::optional<std::string_view>(Text.substr(Colon + 1))};
}

std::optional<ip::address> Resolve(const std::string& Host, bool bIPv4Only)
{
    addrinfo Hints{};
    Hints.ai_family = bIPv4Only ? AF_INET : AF_UNSPEC;
    Hints.ai_socktype = SOCK_DGRAM;
    addrinfo* Results = nullptr;
    if (getaddrinfo(Host.c_str(), nullptr, &Hints, &Results) != 0) return std::nullopt;
    std::optional<ip::address> Found;
    for (addrinfo* At = Results; At && !Found; At = At->ai_next)
    {
        if (At->ai_family == AF_INET)
        {
            const auto* V4 = reinterpret_cast<const sockaddr_in*>(At->ai_addr);
            Found = ip::address_v4(ntohl(V4->sin_addr.s_addr));
        }
        else if (At->ai_family == AF_INET6)
        {
            const auto* V6 = reinterpret_cast<const sockaddr_in6*>(At->ai_addr);
            ip::address_v6::bytes_type Bytes;
            std::copy(std::begin(V6->sin6_addr.s6_addr), std::end(V6->sin6_addr.s6_addr), Bytes.begin());
            Found = ip::address_v6(Bytes, V6->sin6_scope_id);
        }
    }
    freeaddrinfo(Results);
    return Found;
}
} // namespace

FUdpEndPoint Wire::ParseEndPoint(std::string_view Text, uint16_t DefaultPort)
{
    if (const std::optional<int32_t> Port = WholeNumber(Text))
        return FUdpEndPoint(ip::address_v4::loopback(), CheckedPort(*Port, Text));

    if (const auto Literal = EndPointLiteral(Text))
    {
        uint16_t Port = DefaultPort;
        if (Literal->second)
        {
            const std::optional<int32_t> Given = WholeNumber(*Literal->second);
            // A port part that is not a number means this is no literal after all.
            if (Given)
            {
                const uint16_t Checked = CheckedPort(*Given, Text);
                if (Checked != 0) Port = Checked;
                return FUdpEndPoint(Literal->first, Port);
            }
        }
        else
        {
            return FUdpEndPoint(Literal->first, Port);
        }
    }

    std::string_view Host = Text;
    uint16_t Port = DefaultPort;
    const size_t Colon = Text.rfind(':');
    if (Colon != std::string_view::npos && Colon != 0)
    {
        Host = Text.substr(0, Colon);
        if (const std::optional<int32_t> Given = WholeNumber(Text.substr(Colon + 1))) Port = CheckedPort(*Given, Text);
    }
    const std::string HostName(Host);
    std::optional<ip::address> Address = Resolve(HostName, true);
    if (!Address) Address = Resolve(HostName, false);
    if (!Address) throw std::invalid_argument(fmt::format("'{}': the name '{}' does not resolve", Text, HostName));
    return FUdpEndPoint(*Address, Port);
}

std::string Wire::ToString(const FUdpEndPoint& EndPoint)
{
    if (EndPoint.address().is_v6()) return fmt::format("[{}]:{}", EndPoint.address().to_string(), EndPoint.port());
    return fmt::format("{}:{}", EndPoint.address().to_string(), EndPoint.port());
}

} // namespace vorel

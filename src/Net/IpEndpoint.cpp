#include "Net/IpEndpoint.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace vorel
{

FIpEndpoint FIpEndpoint::V4(uint8_t A, uint8_t B, uint8_t C, uint8_t D, uint16_t Port)
{
    FIpEndpoint E;
    E.Family = EFamily::IPv4;
    E.Address[0] = A;
    E.Address[1] = B;
    E.Address[2] = C;
    E.Address[3] = D;
    E.Port = Port;
    return E;
}

FIpEndpoint FIpEndpoint::V6(const std::array<uint8_t, 16>& Bytes, uint16_t Port)
{
    FIpEndpoint E;
    E.Family = EFamily::IPv6;
    E.Address = Bytes;
    E.Port = Port;
    return E;
}

std::optional<FIpEndpoint> FIpEndpoint::Parse(std::string_view Text)
{
    std::string_view Host;
    std::string_view PortText;
    bool bV6 = false;
    if (!Text.empty() && Text.front() == '[')
    {
        const size_t Close = Text.find(']');
        if (Close == std::string_view::npos || Close + 1 >= Text.size() || Text[Close + 1] != ':') return std::nullopt;
        Host = Text.substr(1, Close - 1);
        PortText = Text.substr(Close + 2);
        bV6 = true;
    }
    else
    {
        const size_t Colon = Text.rfind(':');
        if (Colon == std::string_view::npos) return std::nullopt;
        Host = Text.substr(0, Colon);
        PortText = Text.substr(Colon + 1);
    }

    unsigned PortValue = 0;
    const auto [End, Error] = std::from_chars(PortText.data(), PortText.data() + PortText.size(), PortValue);
    if (PortText.empty() || Error != std::errc() || End != PortText.data() + PortText.size() || PortValue > 65535)
        return std::nullopt;

    char HostZ[64];
    if (Host.empty() || Host.size() >= sizeof(HostZ)) return std::nullopt;
    std::memcpy(HostZ, Host.data(), Host.size());
    HostZ[Host.size()] = '\0';

    FIpEndpoint E;
    E.Port = static_cast<uint16_t>(PortValue);
    if (bV6)
    {
        E.Family = EFamily::IPv6;
        if (inet_pton(AF_INET6, HostZ, E.Address.data()) != 1) return std::nullopt;
    }
    else
    {
        E.Family = EFamily::IPv4;
        if (inet_pton(AF_INET, HostZ, E.Address.data()) != 1) return std::nullopt;
    }
    return E;
}

size_t FIpEndpoint::FormatTo(char (&Out)[MaxTextLength + 1]) const
{
    size_t Length = 0;
    if (Family == EFamily::IPv6)
    {
        Out[Length++] = '[';
        inet_ntop(AF_INET6, Address.data(), Out + Length, INET6_ADDRSTRLEN);
        Length += std::strlen(Out + Length);
        Out[Length++] = ']';
    }
    else
    {
        inet_ntop(AF_INET, Address.data(), Out, INET_ADDRSTRLEN);
        Length = std::strlen(Out);
    }
    Out[Length++] = ':';
    const auto Result = std::to_chars(Out + Length, Out + MaxTextLength, Port);
    return static_cast<size_t>(Result.ptr - Out);
}

std::string FIpEndpoint::ToString() const
{
    char Text[MaxTextLength + 1];
    return std::string(Text, FormatTo(Text));
}

} // namespace vorel

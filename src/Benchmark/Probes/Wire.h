#pragma once

#include <boost/asio/ip/udp.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel
{

using FUdpEndPoint = boost::asio::ip::udp::endpoint;

// The probes' wire helpers. For now the endpoint reading that the command line
// needs for --target and --reflector.
class Wire
{
public:
    // A bare number is that port on 127.0.0.1; an IP literal (IPv4 with an
    // optional ":port", IPv6 bare or "[addr]:port") keeps its address, with
    // DefaultPort when it has no port or port 0; anything else is "host" or
    // "host:port", resolved by name with the first IPv4 address preferred.
    // Throws std::invalid_argument for a port outside 0..65535 or a name that
    // does not resolve.
    static FUdpEndPoint ParseEndPoint(std::string_view Text, uint16_t DefaultPort);

    // "address:port", IPv6 addresses in brackets.
    static std::string ToString(const FUdpEndPoint& EndPoint);
};

} // namespace vorel

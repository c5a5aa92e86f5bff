#pragma once

#include "Benchmark/Probes/ProbeSocket.h"
#include "Benchmark/Probes/Wire.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

struct ifaddrs;

namespace vorel
{

class Report;

// An address one of this machine's interfaces holds. A link-local IPv6
// address is only meaningful with its interface, so the scope is part of it.
struct FLocalAddress
{
    FIpEndpoint Address; // port 0
    uint32_t Scope = 0;

    bool operator==(const FLocalAddress&) const = default;
};

struct FLocalAddressHash
{
    size_t operator()(const FLocalAddress& Value) const noexcept
    {
        return std::hash<FIpEndpoint>{}(Value.Address) * 31u + Value.Scope;
    }
};

using FLocalAddressSet = std::unordered_set<FLocalAddress, FLocalAddressHash>;

// The NAT, STUN and hub-port probe (`nat`) and its far end (`nat reflect`).
//
// The probe asks STUN servers (RFC 5389 Binding, UDP, IPv4) for the public
// endpoint of one socket, compares the answers to tell a cone mapping from a
// symmetric one, checks which hub ports are free here and which public
// endpoint the first of them gets, and, given a reflector, which of them take
// unsolicited datagrams from the internet and how the NAT filters.
//
// Everything runs on the caller's thread with blocking sockets; every wait is
// bounded by a receive time-out or a deadline on the monotonic clock.
class NatBench
{
public:
    struct Settings
    {
        std::vector<int32_t> Ports;
        std::optional<FIpEndpoint> Reflector;
        std::vector<std::string> StunServers; // "host" or "host:port"

        bool operator==(const Settings&) const = default;
        std::string ToString() const;
    };

    // How long the probe waits. The defaults are the command's; tests shorten them.
    struct FTimings
    {
        std::chrono::milliseconds StunAttempt{700};   // each of a STUN query's three tries
        std::chrono::milliseconds InboundWait{3000};  // for the reflector's inbound test packets
        std::chrono::milliseconds FilteringWait{2000}; // for its filtering answer
    };

    static constexpr uint16_t StunDefaultPort = 3478;
    static constexpr int StunAttempts = 3;
    static constexpr size_t StunReplyBytes = 1024;
    // The reflector answers at most this many ports of one request, and the
    // probe lists at most this many.
    static constexpr size_t MaxInboundPorts = 64;

    // The STUN servers asked when the command line names none: the given host
    // names (the setting VOREL_STUN_HOSTS; nothing is built in) with the ports
    // of their STUN service, 3478 for the first and 19302 for the second and
    // third. At most three are used.
    static std::vector<std::string> DefaultStunServers(std::span<const std::string> Hosts);

    // One STUN Binding transaction from Socket (the caller's IPv4 UDP socket,
    // bound or not) with the server that Server names ("host", "host:port",
    // an IP literal, or a bare port on loopback). Returns the endpoint from
    // which the server saw the request, or none: for a text that does not
    // resolve or is not IPv4 (nothing is sent), a server that never answers
    // (after three tries of AttemptTimeout each) or an answer without a usable
    // mapped address. The socket's receive time-out is restored on every path;
    // a send the network refuses throws std::system_error.
    static std::optional<FIpEndpoint> Stun(FProbeSocket& Socket, std::string_view Server,
                                           std::chrono::milliseconds AttemptTimeout = std::chrono::milliseconds(700));
    // The same with the server already resolved (it must be IPv4).
    static std::optional<FIpEndpoint> Stun(FProbeSocket& Socket, const FIpEndpoint& Server,
                                           std::chrono::milliseconds AttemptTimeout = std::chrono::milliseconds(700));

    // The mapped endpoint of a Binding success response (header included):
    // the first usable XOR-MAPPED-ADDRESS, else the last usable MAPPED-ADDRESS,
    // else none. Never fails.
    static std::optional<FIpEndpoint> ParseMapped(std::span<const uint8_t> Reply);

    // Every unicast address of every interface (up or down, loopback
    // included). Throws std::system_error when the interface list cannot be
    // read: an empty set would claim "behind NAT" for any public address.
    static FLocalAddressSet LocalAddresses();
    // The same over a given reader of the list (tests).
    static FLocalAddressSet LocalAddresses(const std::function<int(ifaddrs**)>& Read);

    // Fills the section "nat"; runs to its end, Ctrl+C does not stop it.
    static void Run(Report& Target, const Settings& Options);
    static void Run(Report& Target, const Settings& Options, const FTimings& Timings);

    // The far end of a remote `nat --reflector`: listens on Port, answers
    // from Port + 1, until Cancel is requested. Throws std::out_of_range for a
    // port outside 0..65534 and std::system_error when a port cannot be bound,
    // before its first line.
    static void Reflect(int32_t Port, std::stop_token Cancel);

private:
    // One server's answer to the run's STUN socket.
    struct FStunAnswer
    {
        std::string Server; // as listed
        FIpEndpoint Host;   // the server it resolved to, port 0
        FIpEndpoint Mapped;
    };

    // The small steps of Run.
    // The server an answer came from. Its address, not its text: "127.0.0.1"
    // and "localhost" name one server, and asking it twice tells nothing
    // about the mapping.
    static FIpEndpoint StunHost(const FStunAnswer& Answer);
    static bool Answered(const std::optional<FIpEndpoint>& Mapped) { return Mapped.has_value(); }
    // A probe socket on 0.0.0.0 and Port with a 100 ms receive time-out.
    // Throws when the port cannot be bound.
    static std::pair<FProbeSocket, int32_t> OpenHubPort(int32_t Port);
    // Whether Answer saw the same endpoint as the first of Answers.
    static bool SameMapping(std::span<const FStunAnswer> Answers, const FStunAnswer& Answer);
    static std::optional<FIpEndpoint> StunOnHubPort(FProbeSocket& HubSocket, std::string_view Server,
                                                    std::chrono::milliseconds AttemptTimeout);
    static bool NotHeard(const std::unordered_set<int32_t>& Heard, int32_t Port) { return !Heard.contains(Port); }
};

} // namespace vorel

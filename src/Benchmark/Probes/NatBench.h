#pragma once

#include "Benchmark/Probes/Wire.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vorel
{

class Report;

// The NAT, STUN and hub-port probe. Its measuring part is not in this build
// yet: the command keeps its place in the run and its section.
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

    // The public STUN servers asked when the command line names none. Empty
    // until the probe itself is built.
    static const std::vector<std::string>& DefaultStunServers();

    // Fills the section "nat"; runs to its end, Ctrl+C does not stop it.
    static void Run(Report& Target, const Settings& Options);
    // The far end of a remote `nat --reflector`; returns once Cancel is requested.
    static void Reflect(int32_t Port, std::stop_token Cancel);
};

} // namespace vorel

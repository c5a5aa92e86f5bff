#pragma once

#include "Benchmark/Probes/Wire.h"
#include "Benchmark/RecordText.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace vorel
{

class Report;
class FConsoleWriter;

// The UDP packet-rate and round-trip probe. Its measuring part is not in this
// build yet: the command keeps its place in the run and its section.
class UdpBench
{
public:
    struct Settings
    {
        std::optional<FUdpEndPoint> Target; // none: loopback echo servers
        int32_t PacketSize = 400;
        FTimeSpan StepDuration{3};
        int32_t Streams = 1;
        double PlayerPacketsPerSecond = 60;
        bool Quick = false;

        bool operator==(const Settings&) const = default;
        std::string ToString() const;
    };

    // Fills the section "udp"; runs to its end, Ctrl+C does not stop it.
    static void Run(Report& Target, const Settings& Options);
    // The echo server for a remote `udp --target`; returns once Cancel is
    // requested. Prints to Console (null discards).
    static void Listen(int32_t Port, std::stop_token Cancel, FConsoleWriter* Console);
};

} // namespace vorel

#pragma once

#include "Benchmark/Probes/ProbeSocket.h"
#include "Benchmark/Probes/Wire.h"
#include "Benchmark/RecordText.h"
#include "Benchmark/Report.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vorel
{


// The UDP packet-rate and round-trip probe (`udp`) and its echo server
// (`udp listen`). A run measures the idle round trip, then ramps a
// packets-per-second target until the first step that is not clean. A step
// opens one connected socket per stream; each stream's sender paces echo
// requests on the step clock and its receiver counts the echo replies and
// samples their round trips. The echo servers are the probe's own on loopback
// (one per stream) or the one at Settings::Target.
class UdpBench
{
public:
    struct Settings
    {
        std::optional<FIpEndpoint> Target; // none: loopback echo servers
        int32_t PacketSize = 400;          // bytes per datagram, header included
        FTimeSpan StepDuration{3};
        int32_t Streams = 1; // below 1 runs one
        double PlayerPacketsPerSecond = 60;
        bool Quick = false;

        bool operator==(const Settings&) const = default;
        std::string ToString() const;
    };

    struct StepResult
    {
        double SentPps = 0;
        double ReceivedPps = 0;
        double LossPercent = 100;
        double RttP50 = 0; // ms
        double RttP99 = 0; // ms

        // Two not-a-number round trips are equal: two steps without replies are.
        bool operator==(const StepResult& Other) const;
        std::string ToString() const;
    };

    // The counts a step's figures come from, so they can be traced.
    struct FStepTotals
    {
        int64_t Sent = 0;
        int64_t Received = 0;
        double SendingSeconds = 0;
    };

    // A step as the ramp runs it: targets, settings, total rate, sending time.
    using FStepRunner = std::function<StepResult(std::span<const FIpEndpoint>, const Settings&, int32_t, FTimeSpan)>;

    // The probe's own echo servers on loopback, one per port, each running
    // Listen on a thread of its own until Stop (or destruction). A server that
    // fails (its port taken between FreeUdpPort and its bind) records why
    // instead of ending the process; ReportFailures turns that into notes.
    class FLoopbackEchoes
    {
    public:
        explicit FLoopbackEchoes(std::vector<int32_t> Ports);
        ~FLoopbackEchoes();
        FLoopbackEchoes(const FLoopbackEchoes&) = delete;
        FLoopbackEchoes& operator=(const FLoopbackEchoes&) = delete;

        // 127.0.0.1 and each port, in order.
        std::vector<FIpEndpoint> Endpoints() const;
        // Cancels every server and joins its thread (at once: Listen wakes on
        // the cancellation).
        void Stop();
        // Adds one note per failure not reported yet.
        void ReportFailures(Report::Section& Section);

    private:
        void Serve(size_t Index, std::stop_token Token);

        std::vector<int32_t> Ports;
        std::mutex Lock;
        std::vector<std::string> Failures;
        // Last: on every path (also a constructor that fails part-way) each
        // thread is asked to stop through its own token and joined before the
        // rest goes.
        std::vector<std::jthread> Threads;
    };

    static constexpr int32_t DefaultPort = 7788;
    // The echo server and the receivers read into 2048-byte buffers, so no
    // larger datagram comes back whole.
    static constexpr int32_t MaxPacketSize = 2048;
    static constexpr int SocketBufferBytes = 4 * 1024 * 1024;

    // The probe socket: IPv4 UDP, 4 MiB receive then send buffer, unbound,
    // blocking, no time-out.
    static FProbeSocket NewSocket();
    // A UDP port of 127.0.0.1 free at this moment (not held afterwards).
    static int32_t FreeUdpPort();
    // Count such ports, each a different one: a port is held until all are
    // chosen, since one let go at once may be handed out again.
    static std::vector<int32_t> FreeUdpPorts(size_t Count);

    // The echo server: answers every echo request on Port (all IPv4
    // addresses) with an echo reply to its sender, until Cancel is requested.
    // Prints its bound endpoint, then a progress line at most every 5 s, to
    // Console (null discards). Throws std::out_of_range for a port outside
    // 0..65535 and std::system_error when it cannot bind.
    static void Listen(int32_t Port, std::stop_token Cancel, FConsoleWriter* Console);

    // One step: Rate echo requests per second over all streams for Duration,
    // then a 300 ms drain. Stream i talks to Targets[i mod size]. Throws when
    // a stream cannot be opened; every thread and socket is released on
    // every path.
    static StepResult RunStep(std::span<const FIpEndpoint> Targets, const Settings& Options, int32_t Rate,
                              FTimeSpan Duration, FStepTotals* Totals = nullptr);

    // The `udp` command: fills the section "udp". Runs to its end: Ctrl+C does
    // not stop it. Throws std::invalid_argument, before the section is begun,
    // for a PacketSize the datagram cannot honour (below 21 or above 2048).
    static void Run(Report& Results, const Settings& Options);
    // The same with the ramp's steps run by Step (the clean rule's tests).
    static void Run(Report& Results, const Settings& Options, const FStepRunner& Step);

    // A ramp step is clean when it lost at most 2 % and sent at least 90 % of
    // its target.
    static bool IsClean(const StepResult& Result, int32_t TargetRate);
};

} // namespace vorel

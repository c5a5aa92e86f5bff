#pragma once

#include "Benchmark/Probes/ProbeSocket.h"
#include "Benchmark/Probes/RelayRouteTable.h"
#include "Benchmark/RecordText.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace vorel
{

class Report;

// The relay-capacity probe (`relay`): how many players a hub proxy on this
// machine could relay. Each step runs, inside the process and over loopback,
// a relay (FRelayForwarder) and a number of player pairs: the host side of a
// pair streams the player's downstream and the client side its upstream,
// every datagram through the relay to the pair's other side. The ramp grows
// the pair count until a step loses packets, turns slow, or outruns the
// machine's ability to generate its traffic.
class RelayBench
{
public:
    struct Settings
    {
        int32_t DownPps = 60;    // host -> client datagrams per second, per pair
        int32_t DownBytes = 400; // bytes of each (below 21 sends 21)
        int32_t UpPps = 30;      // client -> host datagrams per second, per pair
        int32_t UpBytes = 80;
        FTimeSpan StepDuration{3}; // how long each step sends
        int32_t MaxPairs = 5000;   // the largest ramp value that runs
        bool Quick = false;

        bool operator==(const Settings&) const = default;
        std::string ToString() const;
    };

    struct StepResult
    {
        int32_t Pairs = 0;
        double Pps = 0;           // data datagrams delivered per second of sending, both directions
        double Mbps = 0;          // payload offered at the configured sizes, scaled by the delivered share
        double LossPercent = 100; // of the data datagrams sent
        double P50 = 0;           // ms, sender to receiver through the relay; NaN without samples
        double P99 = 0;
        double Cpu = 0;     // process CPU in percent of all processors, sending start to drain end
        double SentPps = 0; // data datagrams sent per second of sending: did the senders keep pace?

        // Two not-a-number figures are equal: two steps without samples are.
        bool operator==(const StepResult& Other) const;
        std::string ToString() const;
    };

    // The counts a step's figures come from, so they can be traced.
    struct FStepTotals
    {
        int64_t Sent = 0;
        int64_t Received = 0;             // until the receivers stopped, the drain included
        int64_t ReceivedWhileSending = 0; // by the end of the sending time: what Pps counts
        double SendingSeconds = 0;
        int32_t RelaySockets = 0;
        int32_t Senders = 0;
        int64_t RegistrationsResent = 0;
        int64_t Unregistered = 0; // sides still without a route when sending began
    };

    // How a ramp step was judged.
    enum class EVerdict : uint8_t
    {
        Passed,
        Lossy,         // lost over 1 %
        Slow,          // p99 over 20 ms
        NoLatency,     // no latency sample, so the latency limit cannot be shown to hold
        SendersBehind, // sent under 90 % of what was due: the load, not the relay, ran out
    };

    // The step's thread and socket counts from the processors available.
    struct FShape
    {
        int32_t RelaySockets = 1; // processors / 2, held to 1..8
        int32_t Senders = 1;      // processors / 4, held to 1..4: also the host and the client sockets

        bool operator==(const FShape&) const = default;
    };

    using FStepRunner = std::function<StepResult(const Settings&, int32_t Pairs)>;

    // Sends the registration of one side of one pair to its relay socket;
    // throws when it cannot be sent.
    using FRegistrationSender = std::function<void(int32_t Pair, bool bHost)>;
    struct FRegistration
    {
        int64_t Resent = 0;       // registrations sent again after a settle found them missing
        int64_t Unregistered = 0; // sides still without a route at the end
    };

    static constexpr int32_t FullRamp[] = {25, 50, 100, 200, 400, 700, 1000, 1500, 2000, 3000, 5000};
    static constexpr int32_t QuickRamp[] = {50, 200, 500};
    // A registration the relay has not recorded after its settle is sent
    // again, up to this many rounds in all.
    static constexpr int32_t RegistrationRounds = 4;

    static FShape ShapeFor(int32_t Processors);

    // Registers both sides of every pair of Routes (host before client, pair
    // by pair), then settles. UDP may drop a registration (a relay socket's
    // queue overflows when thousands arrive at once) and a side without a
    // route would lose its whole stream; so after each settle the table is
    // read and what is missing is sent again, RegistrationRounds rounds in all.
    static FRegistration Register(const FRelayRouteTable& Routes, const FRegistrationSender& Send,
                                  std::chrono::milliseconds Settle);

    // A probe socket (UdpBench::NewSocket) bound to 127.0.0.1 on a port the
    // system picks, with the 200 ms receive time-out of the relay step.
    static FProbeSocket NewLoopbackSocket();

    // One step of Pairs pairs: about StepDuration plus registration, a 200 ms
    // settle and a 300 ms drain. Prints nothing. A socket that cannot be made
    // or a registration that cannot be sent throws; every thread and socket
    // of the step is released on every path.
    static StepResult RunStep(const Settings& Options, int32_t Pairs, FStepTotals* Totals = nullptr);

    static EVerdict Judge(const StepResult& Result, const Settings& Options);

    // The `relay` command: fills the section "relay". Runs to its end: Ctrl+C
    // does not stop it. A step that throws leaves the ramp with what the
    // section holds so far.
    static void Run(Report& Results, const Settings& Options);
    // The same with the ramp's steps run by Step (the ramp rule's tests).
    static void Run(Report& Results, const Settings& Options, const FStepRunner& Step);
};

} // namespace vorel

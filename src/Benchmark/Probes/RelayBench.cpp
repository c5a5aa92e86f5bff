#include "Benchmark/Probes/RelayBench.h"

#include "Benchmark/Probes/RelayForwarder.h"
#include "Benchmark/Probes/UdpBench.h"
#include "Benchmark/Probes/Wire.h"
#include "Benchmark/Report.h"
#include "Benchmark/Samples.h"
#include "Benchmark/SystemInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vorel
{

namespace
{
constexpr auto RelaySettle = std::chrono::milliseconds(200);
constexpr auto RelayDrain = std::chrono::milliseconds(300);
constexpr auto RelayReceiveTimeout = std::chrono::milliseconds(200);
constexpr size_t RelayReceiveBufferBytes = 2048;
// Every 16th data datagram of a receiver is timed: enough samples for a p99,
// and the sample list's lock stays off the per-datagram path.
constexpr int64_t RelaySampleEvery = 16;
// Datagrams per sendmmsg / recvmmsg of the senders and receivers: the load
// generators' system calls are shared, so on a small machine they leave more
// of it to the relay they measure.
constexpr size_t RelayBatchSlots = 32;

constexpr double RelayMaxLossPercent = 1.0;
constexpr double RelayMaxP99Ms = 20.0;
constexpr double RelayMinPace = 0.9;

constexpr const char* RelayRuleNote = "A step passes with under 1% loss and a 99th percentile relay latency under 20 ms.";
constexpr const char* RelayTwiceNote =
    "Traffic crosses the relay twice (in and out); throughputAtMax counts it once, as the players see it.";
constexpr const char* RelayNoPassNote = "Even the smallest step lost packets or took over 20 ms.";

bool RelaySameDouble(double A, double B) { return A == B || (std::isnan(A) && std::isnan(B)); }

int64_t RelayTicksOf(FTimeSpan Duration)
{
    const double Ticks = std::trunc(Duration.count() * 1e7);
    if (!(Ticks > 0)) return 0;
    return Ticks >= 9.2e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(Ticks);
}

double RelayProcessCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) / 1e9;
}

double RelayNominalPps(const RelayBench::Settings& Options, int32_t Pairs)
{
    return static_cast<double>(Pairs) * (static_cast<double>(Options.DownPps) + static_cast<double>(Options.UpPps));
}

// What one step's threads share. Everything but the counters, the samples and
// the stop request is set before any thread starts and only read afterwards.
struct FRelayStepState
{
    RelayBench::Settings Options;
    int32_t Pairs = 0;
    int32_t Senders = 1;
    int64_t DurationTicks = 0;
    const FRelayForwarder* Relay = nullptr;
    std::vector<FProbeSocket> HostSockets;
    std::vector<FProbeSocket> ClientSockets;
    int64_t ClockStart = 0; // ns, monotonic

    std::atomic<int64_t> Sent{0};
    std::atomic<int64_t> Received{0};
    Samples Latencies;
    std::atomic<bool> bStop{false};

    const FIpEndpoint& RelayOf(int32_t Pair) const
    {
        return Relay->Endpoint(static_cast<size_t>(Pair) % Relay->SocketCount());
    }
    FProbeSocket& HostOf(int32_t Pair) { return HostSockets[static_cast<size_t>(Pair % Senders)]; }
    FProbeSocket& ClientOf(int32_t Pair) { return ClientSockets[static_cast<size_t>(Pair % Senders)]; }
    bool OwnsPair(int32_t Sender, int32_t Pair) const { return Pair % Senders == Sender; }
    int64_t ElapsedTicks() const { return (Wire::NowNanoseconds() - ClockStart) / 100; }
};

// One direction of one sender: its batch of datagrams, zeroed once so the
// padding behind each header stays zero, and its running count.
struct FRelayStream
{
    FRelayStream(int32_t Bytes, int32_t PerPairPps, size_t OwnedPairs)
        : Size(std::max<size_t>(Wire::HeaderSize, static_cast<size_t>(std::max(Bytes, 0)))),
          Batch(RelayBatchSlots, Size), Rate(static_cast<double>(PerPairPps) * static_cast<double>(OwnedPairs))
    {
        for (size_t Slot = 0; Slot < Batch.Slots(); ++Slot) Batch.SetLength(Slot, Size);
    }

    size_t Size;
    FProbeBatch Batch;
    double Rate;
    int64_t Issued = 0;
};

// Sends every datagram of one direction that is due at Elapsed seconds, in
// batches; the pairs take turns. Returns whether any fell due.
bool RelaySendDue(FRelayStepState& State, FRelayStream& Stream, std::span<const int32_t> Pairs, bool bDown,
                  double Elapsed)
{
    const auto Due = static_cast<int64_t>(Elapsed * Stream.Rate);
    if (Stream.Issued >= Due) return false;
    const auto OwnedCount = static_cast<int64_t>(Pairs.size());
    while (Stream.Issued < Due)
    {
        const size_t Count = static_cast<size_t>(std::min<int64_t>(Due - Stream.Issued, RelayBatchSlots));
        // All of one sender's pairs share its host socket and its client socket.
        FProbeSocket& Socket = bDown ? State.HostOf(Pairs[0]) : State.ClientOf(Pairs[0]);
        for (size_t Slot = 0; Slot < Count; ++Slot)
        {
            const int64_t Sequence = Stream.Issued + static_cast<int64_t>(Slot);
            const int32_t Pair = Pairs[static_cast<size_t>(Sequence % OwnedCount)];
            const auto Id = static_cast<uint32_t>(Pair) * 2 + (bDown ? 1u : 0u);
            Stream.Batch.SetAddress(Slot, State.RelayOf(Pair));
            Wire::Write(Stream.Batch.Buffer(Slot), EProbeKind::RelayData, Id, static_cast<uint32_t>(Sequence));
        }
        // A refused send is not counted, and its sequence number is used up.
        int64_t Went = 0;
        for (size_t Next = 0; Next < Count;)
        {
            const size_t Out = Socket.SendBatch(Stream.Batch, Next, Count - Next, true);
            Went += static_cast<int64_t>(Out);
            Next += Out + (Next + Out < Count ? 1 : 0);
        }
        State.Sent.fetch_add(Went);
        Stream.Issued += static_cast<int64_t>(Count);
    }
    return true;
}

// Sender k: both ends of its pairs, paced by due count on the step clock.
// The schedule is absolute from the clock's start, so a sender that was held
// up sends its backlog at once; it never sleeps, and yields when nothing is due.
void RelaySendLoop(FRelayStepState& State, int32_t Sender)
{
    std::vector<int32_t> Owned;
    for (int32_t Pair = 0; Pair < State.Pairs; ++Pair)
        if (State.OwnsPair(Sender, Pair)) Owned.push_back(Pair);
    FRelayStream Down(State.Options.DownBytes, State.Options.DownPps, Owned.size());
    FRelayStream Up(State.Options.UpBytes, State.Options.UpPps, Owned.size());
    while (State.ElapsedTicks() < State.DurationTicks)
    {
        const double Elapsed = static_cast<double>(State.ElapsedTicks()) / 1e7;
        bool bSent = false;
        if (!Owned.empty())
        {
            // Every due downstream datagram goes before the upstream ones.
            bSent = RelaySendDue(State, Down, Owned, true, Elapsed);
            bSent = RelaySendDue(State, Up, Owned, false, Elapsed) || bSent;
        }
        if (!bSent) std::this_thread::yield();
    }
}

void RelayReceiveLoop(FRelayStepState& State, FProbeSocket& Socket)
{
    FProbeBatch Batch(RelayBatchSlots, RelayReceiveBufferBytes);
    FProbeHeader Header;
    int64_t Taken = 0;
    while (!State.bStop.load(std::memory_order_acquire))
    {
        EProbeReceive Status;
        const size_t Count = Socket.ReceiveBatch(Batch, Status);
        if (Status == EProbeReceive::Closed) return;
        int64_t Data = 0;
        for (size_t Slot = 0; Slot < Count; ++Slot)
        {
            if (!Wire::TryRead(Batch.Datagram(Slot), Header)) continue;
            if (Header.Kind != static_cast<uint8_t>(EProbeKind::RelayData)) continue;
            ++Data;
            if (++Taken % RelaySampleEvery == 0) State.Latencies.Add(Wire::MillisecondsSince(Header.Timestamp));
        }
        if (Data) State.Received.fetch_add(Data);
    }
}

// The step's receivers and senders. However the step leaves, the senders are
// joined (they end by the step clock) and the receivers are asked to stop,
// woken with shutdown() and joined, before their sockets close.
class FRelayStepThreads
{
public:
    explicit FRelayStepThreads(FRelayStepState& State) : State(State) {}
    FRelayStepThreads(const FRelayStepThreads&) = delete;
    FRelayStepThreads& operator=(const FRelayStepThreads&) = delete;
    ~FRelayStepThreads()
    {
        JoinSenders();
        StopReceivers();
    }

    void StartReceivers()
    {
        Receivers.reserve(State.HostSockets.size() + State.ClientSockets.size());
        for (FProbeSocket& Socket : State.HostSockets)
            Receivers.emplace_back([this, &Socket] { RelayReceiveLoop(State, Socket); });
        for (FProbeSocket& Socket : State.ClientSockets)
            Receivers.emplace_back([this, &Socket] { RelayReceiveLoop(State, Socket); });
    }
    void StartSenders()
    {
        Senders.reserve(static_cast<size_t>(State.Senders));
        for (int32_t K = 0; K < State.Senders; ++K) Senders.emplace_back([this, K] { RelaySendLoop(State, K); });
    }
    void JoinSenders() { Senders.clear(); }
    void StopReceivers()
    {
        State.bStop.store(true, std::memory_order_release);
        for (FProbeSocket& Socket : State.HostSockets) Socket.Shutdown();
        for (FProbeSocket& Socket : State.ClientSockets) Socket.Shutdown();
        Receivers.clear();
    }

private:
    FRelayStepState& State;
    std::vector<std::jthread> Receivers;
    std::vector<std::jthread> Senders;
};

} // namespace

std::string RelayBench::Settings::ToString() const
{
    return fmt::format("Settings {{ DownPps = {}, DownBytes = {}, UpPps = {}, UpBytes = {}, StepDuration = {}, "
                       "MaxPairs = {}, Quick = {} }}",
                       DownPps, DownBytes, UpPps, UpBytes, RecordText::TimeSpan(StepDuration), MaxPairs,
                       RecordText::Bool(Quick));
}

bool RelayBench::StepResult::operator==(const StepResult& Other) const
{
    return Pairs == Other.Pairs && RelaySameDouble(Pps, Other.Pps) && RelaySameDouble(Mbps, Other.Mbps) &&
           RelaySameDouble(LossPercent, Other.LossPercent) && RelaySameDouble(P50, Other.P50) &&
           RelaySameDouble(P99, Other.P99) && RelaySameDouble(Cpu, Other.Cpu) &&
           RelaySameDouble(SentPps, Other.SentPps);
}

std::string RelayBench::StepResult::ToString() const
{
    return fmt::format("StepResult {{ Pairs = {}, Pps = {}, Mbps = {}, LossPercent = {}, P50 = {}, P99 = {}, "
                       "Cpu = {}, SentPps = {} }}",
                       Pairs, RecordText::Double(Pps), RecordText::Double(Mbps), RecordText::Double(LossPercent),
                       RecordText::Double(P50), RecordText::Double(P99), RecordText::Double(Cpu),
                       RecordText::Double(SentPps));
}

RelayBench::FShape RelayBench::ShapeFor(int32_t Processors)
{
    return FShape{std::clamp(Processors / 2, 1, 8), std::clamp(Processors / 4, 1, 4)};
}

FProbeSocket RelayBench::NewLoopbackSocket()
{
    FProbeSocket Socket = UdpBench::NewSocket();
    Socket.Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
    Socket.SetReceiveTimeout(RelayReceiveTimeout);
    return Socket;
}

RelayBench::FRegistration RelayBench::Register(const FRelayRouteTable& Routes, const FRegistrationSender& Send,
                                               std::chrono::milliseconds Settle)
{
    FRegistration Outcome;
    const uint32_t Slots = static_cast<uint32_t>(Routes.Pairs()) * 2;
    for (int32_t Round = 0; Round < RegistrationRounds; ++Round)
    {
        int64_t Missing = 0;
        for (uint32_t Id = 0; Id < Slots; ++Id)
        {
            // Host 2p + 1 before client 2p of the same pair.
            const uint32_t Side = Id ^ 1u;
            if (Routes.IsRegistered(Side)) continue;
            ++Missing;
            Send(static_cast<int32_t>(Side >> 1), (Side & 1u) != 0);
        }
        if (Missing == 0) break;
        if (Round > 0) Outcome.Resent += Missing;
        std::this_thread::sleep_for(Settle);
    }
    for (uint32_t Id = 0; Id < Slots; ++Id)
        if (!Routes.IsRegistered(Id)) ++Outcome.Unregistered;
    return Outcome;
}

RelayBench::StepResult RelayBench::RunStep(const Settings& Options, int32_t Pairs, FStepTotals* Totals)
{
    if (Pairs < 1) throw std::invalid_argument(fmt::format("a relay step needs at least one pair, not {}", Pairs));
    const int32_t Processors = std::max(1, SystemInfo::LogicalCores());
    const FShape Shape = ShapeFor(Processors);

    FRelayStepState State;
    State.Options = Options;
    State.Pairs = Pairs;
    State.Senders = Shape.Senders;
    State.DurationTicks = RelayTicksOf(Options.StepDuration);

    // Declared before the sockets and threads that use it, so it outlives them.
    FRelayForwarder Relay(Shape.RelaySockets, Pairs);
    State.Relay = &Relay;
    for (int32_t I = 0; I < Shape.Senders; ++I) State.HostSockets.push_back(NewLoopbackSocket());
    for (int32_t I = 0; I < Shape.Senders; ++I) State.ClientSockets.push_back(NewLoopbackSocket());

    std::vector<uint8_t> Message(Wire::HeaderSize, 0); // one buffer for every registration
    const FRegistration Registered = Register(
        Relay.Routes(),
        [&State, &Message](int32_t Pair, bool bHost)
        {
            Wire::Write(Message, EProbeKind::RelayRegistration, static_cast<uint32_t>(Pair) * 2 + (bHost ? 1u : 0u), 0);
            FProbeSocket& From = bHost ? State.HostOf(Pair) : State.ClientOf(Pair);
            if (!From.SendTo(Message, State.RelayOf(Pair)))
                throw std::runtime_error(fmt::format("relay step: cannot send the registration of pair {} to {}", Pair,
                                                     State.RelayOf(Pair).ToString()));
        },
        RelaySettle);

    int64_t SendingTicks = 0;
    int64_t ReceivedWhileSending = 0;
    double CpuSeconds = 0;
    double WallSeconds = 0;
    {
        FRelayStepThreads Threads(State);
        Threads.StartReceivers();
        State.ClockStart = Wire::NowNanoseconds();
        const double CpuStart = RelayProcessCpuSeconds();
        Threads.StartSenders();
        Threads.JoinSenders();
        SendingTicks = State.ElapsedTicks();
        ReceivedWhileSending = State.Received.load();
        std::this_thread::sleep_for(RelayDrain);
        CpuSeconds = RelayProcessCpuSeconds() - CpuStart;
        WallSeconds = static_cast<double>(State.ElapsedTicks()) / 1e7;
        Relay.Stop();
        Threads.StopReceivers();
    }
    State.HostSockets.clear();
    State.ClientSockets.clear();

    const int64_t Sent = State.Sent.load();
    const int64_t Received = State.Received.load();
    const double Seconds = static_cast<double>(SendingTicks) / 1e7;
    if (Totals)
        *Totals = FStepTotals{Sent,          Received,           ReceivedWhileSending,   Seconds, Shape.RelaySockets,
                              Shape.Senders, Registered.Resent, Registered.Unregistered};

    StepResult Result;
    Result.Pairs = Pairs;
    // Arrivals after the sending time are not divided by it: a backlog the
    // relay delivers during the drain is not throughput it kept up with.
    Result.Pps = Seconds > 0 ? static_cast<double>(ReceivedWhileSending) / Seconds : 0;
    const double Share = Sent == 0 ? 0 : static_cast<double>(Received) / static_cast<double>(Sent);
    const double PayloadPerPair = static_cast<double>(Options.DownPps) * Options.DownBytes +
                                  static_cast<double>(Options.UpPps) * Options.UpBytes;
    Result.Mbps = PayloadPerPair * Pairs * Share * 8 / 1'000'000;
    Result.LossPercent =
        Sent == 0 ? 100 : std::max(0.0, static_cast<double>(Sent - Received) * 100 / static_cast<double>(Sent));
    Result.P50 = State.Latencies.Percentile(50);
    Result.P99 = State.Latencies.Percentile(99);
    Result.Cpu = WallSeconds > 0 ? 100 * CpuSeconds / WallSeconds / Processors : 0;
    Result.SentPps = Seconds > 0 ? static_cast<double>(Sent) / Seconds : 0;
    return Result;
}

RelayBench::EVerdict RelayBench::Judge(const StepResult& Result, const Settings& Options)
{
    // Not-a-number loss or latency fails: a step that took no sample has not
    // shown that it stayed within the limit.
    if (!(Result.LossPercent <= RelayMaxLossPercent)) return EVerdict::Lossy;
    if (std::isnan(Result.P99)) return EVerdict::NoLatency;
    if (Result.P99 > RelayMaxP99Ms) return EVerdict::Slow;
    if (!(Result.SentPps >= RelayMinPace * RelayNominalPps(Options, Result.Pairs))) return EVerdict::SendersBehind;
    return EVerdict::Passed;
}

void RelayBench::Run(Report& Results, const Settings& Options)
{
    Run(Results, Options, [](const Settings& StepOptions, int32_t Pairs) { return RunStep(StepOptions, Pairs); });
}

void RelayBench::Run(Report& Results, const Settings& Options, const FStepRunner& Step)
{
    Report::Section& Section = Results.Begin("relay", "Relay (hub proxy) capacity");
    Section.Add("perPlayerDown", fmt::format("{} pkt/s x {} B", Options.DownPps, Options.DownBytes));
    Section.Add("perPlayerUp", fmt::format("{} pkt/s x {} B", Options.UpPps, Options.UpBytes));
    Report::FTable& Ramp = Section.AddTable(
        "ramp", {"players", "packetsPerSec", "mbps", "lossPercent", "latencyP50ms", "latencyP99ms", "cpuPercent"});

    const std::span<const int32_t> Values =
        Options.Quick ? std::span<const int32_t>(QuickRamp) : std::span<const int32_t>(FullRamp);
    std::vector<int32_t> Kept;
    for (const int32_t Value : Values)
        if (Value <= Options.MaxPairs) Kept.push_back(Value);

    std::optional<StepResult> Best;
    std::optional<StepResult> Failed;
    EVerdict FailedVerdict = EVerdict::Passed;
    for (const int32_t Pairs : Kept)
    {
        const StepResult Result = Step(Options, Pairs);
        Ramp.Rows.push_back(
            {Pairs, Result.Pps, Result.Mbps, Result.LossPercent, Result.P50, Result.P99, Result.Cpu});
        Report::WriteLine(fmt::format("    {:>5} players: {} pkt/s relayed, {} Mbit/s, loss {}%, p99 {} ms, CPU {}%",
                                      Pairs, Report::Format(Result.Pps), Report::Format(Result.Mbps),
                                      Report::Format(Result.LossPercent), Report::Format(Result.P99),
                                      Report::Format(Result.Cpu)));
        const EVerdict Verdict = Judge(Result, Options);
        if (Verdict != EVerdict::Passed)
        {
            Failed = Result;
            FailedVerdict = Verdict;
            break;
        }
        Best = Result;
    }

    if (Best)
    {
        Section.Add("maxRelayedPlayers", Best->Pairs);
        Section.Add("relayedMatchesOf100", static_cast<double>(Best->Pairs) / 100);
        Section.Add("throughputAtMax", Best->Mbps, "Mbit/s");
        Section.Note(RelayRuleNote);
        Section.Note(RelayTwiceNote);
    }
    if (Kept.empty())
    {
        Section.Note(fmt::format("No step ran: the smallest step of the ramp, {} players, is above --max-players {}.",
                                 Values.front(), Options.MaxPairs));
        return;
    }
    if (!Failed) return;
    switch (FailedVerdict)
    {
    case EVerdict::SendersBehind:
        Section.Note(fmt::format("At {} players the senders sent only {} of the {} pkt/s due, so this machine ran out "
                                 "of room to generate the traffic before the relay showed its limit.",
                                 Failed->Pairs, Report::Format(Failed->SentPps),
                                 Report::Format(RelayNominalPps(Options, Failed->Pairs))));
        break;
    case EVerdict::NoLatency:
        Section.Note(fmt::format("At {} players no latency sample was taken, so the step could not show that it "
                                 "stayed under 20 ms.",
                                 Failed->Pairs));
        break;
    default:
        if (!Best) Section.Note(RelayNoPassNote);
        break;
    }
}

} // namespace vorel

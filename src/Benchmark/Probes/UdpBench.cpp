#include "Benchmark/Probes/UdpBench.h"

#include "Benchmark/Report.h"
#include "Benchmark/Samples.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vorel
{

namespace
{
constexpr int32_t UdpIdleRate = 1000;
constexpr FTimeSpan UdpIdleDuration{2};
constexpr auto UdpEchoStartPause = std::chrono::milliseconds(200);
constexpr auto UdpDrain = std::chrono::milliseconds(300);
constexpr auto UdpStepReceiveTimeout = std::chrono::milliseconds(200);
constexpr auto UdpEchoReceiveTimeout = std::chrono::milliseconds(500);
constexpr int64_t UdpEchoProgressTicks = 5 * 10'000'000; // 5 s in 100 ns units
constexpr size_t UdpReceiveBufferBytes = 2048;
constexpr int32_t UdpSamplesPerSecond = 2000;
// Datagrams per recvmmsg / sendmmsg: enough to halve the per-datagram cost of
// the system calls at high rates, small enough to keep a burst's buffers in cache.
constexpr size_t UdpBatchSlots = 32;

constexpr int32_t UdpNormalRamp[] = {5000, 10000, 25000, 50000, 100000, 200000, 400000, 800000};
constexpr int32_t UdpQuickRamp[] = {10000, 50000, 150000};

constexpr const char* UdpLoopbackNote =
    "Loopback: senders and echo servers share this machine, so the real sending ceiling is higher than shown.";
constexpr const char* UdpNoCleanStepNote =
    "Even the first step lost packets - check the target, and any firewall in between.";

bool UdpSameDouble(double A, double B) { return A == B || (std::isnan(A) && std::isnan(B)); }

int64_t UdpTicksOf(FTimeSpan Duration)
{
    const double Ticks = std::trunc(Duration.count() * 1e7);
    if (!(Ticks > 0)) return 0;
    return Ticks >= 9.2e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(Ticks);
}

double UdpMegabits(double PacketsPerSecond, int32_t PacketSize)
{
    return PacketsPerSecond * PacketSize * 8 / 1'000'000;
}

// What one step's threads share. The fixed fields and the clock are set
// before any thread starts and only read afterwards.
struct FUdpStepState
{
    std::span<const FIpEndpoint> Targets;
    int32_t PacketSize = 21;
    int32_t Rate = 0;
    int32_t Streams = 1;
    int64_t DurationTicks = 0;
    int32_t SampleInterval = 1;
    int64_t ClockStart = 0; // ns, monotonic

    std::atomic<int64_t> Sent{0};
    std::atomic<int64_t> Received{0};
    Samples RoundTrips;
    std::atomic<bool> bStop{false};

    int64_t ElapsedTicks() const { return (Wire::NowNanoseconds() - ClockStart) / 100; }
};

FProbeSocket UdpOpenStream(const FUdpStepState& State, int32_t Stream)
{
    FProbeSocket Socket = UdpBench::NewSocket();
    Socket.Connect(State.Targets[static_cast<size_t>(Stream) % State.Targets.size()]);
    Socket.SetReceiveTimeout(UdpStepReceiveTimeout);
    return Socket;
}

// Paces this stream's share of the rate on the step clock. The schedule is
// absolute from the clock's start: after a stall the backlog goes out back to
// back, in batches of one sendmmsg each, every datagram stamped as it is
// written. It never sleeps (a sleep's wake-up is far coarser than the gaps at
// these rates); ahead of schedule it yields.
void UdpSendLoop(FUdpStepState& State, FProbeSocket& Socket, int32_t Stream)
{
    const size_t Size = std::max<size_t>(Wire::HeaderSize, static_cast<size_t>(std::max(State.PacketSize, 0)));
    FProbeBatch Batch(UdpBatchSlots, Size); // zero-filled once: the padding stays zero
    for (size_t Slot = 0; Slot < Batch.Slots(); ++Slot) Batch.SetLength(Slot, Size);
    const double PerStream = static_cast<double>(State.Rate) / State.Streams;
    int64_t Issued = 0;
    while (State.ElapsedTicks() < State.DurationTicks)
    {
        const double Elapsed = static_cast<double>(State.ElapsedTicks()) / 1e7;
        const auto Due = static_cast<int64_t>(Elapsed * PerStream);
        if (Issued >= Due)
        {
            std::this_thread::yield();
            continue;
        }
        while (Issued < Due)
        {
            const size_t Count = static_cast<size_t>(std::min<int64_t>(Due - Issued, UdpBatchSlots));
            for (size_t Slot = 0; Slot < Count; ++Slot)
                Wire::Write(Batch.Buffer(Slot), EProbeKind::EchoRequest, static_cast<uint32_t>(Stream),
                            static_cast<uint32_t>(Issued + static_cast<int64_t>(Slot)));
            // A refused send (the far port reported unreachable) is not counted,
            // and its sequence number is used up.
            int64_t Sent = 0;
            for (size_t Next = 0; Next < Count;)
            {
                const size_t Went = Socket.SendBatch(Batch, Next, Count - Next, false);
                Sent += static_cast<int64_t>(Went);
                Next += Went + (Next + Went < Count ? 1 : 0);
            }
            State.Sent.fetch_add(Sent);
            Issued += static_cast<int64_t>(Count);
        }
    }
}

void UdpReceiveLoop(FUdpStepState& State, FProbeSocket& Socket)
{
    FProbeBatch Batch(UdpBatchSlots, UdpReceiveBufferBytes);
    FProbeHeader Header;
    const auto Interval = static_cast<uint32_t>(State.SampleInterval);
    while (!State.bStop.load(std::memory_order_acquire))
    {
        EProbeReceive Status;
        const size_t Count = Socket.ReceiveBatch(Batch, Status);
        if (Status == EProbeReceive::Closed) return;
        int64_t Replies = 0;
        for (size_t Slot = 0; Slot < Count; ++Slot)
        {
            if (!Wire::TryRead(Batch.Datagram(Slot), Header)) continue;
            if (Header.Kind != static_cast<uint8_t>(EProbeKind::EchoReply)) continue;
            ++Replies;
            if (Header.Sequence % Interval == 0) State.RoundTrips.Add(Wire::MillisecondsSince(Header.Timestamp));
        }
        if (Replies) State.Received.fetch_add(Replies);
    }
}

// The step's threads. Whatever way the step leaves, the receivers are asked to
// stop, woken and joined, and the senders joined, before the sockets close.
class FUdpStepThreads
{
public:
    FUdpStepThreads(FUdpStepState& State, std::vector<FProbeSocket>& Sockets) : State(State), Sockets(Sockets) {}
    FUdpStepThreads(const FUdpStepThreads&) = delete;
    FUdpStepThreads& operator=(const FUdpStepThreads&) = delete;
    ~FUdpStepThreads()
    {
        JoinSenders();
        StopReceivers();
    }

    void StartReceivers()
    {
        Receivers.reserve(Sockets.size());
        for (FProbeSocket& Socket : Sockets)
            Receivers.emplace_back([this, &Socket] { UdpReceiveLoop(State, Socket); });
    }
    void StartSenders()
    {
        Senders.reserve(Sockets.size());
        for (size_t I = 0; I < Sockets.size(); ++I)
            Senders.emplace_back([this, I] { UdpSendLoop(State, Sockets[I], static_cast<int32_t>(I)); });
    }
    void JoinSenders() { Senders.clear(); }
    // A receiver sees the stop request at its next pass; Shutdown ends the
    // receive it may be blocked in, which close() would not.
    void StopReceivers()
    {
        State.bStop.store(true, std::memory_order_release);
        for (FProbeSocket& Socket : Sockets) Socket.Shutdown();
        Receivers.clear();
    }

private:
    FUdpStepState& State;
    std::vector<FProbeSocket>& Sockets;
    std::vector<std::jthread> Receivers;
    std::vector<std::jthread> Senders;
};

} // namespace

UdpBench::FLoopbackEchoes::FLoopbackEchoes(std::vector<int32_t> EchoPorts) : Ports(std::move(EchoPorts))
{
    Failures.resize(Ports.size());
    Threads.reserve(Ports.size());
    for (size_t I = 0; I < Ports.size(); ++I)
        Threads.emplace_back([this, I](std::stop_token Token) { Serve(I, Token); });
}

UdpBench::FLoopbackEchoes::~FLoopbackEchoes() { Stop(); }

std::vector<FIpEndpoint> UdpBench::FLoopbackEchoes::Endpoints() const
{
    std::vector<FIpEndpoint> Result;
    for (const int32_t Port : Ports) Result.push_back(FIpEndpoint::V4(127, 0, 0, 1, static_cast<uint16_t>(Port)));
    return Result;
}

void UdpBench::FLoopbackEchoes::Stop()
{
    // Every server is asked first, so they wind down together.
    for (std::jthread& Thread : Threads) Thread.request_stop();
    Threads.clear();
}

void UdpBench::FLoopbackEchoes::ReportFailures(Report::Section& Section)
{
    std::lock_guard Guard(Lock);
    for (size_t I = 0; I < Failures.size(); ++I)
    {
        if (Failures[I].empty()) continue;
        Section.Note(fmt::format("The loopback echo server of stream {} (127.0.0.1:{}) failed, so that stream gets "
                                 "no echo replies: {}",
                                 I, Ports[I], Failures[I]));
        Failures[I].clear();
    }
}

void UdpBench::FLoopbackEchoes::Serve(size_t Index, std::stop_token Token)
{
    // An error here must not escape the thread, where it would end the process.
    std::string Failure;
    try
    {
        Listen(Ports[Index], Token, nullptr);
        return;
    }
    catch (const std::exception& Error)
    {
        Failure = Error.what();
    }
    catch (...)
    {
        Failure = "unknown error";
    }
    std::lock_guard Guard(Lock);
    Failures[Index] = std::move(Failure);
}

bool UdpBench::StepResult::operator==(const StepResult& Other) const
{
    return UdpSameDouble(SentPps, Other.SentPps) && UdpSameDouble(ReceivedPps, Other.ReceivedPps) &&
           UdpSameDouble(LossPercent, Other.LossPercent) && UdpSameDouble(RttP50, Other.RttP50) &&
           UdpSameDouble(RttP99, Other.RttP99);
}

std::string UdpBench::StepResult::ToString() const
{
    return fmt::format("StepResult {{ SentPps = {}, ReceivedPps = {}, LossPercent = {}, RttP50 = {}, RttP99 = {} }}",
                       RecordText::Double(SentPps), RecordText::Double(ReceivedPps), RecordText::Double(LossPercent),
                       RecordText::Double(RttP50), RecordText::Double(RttP99));
}

std::string UdpBench::Settings::ToString() const
{
    return fmt::format("Settings {{ Target = {}, PacketSize = {}, StepDuration = {}, Streams = {}, "
                       "PlayerPacketsPerSecond = {}, Quick = {} }}",
                       Target ? Target->ToString() : "", PacketSize, RecordText::TimeSpan(StepDuration), Streams,
                       RecordText::Double(PlayerPacketsPerSecond), RecordText::Bool(Quick));
}

FProbeSocket UdpBench::NewSocket()
{
    FProbeSocket Socket = FProbeSocket::OpenIPv4();
    Socket.SetBufferSizes(SocketBufferBytes, SocketBufferBytes);
    return Socket;
}

int32_t UdpBench::FreeUdpPort()
{
    FProbeSocket Socket = FProbeSocket::OpenIPv4();
    Socket.Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
    return Socket.LocalEndpoint().Port;
}

std::vector<int32_t> UdpBench::FreeUdpPorts(size_t Count)
{
    std::vector<FProbeSocket> Held;
    std::vector<int32_t> Ports;
    Held.reserve(Count);
    Ports.reserve(Count);
    for (size_t I = 0; I < Count; ++I)
    {
        Held.push_back(FProbeSocket::OpenIPv4());
        Held.back().Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
        Ports.push_back(Held.back().LocalEndpoint().Port);
    }
    return Ports;
}

void UdpBench::Listen(int32_t Port, std::stop_token Cancel, FConsoleWriter* Console)
{
    if (Port < 0 || Port > 65535)
        throw std::out_of_range(fmt::format("udp echo server: port {} is outside 0 to 65535", Port));
    FProbeSocket Socket = NewSocket();
    Socket.Bind(FIpEndpoint::V4(0, 0, 0, 0, static_cast<uint16_t>(Port)));
    if (Console)
        Console->WriteLine("udp echo server on UDP " + Socket.LocalEndpoint().ToString() + " - Ctrl+C to stop");

    // Received and answered in batches: each reply goes back from the slot it
    // arrived in, to the address it came from.
    FProbeBatch Batch(UdpBatchSlots, UdpReceiveBufferBytes);
    int64_t Echoed = 0;
    int64_t IntervalStart = Wire::NowNanoseconds();
    Socket.SetReceiveTimeout(UdpEchoReceiveTimeout);
    // Wakes a receive in progress at once; the time-out alone would take up to
    // half a second to notice the request.
    const std::stop_callback Wake(Cancel, [&Socket] { Socket.Shutdown(); });

    FProbeHeader Header;
    while (!Cancel.stop_requested())
    {
        EProbeReceive Status;
        const size_t Count = Socket.ReceiveBatch(Batch, Status);
        if (Status == EProbeReceive::Closed) break;
        if (Count == 0) continue;
        bool bAnswered = false;
        // Runs of echo requests go back in one call each; anything else is dropped.
        for (size_t Slot = 0; Slot < Count;)
        {
            size_t End = Slot;
            for (; End < Count; ++End)
            {
                // A longer datagram is handled as its first 2048 bytes.
                const std::span<uint8_t> Datagram = Batch.Datagram(End);
                if (!Wire::TryRead(Datagram, Header) || Header.Kind != static_cast<uint8_t>(EProbeKind::EchoRequest))
                    break;
                Datagram[Wire::KindOffset] = static_cast<uint8_t>(EProbeKind::EchoReply);
            }
            for (size_t Next = Slot; Next < End;)
            {
                const size_t Went = Socket.SendBatch(Batch, Next, End - Next, true);
                Echoed += static_cast<int64_t>(Went);
                Next += Went + (Next + Went < End ? 1 : 0); // a refused reply is lost, not counted
            }
            bAnswered = bAnswered || End > Slot;
            Slot = End + 1;
        }
        const int64_t Now = Wire::NowNanoseconds();
        if (bAnswered && (Now - IntervalStart) / 100 > UdpEchoProgressTicks)
        {
            if (Console) Console->WriteLine(fmt::format("  echoed {} packet(s)", Echoed));
            IntervalStart = Now;
        }
    }
}

UdpBench::StepResult UdpBench::RunStep(std::span<const FIpEndpoint> Targets, const Settings& Options, int32_t Rate,
                                       FTimeSpan Duration, FStepTotals* Totals)
{
    if (Targets.empty()) throw std::invalid_argument("a UDP probe step needs at least one echo server");
    FUdpStepState State;
    State.Targets = Targets;
    State.PacketSize = Options.PacketSize;
    State.Rate = Rate;
    State.Streams = std::max(1, Options.Streams);
    State.DurationTicks = UdpTicksOf(Duration);
    State.SampleInterval = std::max(1, Rate / UdpSamplesPerSecond);

    std::vector<FProbeSocket> Sockets;
    Sockets.reserve(static_cast<size_t>(State.Streams));
    for (int32_t I = 0; I < State.Streams; ++I) Sockets.push_back(UdpOpenStream(State, I));

    int64_t SendingTicks = 0;
    {
        FUdpStepThreads Threads(State, Sockets);
        Threads.StartReceivers();
        State.ClockStart = Wire::NowNanoseconds();
        Threads.StartSenders();
        Threads.JoinSenders();
        SendingTicks = State.ElapsedTicks();
        std::this_thread::sleep_for(UdpDrain);
        Threads.StopReceivers();
    }
    Sockets.clear();

    const int64_t Sent = State.Sent.load();
    const int64_t Received = State.Received.load();
    const double Seconds = static_cast<double>(SendingTicks) / 1e7;
    if (Totals) *Totals = FStepTotals{Sent, Received, Seconds};

    StepResult Result;
    Result.SentPps = Seconds > 0 ? static_cast<double>(Sent) / Seconds : 0;
    Result.ReceivedPps = Seconds > 0 ? static_cast<double>(Received) / Seconds : 0;
    Result.LossPercent =
        Sent == 0 ? 100 : std::max(0.0, static_cast<double>(Sent - Received) * 100 / static_cast<double>(Sent));
    Result.RttP50 = State.RoundTrips.Percentile(50);
    Result.RttP99 = State.RoundTrips.Percentile(99);
    return Result;
}

bool UdpBench::IsClean(const StepResult& Result, int32_t TargetRate)
{
    return Result.LossPercent <= 2 && Result.SentPps >= 0.9 * TargetRate;
}

void UdpBench::Run(Report& Results, const Settings& Options)
{
    Run(Results, Options,
        [](std::span<const FIpEndpoint> Targets, const Settings& StepOptions, int32_t Rate, FTimeSpan Duration)
        { return RunStep(Targets, StepOptions, Rate, Duration); });
}

void UdpBench::Run(Report& Results, const Settings& Options, const FStepRunner& Step)
{
    // A smaller datagram cannot carry the header, and the echo server returns
    // at most 2048 bytes: either way the bit rates would not be what was sent.
    if (Options.PacketSize < static_cast<int32_t>(Wire::HeaderSize) || Options.PacketSize > MaxPacketSize)
        throw std::invalid_argument(fmt::format(
            "--size {}: a UDP probe datagram is {} to {} bytes (its header, and what the echo server returns)",
            Options.PacketSize, Wire::HeaderSize, MaxPacketSize));

    const std::string Title = Options.Target ? "UDP to " + Options.Target->ToString() : "UDP stack (loopback)";
    Report::Section& Section = Results.Begin("udp", Title);

    std::optional<FLoopbackEchoes> Echoes;
    std::vector<FIpEndpoint> Targets;
    if (Options.Target)
    {
        Targets.push_back(*Options.Target);
    }
    else
    {
        Echoes.emplace(FreeUdpPorts(static_cast<size_t>(std::max(1, Options.Streams))));
        Targets = Echoes->Endpoints();
        std::this_thread::sleep_for(UdpEchoStartPause);
        Section.Note(UdpLoopbackNote);
        Echoes->ReportFailures(Section);
    }

    Section.Add("packetSize", Options.PacketSize, "bytes");
    Section.Add("streams", Options.Streams);

    StepResult Idle;
    std::optional<std::string> IdleFailure;
    try
    {
        Idle = Step(Targets, Options, UdpIdleRate, UdpIdleDuration);
    }
    catch (const std::exception& Error)
    {
        Idle.RttP50 = Idle.RttP99 = std::numeric_limits<double>::quiet_NaN();
        IdleFailure = Error.what();
    }
    Section.Add("rttIdleP50", Idle.RttP50, "ms");
    Section.Add("rttIdleP99", Idle.RttP99, "ms");
    if (IdleFailure) Section.Note("The idle step failed: " + *IdleFailure);

    Report::FTable& Ramp = Section.AddTable(
        "ramp", {"targetPps", "sentPps", "receivedPps", "lossPercent", "rttP50ms", "rttP99ms", "mbps"});
    const std::span<const int32_t> Rates = Options.Quick ? std::span<const int32_t>(UdpQuickRamp)
                                                         : std::span<const int32_t>(UdpNormalRamp);
    std::optional<StepResult> Best;
    for (const int32_t Rate : Rates)
    {
        StepResult Result;
        try
        {
            Result = Step(Targets, Options, Rate, Options.StepDuration);
        }
        catch (const std::exception& Error)
        {
            // One row that says the step did not measure, and the run goes on
            // to its summary (and the command line to the results file).
            Ramp.Rows.push_back({Rate, FReportValue(), FReportValue(), FReportValue(), FReportValue(), FReportValue(),
                                 FReportValue()});
            Report::WriteLine(fmt::format("    {:>7} pps target: failed: {}", Rate, Error.what()));
            Section.Note(fmt::format("The step at {} pps failed: {}", Rate, Error.what()));
            break;
        }
        Ramp.Rows.push_back({Rate, Result.SentPps, Result.ReceivedPps, Result.LossPercent, Result.RttP50,
                             Result.RttP99, UdpMegabits(Result.ReceivedPps, Options.PacketSize)});
        Report::WriteLine(fmt::format("    {:>7} pps target: sent {}, back {}, loss {}%, rtt p99 {} ms", Rate,
                                      Report::Format(Result.SentPps), Report::Format(Result.ReceivedPps),
                                      Report::Format(Result.LossPercent), Report::Format(Result.RttP99)));
        if (!IsClean(Result, Rate)) break;
        Best = Result;
    }

    if (Echoes)
    {
        Echoes->Stop();
        Echoes->ReportFailures(Section);
    }

    if (Best)
    {
        Section.Add("maxCleanPps", Best->ReceivedPps, "packets/s");
        Section.Add("maxCleanThroughput", UdpMegabits(Best->ReceivedPps, Options.PacketSize), "Mbit/s");
        Section.Add("playersBySendRate", Best->ReceivedPps / Options.PlayerPacketsPerSecond);
        Section.Note(fmt::format("playersBySendRate assumes {:.0f} packets/s per player (from `matches` when it ran "
                                 "first, else a typical figure).",
                                 std::round(Options.PlayerPacketsPerSecond)));
    }
    else
    {
        Section.Note(UdpNoCleanStepNote);
    }
}

} // namespace vorel

#include "Benchmark/Probes/NatBench.h"

#include "Benchmark/Probes/ProbeSocket.h"
#include "Benchmark/Probes/ReflectorLimit.h"
#include "Benchmark/Probes/UdpBench.h"
#include "Benchmark/RecordText.h"
#include "Benchmark/Report.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace vorel
{

namespace
{

using FNatClock = std::chrono::steady_clock;

// RFC 5389: the Binding method, its success response, the magic cookie and
// the two attributes that carry the mapped address.
constexpr std::array<uint8_t, 4> NatStunCookie{0x21, 0x12, 0xA4, 0x42};
constexpr size_t NatStunHeaderBytes = 20;
constexpr uint16_t NatStunBindingSuccess = 0x0101;
constexpr uint16_t NatStunMappedAddress = 0x0001;
constexpr uint16_t NatStunXorMappedAddress = 0x0020;

constexpr size_t NatPortListHeaderBytes = Wire::HeaderSize + 2;
constexpr size_t NatReceiveBytes = 2048;
constexpr std::chrono::milliseconds NatPollPause{20};
constexpr std::chrono::milliseconds NatInboundTimeout{100};
constexpr std::chrono::milliseconds NatReflectorTimeout{500};
constexpr int NatProbeCopies = 3;

uint16_t NatReadBigEndian16(std::span<const uint8_t> Bytes, size_t At)
{
    return static_cast<uint16_t>(Bytes[At] << 8 | Bytes[At + 1]);
}

uint16_t NatReadLittleEndian16(std::span<const uint8_t> Bytes, size_t At)
{
    return static_cast<uint16_t>(Bytes[At] | Bytes[At + 1] << 8);
}

// The address alone, "203.0.113.7".
std::string NatAddressText(const FIpEndpoint& Endpoint)
{
    const auto& A = Endpoint.Address;
    return fmt::format("{}.{}.{}.{}", A[0], A[1], A[2], A[3]);
}

// A query sets its own receive time-out and gives the caller's back on every
// way out, an exception included.
class FNatTimeoutScope
{
public:
    FNatTimeoutScope(FProbeSocket& Socket, std::chrono::milliseconds Timeout) : Socket(Socket)
    {
        socklen_t Length = sizeof(Saved);
        if (getsockopt(Socket.Handle(), SOL_SOCKET, SO_RCVTIMEO, &Saved, &Length) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot read the UDP receive time-out");
        Socket.SetReceiveTimeout(Timeout);
    }
    ~FNatTimeoutScope() { setsockopt(Socket.Handle(), SOL_SOCKET, SO_RCVTIMEO, &Saved, sizeof(Saved)); }
    FNatTimeoutScope(const FNatTimeoutScope&) = delete;
    FNatTimeoutScope& operator=(const FNatTimeoutScope&) = delete;

private:
    FProbeSocket& Socket;
    timeval Saved{};
};

bool NatBytesWaiting(const FProbeSocket& Socket)
{
    int Waiting = 0;
    return ioctl(Socket.Handle(), FIONREAD, &Waiting) == 0 && Waiting > 0;
}

// A server text as an IPv4 endpoint; none when it does not resolve or is not IPv4.
std::optional<FIpEndpoint> NatStunServerEndpoint(std::string_view Server)
{
    try
    {
        const FIpEndpoint Endpoint = Wire::ParseEndPoint(Server, NatBench::StunDefaultPort);
        if (Endpoint.Family != FIpEndpoint::EFamily::IPv4) return std::nullopt;
        return Endpoint;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

void NatSendOrThrow(FProbeSocket& Socket, std::span<const uint8_t> Bytes, const FIpEndpoint& To, const char* What)
{
    if (!Socket.SendTo(Bytes, To))
        throw std::system_error(errno, std::generic_category(), fmt::format("cannot send {} to {}", What, To.ToString()));
}

std::string NatJoinPorts(const std::vector<int32_t>& Ports)
{
    return fmt::format("{}", fmt::join(Ports, ","));
}

} // namespace

std::string NatBench::Settings::ToString() const
{
    return fmt::format("Settings {{ Ports = {}, Reflector = {}, StunServers = {} }}", RecordText::List(Ports),
                       Reflector ? Reflector->ToString() : "none", RecordText::List(StunServers));
}

std::vector<std::string> NatBench::DefaultStunServers(std::span<const std::string> Hosts)
{
    static constexpr std::array<uint16_t, 3> ServicePorts{3478, 19302, 19302};
    std::vector<std::string> Servers;
    for (size_t I = 0; I < std::min(Hosts.size(), ServicePorts.size()); ++I)
        Servers.push_back(fmt::format("{}:{}", Hosts[I], ServicePorts[I]));
    return Servers;
}

// --- the STUN binding query ------------------------------------------------

std::optional<FIpEndpoint> NatBench::ParseMapped(std::span<const uint8_t> Reply)
{
    std::optional<FIpEndpoint> Result;
    const size_t Length = Reply.size();
    size_t At = NatStunHeaderBytes;
    while (At + 4 <= Length)
    {
        const uint16_t Type = NatReadBigEndian16(Reply, At);
        const uint16_t Declared = NatReadBigEndian16(Reply, At + 2);
        const std::span<const uint8_t> Value = Reply.subspan(At + 4, std::min<size_t>(Declared, Length - At - 4));
        if (Value.size() >= 8 && Value[1] == 0x01)
        {
            uint16_t Port = NatReadBigEndian16(Value, 2);
            std::array<uint8_t, 4> Address{Value[4], Value[5], Value[6], Value[7]};
            if (Type == NatStunXorMappedAddress)
            {
                Port ^= static_cast<uint16_t>(NatStunCookie[0] << 8 | NatStunCookie[1]);
                for (size_t I = 0; I < 4; ++I) Address[I] ^= NatStunCookie[I];
                return FIpEndpoint::V4(Address[0], Address[1], Address[2], Address[3], Port);
            }
            if (Type == NatStunMappedAddress) Result = FIpEndpoint::V4(Address[0], Address[1], Address[2], Address[3], Port);
        }
        At += 4 + ((static_cast<size_t>(Declared) + 3) & ~size_t{3});
    }
    return Result;
}

std::optional<FIpEndpoint> NatBench::Stun(FProbeSocket& Socket, std::string_view Server,
                                          std::chrono::milliseconds AttemptTimeout)
{
    const std::optional<FIpEndpoint> Endpoint = NatStunServerEndpoint(Server);
    if (!Endpoint) return std::nullopt;
    return Stun(Socket, *Endpoint, AttemptTimeout);
}

std::optional<FIpEndpoint> NatBench::Stun(FProbeSocket& Socket, const FIpEndpoint& Server,
                                          std::chrono::milliseconds AttemptTimeout)
{
    if (Server.Family != FIpEndpoint::EFamily::IPv4) return std::nullopt;

    // Type, zero length, cookie, and one transaction id for all three tries.
    std::array<uint8_t, NatStunHeaderBytes> Request{0x00, 0x01, 0x00, 0x00};
    std::copy(NatStunCookie.begin(), NatStunCookie.end(), Request.begin() + 4);
    if (RAND_bytes(Request.data() + 8, 12) != 1)
        throw std::runtime_error("the system random source failed to make a STUN transaction id");
    const std::span<const uint8_t> TransactionId = std::span(Request).subspan(8);
    std::vector<uint8_t> Reply(StunReplyBytes);

    FNatTimeoutScope Timeout(Socket, AttemptTimeout);
    for (int Attempt = 0; Attempt < StunAttempts; ++Attempt)
    {
        NatSendOrThrow(Socket, Request, Server, "a STUN request");
        const FNatClock::time_point Closes = FNatClock::now() + AttemptTimeout;
        while (FNatClock::now() < Closes)
        {
            const FProbeReceived Got = Socket.Receive(Reply);
            if (Got.Status != EProbeReceive::Datagram) break;
            const std::span<const uint8_t> Datagram = std::span(Reply).first(std::min(Got.Size, Reply.size()));
            if (Datagram.size() < NatStunHeaderBytes || NatReadBigEndian16(Datagram, 0) != NatStunBindingSuccess ||
                !std::equal(TransactionId.begin(), TransactionId.end(), Datagram.begin() + 8))
                continue;
            return ParseMapped(Datagram);
        }
    }
    return std::nullopt;
}

// --- local addresses -------------------------------------------------------

FLocalAddressSet NatBench::LocalAddresses() { return LocalAddresses(&getifaddrs); }

FLocalAddressSet NatBench::LocalAddresses(const std::function<int(ifaddrs**)>& Read)
{
    ifaddrs* List = nullptr;
    if (Read(&List) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot read this machine's network interfaces");
    FLocalAddressSet Addresses;
    for (const ifaddrs* Entry = List; Entry; Entry = Entry->ifa_next)
    {
        if (!Entry->ifa_addr) continue;
        if (Entry->ifa_addr->sa_family == AF_INET)
        {
            sockaddr_in V4{};
            std::memcpy(&V4, Entry->ifa_addr, sizeof(V4));
            if (IN_MULTICAST(ntohl(V4.sin_addr.s_addr))) continue;
            FLocalAddress Address;
            std::memcpy(Address.Address.Address.data(), &V4.sin_addr, 4);
            Addresses.insert(Address);
        }
        else if (Entry->ifa_addr->sa_family == AF_INET6)
        {
            sockaddr_in6 V6{};
            std::memcpy(&V6, Entry->ifa_addr, sizeof(V6));
            if (IN6_IS_ADDR_MULTICAST(&V6.sin6_addr)) continue;
            std::array<uint8_t, 16> Bytes{};
            std::memcpy(Bytes.data(), &V6.sin6_addr, 16);
            Addresses.insert(FLocalAddress{FIpEndpoint::V6(Bytes, 0), V6.sin6_scope_id});
        }
    }
    if (List) freeifaddrs(List);
    return Addresses;
}

// --- the probe -------------------------------------------------------------

FIpEndpoint NatBench::StunHost(const FStunAnswer& Answer) { return Answer.Host; }

std::pair<FProbeSocket, int32_t> NatBench::OpenHubPort(int32_t Port)
{
    FProbeSocket Socket = UdpBench::NewSocket();
    Socket.Bind(FIpEndpoint::V4(0, 0, 0, 0, static_cast<uint16_t>(Port)));
    Socket.SetReceiveTimeout(NatInboundTimeout);
    return {std::move(Socket), Port};
}

bool NatBench::SameMapping(std::span<const FStunAnswer> Answers, const FStunAnswer& Answer)
{
    return Answer.Mapped == Answers.front().Mapped;
}

std::optional<FIpEndpoint> NatBench::StunOnHubPort(FProbeSocket& HubSocket, std::string_view Server,
                                                   std::chrono::milliseconds AttemptTimeout)
{
    return Stun(HubSocket, Server, AttemptTimeout);
}

void NatBench::Run(Report& Target, const Settings& Options) { Run(Target, Options, FTimings{}); }

void NatBench::Run(Report& Target, const Settings& Options, const FTimings& Timings)
{
    Report::Section& Section = Target.Begin("nat", "NAT, hole punching and ports");

    // Phase A: the public mapping of one socket, seen by up to two servers.
    std::vector<FStunAnswer> Answers;
    uint16_t LocalPort = 0;
    {
        FProbeSocket StunSocket = UdpBench::NewSocket();
        StunSocket.Bind(FIpEndpoint::V4(0, 0, 0, 0, 0));
        LocalPort = StunSocket.LocalEndpoint().Port;
        for (const std::string& Server : Options.StunServers)
        {
            // Two answers from two servers tell the mapping; more add nothing.
            std::set<std::array<uint8_t, 16>> Hosts;
            for (const FStunAnswer& Answer : Answers) Hosts.insert(StunHost(Answer).Address);
            if (Answers.size() >= 2 && Hosts.size() >= 2) break;
            const std::optional<FIpEndpoint> Endpoint = NatStunServerEndpoint(Server);
            if (!Endpoint) continue;
            const std::optional<FIpEndpoint> Mapped = Stun(StunSocket, *Endpoint, Timings.StunAttempt);
            if (!Answered(Mapped)) continue;
            FIpEndpoint Host = *Endpoint;
            Host.Port = 0;
            Answers.push_back({Server, Host, *Mapped});
        }
    }

    if (Answers.empty() && Options.StunServers.empty())
    {
        // Nobody was asked, so nothing is known about the way out: "false"
        // would claim that UDP is blocked.
        Section.Add("udpToInternet", std::nullopt);
        Section.Note("No STUN server was asked: none was named with --stun and VOREL_STUN_HOSTS names no default "
                     "servers, so whether outbound UDP reaches the internet is not known.");
    }
    else if (Answers.empty())
    {
        Section.Add("udpToInternet", false);
        Section.Note("No STUN server answered: outbound UDP to the internet looks blocked. Players could not reach a "
                     "match hosted here either.");
    }
    else
    {
        const FStunAnswer& First = Answers.front();
        FLocalAddress Public;
        Public.Address = First.Mapped;
        Public.Address.Port = 0;
        const bool bBehindNat = !LocalAddresses().contains(Public);
        const bool bOneAnswer = Answers.size() == 1;
        const bool bConsistent = std::all_of(Answers.begin(), Answers.end(),
                                             [&Answers](const FStunAnswer& A) { return SameMapping(Answers, A); });

        Section.Add("udpToInternet", true);
        Section.Add("publicAddress", NatAddressText(First.Mapped));
        Section.Add("behindNat", bBehindNat);
        if (bBehindNat)
        {
            Section.Add("natMapping", bOneAnswer    ? "unknown (one STUN answer)"
                                      : bConsistent ? "endpoint-independent (cone)"
                                                    : "endpoint-dependent (symmetric)");
            Section.Add("portPreserved", First.Mapped.Port == LocalPort);
            Section.Add("holePunching", bOneAnswer    ? "unknown"
                                        : bConsistent ? "likely to work"
                                                      : "likely to FAIL - use a relay");
        }
        for (const FStunAnswer& Answer : Answers)
            Section.Note(fmt::format("{} saw this socket (local port {}) as {}", Answer.Server, LocalPort,
                                     Answer.Mapped.ToString()));
    }

    // Phase B: which hub ports this machine could host on. A plain socket,
    // closed before the next port, so the test holds nothing afterwards.
    std::vector<int32_t> Free;
    std::vector<int32_t> InUse;
    for (const int32_t Port : Options.Ports)
    {
        try
        {
            FProbeSocket Test = FProbeSocket::OpenIPv4();
            Test.Bind(FIpEndpoint::V4(0, 0, 0, 0, static_cast<uint16_t>(Port)));
            Free.push_back(Port);
        }
        catch (const std::system_error&)
        {
            InUse.push_back(Port);
        }
    }
    Section.Add("portsChecked", static_cast<int32_t>(Options.Ports.size()));
    Section.Add("portsFree", static_cast<int32_t>(Free.size()));
    Section.Add("portsInUse", InUse.empty() ? std::string("none") : NatJoinPorts(InUse));
    if (!InUse.empty())
        Section.Note("Ports in use cannot host a match (a hub already running here holds them, which is fine).");

    // Phase C: the public endpoint of the first free hub port.
    if (!Free.empty())
    {
        FProbeSocket HubSocket = UdpBench::NewSocket();
        HubSocket.Bind(FIpEndpoint::V4(0, 0, 0, 0, static_cast<uint16_t>(Free.front())));
        for (const std::string& Server : Options.StunServers)
        {
            const std::optional<FIpEndpoint> Mapped = StunOnHubPort(HubSocket, Server, Timings.StunAttempt);
            if (!Answered(Mapped)) continue;
            Section.Add("hubPortMapping", fmt::format("{} -> {}", Free.front(), Mapped->ToString()));
            break;
        }
    }

    // Phase D: which hub ports take datagrams nobody here asked for.
    if (!Options.Reflector)
    {
        Section.Note("Inbound reachability needs a second machine: run `Vorel.Benchmark nat reflect` on a host on the "
                     "internet, then `nat --reflector <host:port>` here.");
        return;
    }
    const FIpEndpoint& Reflector = *Options.Reflector;
    const std::vector<int32_t> Tested(Free.begin(), Free.begin() + std::min(Free.size(), MaxInboundPorts));

    // Every inbound socket is bound before the request leaves, so none misses
    // its datagram.
    std::vector<std::pair<FProbeSocket, int32_t>> Inbound;
    Inbound.reserve(Tested.size());
    for (const int32_t Port : Tested) Inbound.push_back(OpenHubPort(Port));

    {
        std::vector<uint8_t> Request(NatPortListHeaderBytes + 2 * Tested.size(), 0);
        Wire::Write(Request, EProbeKind::PortCheck, 0, 0);
        auto PutLittleEndian16 = [&Request](size_t At, uint16_t Value)
        {
            Request[At] = static_cast<uint8_t>(Value);
            Request[At + 1] = static_cast<uint8_t>(Value >> 8);
        };
        PutLittleEndian16(Wire::HeaderSize, static_cast<uint16_t>(Tested.size()));
        for (size_t I = 0; I < Tested.size(); ++I)
            PutLittleEndian16(NatPortListHeaderBytes + 2 * I, static_cast<uint16_t>(Tested[I]));
        // From a socket of its own, so the answers test the listed ports
        // themselves; it is closed at once and nothing comes back to it.
        FProbeSocket RequestSocket = UdpBench::NewSocket();
        for (int Copy = 0; Copy < NatProbeCopies; ++Copy)
            NatSendOrThrow(RequestSocket, Request, Reflector, "the port list request");
    }

    std::vector<uint8_t> Buffer(NatReceiveBytes);
    std::unordered_set<int32_t> Heard;
    const FNatClock::time_point InboundDeadline = FNatClock::now() + Timings.InboundWait;
    while (FNatClock::now() < InboundDeadline && Heard.size() < Tested.size())
    {
        for (auto& [Socket, Port] : Inbound)
        {
            if (!NotHeard(Heard, Port) || !NatBytesWaiting(Socket)) continue;
            const FProbeReceived Got = Socket.Receive(Buffer);
            if (Got.Status != EProbeReceive::Datagram) continue;
            FProbeHeader Header;
            if (Wire::TryRead(std::span(Buffer).first(std::min(Got.Size, Buffer.size())), Header) &&
                Header.Kind == static_cast<uint8_t>(EProbeKind::PortCheckAnswer))
                Heard.insert(Port);
        }
        if (Heard.size() < Tested.size()) std::this_thread::sleep_for(NatPollPause);
    }
    const size_t HeardCount = Heard.size();

    std::vector<int32_t> NotHeardPorts;
    for (const int32_t Port : Tested)
        if (NotHeard(Heard, Port)) NotHeardPorts.push_back(Port);
    const std::string OpenText = fmt::format("{} of {}", HeardCount, Tested.size());
    auto AddInbound = [&]()
    {
        Section.Add("inboundOpenPorts", OpenText);
        if (!NotHeardPorts.empty()) Section.Add("inboundClosedPorts", NatJoinPorts(NotHeardPorts));
        if (Tested.empty())
            Section.Note("No hub port is free here, so none could be tested from the internet.");
        else if (NotHeardPorts.empty())
            Section.Note("Every hub port received an unsolicited packet from the internet: players can connect "
                         "directly.");
        else
            Section.Note("Closed ports need a port forward (router/NAT) or a firewall rule for UDP before players can "
                         "reach matches on them.");
    };
    // With nothing heard, whether the reflector answered at all is only known
    // after the filtering probe: the ports are reported once that is known.
    if (HeardCount > 0 || Tested.empty()) AddInbound();

    // Phase E: does the NAT let in a datagram from the reflector's other port?
    if (Tested.empty()) return;
    std::array<uint8_t, Wire::HeaderSize> Probe{};
    Wire::Write(Probe, EProbeKind::FilteringCheck, 0, 0);
    FProbeSocket& First = Inbound.front().first;
    for (int Copy = 0; Copy < NatProbeCopies; ++Copy) NatSendOrThrow(First, Probe, Reflector, "the filtering probe");
    bool bFilteringAnswer = false;
    const FNatClock::time_point FilteringDeadline = FNatClock::now() + Timings.FilteringWait;
    while (!bFilteringAnswer && FNatClock::now() < FilteringDeadline)
    {
        if (!NatBytesWaiting(First))
        {
            std::this_thread::sleep_for(NatPollPause);
            continue;
        }
        const FProbeReceived Got = First.Receive(Buffer);
        if (Got.Status != EProbeReceive::Datagram) continue;
        FProbeHeader Header;
        bFilteringAnswer = Wire::TryRead(std::span(Buffer).first(std::min(Got.Size, Buffer.size())), Header) &&
                           Header.Kind == static_cast<uint8_t>(EProbeKind::FilteringCheckAnswer);
    }

    if (HeardCount == 0 && !bFilteringAnswer)
    {
        // Silence on every socket cannot tell a strict NAT from a reflector
        // that is not there; claiming "every port closed" would be a guess.
        Section.Add("inboundOpenPorts", "no answer");
        Section.Add("natFiltering", "no answer");
        Section.Note(fmt::format(
            "The reflector at {} never answered, neither on a hub port nor to the filtering probe: either `nat "
            "reflect` is not running there (or its UDP ports {} and {} are blocked on its side), or a NAT or firewall "
            "here drops every unsolicited datagram. Neither the ports nor the filtering could be judged.",
            Reflector.ToString(), Reflector.Port, Reflector.Port + 1));
        return;
    }
    if (HeardCount == 0) AddInbound();
    Section.Add("natFiltering", bFilteringAnswer ? "address-restricted or open (friendly to hole punching)"
                                                 : "port-restricted (strict; punching needs both sides to send first)");
}

// --- the reflector ---------------------------------------------------------

void NatBench::Reflect(int32_t Port, std::stop_token Cancel)
{
    if (Port < 0 || Port > 65534)
        throw std::out_of_range(fmt::format("the reflector cannot listen on UDP {}: it needs that port and the next "
                                            "one, both within 0..65535",
                                            Port));
    // Answer is declared last, so it is closed first.
    FProbeSocket Listening = UdpBench::NewSocket();
    Listening.Bind(FIpEndpoint::V4(0, 0, 0, 0, static_cast<uint16_t>(Port)));
    FProbeSocket Answer = UdpBench::NewSocket();
    Answer.Bind(FIpEndpoint::V4(0, 0, 0, 0, static_cast<uint16_t>(Port + 1)));
    Listening.SetReceiveTimeout(NatReflectorTimeout);
    Report::WriteLine(fmt::format("nat reflector on UDP {} (answers from {}) - open both in any firewall; Ctrl+C to stop",
                                  Port, Port + 1));

    std::vector<uint8_t> Buffer(NatReceiveBytes);
    std::array<uint8_t, Wire::HeaderSize> Reply{};
    FReflectorLimit Limit;
    while (!Cancel.stop_requested())
    {
        const FProbeReceived Got = Listening.Receive(Buffer);
        const FReflectorLimit::FClock::time_point Now = FReflectorLimit::FClock::now();
        if (std::optional<std::string> Summary = Limit.TakeSummary(Now)) Report::WriteLine(*Summary);
        if (Got.Status != EProbeReceive::Datagram) continue;
        const std::span<const uint8_t> Datagram = std::span(Buffer).first(std::min(Got.Size, Buffer.size()));
        FProbeHeader Header;
        if (!Wire::TryRead(Datagram, Header)) continue;

        if (Header.Kind == static_cast<uint8_t>(EProbeKind::PortCheck) && Datagram.size() >= NatPortListHeaderBytes)
        {
            if (!Limit.Allow(Got.Sender, FReflectorLimit::EAnswer::PortList, Now)) continue;
            const size_t Count = std::min<size_t>(NatReadLittleEndian16(Datagram, Wire::HeaderSize), MaxInboundPorts);
            Wire::Write(Reply, EProbeKind::PortCheckAnswer, 0, 0);
            for (size_t I = 0; I < Count && NatPortListHeaderBytes + 2 * I + 1 < Datagram.size(); ++I)
            {
                FIpEndpoint To = Got.Sender;
                To.Port = NatReadLittleEndian16(Datagram, NatPortListHeaderBytes + 2 * I);
                Answer.SendTo(Reply, To); // a refused port is skipped
            }
            if (Limit.AllowLine(Now))
                Report::WriteLine(fmt::format("  probe from {}: answered {} port(s)", NatAddressText(Got.Sender), Count));
        }
        else if (Header.Kind == static_cast<uint8_t>(EProbeKind::FilteringCheck))
        {
            if (!Limit.Allow(Got.Sender, FReflectorLimit::EAnswer::Filtering, Now)) continue;
            Wire::Write(Reply, EProbeKind::FilteringCheckAnswer, 0, 0);
            Answer.SendTo(Reply, Got.Sender);
        }
    }
}

} // namespace vorel

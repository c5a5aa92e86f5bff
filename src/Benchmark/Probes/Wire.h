#pragma once

#include "Net/IpEndpoint.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vorel
{

// What a probe datagram is. Readers ignore kinds they do not expect.
enum class EProbeKind : uint8_t
{
    EchoRequest = 1,       // UDP probe stream -> echo server
    EchoReply = 2,         // echo server -> the request's sender, request bytes unchanged but this byte
    RelayData = 3,         // relay probe host/client -> its relay socket, forwarded to the pair's other side
    RelayRegistration = 4, // once per host/client socket before the relay traffic starts
    PortCheck = 16,        // NAT probe -> reflector: u16 count at 21, then u16 ports from 23
    PortCheckAnswer = 17,
    FilteringCheck = 18,
    FilteringCheckAnswer = 19,
};

// The header of a probe datagram, as read back.
struct FProbeHeader
{
    uint8_t Kind = 0;
    uint32_t Id = 0;
    uint32_t Sequence = 0;
    int64_t Timestamp = 0; // the writer's monotonic clock, nanoseconds

    bool operator==(const FProbeHeader&) const = default;
};

// The probe datagram that the UDP, relay and NAT probes exchange, and the
// endpoint texts they are given. Byte layout, all little-endian, unaligned:
//
//   0..3   "VRLB"
//   4      kind (EProbeKind)
//   5..8   id        (stream index, relay endpoint id; 0 where unused)
//   9..12  sequence  (the sender's running number; 0 where unused)
//   13..20 timestamp (writer's CLOCK_MONOTONIC in ns)
//   21..   zero padding, or a port check's port list
//
// A datagram is the whole UDP payload, header included: 21 bytes is the
// smallest. The probes' send and receive loops call Write and TryRead for
// every datagram, so neither allocates nor copies beyond the header.
class Wire
{
public:
    static constexpr size_t HeaderSize = 21;
    static constexpr size_t KindOffset = 4;

    // Writes the header into Buffer[0..20] with the current monotonic clock;
    // bytes from 21 on are left alone, so a buffer zeroed once keeps its
    // padding. Throws std::out_of_range for a buffer shorter than 21 bytes.
    static void Write(std::span<uint8_t> Buffer, uint8_t Kind, uint32_t Id, uint32_t Sequence);
    static void Write(std::span<uint8_t> Buffer, EProbeKind Kind, uint32_t Id, uint32_t Sequence)
    {
        Write(Buffer, static_cast<uint8_t>(Kind), Id, Sequence);
    }
    // True when Data holds at least 21 bytes and starts with "VRLB"; Out then
    // holds its header. False otherwise, with Out all zero. The kind is not
    // judged: which kinds a reader accepts is its own business.
    static bool TryRead(std::span<const uint8_t> Data, FProbeHeader& Out);

    // CLOCK_MONOTONIC in nanoseconds: the clock of every probe timestamp.
    static int64_t NowNanoseconds();
    // Milliseconds from Timestamp to now, truncated to whole 100 ns units.
    static double MillisecondsSince(int64_t Timestamp);

    // Reads an endpoint text of the command line (--target, --reflector) or of
    // the STUN server list, the first rule that applies deciding:
    //  1. a bare number (blanks and a sign allowed) is that port on 127.0.0.1;
    //  2. an IP literal ("a.b.c.d", "v6", either with ":port", v6 then in
    //     brackets) keeps its address; no port or port 0 gives DefaultPort;
    //  3. else "host[:port]" split at the last ":" (unless that is the first
    //     character); a port part that is no number gives DefaultPort, a 0
    //     stays 0; the host is resolved and PickAddress chooses.
    // Throws std::out_of_range for a port outside 0..65535 and
    // std::runtime_error when the host does not resolve.
    static FIpEndpoint ParseEndPoint(std::string_view Text, int32_t DefaultPort);

    // Of a resolver's answer, in its order: the first IPv4 address, else the
    // first address. Addresses must not be empty.
    static FIpEndpoint PickAddress(std::span<const FIpEndpoint> Addresses);
};

} // namespace vorel

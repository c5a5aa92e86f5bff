#pragma once

#include "PacketCapture.h"

#include <cstdint>

namespace vorel
{

// Packets shaped like a match's traffic, for training and measuring the Zenth
// coder until real match packets are captured: packed 32-bit headers with
// 14-bit sequence numbers and acknowledgement history words, packet info,
// bunch headers, packed integers, quantised vectors and rotators, network
// GUIDs and name indices that repeat from packet to packet, player names and
// chat strings, and the termination bit. The same seed gives the same packets
// on every machine (integer arithmetic only).
struct FSyntheticTrafficSettings
{
    uint64_t Seed = 1;
    int ServerPackets = 10000;
    int ClientPackets = 10000;
    int Connections = 24;
    int Actors = 320;
    int Matches = 1; // the packets are split over this many matches, seeded Seed, Seed + 1, ...

    bool operator==(const FSyntheticTrafficSettings&) const = default;
};

class SyntheticPackets
{
public:
    static FPacketCorpus Generate(const FSyntheticTrafficSettings& Settings);
};

} // namespace vorel

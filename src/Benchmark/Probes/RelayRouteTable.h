#pragma once

#include "Net/IpEndpoint.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace vorel
{

// Where the relay sends each side of each pair: the address from which that
// side's registration arrived. One table per relay step, shared by all its
// forwarding threads.
//
// A wire id names the pair and the side at once (host 2p + 1, client 2p), so
// the id itself is the slot of its sender and id ^ 1 the slot of the peer it
// talks to. The step knows its pair count, so the table is a flat array of
// 2 x pairs atomic slots: a lookup is one acquire load that never waits for a
// registration, and an id outside the step's pairs is refused rather than
// growing the table.
class FRelayRouteTable
{
public:
    explicit FRelayRouteTable(int32_t Pairs);

    int32_t Pairs() const { return PairCount; }

    // Stores From for the side that sent Id, replacing an earlier
    // registration of that side. False (nothing stored) for an id outside the
    // table or an address that is not IPv4.
    bool Register(uint32_t Id, const FIpEndpoint& From);
    // The registered address of the other side of Id's pair: where a datagram
    // sent with Id goes. None when that side has not registered, or Id is
    // outside the table.
    std::optional<FIpEndpoint> PeerOf(uint32_t Id) const;
    // Whether the side that sends Id has registered.
    bool IsRegistered(uint32_t Id) const;

private:
    // An IPv4 address and port packed with a set bit above them; 0 is empty.
    static constexpr uint64_t Present = uint64_t{1} << 48;

    int32_t PairCount;
    uint32_t SlotCount;
    std::unique_ptr<std::atomic<uint64_t>[]> Slots;
};

} // namespace vorel

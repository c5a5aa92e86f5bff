#include "Benchmark/Probes/RelayRouteTable.h"

#include <algorithm>

namespace vorel
{

namespace
{
uint64_t RelayRoutePack(const FIpEndpoint& Endpoint)
{
    const uint64_t Address = (uint64_t{Endpoint.Address[0]} << 24) | (uint64_t{Endpoint.Address[1]} << 16) |
                             (uint64_t{Endpoint.Address[2]} << 8) | uint64_t{Endpoint.Address[3]};
    return (Address << 16) | Endpoint.Port;
}

FIpEndpoint RelayRouteUnpack(uint64_t Packed)
{
    const auto Address = static_cast<uint32_t>(Packed >> 16);
    return FIpEndpoint::V4(static_cast<uint8_t>(Address >> 24), static_cast<uint8_t>(Address >> 16),
                           static_cast<uint8_t>(Address >> 8), static_cast<uint8_t>(Address),
                           static_cast<uint16_t>(Packed));
}
} // namespace

FRelayRouteTable::FRelayRouteTable(int32_t Pairs)
    : PairCount(std::max(Pairs, 0)), SlotCount(static_cast<uint32_t>(PairCount) * 2),
      Slots(std::make_unique<std::atomic<uint64_t>[]>(SlotCount))
{
    for (uint32_t I = 0; I < SlotCount; ++I) Slots[I].store(0, std::memory_order_relaxed);
}

bool FRelayRouteTable::Register(uint32_t Id, const FIpEndpoint& From)
{
    if (Id >= SlotCount || From.Family != FIpEndpoint::EFamily::IPv4) return false;
    Slots[Id].store(Present | RelayRoutePack(From), std::memory_order_release);
    return true;
}

std::optional<FIpEndpoint> FRelayRouteTable::PeerOf(uint32_t Id) const
{
    if (Id >= SlotCount) return std::nullopt;
    const uint64_t Packed = Slots[Id ^ 1u].load(std::memory_order_acquire);
    if (Packed == 0) return std::nullopt;
    return RelayRouteUnpack(Packed);
}

bool FRelayRouteTable::IsRegistered(uint32_t Id) const
{
    return Id < SlotCount && Slots[Id].load(std::memory_order_acquire) != 0;
}

} // namespace vorel

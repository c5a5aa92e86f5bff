#include "Net/NetConnectionStats.h"

#include <fmt/format.h>

namespace vorel
{

std::string FNetConnectionStats::ToString() const
{
    return fmt::format("FNetConnectionStats {{ PacketsIn = {}, BytesIn = {}, PacketsOut = {}, BytesOut = {}, "
                       "BunchesIn = {}, BunchesOut = {}, Acks = {}, Naks = {}, Resends = {}, MalformedDrops = {}, "
                       "RefusedPackets = {}, ReasonlessCloseRequests = {}, OutOfOrderReliable = {} }}",
                       PacketsIn, BytesIn, PacketsOut, BytesOut, BunchesIn, BunchesOut, Acks, Naks, Resends,
                       MalformedDrops, RefusedPackets, ReasonlessCloseRequests, OutOfOrderReliable);
}

} // namespace vorel

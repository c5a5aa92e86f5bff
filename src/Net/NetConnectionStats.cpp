#include "Net/NetConnectionStats.h"

#include <fmt/format.h>

namespace vorel
{

std::string FNetConnectionStats::ToString() const
{
    return fmt::format("FNetConnectionStats {{ PacketsIn = {}, BytesIn = {}, PacketsOut = {}, BytesOut = {}, "
                       "BunchesIn = {}, BunchesOut = {}, Acks = {}, Naks = {}, Resends = {}, MalformedDrops = {}, "
                       "RefusedPackets = {}, ReasonlessCloseRequests = {}, OutOfOrderReliable = {}, "
                       "ReliableOverflows = {} }}",
                       PacketsIn, BytesIn, PacketsOut, BytesOut, BunchesIn, BunchesOut, Acks, Naks, Resends,
                       MalformedDrops, RefusedPackets, ReasonlessCloseRequests, OutOfOrderReliable, ReliableOverflows);
}

std::string FRpcReceptionStats::ToString() const
{
    return "FRpcReceptionStats { Dispatched = " + std::to_string(Dispatched) + ", WithoutEntry = " +
           std::to_string(WithoutEntry) + ", Refused = " + std::to_string(Refused) + ", Failed = " +
           std::to_string(Failed) + ", BlocksAbandoned = " + std::to_string(BlocksAbandoned) +
           ", VehicleInputsAcknowledged = " + std::to_string(VehicleInputsAcknowledged) +
           ", HitsRefused = " + std::to_string(HitsRefused) + ", MovesRefused = " + std::to_string(MovesRefused) +
           ", TimeStampsRefused = " + std::to_string(TimeStampsRefused) +
           ", TeamChangesRefused = " + std::to_string(TeamChangesRefused) + " }";
}

} // namespace vorel

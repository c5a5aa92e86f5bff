#include "Net/IpConnection.h"

#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Net/GravikNetException.h"
#include "Core/HexText.h"
#include "Net/Packets/PacketHandler.h"
#include "Net/UdpSocket.h"

#include <fmt/format.h>

namespace vorel
{

namespace
{
bool IsNoAddress(const FIpEndpoint& Address)
{
    return Address.Family == FIpEndpoint::EFamily::IPv4 && Address.Address[0] == 255 && Address.Address[1] == 255 &&
           Address.Address[2] == 255 && Address.Address[3] == 255;
}
} // namespace

void UIpConnection::InitBase(FConnectionDriver& InDriver, FUdpSocket* InSocket, const FUrl& InUrl,
                             EConnectionState InState, int32_t InMaxPacket, int32_t InPacketOverhead)
{
    const int32_t MaxPacketBytes = (InMaxPacket == 0 || InMaxPacket > DefaultMaxPacket) ? DefaultMaxPacket : InMaxPacket;
    const int32_t Overhead = InPacketOverhead == 0 ? DefaultPacketOverhead : InPacketOverhead;
    UNetConnection::InitBase(InDriver, InState, MaxPacketBytes, Overhead, InUrl);
    Socket = InSocket;
}

void UIpConnection::LowLevelSend(std::span<const uint8_t> Data, int64_t CountBits, FOutPacketTraits& Traits)
{
    std::span<const uint8_t> Bytes = Data;
    if (Handler && !Handler->bPassThrough)
    {
        const ProcessedPacket Processed =
            Handler->Outgoing_Internal(Data, static_cast<int>(CountBits), Traits, false, FIpEndpoint{});
        // A packet the chain could not process is dropped; it still counts as
        // sent, so the channels see it lost when the client's acks skip it.
        CountBits = Processed.Error ? 0 : Processed.CountBits;
        Bytes = Processed.Data;
    }
    if (CountBits <= 0) return;
    if (!Socket) throw GravikNetException("UIpConnection.LowLevelSend: the connection has no socket");

    const size_t ByteCount = static_cast<size_t>((CountBits + 7) / 8);
    const std::span<const uint8_t> Packet = Bytes.first(ByteCount);
    if (IsNoAddress(RemoteAddr))
    {
        // The driver's socket is bound, not connected: there is no default
        // destination to fall back on.
        Log::OncePerCallSite("UIpConnection.LowLevelSend: dropped a packet of a connection without a remote address");
        return;
    }
    FSocketError Error;
    if (!Socket->SendTo(Packet, RemoteAddr, &Error) && !Socket->IsClosed())
        Log::OncePerKey("UIpConnection.LowLevelSend|" + Error.Name(),
                        fmt::format("UIpConnection.LowLevelSend: send to {} failed with {} ({}); the packet counts as "
                                    "lost (once per error kind)",
                                    RemoteAddr.ToString(), Error.Name(), Error.Code));
    if (NetDebugLog::VerboseEnabled())
        Log::Line(fmt::format("Sent {} {}, {}", ByteCount, RemoteAddr.ToString(), HexPairs(Packet)));
}

} // namespace vorel

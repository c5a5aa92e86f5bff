#include "Net/IpNetDriver.h"

#include "Core/ExceptionText.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Core/HexText.h"
#include "Net/IpConnection.h"
#include "Net/NetSettings.h"
#include "Net/NetworkNotify.h"
#include "Net/Packets/PacketHandler.h"
#include "Net/Packets/PacketTraits.h"
#include "Net/Packets/StatelessConnectHandlerComponent.h"
#include "Net/ReceiveThreadRunnable.h"
#include "Net/UdpSocket.h"

#include <arpa/inet.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace vorel
{

namespace
{
// The IP address alone, as a URL's host carries it.
std::string AddressText(const FIpEndpoint& Endpoint)
{
    char Text[INET6_ADDRSTRLEN] = {};
    const int Family = Endpoint.Family == FIpEndpoint::EFamily::IPv4 ? AF_INET : AF_INET6;
    inet_ntop(Family, Endpoint.Address.data(), Text, sizeof(Text));
    return Text;
}
} // namespace

UIpNetDriver::UIpNetDriver(const FIpEndpoint& Local) : UIpNetDriver(std::make_shared<FUdpSocket>(Local)) {}

UIpNetDriver::UIpNetDriver(std::shared_ptr<FUdpSocket> InSocket)
    : LocalAddr(InSocket->GetLocalEndpoint()), Socket(std::move(InSocket)),
      ReceiveRunnable(std::make_unique<FReceiveThreadRunnable>(Socket))
{
}

UIpNetDriver::~UIpNetDriver()
{
    DisposeAsync();
    ReleaseRemovedConnections();
}

bool UIpNetDriver::Listen(INetworkNotify& InWorld)
{
    if (!Init(InWorld)) return false;
    InitConnectionlessHandler();
    ReceiveRunnable->ReceiveAsync(WorldOptions()[NetSettings::ReceiveQueueMax]);
    return true;
}

void UIpNetDriver::DisposeAsync()
{
    // Disposal runs on the tick thread, between passes: the shared workers
    // hold nothing of this driver's by now.
    BeginDispose();
    if (Socket)
    {
        Socket->Close();
        Socket.reset();
    }
    if (ReceiveRunnable) ReceiveRunnable->DisposeAsync();
}

// ---- Dispatch --------------------------------------------------------------------------

void UIpNetDriver::TickDispatch(float DeltaSeconds)
{
    UNetDriver::TickDispatch(DeltaSeconds);
    // No more than the queue holds at once: under a flood the loop refills
    // it as fast as the tick drains, and the tick would never end.
    const int64_t Budget = ReceiveRunnable->GetMaxQueued();
    int64_t Handled = 0;
    FReceivedPacketView Packet;
    while (Handled < Budget && ReceiveRunnable->TryReceive(Packet))
    {
        DispatchDatagram(Packet);
        ++Handled;
    }
    PeakDatagramsPerTick = std::max(PeakDatagramsPerTick, Handled);
    ReleaseRemovedConnections();
}

void UIpNetDriver::DispatchDatagram(FReceivedPacketView& Packet)
{
    // Lines written while this datagram is handled are printed only if it fails,
    // and those it triggers count against its address's share of the log.
    NetDebugLog::BeginBuffer();
    const FPeerLog::FSourceScope LogSource(std::hash<FIpEndpoint>{}(Packet.Address));
    if (NetDebugLog::VerboseEnabled())
        NetDebugLog::Write(fmt::format("Recv {} {}, {}", Packet.CountBytes, Packet.Address.ToString(),
                                       HexPairs(Packet.Data.first(static_cast<size_t>(Packet.CountBytes)))));
    // No client input may end the tick: whatever this datagram makes any layer
    // raise, that datagram alone is dropped, with one line.
    try
    {
        DispatchDatagramUnguarded(Packet);
    }
    catch (const std::exception& Error)
    {
        NetDebugLog::Flush();
        if (Log::WantsPeerLine())
            Log::Line("UIpNetDriver: dropped a malformed packet from " + Packet.Address.ToString() + " - " +
                      ExceptionFullText(Error));
    }
    catch (...)
    {
        NetDebugLog::Flush();
        if (Log::WantsPeerLine())
            Log::Line("UIpNetDriver: dropped a malformed packet from " + Packet.Address.ToString() +
                      " - an error of unknown type");
    }
    NetDebugLog::DropBuffer();
}

void UIpNetDriver::DispatchDatagramUnguarded(FReceivedPacketView& Packet)
{
    if (Packet.Address == LocalAddr)
    {
        // Only a client would receive from the address it listens on; answering
        // it would make the driver talk to itself.
        Log::OncePerCallSite("UIpNetDriver: dropped a datagram from the driver's own address " + LocalAddr.ToString() +
                             " (once per process)");
        return;
    }

    UNetConnection* Connection = FindConnection(Packet.Address);
    if (Connection && MonotonicSeconds() - Connection->ConnectTime > ReconnectGraceSeconds &&
        IsNewHandshakeFrom(Packet, *Connection))
    {
        // A client that came back, or anyone who can write its address: the
        // stateless handshake answers either without touching the admitted
        // connection, which is replaced only once a challenge response with a
        // cookie for this address completes the handshake (the cookie proves
        // the sender receives at the address).
        Connection = nullptr;
    }
    else if (Connection && Connection->State == EConnectionState::Closed)
    {
        return;
    }

    if (!Connection)
    {
        if (IsRecentlyDisconnected(Packet.Address)) Packet.Traits.bRecentlyDisconnected = true;
        Connection = ProcessConnectionlessPacket(Packet);
        const bool bNothingLeft = Packet.CountBytes == 0;
        NetDebugLog::Flush();
        if (!Connection || bNothingLeft) return;
    }
    Connection->ReceivedRawPacket(Packet);
}

bool UIpNetDriver::IsNewHandshakeFrom(const FReceivedPacketView& Packet, const UNetConnection& Connection)
{
    if (StatelessConnectHandlerComponent::IsInitialConnectPacket(Packet)) return true;
    const std::optional<StatelessConnectHandlerComponent::FCookie> Cookie =
        StatelessConnectHandlerComponent::ChallengeResponseCookie(Packet);
    if (!Cookie) return false;
    // The response that admitted this connection, sent again because its
    // acknowledgement was lost, is the connection's own to acknowledge.
    return !Connection.StatelessConnectComponent || Connection.StatelessConnectComponent->GetAcceptedCookie() != *Cookie;
}

UNetConnection* UIpNetDriver::ProcessConnectionlessPacket(FReceivedPacketView& Packet)
{
    UNetConnection* Result = nullptr;
    bool bIgnore = true;
    if (!ConnectionlessHandler || !StatelessConnectComponent)
    {
        Log::LineFromPeer("Invalid ConnectionlessHandler or StatelessConnectComponent, can't accept connections");
    }
    else if (ConnectionlessHandler->IncomingConnectionless(Packet))
    {
        StatelessConnectHandlerComponent& Stateless = *StatelessConnectComponent;
        const bool bRestart = Stateless.WasRestart();
        const bool bPassed = Stateless.GetAcceptedAddress() && *Stateless.GetAcceptedAddress() == Packet.Address;
        if (bPassed)
        {
            if (bRestart)
            {
                // The client's address changed: find its connection by the
                // cookie it was admitted with and move it to the new address.
                const StatelessConnectHandlerComponent::FCookie& Cookie = Stateless.GetAcceptedCookie();
                for (UNetConnection* Candidate : ClientConnections)
                {
                    if (!Candidate->StatelessConnectComponent ||
                        Candidate->StatelessConnectComponent->GetAcceptedCookie() != Cookie)
                        continue;
                    const auto Old = MappedClientConnections.find(Candidate->RemoteAddr);
                    if (Old != MappedClientConnections.end() && Old->second == Candidate)
                        MappedClientConnections.erase(Old);
                    Candidate->RemoteAddr = Packet.Address;
                    MappedClientConnections.try_emplace(Packet.Address, Candidate);
                    Result = Candidate;
                    break;
                }
            }

            // Whatever follows the handshake in this datagram is for the connection.
            const size_t Left = static_cast<size_t>(Packet.CountBytes);
            HandshakeRemainder.assign(Packet.Data.begin(), Packet.Data.begin() + static_cast<std::ptrdiff_t>(Left));
            Packet.Data = HandshakeRemainder;
            Packet.CountBytes = static_cast<int>(Left);
            Packet.CountBits = static_cast<int>(Left) * 8;
            bIgnore = Left == 0;

            if (!bRestart)
            {
                if (UNetConnection* Old = FindConnection(Packet.Address))
                {
                    if (Log::WantsPeerLine())
                        Log::Line("UIpNetDriver: " + Packet.Address.ToString() +
                                  " started a NEW handshake while its old connection is still " +
                                  (Old->State == EConnectionState::Closed ? "closing" : "open") + " - " +
                                  "the client is back; cleaning the old connection up first");
                    Old->CleanUp();
                }
                auto Connection = std::make_unique<UIpConnection>();
                int ServerSequence = 0;
                int ClientSequence = 0;
                Stateless.GetChallengeSequences(ServerSequence, ClientSequence);
                Connection->InitSequence(ClientSequence, ServerSequence);
                Connection->InitBase(*this, Socket.get(), Notify != nullptr ? Notify->NetworkURL() : FUrl{}, EConnectionState::Open,
                                     UIpConnection::DefaultMaxPacket, UIpConnection::DefaultPacketOverhead);
                Connection->RemoteAddr = Packet.Address;
                Connection->URL.Host = AddressText(Packet.Address);
                Connection->InitSendBuffer();
                Connection->ClientLoginState = LoginStateLoggingIn;
                Connection->ExpectedClientLoginMsgType = 0; // NMT_Hello
                if (Connection->Handler) Connection->Handler->BeginHandshaking();
                Result = AddClientConnection(std::move(Connection));
            }
            Stateless.ResetChallengeData();
        }
    }
    if (bIgnore)
    {
        Packet.CountBytes = 0;
        Packet.CountBits = 0;
    }
    return Result;
}

// ---- Connectionless send ---------------------------------------------------------------

void UIpNetDriver::LowLevelSend(const FIpEndpoint& Address, std::span<const uint8_t> Data, int CountBits,
                                FOutPacketTraits& Traits)
{
    std::span<const uint8_t> Bytes = Data;
    if (ConnectionlessHandler)
    {
        const ProcessedPacket Processed = ConnectionlessHandler->Outgoing_Internal(Data, CountBits, Traits, true, Address);
        CountBits = Processed.Error ? 0 : Processed.CountBits;
        Bytes = Processed.Data;
    }
    const size_t ByteCount = static_cast<size_t>((CountBits + 7) / 8);
    if (CountBits > 0 && Socket) Socket->SendTo(Bytes.first(ByteCount), Address);
    if (NetDebugLog::VerboseEnabled())
        Log::Line(fmt::format("Sent {} {}, {}", ByteCount, Address.ToString(),
                              HexPairs(Bytes.first(CountBits > 0 ? ByteCount : 0))));
}

} // namespace vorel

#pragma once

#include "Net/Packets/HandlerComponent.h"
#include "Net/Packets/PacketTraits.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <utility>
#include <vector>

namespace vorel
{

class FBitReader;
class FBitWriter;
class RErederIzuravi;
class IHandshakeDriver;
class StatelessConnectHandlerComponent;

enum class EHandlerState : uint8_t
{
    Created = 0,
    Initializing = 1,
    Ready = 2,
};

// The ordered chain of handler components every datagram passes through.
// Outgoing packets run through the components in list order and get one
// termination bit appended; incoming packets run through them in reverse,
// after the termination bit (the highest set bit of the last byte) and
// everything above it has been dropped.
//
// One thread at a time; no locks.
class PacketHandler
{
public:
    // The largest packet in bits: a connection's chain and the driver's
    // connectionless chain.
    static constexpr int ConnectionPacketBitLimit = 8192;
    static constexpr int ConnectionlessPacketBitLimit = 1024;

    PacketHandler();
    ~PacketHandler();
    PacketHandler(const PacketHandler&) = delete;
    PacketHandler& operator=(const PacketHandler&) = delete;

    // Creates one component of type T, appends it and returns it.
    template <typename T>
    T& AddHandler()
    {
        auto Component = std::make_unique<T>(*this);
        T& Result = *Component;
        Components.push_back(std::move(Component));
        return Result;
    }

    // Start-up; returns GetTotalReservedPacketBits().
    int InitializeComponents();
    void UpdateInitialState();
    void BeginHandshaking(std::function<void()> OnComplete = {});
    void Tick(float DeltaSeconds);

    // Processes a received datagram in place; false reports a bad packet.
    bool Incoming_Internal(FReceivedPacketView& View);
    // The same for a datagram from an address without a connection.
    bool IncomingConnectionless(FReceivedPacketView& View);

    // Processes a packet for sending. The result's data lives in this
    // handler until its next outgoing packet. Address is not used.
    ProcessedPacket Outgoing_Internal(std::span<const uint8_t> Data, int CountBits, FOutPacketTraits& Traits,
                                      bool bConnectionless, const FIpEndpoint& Address);

    int GetTotalReservedPacketBits();
    void HandlerComponentInitialized(HandlerComponent& Component);
    void HandlerInitialized();
    void ReplaceIncomingPacket(FBitReader& Reader);
    void RealignPacket(FBitReader& Reader);

    EHandlerState GetState() const { return State; }
    bool IsHandshakeBegun() const { return bHandshakeBegun; }
    const std::vector<std::unique_ptr<HandlerComponent>>& GetComponents() const { return Components; }

    int PacketBitLimit = ConnectionPacketBitLimit;
    // The owning driver has no server connection: always so on this server.
    bool bServerSide = true;
    // While set, outgoing packets leave unchanged (the handshake's raw sends).
    bool bPassThrough = false;

private:
    std::vector<std::unique_ptr<HandlerComponent>> Components;
    // The current packet writer; components may swap their own writers in,
    // so the writer reset at the next packet is whichever one this holds.
    std::unique_ptr<FBitWriter> OutWriter;
    std::unique_ptr<FBitReader> InReader;
    // The reader of the packet being processed (reused across packets).
    std::unique_ptr<FBitReader> WorkReader;
    // The received bytes and the realigned packets live in these buffers,
    // which grow once and are then reused: receiving copies but does not
    // allocate. A realignment writes into whichever buffer the reader is not
    // reading from.
    std::vector<uint8_t> InBytes;
    std::array<std::vector<uint8_t>, 2> RealignBytes;
    std::function<void()> OnHandshakeComplete;
    EHandlerState State = EHandlerState::Created;
    bool bHandshakeBegun = false;
};

// A connection's chain, built from NET_HANDLER_COMPONENTS.
struct FConnectionHandlerChain
{
    std::unique_ptr<PacketHandler> Handler;
    // The chain's last component, which re-acknowledges a client whose
    // handshake acknowledgement was lost.
    StatelessConnectHandlerComponent* StatelessConnectComponent = nullptr;
    // How many bits of each packet the chain may add.
    int ReservedPacketBits = 0;
};

// Builds a connection's chain: the components NET_HANDLER_COMPONENTS lists
// ("zenth", "aes"; default "zenth,aes,stateless"), then always one stateless
// handshake component last, which gets the driver and a copy of the
// connectionless component's accepted address and cookie.
FConnectionHandlerChain InitConnectionHandler(const RErederIzuravi& Settings, IHandshakeDriver* Driver,
                                              const StatelessConnectHandlerComponent* ConnectionlessComponent);

// The driver's chain for datagrams of unknown addresses: one stateless
// handshake component, which has drawn its first secret.
struct FConnectionlessHandlerChain
{
    std::unique_ptr<PacketHandler> Handler;
    StatelessConnectHandlerComponent* StatelessConnectComponent = nullptr;
};
FConnectionlessHandlerChain InitConnectionlessHandler(IHandshakeDriver* Driver);

// The entries of a NET_HANDLER_COMPONENTS value: split at ",", blanks
// trimmed, empty entries dropped. Unset or empty gives the default list.
std::vector<std::string> ParseHandlerComponentList(const std::optional<std::string>& Value);

} // namespace vorel

#pragma once

#include "Net/Packets/PacketTraits.h"

#include <memory>
#include <string>
#include <string_view>

namespace vorel
{

class FBitReader;
class FBitWriter;
class PacketHandler;

// One layer of a packet-handler chain: adds its framing to outgoing packets
// and removes it from incoming ones. Outgoing runs in chain order, incoming
// in reverse.
class HandlerComponent
{
public:
    HandlerComponent(PacketHandler& InHandler, std::string_view InName) : Name(InName), Handler(InHandler) {}
    virtual ~HandlerComponent() = default;
    HandlerComponent(const HandlerComponent&) = delete;
    HandlerComponent& operator=(const HandlerComponent&) = delete;

    // Undoes this layer's framing in place; may replace the reader's data;
    // reports a bad packet by setting the reader's error flag.
    virtual void Incoming(FBitReader& Packet) = 0;

    // Frames the packet. Packet is the chain's current packet writer; a layer
    // may swap in a writer of its own that holds the framed packet (and keep
    // the old one as its spare), so that no writer is allocated per packet.
    virtual void Outgoing(std::unique_ptr<FBitWriter>& Packet, FOutPacketTraits& Traits) = 0;

    // A packet from an address that has no connection yet.
    virtual void IncomingConnectionless(FIncomingPacketRef& /*PacketRef*/) {}
    virtual void NotifyHandshakeBegin() {}
    virtual void Tick(float /*DeltaSeconds*/) {}

    // Start-up of this layer; ends by reporting the layer ready to the handler.
    virtual void Initialize() = 0;

    // The most bits this layer adds to a packet; -1 is invalid.
    virtual int GetReservedPacketBits() const = 0;

    bool IsActive() const { return bActive; }
    bool IsReady() const { return bReady; }
    bool NeedsHandshake() const { return bNeedsHandshake; }
    // The stateless handshake's framing layer: it reads on from where the
    // socket's bits start instead of from a realigned packet. A flag, so that
    // the per-packet loop asks no type question.
    bool IsHandshakeFraming() const { return bHandshakeFraming; }

    // Empties a packet writer for the next packet, error flag included: a
    // writer's Reset keeps the flag, and the chain's writers live across
    // packets, so one oversized packet would otherwise fail every later one.
    static void ResetPacketWriter(FBitWriter& Writer);

    // The class name ("ZenthHandlerComponent", ...).
    const std::string Name;
    PacketHandler& Handler;
    // The largest packet, in bits, this layer may be given for sending;
    // assigned by PacketHandler::GetTotalReservedPacketBits.
    int OutgoingBitLimit = 0;

protected:
    // Marks the layer ready and tells the handler (defined with the handler).
    void Initialized();


    bool bActive = false;
    bool bReady = false;
    bool bNeedsHandshake = false;
    bool bHandshakeFraming = false;
};

} // namespace vorel

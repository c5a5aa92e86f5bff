#pragma once

#include "Net/Packets/HandlerComponent.h"

#include <memory>

namespace vorel
{

class ZenthHandlerComponent final : public HandlerComponent
{
public:
    static constexpr int MaxPacketBytes = 1024;
    // One flag bit and the ten-bit size field: ceil(log2(1024)) + 1.
    static constexpr int ReservedPacketBits = 11;

    explicit ZenthHandlerComponent(PacketHandler& InHandler);
    ~ZenthHandlerComponent() override;

    void Incoming(FBitReader& Packet) override;
    void Outgoing(std::unique_ptr<FBitWriter>& Packet, FOutPacketTraits& Traits) override;
    void Initialize() override;
    int GetReservedPacketBits() const override { return ReservedPacketBits; }

private:
    std::unique_ptr<FBitWriter> SpareWriter;
};

} // namespace vorel

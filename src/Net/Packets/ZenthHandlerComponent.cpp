#include "Net/Packets/ZenthHandlerComponent.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/Log.h"
#include "Net/Packets/PacketHandler.h"

namespace vorel
{

ZenthHandlerComponent::ZenthHandlerComponent(PacketHandler& InHandler)
    : HandlerComponent(InHandler, "ZenthHandlerComponent"),
      SpareWriter(std::make_unique<FBitWriter>(PacketHandler::ConnectionPacketBitLimit + ReservedPacketBits, true, false))
{
}

ZenthHandlerComponent::~ZenthHandlerComponent() = default;

void ZenthHandlerComponent::Initialize()
{
    bActive = true;
    Initialized();
}

void ZenthHandlerComponent::Outgoing(std::unique_ptr<FBitWriter>& Packet, FOutPacketTraits& /*Traits*/)
{
    const int64_t RawBytes = Packet->GetNumBytes();
    if (RawBytes == 0) return;
    FBitWriter& Framed = *SpareWriter;
    ResetPacketWriter(Framed);
    Framed.WriteBit(false);
    Framed.SerializeBits(Packet->GetData(), Packet->GetNumBits());
    std::swap(Packet, SpareWriter);
}

void ZenthHandlerComponent::Incoming(FBitReader& Packet)
{
    if ((Packet.Num + 7) / 8 == 0) return;
    if (!Packet.ReadBit()) return;
    uint32_t SizeField = 0;
    Packet.SerializeInt(SizeField, MaxPacketBytes);
    const uint32_t Size = SizeField + 1;
    if (Packet.IsError || Size >= MaxPacketBytes)
    {
        Packet.IsError = true;
        Log::Line("ZenthHandlerComponent.Incoming: invalid decompressed length " + std::to_string(Size));
        return;
    }
    Packet.IsError = true;
    Log::Line("ZenthHandlerComponent.Incoming: received compressed packet but no client dictionary is loaded");
}

} // namespace vorel

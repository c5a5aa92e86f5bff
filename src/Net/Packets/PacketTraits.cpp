#include "Net/Packets/PacketTraits.h"

#include "Core/BitReader.h"
#include "Core/BoolText.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorel
{

std::string FInPacketTraits::ToString() const
{
    return fmt::format("FInPacketTraits {{ Connectionless = {}, RecentlyDisconnected = {} }}", BoolText(bConnectionless),
                       BoolText(bRecentlyDisconnected));
}

std::string FOutPacketTraits::ToString() const
{
    return fmt::format("FOutPacketTraits {{ AllowCompression = {}, IsKeepAlive = {}, NumAckBits = {}, NumBunchBits = {} }}",
                       BoolText(bAllowCompression), BoolText(bIsKeepAlive), NumAckBits, NumBunchBits);
}

bool ProcessedPacket::operator==(const ProcessedPacket& Other) const
{
    return CountBits == Other.CountBits && Error == Other.Error && std::ranges::equal(Data, Other.Data);
}

std::string ProcessedPacket::ToString() const
{
    std::string Hex;
    Hex.reserve(Data.size() * 2);
    for (uint8_t Byte : Data) fmt::format_to(std::back_inserter(Hex), "{:02X}", Byte);
    return fmt::format("ProcessedPacket {{ Data = {}, CountBits = {}, Error = {} }}", Hex, CountBits, BoolText(Error));
}

bool FIncomingPacketRef::operator==(const FIncomingPacketRef& Other) const
{
    return &Packet == &Other.Packet && Address == Other.Address && Traits == Other.Traits;
}

std::string FIncomingPacketRef::ToString() const
{
    return fmt::format("FIncomingPacketRef {{ Packet = {} bits at {}, Address = {}, Traits = {} }}", Packet.Num,
                       Packet.Pos, Address.ToString(), Traits.ToString());
}

} // namespace vorel

#include "ScriptedClient.h"

#include "Core/BitReader.h"
#include "Core/Exceptions.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "Net/PackageMap.h"
#include "Net/Packets/ZenthHandlerComponent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <stdexcept>

namespace vorel::test
{

namespace
{
constexpr uint32_t ControlChannelName = 255; // the hard-coded name Control
constexpr uint32_t MaxChSequence = 1024;
// The server's MaxPacket is 1024 bytes; bunch sizes are bounded by its bits.
constexpr uint32_t ServerMaxPacketBits = 1024 * 8;

sockaddr_in ToSockaddr(const FIpEndpoint& Endpoint)
{
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Endpoint.Port);
    std::memcpy(&Address.sin_addr, Endpoint.Address.data(), 4);
    return Address;
}

void WriteStatelessHeader(FBitWriter& Writer)
{
    Writer.WriteBit(true);
    Writer.WriteBit(true);
    Writer.WriteBit(true);
    Writer.WriteBit(false);
}

void WriteFloat(FBitWriter& Writer, float Value)
{
    const uint32_t Raw = std::bit_cast<uint32_t>(Value);
    for (int Shift = 0; Shift < 32; Shift += 8)
    {
        const uint8_t Byte = static_cast<uint8_t>(Raw >> Shift);
        Writer.Serialize(&Byte, 1);
    }
}

float ReadFloat(FBitReader& Reader)
{
    uint8_t Bytes[4];
    Reader.Serialize(Bytes, 4);
    return std::bit_cast<float>(static_cast<uint32_t>(Bytes[0] | Bytes[1] << 8 | Bytes[2] << 16 | Bytes[3] << 24));
}

void WriteInt32(FBitWriter& Writer, int32_t Value) { Writer.Serialize(&Value, 4); }

// The value congruent to Wrapped modulo 1024 nearest Reference.
int32_t Unwrap(int32_t Wrapped, int32_t Reference)
{
    int32_t Delta = (Wrapped - Reference) % static_cast<int32_t>(MaxChSequence);
    if (Delta < 0) Delta += MaxChSequence;
    if (Delta >= static_cast<int32_t>(MaxChSequence / 2)) Delta -= MaxChSequence;
    return Reference + Delta;
}
} // namespace

FScriptedClient::FScriptedClient(const FIpEndpoint& InServer) : Server(InServer)
{
    Descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (Descriptor < 0) throw std::runtime_error("FScriptedClient: no socket");
    sockaddr_in Bind = ToSockaddr(FIpEndpoint::V4(127, 0, 0, 1, 0));
    if (::bind(Descriptor, reinterpret_cast<sockaddr*>(&Bind), sizeof(Bind)) != 0)
        throw std::runtime_error("FScriptedClient: cannot bind");
    sockaddr_in Bound{};
    socklen_t Length = sizeof(Bound);
    ::getsockname(Descriptor, reinterpret_cast<sockaddr*>(&Bound), &Length);
    Local = FIpEndpoint::V4(127, 0, 0, 1, ntohs(Bound.sin_port));
}

FScriptedClient::~FScriptedClient()
{
    if (Descriptor >= 0) ::close(Descriptor);
}

void FScriptedClient::SendRaw(std::span<const uint8_t> Bytes)
{
    const sockaddr_in To = ToSockaddr(Server);
    ::sendto(Descriptor, Bytes.data(), Bytes.size(), 0, reinterpret_cast<const sockaddr*>(&To), sizeof(To));
}

// ---- Handshake ----------------------------------------------------------------------------

void FScriptedClient::SendInitialConnect()
{
    FBitWriter Writer(256, true);
    WriteStatelessHeader(Writer);
    Writer.WriteBit(true);  // handshake
    Writer.WriteBit(false); // not a restart
    Writer.WriteBit(false); // secret id
    WriteFloat(Writer, 0.0f);
    const FCookie Ignored{};
    Writer.Serialize(Ignored.data(), static_cast<int64_t>(Ignored.size()));
    Writer.WriteBit(true);
    SendRaw(Writer.GetWrittenBytes());
}

bool FScriptedClient::SendChallengeResponse()
{
    if (!LastChallenge) return false;
    FBitWriter Writer(256, true);
    WriteStatelessHeader(Writer);
    Writer.WriteBit(true);
    Writer.WriteBit(false);
    Writer.WriteBit(LastChallenge->bSecretId);
    WriteFloat(Writer, LastChallenge->Timestamp);
    Writer.Serialize(LastChallenge->Cookie.data(), static_cast<int64_t>(LastChallenge->Cookie.size()));
    Writer.WriteBit(true);
    SendRaw(Writer.GetWrittenBytes());
    return true;
}

void FScriptedClient::Restart()
{
    LastChallenge.reset();
    bAcknowledged = false;
    bControlOpen = false;
    Notify = FNetPacketNotify();
    Challenges.clear();
    Welcomes.clear();
    ChannelBunches.clear();
    InReliableByChannel.clear();
}

// ---- Game packets ---------------------------------------------------------------------------

void FScriptedClient::SendGamePacket(const FBitWriter* Bunch)
{
    FBitWriter Writer(8192, true);
    // The outer layers of the default chain, outermost first.
    WriteStatelessHeader(Writer);
    Writer.WriteBit(false); // not a handshake packet
    Writer.WriteBit(false); // AES: not encrypted
    Writer.WriteBit(false); // Zenth: not compressed
    // The game packet.
    Notify.WriteHeader(Writer, false);
    Writer.WriteBit(false); // no server frame time wanted
    const uint8_t Rate = 0;
    Writer.Serialize(&Rate, 1);
    if (Bunch) Writer.SerializeBits(Bunch->GetData(), Bunch->GetNumBits());
    Writer.WriteBit(true); // the game packet's termination bit
    Writer.WriteBit(true); // the handler chain's termination bit
    Notify.CommitAndIncrementOutSeq();
    SendRaw(Writer.GetWrittenBytes());
}

void FScriptedClient::SendControlBunch(const FBitWriter& Message)
{
    FBitWriter Bunch(8192, true);
    const bool bOpen = !bControlOpen;
    bControlOpen = true;
    Bunch.WriteBit(bOpen); // bControl
    if (bOpen)
    {
        Bunch.WriteBit(true);  // bOpen
        Bunch.WriteBit(false); // bClose
    }
    Bunch.WriteBit(false); // bIsReplicationPaused
    Bunch.WriteBit(true);  // bReliable
    Bunch.WriteIntPacked(0);
    Bunch.WriteBit(false); // exports
    Bunch.WriteBit(false); // must-be-mapped GUIDs
    Bunch.WriteBit(false); // partial
    ++OutReliable;
    Bunch.WriteIntWrapped(static_cast<uint32_t>(OutReliable) & (MaxChSequence - 1), MaxChSequence);
    Bunch.WriteBit(true); // hard-coded name
    Bunch.WriteIntPacked(ControlChannelName);
    Bunch.WriteIntWrapped(static_cast<uint32_t>(Message.GetNumBits()), ServerMaxPacketBits);
    Bunch.SerializeBits(Message.GetData(), Message.GetNumBits());
    SendGamePacket(&Bunch);
}

void FScriptedClient::SendHello(std::string_view EncryptionToken)
{
    FBitWriter Message(1024, true);
    const uint8_t Type = 0;
    Message.Serialize(&Type, 1);
    const uint8_t LittleEndian = 1;
    Message.Serialize(&LittleEndian, 1);
    WriteInt32(Message, 11); // network version
    FString::Serialize(Message, EncryptionToken);
    SendControlBunch(Message);
}

void FScriptedClient::SendLogin(std::string_view RequestUrl, std::string_view PlayerName)
{
    FBitWriter Message(2048, true);
    const uint8_t Type = 5;
    Message.Serialize(&Type, 1);
    FString::Serialize(Message, "");
    FString::Serialize(Message, RequestUrl);
    const uint8_t EmptyId = 0x03; // encoded, empty
    Message.Serialize(&EmptyId, 1);
    FString::Serialize(Message, PlayerName);
    SendControlBunch(Message);
}

void FScriptedClient::SendJoin()
{
    FBitWriter Message(64, true);
    const uint8_t Type = 9;
    Message.Serialize(&Type, 1);
    SendControlBunch(Message);
}

void FScriptedClient::SendKeepAlive() { SendGamePacket(nullptr); }

// ---- Receiving ----------------------------------------------------------------------------

void FScriptedClient::Poll()
{
    std::vector<uint8_t> Bytes(2048);
    for (;;)
    {
        const ssize_t Got = ::recv(Descriptor, Bytes.data(), Bytes.size(), MSG_DONTWAIT);
        if (Got < 0) return;
        std::vector<uint8_t> Datagram(Bytes.begin(), Bytes.begin() + Got);
        if (Datagram.empty() || Datagram.back() == 0)
        {
            ++Unreadable;
            continue;
        }
        const int64_t Bits = static_cast<int64_t>(Datagram.size()) * 8 - 1 - std::countl_zero(Datagram.back());
        try
        {
            HandleDatagram(Datagram, Bits);
        }
        catch (const std::exception&)
        {
            ++Unreadable;
        }
    }
}

void FScriptedClient::HandleDatagram(std::vector<uint8_t>& Bytes, int64_t Bits)
{
    FBitReader Reader(std::span<uint8_t>(Bytes), Bits);
    if (!(Reader.ReadBit() && Reader.ReadBit() && Reader.ReadBit() && !Reader.ReadBit()))
    {
        ++Unreadable;
        return;
    }
    if (Reader.ReadBit())
    {
        const bool bRestart = Reader.ReadBit();
        if (Reader.GetBitsLeft() == 0)
        {
            if (bRestart) ++RestartRequests;
            return;
        }
        FChallenge Packet;
        Packet.bSecretId = Reader.ReadBit();
        Packet.Timestamp = ReadFloat(Reader);
        Reader.Serialize(Packet.Cookie.data(), static_cast<int64_t>(Packet.Cookie.size()));
        if (Packet.Timestamp == -1.0f && Packet.bSecretId)
        {
            ++HandshakeAcks;
            if (!bAcknowledged)
            {
                bAcknowledged = true;
                const FCookie& C = Packet.Cookie;
                ServerSequence = (C[0] | C[1] << 8) & 0x3FFF;
                ClientSequence = (C[2] | C[3] << 8) & 0x3FFF;
                // Our packets start at the client sequence, the server's at its own.
                Notify.Init(SequenceNumber(static_cast<uint32_t>(ServerSequence - 1)),
                            SequenceNumber(static_cast<uint32_t>(ClientSequence)));
                OutReliable = ClientSequence & (MaxChSequence - 1);
                InReliable = ServerSequence & (MaxChSequence - 1);
            }
        }
        else
        {
            ++HandshakeChallenges;
            LastChallenge = Packet;
        }
        return;
    }
    if (Reader.ReadBit())
    {
        // Encrypted: the server's default chain never turns AES on.
        ++Unreadable;
        return;
    }
    if (Reader.ReadBit())
    {
        HandleCompressedPacket(Reader);
        return;
    }
    // The game packet ends with its own termination bit.
    if (!Reader.Bit(Bits - 1))
    {
        ++Unreadable;
        return;
    }
    HandleGamePacket(Bytes, Reader.Pos, Bits - 1);
}

// A Zenth-compressed server packet: the raw size minus one in ten bits, then
// the coder's bytes. A real client decodes it with the server-direction
// dictionary, which the build ships beside the tests.
void FScriptedClient::HandleCompressedPacket(FBitReader& Reader)
{
    uint32_t SizeField = 0;
    Reader.SerializeInt(SizeField, ZenthHandlerComponent::MaxPacketBytes);
    const std::optional<ZenthDictionary>& Dictionary = ZenthHandlerComponent::ServerDictionary();
    if (Reader.IsError || !Dictionary)
    {
        ++Unreadable;
        return;
    }
    const int64_t CompressedBytes = Reader.GetBytesLeft();
    // The decoder may look a few bytes past the block.
    std::vector<uint8_t> Compressed(static_cast<size_t>(CompressedBytes) + 8, 0);
    Reader.SerializeBits(Compressed.data(), Reader.GetBitsLeft());
    std::vector<uint8_t> Raw(SizeField + 1);
    const intptr_t Decoded = Dictionary->Library->Decode(Dictionary->State, Dictionary->Shared, Compressed.data(),
                                                         CompressedBytes, Raw.data(), static_cast<intptr_t>(Raw.size()));
    if (Decoded == 0 || Raw.back() == 0)
    {
        ++Unreadable;
        return;
    }
    // The game packet inside ends with its own termination bit.
    const int64_t EndBit = static_cast<int64_t>(Raw.size()) * 8 - 1 - std::countl_zero(Raw.back());
    HandleGamePacket(Raw, 0, EndBit);
}

void FScriptedClient::HandleGamePacket(std::vector<uint8_t>& Bytes, int64_t FirstBit, int64_t EndBit)
{
    FBitReader Outer(std::span<uint8_t>(Bytes), EndBit);
    Outer.Pos = FirstBit;
    FBitReader Game;
    Game.SetData(Outer, EndBit - FirstBit);

    FNotificationHeader Header;
    if (!Notify.ReadHeader(Header, Game))
    {
        ++Unreadable;
        return;
    }
    if (Notify.Update(Header, [](SequenceNumber, bool) {}) < 1) return; // old or duplicate
    ++DataPackets;

    if (Game.ReadBit())
    {
        uint8_t FrameTime = 0;
        Game.Serialize(&FrameTime, 1);
    }
    uint8_t Rate = 0;
    Game.Serialize(&Rate, 1);

    while (!Game.AtEnd())
    {
        const bool bControl = Game.ReadBit();
        const bool bOpen = bControl && Game.ReadBit();
        const bool bClose = bControl && Game.ReadBit();
        if (bClose) Game.ReadInt(15);
        Game.ReadBit(); // replication paused
        const bool bReliable = Game.ReadBit();
        uint32_t ChIndex = 0;
        Game.SerializeIntPacked(ChIndex);
        const bool bExports = Game.ReadBit();
        const bool bMustBeMapped = Game.ReadBit();
        const bool bPartial = Game.ReadBit();
        // Every channel's reliable numbers start from the server's sequence.
        int32_t& ChannelReliable =
            ChIndex == 0 ? InReliable
                         : InReliableByChannel.try_emplace(ChIndex, ServerSequence & (MaxChSequence - 1)).first->second;
        int32_t ChSequence = 0;
        if (bReliable) ChSequence = Unwrap(static_cast<int32_t>(Game.ReadInt(MaxChSequence)), ChannelReliable);
        bool bPartialInitial = false;
        bool bPartialFinal = false;
        if (bPartial)
        {
            bPartialInitial = Game.ReadBit();
            bPartialFinal = Game.ReadBit();
        }
        FName Name;
        if (bReliable || bOpen) UPackageMap::StaticSerializeName(Game, Name);
        const uint32_t DataBits = Game.ReadInt(ServerMaxPacketBits);
        FBitReader Data;
        Data.SetData(Game, DataBits);
        if (ChIndex != 0)
        {
            if (bReliable)
            {
                if (ChSequence <= ChannelReliable) continue; // seen before
                ChannelReliable = ChSequence;
            }
            FChannelBunch Bunch;
            Bunch.ChIndex = ChIndex;
            Bunch.bOpen = bOpen;
            Bunch.bClose = bClose;
            Bunch.bReliable = bReliable;
            Bunch.bPartial = bPartial;
            Bunch.bPartialInitial = bPartialInitial;
            Bunch.bPartialFinal = bPartialFinal;
            Bunch.bHasExports = bExports;
            Bunch.bHasMustBeMappedGuids = bMustBeMapped;
            Bunch.ChName = Name;
            Bunch.NumBits = DataBits;
            Bunch.Bytes.resize((DataBits + 7) / 8);
            if (DataBits > 0) Data.SerializeBits(Bunch.Bytes.data(), DataBits);
            ChannelBunches.push_back(std::move(Bunch));
            continue;
        }
        if (bPartial) continue;
        if (bReliable)
        {
            if (ChSequence <= InReliable) continue; // seen before
            InReliable = ChSequence;
        }
        while (!Data.AtEnd())
        {
            uint8_t Type = 0;
            Data.Serialize(&Type, 1);
            if (Type == 3)
            {
                Challenges.push_back(FString::Deserialize(Data));
            }
            else if (Type == 1)
            {
                FWelcome Welcome;
                Welcome.Map = FString::Deserialize(Data);
                Welcome.GameName = FString::Deserialize(Data);
                Welcome.Extra = FString::Deserialize(Data);
                Welcomes.push_back(Welcome);
            }
            else
            {
                break; // nothing else is sent during a join
            }
        }
    }
    Notify.AckSeq(Header.Seq, true);
}

} // namespace vorel::test

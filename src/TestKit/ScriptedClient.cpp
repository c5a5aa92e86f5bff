#include "TestKit/ScriptedClient.h"

#include "Core/BitReader.h"
#include "Core/Exceptions.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "Net/PackageMap.h"
#include "Net/Packets/ZenthHandlerComponent.h"
#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace vorel::test
{

namespace
{
constexpr uint32_t ControlChannelName = 255; // the hard-coded name Control
constexpr uint32_t MaxChSequence = 1024;
// The server's MaxPacket is 1024 bytes; bunch sizes are bounded by its bits.
constexpr uint32_t ServerMaxPacketBits = 1024 * 8;

// One bunch's header and data as they are on the wire; the reliable sequence
// as sent (ten bits, not unwrapped). Data is left on the bunch's bits.
void ReadWireBunch(FBitReader& Game, FScriptedClient::FChannelBunch& Bunch, FBitReader& Data)
{
    const bool bControl = Game.ReadBit();
    Bunch.bOpen = bControl && Game.ReadBit();
    Bunch.bClose = bControl && Game.ReadBit();
    if (Bunch.bClose) Bunch.CloseReason = Game.ReadInt(15);
    Game.ReadBit(); // replication paused
    Bunch.bReliable = Game.ReadBit();
    Game.SerializeIntPacked(Bunch.ChIndex);
    Bunch.bHasExports = Game.ReadBit();
    Bunch.bHasMustBeMappedGuids = Game.ReadBit();
    Bunch.bPartial = Game.ReadBit();
    if (Bunch.bReliable) Bunch.ChSequence = static_cast<int32_t>(Game.ReadInt(MaxChSequence));
    if (Bunch.bPartial)
    {
        Bunch.bPartialInitial = Game.ReadBit();
        Bunch.bPartialFinal = Game.ReadBit();
    }
    if (Bunch.bReliable || Bunch.bOpen) UPackageMap::StaticSerializeName(Game, Bunch.ChName);
    const uint32_t DataBits = Game.ReadInt(ServerMaxPacketBits);
    Data.SetData(Game, DataBits);
    Bunch.NumBits = DataBits;
}

void CopyBunchData(FBitReader& Data, FScriptedClient::FChannelBunch& Bunch)
{
    Bunch.Bytes.resize(static_cast<size_t>(Bunch.NumBits + 7) / 8);
    if (Bunch.NumBits > 0) Data.SerializeBits(Bunch.Bytes.data(), Bunch.NumBits);
}

// The packet info after the header: the optional frame time and the rate byte.
void SkipPacketInfo(FBitReader& Game)
{
    if (Game.ReadBit())
    {
        uint8_t FrameTime = 0;
        Game.Serialize(&FrameTime, 1);
    }
    uint8_t Rate = 0;
    Game.Serialize(&Rate, 1);
}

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

FScriptedClient::FScriptedClient(const FIpEndpoint& InServer)
    : FScriptedClient(InServer, FIpEndpoint::V4(127, 0, 0, 1, 0))
{
}

FScriptedClient::FScriptedClient(const FIpEndpoint& InServer, const FIpEndpoint& BindTo) : Server(InServer)
{
    if (BindTo.Family != FIpEndpoint::EFamily::IPv4) throw std::invalid_argument("FScriptedClient: IPv4 only");
    Descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (Descriptor < 0) throw std::runtime_error("FScriptedClient: no socket");
    sockaddr_in Bind = ToSockaddr(BindTo);
    if (::bind(Descriptor, reinterpret_cast<sockaddr*>(&Bind), sizeof(Bind)) != 0)
    {
        ::close(Descriptor);
        throw std::runtime_error("FScriptedClient: cannot bind " + BindTo.ToString());
    }
    sockaddr_in Bound{};
    socklen_t Length = sizeof(Bound);
    ::getsockname(Descriptor, reinterpret_cast<sockaddr*>(&Bound), &Length);
    Local = BindTo;
    Local.Port = ntohs(Bound.sin_port);
}

FScriptedClient::~FScriptedClient()
{
    if (Descriptor >= 0) ::close(Descriptor);
}

namespace
{
// One entry per server a scripted client ever sent to: a few hundred in a
// test process at most.
std::mutex SentToLock;
std::unordered_map<FIpEndpoint, int64_t> SentToCounts;
} // namespace

int64_t FScriptedClient::SentTo(const FIpEndpoint& Server)
{
    const std::scoped_lock Lock(SentToLock);
    const auto Found = SentToCounts.find(Server);
    return Found == SentToCounts.end() ? 0 : Found->second;
}

void FScriptedClient::ForgetSentTo(const FIpEndpoint& Server)
{
    const std::scoped_lock Lock(SentToLock);
    SentToCounts.erase(Server);
}

void FScriptedClient::SendRaw(std::span<const uint8_t> Bytes)
{
    const sockaddr_in To = ToSockaddr(Server);
    if (::sendto(Descriptor, Bytes.data(), Bytes.size(), 0, reinterpret_cast<const sockaddr*>(&To), sizeof(To)) < 0)
        return;
    ++DatagramsSent;
    const std::scoped_lock Lock(SentToLock);
    ++SentToCounts[Server];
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

void FScriptedClient::SendControlBunch(const FBitWriter& Message, bool bClose)
{
    FBitWriter Bunch(8192, true);
    const bool bOpen = !bControlOpen;
    bControlOpen = true;
    Bunch.WriteBit(bOpen || bClose); // bControl
    if (bOpen || bClose)
    {
        Bunch.WriteBit(bOpen);
        Bunch.WriteBit(bClose);
        if (bClose) Bunch.WriteIntWrapped(0, 15); // close reason Destroyed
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

void FScriptedClient::SendActorBunch(uint32_t ChIndex, const uint8_t* Data, int64_t Bits, bool bReliable)
{
    constexpr uint32_t ActorChannelName = 102; // the hard-coded name Actor
    FBitWriter Bunch(8192, true);
    Bunch.WriteBit(false); // bControl
    Bunch.WriteBit(false); // bIsReplicationPaused
    Bunch.WriteBit(bReliable);
    Bunch.WriteIntPacked(ChIndex);
    Bunch.WriteBit(false); // exports
    Bunch.WriteBit(false); // must-be-mapped GUIDs
    Bunch.WriteBit(false); // partial
    if (bReliable)
    {
        // Every channel's reliable sequence starts where the handshake put the
        // control channel's.
        auto [Slot, bNew] = OutReliableByChannel.try_emplace(ChIndex, ClientSequence & (MaxChSequence - 1));
        const int32_t Sequence = ++Slot->second;
        Bunch.WriteIntWrapped(static_cast<uint32_t>(Sequence) & (MaxChSequence - 1), MaxChSequence);
        Bunch.WriteBit(true); // hard-coded name
        Bunch.WriteIntPacked(ActorChannelName);
    }
    Bunch.WriteIntWrapped(static_cast<uint32_t>(Bits), ServerMaxPacketBits);
    Bunch.SerializeBits(Data, Bits);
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

void FScriptedClient::SendLogin(std::string_view RequestUrl, std::string_view PlayerName,
                                const std::optional<FLoginId>& UniqueId)
{
    FBitWriter Message(4096, true);
    const uint8_t Type = 5;
    Message.Serialize(&Type, 1);
    FString::Serialize(Message, "");
    FString::Serialize(Message, RequestUrl);
    if (UniqueId)
    {
        const uint8_t TextTypeFlags = 31 << 3; // type hash 31: the type name follows as text; not encoded
        Message.Serialize(&TextTypeFlags, 1);
        FString::Serialize(Message, UniqueId->Type);
        FString::Serialize(Message, UniqueId->Contents);
    }
    else
    {
        const uint8_t EmptyId = 0x03; // encoded, empty
        Message.Serialize(&EmptyId, 1);
    }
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

void FScriptedClient::SendLeave()
{
    const FBitWriter Empty(0, true);
    SendControlBunch(Empty, /*bClose=*/true);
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
    const ZenthNetwork1Encoder* BuiltinEncoder = ZenthHandlerComponent::ProcessCoders().BuiltinEncoder.get();
    if (Reader.IsError || (!Dictionary && !BuiltinEncoder))
    {
        ++Unreadable;
        return;
    }
    const int64_t CompressedBytes = Reader.GetBytesLeft();
    // The decoder may look a few bytes past the block.
    constexpr int64_t SpareBytes = 8;
    std::vector<uint8_t> Compressed(static_cast<size_t>(CompressedBytes + SpareBytes), 0);
    Reader.SerializeBits(Compressed.data(), Reader.GetBitsLeft());
    std::vector<uint8_t> Raw(SizeField + 1);
    bool bDecoded = false;
    if (Dictionary)
    {
        bDecoded = Dictionary->Library->Decode(Dictionary->State, Dictionary->Shared, Compressed.data(),
                                               CompressedBytes, Raw.data(), static_cast<intptr_t>(Raw.size())) != 0;
    }
    else
    {
        // ZENTH_MANAGED=1 (or no native library): the server compressed with
        // its own encoder, so a decoder on that encoder's model reads it.
        const ZenthNetwork1Decoder Decoder(BuiltinEncoder->GetModel());
        const int N = static_cast<int>(CompressedBytes);
        bDecoded = Decoder.DecodeBlock(Compressed.data(), N + static_cast<int>(SpareBytes), N, Raw.data(),
                                       static_cast<int>(Raw.size())) == N;
    }
    if (!bDecoded || Raw.back() == 0)
    {
        ++Unreadable;
        return;
    }
    // The game packet inside ends with its own termination bit.
    const int64_t EndBit = static_cast<int64_t>(Raw.size()) * 8 - 1 - std::countl_zero(Raw.back());
    HandleGamePacket(Raw, 0, EndBit);
}

std::optional<FScriptedClient::FGamePacket> FScriptedClient::ReadGamePacket(std::span<const uint8_t> Packet)
{
    // The connection's end marker is the last 1 bit.
    if (Packet.empty() || Packet.back() == 0) return std::nullopt;
    std::vector<uint8_t> Bytes(Packet.begin(), Packet.end());
    const int64_t EndBit = static_cast<int64_t>(Bytes.size()) * 8 - 1 - std::countl_zero(Bytes.back());
    FBitReader Game(std::span<uint8_t>(Bytes), EndBit);
    FGamePacket Out;
    if (!FNetPacketNotify().ReadHeader(Out.Header, Game)) return std::nullopt;
    SkipPacketInfo(Game);
    while (!Game.AtEnd() && !Game.IsError)
    {
        FChannelBunch Bunch;
        FBitReader Data;
        ReadWireBunch(Game, Bunch, Data);
        if (Game.IsError) break;
        CopyBunchData(Data, Bunch);
        Out.Bunches.push_back(std::move(Bunch));
    }
    if (Game.IsError) return std::nullopt;
    return Out;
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
    SkipPacketInfo(Game);

    while (!Game.AtEnd())
    {
        FChannelBunch Bunch;
        FBitReader Data;
        ReadWireBunch(Game, Bunch, Data);
        // Every channel's reliable numbers start from the server's sequence.
        int32_t& ChannelReliable =
            Bunch.ChIndex == 0
                ? InReliable
                : InReliableByChannel.try_emplace(Bunch.ChIndex, ServerSequence & (MaxChSequence - 1)).first->second;
        if (Bunch.bReliable) Bunch.ChSequence = Unwrap(Bunch.ChSequence, ChannelReliable);
        if (Bunch.ChIndex != 0)
        {
            if (Bunch.bReliable)
            {
                if (Bunch.ChSequence <= ChannelReliable) continue; // seen before
                ChannelReliable = Bunch.ChSequence;
            }
            CopyBunchData(Data, Bunch);
            ChannelBunches.push_back(std::move(Bunch));
            continue;
        }
        if (Bunch.bPartial) continue;
        if (Bunch.bReliable)
        {
            if (Bunch.ChSequence <= InReliable) continue; // seen before
            InReliable = Bunch.ChSequence;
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
    if (bAcknowledges) Notify.AckSeq(Header.Seq, true);
}

} // namespace vorel::test

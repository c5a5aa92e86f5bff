#include "Net/Packets/StatelessConnectHandlerComponent.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/BoolText.h"
#include "Core/Exceptions.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Net/GravikNetException.h"
#include "Net/Packets/HandshakeDriver.h"
#include "Net/Packets/PacketHandler.h"

#include <fmt/format.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <bit>
#include <cstring>

namespace vorel
{

namespace
{
constexpr bool HeaderBits[StatelessConnectHandlerComponent::HeaderBitCount] = {true, true, true, false};

// Handshake packets as built, without the termination bit and the header.
constexpr int ChallengePacketBits = 1 + StatelessConnectHandlerComponent::HandshakeBodyBits; // 195
constexpr int RestartRequestPacketBits = 1 + 1;                                              // 2
constexpr int RestartResponsePacketBits = 1 + StatelessConnectHandlerComponent::RestartBodyBits; // 355

// The acknowledgement's timestamp: a client tells it from a challenge by it.
constexpr float AckTimestamp = -1.0f;

void WriteFloat(FBitWriter& Writer, float Value)
{
    const uint32_t Raw = std::bit_cast<uint32_t>(Value);
    const uint8_t Bytes[4] = {static_cast<uint8_t>(Raw), static_cast<uint8_t>(Raw >> 8), static_cast<uint8_t>(Raw >> 16),
                              static_cast<uint8_t>(Raw >> 24)};
    Writer.Serialize(Bytes, 4);
}

float ReadFloat(FBitReader& Reader)
{
    uint8_t Bytes[4] = {};
    Reader.Serialize(Bytes, 4);
    return std::bit_cast<float>(static_cast<uint32_t>(Bytes[0]) | static_cast<uint32_t>(Bytes[1]) << 8 |
                                static_cast<uint32_t>(Bytes[2]) << 16 | static_cast<uint32_t>(Bytes[3]) << 24);
}

void SkipHeaderBits(FBitReader& Reader)
{
    // The header bits are not checked: the chain already took the datagram.
    Reader.Pos += StatelessConnectHandlerComponent::HeaderBitCount;
}

int SequenceFromCookie(const StatelessConnectHandlerComponent::FCookie& Cookie, int Offset)
{
    return (Cookie[Offset] | Cookie[Offset + 1] << 8) & 0x3FFF;
}

int16_t RawSequenceFromCookie(const StatelessConnectHandlerComponent::FCookie& Cookie, int Offset)
{
    return static_cast<int16_t>(static_cast<uint16_t>(Cookie[Offset] | Cookie[Offset + 1] << 8));
}

// The process's HMAC implementation, fetched once.
EVP_MAC* HmacAlgorithm()
{
    static EVP_MAC* const Mac = [] {
        EVP_MAC* Fetched = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        if (Fetched == nullptr) throw GravikNetException("HMAC is not available from OpenSSL");
        return Fetched;
    }();
    return Mac;
}

// Restores the connectionless chain's pass-through flag and returns a pooled
// writer whatever way a raw send ends.
struct FRawSendScope
{
    FBitWriter& Writer;
    PacketHandler* Handler;
    bool bWasPassThrough = false;

    FRawSendScope(FBitWriter& InWriter, PacketHandler* InHandler) : Writer(InWriter), Handler(InHandler)
    {
        if (Handler != nullptr)
        {
            bWasPassThrough = Handler->bPassThrough;
            Handler->bPassThrough = true;
        }
    }
    ~FRawSendScope()
    {
        if (Handler != nullptr) Handler->bPassThrough = bWasPassThrough;
        Writer.Dispose();
    }
    FRawSendScope(const FRawSendScope&) = delete;
    FRawSendScope& operator=(const FRawSendScope&) = delete;
};
} // namespace

// The two keyed HMAC contexts, one per secret; re-initialised (not re-keyed)
// for every cookie.
struct StatelessConnectHandlerComponent::FMacContexts
{
    EVP_MAC_CTX* Context[2] = {nullptr, nullptr};

    ~FMacContexts()
    {
        for (EVP_MAC_CTX* Ctx : Context) EVP_MAC_CTX_free(Ctx);
    }
};

StatelessConnectHandlerComponent::StatelessConnectHandlerComponent(PacketHandler& InHandler)
    : HandlerComponent(InHandler, "StatelessConnectHandlerComponent"),
      SpareWriter(std::make_unique<FBitWriter>(0, true, false))
{
    bActive = true;
    bNeedsHandshake = true;
    bHandshakeFraming = true;
}

StatelessConnectHandlerComponent::~StatelessConnectHandlerComponent()
{
    OPENSSL_cleanse(Secrets.data(), sizeof(Secrets));
}

void StatelessConnectHandlerComponent::Initialize()
{
    if (Handler.bServerSide) Initialized();
}

void StatelessConnectHandlerComponent::Outgoing(std::unique_ptr<FBitWriter>& Packet, FOutPacketTraits& /*Traits*/)
{
    FBitWriter& Framed = *SpareWriter;
    ResetPacketWriter(Framed);
    for (bool Bit : HeaderBits) Framed.WriteBit(Bit);
    Framed.WriteBit(false); // not a handshake packet
    Framed.SerializeBits(Packet->GetData(), Packet->GetNumBits());
    std::swap(Packet, SpareWriter);
}

void StatelessConnectHandlerComponent::Incoming(FBitReader& Packet)
{
    if (NetDebugLog::VerboseEnabled()) NetDebugLog::Write("StatelessConnectHandlerComponent.Incoming");
    SkipHeaderBits(Packet);
    const bool bHandshakePacket = Packet.ReadBit() && !Packet.IsError;
    if (!bHandshakePacket)
    {
        if (Packet.IsError)
            Log::LineFromPeer("Incoming: Error reading handshake bit from packet");
        else
            // The client has moved on to data packets: later handshake
            // packets on this connection are no longer acknowledged.
            AcceptedAddress.reset();
        return;
    }

    const FHandshakeFields Fields = ParseHandshakePacket(Packet);
    if (!Fields.bOk)
    {
        Packet.IsError = true;
        Log::LineFromPeer("Incoming: Error reading handshake packet");
        return;
    }
    // A challenge response that arrives again: its acknowledgement was lost.
    if (AcceptedAddress) SendChallengeAck(*AcceptedAddress, AcceptedCookie);
}

void StatelessConnectHandlerComponent::IncomingConnectionless(FIncomingPacketRef& PacketRef)
{
    FBitReader& Packet = PacketRef.Packet;
    Log::LineFromPeer("IncomingConnectionless");
    SkipHeaderBits(Packet);
    const bool bHandshakePacket = Packet.ReadBit() && !Packet.IsError;
    AcceptedAddress.reset();

    if (!bHandshakePacket)
    {
        if (Packet.IsError)
            Log::LineFromPeer("Error reading handshake bit from packet");
        else if (!PacketRef.Traits.bRecentlyDisconnected)
            SendRestartHandshakeRequest(PacketRef.Address);
        return;
    }

    const FHandshakeFields Fields = ParseHandshakePacket(Packet);
    if (Log::WantsPeerLine())
        Log::Line(fmt::format("bHandshakePacket: {}, bRestartHandshake: {}, secretId: {}, timestamp: {}",
                              BoolText(Fields.bOk), BoolText(Fields.bRestart), Fields.SecretId, Fields.Timestamp));
    if (!Fields.bOk)
    {
        Packet.IsError = true;
        Log::LineFromPeer("Error reading handshake packet");
        return;
    }

    // An initial connect packet: answer with a challenge and remember nothing.
    if (Fields.Timestamp == 0.0f)
    {
        SendConnectChallenge(PacketRef.Address);
        return;
    }
    if (Driver == nullptr) return;

    const float CookieDelta = Driver->GetElapsedTime() - Fields.Timestamp;
    const float SecretDelta = Fields.Timestamp - SecretRotatedAt;
    const bool bValidCookieLifetime = CookieDelta >= 0.0f && CookieLifetime - CookieDelta > 0.0f;
    // A cookie signed with the active secret must be younger than the last
    // rotation, one signed with the other secret older.
    const bool bValidSecretIdTimestamp =
        Fields.SecretId == ActiveSecretIndex ? SecretDelta >= 0.0f : SecretDelta <= 0.0f;
    if (Log::WantsPeerLine())
        Log::Line(fmt::format("cookieDelta: {}, secretDelta: {}, bValidCookieLifetime: {}, bValidSecretIdTimestamp: {}",
                              CookieDelta, SecretDelta, BoolText(bValidCookieLifetime),
                              BoolText(bValidSecretIdTimestamp)));
    if (!bValidCookieLifetime || !bValidSecretIdTimestamp) return;

    const FCookie Expected = GenerateCookie(PacketRef.Address, Fields.SecretId, Fields.Timestamp);
    if (CRYPTO_memcmp(Expected.data(), Fields.Cookie.data(), CookieByteCount) != 0) return;

    if (Fields.bRestart)
    {
        AcceptedCookie = Fields.PriorCookie;
    }
    else
    {
        LastServerSequence = SequenceFromCookie(Fields.Cookie, 0);
        LastClientSequence = SequenceFromCookie(Fields.Cookie, 2);
        // The accepted cookie authorises re-acknowledgement and, as a prior
        // cookie, rebinding a connection to a new address: only a prefix is
        // logged, and it says no more than the sequences after it.
        if (Log::WantsPeerLine())
            Log::Line(fmt::format(
                "Cookie hex={:02X}{:02X}{:02X}{:02X}... seqA(raw)={} seqB(raw)={} LastServerSequence={} "
                "LastClientSequence={}",
                Fields.Cookie[0], Fields.Cookie[1], Fields.Cookie[2], Fields.Cookie[3],
                RawSequenceFromCookie(Fields.Cookie, 0), RawSequenceFromCookie(Fields.Cookie, 2), LastServerSequence,
                LastClientSequence));
        AcceptedCookie = Fields.Cookie;
    }
    bWasRestart = Fields.bRestart;
    AcceptedAddress = PacketRef.Address;
    SendChallengeAck(PacketRef.Address, AcceptedCookie);
}

StatelessConnectHandlerComponent::FHandshakeFields StatelessConnectHandlerComponent::ParseHandshakePacket(
    FBitReader& Packet) const
{
    FHandshakeFields Fields;
    const int64_t BitsLeft = Packet.GetBitsLeft();
    if (BitsLeft == HandshakeBodyBits || BitsLeft == RestartBodyBits)
    {
        Fields.bRestart = Packet.ReadBit();
        Fields.SecretId = Packet.ReadBit() ? 1 : 0;
        Fields.Timestamp = ReadFloat(Packet);
        Packet.Serialize(Fields.Cookie.data(), CookieByteCount);
        if (BitsLeft == RestartBodyBits) Packet.Serialize(Fields.PriorCookie.data(), CookieByteCount);
        Fields.bOk = !Packet.IsError;
    }
    else if (BitsLeft == 1)
    {
        // A restart request: only a client acts on one.
        Fields.bRestart = Packet.ReadBit();
        Fields.bOk = false;
    }
    return Fields;
}

namespace
{
// The fields of a 25-byte handshake datagram (initial connect or challenge
// response), read from a copy: the reader clears the bits above its end in
// the buffer it reads.
struct FStatelessDatagramFields
{
    float Timestamp = 0.0f;
    StatelessConnectHandlerComponent::FCookie Cookie{};
};

std::optional<FStatelessDatagramFields> ReadStatelessHandshakeDatagram(const FReceivedPacketView& View)
{
    constexpr int HandshakeDatagramBytes = 25;
    if (View.CountBytes != HandshakeDatagramBytes || View.Data.size() < HandshakeDatagramBytes) return std::nullopt;
    const uint8_t LastByte = View.Data[HandshakeDatagramBytes - 1];
    if (LastByte == 0) return std::nullopt;
    const int HighestSetBit = 7 - std::countl_zero(LastByte);
    std::array<uint8_t, HandshakeDatagramBytes> Bytes;
    std::memcpy(Bytes.data(), View.Data.data(), HandshakeDatagramBytes);
    FBitReader Reader(std::span<uint8_t>(Bytes), (HandshakeDatagramBytes - 1) * 8 + HighestSetBit);
    SkipHeaderBits(Reader);
    if (!Reader.ReadBit() || Reader.IsError ||
        Reader.GetBitsLeft() != StatelessConnectHandlerComponent::HandshakeBodyBits)
        return std::nullopt;
    const bool bRestart = Reader.ReadBit();
    if (bRestart) return std::nullopt;
    Reader.ReadBit(); // secret id
    FStatelessDatagramFields Fields;
    Fields.Timestamp = ReadFloat(Reader);
    Reader.Serialize(Fields.Cookie.data(), StatelessConnectHandlerComponent::CookieByteCount);
    if (Reader.IsError) return std::nullopt;
    return Fields;
}
} // namespace

bool StatelessConnectHandlerComponent::IsInitialConnectPacket(const FReceivedPacketView& View)
{
    const std::optional<FStatelessDatagramFields> Fields = ReadStatelessHandshakeDatagram(View);
    return Fields && Fields->Timestamp == 0.0f;
}

std::optional<StatelessConnectHandlerComponent::FCookie>
StatelessConnectHandlerComponent::ChallengeResponseCookie(const FReceivedPacketView& View)
{
    const std::optional<FStatelessDatagramFields> Fields = ReadStatelessHandshakeDatagram(View);
    if (!Fields || Fields->Timestamp == 0.0f) return std::nullopt;
    return Fields->Cookie;
}

void StatelessConnectHandlerComponent::GetChallengeSequences(int& ServerSequence, int& ClientSequence) const
{
    ServerSequence = LastServerSequence;
    ClientSequence = LastClientSequence;
    Log::FormatFromPeer("GetChallengeSequences: serverSequence={} clientSequence={}", ServerSequence, ClientSequence);
}

void StatelessConnectHandlerComponent::ResetChallengeData()
{
    AcceptedAddress.reset();
    bWasRestart = false;
    LastServerSequence = 0;
    LastClientSequence = 0;
    AcceptedCookie.fill(0);
}

void StatelessConnectHandlerComponent::SetAcceptedChallenge(const std::optional<FIpEndpoint>& Address,
                                                            const FCookie& Cookie)
{
    AcceptedAddress = Address;
    AcceptedCookie = Cookie;
}

void StatelessConnectHandlerComponent::UpdateSecret()
{
    SecretRotatedAt = Driver != nullptr ? Driver->GetElapsedTime() : 0.0f;
    if (ActiveSecretIndex == 255)
    {
        FillRandom(Secrets[1].data(), SecretByteCount);
        ActiveSecretIndex = 0;
        KeySecret(1);
    }
    else
    {
        ActiveSecretIndex ^= 1;
    }
    FillRandom(Secrets[ActiveSecretIndex].data(), SecretByteCount);
    KeySecret(ActiveSecretIndex);
}

void StatelessConnectHandlerComponent::Tick(float /*DeltaSeconds*/)
{
    // Only the driver's own component signs challenges and so rotates.
    if (Driver == nullptr || Driver->GetStatelessConnectComponent() != this) return;
    const float RotationAfter = SecretRotationBase + SecretRotationJitter * NextRotationJitter();
    if (Driver->GetElapsedTime() - SecretRotatedAt - RotationAfter > 0.0f) UpdateSecret();
}

StatelessConnectHandlerComponent::FCookie StatelessConnectHandlerComponent::GenerateCookie(const FIpEndpoint& Address,
                                                                                          uint8_t SecretId,
                                                                                          float Timestamp) const
{
    // The signed bytes: the timestamp (little-endian float), then the
    // address text as a wire string (int32 length with the terminator, the
    // single-byte characters, a zero byte). At most 4 + 4 + 53 + 1 bytes.
    uint8_t Message[4 + 4 + FIpEndpoint::MaxTextLength + 1];
    const uint32_t RawTime = std::bit_cast<uint32_t>(Timestamp);
    char Text[FIpEndpoint::MaxTextLength + 1];
    const size_t TextLength = Address.FormatTo(Text);
    const uint32_t WireLength = static_cast<uint32_t>(TextLength + 1);
    size_t At = 0;
    for (int Shift = 0; Shift < 32; Shift += 8) Message[At++] = static_cast<uint8_t>(RawTime >> Shift);
    for (int Shift = 0; Shift < 32; Shift += 8) Message[At++] = static_cast<uint8_t>(WireLength >> Shift);
    std::memcpy(Message + At, Text, TextLength);
    At += TextLength;
    Message[At++] = 0;

    FCookie Cookie{};
    EVP_MAC_CTX* Context = MacContexts ? MacContexts->Context[SecretId & 1] : nullptr;
    size_t OutLength = 0;
    if (Context == nullptr || EVP_MAC_init(Context, nullptr, 0, nullptr) != 1 ||
        EVP_MAC_update(Context, Message, At) != 1 || EVP_MAC_final(Context, Cookie.data(), &OutLength, Cookie.size()) != 1 ||
        OutLength != CookieByteCount)
        throw GravikNetException("GenerateCookie: HMAC-SHA1 failed");
    return Cookie;
}

void StatelessConnectHandlerComponent::FillRandom(uint8_t* Bytes, int Count)
{
    if (RAND_bytes(Bytes, Count) != 1) throw GravikNetException("UpdateSecret: the system random source failed");
}

void StatelessConnectHandlerComponent::KeySecret(int SecretIndex)
{
    if (!MacContexts) MacContexts = std::make_unique<FMacContexts>();
    EVP_MAC_CTX*& Context = MacContexts->Context[SecretIndex];
    if (Context == nullptr) Context = EVP_MAC_CTX_new(HmacAlgorithm());
    char Digest[] = "SHA1";
    const OSSL_PARAM Params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, Digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (Context == nullptr || EVP_MAC_init(Context, Secrets[SecretIndex].data(), SecretByteCount, Params) != 1)
        throw GravikNetException("UpdateSecret: could not key HMAC-SHA1");
}

float StatelessConnectHandlerComponent::NextRotationJitter()
{
    if (JitterState == 0)
    {
        FillRandom(reinterpret_cast<uint8_t*>(&JitterState), sizeof(JitterState));
        JitterState |= 1;
    }
    // splitmix64: a fresh uniform draw in [0, 1) on every tick.
    uint64_t Z = (JitterState += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    Z ^= Z >> 31;
    return static_cast<float>(Z >> 40) * (1.0f / 16777216.0f);
}

template <typename WriteFields>
void StatelessConnectHandlerComponent::SendHandshakePacket(const FIpEndpoint& Address, int CapacityBits,
                                                           WriteFields&& Write)
{
    if (Driver == nullptr) return;
    FBitWriter Writer(CapacityBits, false, true);
    FRawSendScope Scope(Writer, Driver->GetConnectionlessHandler());
    for (bool Bit : HeaderBits) Writer.WriteBit(Bit);
    Write(Writer);
    CapHandshakePacket(Writer);
    if (Driver->IsShutDown()) return;
    FOutPacketTraits Traits;
    Driver->LowLevelSend(Address,
                         std::span<const uint8_t>(Writer.GetData(), static_cast<size_t>(Writer.GetNumBytes())),
                         static_cast<int>(Writer.GetNumBits()), Traits);
}

void StatelessConnectHandlerComponent::SendConnectChallenge(const FIpEndpoint& Address)
{
    Log::LineFromPeer("SendConnectChallenge");
    if (Driver == nullptr) return;
    const float Timestamp = Driver->GetElapsedTime();
    const FCookie Cookie = GenerateCookie(Address, ActiveSecretIndex, Timestamp);
    SendHandshakePacket(Address, HeaderBitCount + 196, [&](FBitWriter& Writer) {
        Writer.WriteBit(true);  // handshake
        Writer.WriteBit(false); // restart
        Writer.WriteBit(ActiveSecretIndex != 0);
        WriteFloat(Writer, Timestamp);
        Writer.Serialize(Cookie.data(), CookieByteCount);
    });
}

void StatelessConnectHandlerComponent::SendChallengeAck(const FIpEndpoint& Address, const FCookie& Cookie)
{
    Log::LineFromPeer("SendChallengeAck");
    SendHandshakePacket(Address, HeaderBitCount + 196, [&](FBitWriter& Writer) {
        Writer.WriteBit(true);  // handshake
        Writer.WriteBit(false); // restart
        Writer.WriteBit(true);  // in place of the secret id: an acknowledgement
        WriteFloat(Writer, AckTimestamp);
        Writer.Serialize(Cookie.data(), CookieByteCount);
    });
}

void StatelessConnectHandlerComponent::SendRestartHandshakeRequest(const FIpEndpoint& Address)
{
    SendHandshakePacket(Address, HeaderBitCount + 3, [](FBitWriter& Writer) {
        Writer.WriteBit(true); // handshake
        Writer.WriteBit(true); // restart
    });
}

void StatelessConnectHandlerComponent::CapHandshakePacket(FBitWriter& Writer)
{
    const int64_t Bits = Writer.GetNumBits() - HeaderBitCount;
    if (Bits != ChallengePacketBits && Bits != RestartRequestPacketBits && Bits != RestartResponsePacketBits)
        Log::Line(fmt::format("Invalid handshake packet size bits: {}", Bits));
    Writer.WriteBit(true); // termination bit
}

} // namespace vorel

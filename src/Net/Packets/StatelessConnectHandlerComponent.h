#pragma once

#include "Net/IpEndpoint.h"
#include "Net/Packets/HandlerComponent.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vorel
{

class IHandshakeDriver;
struct FReceivedPacketView;

// The last layer of every chain, nearest the socket. It frames each packet
// with four header bits and a handshake bit, and runs the server half of a
// cookie handshake that admits a client without keeping any state for an
// unknown address: the challenge's cookie is an HMAC-SHA1 over the challenge
// time and the client's address, keyed with a secret that rotates every 15
// to 20 seconds, so the client's echo can be checked by recomputing it.
class StatelessConnectHandlerComponent final : public HandlerComponent
{
public:
    static constexpr int HeaderBitCount = 4;
    static constexpr int SecretByteCount = 64;
    static constexpr int CookieByteCount = 20;
    // A cookie is good for less than this many seconds of driver time.
    static constexpr float CookieLifetime = 40.0f;
    // Secrets rotate after SecretRotationBase + SecretRotationJitter * u seconds.
    static constexpr float SecretRotationBase = 15.0f;
    static constexpr float SecretRotationJitter = 5.0f;
    // Bits after the handshake bit: restart, secret id, timestamp, cookie;
    // a restart response adds the prior cookie.
    static constexpr int HandshakeBodyBits = 1 + 1 + 32 + CookieByteCount * 8;
    static constexpr int RestartBodyBits = HandshakeBodyBits + CookieByteCount * 8;

    using FCookie = std::array<uint8_t, CookieByteCount>;

    explicit StatelessConnectHandlerComponent(PacketHandler& InHandler);
    ~StatelessConnectHandlerComponent() override;

    void Incoming(FBitReader& Packet) override;
    void Outgoing(std::unique_ptr<FBitWriter>& Packet, FOutPacketTraits& Traits) override;
    void IncomingConnectionless(FIncomingPacketRef& PacketRef) override;
    void NotifyHandshakeBegin() override {}
    void Tick(float DeltaSeconds) override;
    void Initialize() override;
    int GetReservedPacketBits() const override { return HeaderBitCount + 1; }

    void SetDriver(IHandshakeDriver* InDriver) { Driver = InDriver; }
    IHandshakeDriver* GetDriver() const { return Driver; }

    // Draws a new active secret; the previous one keeps validating responses
    // to challenges issued before the rotation.
    void UpdateSecret();

    // Whether a received datagram is a client's initial connect packet.
    static bool IsInitialConnectPacket(const FReceivedPacketView& View);
    // The cookie a client's challenge response echoes (not a restart, a
    // non-zero timestamp), or nothing when the datagram is no such response.
    // Nothing is checked: only the connectionless chain can tell a good one.
    static std::optional<FCookie> ChallengeResponseCookie(const FReceivedPacketView& View);

    void GetChallengeSequences(int& ServerSequence, int& ClientSequence) const;
    void ResetChallengeData();

    // A connection's own component gets these from the connectionless one,
    // so that it can acknowledge again a client whose acknowledgement was lost.
    void SetAcceptedChallenge(const std::optional<FIpEndpoint>& Address, const FCookie& Cookie);

    const std::optional<FIpEndpoint>& GetAcceptedAddress() const { return AcceptedAddress; }
    const FCookie& GetAcceptedCookie() const { return AcceptedCookie; }
    bool WasRestart() const { return bWasRestart; }
    uint8_t GetActiveSecretIndex() const { return ActiveSecretIndex; }
    float GetSecretRotatedAt() const { return SecretRotatedAt; }
    int GetLastServerSequence() const { return LastServerSequence; }
    int GetLastClientSequence() const { return LastClientSequence; }

    // HMAC-SHA1 keyed with Secrets[SecretId] over the timestamp (4 bytes,
    // little-endian float) and the address text as a wire string.
    FCookie GenerateCookie(const FIpEndpoint& Address, uint8_t SecretId, float Timestamp) const;

private:
    struct FHandshakeFields
    {
        bool bOk = false;
        bool bRestart = false;
        uint8_t SecretId = 0;
        float Timestamp = 0.0f;
        FCookie Cookie{};
        FCookie PriorCookie{};
    };

    FHandshakeFields ParseHandshakePacket(FBitReader& Packet) const;
    void SendConnectChallenge(const FIpEndpoint& Address);
    void SendChallengeAck(const FIpEndpoint& Address, const FCookie& Cookie);
    void SendRestartHandshakeRequest(const FIpEndpoint& Address);
    // Shared by the three sends: builds the packet, caps it, sends it raw.
    template <typename WriteFields>
    void SendHandshakePacket(const FIpEndpoint& Address, int CapacityBits, WriteFields&& Write);
    static void CapHandshakePacket(FBitWriter& Writer);
    float NextRotationJitter();
    static void FillRandom(uint8_t* Bytes, int Count);
    // Keys the HMAC context of one secret after it was drawn.
    void KeySecret(int SecretIndex);

    struct FMacContexts;

    IHandshakeDriver* Driver = nullptr;
    std::array<std::array<uint8_t, SecretByteCount>, 2> Secrets{};
    bool bSecretsCreated = false;
    uint8_t ActiveSecretIndex = 255;
    float SecretRotatedAt = 0.0f;
    std::optional<FIpEndpoint> AcceptedAddress;
    FCookie AcceptedCookie{};
    bool bWasRestart = false;
    int LastServerSequence = 0;
    int LastClientSequence = 0;
    // The framed packet is written here and swapped with the chain's writer.
    std::unique_ptr<FBitWriter> SpareWriter;
    // Rotation jitter; seeded from the system's random source.
    uint64_t JitterState = 0;
    // Only the component that signs challenges has them.
    std::unique_ptr<FMacContexts> MacContexts;
};

} // namespace vorel

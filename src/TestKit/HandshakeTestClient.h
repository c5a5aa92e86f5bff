#pragma once

// The client half of the stateless handshake, for tests only: builds the
// packets a game client sends and reads the ones the server answers with,
// plus a driver stand-in that records what the server sends.

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Net/IpEndpoint.h"
#include "Net/Packets/HandshakeDriver.h"
#include "Net/Packets/PacketHandler.h"
#include "Net/Packets/StatelessConnectHandlerComponent.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vorel::test
{

using FCookie = StatelessConnectHandlerComponent::FCookie;

struct FSentDatagram
{
    FIpEndpoint Address;
    std::vector<uint8_t> Bytes;
};

// Stands in for the net driver: a clock the test moves, and a raw send that
// runs the connectionless chain's outgoing path and records the datagram.
class FTestHandshakeDriver final : public IHandshakeDriver
{
public:
    FTestHandshakeDriver() : Chain(InitConnectionlessHandler(this)) {}

    float GetElapsedTime() const override { return Time; }
    bool IsShutDown() const override { return bShutDown; }
    PacketHandler* GetConnectionlessHandler() override { return Chain.Handler.get(); }
    StatelessConnectHandlerComponent* GetStatelessConnectComponent() override { return Chain.StatelessConnectComponent; }
    void LowLevelSend(const FIpEndpoint& Address, std::span<const uint8_t> Data, int CountBits,
                      FOutPacketTraits& Traits) override
    {
        const ProcessedPacket Packet = Chain.Handler->Outgoing_Internal(Data, CountBits, Traits, true, Address);
        const int Bits = Packet.Error ? 0 : Packet.CountBits;
        if (Bits > 0) Sent.push_back({Address, std::vector<uint8_t>(Packet.Data.begin(), Packet.Data.begin() + (Bits + 7) / 8)});
    }

    // One datagram from an unknown address through the connectionless chain.
    bool Receive(const FIpEndpoint& From, std::vector<uint8_t> Bytes, bool bRecentlyDisconnected = false)
    {
        FReceivedPacketView View;
        View.Address = From;
        View.Traits.bRecentlyDisconnected = bRecentlyDisconnected;
        View.Data = Bytes;
        View.CountBytes = static_cast<int>(Bytes.size());
        View.CountBits = View.CountBytes * 8;
        return Chain.Handler->IncomingConnectionless(View);
    }

    StatelessConnectHandlerComponent& Stateless() { return *Chain.StatelessConnectComponent; }

    std::optional<FSentDatagram> TakeLastSent()
    {
        if (Sent.empty()) return std::nullopt;
        FSentDatagram Last = Sent.back();
        Sent.clear();
        return Last;
    }

    float Time = 0.0f;
    bool bShutDown = false;
    std::vector<FSentDatagram> Sent;

private:
    FConnectionlessHandlerChain Chain;
};

// A handshake packet as the server sends it.
struct FServerHandshake
{
    bool bHandshake = false;
    bool bRestart = false;
    bool bSecretIdOrAck = false;
    float Timestamp = 0.0f;
    FCookie Cookie{};
    int PayloadBits = 0; // without the termination bit
};

inline void WriteHeader(FBitWriter& W)
{
    W.WriteBit(true);
    W.WriteBit(true);
    W.WriteBit(true);
    W.WriteBit(false);
}

inline void WriteFloatLE(FBitWriter& W, float Value)
{
    const uint32_t Raw = std::bit_cast<uint32_t>(Value);
    for (int Shift = 0; Shift < 32; Shift += 8)
    {
        const uint8_t Byte = static_cast<uint8_t>(Raw >> Shift);
        W.Serialize(&Byte, 1);
    }
}

inline std::vector<uint8_t> Finish(FBitWriter& W)
{
    W.WriteBit(true); // termination bit
    return std::vector<uint8_t>(W.GetWrittenBytes().begin(), W.GetWrittenBytes().end());
}

// Initial connect: timestamp 0.0 and a cookie the server ignores.
inline std::vector<uint8_t> MakeInitialPacket(uint8_t CookieFill = 0)
{
    FBitWriter W(256, true);
    WriteHeader(W);
    W.WriteBit(true);  // handshake
    W.WriteBit(false); // restart
    W.WriteBit(false); // secret id
    WriteFloatLE(W, 0.0f);
    FCookie Cookie;
    Cookie.fill(CookieFill);
    W.Serialize(Cookie.data(), Cookie.size());
    return Finish(W);
}

// The echo of a challenge; a restart response adds the prior cookie.
inline std::vector<uint8_t> MakeResponse(const FServerHandshake& Challenge, const FCookie* PriorCookie = nullptr)
{
    FBitWriter W(512, true);
    WriteHeader(W);
    W.WriteBit(true);
    W.WriteBit(PriorCookie != nullptr);
    W.WriteBit(Challenge.bSecretIdOrAck);
    WriteFloatLE(W, Challenge.Timestamp);
    W.Serialize(Challenge.Cookie.data(), Challenge.Cookie.size());
    if (PriorCookie) W.Serialize(PriorCookie->data(), PriorCookie->size());
    return Finish(W);
}

// A data packet from a client: header, handshake bit 0, the payload bits.
inline std::vector<uint8_t> MakeDataPacket(const std::vector<bool>& Payload)
{
    FBitWriter W(64, true);
    WriteHeader(W);
    W.WriteBit(false);
    for (bool Bit : Payload) W.WriteBit(Bit);
    return Finish(W);
}

inline std::optional<FServerHandshake> ParseServerHandshake(std::vector<uint8_t> Bytes)
{
    if (Bytes.empty() || Bytes.back() == 0) return std::nullopt;
    const int Bits = static_cast<int>(Bytes.size()) * 8 - 1 - std::countl_zero(Bytes.back());
    FBitReader R(std::span<uint8_t>(Bytes), Bits);
    FServerHandshake Out;
    Out.PayloadBits = Bits;
    if (!(R.ReadBit() && R.ReadBit() && R.ReadBit() && !R.ReadBit())) return std::nullopt;
    Out.bHandshake = R.ReadBit();
    if (!Out.bHandshake) return Out;
    Out.bRestart = R.ReadBit();
    if (R.GetBitsLeft() == 0) return Out;
    Out.bSecretIdOrAck = R.ReadBit();
    uint8_t Time[4];
    R.Serialize(Time, 4);
    uint32_t Raw = 0;
    for (int I = 3; I >= 0; --I) Raw = Raw << 8 | Time[I];
    Out.Timestamp = std::bit_cast<float>(Raw);
    R.Serialize(Out.Cookie.data(), Out.Cookie.size());
    return Out;
}

// The sequences a client takes from the acknowledged cookie.
inline std::pair<int, int> SequencesFromCookie(const FCookie& C)
{
    return {(C[0] | C[1] << 8) & 0x3FFF, (C[2] | C[3] << 8) & 0x3FFF};
}

inline std::string Hex(const std::vector<uint8_t>& Bytes)
{
    static const char* Digits = "0123456789ABCDEF";
    std::string Out;
    for (uint8_t B : Bytes)
    {
        Out += Digits[B >> 4];
        Out += Digits[B & 15];
    }
    return Out;
}

} // namespace vorel::test

#pragma once

#include "Net/Packets/HandlerComponent.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vorel
{

// The middle layer of the default chain: one flag bit in front of every
// non-empty packet says whether the rest is AES-encrypted (ECB, PKCS#7).
// The server never switches encryption on, so it sends the flag 0 and reads
// a packet flagged 1 as empty; the encrypted form is built so that the flag
// means what it says and the reserved size holds.
class AESHandlerComponent final : public HandlerComponent
{
public:
    // One flag bit, plus room for the plaintext's end marker and the
    // ciphertext's growth to whole blocks.
    static constexpr int ReservedPacketBits = 137;

    explicit AESHandlerComponent(PacketHandler& InHandler);
    ~AESHandlerComponent() override;

    void Incoming(FBitReader& Packet) override;
    void Outgoing(std::unique_ptr<FBitWriter>& Packet, FOutPacketTraits& Traits) override;
    void Initialize() override;
    int GetReservedPacketBits() const override { return ReservedPacketBits; }

    // Nothing in the server calls these; they exist so that the encrypted
    // form can be exercised. A key is 16, 24 or 32 bytes.
    void SetEncryptionKey(std::span<const uint8_t> InKey);
    void SetEncryptionEnabled(bool bEnabled) { bEncryptionEnabled = bEnabled; }
    bool IsEncryptionEnabled() const { return bEncryptionEnabled; }

private:
    bool bEncryptionEnabled = false;
    std::vector<uint8_t> Key;
    std::unique_ptr<FBitWriter> SpareWriter;
};

} // namespace vorel

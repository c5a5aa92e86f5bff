#include "Net/Packets/AesHandlerComponent.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/Exceptions.h"
#include "Net/GravikNetException.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <bit>
#include <string>

namespace vorel
{

namespace
{
constexpr int AesBlockBytes = 16;

const EVP_CIPHER* CipherForKey(size_t KeyBytes)
{
    switch (KeyBytes)
    {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    case 32: return EVP_aes_256_ecb();
    default: return nullptr;
    }
}

std::string OpenSslError(const char* What)
{
    char Text[256] = {};
    ERR_error_string_n(ERR_get_error(), Text, sizeof(Text));
    ERR_clear_error();
    return std::string(What) + ": " + Text;
}

// Runs AES-ECB with PKCS#7 padding over In into Out (sized In + one block);
// returns the output length. The cipher context is released on every path.
size_t RunCipher(std::span<const uint8_t> Key, std::span<const uint8_t> In, std::vector<uint8_t>& Out, bool bEncrypt)
{
    const EVP_CIPHER* Cipher = CipherForKey(Key.size());
    if (Cipher == nullptr) throw GravikNetException("AESHandlerComponent: the key must be 16, 24 or 32 bytes");
    Out.resize(In.size() + AesBlockBytes);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> Context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int Length = 0;
    int FinalLength = 0;
    if (!Context || EVP_CipherInit_ex(Context.get(), Cipher, nullptr, Key.data(), nullptr, bEncrypt ? 1 : 0) != 1 ||
        EVP_CipherUpdate(Context.get(), Out.data(), &Length, In.data(), static_cast<int>(In.size())) != 1 ||
        EVP_CipherFinal_ex(Context.get(), Out.data() + Length, &FinalLength) != 1)
    {
        // A receive that does not decrypt fails the call; the driver's
        // dispatch drops the datagram.
        throw GravikSerializationException(OpenSslError(bEncrypt ? "AES encryption failed" : "AES decryption failed"));
    }
    return static_cast<size_t>(Length + FinalLength);
}
} // namespace

AESHandlerComponent::AESHandlerComponent(PacketHandler& InHandler)
    : HandlerComponent(InHandler, "AESHandlerComponent"), SpareWriter(std::make_unique<FBitWriter>(0, true, false))
{
}

AESHandlerComponent::~AESHandlerComponent()
{
    if (!Key.empty()) OPENSSL_cleanse(Key.data(), Key.size());
}

void AESHandlerComponent::Initialize()
{
    bActive = true;
    Initialized();
}

void AESHandlerComponent::SetEncryptionKey(std::span<const uint8_t> InKey)
{
    if (CipherForKey(InKey.size()) == nullptr)
        throw GravikNetException("AESHandlerComponent: the key must be 16, 24 or 32 bytes");
    if (!Key.empty()) OPENSSL_cleanse(Key.data(), Key.size());
    Key.assign(InKey.begin(), InKey.end());
}

void AESHandlerComponent::Outgoing(std::unique_ptr<FBitWriter>& Packet, FOutPacketTraits& /*Traits*/)
{
    const int64_t Bits = Packet->GetNumBits();
    if (Bits == 0) return;

    FBitWriter& Framed = *SpareWriter;
    ResetPacketWriter(Framed);
    Framed.WriteBit(bEncryptionEnabled);
    if (!bEncryptionEnabled)
    {
        Framed.SerializeBits(Packet->GetData(), Bits);
    }
    else
    {
        if (Key.empty()) throw GravikNetException("AESHandlerComponent.Outgoing: encryption enabled without a key");
        // The end marker tells the receiver where the plaintext stops inside
        // its zero-padded last byte.
        Packet->WriteBit(true);
        thread_local std::vector<uint8_t> Ciphertext;
        const size_t Length = RunCipher(
            Key, std::span<const uint8_t>(Packet->GetData(), static_cast<size_t>((Bits + 1 + 7) / 8)), Ciphertext, true);
        Framed.Serialize(Ciphertext.data(), static_cast<int64_t>(Length));
    }
    std::swap(Packet, SpareWriter);
}

void AESHandlerComponent::Incoming(FBitReader& Packet)
{
    if ((Packet.Num + 7) / 8 == 0) return;
    if (!Packet.ReadBit()) return; // plain: the next layer reads on from here

    if (Key.empty())
    {
        // No key to read it with: the later layers see an empty packet.
        Packet.SetData(std::vector<uint8_t>(), 0);
        return;
    }

    thread_local std::vector<uint8_t> Ciphertext;
    std::vector<uint8_t> Plaintext;
    Ciphertext.assign(static_cast<size_t>(Packet.GetBytesLeft()), 0);
    Packet.SerializeBits(Ciphertext.data(), Packet.GetBitsLeft());
    const size_t Length = RunCipher(Key, Ciphertext, Plaintext, false);
    if (Length == 0)
    {
        Packet.SetData(std::vector<uint8_t>(), 0);
        return;
    }
    const uint8_t LastByte = Plaintext[Length - 1];
    if (LastByte == 0)
    {
        Packet.IsError = true; // no end marker
        return;
    }
    const int64_t Bits = static_cast<int64_t>(Length) * 8 - 1 - std::countl_zero(LastByte);
    Plaintext.resize(Length);
    Packet.SetData(std::move(Plaintext), Bits);
}

} // namespace vorel

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/Exceptions.h"
#include "Net/GravikNetException.h"
#include "Net/Packets/AesHandlerComponent.h"
#include "Net/Packets/PacketHandler.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace vorel
{
namespace
{

const std::vector<uint8_t> TestKey = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                      0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

struct FAesFixture
{
    PacketHandler Handler;
    AESHandlerComponent& Aes = Handler.AddHandler<AESHandlerComponent>();
    FOutPacketTraits Traits;
    FAesFixture() { Handler.InitializeComponents(); }

    std::unique_ptr<FBitWriter> Packet(const std::vector<bool>& Bits)
    {
        auto W = std::make_unique<FBitWriter>(0, true);
        for (bool B : Bits) W->WriteBit(B);
        return W;
    }
};

std::vector<bool> BitsOf(const FBitWriter& W)
{
    std::vector<bool> Out;
    for (int64_t I = 0; I < W.GetNumBits(); ++I) Out.push_back((W.GetData()[I >> 3] >> (I & 7)) & 1);
    return Out;
}

const std::vector<bool> Twelve = {1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1};

TEST(AesHandlerComponent, PlainPacketGetsAZeroFlag)
{
    FAesFixture F;
    EXPECT_TRUE(F.Aes.IsActive());
    auto W = F.Packet(Twelve);
    F.Aes.Outgoing(W, F.Traits);
    std::vector<bool> Expected = {0};
    Expected.insert(Expected.end(), Twelve.begin(), Twelve.end());
    EXPECT_EQ(BitsOf(*W), Expected);

    auto Empty = F.Packet({});
    FBitWriter* Before = Empty.get();
    F.Aes.Outgoing(Empty, F.Traits);
    EXPECT_EQ(Empty.get(), Before);
    EXPECT_EQ(Empty->GetNumBits(), 0);
}

TEST(AesHandlerComponent, IncomingFlags)
{
    FAesFixture F;
    std::vector<uint8_t> Plain = {0b0000'0110}; // flag 0, then 1, 1
    FBitReader R(std::span<uint8_t>(Plain), 3);
    F.Aes.Incoming(R);
    EXPECT_EQ(R.Pos, 1);
    EXPECT_EQ(R.Num, 3);

    std::vector<uint8_t> Flagged = {0b0000'0111}; // flag 1 without a key
    FBitReader E(std::span<uint8_t>(Flagged), 3);
    F.Aes.Incoming(E);
    EXPECT_EQ(E.Num, 0);
    EXPECT_FALSE(E.IsError);
}

TEST(AesHandlerComponent, EncryptedFormRoundTrips)
{
    FAesFixture F;
    F.Aes.SetEncryptionKey(TestKey);
    F.Aes.SetEncryptionEnabled(true);
    auto W = F.Packet(Twelve);
    F.Aes.Outgoing(W, F.Traits);
    ASSERT_EQ(W->GetNumBits(), 1 + 128);
    EXPECT_TRUE(BitsOf(*W)[0]);

    std::vector<uint8_t> Wire(W->GetWrittenBytes().begin(), W->GetWrittenBytes().end());
    FBitReader R(std::span<uint8_t>(Wire), 129);
    F.Aes.Incoming(R);
    EXPECT_FALSE(R.IsError);
    ASSERT_EQ(R.Num, 12);
    std::vector<bool> Got;
    for (int I = 0; I < 12; ++I) Got.push_back(R.ReadBit());
    EXPECT_EQ(Got, Twelve);
}

TEST(AesHandlerComponent, EnabledWithoutKeyFailsTheSend)
{
    FAesFixture F;
    F.Aes.SetEncryptionEnabled(true);
    auto W = F.Packet(Twelve);
    EXPECT_THROW(F.Aes.Outgoing(W, F.Traits), GravikNetException);
}

std::vector<uint8_t> EncryptRaw(const std::vector<uint8_t>& Plain)
{
    EVP_CIPHER_CTX* Ctx = EVP_CIPHER_CTX_new();
    std::vector<uint8_t> Out(Plain.size() + 16);
    int A = 0;
    int B = 0;
    EVP_EncryptInit_ex(Ctx, EVP_aes_128_ecb(), nullptr, TestKey.data(), nullptr);
    EVP_EncryptUpdate(Ctx, Out.data(), &A, Plain.data(), int(Plain.size()));
    EVP_EncryptFinal_ex(Ctx, Out.data() + A, &B);
    EVP_CIPHER_CTX_free(Ctx);
    Out.resize(size_t(A + B));
    return Out;
}

std::vector<uint8_t> FlaggedCiphertext(const std::vector<uint8_t>& Cipher)
{
    FBitWriter W(0, true);
    W.WriteBit(true);
    W.Serialize(Cipher.data(), int64_t(Cipher.size()));
    return {W.GetWrittenBytes().begin(), W.GetWrittenBytes().end()};
}

TEST(AesHandlerComponent, BadCiphertexts)
{
    FAesFixture F;
    F.Aes.SetEncryptionKey(TestKey);

    // A plaintext without an end marker.
    std::vector<uint8_t> NoMarker = FlaggedCiphertext(EncryptRaw({0x12, 0x00}));
    FBitReader R(std::span<uint8_t>(NoMarker), 1 + 128);
    F.Aes.Incoming(R);
    EXPECT_TRUE(R.IsError);

    // Not a whole block: the cipher's own failure.
    std::vector<uint8_t> Short = FlaggedCiphertext({0x01, 0x02, 0x03});
    FBitReader S(std::span<uint8_t>(Short), 1 + 24);
    EXPECT_THROW(F.Aes.Incoming(S), GravikSerializationException);

    EXPECT_THROW(F.Aes.SetEncryptionKey(std::vector<uint8_t>(15, 1)), GravikNetException);
}

} // namespace
} // namespace vorel

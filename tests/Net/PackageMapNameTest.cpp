#include "Net/PackageMap.h"

#include "Core/Name.h"
#include "Net/NetTestUtil.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using NetTest::Bits;
using NetTest::Hex;

std::string WriteName(const FName& Name)
{
    FBitWriter Writer(64, true, false);
    FName Copy = Name;
    UPackageMap::StaticSerializeName(Writer, Copy);
    return Bits(Writer);
}

FName ReadBack(const FName& Name)
{
    FBitWriter Writer(64, true, false);
    FName Copy = Name;
    UPackageMap::StaticSerializeName(Writer, Copy);
    NetTest::FReaderOf In(Writer);
    FName Read(FName("Unset"));
    UPackageMap::StaticSerializeName(In.Reader, Read);
    EXPECT_FALSE(In.Reader.IsError);
    EXPECT_EQ(In.Reader.GetBitsLeft(), 0);
    return Read;
}

TEST(PackageMapName, HardcodedNamesTravelByNumber)
{
    // Bit 1, then the packed number: 102 is the byte 0xCC, lowest bit first.
    EXPECT_EQ(WriteName(FName(EName::Actor)), "1" "00110011");
    EXPECT_EQ(WriteName(FName()), "1" "00000000");
    EXPECT_EQ(WriteName(FName(EName::Control)), "1" "11111111" "01000000"); // 255: 0xFF 0x02
    // The suffix of a hard-coded name is not sent.
    EXPECT_EQ(ReadBack(FName("Actor_3")), FName(EName::Actor));
    EXPECT_EQ(ReadBack(FName(EName::Voice)), FName(EName::Voice));
}

TEST(PackageMapName, OtherNamesTravelAsTextAndNumber)
{
    FBitWriter Writer(64, true, false);
    FName Wall("Wall_7");
    UPackageMap::StaticSerializeName(Writer, Wall);
    // Bit 0, then FString "Wall" and the number 8, shifted one bit.
    FBitWriter Expected(64, true, false);
    Expected.WriteBit(false);
    const std::vector<uint8_t> Body = NetTest::Bytes("05 00 00 00 57 61 6C 6C 00 08 00 00 00");
    Expected.Serialize(Body.data(), static_cast<int64_t>(Body.size()));
    EXPECT_EQ(Hex(Writer), Hex(Expected));

    EXPECT_EQ(ReadBack(FName("Wall_7")), FName("Wall_7"));
    EXPECT_EQ(ReadBack(FName("wall")), FName("wall"));
    // Hard-coded but above 410: by text.
    EXPECT_EQ(WriteName(FName(EName::Root)).substr(0, 1), "0");
    EXPECT_EQ(ReadBack(FName(EName::Root)), FName(EName::Root));
    EXPECT_EQ(ReadBack(FName(EName::SoundCue)), FName(EName::SoundCue)); // 403: by number
}

// Bad names from a client: each sets the reader's error, leaves "None" and
// never throws.
TEST(PackageMapName, MalformedNamesSetTheReaderError)
{
    auto HardcodedNumber = [](uint32_t Number) {
        FBitWriter Writer(64, true, false);
        Writer.WriteBit(true);
        Writer.SerializeIntPacked(Number);
        return Writer;
    };
    auto TextName = [](const char* HexBody, int64_t CutBits) {
        FBitWriter Writer(64, true, false);
        Writer.WriteBit(false);
        const std::vector<uint8_t> Body = NetTest::Bytes(HexBody);
        Writer.Serialize(Body.data(), static_cast<int64_t>(Body.size()));
        return std::make_pair(Writer, Writer.GetNumBits() - CutBits);
    };
    struct FCase
    {
        const char* What;
        FBitWriter Writer;
        int64_t Bits;
    };
    std::vector<FCase> Cases;
    for (const uint32_t Number : {703u, 800u, 17u, 4294967295u})
    {
        FBitWriter W = HardcodedNumber(Number);
        const int64_t B = W.GetNumBits();
        Cases.push_back({"hard-coded number", std::move(W), B});
    }
    {
        FBitWriter W = HardcodedNumber(300);
        Cases.push_back({"truncated packed number", W, W.GetNumBits() - 4});
    }
    Cases.push_back({"empty", FBitWriter(8, false, false), 0});
    {
        auto [W, B] = TextName("01 04 00 00 41", 0); // length 1025
        Cases.push_back({"string too large", W, B});
    }
    {
        auto [W, B] = TextName("00 00 00 80", 0); // length INT32_MIN
        Cases.push_back({"corrupt length", W, B});
    }
    {
        auto [W, B] = TextName("05 00 00 00 57 61", 0);
        Cases.push_back({"string past the end", W, B});
    }
    {
        auto [W, B] = TextName("02 00 00 00 57 00 08 00", 0);
        Cases.push_back({"number past the end", W, B});
    }
    {
        auto [W, B] = TextName("02 00 00 00 57 00 08 00 00 00", 3);
        Cases.push_back({"number cut inside the last byte", W, B});
    }
    for (FCase& Case : Cases)
    {
        std::vector<uint8_t> Data(Case.Writer.GetData(), Case.Writer.GetData() + Case.Writer.GetNumBytes());
        Data.push_back(0); // a spare byte past the packet's bits
        NetTest::FReaderOf In(Data, Case.Bits);
        FName Read(FName("Unset"));
        EXPECT_NO_THROW(UPackageMap::StaticSerializeName(In.Reader, Read)) << Case.What;
        EXPECT_TRUE(In.Reader.IsError) << Case.What;
        EXPECT_EQ(Read, FName()) << Case.What;
    }
}

TEST(PackageMapName, EmptyTextReadsAsNone)
{
    FBitWriter Writer(64, true, false);
    Writer.WriteBit(false);
    const std::vector<uint8_t> Body = NetTest::Bytes("00 00 00 00 05 00 00 00");
    Writer.Serialize(Body.data(), static_cast<int64_t>(Body.size()));
    NetTest::FReaderOf In(Writer);
    FName Read(FName("Unset"));
    UPackageMap::StaticSerializeName(In.Reader, Read);
    EXPECT_FALSE(In.Reader.IsError);
    EXPECT_EQ(Read, FName());
}

} // namespace
} // namespace vorel

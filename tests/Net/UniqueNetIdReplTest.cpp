#include "Net/UniqueNetIdRepl.h"

#include "Net/NetTestUtil.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using NetTest::Hex;

std::string Write(const FUniqueNetIdRepl& Id)
{
    FBitWriter Writer(64, true, false);
    bool bSuccess = false;
    FUniqueNetIdRepl Copy = Id;
    Copy.NetSerialize(Writer, nullptr, bSuccess);
    EXPECT_EQ(bSuccess, Id.IsValid());
    return Hex(Writer);
}

std::pair<FUniqueNetIdRepl, bool> Read(const std::string& HexText, int64_t CutBits = 0)
{
    std::vector<uint8_t> Data = NetTest::Bytes(HexText);
    const int64_t Bits = static_cast<int64_t>(Data.size()) * 8 - CutBits;
    Data.push_back(0);
    NetTest::FReaderOf In(Data, Bits);
    FUniqueNetIdRepl Id(FName("Stale"), "stale");
    bool bSuccess = true;
    EXPECT_NO_THROW(Id.NetSerialize(In.Reader, nullptr, bSuccess));
    return {Id, bSuccess};
}

const std::string HexId = "0123456789abcdef0123456789abcdef";
const std::string HexBytes = "01 23 45 67 89 AB CD EF 01 23 45 67 89 AB CD EF";

TEST(UniqueNetIdRepl, Encodings)
{
    struct FCase
    {
        const char* What;
        FUniqueNetIdRepl Id;
        std::string Wire;
    };
    const FCase Cases[] = {
        {"invalid", FUniqueNetIdRepl(), "03"},
        {"lower-case hex", FUniqueNetIdRepl(FName("T"), HexId), "F9 02 00 00 00 54 00 10 " + HexBytes},
        {"upper-case hex", FUniqueNetIdRepl(FName("T"), "ABCDEF"),
         "F8 02 00 00 00 54 00 07 00 00 00 41 42 43 44 45 46 00"},
        {"odd digits", FUniqueNetIdRepl(FName("T"), "1234567"), "F8 02 00 00 00 54 00 08 00 00 00 31 32 33 34 35 36 37 00"},
        {"empty contents", FUniqueNetIdRepl(FName("QTL"), ""), "F9 04 00 00 00 51 54 4C 00 00"},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(Write(Case.Id), Case.Wire) << Case.What;

    // 254 bytes of hex are the most that go raw; 255 go as text.
    EXPECT_TRUE(FUniqueNetIdRepl::IsEncodable(std::string(508, 'a')));
    EXPECT_FALSE(FUniqueNetIdRepl::IsEncodable(std::string(510, 'a')));
    EXPECT_EQ(Write(FUniqueNetIdRepl(FName("T"), std::string(510, 'a'))).substr(0, 2), "F8");
}

TEST(UniqueNetIdRepl, ReadsBack)
{
    {
        const auto [Id, bSuccess] = Read("03");
        EXPECT_TRUE(bSuccess);
        EXPECT_FALSE(Id.IsValid());
        EXPECT_EQ(Id.ToDebugString(), "INVALID");
    }
    {
        const auto [Id, bSuccess] = Read("F9 02 00 00 00 54 00 10 " + HexBytes);
        EXPECT_TRUE(bSuccess);
        EXPECT_EQ(Id.ToDebugString(), "T:" + HexId);
    }
    {
        const auto [Id, bSuccess] = Read("F8 02 00 00 00 54 00 07 00 00 00 41 42 43 44 45 46 00");
        EXPECT_TRUE(bSuccess);
        EXPECT_EQ(Id.ToDebugString(), "T:ABCDEF");
    }
    {
        // A type hash other than 31: the default type, no type text.
        const auto [Id, bSuccess] = Read("00 04 00 00 00 61 62 63 00");
        EXPECT_TRUE(bSuccess);
        EXPECT_EQ(Id.ToDebugString(), "QTL:abc");
        const auto [Raw, bRawSuccess] = Read("09 02 AB CD");
        EXPECT_TRUE(bRawSuccess);
        EXPECT_EQ(Raw.ToDebugString(), "QTL:abcd");
    }
    {
        const auto [Id, bSuccess] = Read("F9 02 00 00 00 54 00 00");
        EXPECT_TRUE(bSuccess);
        EXPECT_FALSE(Id.IsValid());
    }
    {
        // Text form keeps a "None" type.
        const auto [Id, bSuccess] = Read("F8 00 00 00 00 02 00 00 00 61 00");
        EXPECT_TRUE(bSuccess);
        EXPECT_EQ(Id.ToDebugString(), "None:a");
    }
}

TEST(UniqueNetIdRepl, MalformedIdsFailWithoutThrowing)
{
    struct FCase
    {
        const char* What;
        std::string Wire;
        int64_t CutBits;
        bool bError;
    };
    const FCase Cases[] = {
        {"nothing", "", 0, true},
        {"type text cut", "F9 05 00 00 00 54", 0, true},
        {"type too large", "F9 01 04 00 00", 0, true},
        {"raw bytes cut", "F9 02 00 00 00 54 00 10 01 02 03", 0, true},
        {"length byte missing", "F9 02 00 00 00 54 00", 0, true},
        {"contents text cut", "F8 02 00 00 00 54 00 07 00 00 00 41", 0, true},
        {"raw id past the packet's bits", "09 01 AB", 1, true},
        {"encoded with a None type", "F9 00 00 00 00 01 AB", 0, false},
    };
    for (const FCase& Case : Cases)
    {
        std::vector<uint8_t> Data = NetTest::Bytes(Case.Wire);
        const int64_t Bits = static_cast<int64_t>(Data.size()) * 8 - Case.CutBits;
        Data.push_back(0);
        NetTest::FReaderOf In(Data, Bits);
        FUniqueNetIdRepl Id(FName("Stale"), "stale");
        bool bSuccess = true;
        EXPECT_NO_THROW(Id.NetSerialize(In.Reader, nullptr, bSuccess)) << Case.What;
        EXPECT_FALSE(bSuccess) << Case.What;
        EXPECT_FALSE(Id.IsValid()) << Case.What;
        EXPECT_EQ(In.Reader.IsError, Case.bError) << Case.What;
    }
}

} // namespace
} // namespace vorel

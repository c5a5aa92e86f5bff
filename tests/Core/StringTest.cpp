#include "Core/String.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/Exceptions.h"
#include "Core/Text.h"
#include "Core/BitTestUtil.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using test::FromHex;
using test::HexOf;
using test::ReaderOf;

struct FStringCase
{
    const char* Text; // UTF-8
    const char* Hex;
};

const FStringCase WrittenStrings[] = {
    {"", "00 00 00 00"},
    {"Bob", "04 00 00 00 42 6F 62 00"},
    {"\xC3\xA9", "FE FF FF FF E9 00 00 00"},                    // é: one character above 127
    {"a\xC3\xA9", "FD FF FF FF 61 00 E9 00 00 00"},             // one such character makes it all UTF-16
    {"\xF0\x9F\x98\x80", "FD FF FF FF 3D D8 00 DE 00 00"},      // U+1F600 as a surrogate pair
    {"\xE2\x82\xAC", "FE FF FF FF AC 20 00 00"},                // U+20AC
    {"\x7F", "02 00 00 00 7F 00"},
};

TEST(FString, WritesGoldenBytes)
{
    for (const auto& Case : WrittenStrings)
    {
        FBitWriter Writer(0, true);
        FString::Serialize(Writer, Case.Text);
        EXPECT_EQ(HexOf(Writer), Case.Hex) << Case.Text;
    }
}

TEST(FString, RoundTripsAtAnOddBitOffset)
{
    for (const auto& Case : WrittenStrings)
    {
        FBitWriter Writer(0, true);
        Writer.WriteBit(true);
        FString::Serialize(Writer, Case.Text);
        FBitReader Reader = ReaderOf(Writer);
        EXPECT_TRUE(Reader.ReadBit());
        EXPECT_EQ(FString::Deserialize(Reader), Case.Text);
        EXPECT_TRUE(Reader.AtEnd());
    }
}

TEST(FString, MalformedUtf8IsSentAsReplacementCharacters)
{
    FBitWriter Writer(0, true);
    FString::Serialize(Writer, "A\xFF" "B\xE2\x82");
    // A, U+FFFD, B, U+FFFD (the truncated sequence counts once).
    EXPECT_EQ(HexOf(Writer), "FB FF FF FF 41 00 FD FF 42 00 FD FF 00 00");
}

struct FReadCase
{
    const char* Hex;
    const char* Expected;
};

TEST(FString, ReadsReceivedForms)
{
    const FReadCase Cases[] = {
        {"00 00 00 00", ""},
        {"01 00 00 00 00", ""},
        {"01 00 00 00 41", ""},                 // the terminator is dropped unchecked
        {"02 00 00 00 E9 00", "?"},             // one-byte characters above 127
        {"04 00 00 00 42 6F 62 00", "Bob"},
        {"FE FF FF FF E9 00 00 00", "\xC3\xA9"},
        {"FF FF FF FF 00 00", ""},
        {"FE FF FF FF 00 D8 00 00", "\xEF\xBF\xBD"}, // a lone surrogate
        {"FD FF FF FF 3D D8 00 DE 00 00", "\xF0\x9F\x98\x80"},
    };
    for (const auto& Case : Cases)
    {
        std::vector<uint8_t> Bytes = FromHex(Case.Hex);
        FBitReader Reader(Bytes, int64_t(Bytes.size()) * 8);
        EXPECT_EQ(FString::Deserialize(Reader), Case.Expected) << Case.Hex;
        EXPECT_TRUE(Reader.AtEnd()) << Case.Hex;
    }
}

TEST(FString, ReadsTheLongestAcceptedString)
{
    for (const int32_t Sign : {1, -1})
    {
        FBitWriter Writer(0, true);
        const int32_t Length = Sign * 1024;
        Writer.Serialize(static_cast<const void*>(&Length), 4);
        std::vector<uint8_t> Body(Sign > 0 ? 1024 : 2048, 0);
        for (size_t I = 0; I + (Sign > 0 ? 1 : 2) < Body.size(); I += (Sign > 0 ? 1 : 2)) Body[I] = 'x';
        Writer.Serialize(static_cast<const void*>(Body.data()), int64_t(Body.size()));
        FBitReader Reader = ReaderOf(Writer);
        EXPECT_EQ(FString::Deserialize(Reader), std::string(1023, 'x'));
    }
}

TEST(FString, RefusesCorruptLengths)
{
    const FReadCase Cases[] = {
        {"01 04 00 00", "String is too large"},  // 1025
        {"FF FB FF FF", "String is too large"},  // -1025
        {"FF FF FF 7F", "String is too large"},
        {"00 00 00 80", "Archive is corrupted"}, // -2147483648
        {"05 00 00 00 41 42", "Read past the end of the bit buffer."},
        {"FE FF FF", "Read past the end of the bit buffer."},
    };
    for (const auto& Case : Cases)
    {
        std::vector<uint8_t> Bytes = FromHex(Case.Hex);
        FBitReader Reader(Bytes, int64_t(Bytes.size()) * 8);
        try
        {
            FString::Deserialize(Reader);
            ADD_FAILURE() << Case.Hex;
        }
        catch (const GravikSerializationException& Error)
        {
            EXPECT_STREQ(Error.what(), Case.Expected) << Case.Hex;
        }
    }
}

TEST(FString, TheWriterHasNoLimitOfItsOwn)
{
    FBitWriter Writer(0, true);
    FString::Serialize(Writer, std::string(2000, 'a'));
    EXPECT_EQ(Writer.GetNumBytes(), 4 + 2001);
    FBitReader Reader = ReaderOf(Writer);
    EXPECT_THROW(FString::Deserialize(Reader), GravikSerializationException);
}

TEST(FText, KeyIsTheFnvHashOfTheUtf16Units)
{
    const FReadCase Cases[] = {
        {"abc", "AZorvOnlineBeacon_1A47E90B"},
        {"", "AZorvOnlineBeacon_811C9DC5"},
        {"\xC3\xA9", "AZorvOnlineBeacon_6C0B6C44"},
        {"\xF0\x9F\x98\x80", "AZorvOnlineBeacon_CB31C4B8"},
        {"Hello, World!", "AZorvOnlineBeacon_5AECF734"},
    };
    for (const auto& Case : Cases) EXPECT_EQ(FText::KeyFor(Case.Hex), Case.Expected) << Case.Hex;
}

TEST(FText, WritesTheBaseTextForm)
{
    const FReadCase Cases[] = {
        {"abc", "00 00 00 00 00 00 00 00 00 1B 00 00 00 41 5A 6F 72 76 4F 6E 6C 69 6E 65 42 65 61 63 6F 6E 5F "
                "31 41 34 37 45 39 30 42 00 04 00 00 00 61 62 63 00"},
        {"\xC3\xA9", "00 00 00 00 00 00 00 00 00 1B 00 00 00 41 5A 6F 72 76 4F 6E 6C 69 6E 65 42 65 61 63 6F 6E 5F "
                     "36 43 30 42 36 43 34 34 00 FE FF FF FF E9 00 00 00"},
    };
    for (const auto& Case : Cases)
    {
        FBitWriter Writer(0, true);
        FText::Serialize(Writer, Case.Hex);
        EXPECT_EQ(HexOf(Writer), Case.Expected);
    }
}

} // namespace
} // namespace vorel

// Names read from client packets are looked up, never added: the name pool
// lives for the process, so a client that could add to it could grow the
// server without bound. The type name of a unique id, which real clients do
// bring new to the process, is held as text instead.

#include "Core/LittleEndian.h"
#include "Core/Log.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "TestKit/ConnectionTestHarness.h"
#include "Net/NetTestUtil.h"
#include "Net/Channels/Bunch.h"
#include "Net/Channels/Control/ControlMessages.h"
#include "Net/PackageMap.h"
#include "Net/UniqueNetIdRepl.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

std::string RandomNameText(std::mt19937& Random)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    std::string Text = "Zq";
    const size_t Length = 6 + Random() % 20;
    for (size_t Index = 0; Index < Length; ++Index) Text += Letters[Random() % (sizeof(Letters) - 1)];
    return Text;
}

// One reliable bunch header naming its channel by text, written by hand so that
// the client side never makes the name either.
void WriteTextNamedBunch(FPipeConnection& Client, int32_t ChIndex, int32_t ChSequence, std::string_view NameText)
{
    FBitWriter Header(UNetConnection::MaxBunchHeaderBits * 2, /*bAllowResize=*/true, /*bUsePool=*/false);
    Header.WriteBit(false); // no open or close
    Header.WriteBit(false); // replication not paused
    Header.WriteBit(true);  // reliable
    Header.WriteIntPacked(static_cast<uint32_t>(ChIndex));
    Header.WriteBit(false); // exports
    Header.WriteBit(false); // must-be-mapped GUIDs
    Header.WriteBit(false); // partial
    Header.WriteIntWrapped(static_cast<uint32_t>(ChSequence), UNetConnection::MaxChSequence);
    Header.WriteBit(false); // the name as text
    FString::Serialize(Header, NameText);
    WriteLittleEndian(Header, int32_t{0});
    Header.WriteIntWrapped(0, static_cast<uint32_t>(Client.MaxPacket) * 8);
    Client.PrepareWriteBitsToSendBuffer(Header.GetNumBits(), 0);
    Client.WriteBitsToSendBufferInternal(Header.GetData(), Header.GetNumBits(), nullptr, 0, EWriteBitsDataType::Bunch);
    Client.FlushNet();
}

TEST(UntrustedNames, PacketsWithRandomTextChannelNamesLeaveTheNamePoolUnchanged)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr int PacketCount = 10000;
#else
    constexpr int PacketCount = 100000;
#endif
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.OpenControl();
    std::mt19937 Random(12);
    const int32_t PoolBefore = FNamePool::Num();
    for (int Index = 0; Index < PacketCount; ++Index)
    {
        WriteTextNamedBunch(Pair.Client, 5 + Index % 100, Pair.Server.InReliable[0] + 1, RandomNameText(Random));
        Pair.Pump();
    }
    EXPECT_EQ(FNamePool::Num(), PoolBefore);
    // Each was refused as an unreadable channel name (one line per call site).
    EXPECT_EQ(Capture.CountOf("UNetConnection.Close IGNORED"), 1u);
    EXPECT_EQ(Pair.Server.State, EConnectionState::Open);

    // A name the process already has still reads.
    const FName Known("KnownToTheServer_4");
    FBitWriter Writer(256, true, false);
    FName Copy = Known;
    UPackageMap::StaticSerializeName(Writer, Copy);
    NetTest::FReaderOf In(Writer);
    FName Read;
    UPackageMap::StaticSerializeName(In.Reader, Read);
    EXPECT_FALSE(In.Reader.IsError);
    EXPECT_EQ(Read, Known);
}

TEST(UntrustedNames, UnknownTextNamesAreUnreadable)
{
    struct FCase
    {
        const char* What;
        std::string Text;
        int32_t Number;
        bool bError;
    };
    const FCase Cases[] = {
        {"unknown", "NeverMadeByTheServer", 0, true},
        {"unknown with a number", "NeverMadeByTheServer", 8, true},
        {"None as text", "None", 0, false},
        {"a hard-coded name as text", "Control", 0, false},
        {"empty", "", 0, false},
    };
    const int32_t PoolBefore = FNamePool::Num();
    for (const FCase& Case : Cases)
    {
        FBitWriter Writer(512, true, false);
        Writer.WriteBit(false);
        FString::Serialize(Writer, Case.Text);
        WriteLittleEndian(Writer, Case.Number);
        NetTest::FReaderOf In(Writer);
        FName Read(EName::Actor);
        UPackageMap::StaticSerializeName(In.Reader, Read);
        EXPECT_EQ(In.Reader.IsError, Case.bError) << Case.What;
        if (Case.bError)
        {
            EXPECT_TRUE(Read.IsNone()) << Case.What;
        }
    }
    EXPECT_EQ(FNamePool::Num(), PoolBefore);
}

// One NMT_Login as a client writes it, its unique id in the text form with
// the given type name, read by the server's reader of the message.
bool ReadLoginWithType(FConnectionPair& Pair, std::string_view Type, FUniqueNetIdRepl& OutId)
{
    FBitWriter Writer(4096, true, false);
    FString::Serialize(Writer, "");
    FString::Serialize(Writer, "?Name=Flood");
    const uint8_t Flags = EUniqueIdEncodingFlags::TypeHashOther << EUniqueIdEncodingFlags::TypeHashShift;
    Writer.Serialize(&Flags, 1);
    FString::Serialize(Writer, Type);
    FString::Serialize(Writer, "contents");
    FString::Serialize(Writer, "");
    FInBunch Bunch(Pair.Server, Writer.GetData(), Writer.GetNumBits());
    std::string Response, Url, Platform;
    return NMT_Login::Receive(Bunch, Response, Url, OutId, Platform);
}

TEST(UntrustedNames, LoginsWithDistinctUniqueIdTypesLeaveTheNamePoolUnchanged)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr int Logins = 20000;
#else
    constexpr int Logins = 100000;
#endif
    FConnectionPair Pair;
    std::mt19937 Random(38);
    const int32_t PoolBefore = FNamePool::Num();
    int Read = 0;
    for (int Index = 0; Index < Logins; ++Index)
    {
        FUniqueNetIdRepl Id;
        const std::string Type = RandomNameText(Random) + "_" + std::to_string(Index);
        if (ReadLoginWithType(Pair, Type, Id) && Id.ToDebugString() == Type + ":contents") ++Read;
    }
    EXPECT_EQ(Read, Logins);
    EXPECT_EQ(FNamePool::Num(), PoolBefore);
}

TEST(UntrustedNames, UniqueIdTypesReadAsTheirNamesWouldWithoutMakingThem)
{
    struct FCase
    {
        const char* What;
        std::string Type;
        bool bRead;
        std::string Held;
    };
    const FCase Cases[] = {
        {"new to the process", "ZqNoSuchPlatform", true, "ZqNoSuchPlatform"},
        {"with a number", "ZqNoSuchPlatform_2", true, "ZqNoSuchPlatform_2"},
        {"a leading zero is no number", "ZqPlatform_07", true, "ZqPlatform_07"},
        {"non-ASCII", "Z\xC3\xA9ro", true, "Z\xC3\xA9ro"},
        {"the longest a string carries", std::string(1023, 'q'), true, std::string(1023, 'q')},
        {"empty", "", true, "None"},
        {"None", "None", true, "None"},
        {"only a number", "_5", true, "None"},
        {"a numbered None", "None_3", true, "None_3"},
        {"a line break", "Zq\nInjected", false, ""},
        {"a C1 control", "Zq\xC2\x85", false, ""},
        {"delete", "Zq\x7F", false, ""},
    };
    FLogCapture Capture;
    FConnectionPair Pair;
    const int32_t PoolBefore = FNamePool::Num();
    for (const FCase& Case : Cases)
    {
        FUniqueNetIdRepl Id;
        const bool bRead = ReadLoginWithType(Pair, Case.Type, Id);
        EXPECT_EQ(bRead, Case.bRead) << Case.What;
        EXPECT_EQ(Id.IsValid(), Case.bRead) << Case.What;
        if (Id.IsValid())
        {
            EXPECT_EQ(Id.ToDebugString(), Case.Held + ":contents") << Case.What;
        }
    }
    EXPECT_EQ(FNamePool::Num(), PoolBefore);
    EXPECT_EQ(Capture.CountOf("FUniqueNetIdRepl: refused a unique id whose type name"), 3u);
}

} // namespace
} // namespace vorel::test

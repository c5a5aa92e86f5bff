// Names read from client packets are looked up, never added: the name pool
// lives for the process, so a client that could add to it could grow the
// server without bound.

#include "Core/LittleEndian.h"
#include "Core/Log.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "TestKit/ConnectionTestHarness.h"
#include "Net/NetTestUtil.h"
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

TEST(UntrustedNames, UniqueIdsWithUnknownTypeNamesFail)
{
    const int32_t PoolBefore = FNamePool::Num();
    for (const std::string Type : {"NoSuchPlatform", "NoSuchPlatform_2"})
    {
        FBitWriter Writer(512, true, false);
        const uint8_t Flags = EUniqueIdEncodingFlags::TypeHashOther << EUniqueIdEncodingFlags::TypeHashShift;
        Writer.Serialize(&Flags, 1);
        FString::Serialize(Writer, Type);
        FString::Serialize(Writer, "contents");
        NetTest::FReaderOf In(Writer);
        FUniqueNetIdRepl Id;
        bool bSuccess = true;
        Id.NetSerialize(In.Reader, nullptr, bSuccess);
        EXPECT_FALSE(bSuccess) << Type;
        EXPECT_FALSE(Id.IsValid()) << Type;
    }
    EXPECT_EQ(FNamePool::Num(), PoolBefore);
}

} // namespace
} // namespace vorel::test

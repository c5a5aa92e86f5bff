#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthNativeLibrary.h"
#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"

#include "Core/Log.h"
#include "SyntheticPackets.h"
#include "ZenthCompactState.h"
#include "ZenthTestModels.h"

#include <gtest/gtest.h>

#include <thread>

namespace vorel
{
namespace
{

class ZenthNativeStandIn : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Library = &ZenthNativeLibrary::Load(ZenthNativeLibrary::ProgramFolder());
        FLogCapture Capture;
        Server = ZenthDataFiles::LoadDictionary(*Library, ZenthTest::ContentFolder(), ZenthDataFiles::ServerDictionaryName);
        Client = ZenthDataFiles::LoadDictionary(*Library, ZenthTest::ContentFolder(), ZenthDataFiles::ClientDictionaryName);
        LoadLog = Capture.Text();
        ServerModel = ZenthDataFiles::LoadManagedModel(ZenthTest::ContentFolder(), ZenthDataFiles::ServerDictionaryName);
        ClientModel = ZenthDataFiles::LoadManagedModel(ZenthTest::ContentFolder(), ZenthDataFiles::ClientDictionaryName);
        // Packets the models are made for: a real match's from the server,
        // synthetic ones from the client.
        Corpus = SyntheticPackets::Generate({.Seed = 3, .ServerPackets = 0, .ClientPackets = 3000});
        Corpus.ServerToClient = ZenthTest::HeldOutMatch().ServerToClient;
    }
    static void TearDownTestSuite()
    {
        ServerModel.reset();
        ClientModel.reset();
        Corpus = {};
    }

    static int NativeEncode(const ZenthDictionary& D, const std::vector<uint8_t>& Packet, std::vector<uint8_t>& Block)
    {
        Block.assign(2 * Packet.size() + 1024, 0);
        return static_cast<int>(D.Library->Encode(D.State, D.Shared, Packet.data(),
                                                  static_cast<intptr_t>(Packet.size()), Block.data()));
    }

    static const ZenthNativeLibrary* Library;
    static ZenthDictionary Server, Client;
    static std::string LoadLog;
    static std::unique_ptr<ZenthNetwork1Model> ServerModel, ClientModel;
    static FPacketCorpus Corpus;
};
const ZenthNativeLibrary* ZenthNativeStandIn::Library = nullptr;
ZenthDictionary ZenthNativeStandIn::Server, ZenthNativeStandIn::Client;
std::string ZenthNativeStandIn::LoadLog;
std::unique_ptr<ZenthNetwork1Model> ZenthNativeStandIn::ServerModel, ZenthNativeStandIn::ClientModel;
FPacketCorpus ZenthNativeStandIn::Corpus;

TEST_F(ZenthNativeStandIn, IsFoundBesideTheExecutableWithEveryEntryPoint)
{
    EXPECT_EQ(Library->GetPath(), (ZenthNativeLibrary::ProgramFolder() / "libqv2netlinuxarm64.so.9").string());
    EXPECT_TRUE(Library->HasUncompactForVersion());
    EXPECT_EQ(ZenthNativeLibrary::CandidateNames(),
              (std::vector<std::string>{"libqv2netandroid.so", "libqv2netlinuxarm64.so.9"}));
}

TEST_F(ZenthNativeStandIn, LoadLogNamesFileDictionaryBitsAndVersion)
{
    const auto Header = ZenthDataFiles::ReadHeader(
        ZenthDataFiles::ReadFile(ZenthTest::ContentFolder() + "/KelvoranGameOutput.raw.udic"));
    EXPECT_NE(LoadLog.find("ZenthHandlerComponent: loaded KelvoranGameOutput.raw.udic (dictionary=" +
                           std::to_string(Header.Dictionary.Length) + " bytes, hashTableBits=" +
                           std::to_string(Header.HashTableBits) + ", state v1 via Uncompact_ForVersion)"),
              std::string::npos)
        << LoadLog;
    EXPECT_NE(LoadLog.find("ZenthHandlerComponent: loaded KelvoranGameInput.raw.udic ("), std::string::npos);
}

TEST_F(ZenthNativeStandIn, CompactedStateIsTheBrotliState)
{
    const auto File = ZenthDataFiles::ReadFile(ZenthTest::ContentFolder() + "/KelvoranGameOutput.raw.udic");
    const auto Header = ZenthDataFiles::ReadHeader(File);
    std::vector<uint8_t> State(ZenthNetwork1::StateSize, 0xEE);
    ASSERT_TRUE(ZenthCompactState::Uncompact(File.data() + Header.State.Offset, ZenthCompactState::Version, State.data()));
    EXPECT_TRUE(std::equal(State.begin(), State.end(), ServerModel->GetState().begin()));
}

TEST_F(ZenthNativeStandIn, NativeAndBuiltInCodersReadEachOther)
{
    for (const bool bServer : {true, false})
    {
        const ZenthDictionary& Native = bServer ? Server : Client;
        const ZenthNetwork1Model& Model = bServer ? *ServerModel : *ClientModel;
        const ZenthNetwork1Encoder Encoder(Model);
        const ZenthNetwork1Decoder Decoder(Model);
        size_t Compressed = 0;
        std::vector<uint8_t> NativeBlock, BuiltInBlock, Out;
        const std::vector<std::vector<uint8_t>>& Packets = bServer ? Corpus.ServerToClient : Corpus.ClientToServer;
        ASSERT_GT(Packets.size(), 500u);
        for (const auto& Packet : Packets)
        {
            const int N = static_cast<int>(Packet.size());
            const int NativeLength = NativeEncode(Native, Packet, NativeBlock);
            BuiltInBlock.assign(Packet.size() + 5, 0);
            const int BuiltInLength = Encoder.Encode(Packet.data(), N, BuiltInBlock.data(), N);
            ASSERT_EQ(NativeLength, BuiltInLength);
            if (NativeLength <= 0) continue;
            ++Compressed;
            ASSERT_TRUE(std::equal(NativeBlock.begin(), NativeBlock.begin() + NativeLength, BuiltInBlock.begin()));
            // Native block through the built-in decoder.
            std::fill(NativeBlock.begin() + NativeLength, NativeBlock.begin() + NativeLength + 5, 0);
            Out.assign(Packet.size(), 0);
            ASSERT_EQ(Decoder.DecodeBlock(NativeBlock.data(), NativeLength + 5, NativeLength, Out.data(), N),
                      NativeLength);
            ASSERT_EQ(Out, Packet);
            // Built-in block through the native decoder, from a buffer of exactly its length.
            const std::vector<uint8_t> Exact(BuiltInBlock.begin(), BuiltInBlock.begin() + BuiltInLength);
            Out.assign(Packet.size(), 0);
            ASSERT_NE(Native.Library->Decode(Native.State, Native.Shared, Exact.data(), BuiltInLength, Out.data(), N), 0);
            ASSERT_EQ(Out, Packet);
        }
        EXPECT_GT(Compressed, Packets.size() * 14 / 15);
    }
}

TEST_F(ZenthNativeStandIn, NativeDecodeRefusesBadBlocks)
{
    const auto& Packet = Corpus.ServerToClient[5];
    std::vector<uint8_t> Block, Out(Packet.size());
    const int Length = NativeEncode(Server, Packet, Block);
    ASSERT_GT(Length, 0);
    const int N = static_cast<int>(Packet.size());
    EXPECT_EQ(Library->Decode(Server.State, Server.Shared, Block.data(), 0, Out.data(), N), 0);
    EXPECT_EQ(Library->Decode(Server.State, Server.Shared, Block.data(), N + 1, Out.data(), N), 0);
    // Blocks that were never set up.
    std::vector<uint8_t> Blank(static_cast<size_t>(Library->StateSize()), 0);
    EXPECT_EQ(Library->Decode(Blank.data(), Server.Shared, Block.data(), Length, Out.data(), N), 0);
    EXPECT_EQ(Library->Encode(Blank.data(), Server.Shared, Packet.data(), N, Block.data()), 0);
}

// The packet form carries no check of its own: a block cut short by a byte is
// nearly always refused, and when it does decode, it is to other bytes.
TEST_F(ZenthNativeStandIn, NativeDecodeOfABlockCutShortNeverGivesThePacket)
{
    size_t Cut = 0, Refused = 0;
    std::vector<uint8_t> Block, Out;
    for (const auto& Packet : Corpus.ServerToClient)
    {
        const int Length = NativeEncode(Server, Packet, Block);
        if (Length <= 1) continue;
        ++Cut;
        const std::vector<uint8_t> Short(Block.begin(), Block.begin() + Length - 1);
        Out.assign(Packet.size(), 0);
        if (Library->Decode(Server.State, Server.Shared, Short.data(), Length - 1, Out.data(),
                            static_cast<intptr_t>(Packet.size())) == 0)
            ++Refused;
        else
            EXPECT_NE(Out, Packet);
    }
    ASSERT_GT(Cut, 500u);
    EXPECT_GT(Refused, Cut * 9 / 10);
}

TEST_F(ZenthNativeStandIn, UncompactRejectsOtherVersionsAndDamage)
{
    const auto File = ZenthDataFiles::ReadFile(ZenthTest::ContentFolder() + "/KelvoranGameInput.raw.udic");
    const auto Header = ZenthDataFiles::ReadHeader(File);
    std::vector<uint8_t> Compacted(File.begin() + Header.State.Offset, File.end());
    std::vector<uint8_t> State(static_cast<size_t>(Library->StateSize()));
    EXPECT_NE(Library->StateUncompactForVersion(State.data(), Compacted.data(), 1), 0);
    EXPECT_EQ(Library->StateUncompactForVersion(State.data(), Compacted.data(), 2), 0);
    Compacted[100] ^= 0x40;
    EXPECT_EQ(Library->StateUncompactForVersion(State.data(), Compacted.data(), 1), 0);
}

TEST_F(ZenthNativeStandIn, CodingFromManyThreadsLeavesStateAndSharedUnchanged)
{
    const size_t StateBytes = static_cast<size_t>(Library->StateSize());
    const size_t SharedBytes = static_cast<size_t>(Library->SharedSize(
        static_cast<int32_t>(ZenthDataFiles::ReadHeader(
                                 ZenthDataFiles::ReadFile(ZenthTest::ContentFolder() + "/KelvoranGameOutput.raw.udic"))
                                 .HashTableBits)));
    const std::vector<uint8_t> StateBefore(static_cast<uint8_t*>(Server.State),
                                           static_cast<uint8_t*>(Server.State) + StateBytes);
    const std::vector<uint8_t> SharedBefore(static_cast<uint8_t*>(Server.Shared),
                                            static_cast<uint8_t*>(Server.Shared) + SharedBytes);
    std::atomic<int> Failures{0};
    {
        std::vector<std::jthread> Threads;
        for (size_t T = 0; T < 4; ++T)
        {
            Threads.emplace_back(
                [&, T]
                {
                    std::vector<uint8_t> Block, Out;
                    for (size_t I = T; I < Corpus.ServerToClient.size(); I += 4)
                    {
                        const auto& Packet = Corpus.ServerToClient[I];
                        const int Length = NativeEncode(Server, Packet, Block);
                        if (Length <= 0) continue;
                        Out.assign(Packet.size(), 0);
                        if (!Library->Decode(Server.State, Server.Shared, Block.data(), Length, Out.data(),
                                             static_cast<intptr_t>(Packet.size())) ||
                            Out != Packet)
                            ++Failures;
                    }
                });
        }
    }
    EXPECT_EQ(Failures.load(), 0);
    EXPECT_TRUE(std::equal(StateBefore.begin(), StateBefore.end(), static_cast<uint8_t*>(Server.State)));
    EXPECT_TRUE(std::equal(SharedBefore.begin(), SharedBefore.end(), static_cast<uint8_t*>(Server.Shared)));
}

} // namespace
} // namespace vorel

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/ErederIzuravi.h"
#include "Core/Exceptions.h"
#include "Core/Log.h"
#include "Net/Packets/PacketHandler.h"
#include "Net/Packets/Zenth/ZenthErrors.h"
#include "Net/Packets/Zenth/ZenthNativeLibrary.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Model.h"
#include "Net/Packets/Zenth/ZenthTestModels.h"
#include "Net/Packets/ZenthHandlerComponent.h"
#include "SyntheticPackets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace vorel
{
namespace
{

namespace fs = std::filesystem;

const std::string Input = ZenthDataFiles::ClientDictionaryName;
const std::string Output = ZenthDataFiles::ServerDictionaryName;

FZenthSetupSources Sources(const RErederIzuravi& Settings)
{
    FZenthSetupSources S = FZenthSetupSources::ForProcess();
    S.Settings = &Settings;
    return S;
}

// The client's side of the layer: it compresses with the model of what
// clients send and reads what the server sends.
std::unique_ptr<FZenthCoders> ClientSideCoders()
{
    static const RErederIzuravi Forced{{"ZENTH_MANAGED", "1"}};
    FZenthSetupSources S = Sources(Forced);
    S.LoadManagedModel = [](const fs::path& Folder, const std::string& Name) {
        return ZenthDataFiles::LoadManagedModel(Folder, Name == Input ? Output : Input);
    };
    FLogCapture Quiet;
    return FZenthCoders::Build(S);
}

const FPacketCorpus& Corpus()
{
    static const FPacketCorpus Packets = SyntheticPackets::Generate({.Seed = 11, .ServerPackets = 200, .ClientPackets = 200});
    return Packets;
}

struct FLayer
{
    PacketHandler Handler;
    ZenthHandlerComponent& Zenth = Handler.AddHandler<ZenthHandlerComponent>();
    FOutPacketTraits Traits;

    explicit FLayer(const FZenthCoders& Coders)
    {
        Zenth.UseCoders(Coders);
        Handler.InitializeComponents();
    }

    std::unique_ptr<FBitWriter> Send(const std::vector<uint8_t>& Bytes, int64_t Bits = -1)
    {
        auto W = std::make_unique<FBitWriter>(0, true);
        W->SerializeBits(Bytes.data(), Bits < 0 ? int64_t(Bytes.size()) * 8 : Bits);
        Zenth.Outgoing(W, Traits);
        return W;
    }

    // Runs a framed packet through Incoming; the bytes it leaves, or nullopt.
    std::optional<std::vector<uint8_t>> Receive(const FBitWriter& Framed, int64_t* OutBits = nullptr)
    {
        std::vector<uint8_t> Wire(Framed.GetWrittenBytes().begin(), Framed.GetWrittenBytes().end());
        FBitReader R(std::move(Wire), Framed.GetNumBits());
        Zenth.Incoming(R);
        if (R.IsError) return std::nullopt;
        if (OutBits) *OutBits = R.GetBitsLeft();
        std::vector<uint8_t> Left(size_t(R.GetBytesLeft()));
        R.SerializeBits(Left.data(), R.GetBitsLeft());
        return Left;
    }
};

bool BitAt(const FBitWriter& W, int64_t I) { return (W.GetData()[I >> 3] >> (I & 7)) & 1; }

uint32_t SizeField(const FBitWriter& W)
{
    uint32_t V = 0;
    for (int I = 0; I < 10; ++I) V |= uint32_t(BitAt(W, 1 + I)) << I;
    return V;
}

std::vector<uint8_t> RandomBytes(size_t N, uint32_t Seed)
{
    std::mt19937 Random(Seed);
    std::vector<uint8_t> Out(N);
    for (uint8_t& B : Out) B = uint8_t(Random());
    return Out;
}

TEST(ZenthHandlerComponent, ProcessSetUpPrefersTheNativeStandIn)
{
    // The stand-in library is built beside the test binary, the trained
    // files are in Content/Zenth.
    EXPECT_TRUE(ZenthHandlerComponent::BenchmarkAvailable());
    EXPECT_EQ(ZenthHandlerComponent::DecoderKind(), "native");
    EXPECT_EQ(ZenthHandlerComponent::EncoderKind(), "native");
    EXPECT_TRUE(ZenthHandlerComponent::OutgoingCompressionEnabled());
    ASSERT_TRUE(ZenthHandlerComponent::ServerDictionary().has_value());
    EXPECT_NE(ZenthHandlerComponent::ServerDictionary()->State, ZenthHandlerComponent::ClientDictionary()->State);
}

TEST(ZenthHandlerComponent, ManagedForcedUsesTheBuiltInCoder)
{
    const RErederIzuravi Settings{{"ZENTH_MANAGED", "1"}};
    FLogCapture Log;
    const auto Coders = FZenthCoders::Build(Sources(Settings));
    EXPECT_FALSE(Coders->BenchmarkAvailable());
    EXPECT_EQ(Coders->DecoderKind(), "managed");
    EXPECT_EQ(Coders->EncoderKind(), "managed");
    EXPECT_TRUE(Coders->OutgoingCompressionEnabled());
    EXPECT_EQ(Log.Text(),
              "ZenthHandlerComponent: ZENTH_MANAGED=1 - decoding client packets with the managed decoder\n"
              "ZenthHandlerComponent: ZENTH_MANAGED=1 - compressing outgoing packets with the managed encoder\n");
    // The built-in coder's state is exactly one trained state.
    EXPECT_EQ(Coders->DecoderModel->GetState().size(), 3060736u);
    EXPECT_EQ(Coders->EncoderModel->GetState().size(), 3060736u);
}

TEST(ZenthHandlerComponent, NoLibraryAndNoFiles)
{
    const fs::path Empty = fs::temp_directory_path() / "vorel-zenth-empty-folder";
    fs::create_directories(Empty);
    const RErederIzuravi Settings;
    FZenthSetupSources S = Sources(Settings);
    S.Folder = Empty;
    S.LoadDictionary = [](const fs::path&, const std::string&) -> ZenthDictionary {
        throw ZenthLibraryNotFoundException("none of libqv2netandroid.so, libqv2netlinuxarm64.so.9 could be loaded");
    };
    S.PlatformIdentifier = "linux-x64";

    // What the built-in loader says about the missing file.
    std::string FileError;
    try
    {
        ZenthDataFiles::LoadManagedModel(Empty, Input);
    }
    catch (const std::exception& E)
    {
        FileError = ZenthErrorTypeName(E) + ": " + E.what();
    }
    ASSERT_FALSE(FileError.empty());
    std::string OutputFileError;
    try
    {
        ZenthDataFiles::LoadManagedModel(Empty, Output);
    }
    catch (const std::exception& E)
    {
        OutputFileError = ZenthErrorTypeName(E) + ": " + E.what();
    }

    FLogCapture Log;
    const auto Coders = FZenthCoders::Build(S);
    EXPECT_EQ(Log.Text(),
              "ZenthHandlerComponent: failed to load the Zenth library or dictionaries on linux-x64 "
              "(ZenthLibraryNotFoundException: none of libqv2netandroid.so, libqv2netlinuxarm64.so.9 could be loaded)\n"
              "ZenthHandlerComponent: no managed decoder either (" +
                  FileError +
                  ") - compressed client packets cannot be read\n"
                  "ZenthHandlerComponent: no managed encoder (" +
                  OutputFileError + ") - outgoing packets go uncompressed\n");
    EXPECT_FALSE(Coders->BenchmarkAvailable());
    EXPECT_EQ(Coders->DecoderKind(), "none");
    EXPECT_EQ(Coders->EncoderKind(), "none");
    EXPECT_FALSE(Coders->OutgoingCompressionEnabled());

    FLayer Layer(*Coders);
    const std::vector<uint8_t>& Packet = Corpus().ServerToClient[5];
    auto Sent = Layer.Send(Packet);
    EXPECT_EQ(Sent->GetNumBits(), int64_t(Packet.size()) * 8 + 1);
    EXPECT_FALSE(BitAt(*Sent, 0));

    // A compressed client packet cannot be read.
    const auto Client = ClientSideCoders();
    FLayer ClientLayer(*Client);
    auto Compressed = ClientLayer.Send(Corpus().ClientToServer[3]);
    ASSERT_TRUE(BitAt(*Compressed, 0));
    FLogCapture Refusal;
    EXPECT_FALSE(Layer.Receive(*Compressed).has_value());
    EXPECT_EQ(Refusal.Text(),
              "ZenthHandlerComponent.Incoming: received compressed packet but no client dictionary is loaded\n");
}

TEST(ZenthHandlerComponent, OutgoingOffSendsRawButStillReads)
{
    const RErederIzuravi Settings{{"ZENTH_OUTGOING", "0"}};
    FLogCapture Log;
    const auto Coders = FZenthCoders::Build(Sources(Settings));
    EXPECT_FALSE(Coders->OutgoingCompressionEnabled());
    EXPECT_EQ(Coders->EncoderKind(), "native");

    FLayer Layer(*Coders);
    for (size_t I = 0; I < 20; ++I)
    {
        const std::vector<uint8_t>& Packet = Corpus().ServerToClient[I];
        auto Sent = Layer.Send(Packet);
        ASSERT_EQ(Sent->GetNumBits(), int64_t(Packet.size()) * 8 + 1);
        EXPECT_FALSE(BitAt(*Sent, 0));
    }

    // Compressed client packets are still read.
    const auto Client = ClientSideCoders();
    FLayer ClientLayer(*Client);
    size_t Read = 0;
    for (size_t I = 0; I < 50; ++I)
    {
        const std::vector<uint8_t>& Packet = Corpus().ClientToServer[I];
        auto Compressed = ClientLayer.Send(Packet);
        if (!BitAt(*Compressed, 0)) continue;
        const auto Got = Layer.Receive(*Compressed);
        ASSERT_TRUE(Got.has_value());
        EXPECT_EQ(*Got, Packet);
        ++Read;
    }
    EXPECT_GT(Read, 40u);
}

// Flag 1 at bit 0, the raw size minus one in ten bits (lowest first), then
// the coder's bytes from bit 11 on, not byte-aligned.
TEST(ZenthHandlerComponent, CompressedFormAndRoundTrip)
{
    const RErederIzuravi Forced{{"ZENTH_MANAGED", "1"}};
    FLogCapture Quiet;
    const auto Server = FZenthCoders::Build(Sources(Forced));
    const auto Client = ClientSideCoders();

    FLayer ServerLayer(*Server);
    FLayer ClientLayer(*Client);
    size_t Compressed = 0;
    // What a real match sends, which the server model is made for.
    const std::vector<std::vector<uint8_t>>& Packets = ZenthTest::HeldOutMatch().ServerToClient;
    ASSERT_GE(Packets.size(), 100u);
    for (size_t I = 0; I < 100; ++I)
    {
        const std::vector<uint8_t>& Packet = Packets[I];
        auto Sent = ServerLayer.Send(Packet);
        if (!BitAt(*Sent, 0))
        {
            EXPECT_EQ(Sent->GetNumBits(), int64_t(Packet.size()) * 8 + 1);
            continue;
        }
        ++Compressed;
        EXPECT_EQ(SizeField(*Sent), Packet.size() - 1);
        // The payload is exactly what the encoder makes of the packet.
        std::vector<uint8_t> Expected(Packet.size());
        const int Length = Server->BuiltinEncoder->Encode(Packet.data(), int(Packet.size()), Expected.data(),
                                                          int(Packet.size()));
        ASSERT_GT(Length, 0);
        ASSERT_EQ(Sent->GetNumBits(), 11 + int64_t(Length) * 8);
        FBitReader R(std::vector<uint8_t>(Sent->GetWrittenBytes().begin(), Sent->GetWrittenBytes().end()),
                     Sent->GetNumBits());
        R.Pos = 11;
        std::vector<uint8_t> Payload(static_cast<size_t>(Length));
        R.Serialize(Payload.data(), Length);
        Expected.resize(size_t(Length));
        EXPECT_EQ(Payload, Expected);

        int64_t Bits = 0;
        const auto Got = ClientLayer.Receive(*Sent, &Bits);
        ASSERT_TRUE(Got.has_value());
        EXPECT_EQ(*Got, Packet);
        EXPECT_EQ(Bits, int64_t(Packet.size()) * 8);
    }
    EXPECT_GT(Compressed, 80u);
}

TEST(ZenthHandlerComponent, PacketThatDoesNotShrinkGoesRawWithOneFlagBit)
{
    for (const FZenthCoders* Coders : {&ZenthHandlerComponent::ProcessCoders()})
    {
        FLayer Layer(*Coders);
        for (size_t Size : {2u, 7u, 64u, 900u})
        {
            SCOPED_TRACE(Size);
            const std::vector<uint8_t> Noise = RandomBytes(Size, uint32_t(Size));
            auto Sent = Layer.Send(Noise, int64_t(Size) * 8 - 3);
            ASSERT_EQ(Sent->GetNumBits(), int64_t(Size) * 8 - 3 + 1);
            EXPECT_FALSE(BitAt(*Sent, 0));
            int64_t Bits = 0;
            const auto Back = Layer.Receive(*Sent, &Bits);
            ASSERT_TRUE(Back.has_value());
            EXPECT_EQ(Bits, int64_t(Size) * 8 - 3);
        }
    }
    // The built-in encoder never takes a 2-byte packet.
    const RErederIzuravi Forced{{"ZENTH_MANAGED", "1"}};
    FLogCapture Quiet;
    const auto Managed = FZenthCoders::Build(Sources(Forced));
    FLayer Layer(*Managed);
    auto Sent = Layer.Send({0x00, 0x00});
    EXPECT_EQ(Sent->GetNumBits(), 17);
    auto Empty = Layer.Send({}, 0);
    EXPECT_EQ(Empty->GetNumBits(), 0);
}

TEST(ZenthHandlerComponent, RefusedCompressedPackets)
{
    FLayer Layer(ZenthHandlerComponent::ProcessCoders());
    struct FCase
    {
        uint32_t SizeField;
        size_t PayloadBytes;
        const char* Line;
    };
    const FCase Cases[] = {
        {1023, 10, "ZenthHandlerComponent.Incoming: invalid decompressed length 1024\n"},
        {1022, 1025, "ZenthHandlerComponent.Incoming: 1025-byte compressed payload is larger than a packet\n"},
        {99, 12, "ZenthHandlerComponent.Incoming: ZenthNetwork1UDP_Decode failed\n"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Line);
        FBitWriter W(0, true);
        W.WriteBit(true);
        uint32_t Size = Case.SizeField;
        W.SerializeInt(Size, 1024);
        const std::vector<uint8_t> Payload = RandomBytes(Case.PayloadBytes, 5);
        W.Serialize(Payload.data(), int64_t(Payload.size()));
        FLogCapture Log;
        EXPECT_FALSE(Layer.Receive(W).has_value());
        EXPECT_EQ(Log.Text(), Case.Line);
    }

    // Fewer than the ten size bits: the bounded read fails.
    FBitWriter Short(0, true);
    Short.WriteBit(true);
    for (int I = 0; I < 5; ++I) Short.WriteBit(true);
    EXPECT_THROW(Layer.Receive(Short), GravikSerializationException);
}

// Both native dictionaries load or neither does.
TEST(ZenthHandlerComponent, HalfNativeSetUpFallsBackToTheBuiltInCoder)
{
    const RErederIzuravi Settings;
    FZenthSetupSources S = Sources(Settings);
    S.LoadDictionary = [](const fs::path& Folder, const std::string& Name) {
        if (Name == Input) throw ZenthInvalidDataException("Bad Zenth dictionary magic in test: 0x00000000");
        return ZenthDataFiles::LoadDictionary(Folder, Name);
    };
    FLogCapture Log;
    const auto Coders = FZenthCoders::Build(S);
    EXPECT_FALSE(Coders->ServerDictionary.has_value());
    EXPECT_FALSE(Coders->ClientDictionary.has_value());
    EXPECT_EQ(Coders->DecoderKind(), "managed");
    EXPECT_EQ(Coders->EncoderKind(), "managed");
    EXPECT_TRUE(Log.Contains("(ZenthInvalidDataException: Bad Zenth dictionary magic in test: 0x00000000)\n"));
    EXPECT_TRUE(Log.Contains("ZenthHandlerComponent: decoding client packets with the managed decoder\n"));
}

// Sends alternate between the chain's writer and the layer's spare.
TEST(ZenthHandlerComponent, SpareWriterIsSwappedNotAllocated)
{
    FLayer Layer(ZenthHandlerComponent::ProcessCoders());
    auto W = std::make_unique<FBitWriter>(0, true);
    FBitWriter* const First = W.get();
    W->Serialize(Corpus().ServerToClient[0].data(), int64_t(Corpus().ServerToClient[0].size()));
    Layer.Zenth.Outgoing(W, Layer.Traits);
    FBitWriter* const Second = W.get();
    EXPECT_NE(First, Second);
    HandlerComponent::ResetPacketWriter(*W);
    W->Serialize(Corpus().ServerToClient[1].data(), int64_t(Corpus().ServerToClient[1].size()));
    Layer.Zenth.Outgoing(W, Layer.Traits);
    EXPECT_EQ(W.get(), First);
}

// A client's compressed packets through the whole default chain.
TEST(ZenthHandlerComponent, ClientPacketsThroughTheDefaultChain)
{
    const auto Client = ClientSideCoders();
    FConnectionHandlerChain Sender = InitConnectionHandler(RErederIzuravi{}, nullptr, nullptr);
    static_cast<ZenthHandlerComponent&>(*Sender.Handler->GetComponents()[0]).UseCoders(*Client);
    FConnectionHandlerChain Receiver = InitConnectionHandler(RErederIzuravi{}, nullptr, nullptr);
    FOutPacketTraits Traits;
    size_t Shrunk = 0;
    for (size_t I = 0; I < 100; ++I)
    {
        const std::vector<uint8_t>& Packet = Corpus().ClientToServer[I];
        const ProcessedPacket Out =
            Sender.Handler->Outgoing_Internal(Packet, int(Packet.size()) * 8, Traits, false, FIpEndpoint{});
        ASSERT_FALSE(Out.Error);
        if (Out.Data.size() < Packet.size()) ++Shrunk;
        std::vector<uint8_t> Wire(Out.Data.begin(), Out.Data.end());
        FReceivedPacketView View{FIpEndpoint{}, {}, Wire, int(Wire.size()), int(Wire.size()) * 8};
        ASSERT_TRUE(Receiver.Handler->Incoming_Internal(View));
        ASSERT_EQ(View.CountBits, int(Packet.size()) * 8);
        EXPECT_EQ(std::vector<uint8_t>(View.Data.begin(), View.Data.begin() + View.CountBytes), Packet);
    }
    EXPECT_GT(Shrunk, 50u);
}

} // namespace
} // namespace vorel

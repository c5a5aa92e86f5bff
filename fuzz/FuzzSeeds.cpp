// Writes the seed corpus of every fuzz target: the golden packets of the
// tests (the handshake packets of the test kit, the default chain's empty
// packet, a join's control messages as a client sends them) in the input
// form each target takes, compressed forms of them for the Zenth decoder,
// and settings files in the shapes the settings tests use.
//
// Usage: vorel_fuzz_seeds <folder>; writes <folder>/<Target>/<seed>.

#include "FuzzNetDriver.h"
#include "TestKit/VehicleStateBlock.h"

#include "Abilities/PredictionKey.h"
#include "Core/BitWriter.h"
#include "Core/LittleEndian.h"
#include "Core/Rotator.h"
#include "Core/String.h"
#include "Core/Vector.h"
#include "Physics/HitResult.h"
#include "Replication/RepWriter.h"
#include "Net/NetPacketNotify.h"
#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Model.h"
#include "Net/Packets/ZenthHandlerComponent.h"
#include "TestKit/HandshakeTestClient.h"

#include <cstdint>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::fuzz
{
namespace
{

using FSeedBytes = std::vector<uint8_t>;

std::filesystem::path GSeedRoot;
int GSeedCount = 0;

void WriteSeed(const char* Target, const std::string& Name, const FSeedBytes& Bytes)
{
    const std::filesystem::path Folder = GSeedRoot / Target;
    std::filesystem::create_directories(Folder);
    std::ofstream(Folder / Name, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                       static_cast<std::streamsize>(Bytes.size()));
    ++GSeedCount;
}

FSeedBytes WithControl(uint8_t Control, const FSeedBytes& Body)
{
    FSeedBytes Out{Control};
    Out.insert(Out.end(), Body.begin(), Body.end());
    return Out;
}

FSeedBytes WrittenBytes(const FBitWriter& Writer)
{
    return FSeedBytes(Writer.GetWrittenBytes().begin(), Writer.GetWrittenBytes().end());
}

// Packet info and the bunch, ended by a termination bit: the payload of a
// framed ConnectionReceiveFuzz input.
FSeedBytes FramedPayload(const FBitWriter* Bunch)
{
    FBitWriter Payload(8192, true);
    WritePacketInfo(Payload, Bunch);
    Payload.WriteBit(true);
    return WrittenBytes(Payload);
}

FSeedBytes ControlBunchPayload(const FBitWriter& Message, bool bOpen, int32_t Sequence)
{
    FBitWriter Bunch(8192, true);
    WriteControlBunch(Bunch, Message, bOpen, Sequence);
    return FramedPayload(&Bunch);
}

// A whole client datagram: the default chain's outer bits, a packet header
// from Notify, the packet info and bunch, both termination bits.
FBitWriter GamePacket(FNetPacketNotify& Notify, const FBitWriter* Bunch)
{
    FBitWriter Game(8192, true);
    Notify.WriteHeader(Game, false);
    WritePacketInfo(Game, Bunch);
    Game.WriteBit(true);
    Notify.CommitAndIncrementOutSeq();
    return Game;
}

FSeedBytes RawDatagram(const FBitWriter& Game)
{
    FBitWriter Writer(8192 + 64, true);
    WriteOuterLayers(Writer, false);
    Writer.SerializeBits(Game.GetData(), Game.GetNumBits());
    Writer.WriteBit(true);
    return WrittenBytes(Writer);
}

void WriteConnectionlessSeeds()
{
    constexpr const char* Target = "ConnectionlessFuzz";
    for (uint8_t Source = 0; Source < 4; ++Source)
        WriteSeed(Target, "initial-connect-" + std::to_string(Source), WithControl(Source, test::MakeInitialPacket()));
    test::FServerHandshake Blank;
    const test::FCookie Prior{};
    for (uint8_t Source = 0; Source < 3; ++Source)
    {
        WriteSeed(Target, "signed-response-" + std::to_string(Source),
                  WithControl(static_cast<uint8_t>(4 | Source), test::MakeResponse(Blank)));
        Blank.bSecretIdOrAck = !Blank.bSecretIdOrAck;
    }
    Blank.bSecretIdOrAck = false;
    WriteSeed(Target, "signed-restart-response", WithControl(4, test::MakeResponse(Blank, &Prior)));
    // A restart naming the resident connection's cookie, from a new address.
    WriteSeed(Target, "signed-restart-of-resident", WithControl(4 | 8, test::MakeResponse(Blank, &Prior)));
    // A new handshake from the address of an admitted connection.
    WriteSeed(Target, "initial-connect-resident", WithControl(16, test::MakeInitialPacket()));
    WriteSeed(Target, "signed-response-resident", WithControl(4 | 16, test::MakeResponse(Blank)));
    WriteSeed(Target, "unsigned-response", WithControl(1, test::MakeResponse(Blank)));
    WriteSeed(Target, "stray-data-packet", WithControl(0, test::MakeDataPacket({true, false, true, true, false})));
    WriteSeed(Target, "empty-packet", WithControl(0, {0x27}));
    WriteSeed(Target, "restart-request", WithControl(1, {0x77}));
    WriteSeed(Target, "termination-only", WithControl(2, {0x01}));
}

void WriteConnectionReceiveSeeds(const ZenthNetwork1Encoder* Encoder)
{
    constexpr const char* Target = "ConnectionReceiveFuzz";
    const FBitWriter Hello = MakeHelloMessage();
    const FBitWriter Login = MakeLoginMessage();
    const FBitWriter Join = MakeJoinMessage();
    for (uint8_t Client = 0; Client < 2; ++Client)
    {
        const uint8_t Framed = static_cast<uint8_t>(1 | Client << 1);
        const std::string Suffix = Client ? "-logged-in" : "-handshaken";
        WriteSeed(Target, "keep-alive" + Suffix, WithControl(Framed, FramedPayload(nullptr)));
        WriteSeed(Target, "hello" + Suffix, WithControl(Framed, ControlBunchPayload(Hello, Client == 0, 1)));
        WriteSeed(Target, "login" + Suffix, WithControl(Framed, ControlBunchPayload(Login, false, 2)));
        WriteSeed(Target, "join" + Suffix, WithControl(Framed, ControlBunchPayload(Join, false, 3)));
        WriteSeed(Target, "empty-packet" + Suffix, WithControl(static_cast<uint8_t>(Client << 1), {0x27}));
    }

    // Whole datagrams, raw and Zenth-compressed.
    FNetPacketNotify Notify;
    Notify.Init(SequenceNumber(0), SequenceNumber(1));
    FBitWriter Bunch(8192, true);
    WriteControlBunch(Bunch, Hello, true, 1);
    const FBitWriter Game = GamePacket(Notify, &Bunch);
    WriteSeed(Target, "raw-hello", WithControl(0, RawDatagram(Game)));
    WriteSeed(Target, "raw-keep-alive", WithControl(2, RawDatagram(GamePacket(Notify, nullptr))));
    if (!Encoder) return;
    const FSeedBytes Plain = WrittenBytes(Game);
    std::vector<uint8_t> Block(Plain.size() + 5, 0);
    const int Length = Encoder->Encode(Plain.data(), static_cast<int>(Plain.size()), Block.data(),
                                       static_cast<int>(Plain.size()));
    if (Length <= 0) return;
    FBitWriter Writer(8192 + 64, true);
    WriteOuterLayers(Writer, true);
    uint32_t SizeField = static_cast<uint32_t>(Plain.size()) - 1;
    Writer.SerializeInt(SizeField, ZenthHandlerComponent::MaxPacketBytes);
    Writer.Serialize(Block.data(), Length);
    Writer.WriteBit(true);
    WriteSeed(Target, "zenth-hello", WithControl(0, WrittenBytes(Writer)));
}

void WriteZenthDecoderSeeds(const ZenthNetwork1Encoder* Encoder)
{
    constexpr const char* Target = "ZenthDecoderFuzz";
    // Never empty: the decoder target needs its control and size bytes.
    WriteSeed(Target, "empty-block", {0, 0, 0});
    if (!Encoder) return;
    FNetPacketNotify Notify;
    Notify.Init(SequenceNumber(100), SequenceNumber(200));
    const FBitWriter Messages[] = {MakeHelloMessage(), MakeLoginMessage(), MakeJoinMessage()};
    int Index = 0;
    for (const FBitWriter& Message : Messages)
    {
        FBitWriter Bunch(8192, true);
        WriteControlBunch(Bunch, Message, Index == 0, Index + 1);
        const FSeedBytes Plain = RawDatagram(GamePacket(Notify, &Bunch));
        std::vector<uint8_t> Block(Plain.size() + 5, 0);
        const int Length = Encoder->Encode(Plain.data(), static_cast<int>(Plain.size()), Block.data(),
                                           static_cast<int>(Plain.size()));
        if (Length <= 0) continue;
        const uint32_t SizeField = static_cast<uint32_t>(Plain.size()) - 1;
        for (uint8_t Padded = 0; Padded < 2; ++Padded)
        {
            FSeedBytes Seed{Padded, static_cast<uint8_t>(SizeField), static_cast<uint8_t>(SizeField >> 8)};
            Seed.insert(Seed.end(), Block.begin(), Block.begin() + Length);
            WriteSeed(Target, "message-" + std::to_string(Index) + (Padded ? "-padded" : "-bare"), Seed);
        }
        ++Index;
    }
}

// Bunches a client sends on its actor channels: parameterless RPCs, a field
// with parameters, a sub-object block by path, a vehicle input. The first
// byte picks the channel; the bunch ends at its last set bit.
void WriteActorChannelReceiveSeeds()
{
    const auto Seed = [](const char* Name, uint8_t Channel, std::initializer_list<uint8_t> Bytes) {
        FSeedBytes Out{Channel};
        Out.insert(Out.end(), Bytes.begin(), Bytes.end());
        Out.push_back(0x01); // the end marker: the last set bit
        WriteSeed("ActorChannelReceiveFuzz", Name, Out);
    };
    Seed("controller-empty-block", 0, {0x02, 0x00});
    Seed("controller-fields", 0, {0x02, 0x30, 0x5A, 0x00, 0x11, 0x40});
    Seed("pawn-fields", 1, {0x02, 0x50, 0x21, 0x84, 0x00, 0xFF, 0x3F, 0x00, 0x00, 0x41});
    Seed("player-state-subobject", 2, {0x00, 0x02, 0x02, 0x00, 0x20, 0x00, 0x00, 0x00, 0x41, 0x42, 0x43, 0x00, 0x10});
    Seed("vehicle-block", 3, {0x02, 0x40, 0x12, 0x34, 0x56, 0x78});
    Seed("other-controller", 4, {0x02, 0x30, 0x5A, 0x00});
}

void WriteCreativeTextSeeds()
{
    constexpr const char* Target = "CreativeTextsFuzz";
    const std::pair<uint8_t, std::string_view> Seeds[] = {
        {0, "  My Island \t(copy)"},
        {0, "\xF0\x9F\x8F\x9D island"},
        {1, "QUAR:0123456789abcdef/../x"},
        {2, "# list\nabcd\tTemperate_Medium\tOne\t637134336000000000\t0\t1\n"},
        {3, "# save\n#settings\tA=1\n/Game/W.W_C\t100,-50.13,0\t0,90,0\t1,1,1\tWall\t\n"},
        {3, "# /Game/Level\n/Game/W.W_C\t0,256,0\t0,0,0\t1,1,1\tBuildingWall\n"},
    };
    for (size_t Index = 0; Index < std::size(Seeds); ++Index)
    {
        FSeedBytes Bytes{Seeds[Index].first};
        Bytes.insert(Bytes.end(), Seeds[Index].second.begin(), Seeds[Index].second.end());
        WriteSeed(Target, "text-" + std::to_string(Index), Bytes);
    }
}

void WriteHarvestNameSeeds()
{
    constexpr const char* Target = "HarvestNamesFuzz";
    const std::string_view Names[] = {
        "/Game/Vorel/Maps/Foliage/Region_3_4.Region_3_4:PersistentLevel.Tree_Pine_03_12",
        "/Game/Vorel/Maps/Towns/Ash.Ash:PersistentLevel.PBWA_S1_Solid_C_7",
        "Rock_Boulder_5",
        "Widget_12_",
        "Maps.",
        "42",
    };
    const int32_t Damages[] = {40, 0, -5, 2147483647, 105, 1};
    for (size_t Index = 0; Index < std::size(Names); ++Index)
    {
        FSeedBytes Bytes(4);
        std::memcpy(Bytes.data(), &Damages[Index], 4);
        Bytes.insert(Bytes.end(), Names[Index].begin(), Names[Index].end());
        WriteSeed(Target, "name-" + std::to_string(Index), Bytes);
    }
}

void WriteSettingsSeeds()
{
    constexpr const char* Target = "SettingsParserFuzz";
    const std::string_view Files[] = {
        R"({
  "WARMUP_SECONDS": 45,
  "MODE": "lategame", // the mode may come from the file
  /* a block comment */
  "KEEP": "file",
})",
        R"({"A": 1.50, "B": 1e3, "C": -0, "D": 7.10E+02, "E": 12345678901234567890123})",
        R"({"T": true, "F": false, "N": null, "O": {"X": 1}, "L": [1, 2], "S": "text", })",
        R"({"A": "1", "A": "2", "MODE": "creative", "INT": " -17 ", "FLOAT": "2,5", "HEX": "0x10"})",
        "\xEF\xBB\xBF{\"BOM\": \"1\"}",
        "{\n  \"BEFORE\": \"1\"\n  \"AFTER\": \"2\"\n}",
        "[1, 2, 3]",
        "",
    };
    int Index = 0;
    for (const std::string_view File : Files)
        WriteSeed(Target, "settings-" + std::to_string(Index++), FSeedBytes(File.begin(), File.end()));
    const std::string_view WithNul("{\"BEFORE\": 1}\0{\"X\":2}", 22);
    WriteSeed(Target, "settings-nul", FSeedBytes(WithNul.begin(), WithNul.end()));
}

// Good answers of the back end: a selector byte (0 read whole, 1 streamed,
// 2 a JSON body, 3 a redirect reference), then the bytes.
void WriteHttpAnswerSeeds()
{
    const char* Target = "HttpAnswerFuzz";
    const auto Seed = [&](const std::string& Name, uint8_t Selector, std::string_view Bytes) {
        FSeedBytes Out{Selector};
        Out.insert(Out.end(), Bytes.begin(), Bytes.end());
        WriteSeed(Target, Name, Out);
    };
    const std::string Overview =
        R"({"process": {"cpuSeconds": 12.5, "workingSetMiB": 210.4, "gcHeapMiB": 80, "processors": 8}, "xmppClients": 3})";
    const std::string Sized = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                              std::to_string(Overview.size()) + "\r\n\r\n" + Overview;
    const std::string Chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                "10\r\n{\"type\":\"NO_UPD\r\n5;ext=1\r\nATE\"}\r\n0\r\nTrailer: x\r\n\r\n";
    const std::string Answers[] = {
        Sized,
        Chunked,
        "HTTP/1.1 204 No Content\r\n\r\n",
        "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found",
        "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
        "HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\n\r\n\x1f\x8b\x08\x00\x00\x00\x00\x00",
    };
    int Index = 0;
    for (const std::string& Answer : Answers)
    {
        Seed("whole-" + std::to_string(Index), 0, Answer);
        Seed("streamed-" + std::to_string(Index++), 1, Answer);
    }
    const std::string_view Bodies[] = {
        Overview,
        R"({"access_token":"a1b2c3","account_id":"0123456789abcdef0123456789abcdef","token_type":"bearer","expires_in":28800})",
        R"({"profileRevision":7,"profileId":"orvane","profileChanges":[{"changeType":"fullProfileUpdate","profile":{"items":{}}}]})",
        R"({"profileRevision":8.0})",
        R"({"process":{"cpuSeconds":1,"workingSetMiB":1,"gcHeapMiB":1,"processors":8},"xmppClients":4444444444})",
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]",
    };
    Index = 0;
    for (const std::string_view Body : Bodies) Seed("json-" + std::to_string(Index++), 2, Body);
    Index = 0;
    for (const std::string_view Reference : {"/kelvoran/api/v2/versioncheck/Windows", "https://other.example:8443/a?b=c",
                                             "../up/./here?x#frag", "//host.example/path"})
        Seed("redirect-" + std::to_string(Index++), 3, Reference);
}

// A server's WebSocket frame: unmasked, with the shortest length form.
FSeedBytes WebSocketFrame(uint8_t Opcode, bool bFinal, std::string_view Payload)
{
    FSeedBytes Frame{static_cast<uint8_t>((bFinal ? 0x80 : 0) | Opcode)};
    if (Payload.size() < 126)
        Frame.push_back(static_cast<uint8_t>(Payload.size()));
    else
    {
        Frame.push_back(126);
        Frame.push_back(static_cast<uint8_t>(Payload.size() >> 8));
        Frame.push_back(static_cast<uint8_t>(Payload.size()));
    }
    Frame.insert(Frame.end(), Payload.begin(), Payload.end());
    return Frame;
}

// What a good XMPP service sends after the upgrade: a whole sign-in, a ping
// answer and the close, and the same with fragments and control frames.
void WriteXmppAnswerSeeds()
{
    const char* Target = "XmppAnswerFuzz";
    const std::string_view Stanzas[] = {
        R"(<open xmlns="urn:ietf:params:xml:ns:xmpp-framing" from="vorel" id="s1" version="1.0"/>)",
        R"(<stream:features xmlns:stream="http://etherx.jabber.org/streams"><mechanisms xmlns="urn:ietf:params:xml:ns:xmpp-sasl"><mechanism>PLAIN</mechanism></mechanisms></stream:features>)",
        R"(<success xmlns="urn:ietf:params:xml:ns:xmpp-sasl"/>)",
        R"(<open xmlns="urn:ietf:params:xml:ns:xmpp-framing" from="vorel" id="s2" version="1.0"/>)",
        R"(<stream:features xmlns:stream="http://etherx.jabber.org/streams"><bind xmlns="urn:ietf:params:xml:ns:xmpp-bind"/></stream:features>)",
        R"(<iq id="_xmpp_bind1" type="result"><bind xmlns="urn:ietf:params:xml:ns:xmpp-bind"><jid>a@vorel/r</jid></bind></iq>)",
        R"(<iq id='_xmpp_session1' type='result'/>)",
        R"(<iq id="bench-1" type="result"/>)",
        R"(<close xmlns="urn:ietf:params:xml:ns:xmpp-framing"/>)",
    };
    FSeedBytes Whole;
    FSeedBytes Pieces;
    for (const std::string_view Stanza : Stanzas)
    {
        const FSeedBytes Frame = WebSocketFrame(1, true, Stanza);
        Whole.insert(Whole.end(), Frame.begin(), Frame.end());
        // The same stanza in two fragments with a ping between them.
        const size_t Half = Stanza.size() / 2;
        for (const FSeedBytes& Part : {WebSocketFrame(1, false, Stanza.substr(0, Half)), WebSocketFrame(9, true, "p"),
                                       WebSocketFrame(0, true, Stanza.substr(Half))})
            Pieces.insert(Pieces.end(), Part.begin(), Part.end());
    }
    const FSeedBytes Close = WebSocketFrame(8, true, std::string_view("\x03\xe8", 2));
    Whole.insert(Whole.end(), Close.begin(), Close.end());
    Pieces.insert(Pieces.end(), Close.begin(), Close.end());
    WriteSeed(Target, "sign-in-ping-close", Whole);
    WriteSeed(Target, "fragments-and-pings", Pieces);
    WriteSeed(Target, "binary-stanza", WebSocketFrame(2, true, Stanzas[0]));
    WriteSeed(Target, "refused", WebSocketFrame(1, true, R"(<failure xmlns="urn:ietf:params:xml:ns:xmpp-sasl"/>)"));
}

} // namespace
} // namespace vorel::fuzz

namespace vorel::fuzz
{
namespace
{

// The parameters of the readers' tests: a handle or a batch (the leading
// byte says which) with no targets, a plain and a Zorv hit, an unknown
// second shape, a case variant, a cut inside a hit and inside a key.
void WriteAbilityReaderSeeds()
{
    constexpr const char* Target = "AbilityReadersFuzz";
    const auto Bytes = [](uint8_t Reader, const std::function<void(FBitWriter&)>& Write) {
        FBitWriter Writer(64, true, false);
        Write(Writer);
        FSeedBytes Out{Reader};
        const std::vector<uint8_t> Written = WrittenBytes(Writer);
        Out.insert(Out.end(), Written.begin(), Written.end());
        return Out;
    };
    const auto Struct = [](FBitWriter& Writer, std::initializer_list<std::string_view> Segments) {
        for (size_t Index = 0; Index < Segments.size(); ++Index)
        {
            Writer.WriteIntPacked(1);
            uint8_t Flags = 1;
            Writer.Serialize(&Flags, 1);
        }
        Writer.WriteIntPacked(0);
        for (const std::string_view Segment : Segments) FString::Serialize(Writer, Segment);
    };
    const auto Hit = [](FBitWriter& Writer) {
        FHitResult Result;
        Result.bBlockingHit = true;
        Result.Time = 0.5f;
        FRepWriter Rep(Writer, nullptr);
        Result.NetSerializeWrite(Rep);
    };
    const auto Byte = [](FBitWriter& Writer, uint8_t Value) { Writer.Serialize(&Value, 1); };
    const auto Handle = [&](FBitWriter& W, int Shape) {
        Byte(W, 0);
        Byte(W, Shape == 0 ? 0 : 2);
        if (Shape == 0) return;
        Struct(W, {"GameplayAbilityTargetData_SingleTargetHit"});
        Hit(W);
        if (Shape == 1)
        {
            Struct(W, {"/Script/Zorv", "ZorvGameplayAbilityTargetData_SingleTargetHit"});
            Hit(W);
            WriteLittleEndian(W, int32_t(4));
            WriteLittleEndian(W, int32_t(9));
        }
        else if (Shape == 2)
            Struct(W, {"Pkg", "Other"});
        else
            Struct(W, {"zorvgameplayabilitytargetdata_singletargethit"});
    };
    for (int Shape = 0; Shape < 4; ++Shape)
    {
        WriteSeed(Target, "handle-" + std::to_string(Shape), Bytes(0, [&](FBitWriter& W) { Handle(W, Shape); }));
        WriteSeed(Target, "batch-" + std::to_string(Shape), Bytes(1, [&](FBitWriter& W) {
                      WriteLittleEndian(W, int32_t(7));
                      FPredictionKey::Write(W, FPredictionKey{3, 2, false, true});
                      Handle(W, Shape);
                      W.WriteBit(true);
                      W.WriteBit(false);
                  }));
    }
    WriteSeed(Target, "handle-cut-in-hit", Bytes(0, [&](FBitWriter& W) {
                  Byte(W, 0);
                  Byte(W, 1);
                  Struct(W, {"GameplayAbilityTargetData_SingleTargetHit"});
                  W.WriteBit(true);
              }));
    WriteSeed(Target, "batch-cut-in-key", Bytes(1, [](FBitWriter& W) { WriteLittleEndian(W, int32_t(7)); }));
}

// A player's commands as PlayerCommandsFuzz reads them: the entry's index
// byte, the parameter bits and the closing set bit. A walking move, a camera
// report looking down, a level reported visible, a team request.
void WritePlayerCommandSeeds()
{
    constexpr const char* Target = "PlayerCommandsFuzz";
    const auto Seed = [&](const std::string& Name, uint8_t Entry, const std::function<void(FBitWriter&)>& Write) {
        FBitWriter Writer(256, true, false);
        Write(Writer);
        Writer.WriteBit(true);
        FSeedBytes Out{Entry};
        const std::vector<uint8_t> Written = WrittenBytes(Writer);
        Out.insert(Out.end(), Written.begin(), Written.end());
        WriteSeed(Target, Name, Out);
    };
    const auto Byte = [](FBitWriter& W, uint8_t Value) {
        W.WriteBit(true);
        W.Serialize(&Value, 1);
    };
    Seed("move-no-base", 1, [&](FBitWriter& W) {
        W.WriteBit(true);
        WriteLittleEndian(W, 1.5f);
        W.WriteBit(true);
        FVector{10, 0, 0}.NetSerializeWriteQuantized(W, 10, 24);
        W.WriteBit(true);
        FVector{100, 200, 300}.NetSerializeWriteQuantized(W, 100, 30);
        Byte(W, 1);
        Byte(W, 0);
        W.WriteBit(true);
        WriteLittleEndian(W, uint32_t(0x40000010));
        Byte(W, 1);
    });
    Seed("camera", 6, [&](FBitWriter& W) {
        W.WriteBit(true);
        FVector{100, 200, 900}.NetSerializeWriteQuantized(W, 1, 20);
        W.WriteBit(true);
        WriteLittleEndian(W, int32_t(49152));
    });
    Seed("level-visible", 7, [&](FBitWriter& W) {
        W.WriteBit(true);
        W.WriteBit(true);
        W.WriteBit(true);
        W.WriteBit(false);
        FString::Serialize(W, "/Game/Maps/Streamed_Town");
        WriteLittleEndian(W, int32_t(0));
    });
    Seed("team", 9, [&](FBitWriter& W) { Byte(W, 4); });
    // A wood wall by handle 7 at (300, 0, 100), yaw 0; a chest named by its
    // map path; an Enemy pin.
    Seed("build-wall", 40, [&](FBitWriter& W) {
        W.WriteBit(true);
        W.WriteIntWrapped(7, 511);
        WriteLittleEndian(W, uint32_t(0));
        FVector{300, 0, 100}.NetSerializeWrite(W);
        WriteLittleEndian(W, uint8_t(0));
        W.WriteIntWrapped(8388608, 16777216);
        WriteLittleEndian(W, uint8_t(2));
    });
    Seed("interact-chest-path", 46, [&](FBitWriter& W) {
        W.WriteBit(true);
        W.WriteIntPacked(1);
        WriteLittleEndian(W, uint8_t(1));
        W.WriteIntPacked(0);
        FString::Serialize(W, "Town.Town:PersistentLevel.Tiered_Chest_3");
    });
    Seed("pin-enemy", 47, [&](FBitWriter& W) {
        W.WriteBit(true);
        WriteLittleEndian(W, int32_t(5));
        W.WriteIntWrapped(2, 8);
        for (const FVector& V : {FVector{1, 2, 3}, FVector{}, FVector{0, 0, 1}}) V.NetSerializeWrite(W);
        W.WriteIntPacked(0);
    });
    // A frag grenade thrown up and ahead, and one from a start that is no
    // number (three raw floats, so a client can send one).
    const auto Throw = [&](const std::string& Name, const FVector& From) {
        Seed(Name, 52, [&](FBitWriter& W) {
            W.WriteBit(true);
            WriteLittleEndian(W, From.X);
            WriteLittleEndian(W, From.Y);
            WriteLittleEndian(W, From.Z);
            W.WriteBit(true);
            FRotator{20.0f, 90.0f, 0.0f}.NetSerializeWrite(W);
        });
    };
    Throw("throw-grenade", FVector{0, 0, 150});
    Throw("throw-from-no-number", FVector{std::numeric_limits<float>::quiet_NaN(), 0, 150});
}

// What HostilePlayerFuzz reads: a walking move of the hostile player, and
// shot reports built from bytes: one rifle hit on the other player from the
// shooter's place, and a shotgun's two pellets.
void WriteHostilePlayerSeeds()
{
    constexpr const char* Target = "HostilePlayerFuzz";
    FBitWriter Writer(256, true, false);
    Writer.WriteBit(true);
    WriteLittleEndian(Writer, 0.5f);
    Writer.WriteBit(true);
    FVector{10, 0, 0}.NetSerializeWriteQuantized(Writer, 10, 24);
    Writer.WriteBit(true);
    FVector{10, 0, 200}.NetSerializeWriteQuantized(Writer, 100, 30);
    Writer.WriteBit(true);
    Writer.WriteBit(true);
    Writer.WriteBit(true);
    FSeedBytes Move{1};
    const std::vector<uint8_t> Written = WrittenBytes(Writer);
    Move.insert(Move.end(), Written.begin(), Written.end());
    WriteSeed(Target, "move-no-base", Move);
    // Weapon, handle (the fire ability), hit count, then per hit what it
    // names (the other player) and two offsets of three 16-bit values.
    const auto Shot = [](uint8_t Weapon, uint8_t Hits) {
        FSeedBytes Out{7, Weapon, 0, Hits};
        for (uint8_t Hit = 0; Hit < Hits; ++Hit)
        {
            Out.push_back(0x80);
            Out.insert(Out.end(), 12, 0);
        }
        return Out;
    };
    WriteSeed(Target, "rifle-hit", Shot(0, 1));
    WriteSeed(Target, "shotgun-pellets", Shot(1, 2));
}

// The driver's vehicle blocks: the physics field alone under the bound 18,
// behind a field of another handle, behind a field that only the bound 19
// frames, with its valid bit off, and a block of no state, for each class.
void WriteVehicleBlockSeeds()
{
    constexpr const char* Target = "VehicleBlockFuzz";
    test::FVehicleState State;
    State.Location = FVector{-69792.0f, -7952.0f, 1324.0f};
    State.Rotation = {0.0f, 0.0f, 0.70710677f, 0.70710677f};
    State.Linear = FVector{800.0f, 0.0f, 0.0f};
    State.Key = 42;
    test::FVehicleState Invalid = State;
    Invalid.bValid = false;
    test::FClientBits Other;
    Other.Bits(0x2A, 7);
    const std::pair<const char*, test::FClientBits> Blocks[] = {
        {"state", test::VehicleBlockPayload({{17, test::VehicleStateBits(State)}}, 18)},
        {"other-then-state", test::VehicleBlockPayload({{5, Other}, {17, test::VehicleStateBits(State)}}, 18)},
        {"bound-19", test::VehicleBlockPayload({{18, test::FClientBits{}}, {17, test::VehicleStateBits(State)}}, 19)},
        {"invalid", test::VehicleBlockPayload({{17, test::VehicleStateBits(Invalid)}}, 18)},
        {"no-state", test::VehicleBlockPayload({{3, Other}}, 18)},
    };
    for (uint8_t Class = 0; Class < 3; ++Class)
        for (const auto& [Name, Bits] : Blocks)
        {
            FSeedBytes Out{Class};
            const std::vector<uint8_t> Bytes = Bits.Bytes();
            Out.insert(Out.end(), Bytes.begin(), Bytes.end());
            WriteSeed(Target, std::string(Name) + "-" + std::to_string(Class), Out);
        }
}

} // namespace
} // namespace vorel::fuzz

int main(int Argc, char** Argv)
{
    using namespace vorel;
    if (Argc != 2)
    {
        std::fprintf(stderr, "usage: vorel_fuzz_seeds <folder>\n");
        return 2;
    }
    fuzz::GSeedRoot = Argv[1];
    // The client direction's model, as the server decodes with it; without it
    // the compressed seeds are left out.
    std::unique_ptr<ZenthNetwork1Model> Model =
        ZenthDataFiles::LoadManagedModel(ZenthDataFiles::DefaultFolder(), ZenthDataFiles::ClientDictionaryName);
    std::unique_ptr<ZenthNetwork1Encoder> Encoder;
    if (Model) Encoder = std::make_unique<ZenthNetwork1Encoder>(*Model);
    fuzz::WriteConnectionlessSeeds();
    fuzz::WriteConnectionReceiveSeeds(Encoder.get());
    fuzz::WriteZenthDecoderSeeds(Encoder.get());
    fuzz::WriteSettingsSeeds();
    fuzz::WriteActorChannelReceiveSeeds();
    fuzz::WriteHttpAnswerSeeds();
    fuzz::WriteXmppAnswerSeeds();
    fuzz::WriteAbilityReaderSeeds();
    fuzz::WritePlayerCommandSeeds();
    fuzz::WriteHarvestNameSeeds();
    fuzz::WriteCreativeTextSeeds();
    fuzz::WriteHostilePlayerSeeds();
    fuzz::WriteVehicleBlockSeeds();
    std::printf("vorel_fuzz_seeds: %d seeds in %s\n", fuzz::GSeedCount, Argv[1]);
    return 0;
}

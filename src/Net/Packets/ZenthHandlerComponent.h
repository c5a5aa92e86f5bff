#pragma once

#include "Net/Packets/HandlerComponent.h"
#include "Net/Packets/Zenth/ZenthDataFiles.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorel
{

class RErederIzuravi;
class ZenthNetwork1Decoder;
class ZenthNetwork1Encoder;
class ZenthNetwork1Model;

// Where the Zenth layer's one-time set-up gets its settings, files and coders
// from. The process uses the defaults; tests replace the lookups.
struct FZenthSetupSources
{
    const RErederIzuravi* Settings = nullptr;
    std::filesystem::path Folder;
    std::function<ZenthDictionary(const std::filesystem::path&, const std::string&)> LoadDictionary;
    std::function<std::unique_ptr<ZenthNetwork1Model>(const std::filesystem::path&, const std::string&)>
        LoadManagedModel;
    std::string PlatformIdentifier;

    // The process settings, Content/Zenth beside the program, the native
    // library lookup and the program's own codec.
    static FZenthSetupSources ForProcess();
};

// The coders the Zenth layer uses in each direction, decided once: the
// native library's dictionaries when both load, else the program's own
// decoder and encoder, else none (packets then go out raw and compressed
// client packets cannot be read). Only read once built, from any thread.
class FZenthCoders
{
public:
    static std::unique_ptr<FZenthCoders> Build(const FZenthSetupSources& Sources);
    ~FZenthCoders();

    bool BenchmarkAvailable() const { return ServerDictionary && ClientDictionary; }
    std::string DecoderKind() const;
    std::string EncoderKind() const;
    bool OutgoingCompressionEnabled() const { return !bOutgoingOff && EncoderKind() != "none"; }

    // ZENTH_OUTGOING is exactly "0".
    bool bOutgoingOff = false;
    // Compresses the server's packets (KelvoranGameOutput), native coder.
    std::optional<ZenthDictionary> ServerDictionary;
    // Decompresses clients' packets (KelvoranGameInput), native coder.
    std::optional<ZenthDictionary> ClientDictionary;
    std::unique_ptr<ZenthNetwork1Model> DecoderModel;
    std::unique_ptr<ZenthNetwork1Model> EncoderModel;
    std::unique_ptr<ZenthNetwork1Decoder> BuiltinDecoder;
    std::unique_ptr<ZenthNetwork1Encoder> BuiltinEncoder;

private:
    FZenthCoders() = default;
};

// The first layer of the default chain: compresses each outgoing packet with
// a trained dictionary coder and decompresses incoming ones. One flag bit
// says whether a packet is compressed, so a packet that does not shrink goes
// out unchanged behind a 0. A compressed packet is the flag 1, the raw size
// in bytes minus one in ten bits, then the coder's bytes from bit 11 on.
class ZenthHandlerComponent final : public HandlerComponent
{
public:
    // The size field carries up to this many bytes; a receiver accepts one less.
    static constexpr uint32_t MaxPacketBytes = 1024;
    // One flag bit and the ten-bit size field: ceil(log2(1024)) + 1.
    static constexpr int ReservedPacketBits = 11;
    // Larger packets are never compressed (the chain's limits keep every
    // packet far below it).
    static constexpr int64_t MaxCompressedRawBytes = 2048;

    explicit ZenthHandlerComponent(PacketHandler& InHandler);
    ~ZenthHandlerComponent() override;

    void Incoming(FBitReader& Packet) override;
    void Outgoing(std::unique_ptr<FBitWriter>& Packet, FOutPacketTraits& Traits) override;
    void Initialize() override;
    int GetReservedPacketBits() const override { return ReservedPacketBits; }

    // The process-wide coders, set up on first use of this type.
    static const FZenthCoders& ProcessCoders();
    static bool BenchmarkAvailable() { return ProcessCoders().BenchmarkAvailable(); }
    static std::string DecoderKind() { return ProcessCoders().DecoderKind(); }
    static std::string EncoderKind() { return ProcessCoders().EncoderKind(); }
    static bool OutgoingCompressionEnabled() { return ProcessCoders().OutgoingCompressionEnabled(); }
    static const std::optional<ZenthDictionary>& ServerDictionary() { return ProcessCoders().ServerDictionary; }
    static const std::optional<ZenthDictionary>& ClientDictionary() { return ProcessCoders().ClientDictionary; }

    // Makes this component use other coders than the process's (tests).
    void UseCoders(const FZenthCoders& InCoders) { Coders = &InCoders; }

private:
    const FZenthCoders* Coders;
    // The framed packet is written here, then exchanged with the chain's
    // writer, so no writer is made per packet.
    std::unique_ptr<FBitWriter> SpareWriter;
    // A decompressed packet is written here and the chain's reader views it,
    // so no buffer is made per packet; like the chain's own buffers it holds
    // until the handler's next incoming packet.
    std::array<uint8_t, MaxPacketBytes> Decompressed{};
};

} // namespace vorel

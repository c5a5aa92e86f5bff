#include "Net/Packets/ZenthHandlerComponent.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Net/NetSettings.h"
#include "Net/Packets/PacketHandler.h"
#include "Net/Packets/Zenth/ZenthErrors.h"
#include "Net/Packets/Zenth/ZenthNativeLibrary.h"
#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Model.h"

#include <fmt/format.h>

#include <cstring>
#include <exception>

namespace vorel
{

namespace
{
std::string Describe(const std::exception& Error)
{
    return ZenthErrorTypeName(Error) + ": " + Error.what();
}
} // namespace

FZenthSetupSources FZenthSetupSources::ForProcess()
{
    FZenthSetupSources Sources;
    Sources.Settings = &ZIvorevIzozuzo::Options();
    Sources.Folder = ZenthDataFiles::DefaultFolder();
    Sources.LoadDictionary = [](const std::filesystem::path& Folder, const std::string& Name) {
        return ZenthDataFiles::LoadDictionary(Folder, Name);
    };
    Sources.LoadManagedModel = [](const std::filesystem::path& Folder, const std::string& Name) {
        return ZenthDataFiles::LoadManagedModel(Folder, Name);
    };
    Sources.PlatformIdentifier = ZenthNativeLibrary::PlatformIdentifier();
    return Sources;
}

FZenthCoders::~FZenthCoders() = default;

std::string FZenthCoders::DecoderKind() const
{
    if (ClientDictionary) return "native";
    return BuiltinDecoder ? "managed" : "none";
}

std::string FZenthCoders::EncoderKind() const
{
    if (ServerDictionary) return "native";
    return BuiltinEncoder ? "managed" : "none";
}

std::unique_ptr<FZenthCoders> FZenthCoders::Build(const FZenthSetupSources& Sources)
{
    std::unique_ptr<FZenthCoders> Coders(new FZenthCoders());
    const RErederIzuravi& Settings = *Sources.Settings;
    Coders->bOutgoingOff = !Settings[NetSettings::ZenthOutgoing];
    // The native library is found by its own lookup when a dictionary is
    // loaded (the program's folder, then the system's search), so there is
    // no process-wide lookup hook to install here.
    const bool bForced = Settings[NetSettings::ZenthManaged];

    if (!bForced)
    {
        try
        {
            Coders->ServerDictionary = Sources.LoadDictionary(Sources.Folder, ZenthDataFiles::ServerDictionaryName);
            Coders->ClientDictionary = Sources.LoadDictionary(Sources.Folder, ZenthDataFiles::ClientDictionaryName);
        }
        catch (const std::exception& Error)
        {
            // Both directions or neither: a half-native set-up would compress
            // with one coder and fail to read with the other.
            Log::Line("ZenthHandlerComponent: failed to load the Zenth library or dictionaries on " +
                      Sources.PlatformIdentifier + " (" + Describe(Error) + ")");
            Coders->ServerDictionary.reset();
            Coders->ClientDictionary.reset();
        }
    }
    if (Coders->ClientDictionary) return Coders;

    const std::string Prefix = bForced ? "ZENTH_MANAGED=1 - " : "";
    try
    {
        Coders->DecoderModel = Sources.LoadManagedModel(Sources.Folder, ZenthDataFiles::ClientDictionaryName);
        Coders->BuiltinDecoder = std::make_unique<ZenthNetwork1Decoder>(*Coders->DecoderModel);
        Log::Line("ZenthHandlerComponent: " + Prefix + "decoding client packets with the managed decoder");
    }
    catch (const std::exception& Error)
    {
        Log::Line("ZenthHandlerComponent: no managed decoder either (" + Describe(Error) + ") - " +
                  "compressed client packets cannot be read");
    }
    try
    {
        Coders->EncoderModel = Sources.LoadManagedModel(Sources.Folder, ZenthDataFiles::ServerDictionaryName);
        Coders->BuiltinEncoder = std::make_unique<ZenthNetwork1Encoder>(*Coders->EncoderModel);
        Log::Line("ZenthHandlerComponent: " + Prefix + "compressing outgoing packets with the managed encoder");
    }
    catch (const std::exception& Error)
    {
        Log::Line("ZenthHandlerComponent: no managed encoder (" + Describe(Error) + ") - outgoing packets go uncompressed");
    }
    return Coders;
}

const FZenthCoders& ZenthHandlerComponent::ProcessCoders()
{
    // Built once; concurrent first users wait for the one build.
    static const std::unique_ptr<FZenthCoders> Coders = FZenthCoders::Build(FZenthSetupSources::ForProcess());
    return *Coders;
}

ZenthHandlerComponent::ZenthHandlerComponent(PacketHandler& InHandler)
    : HandlerComponent(InHandler, "ZenthHandlerComponent"),
      Coders(&ProcessCoders()),
      SpareWriter(std::make_unique<FBitWriter>(PacketHandler::ConnectionPacketBitLimit + ReservedPacketBits, true, false))
{
}

ZenthHandlerComponent::~ZenthHandlerComponent() = default;

void ZenthHandlerComponent::Initialize()
{
    bActive = true;
    Initialized();
}

void ZenthHandlerComponent::Outgoing(std::unique_ptr<FBitWriter>& Packet, FOutPacketTraits& /*Traits*/)
{
    const int64_t RawBytes = Packet->GetNumBytes();
    if (RawBytes == 0) return;

    FBitWriter& Framed = *SpareWriter;
    ResetPacketWriter(Framed);
    const uint8_t* Raw = Packet->GetData();
    const bool bMayCompress = !Coders->bOutgoingOff && RawBytes <= MaxCompressedRawBytes;
    bool bCompressed = false;

    if (bMayCompress && Coders->ServerDictionary)
    {
        // The native coder asks for twice the packet plus 1 KB of output.
        uint8_t Scratch[2 * MaxCompressedRawBytes + 1024];
        const size_t ScratchBytes = static_cast<size_t>(2 * RawBytes + 1024);
        std::memset(Scratch, 0, ScratchBytes);
        const ZenthDictionary& Dictionary = *Coders->ServerDictionary;
        const intptr_t Length = Dictionary.Library->Encode(Dictionary.State, Dictionary.Shared, Raw, RawBytes, Scratch);
        if (Length > 0 && Length < RawBytes)
        {
            Framed.WriteBit(true);
            uint32_t SizeField = static_cast<uint32_t>(RawBytes - 1);
            Framed.SerializeInt(SizeField, MaxPacketBytes);
            Framed.Serialize(Scratch, Length);
            bCompressed = true;
        }
    }
    else if (bMayCompress && Coders->BuiltinEncoder)
    {
        uint8_t Scratch[MaxCompressedRawBytes];
        std::memset(Scratch, 0, static_cast<size_t>(RawBytes));
        const int Length =
            Coders->BuiltinEncoder->Encode(Raw, static_cast<int>(RawBytes), Scratch, static_cast<int>(RawBytes));
        if (Length > 0)
        {
            Framed.WriteBit(true);
            uint32_t SizeField = static_cast<uint32_t>(RawBytes - 1);
            Framed.SerializeInt(SizeField, MaxPacketBytes);
            Framed.Serialize(Scratch, Length);
            bCompressed = true;
        }
    }

    if (!bCompressed)
    {
        Framed.WriteBit(false);
        Framed.SerializeBits(Raw, Packet->GetNumBits());
    }
    std::swap(Packet, SpareWriter);
}

void ZenthHandlerComponent::Incoming(FBitReader& Packet)
{
    if ((Packet.Num + 7) / 8 == 0) return;
    if (!Packet.ReadBit()) return; // raw: the packet follows unchanged

    uint32_t SizeField = 0;
    Packet.SerializeInt(SizeField, MaxPacketBytes);
    const uint32_t Size = SizeField + 1;
    if (Packet.IsError || Size >= MaxPacketBytes)
    {
        Packet.IsError = true;
        Log::FormatFromPeer("ZenthHandlerComponent.Incoming: invalid decompressed length {}", Size);
        return;
    }
    if (!Coders->ClientDictionary && !Coders->BuiltinDecoder)
    {
        Packet.IsError = true;
        Log::LineFromPeer("ZenthHandlerComponent.Incoming: received compressed packet but no client dictionary is loaded");
        return;
    }
    const int64_t Compressed = Packet.GetBytesLeft();
    if (Compressed > static_cast<int64_t>(MaxPacketBytes))
    {
        Packet.IsError = true;
        Log::FormatFromPeer("ZenthHandlerComponent.Incoming: {}-byte compressed payload is larger than a packet",
                            Compressed);
        return;
    }

    // The decoder may look up to five bytes past the block.
    uint8_t Scratch[MaxPacketBytes + 5] = {};
    const int64_t Available = std::max<int64_t>(Compressed, 0);
    Packet.SerializeBits(Scratch, Packet.GetBitsLeft());
    if (Packet.IsError) return;

    // Cleared so that a coder that leaves bytes unwritten shows zeros, never
    // the previous packet.
    uint8_t* const Output = Decompressed.data();
    std::memset(Output, 0, Size);
    bool bDecoded = false;
    try
    {
        if (Coders->ClientDictionary)
        {
            const ZenthDictionary& Dictionary = *Coders->ClientDictionary;
            bDecoded = Dictionary.Library->Decode(Dictionary.State, Dictionary.Shared, Scratch, Available,
                                                  Output, Size) != 0;
        }
        else if (Available > 0 && Available <= static_cast<int64_t>(Size))
        {
            const int N = static_cast<int>(Available);
            bDecoded = Coders->BuiltinDecoder->DecodeBlock(Scratch, N + 5, N, Output, static_cast<int>(Size)) == N;
        }
    }
    catch (const std::exception&)
    {
        bDecoded = false;
    }
    if (!bDecoded)
    {
        Packet.IsError = true;
        Log::LineFromPeer("ZenthHandlerComponent.Incoming: ZenthNetwork1UDP_Decode failed");
        return;
    }
    Packet.SetData(std::span<uint8_t>(Output, Size), static_cast<int64_t>(Size) * 8);
}

} // namespace vorel

#include "Net/Packets/Zenth/ZenthDataFiles.h"

#include "Core/HugePageBlockPool.h"
#include "Core/Log.h"
#include "Net/Packets/Zenth/ZenthErrors.h"

#include <brotli/decode.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace vorel
{

namespace
{
// The blocks handed to the native library stay in place for the life of the
// process; kept reachable so that leak checkers do not report them. A
// dictionary's blocks share one buffer on huge pages: the coder reads its
// state and tables at random, about 1,500 lines a packet over some 500 of
// their 4 KiB pages, which a busy server's other work has mostly pushed out
// of the TLB between two packets.
std::mutex NativeBlocksLock;
auto* NativeBlocks = new std::vector<FHugePageBuffer>;

uint8_t* NewNativeBlocks(size_t Bytes)
{
    FHugePageBuffer Buffer(Bytes); // zeroed
    uint8_t* Address = Buffer.Data();
    std::lock_guard Guard(NativeBlocksLock);
    NativeBlocks->push_back(std::move(Buffer));
    return Address;
}

[[noreturn]] void ThrowFileError(const std::filesystem::path& Path, int Error)
{
    throw std::filesystem::filesystem_error("cannot read file", Path, std::error_code(Error, std::generic_category()));
}

std::span<const uint8_t> SectionBytes(std::span<const uint8_t> File, const FZenthSectionInfo& Section,
                                      const std::filesystem::path& Path)
{
    if (uint64_t{Section.Offset} + Section.StoredLength > File.size())
    {
        throw std::out_of_range(fmt::format("{}: section at {} of {} bytes reaches past the end of the {}-byte file",
                                            Path.string(), Section.Offset, Section.StoredLength, File.size()));
    }
    return File.subspan(Section.Offset, Section.StoredLength);
}
} // namespace

std::string FZenthSectionInfo::ToString() const
{
    return fmt::format("FZenthSectionInfo {{ Offset = {}, StoredLength = {}, Length = {} }}", Offset, StoredLength,
                       Length);
}

std::string FZenthDictionaryFileHeader::ToString() const
{
    return fmt::format("FZenthDictionaryFileHeader {{ Magic = 0x{:08X}, DictionaryVersion = {}, StateVersion = {}, "
                       "HashTableBits = {}, Dictionary = {}, State = {} }}",
                       Magic, DictionaryVersion, StateVersion, HashTableBits, Dictionary.ToString(),
                       State.ToString());
}

std::string ZenthDictionary::ToString() const
{
    return fmt::format("ZenthDictionary {{ Library = {}, State = {}, Shared = {} }}",
                       Library ? Library->GetPath() : std::string("none"), static_cast<const void*>(State),
                       static_cast<const void*>(Shared));
}

std::filesystem::path ZenthDataFiles::DefaultFolder()
{
    return ZenthNativeLibrary::ProgramFolder() / "Content" / "Zenth";
}

uint32_t ZenthDataFiles::ReadU32(std::span<const uint8_t> File, size_t Offset)
{
    if (Offset + 4 > File.size())
        throw std::out_of_range(fmt::format("offset {} is past the end of a {}-byte file", Offset, File.size()));
    const uint8_t* B = File.data() + Offset;
    return uint32_t{B[0]} | uint32_t{B[1]} << 8 | uint32_t{B[2]} << 16 | uint32_t{B[3]} << 24;
}

FZenthSectionInfo ZenthDataFiles::ReadCompressedDataInfo(std::span<const uint8_t> File, size_t Offset)
{
    return {ReadU32(File, Offset), ReadU32(File, Offset + 4), ReadU32(File, Offset + 8)};
}

FZenthDictionaryFileHeader ZenthDataFiles::ReadHeader(std::span<const uint8_t> File)
{
    FZenthDictionaryFileHeader Header;
    Header.Magic = ReadU32(File, 0);
    Header.DictionaryVersion = ReadU32(File, 4);
    Header.StateVersion = ReadU32(File, 8);
    Header.HashTableBits = ReadU32(File, 12);
    Header.Dictionary = ReadCompressedDataInfo(File, 16);
    Header.State = ReadCompressedDataInfo(File, 28);
    return Header;
}

std::vector<uint8_t> ZenthDataFiles::MakeRawDictionaryFile(uint32_t DictionaryVersion, uint32_t StateVersion,
                                                           uint32_t HashTableBits,
                                                           std::span<const uint8_t> Dictionary,
                                                           std::span<const uint8_t> CompactedState)
{
    const uint32_t DictionaryOffset = FZenthDictionaryFileHeader::Bytes;
    const uint32_t StateOffset = DictionaryOffset + static_cast<uint32_t>(Dictionary.size());
    const uint32_t Fields[10] = {FZenthDictionaryFileHeader::ExpectedMagic,
                                 DictionaryVersion,
                                 StateVersion,
                                 HashTableBits,
                                 DictionaryOffset,
                                 static_cast<uint32_t>(Dictionary.size()),
                                 static_cast<uint32_t>(Dictionary.size()),
                                 StateOffset,
                                 static_cast<uint32_t>(CompactedState.size()),
                                 static_cast<uint32_t>(CompactedState.size())};
    std::vector<uint8_t> File;
    File.reserve(StateOffset + CompactedState.size());
    for (uint32_t Field : Fields)
        for (int I = 0; I < 4; ++I) File.push_back(static_cast<uint8_t>(Field >> (8 * I)));
    File.insert(File.end(), Dictionary.begin(), Dictionary.end());
    File.insert(File.end(), CompactedState.begin(), CompactedState.end());
    return File;
}

std::vector<uint8_t> ZenthDataFiles::ReadFile(const std::filesystem::path& Path)
{
    std::unique_ptr<std::FILE, decltype(&std::fclose)> File(std::fopen(Path.c_str(), "rb"), &std::fclose);
    if (!File) ThrowFileError(Path, errno);
    std::vector<uint8_t> Bytes;
    uint8_t Chunk[65536];
    while (const size_t Read = std::fread(Chunk, 1, sizeof Chunk, File.get())) Bytes.insert(Bytes.end(), Chunk, Chunk + Read);
    if (std::ferror(File.get())) ThrowFileError(Path, EIO);
    return Bytes;
}

std::vector<uint8_t> ZenthDataFiles::ReadBrotliFile(const std::filesystem::path& Path, size_t ExpectedLength)
{
    const std::vector<uint8_t> Compressed = ReadFile(Path);
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> Decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!Decoder) throw std::bad_alloc();

    // One spare byte past the expected length tells a longer stream apart.
    std::vector<uint8_t> Output(ExpectedLength + 1);
    size_t AvailableIn = Compressed.size();
    const uint8_t* NextIn = Compressed.data();
    size_t AvailableOut = Output.size();
    uint8_t* NextOut = Output.data();
    const BrotliDecoderResult Result =
        BrotliDecoderDecompressStream(Decoder.get(), &AvailableIn, &NextIn, &AvailableOut, &NextOut, nullptr);
    const size_t Produced = Output.size() - AvailableOut;
    if (Produced > ExpectedLength || Result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT)
        throw ZenthInvalidDataException(Path.string() + " is longer than one state");
    if (Result == BROTLI_DECODER_RESULT_ERROR)
    {
        throw ZenthInvalidDataException(Path.string() + " is not a valid Brotli stream (" +
                                        BrotliDecoderErrorString(BrotliDecoderGetErrorCode(Decoder.get())) + ")");
    }
    if (Produced < ExpectedLength)
    {
        throw ZenthEndOfStreamException(fmt::format("{} ends after {} of {} bytes", Path.string(), Produced,
                                                    ExpectedLength));
    }
    Output.resize(ExpectedLength);
    return Output;
}

ZenthDictionary ZenthDataFiles::LoadDictionary(const std::filesystem::path& Folder, const std::string& Name)
{
    return LoadNativeDictionary(nullptr, Folder, Name);
}

ZenthDictionary ZenthDataFiles::LoadDictionary(const ZenthNativeLibrary& Library, const std::filesystem::path& Folder,
                                               const std::string& Name)
{
    return LoadNativeDictionary(&Library, Folder, Name);
}

ZenthDictionary ZenthDataFiles::LoadNativeDictionary(const ZenthNativeLibrary* GivenLibrary,
                                                     const std::filesystem::path& Folder, const std::string& Name)
{
    std::filesystem::path Path = Folder / (Name + ".raw.udic");
    std::error_code Ignored;
    if (!std::filesystem::exists(Path, Ignored)) Path = Folder / (Name + ".udic");
    const std::vector<uint8_t> File = ReadFile(Path);

    const uint32_t Magic = ReadU32(File, 0);
    if (Magic != FZenthDictionaryFileHeader::ExpectedMagic)
        throw ZenthInvalidDataException(fmt::format("Bad Zenth dictionary magic in {}: 0x{:08X}", Path.string(), Magic));
    const FZenthDictionaryFileHeader Header = ReadHeader(File);
    std::vector<std::span<const uint8_t>> Sections;
    for (const FZenthSectionInfo& Section : {Header.Dictionary, Header.State})
    {
        if (Section.StoredLength != Section.Length)
        {
            throw ZenthInvalidDataException(Path.string() +
                                            " is ZenthLZ-compressed and only 10.40's Windows qv2core can "
                                            "decompress it - ship " +
                                            Name + ".raw.udic (VorelDev/zenthqze/make_raw_udic.py)");
        }
        Sections.push_back(SectionBytes(File, Section, Path));
    }
    const std::span<const uint8_t> Dictionary = Sections[0];
    const std::span<const uint8_t> CompactedState = Sections[1];

    // The process-wide library is resolved only once the file has been read, so
    // a missing file is reported as such even where no library exists.
    const ZenthNativeLibrary& Library = GivenLibrary ? *GivenLibrary : ZenthNativeLibrary::ForProcess();
    const int32_t Bits = static_cast<int32_t>(Header.HashTableBits);
    const intptr_t StateBytes = Library.StateSize();
    const intptr_t SharedBytes = Library.SharedSize(Bits);
    if (StateBytes <= 0 || SharedBytes <= 0)
    {
        throw ZenthInvalidDataException(fmt::format("{} refuses {} (state size {}, shared size {} for {} bits)",
                                                    Library.GetPath(), Path.string(), StateBytes, SharedBytes, Bits));
    }
    ZenthDictionary Result;
    Result.Library = &Library;
    const size_t SharedAt = ZenthNetwork1::LineRounded(static_cast<size_t>(StateBytes));
    const size_t WindowAt = SharedAt + ZenthNetwork1::LineRounded(static_cast<size_t>(SharedBytes));
    uint8_t* const Blocks = NewNativeBlocks(WindowAt + std::max<size_t>(Dictionary.size(), 1));
    Result.State = Blocks;
    Result.Shared = Blocks + SharedAt;
    uint8_t* Window = Blocks + WindowAt;
    std::copy(Dictionary.begin(), Dictionary.end(), Window);
    Library.SharedSetWindow(Result.Shared, Bits, Window, static_cast<intptr_t>(Dictionary.size()));

    if (Library.HasUncompactForVersion())
    {
        if (Library.StateUncompactForVersion(Result.State, CompactedState.data(),
                                             static_cast<int32_t>(Header.StateVersion)) == 0)
        {
            throw ZenthInvalidDataException(fmt::format("ZenthNetwork1UDP_State_Uncompact_ForVersion({}) rejected {}",
                                                        Header.StateVersion, Path.string()));
        }
    }
    else
    {
        Library.StateUncompact(Result.State, CompactedState.data());
    }

    Log::Line(fmt::format("ZenthHandlerComponent: loaded {} (dictionary={} bytes, hashTableBits={}, state v{}{})",
                          Path.filename().string(), Dictionary.size(), Bits, Header.StateVersion,
                          Library.HasUncompactForVersion() ? " via Uncompact_ForVersion" : ""));
    return Result;
}

std::unique_ptr<ZenthNetwork1Model> ZenthDataFiles::LoadManagedModel(const std::filesystem::path& Folder,
                                                                     const std::string& Name)
{
    const std::filesystem::path Path = Folder / (Name + ".raw.udic");
    const std::vector<uint8_t> File = ReadFile(Path);
    if (File.size() < 28)
        throw std::out_of_range(fmt::format("{} holds {} bytes, less than its 28-byte header", Path.string(), File.size()));
    if (ReadU32(File, 0) != FZenthDictionaryFileHeader::ExpectedMagic)
        throw ZenthInvalidDataException("Bad Zenth dictionary magic in " + Path.string());
    const uint32_t Bits = ReadU32(File, 12);
    const FZenthSectionInfo Section = ReadCompressedDataInfo(File, 16);
    if (Section.StoredLength != Section.Length)
        throw ZenthInvalidDataException(Path.string() + " is LZ-compressed; the managed coder needs the raw copy");
    const std::span<const uint8_t> Text = SectionBytes(File, Section, Path);

    std::vector<uint8_t> State = ReadBrotliFile(Folder / (Name + ".state.br"), ZenthNetwork1::StateSize);
    return std::make_unique<ZenthNetwork1Model>(std::move(State), std::vector<uint8_t>(Text.begin(), Text.end()),
                                                static_cast<int>(std::min<uint32_t>(Bits, 1u << 30)));
}

} // namespace vorel

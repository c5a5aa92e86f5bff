#pragma once

#include "Net/Packets/Zenth/ZenthNativeLibrary.h"
#include "Net/Packets/Zenth/ZenthNetwork1Model.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vorel
{

// One section of a dictionary file: where it is, how many bytes are stored
// and how many it has uncompressed. Only a section stored raw is readable.
struct FZenthSectionInfo
{
    uint32_t Offset = 0;
    uint32_t StoredLength = 0;
    uint32_t Length = 0;

    bool operator==(const FZenthSectionInfo&) const = default;
    std::string ToString() const;
};

// The 40-byte header of a .udic / .raw.udic file, all fields 32-bit little-endian.
struct FZenthDictionaryFileHeader
{
    static constexpr uint32_t ExpectedMagic = 0x1B1BACD4u;
    static constexpr size_t Bytes = 40;

    uint32_t Magic = ExpectedMagic;
    uint32_t DictionaryVersion = 0;
    uint32_t StateVersion = 0;
    uint32_t HashTableBits = 0;
    FZenthSectionInfo Dictionary;
    FZenthSectionInfo State;

    bool operator==(const FZenthDictionaryFileHeader&) const = default;
    std::string ToString() const;
};

// A native coder's dictionary: its state block and its shared-dictionary block
// (whose window is the dictionary text). Both live for the rest of the process.
struct ZenthDictionary
{
    const ZenthNativeLibrary* Library = nullptr;
    void* State = nullptr;
    void* Shared = nullptr;

    bool operator==(const ZenthDictionary&) const = default;
    std::string ToString() const;
};

// The Zenth data files in Content/Zenth: NAME.raw.udic (both coders), NAME.udic
// (native coder only) and NAME.state.br (built-in coder only), NAME being
// KelvoranGameInput (what clients send) or KelvoranGameOutput (what the server sends).
class ZenthDataFiles
{
public:
    static constexpr const char* ClientDictionaryName = "KelvoranGameInput";
    static constexpr const char* ServerDictionaryName = "KelvoranGameOutput";

    // The program's folder + Content/Zenth.
    static std::filesystem::path DefaultFolder();

    // Loads a dictionary into the native library (the process-wide one, or the
    // one given) and logs "ZenthHandlerComponent: loaded ...". Throws on a
    // missing library or file and on a bad file.
    static ZenthDictionary LoadDictionary(const std::filesystem::path& Folder, const std::string& Name);
    static ZenthDictionary LoadDictionary(const ZenthNativeLibrary& Library, const std::filesystem::path& Folder,
                                          const std::string& Name);

    // The built-in coder's model: the dictionary text and table size of
    // NAME.raw.udic with the state of NAME.state.br. Throws on a missing or bad file.
    static std::unique_ptr<ZenthNetwork1Model> LoadManagedModel(const std::filesystem::path& Folder,
                                                                const std::string& Name);

    // Header fields; File must hold at least the bytes read.
    static uint32_t ReadU32(std::span<const uint8_t> File, size_t Offset);
    static FZenthSectionInfo ReadCompressedDataInfo(std::span<const uint8_t> File, size_t Offset);
    static FZenthDictionaryFileHeader ReadHeader(std::span<const uint8_t> File);

    // A .raw.udic file: the header, the dictionary text, then the compacted state.
    static std::vector<uint8_t> MakeRawDictionaryFile(uint32_t DictionaryVersion, uint32_t StateVersion,
                                                      uint32_t HashTableBits, std::span<const uint8_t> Dictionary,
                                                      std::span<const uint8_t> CompactedState);

    // Reads a whole file; throws std::filesystem::filesystem_error.
    static std::vector<uint8_t> ReadFile(const std::filesystem::path& Path);
    // Decompresses a Brotli file that must hold exactly ExpectedLength bytes.
    static std::vector<uint8_t> ReadBrotliFile(const std::filesystem::path& Path, size_t ExpectedLength);

private:
    static ZenthDictionary LoadNativeDictionary(const ZenthNativeLibrary* Library, const std::filesystem::path& Folder,
                                                const std::string& Name);
};

} // namespace vorel

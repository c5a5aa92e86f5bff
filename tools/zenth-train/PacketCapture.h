#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vorel
{

// Packets of both directions of a match, in the order they were sent.
struct FPacketCorpus
{
    std::vector<std::vector<uint8_t>> ServerToClient; // trains KelvoranGameOutput
    std::vector<std::vector<uint8_t>> ClientToServer; // trains KelvoranGameInput

    bool operator==(const FPacketCorpus&) const = default;
    size_t TotalBytes(bool bServerToClient) const;
};

// Capture file of packets (version 1), all integers little-endian:
//   "ZPKT" (4 bytes), u32 version = 1,
//   then one record per packet until the end of the file:
//   u8 direction (0 = server to client, 1 = client to server),
//   u16 length (1 .. 65535), then that many bytes of the packet as it was
//   handed to the compression layer (whole bytes).
class PacketCapture
{
public:
    static constexpr uint32_t Version = 1;

    static std::vector<uint8_t> Serialize(const FPacketCorpus& Corpus);
    // Throws std::runtime_error for a file that is not a capture or ends inside a record.
    static FPacketCorpus Parse(const std::vector<uint8_t>& Bytes);

    static void Write(const std::filesystem::path& Path, const FPacketCorpus& Corpus);
    static FPacketCorpus Read(const std::filesystem::path& Path);
};

} // namespace vorel

#include "PacketCapture.h"

#include "Net/Packets/Zenth/ZenthDataFiles.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace vorel
{

size_t FPacketCorpus::TotalBytes(bool bServerToClient) const
{
    size_t Total = 0;
    for (const auto& Packet : bServerToClient ? ServerToClient : ClientToServer) Total += Packet.size();
    return Total;
}

std::vector<uint8_t> PacketCapture::Serialize(const FPacketCorpus& Corpus)
{
    std::vector<uint8_t> Out = {'Z', 'P', 'K', 'T', Version & 0xFF, 0, 0, 0};
    // Interleaved as a match would send them: one server packet, then one client packet.
    const size_t Count = std::max(Corpus.ServerToClient.size(), Corpus.ClientToServer.size());
    for (size_t I = 0; I < Count; ++I)
    {
        for (const uint8_t Direction : {uint8_t{0}, uint8_t{1}})
        {
            const auto& List = Direction == 0 ? Corpus.ServerToClient : Corpus.ClientToServer;
            if (I >= List.size()) continue;
            const auto& Packet = List[I];
            if (Packet.empty() || Packet.size() > 0xFFFF)
                throw std::invalid_argument("a captured packet holds 1 to 65535 bytes, got " +
                                            std::to_string(Packet.size()));
            Out.push_back(Direction);
            Out.push_back(static_cast<uint8_t>(Packet.size()));
            Out.push_back(static_cast<uint8_t>(Packet.size() >> 8));
            Out.insert(Out.end(), Packet.begin(), Packet.end());
        }
    }
    return Out;
}

FPacketCorpus PacketCapture::Parse(const std::vector<uint8_t>& Bytes)
{
    if (Bytes.size() < 8 || Bytes[0] != 'Z' || Bytes[1] != 'P' || Bytes[2] != 'K' || Bytes[3] != 'T')
        throw std::runtime_error("not a packet capture (no ZPKT magic)");
    const uint32_t FileVersion = ZenthDataFiles::ReadU32(Bytes, 4);
    if (FileVersion != Version)
        throw std::runtime_error("packet capture version " + std::to_string(FileVersion) + " is not supported");
    FPacketCorpus Corpus;
    size_t Pos = 8;
    while (Pos < Bytes.size())
    {
        if (Pos + 3 > Bytes.size()) throw std::runtime_error("packet capture ends inside a record header");
        const uint8_t Direction = Bytes[Pos];
        const size_t Length = Bytes[Pos + 1] | size_t{Bytes[Pos + 2]} << 8;
        Pos += 3;
        if (Direction > 1) throw std::runtime_error("packet capture record has direction " + std::to_string(Direction));
        if (Length == 0 || Pos + Length > Bytes.size())
            throw std::runtime_error("packet capture record of " + std::to_string(Length) + " bytes is cut short");
        auto& List = Direction == 0 ? Corpus.ServerToClient : Corpus.ClientToServer;
        List.emplace_back(Bytes.begin() + static_cast<std::ptrdiff_t>(Pos),
                          Bytes.begin() + static_cast<std::ptrdiff_t>(Pos + Length));
        Pos += Length;
    }
    return Corpus;
}

void PacketCapture::Write(const std::filesystem::path& Path, const FPacketCorpus& Corpus)
{
    const std::vector<uint8_t> Bytes = Serialize(Corpus);
    std::unique_ptr<std::FILE, decltype(&std::fclose)> File(std::fopen(Path.c_str(), "wb"), &std::fclose);
    if (!File || std::fwrite(Bytes.data(), 1, Bytes.size(), File.get()) != Bytes.size())
        throw std::runtime_error("cannot write " + Path.string());
}

FPacketCorpus PacketCapture::Read(const std::filesystem::path& Path) { return Parse(ZenthDataFiles::ReadFile(Path)); }

} // namespace vorel

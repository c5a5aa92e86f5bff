#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelSettings.h"
#include "Core/BitReader.h"
#include "Core/HexText.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"

#include <fmt/format.h>

#include <mutex>
#include <unordered_map>

namespace vorel
{

namespace
{
constexpr int32_t DumpLimitWithoutReason = 1;
constexpr int32_t DumpLimitWithReason = 4;
constexpr int32_t MinRunLength = 6;

// How often each field name was dumped, for every match of the process. The
// names are the server's chain names (and a vehicle's name + "#block"), so
// the map is bounded by what the server declares.
struct FDumpCounts
{
    std::mutex Lock;
    std::unordered_map<std::string, int32_t, FCaseFoldHash, FCaseFoldEqual> Counts;
};

FDumpCounts& DumpCounts()
{
    static FDumpCounts Counts;
    return Counts;
}

bool EqualsIgnoringCase(std::string_view A, std::string_view B) { return FCaseFoldEqual{}(A, B); }

// Whether the comma-separated list names Name (entries trimmed, any case).
bool ListNames(std::string_view List, std::string_view Name)
{
    while (!List.empty())
    {
        const size_t Comma = List.find(',');
        std::string_view Entry = List.substr(0, Comma);
        const size_t First = Entry.find_first_not_of(" \t\r\n");
        if (First != std::string_view::npos)
        {
            const size_t Last = Entry.find_last_not_of(" \t\r\n");
            if (EqualsIgnoringCase(Entry.substr(First, Last - First + 1), Name)) return true;
        }
        if (Comma == std::string_view::npos) break;
        List.remove_prefix(Comma + 1);
    }
    return false;
}

} // namespace

std::string UActorChannel::HexDumpBits(const FBitReader& Reader, int64_t Start, int64_t End)
{
    const int64_t Count = std::max<int64_t>(0, End - Start);
    std::vector<uint8_t> Image(size_t((Count + 7) / 8));
    const int64_t BufferBits = int64_t(Reader.GetData().size()) * 8;
    for (int64_t Bit = 0; Bit < Count; ++Bit)
    {
        const int64_t At = Start + Bit;
        if (At >= 0 && At < BufferBits && Reader.Bit(At)) Image[size_t(Bit / 8)] |= uint8_t(1u << (Bit % 8));
    }
    return HexText(Image);
}

std::vector<std::string> UActorChannel::FindPrintableRuns(std::span<const uint8_t> Image, int64_t BitCount,
                                                          int32_t MinLength)
{
    const auto BitAt = [&](int64_t Index) { return (Image[size_t(Index / 8)] >> (Index % 8)) & 1; };
    std::vector<std::string> Runs;
    std::string Run;
    int64_t RunStart = 0;
    const auto Flush = [&] {
        if (int32_t(Run.size()) >= MinLength) Runs.push_back(fmt::format("bit {:>4}: \"{}\"", RunStart, Run));
        Run.clear();
    };
    int64_t Offset = 0;
    while (Offset + 8 <= BitCount)
    {
        uint8_t Character = 0;
        for (int32_t Bit = 0; Bit < 8; ++Bit) Character |= uint8_t(BitAt(Offset + Bit) << Bit);
        if (Character >= 0x20 && Character <= 0x7E)
        {
            if (Run.empty()) RunStart = Offset;
            Run += char(Character);
            Offset += 8;
        }
        else
        {
            Flush();
            Offset += 1;
        }
    }
    Flush();
    return Runs;
}

void UActorChannel::DumpRawRpcPayload(FBitReader& Reader, std::string_view FieldName, int64_t Start, int64_t End,
                                      std::optional<std::string_view> Reason)
{
    if (!Reason)
    {
        const std::string& List = WorldOptions()[ActorChannelSettings::RpcDump];
        if (List.empty() || !ListNames(List, FieldName)) return;
    }
    {
        FDumpCounts& Counts = DumpCounts();
        std::lock_guard Guard(Counts.Lock);
        auto It = Counts.Counts.find(FieldName);
        const int32_t Count = It != Counts.Counts.end() ? It->second : 0;
        if (Count >= (Reason ? DumpLimitWithReason : DumpLimitWithoutReason)) return;
        if (It != Counts.Counts.end())
            ++It->second;
        else
            Counts.Counts.emplace(std::string(FieldName), 1);
    }
    // A dump the peer-line limit would drop costs no image.
    if (!Log::WantsPeerLine()) return;
    const int64_t Bits = std::max<int64_t>(0, End - Start);
    std::vector<uint8_t> Image(size_t((Bits + 7) / 8));
    const int64_t Saved = Reader.Pos;
    Reader.Pos = Start;
    try
    {
        for (int64_t Bit = 0; Bit < Bits; ++Bit)
            if (Reader.ReadBit()) Image[size_t(Bit / 8)] |= uint8_t(1u << (Bit % 8));
    }
    catch (const std::exception&)
    {
        // A range past the buffer's end shows as zero bits.
    }
    Reader.Pos = Saved;
    std::string Entry = fmt::format("UActorChannel.DumpRawRpcPayload: {} on ChIndex={} - {} bits", FieldName, ChIndex, Bits);
    if (Reason) Entry += " (" + std::string(*Reason) + ")";
    Entry += "\n    LSB-first hex=" + HexText(Image);
    Log::Line(Entry);
    for (const std::string& Run : FindPrintableRuns(Image, Bits, MinRunLength)) Log::Line("    " + Run);
}

} // namespace vorel

// zenth-train: makes the Zenth coder's data files from captured packets.
//
//   zenth-train synthesize OUT.zpk [--seed N] [--server N] [--client N] [--matches N] [--only server|client]
//       writes a capture (format in PacketCapture.h) of synthetic match
//       packets, the same for the same seed on every machine; with --only,
//       both directions are made (each acknowledges the other's packets) and
//       one is written;
//   zenth-train train IN.zpk [IN.zpk ...] OUTDIR [--dictionary-bytes N] [--context-key-bytes N]
//                     [--min-key-count N] [--bits N] [--passes N] [--only server|client]
//       trains one model per direction (or the one named) on the packets of
//       every capture given and writes KelvoranGameOutput (server packets)
//       and KelvoranGameInput (client packets) as NAME.raw.udic and
//       NAME.state.br into OUTDIR; unset options take the trainer's defaults,
//       which the server data is trained with.
//
//   zenth-train collect OUT.zpk [--players N] [--seconds N] [--seed N] [--first-player N] [--spread] [--client N]
//       plays one benchmark match of synthetic players, stepped for N seconds
//       of world ticks at the benchmark's rate (players join over the first
//       quarter of the time, at most 5 s), and writes every server packet the
//       synthetic connections sampled (every eighth per connection: the
//       opening bunches of the join and the steady updates after it), with N
//       synthetic client packets (seeded) beside them so that the capture
//       trains both directions. --spread spreads the players over the whole
//       map, as the benchmark's --spread does. The same arguments write the
//       same file;
//
//   zenth-train evaluate IN.zpk DIR
//       codes every packet of a capture with the models in DIR, checks that
//       each decodes back and prints the compression per direction.
//
// retrain.sh beside this file holds the exact commands behind content/Zenth.

#include "Benchmark/BenchMatch.h"
#include "Core/Log.h"
#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"
#include "PacketCapture.h"
#include "SteppedMatch.h"
#include "SyntheticPackets.h"
#include "ZenthTrainer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using namespace vorel;

template <typename T>
T ParseNumber(std::string_view Text, std::string_view Option)
{
    T Value{};
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Error != std::errc() || End != Text.data() + Text.size())
        throw std::invalid_argument("bad value for " + std::string(Option) + ": " + std::string(Text));
    return Value;
}

int Usage()
{
    std::fputs("usage: zenth-train synthesize OUT.zpk [--seed N] [--server N] [--client N] [--matches N]\n"
               "                                      [--only server|client]\n"
               "       zenth-train train IN.zpk [IN.zpk ...] OUTDIR [--dictionary-bytes N] [--context-key-bytes N]\n"
               "                         [--min-key-count N] [--bits N] [--passes N] [--only server|client]\n"
               "       zenth-train collect OUT.zpk [--players N] [--seconds N] [--seed N] [--first-player N] [--spread]\n"
               "                                   [--client N]\n"
               "       zenth-train evaluate IN.zpk DIR\n",
               stderr);
    return 2;
}

int Run(const std::vector<std::string_view>& Args)
{
    if (Args.size() < 2) return Usage();
    std::vector<std::string_view> Positional;
    FSyntheticTrafficSettings Traffic;
    FZenthTrainingSettings Training;
    int32_t Players = 30;
    int32_t FirstPlayer = 0;
    double Seconds = 20;
    bool bSpread = false;
    std::string_view Only;
    for (size_t I = 1; I < Args.size(); ++I)
    {
        const std::string_view A = Args[I];
        if (!A.starts_with("--"))
        {
            Positional.push_back(A);
            continue;
        }
        if (A == "--spread")
        {
            bSpread = true;
            continue;
        }
        if (I + 1 >= Args.size()) return Usage();
        const std::string_view V = Args[++I];
        if (A == "--seed") Traffic.Seed = ParseNumber<uint64_t>(V, A);
        else if (A == "--server") Traffic.ServerPackets = ParseNumber<int>(V, A);
        else if (A == "--client") Traffic.ClientPackets = ParseNumber<int>(V, A);
        else if (A == "--matches") Traffic.Matches = ParseNumber<int>(V, A);
        else if (A == "--dictionary-bytes") Training.DictionaryBytes = ParseNumber<size_t>(V, A);
        else if (A == "--context-key-bytes") Training.ContextKeyBytes = ParseNumber<size_t>(V, A);
        else if (A == "--min-key-count") Training.MinKeyCount = ParseNumber<int>(V, A);
        else if (A == "--bits") Training.HashTableBits = ParseNumber<int>(V, A);
        else if (A == "--passes") Training.Passes = ParseNumber<int>(V, A);
        else if (A == "--players") Players = ParseNumber<int32_t>(V, A);
        else if (A == "--seconds") Seconds = ParseNumber<double>(V, A);
        else if (A == "--first-player") FirstPlayer = ParseNumber<int32_t>(V, A);
        else if (A == "--only" && (V == "server" || V == "client")) Only = V;
        else return Usage();
    }
    if (Args[0] == "synthesize" && Positional.size() == 1)
    {
        FPacketCorpus Corpus = SyntheticPackets::Generate(Traffic);
        if (Only == "server") Corpus.ClientToServer.clear();
        if (Only == "client") Corpus.ServerToClient.clear();
        PacketCapture::Write(std::string(Positional[0]), Corpus);
        std::printf("%zu server packets (%zu bytes), %zu client packets (%zu bytes)\n", Corpus.ServerToClient.size(),
                    Corpus.TotalBytes(true), Corpus.ClientToServer.size(), Corpus.TotalBytes(false));
        return 0;
    }
    if (Args[0] == "collect" && Positional.size() == 1)
    {
        if (Players < 1 || FirstPlayer < 0 || !(Seconds > 0))
            throw std::invalid_argument("collect needs at least one player, a first player of 0 or more and a "
                                        "positive duration");
        Log::SetSilenced(true);
        FSteppedMatchSettings Match;
        Match.Players = Players;
        Match.FirstPlayer = FirstPlayer;
        Match.Seed = static_cast<uint32_t>(Traffic.Seed);
        Match.bSpread = bSpread;
        Match.Ticks = static_cast<int32_t>(std::ceil(Seconds / BenchMatchDefaultTickSeconds));
        // The players join over the first quarter of the match, at most 5 s.
        Match.JoinTicks = static_cast<int32_t>(std::ceil(std::min(Seconds / 4, 5.0) / BenchMatchDefaultTickSeconds));
        FPacketCorpus Corpus;
        Corpus.ServerToClient = SteppedMatch::Collect(Match);
        // Made beside as many server packets, so that their headers acknowledge
        // the server's as a client's do.
        Traffic.ServerPackets = Traffic.ClientPackets;
        Corpus.ClientToServer = SyntheticPackets::Generate(Traffic).ClientToServer;
        PacketCapture::Write(std::string(Positional[0]), Corpus);
        std::printf("%d players, %d ticks: %zu server packets (%zu bytes) sampled, %zu synthetic client packets "
                    "(%zu bytes)\n",
                    Players, Match.Ticks, Corpus.ServerToClient.size(), Corpus.TotalBytes(true),
                    Corpus.ClientToServer.size(), Corpus.TotalBytes(false));
        return 0;
    }
    if (Args[0] == "train" && Positional.size() >= 2)
    {
        FPacketCorpus Corpus;
        for (size_t Input = 0; Input + 1 < Positional.size(); ++Input)
        {
            FPacketCorpus Part = PacketCapture::Read(std::string(Positional[Input]));
            for (auto& Packet : Part.ServerToClient) Corpus.ServerToClient.push_back(std::move(Packet));
            for (auto& Packet : Part.ClientToServer) Corpus.ClientToServer.push_back(std::move(Packet));
        }
        const std::string Folder(Positional.back());
        for (const bool bServer : {true, false})
        {
            if (Only == (bServer ? "client" : "server")) continue;
            const auto& Packets = bServer ? Corpus.ServerToClient : Corpus.ClientToServer;
            const std::string Name = bServer ? ZenthDataFiles::ServerDictionaryName : ZenthDataFiles::ClientDictionaryName;
            if (Packets.empty())
                throw std::invalid_argument(std::string("the captures hold no ") + (bServer ? "server" : "client") +
                                            " packets to train " + Name + " on");
            const FZenthTrainedModel Model = ZenthTrainer::Train(Packets, Training);
            ZenthTrainer::WriteFiles(Model, Folder, Name);
            std::printf("%s: %zu packets, dictionary %zu bytes, hash-table bits %d\n", Name.c_str(), Packets.size(),
                        Model.Dictionary.size(), Model.HashTableBits);
        }
        return 0;
    }
    if (Args[0] == "evaluate" && Positional.size() == 2)
    {
        const FPacketCorpus Corpus = PacketCapture::Read(std::string(Positional[0]));
        const std::string Folder(Positional[1]);
        for (const bool bServer : {true, false})
        {
            const auto& Packets = bServer ? Corpus.ServerToClient : Corpus.ClientToServer;
            const std::string Name = bServer ? ZenthDataFiles::ServerDictionaryName : ZenthDataFiles::ClientDictionaryName;
            const auto Model = ZenthDataFiles::LoadManagedModel(Folder, Name);
            const ZenthNetwork1Encoder Encoder(*Model);
            const ZenthNetwork1Decoder Decoder(*Model);
            size_t Raw = 0, Sent = 0, Compressed = 0, Failures = 0;
            std::vector<uint8_t> Block, Back;
            for (const auto& Packet : Packets)
            {
                const int N = static_cast<int>(Packet.size());
                Block.assign(Packet.size() + 5, 0);
                Back.assign(Packet.size(), 0);
                const int Length = Encoder.Encode(Packet.data(), N, Block.data(), N);
                Raw += Packet.size();
                Sent += Length > 0 ? static_cast<size_t>(Length) : Packet.size();
                if (Length <= 0) continue;
                ++Compressed;
                if (Decoder.DecodeBlock(Block.data(), Length + 5, Length, Back.data(), N) != Length || Back != Packet)
                    ++Failures;
            }
            std::printf("%s: %zu packets, %zu compressed, %zu -> %zu bytes (ratio %.4f), %zu round-trip failures\n",
                        Name.c_str(), Packets.size(), Compressed, Raw, Sent, Raw ? double(Sent) / double(Raw) : 0.0,
                        Failures);
            if (Failures) return 1;
        }
        return 0;
    }
    return Usage();
}
} // namespace

int main(int Argc, char** Argv)
{
    try
    {
        return Run(std::vector<std::string_view>(Argv + 1, Argv + Argc));
    }
    catch (const std::exception& Error)
    {
        std::fprintf(stderr, "zenth-train: %s\n", Error.what());
        return 1;
    }
}

#pragma once

#include "ZenthCompactState.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vorel
{

// The defaults are what content/Zenth is trained with.
struct FZenthTrainingSettings
{
    size_t DictionaryBytes = 112 * 1024;
    // Of those, the bytes that give frequent three-byte contexts the packets'
    // segments left out a predicted byte of their own (BuildContextKeys).
    size_t ContextKeyBytes = 56 * 1024;
    int HashTableBits = 0;   // 0: twice the dictionary's positions, rounded up to a power of two
    int SegmentBytes = 48;   // dictionary pieces are chosen this long
    int DmerBytes = 6;       // a piece scores by the packet substrings of this length it contains
    int MinKeyCount = 16;    // a context key must occur this often in the packets
    int Passes = 3;          // planning passes that recount the statistics

    bool operator==(const FZenthTrainingSettings&) const = default;
};

struct FZenthTrainedModel
{
    std::vector<uint8_t> Dictionary;
    int HashTableBits = 0;
    FZenthFrequencyTables Frequencies;
};

// Trains a Zenth network-1 model on packets of one direction: picks a
// dictionary text from them, then counts which symbols the encoder's own
// planner codes against that dictionary, context by context, and normalises
// the counts to 12-bit frequencies. Deterministic for the same packets.
class ZenthTrainer
{
public:
    static constexpr uint32_t DictionaryVersion = 1;

    static FZenthTrainedModel Train(const std::vector<std::vector<uint8_t>>& Packets,
                                    const FZenthTrainingSettings& Settings);

    static std::vector<uint8_t> BuildDictionary(const std::vector<std::vector<uint8_t>>& Packets,
                                                const FZenthTrainingSettings& Settings);

    // Text that enters into the table, beyond what Dictionary holds, the
    // frequent three-byte contexts of the packets with a predicted byte each:
    // the byte that, with the context's last byte, picks the match context
    // the position is then coded in. The keys are grouped into those contexts
    // by what follows them, and entered only where their context codes them
    // better than the literal model would; chained so that one byte enters
    // one key where it can. At most Budget bytes.
    static std::vector<uint8_t> BuildContextKeys(const std::vector<std::vector<uint8_t>>& Packets,
                                                 std::span<const uint8_t> Dictionary, size_t Budget,
                                                 int MinKeyCount);

    // Frequencies summing to 4096 from Weights, each at least its Minimum
    // (Minimum sums below 4096). Largest remainders take the rounding, ties to
    // the lower symbol.
    static std::vector<uint16_t> Normalise(const std::vector<double>& Weights, const std::vector<uint16_t>& Minimum);

    // NAME.raw.udic (dictionary text and compacted state, both raw) and
    // NAME.state.br (the full state, Brotli-compressed) in Folder.
    static void WriteFiles(const FZenthTrainedModel& Model, const std::filesystem::path& Folder,
                           const std::string& Name);
};

} // namespace vorel

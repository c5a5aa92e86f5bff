#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorel
{

// The trained frequencies of a Zenth network-1 state, symbol by symbol, and
// the compacted form in which the native stand-in carries them in the state
// section of a .raw.udic file.
//
// Compacted form, version 1 (all integers little-endian):
//   u32 magic 0x5453435A ("ZCST"), u32 version (1), u32 total length in bytes,
//   u32 FNV-1a 32 of every byte after this header;
//   the default match context and the default literal context, each as its
//   frequencies in LEB128 (289 resp. 264 values);
//   then 4096 match contexts and 256 literal contexts, each one tag byte:
//   0 = the default of its kind, 1 = the same as the context before it,
//   2 = its own frequencies follow in LEB128.
// A context's cumulative frequencies and start-symbol hints are rebuilt from
// its frequencies, so a compacted state and the 3,060,736-byte state made by
// WriteState from the same tables are the same model.
struct FZenthFrequencyTables
{
    std::vector<uint16_t> Match;   // 4096 x 289
    std::vector<uint16_t> Literal; // 256 x 264

    FZenthFrequencyTables();
    std::span<uint16_t> MatchContext(size_t Context) { return {Match.data() + Context * 289, 289}; }
    std::span<uint16_t> LiteralContext(size_t Context) { return {Literal.data() + Context * 264, 264}; }
    std::span<const uint16_t> MatchContext(size_t Context) const { return {Match.data() + Context * 289, 289}; }
    std::span<const uint16_t> LiteralContext(size_t Context) const { return {Literal.data() + Context * 264, 264}; }

    bool operator==(const FZenthFrequencyTables&) const = default;
};

class ZenthCompactState
{
public:
    static constexpr uint32_t Magic = 0x5453435Au;
    static constexpr uint32_t Version = 1;
    static constexpr size_t HeaderBytes = 16;

    // True when every context's frequencies sum to 4096.
    static bool IsNormalised(const FZenthFrequencyTables& Tables);

    // Writes the full state (cumulative frequencies, hints, zeroed reserve)
    // into State, which holds ZenthNetwork1::StateSize bytes.
    static void WriteState(const FZenthFrequencyTables& Tables, uint8_t* State);
    static std::vector<uint8_t> MakeState(const FZenthFrequencyTables& Tables);

    // Reads the frequencies back out of a full state.
    static FZenthFrequencyTables ReadState(std::span<const uint8_t> State);

    static std::vector<uint8_t> Compact(const FZenthFrequencyTables& Tables);

    // Rebuilds a full state from a compacted one. False (and State untouched)
    // for a wrong magic or version, a checksum mismatch or frequencies that do
    // not sum to 4096. The compacted form carries its own length, since the
    // library entry point is handed no length.
    static bool Uncompact(const uint8_t* Compacted, uint32_t ExpectedVersion, uint8_t* State);
};

} // namespace vorel

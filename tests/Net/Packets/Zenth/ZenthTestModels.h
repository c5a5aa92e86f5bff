#pragma once

#include "Net/Packets/Zenth/ZenthNetwork1Model.h"
#include "PacketCapture.h"
#include "ZenthCompactState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::ZenthTest
{

// Frequencies from per-symbol weights (normalised to 4096; a weight of 0 gives
// frequency 0, so a test can make a symbol uncodable).
using FWeight = std::function<double(uint32_t Context, uint32_t Symbol)>;
FZenthFrequencyTables MakeFrequencies(const FWeight& Literal, const FWeight& Match);

// Every byte equally likely in both models, copies of every length too.
FZenthFrequencyTables FlatFrequencies();

std::unique_ptr<ZenthNetwork1Model> MakeModel(const FZenthFrequencyTables& Frequencies,
                                              std::vector<uint8_t> Dictionary, int HashTableBits);

std::vector<uint8_t> Bytes(std::string_view Text);
std::vector<uint8_t> FromHex(std::string_view Hex);
std::string ToHex(const uint8_t* Data, size_t Length);

// Content/Zenth beside the test binary (the build folder).
std::string ContentFolder();

// What the shipped server model is for and never saw: the server packets
// sampled in a benchmark match that training left out, with synthetic client
// packets of a seed training left out too (tools/zenth-train/retrain.sh
// writes it with the models; the build copies it beside the test binary).
const FPacketCorpus& HeldOutMatch();

} // namespace vorel::ZenthTest

// Untrusted surface: the Zenth block decoder, which reads the compressed
// payload of every client packet with the Zenth flag set (through the native
// stand-in, which passes the bare block, or the built-in decoder behind the
// handler, which passes a scratch padded by five bytes), with the client
// direction's model as the build ships it.
//
// Input: one control byte, two bytes of decompressed size, then the block.
//   bit 0 of the control byte: 0 the bare block is readable, 1 the block
//   and five zero bytes after it. The size is taken modulo the handler's
//   1024-byte packet limit, plus one, as the handler's size field gives it.
// Every buffer is allocated at its exact size, so any read or write outside
// it is a sanitizer report. A block the decoder accepts whole decodes to a
// packet that, compressed again by the encoder, decodes to the same bytes.

#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Model.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace vorel::fuzz
{
namespace
{

// The handler's packet limit and the decoder's read-ahead.
constexpr int ZenthFuzzMaxPacketBytes = 1024;
constexpr int ZenthFuzzPadding = 5;

std::unique_ptr<ZenthNetwork1Model> GDecoderModel;

[[noreturn]] void ZenthFuzzFail(const char* What, int Value)
{
    std::fprintf(stderr, "ZenthDecoderFuzz: %s (%d)\n", What, Value);
    std::abort();
}

} // namespace
} // namespace vorel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace vorel;
    fuzz::GDecoderModel =
        ZenthDataFiles::LoadManagedModel(ZenthDataFiles::DefaultFolder(), ZenthDataFiles::ClientDictionaryName);
    if (!fuzz::GDecoderModel) fuzz::ZenthFuzzFail("no client model under Content/Zenth beside the target", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace vorel;
    using namespace vorel::fuzz;
    if (Size < 3 || Size > static_cast<size_t>(ZenthFuzzMaxPacketBytes) + 3) return 0;
    const bool bPadded = (Data[0] & 1) != 0;
    const int OutputLength = (Data[1] | Data[2] << 8) % ZenthFuzzMaxPacketBytes + 1;
    const int CompressedLength = static_cast<int>(Size - 3);
    const int BufferLength = CompressedLength + (bPadded ? ZenthFuzzPadding : 0);

    std::unique_ptr<uint8_t[]> Block(new uint8_t[static_cast<size_t>(std::max(BufferLength, 1))]());
    std::memcpy(Block.get(), Data + 3, static_cast<size_t>(CompressedLength));
    std::unique_ptr<uint8_t[]> Output(new uint8_t[static_cast<size_t>(OutputLength)]);
    const ZenthNetwork1Decoder Decoder(*GDecoderModel);
    const int Consumed = Decoder.DecodeBlock(Block.get(), BufferLength, CompressedLength, Output.get(), OutputLength);
    if (Consumed < -1 || Consumed > CompressedLength + ZenthFuzzPadding)
        ZenthFuzzFail("the decoder reports more bytes than it was given", Consumed);
    if (Consumed != CompressedLength || CompressedLength == 0) return 0;

    // What was accepted is a packet; the encoder's form of it must come back intact.
    const ZenthNetwork1Encoder Encoder(*GDecoderModel);
    std::vector<uint8_t> Again(static_cast<size_t>(OutputLength) + ZenthFuzzPadding, 0);
    const int AgainLength = Encoder.Encode(Output.get(), OutputLength, Again.data(), OutputLength);
    if (AgainLength <= 0) return 0;
    // Exactly the handler's scratch: the block and five zero bytes.
    std::fill(Again.begin() + AgainLength, Again.end(), 0);
    std::unique_ptr<uint8_t[]> Twice(new uint8_t[static_cast<size_t>(OutputLength)]);
    if (Decoder.DecodeBlock(Again.data(), AgainLength + ZenthFuzzPadding, AgainLength, Twice.get(), OutputLength) !=
        AgainLength)
        ZenthFuzzFail("the encoder's block does not decode", AgainLength);
    if (std::memcmp(Twice.get(), Output.get(), static_cast<size_t>(OutputLength)) != 0)
        ZenthFuzzFail("the encoder's block decodes to other bytes", AgainLength);
    return 0;
}

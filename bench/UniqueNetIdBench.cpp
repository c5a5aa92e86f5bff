#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/String.h"
#include "Net/UniqueNetIdRepl.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
using namespace vorel;

// A login's unique id as every client writes it: the type name as text (the
// type hash 31), then the contents, raw when they are lower-case hexadecimal.
std::vector<uint8_t> ClientIdBytes(bool bHexContents)
{
    FBitWriter Writer(1024, true, false);
    const uint8_t Flags = static_cast<uint8_t>(0xF8 | (bHexContents ? 1 : 0));
    Writer.Serialize(&Flags, 1);
    FString::Serialize(Writer, "QUAR");
    if (bHexContents)
    {
        const uint8_t Length = 16;
        Writer.Serialize(&Length, 1);
        for (uint8_t Byte = 0; Byte < Length; ++Byte) Writer.Serialize(&Byte, 1);
    }
    else
    {
        FString::Serialize(Writer, "Account-0123456789");
    }
    const std::span<const uint8_t> Bytes = Writer.GetWrittenBytes();
    return std::vector<uint8_t>(Bytes.begin(), Bytes.end());
}

// Reading the unique id of an NMT_Login, the part of a login that reads the
// client's type name.
void BM_UniqueNetIdReadClientId(benchmark::State& State)
{
    std::vector<uint8_t> Bytes = ClientIdBytes(State.range(0) != 0);
    const auto Bits = static_cast<int64_t>(Bytes.size()) * 8;
    (void)FName("QUAR"); // a type the process knows, as the server's own players' ids make it
    for (auto _ : State)
    {
        FBitReader Reader(std::span<uint8_t>(Bytes), Bits);
        FUniqueNetIdRepl Id;
        const bool bRead = Id.NetSerializeLoad(Reader);
        benchmark::DoNotOptimize(bRead);
        benchmark::DoNotOptimize(Id);
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_UniqueNetIdReadClientId)->Arg(1)->Arg(0);

} // namespace

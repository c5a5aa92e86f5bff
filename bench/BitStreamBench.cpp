#include "Core/BitReader.h"
#include "Core/BitUtil.h"
#include "Core/BitWriter.h"
#include "Core/RepMovement.h"
#include "Core/String.h"

#include <benchmark/benchmark.h>

#include <random>
#include <span>
#include <vector>

namespace
{

using namespace vorel;

std::vector<uint32_t> RandomValues(size_t Count, uint32_t Below)
{
    std::mt19937 Random(7);
    std::vector<uint32_t> Values(Count);
    for (auto& Value : Values) Value = Below ? uint32_t(Random() % Below) : uint32_t(Random() >> (Random() % 32));
    return Values;
}

constexpr size_t ValueCount = 1024;

// A reader over its own copy of what Writer wrote, placed after the one lead
// bit every value bench writes first (an odd offset, as inside a bunch).
FBitReader ReaderAfterLeadBit(const FBitWriter& Writer)
{
    const auto Bytes = Writer.GetWrittenBytes();
    FBitReader Reader(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), Writer.GetNumBits());
    Reader.Pos = 1;
    return Reader;
}

// One packed integer per iteration into a growing pooled writer that is
// reset every 1024 values.
void BM_WriteIntPacked(benchmark::State& State)
{
    const auto Values = RandomValues(ValueCount, 0);
    FBitWriter Writer(0, true, true);
    Writer.WriteBit(true); // odd offset, as inside a bunch
    size_t I = 0;
    for (auto _ : State)
    {
        Writer.WriteIntPacked(Values[I]);
        if (++I == ValueCount)
        {
            I = 0;
            Writer.Reset();
            Writer.WriteBit(true);
        }
    }
    benchmark::DoNotOptimize(Writer.GetData());
    State.SetItemsProcessed(int64_t(State.iterations()));
}
BENCHMARK(BM_WriteIntPacked);

void BM_ReadIntPacked(benchmark::State& State)
{
    const auto Values = RandomValues(ValueCount, 0);
    FBitWriter Writer(0, true);
    Writer.WriteBit(true);
    for (const uint32_t Value : Values) Writer.WriteIntPacked(Value);
    FBitReader Reader = ReaderAfterLeadBit(Writer);
    size_t I = 0;
    uint32_t Sum = 0;
    for (auto _ : State)
    {
        uint32_t Value;
        Reader.SerializeIntPacked(Value);
        Sum += Value;
        if (++I == ValueCount)
        {
            I = 0;
            Reader.Pos = 1;
        }
    }
    benchmark::DoNotOptimize(Sum);
    State.SetItemsProcessed(int64_t(State.iterations()));
}
BENCHMARK(BM_ReadIntPacked);

// Bounded integers at the maxima the wire uses (a channel index, a bunch
// size, a property handle count, an enum).
void BM_WriteSerializeInt(benchmark::State& State)
{
    const uint32_t Max = uint32_t(State.range(0));
    const auto Values = RandomValues(ValueCount, Max);
    FBitWriter Writer(0, true, true);
    Writer.WriteBit(true);
    size_t I = 0;
    for (auto _ : State)
    {
        uint32_t Value = Values[I];
        Writer.SerializeInt(Value, Max);
        if (++I == ValueCount)
        {
            I = 0;
            Writer.Reset();
            Writer.WriteBit(true);
        }
    }
    benchmark::DoNotOptimize(Writer.GetData());
    State.SetItemsProcessed(int64_t(State.iterations()));
}
BENCHMARK(BM_WriteSerializeInt)->Arg(3)->Arg(12)->Arg(1024)->Arg(32767);

void BM_ReadSerializeInt(benchmark::State& State)
{
    const uint32_t Max = uint32_t(State.range(0));
    const auto Values = RandomValues(ValueCount, Max);
    FBitWriter Writer(0, true);
    Writer.WriteBit(true);
    for (uint32_t Value : Values) Writer.SerializeInt(Value, Max);
    FBitReader Reader = ReaderAfterLeadBit(Writer);
    size_t I = 0;
    uint32_t Sum = 0;
    for (auto _ : State)
    {
        Sum += Reader.ReadInt(Max);
        if (++I == ValueCount)
        {
            I = 0;
            Reader.Pos = 1;
        }
    }
    benchmark::DoNotOptimize(Sum);
    State.SetItemsProcessed(int64_t(State.iterations()));
}
BENCHMARK(BM_ReadSerializeInt)->Arg(3)->Arg(12)->Arg(1024)->Arg(32767);

// A bit-range copy between odd offsets (3 -> 5), the shape of a bunch
// appended to a packet after its header bits.
void BM_AppBitsCpyOddOffsets(benchmark::State& State)
{
    const int64_t Bits = State.range(0);
    std::vector<uint8_t> Src(size_t(Bits / 8 + 2), 0xA5);
    std::vector<uint8_t> Dest(size_t(Bits / 8 + 2), 0);
    for (auto _ : State)
    {
        FBitUtil::AppBitsCpy(Dest.data(), 5, Src.data(), 3, Bits);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * Bits / 8);
}
BENCHMARK(BM_AppBitsCpyOddOffsets)->Arg(7)->Arg(33)->Arg(257)->Arg(8000)->Arg(64000);

// The same through the writer: a pooled writer per iteration (as per bunch)
// taking a payload at an odd offset, then disposed.
void BM_PooledWriterPerBunch(benchmark::State& State)
{
    const int64_t Bits = State.range(0);
    std::vector<uint8_t> Payload(size_t((Bits + 7) / 8), 0x3C);
    for (auto _ : State)
    {
        FBitWriter Writer(8, true, true);
        Writer.WriteBit(true);
        Writer.WriteBit(false);
        Writer.WriteBit(true);
        Writer.SerializeBits(static_cast<const void*>(Payload.data()), Bits);
        benchmark::DoNotOptimize(Writer.GetData());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * Bits / 8);
}
BENCHMARK(BM_PooledWriterPerBunch)->Arg(40)->Arg(800)->Arg(8000);

// Appending at an odd offset into a writer reused per iteration, as a
// payload goes into its bunch and a bunch into its packet.
void BM_SerializeBitsOddOffset(benchmark::State& State)
{
    const int64_t Bits = State.range(0);
    std::vector<uint8_t> Payload(size_t((Bits + 7) / 8), 0x3C);
    FBitWriter Writer(Bits + 16, false);
    for (auto _ : State)
    {
        Writer.Reset();
        Writer.WriteIntWrapped(5, 8);
        Writer.SerializeBits(static_cast<const void*>(Payload.data()), Bits);
        benchmark::DoNotOptimize(Writer.GetData());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * Bits / 8);
}
BENCHMARK(BM_SerializeBitsOddOffset)->Arg(100)->Arg(300)->Arg(1000)->Arg(4000);

void BM_ReadBitsOddOffset(benchmark::State& State)
{
    const int64_t Bits = State.range(0);
    std::vector<uint8_t> Src(size_t(Bits / 8 + 2), 0x5A);
    std::vector<uint8_t> Out(size_t(Bits / 8 + 2));
    FBitReader Reader(Src, int64_t(Src.size()) * 8);
    for (auto _ : State)
    {
        Reader.Pos = 3;
        Reader.SerializeBits(Out.data(), Bits);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * Bits / 8);
}
BENCHMARK(BM_ReadBitsOddOffset)->Arg(33)->Arg(8000);

void BM_RepMovementWrite(benchmark::State& State)
{
    FRepMovement Movement;
    Movement.Location = {32256.25f, -25600.5f, 1536.0f};
    Movement.Rotation = {10.0f, 200.0f, 0.0f};
    Movement.LinearVelocity = {600.0f, -20.0f, 3.0f};
    FBitWriter Writer(0, true, true);
    for (auto _ : State)
    {
        Writer.Reset();
        Movement.NetSerializeWrite(Writer);
        benchmark::DoNotOptimize(Writer.GetData());
    }
    State.SetItemsProcessed(int64_t(State.iterations()));
}
BENCHMARK(BM_RepMovementWrite);

// The received bytes are copied into a buffer kept across iterations, so
// the figure is the string's own cost, not a heap block per packet.
void BM_StringRoundTrip(benchmark::State& State)
{
    FBitWriter Writer(0, true, true);
    std::vector<uint8_t> Received;
    FBitReader Reader;
    for (auto _ : State)
    {
        Writer.Reset();
        Writer.WriteBit(true);
        FString::Serialize(Writer, "PlayerController_7");
        const auto Bytes = Writer.GetWrittenBytes();
        Received.assign(Bytes.begin(), Bytes.end());
        Reader.SetData(std::span(Received), Writer.GetNumBits());
        Reader.Pos = 1;
        benchmark::DoNotOptimize(FString::Deserialize(Reader));
    }
}
BENCHMARK(BM_StringRoundTrip);

} // namespace

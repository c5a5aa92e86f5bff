#include "Core/SubtractiveRandom.h"

#include <limits>

namespace vorel
{

namespace
{
// Large seeds drive the table below zero, where a difference can leave the
// 32-bit range; the sequence is defined with two's-complement wrapping.
int32_t SubtractiveWrappingSub(int32_t A, int32_t B)
{
    return static_cast<int32_t>(static_cast<uint32_t>(A) - static_cast<uint32_t>(B));
}
} // namespace

FSubtractiveRandom::FSubtractiveRandom(int32_t Seed)
{
    const int32_t Magnitude = Seed == std::numeric_limits<int32_t>::min() ? MBig : (Seed < 0 ? -Seed : Seed);
    int32_t Mj = 161803398 - Magnitude;
    Table[55] = Mj;
    int32_t Mk = 1;
    int32_t K = 0;
    for (int32_t I = 1; I < 55; ++I)
    {
        K += 21;
        if (K >= 55) K -= 55;
        Table[K] = Mk;
        Mk = SubtractiveWrappingSub(Mj, Mk);
        if (Mk < 0) Mk += MBig;
        Mj = Table[K];
    }
    for (int32_t Round = 0; Round < 4; ++Round)
        for (int32_t I = 1; I < 56; ++I)
        {
            int32_t N = I + 30;
            if (N >= 55) N -= 55;
            Table[I] = SubtractiveWrappingSub(Table[I], Table[1 + N]);
            if (Table[I] < 0) Table[I] += MBig;
        }
}

int32_t FSubtractiveRandom::Next()
{
    if (++Cursor >= 56) Cursor = 1;
    if (++Lagged >= 56) Lagged = 1;
    int32_t Value = SubtractiveWrappingSub(Table[Cursor], Table[Lagged]);
    if (Value == MBig) --Value;
    if (Value < 0) Value += MBig;
    Table[Cursor] = Value;
    return Value;
}

double FSubtractiveRandom::NextDouble() { return static_cast<double>(Next()) / static_cast<double>(MBig); }

int32_t FSubtractiveRandom::NextInt(int32_t MaxExclusive)
{
    if (MaxExclusive <= 0) return 0;
    return static_cast<int32_t>(NextDouble() * static_cast<double>(MaxExclusive));
}

} // namespace vorel

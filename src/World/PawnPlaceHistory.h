#pragma once

#include "Core/Vector.h"

#include <array>
#include <cstdint>

namespace vorel
{

// Where the server had a pawn lately: the places of its accepted moves with
// their world times, at least SampleSpacing apart (a closer move replaces the
// newest sample), in a ring of Capacity. A hit report is judged against the
// path between them, since the shooter saw the victim where the server had it
// a round trip ago.
class FPawnPlaceHistory
{
public:
    static constexpr size_t Capacity = 32;
    // With the ring full, the oldest sample is at least this much older than
    // the newest: 32 samples of 40 ms keep more than a second.
    static constexpr float SampleSpacing = 0.04f;

    struct FSample
    {
        FVector Place;
        float Time = 0.0f;
    };

    void Record(const FVector& Place, float Time)
    {
        if (Count >= 2)
        {
            // The newest sample moves on while the one before it still marks
            // where the pawn was less than SampleSpacing ago.
            const FSample& Before = Samples[(Head + Capacity - 2) % Capacity];
            if (Time >= Before.Time && Time - Before.Time < SampleSpacing)
            {
                Samples[(Head + Capacity - 1) % Capacity] = FSample{Place, Time};
                return;
            }
        }
        Samples[Head] = FSample{Place, Time};
        Head = (Head + 1) % Capacity;
        if (Count < Capacity) ++Count;
    }

    void Clear() { Head = Count = 0; }

    // The samples from the newest back, while Visit returns true.
    template <typename FVisit>
    void NewestFirst(FVisit&& Visit) const
    {
        for (size_t Index = 0; Index < Count; ++Index)
            if (!Visit(Samples[(Head + Capacity - 1 - Index) % Capacity])) return;
    }

    size_t Num() const { return Count; }

private:
    std::array<FSample, Capacity> Samples{};
    size_t Head = 0;
    size_t Count = 0;
};

} // namespace vorel

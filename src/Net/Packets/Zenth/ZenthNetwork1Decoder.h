#pragma once

#include "Net/Packets/Zenth/ZenthNetwork1Model.h"

#include <cstdint>
#include <string>

namespace vorel
{

// Decodes Zenth network-1 blocks (what the native coder and
// ZenthNetwork1Encoder write). Read-only: one decoder serves every thread.
class ZenthNetwork1Decoder
{
public:
    // The range decoder of one block: a value on the caller's stack.
    struct RangeDecoder
    {
        const uint8_t* Data = nullptr;
        int Size = 0;  // readable bytes; bytes at or beyond Size read as 0
        int Limit = 0; // compressed length + 5: the encoder's flush may leave up to 4 bytes out
        int Pos = 0;
        uint32_t Code = 0;
        uint32_t Range = 0;

        void Start(const uint8_t* InData, int InSize, int InLimit);
        // Refills Range to at least 2^24; false once Pos reaches Limit.
        [[gnu::always_inline]] bool Normalize()
        {
            while (Range < (1u << 24))
            {
                if (Pos >= Limit) return false;
                Code = Code << 8 | ByteAt(Pos);
                ++Pos;
                Range <<= 8;
            }
            return true;
        }
        // Finds the symbol whose interval holds F, from Start upwards, and
        // narrows the range to it. Returns -1 when Start is not a symbol.
        [[gnu::always_inline]] int Take(const uint8_t* Cum, uint32_t SymbolCount, uint32_t Start, uint32_t F,
                                        uint32_t R)
        {
            // A hint past the last symbol can only come from a damaged state;
            // treat it as a failed call rather than read past the context.
            if (Start >= SymbolCount) return -1;
            uint32_t S = Start;
            while (S + 1 < SymbolCount && ZenthNetwork1::LoadU16(Cum + 2 * (S + 1)) <= F) ++S;
            const uint32_t Lo = ZenthNetwork1::LoadU16(Cum + 2 * S);
            const uint32_t Hi = S + 1 < SymbolCount ? ZenthNetwork1::LoadU16(Cum + 2 * (S + 1))
                                                    : ZenthNetwork1::ProbabilityTotal;
            Code -= R * Lo;
            Range = R * (Hi - Lo);
            return static_cast<int>(S);
        }
        // Decodes one symbol of a context (after Normalize); -1 on a bad hint.
        [[gnu::always_inline]] int DecodeMatchSymbol(const uint8_t* Context)
        {
            const uint32_t R = Range >> ZenthNetwork1::ProbabilityBits;
            const uint32_t F = (Code / R) & (ZenthNetwork1::ProbabilityTotal - 1);
            const uint32_t Start = ZenthNetwork1::LoadU16(Context + ZenthNetwork1::MatchHintOffset + 2 * (F >> 6));
            return Take(Context, ZenthNetwork1::MatchSymbolCount, Start, F, R);
        }
        [[gnu::always_inline]] int DecodeLiteralSymbol(const uint8_t* Context)
        {
            const uint32_t R = Range >> ZenthNetwork1::ProbabilityBits;
            const uint32_t F = (Code / R) & (ZenthNetwork1::ProbabilityTotal - 1);
            const uint32_t Start = Context[ZenthNetwork1::LiteralHintOffset + (F >> 6)];
            return Take(Context, ZenthNetwork1::LiteralSymbolCount, Start, F, R);
        }
        // Reads N extra bits (after Normalize).
        uint32_t DecodeExtraBits(int N)
        {
            const uint32_t R = Range >> N;
            const uint32_t V = Code / R;
            Code -= V * R;
            Range = R;
            return V;
        }
        // The bytes read, less those the encoder's flush left out.
        int ConsumedBytes() const { return Pos - FlushTail(Range); }
        static int FlushTail(uint32_t Range)
        {
            return Range > 0x2000000u ? 3 : Range > 0x20000u ? 2 : Range > 0x200u ? 1 : 0;
        }

        uint8_t ByteAt(int Index) const { return Index < Size ? Data[Index] : 0; }

        bool operator==(const RangeDecoder&) const = default;
        std::string ToString() const;
    };

    // Failure results of DecodeBlock.
    static constexpr int OutOfInput = 0;   // also a copy that overruns output or dictionary
    static constexpr int InvalidSymbol = -1; // a literal symbol above 255, a bad stored block

    explicit ZenthNetwork1Decoder(const ZenthNetwork1Model& Model) : Model(Model) {}

    // Decodes OutputLength bytes into Output from Compressed, of which
    // BufferLength bytes are readable and CompressedLength are the block.
    // Returns the compressed bytes consumed (the caller accepts the block only
    // when that equals CompressedLength), or 0 / -1 on failure.
    int DecodeBlock(const uint8_t* Compressed, int BufferLength, int CompressedLength, uint8_t* Output,
                    int OutputLength) const
    {
        return DecodeBlock(Model.GetTables(), Compressed, BufferLength, CompressedLength, Output, OutputLength);
    }
    static int DecodeBlock(const FZenthNetwork1Tables& Tables, const uint8_t* Compressed, int BufferLength,
                           int CompressedLength, uint8_t* Output, int OutputLength);

    const ZenthNetwork1Model& GetModel() const { return Model; }

private:
    const ZenthNetwork1Model& Model;
};

} // namespace vorel

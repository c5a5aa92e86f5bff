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
        bool Normalize()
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
        int Take(const uint8_t* Cum, uint32_t SymbolCount, uint32_t Start, uint32_t F, uint32_t R);
        // Decodes one symbol of a context (after Normalize); -1 on a bad hint.
        int DecodeMatchSymbol(const uint8_t* Context);
        int DecodeLiteralSymbol(const uint8_t* Context);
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

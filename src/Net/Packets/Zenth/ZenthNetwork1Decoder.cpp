#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace vorel
{

using namespace ZenthNetwork1;

void ZenthNetwork1Decoder::RangeDecoder::Start(const uint8_t* InData, int InSize, int InLimit)
{
    Data = InData;
    Size = InSize;
    Limit = InLimit;
    Code = uint32_t{ByteAt(0)} << 24 | uint32_t{ByteAt(1)} << 16 | uint32_t{ByteAt(2)} << 8 | ByteAt(3);
    Range = 0xFFFFFFFFu;
    Pos = 4;
}

std::string ZenthNetwork1Decoder::RangeDecoder::ToString() const
{
    return fmt::format("RangeDecoder {{ Size = {}, Limit = {}, Pos = {}, Code = 0x{:08X}, Range = 0x{:08X} }}", Size,
                       Limit, Pos, Code, Range);
}

int ZenthNetwork1Decoder::DecodeBlock(const FZenthNetwork1Tables& Tables, const uint8_t* Compressed,
                                      int BufferLength, int CompressedLength, uint8_t* Output, int OutputLength)
{
    if (BufferLength < 0 || CompressedLength < 0 || OutputLength < 0) return InvalidSymbol;

    // Stored block: the encoder only codes packets of 7 bytes or more, and only
    // when that made them shorter.
    if (OutputLength < 7 || CompressedLength >= OutputLength)
    {
        if (CompressedLength != OutputLength || BufferLength < CompressedLength) return InvalidSymbol;
        if (OutputLength > 0) std::memcpy(Output, Compressed, static_cast<size_t>(OutputLength));
        return OutputLength;
    }

    RangeDecoder Decoder;
    Decoder.Start(Compressed, BufferLength, CompressedLength + 5);

    // The first three bytes have no key yet: literal model.
    uint32_t Prev = 0;
    for (int I = 0; I < 3; ++I)
    {
        if (!Decoder.Normalize()) return OutOfInput;
        const int Symbol = Decoder.DecodeLiteralSymbol(Tables.LiteralContextAt(Prev));
        if (Symbol < 0 || Symbol > 255) return InvalidSymbol;
        Output[I] = static_cast<uint8_t>(Symbol);
        Prev = static_cast<uint32_t>(Symbol);
    }

    const int64_t DictionaryLength = Tables.DictionaryLength;
    const int End = OutputLength - 1; // the last byte is always a literal, coded in the tail
    int Off = 3;
    uint32_t Key = KeyAt(Output, 3);
    while (true)
    {
        if (!Decoder.Normalize()) return OutOfInput;
        uint32_t Entry;
        if (Tables.Lookup(Key, Entry))
        {
            const uint8_t* Context = Tables.MatchContextAt(MatchContext(Entry, Prev));
            // The hints are needed as soon as the division is done.
            __builtin_prefetch(Context + MatchHintOffset);
            __builtin_prefetch(Context + MatchHintOffset + 64);
            const int Symbol = Decoder.DecodeMatchSymbol(Context);
            if (Symbol < 0) return InvalidSymbol;
            if (Symbol < 256)
            {
                Output[Off++] = static_cast<uint8_t>(Symbol);
                if (Off >= End) break;
                Key = (Key | static_cast<uint32_t>(Symbol)) << 8;
                Prev = static_cast<uint32_t>(Symbol);
                continue;
            }
            int64_t Length;
            const int64_t Position = Entry & 0xFFFFFF;
            if (Symbol < static_cast<int>(FirstLongCopySymbol))
            {
                Length = Symbol - static_cast<int>(ShortCopySymbolBias);
            }
            else
            {
                if (!Decoder.Normalize()) return OutOfInput;
                const int Bucket = Symbol - static_cast<int>(FirstLongCopySymbol);
                Length = int64_t{LongCopyBase(Bucket)} + Decoder.DecodeExtraBits(Bucket + 1);
                if (Position + Length > DictionaryLength) return OutOfInput;
            }
            if (Off + Length > OutputLength) return OutOfInput;
            const int64_t Available = std::clamp<int64_t>(DictionaryLength - Position, 0, Length);
            if (Available > 0) std::memcpy(Output + Off, Tables.Dictionary + Position, static_cast<size_t>(Available));
            if (Available < Length) std::memset(Output + Off + Available, 0, static_cast<size_t>(Length - Available));
            Off += static_cast<int>(Length);
            if (Off >= End) break;
            Key = KeyAt(Output, static_cast<size_t>(Off));
            Prev = Output[Off - 1];
        }
        else
        {
            const int Symbol = Decoder.DecodeLiteralSymbol(Tables.LiteralContextAt(Prev));
            if (Symbol < 0 || Symbol > 255) return InvalidSymbol;
            Output[Off++] = static_cast<uint8_t>(Symbol);
            if (Off >= End) break;
            Key = (Key | static_cast<uint32_t>(Symbol)) << 8;
            Prev = static_cast<uint32_t>(Symbol);
        }
    }

    while (Off < OutputLength)
    {
        if (!Decoder.Normalize()) return OutOfInput;
        const int Symbol = Decoder.DecodeLiteralSymbol(Tables.LiteralContextAt(Output[Off - 1]));
        if (Symbol < 0 || Symbol > 255) return InvalidSymbol;
        Output[Off++] = static_cast<uint8_t>(Symbol);
    }
    return Decoder.ConsumedBytes();
}

} // namespace vorel

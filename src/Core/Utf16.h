#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorel
{

// Text inside the server is UTF-8; the wire counts and hashes text in UTF-16
// code units. These convert between the two without building an
// intermediate string. Malformed input (a broken UTF-8 sequence, a lone
// surrogate) becomes U+FFFD, one per maximal broken subsequence.
class FUtf16
{
public:
    // Calls Emit(char16_t) for each UTF-16 code unit of Utf8, in order.
    template <typename FEmit>
    static void ForEachUnit(std::string_view Utf8, FEmit&& Emit)
    {
        const auto* S = reinterpret_cast<const uint8_t*>(Utf8.data());
        const size_t N = Utf8.size();
        size_t I = 0;
        while (I < N)
        {
            const uint8_t B0 = S[I];
            if (B0 < 0x80)
            {
                Emit(char16_t(B0));
                ++I;
                continue;
            }
            const size_t Consumed = DecodeMultiByte(S + I, N - I, [&](char32_t CodePoint) {
                if (CodePoint >= 0x10000)
                {
                    CodePoint -= 0x10000;
                    Emit(char16_t(0xD800 + (CodePoint >> 10)));
                    Emit(char16_t(0xDC00 + (CodePoint & 0x3FF)));
                }
                else
                {
                    Emit(char16_t(CodePoint));
                }
            });
            I += Consumed;
        }
    }

    static size_t CountUnits(std::string_view Utf8);

    // Count code units stored low byte first at Bytes, as UTF-8.
    static std::string FromLittleEndianUnits(const uint8_t* Bytes, size_t Count);

    static void AppendUtf8(std::string& Out, char32_t CodePoint);

private:
    // Decodes one sequence that starts with a byte >= 0x80; returns the bytes
    // consumed and hands the code point (or U+FFFD) to Emit.
    template <typename FEmit>
    static size_t DecodeMultiByte(const uint8_t* S, size_t Available, FEmit&& Emit)
    {
        const uint8_t B0 = S[0];
        size_t Length;
        char32_t CodePoint;
        uint8_t Low = 0x80, High = 0xBF; // allowed range of the second byte
        if (B0 >= 0xC2 && B0 <= 0xDF) { Length = 2; CodePoint = B0 & 0x1F; }
        else if (B0 >= 0xE0 && B0 <= 0xEF)
        {
            Length = 3;
            CodePoint = B0 & 0x0F;
            if (B0 == 0xE0) Low = 0xA0;      // no overlong forms
            if (B0 == 0xED) High = 0x9F;     // no surrogates
        }
        else if (B0 >= 0xF0 && B0 <= 0xF4)
        {
            Length = 4;
            CodePoint = B0 & 0x07;
            if (B0 == 0xF0) Low = 0x90;
            if (B0 == 0xF4) High = 0x8F;     // nothing above U+10FFFF
        }
        else
        {
            Emit(char32_t(0xFFFD));
            return 1;
        }
        for (size_t J = 1; J < Length; ++J)
        {
            if (J >= Available || S[J] < Low || S[J] > High)
            {
                Emit(char32_t(0xFFFD));
                return J;
            }
            CodePoint = (CodePoint << 6) | (S[J] & 0x3F);
            Low = 0x80;
            High = 0xBF;
        }
        Emit(CodePoint);
        return Length;
    }
};

} // namespace vorel

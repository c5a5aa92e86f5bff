#include "Core/Utf16.h"

namespace vorel
{

size_t FUtf16::CountUnits(std::string_view Utf8)
{
    size_t Count = 0;
    ForEachUnit(Utf8, [&](char16_t) { ++Count; });
    return Count;
}

void FUtf16::AppendUtf8(std::string& Out, char32_t CodePoint)
{
    if (CodePoint < 0x80)
    {
        Out.push_back(char(CodePoint));
    }
    else if (CodePoint < 0x800)
    {
        Out.push_back(char(0xC0 | (CodePoint >> 6)));
        Out.push_back(char(0x80 | (CodePoint & 0x3F)));
    }
    else if (CodePoint < 0x10000)
    {
        Out.push_back(char(0xE0 | (CodePoint >> 12)));
        Out.push_back(char(0x80 | ((CodePoint >> 6) & 0x3F)));
        Out.push_back(char(0x80 | (CodePoint & 0x3F)));
    }
    else
    {
        Out.push_back(char(0xF0 | (CodePoint >> 18)));
        Out.push_back(char(0x80 | ((CodePoint >> 12) & 0x3F)));
        Out.push_back(char(0x80 | ((CodePoint >> 6) & 0x3F)));
        Out.push_back(char(0x80 | (CodePoint & 0x3F)));
    }
}

std::string FUtf16::FromLittleEndianUnits(const uint8_t* Bytes, size_t Count)
{
    std::string Out;
    Out.reserve(Count);
    for (size_t I = 0; I < Count; ++I)
    {
        const char16_t Unit = char16_t(Bytes[2 * I] | (Bytes[2 * I + 1] << 8));
        if (Unit >= 0xD800 && Unit <= 0xDBFF && I + 1 < Count)
        {
            const char16_t Next = char16_t(Bytes[2 * I + 2] | (Bytes[2 * I + 3] << 8));
            if (Next >= 0xDC00 && Next <= 0xDFFF)
            {
                AppendUtf8(Out, 0x10000 + ((char32_t(Unit) - 0xD800) << 10) + (char32_t(Next) - 0xDC00));
                ++I;
                continue;
            }
        }
        if (Unit >= 0xD800 && Unit <= 0xDFFF)
            AppendUtf8(Out, 0xFFFD);
        else
            AppendUtf8(Out, Unit);
    }
    return Out;
}

} // namespace vorel

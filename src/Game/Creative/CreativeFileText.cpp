#include "Game/Creative/CreativeFileText.h"

namespace vorel
{

std::vector<std::string_view> CreativeFileText::Split(std::string_view Text, char Separator)
{
    std::vector<std::string_view> Fields;
    size_t Start = 0;
    while (true)
    {
        const size_t At = Text.find(Separator, Start);
        Fields.push_back(Text.substr(Start, At == std::string_view::npos ? std::string_view::npos : At - Start));
        if (At == std::string_view::npos) return Fields;
        Start = At + 1;
    }
}

std::vector<std::string_view> CreativeFileText::Lines(std::string_view Text)
{
    if (Text.starts_with("\xEF\xBB\xBF")) Text.remove_prefix(3);
    std::vector<std::string_view> Out;
    size_t Start = 0;
    while (Start < Text.size())
    {
        size_t End = Text.find('\n', Start);
        if (End == std::string_view::npos) End = Text.size();
        std::string_view Line = Text.substr(Start, End - Start);
        Start = End + 1;
        if (Line.ends_with('\r')) Line.remove_suffix(1);
        Out.push_back(Line);
    }
    return Out;
}

locale_t CreativeFileText::Utf8Classes()
{
    static const locale_t Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return Locale;
}

std::optional<char32_t> CreativeFileText::NextCharacter(std::string_view Text, size_t& At, size_t& Length)
{
    const uint8_t Lead = uint8_t(Text[At]);
    Length = Lead < 0x80 ? 1 : (Lead >> 5) == 0x6 ? 2 : (Lead >> 4) == 0xE ? 3 : (Lead >> 3) == 0x1E ? 4 : 0;
    if (Length == 0 || At + Length > Text.size())
    {
        ++At;
        return std::nullopt;
    }
    char32_t Code = Length == 1 ? Lead : Lead & (0x7F >> Length);
    for (size_t I = 1; I < Length; ++I)
    {
        const uint8_t Next = uint8_t(Text[At + I]);
        if ((Next & 0xC0) != 0x80)
        {
            ++At;
            return std::nullopt;
        }
        Code = (Code << 6) | (Next & 0x3F);
    }
    static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (Code < Least[Length] || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
    {
        ++At;
        return std::nullopt;
    }
    At += Length;
    return Code;
}

} // namespace vorel

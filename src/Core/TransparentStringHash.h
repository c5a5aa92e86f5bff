#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vorel
{

// Lets a std::unordered_map keyed by std::string be searched with a
// std::string_view without building a string (pair it with std::equal_to<>).
struct FTransparentStringHash
{
    using is_transparent = void;
    size_t operator()(std::string_view Text) const noexcept { return std::hash<std::string_view>{}(Text); }
};

// Case-insensitive (ASCII) hash and equality for names that compare without
// regard to case; transparent like the hash above.
struct FCaseFoldHash
{
    using is_transparent = void;
    size_t operator()(std::string_view Text) const noexcept
    {
        // FNV-1a over the lower-cased bytes.
        size_t Hash = 14695981039346656037ull;
        for (const char C : Text)
        {
            Hash ^= static_cast<unsigned char>(C >= 'A' && C <= 'Z' ? C + ('a' - 'A') : C);
            Hash *= 1099511628211ull;
        }
        return Hash;
    }
};

struct FCaseFoldEqual
{
    using is_transparent = void;
    bool operator()(std::string_view A, std::string_view B) const noexcept
    {
        if (A.size() != B.size()) return false;
        for (size_t Index = 0; Index < A.size(); ++Index)
        {
            const auto Fold = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + ('a' - 'A')) : C; };
            if (Fold(A[Index]) != Fold(B[Index])) return false;
        }
        return true;
    }
};

// Whether Part occurs in Text, ASCII letters compared without regard to case.
inline bool ContainsCaseFold(std::string_view Text, std::string_view Part) noexcept
{
    if (Part.empty()) return true;
    if (Part.size() > Text.size()) return false;
    const auto Fold = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + ('a' - 'A')) : C; };
    const char First = Fold(Part[0]);
    for (size_t Start = 0; Start + Part.size() <= Text.size(); ++Start)
        if (Fold(Text[Start]) == First && FCaseFoldEqual{}(Text.substr(Start + 1, Part.size() - 1), Part.substr(1)))
            return true;
    return false;
}

} // namespace vorel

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

} // namespace vorel

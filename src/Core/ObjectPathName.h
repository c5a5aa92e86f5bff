#pragma once

#include <string_view>

namespace vorel
{

// An object path's own name: what follows its last '.', or the whole text
// when it has none ("/Game/A/B.B_C" gives "B_C").
constexpr std::string_view ObjectNameOfPath(std::string_view Path) noexcept
{
    const size_t Dot = Path.rfind('.');
    return Dot == std::string_view::npos ? Path : Path.substr(Dot + 1);
}

} // namespace vorel

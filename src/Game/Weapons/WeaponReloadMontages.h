#pragma once

#include <optional>
#include <string_view>

namespace vorel
{

// The reload montage of each weapon actor class: 60 class paths naming 40
// montages, built once from the generated rows and only read afterwards.
class ZorvWeaponReloadMontages
{
public:
    // The montage asset path for a weapon actor class path, compared without
    // regard to case; null for no path or a class without a row.
    static std::optional<std::string_view> For(std::optional<std::string_view> ClassPath);
    static size_t Count();
};

} // namespace vorel

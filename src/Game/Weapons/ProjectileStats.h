#pragma once

#include <optional>
#include <string_view>

namespace vorel
{

// The explosion damage of each consumable, by short name ignoring case.
class ZorvProjectileStats
{
public:
    struct FStats
    {
        bool Found = false;
        float PlayerDamage = 0.0f;
        float EnvironmentDamage = 0.0f;

        bool operator==(const FStats&) const = default;
    };

    // The row of the name's canonical form; not found for no or an empty name.
    static FStats For(std::optional<std::string_view> Name);
    static size_t Count();
};

} // namespace vorel

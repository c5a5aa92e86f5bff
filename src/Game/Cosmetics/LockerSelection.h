#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorel
{

// One chosen style of one cosmetic item: the item's style channel and the
// option chosen in it.
struct FLockerStyle
{
    std::string Channel;
    std::string Option;

    bool operator==(const FLockerStyle&) const = default;
};

// What a host's locker provider answers for an account: the chosen outfit,
// back item, pickaxe and glider ids (an id may carry a "type:" prefix) and the
// styles chosen for each.
struct FLockerSelection
{
    std::optional<std::string> CharacterId;
    std::optional<std::string> BackpackId;
    std::optional<std::string> PickaxeId;
    std::optional<std::string> GliderId;
    std::vector<FLockerStyle> CharacterStyles;
    std::vector<FLockerStyle> BackpackStyles;
    std::vector<FLockerStyle> PickaxeStyles;
    std::vector<FLockerStyle> GliderStyles;

    bool operator==(const FLockerSelection&) const = default;
    std::string ToString() const;
};

} // namespace vorel

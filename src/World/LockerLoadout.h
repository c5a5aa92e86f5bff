#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vorel
{

// One matched style, sent to clients as a variant channel on the pawn.
struct FLockerVariant
{
    std::string ChannelTag;
    std::string ActiveTag;
    // The cosmetic item the style belongs to; none when no table gives it.
    std::optional<std::string> ItemPath;

    bool operator==(const FLockerVariant&) const = default;
};

// An account's resolved locker: asset paths for the player state (hero and
// six part slots), the inventory (the pickaxe weapon) and the pawn.
struct FLockerLoadout
{
    std::optional<std::string> HeroTypePath;
    std::array<std::optional<std::string>, 6> Parts;
    std::optional<std::string> BackpackPartPath;
    std::optional<std::string> PickaxeWeaponPath;
    std::optional<std::string> GliderItemPath;
    std::optional<std::string> CharacterItemPath;
    std::optional<std::string> BackpackItemPath;
    std::optional<std::string> PickaxeItemPath;
    std::vector<FLockerVariant> Variants;
    std::string Summary;
};

} // namespace vorel

#pragma once

// stand-in: subsystem 19 (cosmetics and emotes)

#include "Game/Cosmetics/LockerProfile.h"

#include <array>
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
    std::vector<ZorvLockerProfile::FLockerVariant> Variants;
    std::string Summary;
};

} // namespace vorel

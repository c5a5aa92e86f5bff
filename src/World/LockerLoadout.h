#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vorel
{

// One applied style of a cosmetic item, sent to clients as a variant
// channel on the pawn. Texts may be absent, which is not the same as empty.
struct FLockerVariant
{
    // The matched channel's tag.
    std::optional<std::string> ChannelTag;
    // The matched option's property tag.
    std::optional<std::string> ActiveTag;
    // The cosmetic item whose style this is.
    std::optional<std::string> ItemPath;

    bool operator==(const FLockerVariant&) const = default;
    size_t GetHashCode() const;
    // "FLockerVariant { ChannelTag = ..., ActiveTag = ..., ItemPath = ... }";
    // an absent text writes nothing.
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
    std::vector<FLockerVariant> Variants;
    std::string Summary;
};

} // namespace vorel

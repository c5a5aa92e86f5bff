#pragma once

#include "Core/CaseFoldFlatMap.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// The built-in cosmetic tables that turn the ids of a locker into asset
// paths: outfits (hero type and character parts), back items, pickaxes,
// gliders, and the style channels of the items that have styles; and the
// records the tables, the extra-cosmetics loader and the locker resolution
// hand to each other, with the two rules by which a chosen style finds its
// channel and option.
//
// The five tables are one process-wide set, built from the generated rows
// (Data/CosmeticLoadoutRows.h) by the first lookup (the initialisation guard
// makes threads that arrive meanwhile wait) and only read afterwards. Every
// table compares its keys ignoring (ASCII) letter case; keys are bare ids,
// without a locker entry's "type:" prefix.
//
// Each record is immutable. Its part and option arrays are shared, held by a
// pointer to const, and compare by identity: two records are equal only when
// they hold the same array (or both none), however alike two arrays are.
// Texts may be absent, which is not the same as empty.
class ZorvCosmeticLoadout
{
public:
    // Part object paths by the player state's character part slot (0 to 5;
    // 3 is the backpack's); an absent entry leaves that slot alone.
    using FParts = std::array<std::optional<std::string>, 6>;
    using FPartsRef = std::shared_ptr<const FParts>;

    struct FStyleOption
    {
        // The option's name, as a locker names the chosen variant.
        std::optional<std::string> Tag;
        // The gameplay tag sent as the variant channel's active tag.
        std::optional<std::string> PropertyTag;
        FPartsRef Parts;

        bool operator==(const FStyleOption& Other) const;
        size_t GetHashCode() const;
        std::string ToString() const;
    };
    using FOptionsRef = std::shared_ptr<const std::vector<FStyleOption>>;

    struct FStyleChannel
    {
        // The channel's name, as a locker names it.
        std::optional<std::string> Channel;
        // The gameplay tag sent as the variant channel's tag.
        std::optional<std::string> ChannelTag;
        // In data order.
        FOptionsRef Options;

        bool operator==(const FStyleChannel& Other) const;
        size_t GetHashCode() const;
        std::string ToString() const;
    };

    struct FCharacter
    {
        // The outfit's item definition path, passed on as its variant
        // channels' item.
        std::optional<std::string> ItemPath;
        // The hero type the login applies to the player state.
        std::optional<std::string> HeroTypePath;
        FPartsRef Parts;

        bool operator==(const FCharacter& Other) const;
        size_t GetHashCode() const;
        std::string ToString() const;
    };

    // A back item: its item path and the character part that shows it in
    // part slot 3.
    struct FBackpack
    {
        std::optional<std::string> ItemPath;
        std::optional<std::string> PartPath;

        bool operator==(const FBackpack&) const = default;
    };
    // A pickaxe: its item path and the weapon item of the harvesting tool.
    struct FPickaxe
    {
        std::optional<std::string> ItemPath;
        std::optional<std::string> WeaponPath;

        bool operator==(const FPickaxe&) const = default;
    };
    // An item's style channels in table order.
    using FStyles = std::vector<FStyleChannel>;

    // Outfit id to outfit; back item, pickaxe and glider id to their rows
    // (a glider's row is its item path); item id to its style channels.
    static const TCaseFoldFlatMap<FCharacter>& Characters();
    static const TCaseFoldFlatMap<FBackpack>& Backpacks();
    static const TCaseFoldFlatMap<FPickaxe>& Pickaxes();
    static const TCaseFoldFlatMap<std::string>& Gliders();
    static const TCaseFoldFlatMap<FStyles>& Styles();

    // The first channel whose name equals Name, letters compared after
    // simple upper-casing; null when none does.
    static const FStyleChannel* MatchChannel(std::span<const FStyleChannel> Channels, std::string_view Name);
    // The first option of the channel whose tag equals Variant, compared the
    // same way; null when none does (or the channel has no options).
    static const FStyleOption* MatchOption(const FStyleChannel& Channel, std::string_view Variant);

    // Whether two texts are equal ignoring letter case: each character
    // compared after simple upper-casing, no culture rules.
    static bool SameName(std::string_view A, std::string_view B);
    // A before B by ordinal comparison of the upper-cased characters.
    static bool NameBefore(std::string_view A, std::string_view B);
};

} // namespace vorel

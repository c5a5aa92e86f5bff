#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vorel
{

// The cosmetic loadout tables' content rows, compiled in: the cosmetic table
// generator (tools/cosmetic-tables) writes them at build time. An empty text
// stands for none.

// An outfit: its id, item path, hero type and part paths by slot.
struct FCosmeticOutfitRowText
{
    std::string_view Id;
    std::string_view ItemPath;
    std::string_view HeroTypePath;
    std::array<std::string_view, 6> Parts;
};

// A back item (Second: the part that shows it), a pickaxe (Second: the
// weapon item of the harvesting tool) or a glider (no Second).
struct FCosmeticItemRowText
{
    std::string_view Id;
    std::string_view ItemPath;
    std::string_view Second;
};

struct FCosmeticStyleOptionRowText
{
    std::string_view Tag;
    std::string_view PropertyTag;
    std::array<std::string_view, 6> Parts;
};

// One style channel of an item; its options are the OptionCount rows of
// StyleOptions from FirstOption on. An item's channels are consecutive rows.
struct FCosmeticStyleChannelRowText
{
    std::string_view ItemId;
    std::string_view Channel;
    std::string_view ChannelTag;
    uint32_t FirstOption = 0;
    uint32_t OptionCount = 0;
};

namespace CosmeticLoadoutRowData
{
std::span<const FCosmeticOutfitRowText> Outfits();
std::span<const FCosmeticItemRowText> Backpacks();
std::span<const FCosmeticItemRowText> Pickaxes();
std::span<const FCosmeticItemRowText> Gliders();
std::span<const FCosmeticStyleOptionRowText> StyleOptions();
std::span<const FCosmeticStyleChannelRowText> StyleChannels();
} // namespace CosmeticLoadoutRowData

} // namespace vorel

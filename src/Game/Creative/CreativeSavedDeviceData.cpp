// A device's item list and channels inside its saved options: the item-list
// text, and what a save, a copy and a placement add and take out.

#include "Game/Creative/CreativeDevices.h"

#include "Core/ExactClass.h"
#include "Core/InvariantNumber.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeOptions.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorel
{

std::string ZorvCreativeDevices::FDeviceItem::ToString() const
{
    return fmt::format("FDeviceItem {{ Path = {}, Count = {} }}", Path, Count);
}

std::string ZorvCreativeDevices::EncodeItems(std::span<const FDeviceItem> Items)
{
    std::string Text;
    for (const FDeviceItem& Item : Items)
    {
        if (&Item != Items.data()) Text += '|';
        fmt::format_to(std::back_inserter(Text), "{}*{}", Item.Path, Item.Count);
    }
    return Text;
}

ZorvCreativeDevices::FDecodedItems ZorvCreativeDevices::DecodeItems(std::string_view Text)
{
    return FDecodedItems(Text);
}

void ZorvCreativeDevices::FDecodedItems::FIterator::Advance()
{
    while (!Rest.empty())
    {
        const size_t Bar = Rest.find('|');
        const std::string_view Piece = Rest.substr(0, Bar);
        Rest = Bar == std::string_view::npos ? std::string_view() : Rest.substr(Bar + 1);
        // Only the last "*" separates the count: a path may hold one.
        const size_t Star = Piece.rfind('*');
        if (Star == std::string_view::npos || Star == 0) continue;
        const std::optional<int32_t> Count = FInvariantNumber::ParseInt32(Piece.substr(Star + 1));
        if (!Count || *Count <= 0) continue;
        const std::string_view Path = Piece.substr(0, Star);
        // Item definitions are asked for by "package.object" path, and the
        // asset registry refuses anything else: a damaged save's piece
        // without a "." is unreadable like the others, not an error later in
        // the trap tick.
        if (Path.find('.') == std::string_view::npos) continue;
        Current = FDeviceItem{std::string(Path), *Count};
        return;
    }
    bEnd = true;
}

std::optional<ZorvCreativeDevices::FOptionPairs> ZorvCreativeDevices::SavedOptions(UWorld& World, const AActor& Actor)
{
    const ZorvCreativeOptions::FOptionMap* Options = ZorvCreativeOptions::OptionsOf(World, Actor);
    const std::optional<std::string> Channels = ZorvCreativeMessages::Encode(World, Actor);
    const std::vector<FDeviceItem>* Items = nullptr;
    if (ExactClass::IsExactly<ABuildingTrap>(&Actor))
    {
        const FState& State = World.GetSubsystem<FState>();
        if (const auto Found = State.ItemLists.find(TWeakObjectPtr<AActor>(&Actor));
            Found != State.ItemLists.end() && !Found->second.empty())
            Items = &Found->second;
    }
    if (Items == nullptr && !Channels)
    {
        if (Options == nullptr) return std::nullopt;
        return FOptionPairs(Options->begin(), Options->end());
    }
    FOptionPairs Saved;
    if (Options != nullptr)
        for (const auto& [Key, Value] : *Options)
            // A stored key of the reserved spelling gives way to the device's
            // own entry below; the option store never keeps one a client set.
            if (!(Items != nullptr && Key == SavedItemsKey) && !(Channels && Key == SavedChannelsKey))
                Saved.emplace_back(Key, Value);
    if (Items != nullptr) Saved.emplace_back(SavedItemsKey, EncodeItems(*Items));
    if (Channels) Saved.emplace_back(SavedChannelsKey, *Channels);
    return Saved;
}

ZorvCreativeDevices::FOptionPairs ZorvCreativeDevices::RestoreSaved(UWorld& World, AActor& Actor, FOptionPairs Pairs)
{
    const auto FirstOf = [&](std::string_view Key) {
        return std::find_if(Pairs.begin(), Pairs.end(), [&](const auto& Pair) { return Pair.first == Key; });
    };
    if (const auto Channels = FirstOf(SavedChannelsKey); Channels != Pairs.end())
    {
        ZorvCreativeMessages::Restore(World, Actor, Channels->second);
        Pairs.erase(Channels);
    }
    const auto Items = FirstOf(SavedItemsKey);
    if (Items == Pairs.end()) return Pairs;
    // Only an item device keeps a list; anyone else's saved list is dropped.
    if (ExactClass::IsExactly<ABuildingTrap>(&Actor))
    {
        std::vector<FDeviceItem>& List = ItemsOf(World.GetSubsystem<FState>(), Actor);
        List.clear();
        for (const FDeviceItem& Item : DecodeItems(Items->second)) List.push_back(Item);
    }
    Pairs.erase(Items);
    return Pairs;
}

} // namespace vorel

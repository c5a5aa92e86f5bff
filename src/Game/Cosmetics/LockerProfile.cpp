#include "Game/Cosmetics/LockerProfile.h"

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/PeerText.h"
#include "Game/Cosmetics/CosmeticsSettings.h"
#include "Game/Cosmetics/ExtraCosmeticLoadout.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>
#include <typeinfo>

namespace vorel
{

namespace
{

using FSlots = std::array<std::optional<std::string>, 6>;

// The exception's class name without its namespaces ("runtime_error").
std::string LockerExceptionName(const std::exception& Error)
{
    int Status = 0;
    char* Demangled = abi::__cxa_demangle(typeid(Error).name(), nullptr, nullptr, &Status);
    std::string Name = Status == 0 && Demangled != nullptr ? Demangled : typeid(Error).name();
    std::free(Demangled);
    if (const size_t Colons = Name.rfind("::"); Colons != std::string::npos) Name = Name.substr(Colons + 2);
    return Name;
}

// The outfit of an id: the built-in table first, then the extra cosmetics.
const ZorvCosmeticLoadout::FCharacter* LockerOutfit(const UWorld& World, const std::optional<std::string>& Id)
{
    if (!Id) return nullptr;
    if (const ZorvCosmeticLoadout::FCharacter* Row = ZorvCosmeticLoadout::Characters().Find(*Id)) return Row;
    const ExtraCosmeticLoadout::FOutfits& Extra = ExtraCosmeticLoadout::Load(World);
    const auto Found = Extra.find(*Id);
    return Found != Extra.end() ? &Found->second : nullptr;
}

template <typename T>
const T* LockerFind(const TCaseFoldFlatMap<T>& Table, const std::optional<std::string>& Id)
{
    return Id ? Table.Find(*Id) : nullptr;
}

// The asset of a path, or null when the registry refuses it (logged once
// per path, so one bad row cannot fill the log).
UObject* LockerAsset(const std::string& Path)
{
    try
    {
        return UAssetRegistry::GetOrCreate(Path);
    }
    catch (const std::invalid_argument& Error)
    {
        Log::OncePerKey("ZorvLockerProfile.Apply|" + Path,
                        fmt::format("ZorvLockerProfile: skipping '{}' - {}", Path, Error.what()));
        return nullptr;
    }
}

} // namespace

bool ZorvLockerProfile::Enabled(const UWorld& World) { return World.Options[CosmeticsSettings::LockerFromDb]; }

bool ZorvLockerProfile::StylesEnabled(const UWorld& World) { return World.Options[CosmeticsSettings::LockerStyles]; }

bool ZorvLockerProfile::VariantChannelsEnabled(const UWorld& World)
{
    return World.Options[CosmeticsSettings::LockerVariantChannels];
}

std::optional<std::string> ZorvLockerProfile::ItemName(const std::optional<std::string>& Id)
{
    if (!Id) return std::nullopt;
    bool bBlank = true;
    for (const char Character : *Id) bBlank = bBlank && std::isspace(static_cast<unsigned char>(Character));
    if (bBlank) return std::nullopt;
    std::string Name = *Id;
    if (const size_t Colon = Name.find(':'); Colon != std::string::npos) Name = Name.substr(Colon + 1);
    if (Name.empty()) return std::nullopt;
    return Name;
}

int32_t ZorvLockerProfile::StyleParts(const std::optional<std::string>& ItemId, std::span<const FLockerStyle> Styles,
                                      std::span<std::optional<std::string>> Slots,
                                      std::vector<FLockerVariant>* Variants, const std::optional<std::string>& ItemPath)
{
    if (!ItemId || Styles.empty()) return 0;
    const ZorvCosmeticLoadout::FStyles* Channels = ZorvCosmeticLoadout::Styles().Find(*ItemId);
    if (Channels == nullptr || Channels->empty()) return 0;
    int32_t Count = 0;
    for (const FLockerStyle& Style : Styles)
    {
        if (Style.Channel.empty() || Style.Option.empty()) continue;
        const ZorvCosmeticLoadout::FStyleChannel* Channel = ZorvCosmeticLoadout::MatchChannel(*Channels, Style.Channel);
        if (Channel == nullptr)
        {
            Log::Format("ZorvLockerProfile: '{}' has no '{}' style channel - ignoring it.", *ItemId,
                                  Style.Channel);
            continue;
        }
        const ZorvCosmeticLoadout::FStyleOption* Option = ZorvCosmeticLoadout::MatchOption(*Channel, Style.Option);
        if (Option == nullptr)
        {
            Log::Format("ZorvLockerProfile: '{}' has no '{}' in its '{}' styles - ignoring it.", *ItemId,
                                  Style.Option, Style.Channel);
            continue;
        }
        if (Variants != nullptr) Variants->push_back(FLockerVariant{Channel->ChannelTag, Option->PropertyTag, ItemPath});
        int32_t Swapped = 0;
        if (Option->Parts != nullptr)
            for (size_t Slot = 0; Slot < Option->Parts->size() && Slot < Slots.size(); ++Slot)
                if ((*Option->Parts)[Slot])
                {
                    Slots[Slot] = (*Option->Parts)[Slot];
                    ++Swapped;
                }
        if (Swapped >= 1)
        {
            ++Count;
            Log::Format("ZorvLockerProfile: {} {}={} - {} part(s) swapped", *ItemId, Style.Channel,
                                  Style.Option, Swapped);
        }
        else
        {
            Log::Format("ZorvLockerProfile: {} {}={} - no parts, sent as a variant channel for the client to "
                                  "apply ({})",
                                  *ItemId, Style.Channel, Style.Option, Option->PropertyTag.value_or(""));
        }
    }
    return Count;
}

std::optional<FLockerLoadout> ZorvLockerProfile::For(const UWorld& World, std::string_view AccountId)
{
    if (!Enabled(World) || AccountId.empty() || !World.LockerProvider) return std::nullopt;
    std::optional<FLockerSelection> Selection;
    try
    {
        Selection = World.LockerProvider(AccountId);
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvLockerProfile: the locker provider failed for '{}' ({}: {}) - using the default "
                              "loadout.",
                              PeerText(AccountId), LockerExceptionName(Error), Error.what());
        return std::nullopt;
    }
    if (!Selection)
    {
        Log::Format("ZorvLockerProfile: no locker for '{}' - using the default loadout.", PeerText(AccountId));
        return std::nullopt;
    }

    const std::optional<std::string> Outfit = ItemName(Selection->CharacterId);
    const std::optional<std::string> Backpack = ItemName(Selection->BackpackId);
    const std::optional<std::string> Pickaxe = ItemName(Selection->PickaxeId);
    const std::optional<std::string> Glider = ItemName(Selection->GliderId);

    FLockerLoadout Loadout;
    const ZorvCosmeticLoadout::FCharacter* OutfitRow = LockerOutfit(World, Outfit);
    if (OutfitRow != nullptr)
    {
        Loadout.HeroTypePath = OutfitRow->HeroTypePath;
        if (OutfitRow->Parts != nullptr)
            for (size_t Slot = 0; Slot < OutfitRow->Parts->size() && Slot < Loadout.Parts.size(); ++Slot)
                Loadout.Parts[Slot] = (*OutfitRow->Parts)[Slot];
        Loadout.CharacterItemPath = OutfitRow->ItemPath;
    }
    else if (Outfit)
    {
        Log::Format("ZorvLockerProfile: '{}' is not in ZorvCosmeticLoadout or the ExtraCosmetics files - "
                              "re-run Tools/CosmeticLoadout if it is a real 10.40 outfit, or redeploy its port.",
                              *Outfit);
    }
    const bool bStyles = StylesEnabled(World);
    std::optional<std::vector<FLockerVariant>> Variants;
    if (VariantChannelsEnabled(World)) Variants.emplace();
    std::vector<FLockerVariant>* VariantList = Variants ? &*Variants : nullptr;

    int32_t Swapped = bStyles ? StyleParts(Outfit, Selection->CharacterStyles, Loadout.Parts, VariantList,
                                           Loadout.CharacterItemPath)
                              : 0;

    if (const ZorvCosmeticLoadout::FBackpack* Row = LockerFind(ZorvCosmeticLoadout::Backpacks(), Backpack))
    {
        Loadout.BackpackPartPath = Row->PartPath;
        Loadout.BackpackItemPath = Row->ItemPath;
    }
    const ZorvCosmeticLoadout::FPickaxe* PickaxeRow = LockerFind(ZorvCosmeticLoadout::Pickaxes(), Pickaxe);
    if (PickaxeRow != nullptr) Loadout.PickaxeItemPath = PickaxeRow->ItemPath;

    // Back item styles apply after the outfit's: slot 3 is the back item's
    // own part, every other slot they fill overrides the outfit's part.
    FSlots BackpackSlots;
    if (bStyles)
        Swapped += StyleParts(Backpack, Selection->BackpackStyles, BackpackSlots, VariantList, Loadout.BackpackItemPath);
    for (size_t Slot = 0; Slot < BackpackSlots.size(); ++Slot)
    {
        if (!BackpackSlots[Slot]) continue;
        if (Slot == 3) Loadout.BackpackPartPath = BackpackSlots[Slot];
        else Loadout.Parts[Slot] = BackpackSlots[Slot];
    }

    const std::string* GliderRow = LockerFind(ZorvCosmeticLoadout::Gliders(), Glider);
    const std::optional<std::string> GliderPath =
        GliderRow != nullptr ? std::optional<std::string>(*GliderRow) : std::nullopt;
    if (bStyles)
    {
        // Pickaxe and glider styles change no part: they add variants and count.
        FSlots Discarded;
        Swapped += StyleParts(Pickaxe, Selection->PickaxeStyles, Discarded, VariantList, Loadout.PickaxeItemPath);
        Discarded = {};
        Swapped += StyleParts(Glider, Selection->GliderStyles, Discarded, VariantList, GliderPath);
    }
    if (PickaxeRow != nullptr) Loadout.PickaxeWeaponPath = PickaxeRow->WeaponPath;
    Loadout.GliderItemPath = GliderPath;
    if (Variants) Loadout.Variants = std::move(*Variants);

    const auto Shown = [](const std::optional<std::string>& Id) { return Id ? *Id : std::string("-"); };
    Loadout.Summary = fmt::format("character={} backpack={} pickaxe={} glider={}", Shown(Outfit), Shown(Backpack),
                                  Shown(Pickaxe), Shown(Glider));
    if (Swapped >= 1) Loadout.Summary += fmt::format(" styles={} parts-swapped", Swapped);
    if (Variants && !Loadout.Variants.empty())
        Loadout.Summary += fmt::format(" styles={} on the wire", Loadout.Variants.size());
    else if (!bStyles)
        Loadout.Summary += " styles=off";
    return Loadout;
}

void ZorvLockerProfile::Apply(APlayerState& PlayerState, const FLockerLoadout& Loadout)
{
    if (Loadout.HeroTypePath)
        if (UObject* Hero = LockerAsset(*Loadout.HeroTypePath)) PlayerState.HeroType = Hero;
    auto& Parts = PlayerState.CharacterData.Parts;
    for (size_t Slot = 0; Slot < Loadout.Parts.size() && Slot < Parts.size(); ++Slot)
        if (Loadout.Parts[Slot])
            if (UObject* Part = LockerAsset(*Loadout.Parts[Slot])) Parts[Slot] = Part;
    if (Loadout.BackpackPartPath)
        if (UObject* Part = LockerAsset(*Loadout.BackpackPartPath)) Parts[3] = Part;
    uint8_t Filled = 0;
    for (size_t Slot = 0; Slot < Parts.size() && Slot < 8; ++Slot)
        if (Parts[Slot] != nullptr) Filled = static_cast<uint8_t>(Filled | (1u << Slot));
    PlayerState.CharacterData.WasPartReplicatedFlags = Filled;
}

} // namespace vorel

// stand-in: subsystem 19 (cosmetics and emotes)

#include "Game/Cosmetics/LockerProfile.h"

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Game/Cosmetics/LockerSelection.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace vorel
{

namespace
{

struct FLockerStyleOption
{
    std::string_view Tag;
    std::string_view PropertyTag;
    // Entry i is the part for slot i; empty leaves the slot alone.
    std::array<std::string_view, 6> Parts;
};

struct FLockerStyleChannel
{
    std::string_view Channel;
    std::string_view ChannelTag;
    std::array<FLockerStyleOption, 2> Options;
};

struct FLockerItemRow
{
    std::string_view Id;
    std::string_view ItemPath;
    // The outfit's hero type, the back item's part or the pickaxe's weapon.
    std::string_view Extra;
    std::array<std::string_view, 6> Parts;
    std::array<FLockerStyleChannel, 1> Styles;
};

// This project's own cosmetics: one of each kind, the outfit with a style
// that swaps a part and one the client applies.
const FLockerItemRow LockerOutfits[] = {
    {"CID_Orvane_Scout",
     "/Game/Orvane/Cosmetics/Outfits/CID_Orvane_Scout.CID_Orvane_Scout",
     "/Game/Orvane/Heroes/HID_Scout.HID_Scout",
     {"/Game/Orvane/Characters/Parts/Head_Scout.Head_Scout", "/Game/Orvane/Characters/Parts/Body_Scout.Body_Scout"},
     {{{"Look",
        "Cosmetics.Variant.Channel.Look",
        {{{"Hood", "Cosmetics.Variant.Property.Hood", {"", "", "/Game/Orvane/Characters/Parts/Hat_Hood.Hat_Hood"}},
          {"Dusk", "Cosmetics.Variant.Property.Dusk", {}}}}}}}},
};
const FLockerItemRow LockerBackpacks[] = {
    {"BID_Orvane_Satchel", "/Game/Orvane/Cosmetics/Backpacks/BID_Orvane_Satchel.BID_Orvane_Satchel",
     "/Game/Orvane/Characters/Parts/Backpack_Satchel.Backpack_Satchel", {}, {}},
};
const FLockerItemRow LockerPickaxes[] = {
    {"Pickaxe_Orvane_Hatchet", "/Game/Orvane/Cosmetics/Pickaxes/Pickaxe_Orvane_Hatchet.Pickaxe_Orvane_Hatchet",
     "/Game/Orvane/Items/Pickaxes/WID_Pickaxe_Hatchet.WID_Pickaxe_Hatchet", {}, {}},
};
const FLockerItemRow LockerGliders[] = {
    {"Glider_Orvane_Kite", "/Game/Orvane/Cosmetics/Gliders/Glider_Orvane_Kite.Glider_Orvane_Kite", "", {}, {}},
};

bool LockerSameText(std::string_view A, std::string_view B)
{
    if (A.size() != B.size()) return false;
    for (size_t At = 0; At < A.size(); ++At)
        if (std::tolower(static_cast<unsigned char>(A[At])) != std::tolower(static_cast<unsigned char>(B[At])))
            return false;
    return true;
}

template <size_t N>
const FLockerItemRow* LockerFind(const FLockerItemRow (&Table)[N], const std::optional<std::string>& Id)
{
    if (!Id) return nullptr;
    for (const FLockerItemRow& Row : Table)
        if (LockerSameText(Row.Id, *Id)) return &Row;
    return nullptr;
}

std::optional<std::string> LockerText(std::string_view Text)
{
    return Text.empty() ? std::nullopt : std::optional<std::string>(Text);
}

// Applies one item's chosen styles: every match is kept as a variant, and an
// option's parts are written into the slots. Returns the styles that swapped
// at least one part.
int32_t LockerStyleParts(const FLockerItemRow* Row, const std::optional<std::string>& Id,
                         const std::vector<FLockerStyle>& Styles, std::array<std::optional<std::string>, 6>& Slots,
                         std::vector<ZorvLockerProfile::FLockerVariant>& Variants, const std::optional<std::string>& ItemPath)
{
    if (Row == nullptr || !Id || Styles.empty()) return 0;
    int32_t Count = 0;
    for (const FLockerStyle& Style : Styles)
    {
        if (Style.Channel.empty() || Style.Option.empty()) continue;
        const FLockerStyleChannel* Channel = nullptr;
        for (const FLockerStyleChannel& Candidate : Row->Styles)
            if (!Candidate.Channel.empty() && LockerSameText(Candidate.Channel, Style.Channel))
            {
                Channel = &Candidate;
                break;
            }
        if (Channel == nullptr)
        {
            Log::Line(fmt::format("ZorvLockerProfile: '{}' has no '{}' style channel - ignoring it.", *Id, Style.Channel));
            continue;
        }
        const FLockerStyleOption* Option = nullptr;
        for (const FLockerStyleOption& Candidate : Channel->Options)
            if (!Candidate.Tag.empty() && LockerSameText(Candidate.Tag, Style.Option))
            {
                Option = &Candidate;
                break;
            }
        if (Option == nullptr)
        {
            Log::Line(fmt::format("ZorvLockerProfile: '{}' has no '{}' in its '{}' styles - ignoring it.", *Id,
                                  Style.Option, Style.Channel));
            continue;
        }
        Variants.push_back(ZorvLockerProfile::FLockerVariant{std::string(Channel->ChannelTag),
                                                             std::string(Option->PropertyTag), ItemPath});
        int32_t Swapped = 0;
        for (size_t Slot = 0; Slot < Slots.size(); ++Slot)
            if (!Option->Parts[Slot].empty())
            {
                Slots[Slot] = std::string(Option->Parts[Slot]);
                ++Swapped;
            }
        if (Swapped >= 1)
        {
            ++Count;
            Log::Line(fmt::format("ZorvLockerProfile: {} {}={} - {} part(s) swapped", *Id, Style.Channel, Style.Option,
                                  Swapped));
        }
        else
        {
            Log::Line(fmt::format("ZorvLockerProfile: {} {}={} - no parts, sent as a variant channel for the client to "
                                  "apply ({})",
                                  *Id, Style.Channel, Style.Option, Option->PropertyTag));
        }
    }
    return Count;
}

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

} // namespace

std::optional<ZorvLockerProfile::FLockerVariant>
ZorvLockerProfile::ApplyStyle(std::span<const ZorvCosmeticLoadout::FStyleChannel> Channels, std::string_view Channel,
                              std::string_view Variant, const std::optional<std::string>& ItemPath,
                              ZorvCosmeticLoadout::FParts& Slots)
{
    const ZorvCosmeticLoadout::FStyleChannel* Matched = ZorvCosmeticLoadout::MatchChannel(Channels, Channel);
    if (Matched == nullptr) return std::nullopt;
    const ZorvCosmeticLoadout::FStyleOption* Option = ZorvCosmeticLoadout::MatchOption(*Matched, Variant);
    if (Option == nullptr) return std::nullopt;
    if (Option->Parts != nullptr)
        for (size_t Slot = 0; Slot < Slots.size(); ++Slot)
            if ((*Option->Parts)[Slot]) Slots[Slot] = (*Option->Parts)[Slot];
    return FLockerVariant{Matched->ChannelTag, Option->PropertyTag, ItemPath};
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

std::optional<FLockerLoadout> ZorvLockerProfile::For(const UWorld& World, std::string_view AccountId)
{
    if (AccountId.empty() || !World.LockerProvider) return std::nullopt;
    std::optional<FLockerSelection> Selection;
    try
    {
        Selection = World.LockerProvider(AccountId);
    }
    catch (const std::exception& Error)
    {
        Log::Line(fmt::format("ZorvLockerProfile: the locker provider failed for '{}' ({}: {}) - using the default "
                              "loadout.",
                              AccountId, LockerExceptionName(Error), Error.what()));
        return std::nullopt;
    }
    if (!Selection)
    {
        Log::Line(fmt::format("ZorvLockerProfile: no locker for '{}' - using the default loadout.", AccountId));
        return std::nullopt;
    }

    const std::optional<std::string> Outfit = ItemName(Selection->CharacterId);
    const std::optional<std::string> Backpack = ItemName(Selection->BackpackId);
    const std::optional<std::string> Pickaxe = ItemName(Selection->PickaxeId);
    const std::optional<std::string> Glider = ItemName(Selection->GliderId);

    FLockerLoadout Loadout;
    const FLockerItemRow* OutfitRow = LockerFind(LockerOutfits, Outfit);
    if (OutfitRow != nullptr)
    {
        Loadout.HeroTypePath = LockerText(OutfitRow->Extra);
        for (size_t Slot = 0; Slot < 6; ++Slot) Loadout.Parts[Slot] = LockerText(OutfitRow->Parts[Slot]);
        Loadout.CharacterItemPath = LockerText(OutfitRow->ItemPath);
    }
    else if (Outfit)
    {
        Log::Line(fmt::format("ZorvLockerProfile: '{}' is not in ZorvCosmeticLoadout or the ExtraCosmetics files - "
                              "re-run Tools/CosmeticLoadout if it is a real 10.40 outfit, or redeploy its port.",
                              *Outfit));
    }
    int32_t Swapped = LockerStyleParts(OutfitRow, Outfit, Selection->CharacterStyles, Loadout.Parts, Loadout.Variants,
                                       Loadout.CharacterItemPath);

    const FLockerItemRow* BackpackRow = LockerFind(LockerBackpacks, Backpack);
    if (BackpackRow != nullptr)
    {
        Loadout.BackpackPartPath = LockerText(BackpackRow->Extra);
        Loadout.BackpackItemPath = LockerText(BackpackRow->ItemPath);
    }
    const FLockerItemRow* PickaxeRow = LockerFind(LockerPickaxes, Pickaxe);
    if (PickaxeRow != nullptr)
    {
        Loadout.PickaxeItemPath = LockerText(PickaxeRow->ItemPath);
        Loadout.PickaxeWeaponPath = LockerText(PickaxeRow->Extra);
    }
    std::array<std::optional<std::string>, 6> BackpackSlots;
    Swapped += LockerStyleParts(BackpackRow, Backpack, Selection->BackpackStyles, BackpackSlots, Loadout.Variants,
                                Loadout.BackpackItemPath);
    for (size_t Slot = 0; Slot < 6; ++Slot)
    {
        if (!BackpackSlots[Slot]) continue;
        if (Slot == 3) Loadout.BackpackPartPath = BackpackSlots[Slot];
        else Loadout.Parts[Slot] = BackpackSlots[Slot];
    }
    const FLockerItemRow* GliderRow = LockerFind(LockerGliders, Glider);
    if (GliderRow != nullptr) Loadout.GliderItemPath = LockerText(GliderRow->ItemPath);
    std::array<std::optional<std::string>, 6> Discarded;
    Swapped += LockerStyleParts(PickaxeRow, Pickaxe, Selection->PickaxeStyles, Discarded, Loadout.Variants,
                                Loadout.PickaxeItemPath);
    Swapped += LockerStyleParts(GliderRow, Glider, Selection->GliderStyles, Discarded, Loadout.Variants,
                                Loadout.GliderItemPath);

    const auto Shown = [](const std::optional<std::string>& Id) { return Id ? *Id : std::string("-"); };
    Loadout.Summary = fmt::format("character={} backpack={} pickaxe={} glider={}", Shown(Outfit), Shown(Backpack),
                                  Shown(Pickaxe), Shown(Glider));
    if (Swapped >= 1) Loadout.Summary += fmt::format(" styles={} parts-swapped", Swapped);
    if (!Loadout.Variants.empty()) Loadout.Summary += fmt::format(" styles={} on the wire", Loadout.Variants.size());
    return Loadout;
}

void ZorvLockerProfile::Apply(APlayerState& PlayerState, const FLockerLoadout& Loadout)
{
    if (Loadout.HeroTypePath) PlayerState.HeroType = UAssetRegistry::GetOrCreate(*Loadout.HeroTypePath);
    for (size_t Slot = 0; Slot < Loadout.Parts.size() && Slot < PlayerState.CharacterData.Parts.size(); ++Slot)
        if (Loadout.Parts[Slot]) PlayerState.CharacterData.Parts[Slot] = UAssetRegistry::GetOrCreate(*Loadout.Parts[Slot]);
    if (Loadout.BackpackPartPath) PlayerState.CharacterData.Parts[3] = UAssetRegistry::GetOrCreate(*Loadout.BackpackPartPath);
    uint8_t Filled = 0;
    for (size_t Slot = 0; Slot < PlayerState.CharacterData.Parts.size() && Slot < 8; ++Slot)
        if (PlayerState.CharacterData.Parts[Slot] != nullptr) Filled = static_cast<uint8_t>(Filled | (1u << Slot));
    PlayerState.CharacterData.WasPartReplicatedFlags = Filled;
}

} // namespace vorel

// Island editing rights and island settings: who may edit a plot, the
// owner's two requests, the settings lookups, their save text and the
// vitals an island gives the players on it.

#include "Game/Creative/Creative.h"

#include "Abilities/ZorvHealthSet.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Core/PeerText.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativeSettings.h"
#include "Game/Creative/ZorvVolume.h"
#include "Game/Items/ZorvInventory.h"
#include "GameModes/GameModeSettings.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <typeinfo>

namespace vorel
{

namespace
{
// What one request may put into the log: its first pairs, each cut short.
constexpr size_t LoggedPairs = 16;
constexpr size_t LoggedPairLength = 64;
// An owner's inventory is sent once more this long after its flags changed.
constexpr float InventoryResendDelay = 0.5f;

std::string_view Trimmed(std::string_view Text) { return FInvariantNumber::Trim(Text); }

bool EndsWithScopedKey(std::string_view Text, std::string_view Key)
{
    return Text.size() > Key.size() && Text[Text.size() - Key.size() - 1] == ':' &&
           FCaseFoldEqual{}(Text.substr(Text.size() - Key.size()), Key);
}

std::string_view ScopedName(std::string_view Key) { return Key.substr(Key.rfind(':') + 1); }

// At most LoggedPairs texts, each at most LoggedPairLength characters, as a
// peer may show them.
template <typename FText>
std::string LoggedList(size_t Count, FText&& Text)
{
    std::string Out;
    for (size_t Index = 0; Index < Count && Index < LoggedPairs; ++Index)
    {
        if (Index > 0) Out += ", ";
        const std::string Piece = Text(Index);
        Out += PeerText(std::string_view(Piece).substr(0, LoggedPairLength));
        if (Piece.size() > LoggedPairLength) Out += "...";
    }
    if (Count > LoggedPairs) Out += fmt::format(", ... ({} more)", Count - LoggedPairs);
    return Out;
}

struct FSettingBounds
{
    size_t MaxSettings;
    size_t MaxKey;
    size_t MaxValue;
};

FSettingBounds BoundsOf(const UWorld& World)
{
    return {size_t(World.Options[CreativeSettings::IslandMaxSettings]),
            size_t(World.Options[CreativeSettings::IslandMaxSettingKey]),
            size_t(World.Options[CreativeSettings::IslandMaxSettingValue])};
}

// Stores one pair within the bounds (a scoped key replacing its plain one);
// false, with nothing changed, when the pair does not fit.
bool StoreBounded(ZorvCreative::FIslandSettings& Settings, const FSettingBounds& Bounds, const std::string& Key,
                  const std::string& Value)
{
    if (Key.size() > Bounds.MaxKey || Value.size() > Bounds.MaxValue) return false;
    const bool bScoped = Key.find(':') != std::string::npos;
    const std::string_view Plain = ScopedName(Key);
    const bool bFreesPlain = bScoped && Settings.ValueOf(Plain) != nullptr;
    const size_t After = Settings.Num() - (bFreesPlain ? 1 : 0) + (Settings.ValueOf(Key) != nullptr ? 0 : 1);
    if (After > Bounds.MaxSettings) return false;
    if (bScoped) Settings.Remove(Plain);
    Settings.Set(Key, Value);
    return true;
}

void ApplyGameSettings(UWorld& World, int32_t Plot, const std::vector<std::pair<std::string, std::string>>& Pairs)
{
    if (Pairs.empty() || !ZorvCreativeMinigame::MinigameState(World, Plot)) return;
    if (AActor* Machine = ZorvCreativeMinigame::SettingsMachine(World, Plot))
        ZorvCreativeOptions::Set(World, *Machine, Pairs);
    ZorvCreativeMinigame::ApplyUiSettings(World, Plot);
}

void PublishSettings(UWorld& World, const ZorvCreative::FPlotState& Plot)
{
    if (AZorvVolume* Volume = Plot.Volume.Get())
        ZorvCreativeOptions::PublishIsland(World, *Volume, Plot.Settings.Entries());
}
} // namespace

// ---- FIslandSettings ----------------------------------------------------------------------

const std::string* ZorvCreative::FIslandSettings::ValueOf(std::string_view Key) const
{
    const auto Found = Index.find(Key);
    return Found == Index.end() ? nullptr : &Slots[Found->second].Value;
}

const std::string* ZorvCreative::FIslandSettings::ScopedValueOf(std::string_view Key) const
{
    if (Key.find(':') == std::string_view::npos)
    {
        const auto Found = Scoped.find(Key);
        return Found == Scoped.end() || Found->second.empty() ? nullptr : &Slots[Found->second.front()].Value;
    }
    for (const FSlot& Slot : Slots)
        if (Slot.bUsed && EndsWithScopedKey(Slot.Key, Key)) return &Slot.Value;
    return nullptr;
}

void ZorvCreative::FIslandSettings::Set(std::string_view Key, std::string_view Value)
{
    if (const auto Found = Index.find(Key); Found != Index.end())
    {
        Slots[Found->second].Value = Value;
        return;
    }
    uint32_t Slot = 0;
    if (!Freed.empty())
    {
        Slot = Freed.back();
        Freed.pop_back();
    }
    else
    {
        Slot = uint32_t(Slots.size());
        Slots.emplace_back();
    }
    Slots[Slot] = {std::string(Key), std::string(Value), true};
    Index.emplace(Slots[Slot].Key, Slot);
    if (Key.find(':') != std::string_view::npos)
    {
        std::vector<uint32_t>& Order = Scoped[std::string(ScopedName(Key))];
        Order.insert(std::upper_bound(Order.begin(), Order.end(), Slot), Slot);
    }
}

void ZorvCreative::FIslandSettings::Unscope(uint32_t Slot)
{
    const std::string_view Key = Slots[Slot].Key;
    if (Key.find(':') == std::string_view::npos) return;
    const auto Found = Scoped.find(ScopedName(Key));
    if (Found == Scoped.end()) return;
    std::erase(Found->second, Slot);
    if (Found->second.empty()) Scoped.erase(Found);
}

bool ZorvCreative::FIslandSettings::Remove(std::string_view Key)
{
    const auto Found = Index.find(Key);
    if (Found == Index.end()) return false;
    const uint32_t Slot = Found->second;
    Index.erase(Found);
    Unscope(Slot);
    Slots[Slot] = {};
    Freed.push_back(Slot);
    return true;
}

void ZorvCreative::FIslandSettings::Clear()
{
    Slots.clear();
    Freed.clear();
    Index.clear();
    Scoped.clear();
}

std::vector<std::pair<std::string, std::string>> ZorvCreative::FIslandSettings::Entries() const
{
    std::vector<std::pair<std::string, std::string>> Out;
    Out.reserve(Index.size());
    for (const FSlot& Slot : Slots)
        if (Slot.bUsed) Out.emplace_back(Slot.Key, Slot.Value);
    return Out;
}

// ---- Editing rights ---------------------------------------------------------------------

bool ZorvCreative::MayEdit(const FPlotState& Plot, std::string_view IdText)
{
    if (!Plot.Owner) return false;
    if (*Plot.Owner == IdText || Plot.EveryoneEdits) return true;
    return std::any_of(Plot.EditWhitelist.begin(), Plot.EditWhitelist.end(),
                       [&](const std::string& Entry) { return ContainsCaseFold(IdText, Entry); });
}

bool ZorvCreative::OwnIslandContains(UWorld& World, const APlayerController& Controller,
                                     const std::optional<FVector>& Location)
{
    if (!Location) return false;
    const std::optional<std::string> Id = IdTextOf(Controller.PlayerState.Get());
    if (!Id) return false;
    const FState& State = World.GetSubsystem<FState>();
    for (int32_t Plot = 0; Plot < PlotCount; ++Plot)
        if (MayEdit(State.Plots[size_t(Plot)], *Id) && PlotContains(Plot, *Location)) return true;
    return false;
}

ZorvCreative::FPlotState* ZorvCreative::PlotOwnedBy(UWorld& World, const APlayerState* PlayerState)
{
    const std::optional<std::string> Id = IdTextOf(PlayerState);
    if (!Id) return nullptr;
    for (FPlotState& Plot : World.GetSubsystem<FState>().Plots)
        if (Plot.Owner == *Id) return &Plot;
    return nullptr;
}

void ZorvCreative::ReapplyEditing(UWorld& World, FPlotState& Plot)
{
    const int32_t Index = IndexOf(World.GetSubsystem<FState>(), Plot);
    if (Index < 0 || !World.NetDriver) return;
    if (const std::optional<uint8_t> Game = ZorvCreativeMinigame::MinigameState(World, Index); Game && *Game != 0)
        return;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection->PlayerController.Get();
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (Pawn != nullptr && Pawn->bHasLocation && PlotContains(Index, Pawn->Location)) EnterIsland(World, *Pawn, Plot);
    }
}

void ZorvCreative::SetCanEdit(APlayerState& PlayerState, bool bCanEdit, const std::vector<std::string>* WhiteList)
{
    UWorld* World = PlayerState.GetWorld();
    FPlotState* Plot = World != nullptr ? PlotOwnedBy(*World, &PlayerState) : nullptr;
    if (Plot == nullptr) return;
    Plot->EveryoneEdits = bCanEdit;
    Plot->EditWhitelist.clear();
    const size_t MaxEntries = size_t(World->Options[CreativeSettings::IslandMaxEditors]);
    const size_t MaxLength = size_t(World->Options[CreativeSettings::IslandMaxEditorLength]);
    std::vector<std::string> Kept;
    size_t Dropped = 0;
    if (WhiteList != nullptr)
        for (const std::string& Entry : *WhiteList)
        {
            const std::string_view Name = Trimmed(Entry);
            if (Name.empty()) continue;
            if (Name.size() > MaxLength || (Plot->EditWhitelist.size() >= MaxEntries && !Plot->EditWhitelist.contains(Name)))
            {
                ++Dropped;
                continue;
            }
            if (Plot->EditWhitelist.emplace(Name).second) Kept.emplace_back(Name);
        }
    if (Dropped > 0)
        Log::FormatFromPeer("ZorvCreative: {}'s island keeps at most {} editors of {} characters - {} dropped.",
                            PlayerState.Name.ToString(), MaxEntries, MaxLength, Dropped);
    ReapplyEditing(*World, *Plot);
    Log::FormatFromPeer("ZorvCreative: {}'s island - everyone edits={}, whitelist [{}].", PlayerState.Name.ToString(),
                        bCanEdit ? "True" : "False",
                        LoggedList(Kept.size(), [&](size_t Index) { return Kept[Index]; }));
}

void ZorvCreative::SetIslandOptions(APlayerController& Controller, const std::vector<std::string>* Keys,
                                    const std::vector<std::string>* Values)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr || Keys == nullptr || Values == nullptr) return;
    const size_t Count = std::min(Keys->size(), Values->size());
    if (Log::WantsPeerLine())
        Log::Line(fmt::format("ZorvCreative: ServerUpdateGameplayOptions from {} - {}", Controller.Name.ToString(),
                              LoggedList(Count, [&](size_t Index) { return (*Keys)[Index] + "=" + (*Values)[Index]; })));
    FPlotState* Plot = PlotOwnedBy(*World, Controller.PlayerState.Get());
    if (Plot == nullptr) return;
    const int32_t Index = IndexOf(World->GetSubsystem<FState>(), *Plot);

    const FSettingBounds Bounds = BoundsOf(*World);
    std::vector<std::pair<std::string, std::string>> GameSettings;
    size_t Dropped = 0;
    for (size_t Pair = 0; Pair < Count; ++Pair)
    {
        const std::string& Key = (*Keys)[Pair];
        const std::string& Value = (*Values)[Pair];
        if (!StoreBounded(Plot->Settings, Bounds, Key, Value))
        {
            ++Dropped;
            continue;
        }
        if (Key.find(':') == std::string::npos && ZorvCreativeMinigame::IsGameSettingKey(Key))
            GameSettings.emplace_back(Key, Value);
    }
    if (Dropped > 0)
        Log::FormatFromPeer("ZorvCreative: {}'s island keeps at most {} settings, keys of {} and values of {} "
                            "characters - {} dropped.",
                            Controller.Name.ToString(), Bounds.MaxSettings, Bounds.MaxKey, Bounds.MaxValue, Dropped);
    ApplyGameSettings(*World, Index, GameSettings);
    PublishSettings(*World, *Plot);

    if (World->NetDriver)
        for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
        {
            APlayerController* Other = Connection->PlayerController.Get();
            APawn* Pawn = Other != nullptr ? Other->Pawn.Get() : nullptr;
            APlayerState* PlayerState = Pawn != nullptr ? Pawn->PlayerState.Get() : nullptr;
            if (PlayerState != nullptr && !PlayerState->bEliminated && Pawn->bHasLocation &&
                PlotContains(Index, Pawn->Location))
                ApplyVitals(*World, *PlayerState, Pawn->Location, false);
        }

    if (const std::string* Filter = Plot->Settings.ValueOf("AllowedToEditFilter"))
    {
        const std::string_view Value = Trimmed(*Filter);
        Plot->EveryoneEdits = Value == "1" || Value == "Anyone";
        ReapplyEditing(*World, *Plot);
    }
}

// ---- Lookups ----------------------------------------------------------------------------

std::optional<std::string> ZorvCreative::Setting(UWorld& World, const FVector& Location, std::string_view Key)
{
    const FState& State = World.GetSubsystem<FState>();
    for (int32_t Index = 0; Index < PlotCount; ++Index)
    {
        const FPlotState& Plot = State.Plots[size_t(Index)];
        if (!Plot.Owner || !PlotContains(Index, Location)) continue;
        if (const std::string* Value = Plot.Settings.ValueOf(Key)) return *Value;
        if (const std::string* Value = Plot.Settings.ScopedValueOf(Key)) return *Value;
        return std::nullopt;
    }
    return std::nullopt;
}

bool ZorvCreative::SettingFlag(UWorld& World, const FVector& Location, std::string_view Key)
{
    const std::optional<std::string> Value = Setting(World, Location, Key);
    if (!Value) return false;
    const std::string_view Text = Trimmed(*Value);
    return FCaseFoldEqual{}(Text, "True") || Text == "1";
}

std::optional<float> ZorvCreative::SettingNumber(UWorld& World, const FVector& Location, std::string_view Key)
{
    const std::optional<std::string> Value = Setting(World, Location, Key);
    if (!Value) return std::nullopt;
    const std::string_view Text = Trimmed(*Value);
    if (Text.empty()) return std::nullopt;
    if (const std::optional<float> Number = FInvariantNumber::ParseFloat(Text)) return Number;
    size_t Digits = 0;
    while (Digits < Text.size() && Text[Digits] >= '0' && Text[Digits] <= '9') ++Digits;
    if (Digits > 0)
        if (const std::optional<float> Number = FInvariantNumber::ParseFloat(Text.substr(0, Digits))) return Number;
    const auto Begins = [&](std::string_view Word) {
        return Text.size() >= Word.size() && FCaseFoldEqual{}(Text.substr(0, Word.size()), Word);
    };
    if (Begins("one")) return 1.0f;
    if (Begins("half")) return 50.0f;
    if (Begins("full")) return 100.0f;
    if (Begins("empty") || Begins("zero")) return 0.0f;
    if (Begins("invi")) return -1.0f;
    return std::nullopt;
}

// ---- Save text --------------------------------------------------------------------------

std::string ZorvCreative::SaveSettings(UWorld& World, int32_t Plot)
{
    const FPlotState& State = World.GetSubsystem<FState>().Plots.at(size_t(Plot));
    std::vector<std::pair<std::string, std::string>> Pairs;
    const auto Put = [&](std::string_view Key, std::string Value) {
        const auto Found = std::find_if(Pairs.begin(), Pairs.end(),
                                        [&](const auto& Pair) { return FCaseFoldEqual{}(Pair.first, Key); });
        if (Found != Pairs.end())
            Found->second = std::move(Value);
        else
            Pairs.emplace_back(std::string(Key), std::move(Value));
    };
    Pairs = State.Settings.Entries();
    if (State.EveryoneEdits) Put("__EveryoneEdits", "1");
    if (!State.EditWhitelist.empty())
    {
        std::vector<std::string> Sorted(State.EditWhitelist.begin(), State.EditWhitelist.end());
        std::sort(Sorted.begin(), Sorted.end());
        std::string Joined;
        for (const std::string& Entry : Sorted) Joined += (Joined.empty() ? "" : "|") + Entry;
        Put("__EditWhitelist", std::move(Joined));
    }
    return ZorvCreativeOptions::Encode(Pairs);
}

void ZorvCreative::LoadSettings(UWorld& World, int32_t Plot, const std::optional<std::string>& Text)
{
    FPlotState& State = World.GetSubsystem<FState>().Plots.at(size_t(Plot));
    State.Settings.Clear();
    State.EditWhitelist.clear();
    State.EveryoneEdits = false;
    const FSettingBounds Bounds = BoundsOf(World);
    const size_t MaxEditors = size_t(World.Options[CreativeSettings::IslandMaxEditors]);
    const size_t MaxEditorLength = size_t(World.Options[CreativeSettings::IslandMaxEditorLength]);
    size_t Dropped = 0;
    for (const auto& [Key, Value] : ZorvCreativeOptions::Decode(Text))
    {
        if (Key == "__EveryoneEdits")
            State.EveryoneEdits = Value == "1";
        else if (Key == "__EditWhitelist")
        {
            std::string_view Rest = Value;
            while (!Rest.empty())
            {
                const size_t Bar = Rest.find('|');
                const std::string_view Piece = Rest.substr(0, Bar);
                if (!Piece.empty())
                {
                    if (Piece.size() > MaxEditorLength || State.EditWhitelist.size() >= MaxEditors)
                        ++Dropped;
                    else
                        State.EditWhitelist.emplace(Piece);
                }
                if (Bar == std::string_view::npos) break;
                Rest.remove_prefix(Bar + 1);
            }
        }
        else if (!StoreBounded(State.Settings, Bounds, Key, Value))
            ++Dropped;
    }
    if (const std::optional<std::string>& Test = World.Options[CreativeSettings::TestIslandSetting])
        if (const size_t Equals = Test->find('='); Equals != std::string::npos)
            State.Settings.Set(std::string_view(*Test).substr(0, Equals), std::string_view(*Test).substr(Equals + 1));
    if (Dropped > 0)
        Log::Format("ZorvCreative: plot {}'s island save holds more than its settings and editors may - {} dropped.",
                    Plot + 1, Dropped);
    if (!State.Settings.Empty())
        Log::Format("ZorvCreative: plot {}'s island comes with {} saved setting(s).", Plot + 1, State.Settings.Num());
    std::vector<std::pair<std::string, std::string>> GameSettings;
    for (auto& Entry : State.Settings.Entries())
        if (ZorvCreativeMinigame::IsGameSettingKey(Entry.first)) GameSettings.push_back(std::move(Entry));
    ApplyGameSettings(World, Plot, GameSettings);
    PublishSettings(World, State);
}

// ---- Vitals -----------------------------------------------------------------------------

void ZorvCreative::ResendInventory(AZorvInventory& Inventory)
{
    for (FZorvItemEntry& Entry : Inventory.Inventory.Items) Inventory.Inventory.MarkItemDirty(Entry);
    Inventory.FlushNetDormancy();
}

void ZorvCreative::ApplyVitals(UWorld& World, APlayerState& PlayerState, const std::optional<FVector>& Location,
                               bool bFreshSpawn)
{
    const auto Flag = [&](std::string_view Key) { return Location && SettingFlag(World, *Location, Key); };
    const auto Number = [&](std::string_view Key) {
        return Location ? SettingNumber(World, *Location, Key) : std::nullopt;
    };

    AActor* Owner = PlayerState.Owner.Get();
    if (Owner != nullptr && typeid(*Owner) == typeid(APlayerController))
    {
        auto& Controller = static_cast<APlayerController&>(*Owner);
        const bool bAmmo = Flag("bInfiniteAmmo");
        const bool bBuild = Flag("bInfiniteResources");
        if (Controller.bInfiniteAmmo != bAmmo || Controller.bBuildFree != bBuild)
        {
            Controller.bInfiniteAmmo = bAmmo;
            Controller.bBuildFree = bBuild;
            if (AZorvInventory* Inventory = Controller.WorldInventory.Get())
            {
                ResendInventory(*Inventory);
                World.GetSubsystem<FState>().InventoryResendAt[TWeakObjectPtr<APlayerController>(&Controller)] =
                    World.TimeSeconds + InventoryResendDelay;
            }
            Log::Format("ZorvCreative: {} - infinite ammo {}, free building {} for where they are.",
                        Controller.Name.ToString(), bAmmo ? "True" : "False", bBuild ? "True" : "False");
        }
    }

    UZorvHealthSet* Health = UZorvHealthSet::Of(&PlayerState);
    if (Health == nullptr) return;
    const std::optional<float> IslandMaxHealth = Number("MaxHealth");
    const std::optional<float> IslandMaxShield = Number("MaxShield");
    const float MaxHealth = IslandMaxHealth && *IslandMaxHealth > 0.0f
                                ? *IslandMaxHealth
                                : World.Options[GameModeSettings::PlayerMaxHealth];
    const float MaxShield = IslandMaxShield && *IslandMaxShield >= 0.0f
                                ? *IslandMaxShield
                                : World.Options[GameModeSettings::PlayerMaxShield];
    float NewHealth = Health->Health;
    float NewShield = Health->Shield;
    if (bFreshSpawn)
    {
        const std::optional<float> Starting = Number("StartingHealth");
        NewHealth = Starting && *Starting > 0.0f ? *Starting : MaxHealth;
        NewShield = Number("StartingShield").value_or(0.0f);
    }
    NewHealth = std::min(NewHealth, MaxHealth);
    // A negative PLAYER_MAX_SHIELD leaves no valid range: the shield is then 0.
    NewShield = std::max(std::min(NewShield, MaxShield), 0.0f);
    if (Health->MaxHealth == MaxHealth && Health->MaxShield == MaxShield && Health->Health == NewHealth &&
        Health->Shield == NewShield)
        return;
    using EAttribute = UZorvHealthSet::EAttribute;
    UZorvHealthSet::Set(*Health, EAttribute::MaxHealth, MaxHealth);
    UZorvHealthSet::Set(*Health, EAttribute::MaxShield, MaxShield);
    UZorvHealthSet::Set(*Health, EAttribute::Health, NewHealth);
    UZorvHealthSet::Set(*Health, EAttribute::Shield, NewShield);
    PlayerState.FlushNetDormancy();
    Log::Format("ZorvCreative: {} - health {:.0f}/{:.0f}, shield {:.0f}/{:.0f} for where they are.",
                PlayerState.Name.ToString(), NewHealth, MaxHealth, NewShield, MaxShield);
}

} // namespace vorel

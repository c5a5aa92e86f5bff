#include "GameModes/GameModeRules.h"

#include "Game/Items/Consumables.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Core/CoreSettings.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Gadgets/GadgetSystem.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/SafeZoneSystem.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <typeinfo>
#include <utility>
#include <vector>

namespace vorel
{

namespace
{

// Five slots: assault rifle, shotgun, a long gun or a pistol, and two
// consumable slots drawing from the same four (so they never give the same
// one twice). The items are this project's own.
constexpr std::string_view RulesBuiltInLoadout =
    "WID_Assault_Vorel_Common|WID_Assault_Vorel_Rare;"
    "WID_Shotgun_Vorel_Common|WID_Shotgun_Vorel_Rare;"
    "WID_Sniper_Vorel_Bolt|WID_Pistol_Vorel_Common;"
    "/Game/Orvane/Items/Consumables/ShieldSmall/Orvane_ShieldSmall.Orvane_ShieldSmall:3|"
    "/Game/Orvane/Items/Consumables/Shields/Orvane_Shields.Orvane_Shields:6|"
    "/Game/Orvane/Items/Consumables/Bandage/Orvane_Bandage.Orvane_Bandage:6|"
    "/Game/Orvane/Items/Consumables/Medkit/Orvane_Medkit.Orvane_Medkit:2;"
    "/Game/Orvane/Items/Consumables/ShieldSmall/Orvane_ShieldSmall.Orvane_ShieldSmall:3|"
    "/Game/Orvane/Items/Consumables/Shields/Orvane_Shields.Orvane_Shields:6|"
    "/Game/Orvane/Items/Consumables/Bandage/Orvane_Bandage.Orvane_Bandage:6|"
    "/Game/Orvane/Items/Consumables/Medkit/Orvane_Medkit.Orvane_Medkit:2";
constexpr std::string_view RulesBuiltInAmmo =
    "AmmoDataBulletsMedium:250, OrvaneAmmoDataBulletsLight:250, AmmoDataShells:60, AmmoDataBulletsHeavy:20, "
    "AmmoDataRockets:6";

std::string RulesLower(std::string_view Text)
{
    std::string Lower(Text);
    for (char& C : Lower) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Lower;
}

bool RulesStartsWithIgnoringCase(std::string_view Text, std::string_view Prefix)
{
    return Text.size() >= Prefix.size() && RulesLower(Text.substr(0, Prefix.size())) == RulesLower(Prefix);
}

// Pieces of Text split at any of Separators, trimmed, empty ones dropped.
std::vector<std::string_view> RulesSplit(std::string_view Text, std::string_view Separators)
{
    std::vector<std::string_view> Pieces;
    size_t Start = 0;
    while (Start <= Text.size())
    {
        const size_t End = Text.find_first_of(Separators, Start);
        const std::string_view Piece =
            FInvariantNumber::Trim(Text.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start));
        if (!Piece.empty()) Pieces.push_back(Piece);
        if (End == std::string_view::npos) break;
        Start = End + 1;
    }
    return Pieces;
}

void RulesGrant(UWorld& World, AZorvInventory& Inventory, const std::string& Path, int32_t Count)
{
    UObject* Definition = UAssetRegistry::GetOrCreate(Path);
    std::vector<FZorvItemEntry>& Rows = Inventory.Inventory.Items;
    auto Found = std::find_if(Rows.begin(), Rows.end(),
                              [&](const FZorvItemEntry& Entry) { return Entry.ItemDefinition == Definition; });
    if (Found != Rows.end())
    {
        Found->Count = std::max(Found->Count, Count);
        Inventory.Inventory.MarkItemDirty(*Found);
        return;
    }
    // A row with the entry defaults: the client is told of it by the fast
    // array, not by the row's own replicated flags.
    FZorvItemEntry Entry(World.Random);
    Entry.ItemDefinition = Definition;
    Entry.Count = Count;
    Inventory.Inventory.Add(std::move(Entry));
}

} // namespace

void FGameModeRules::FRulesSlot::Initialize()
{
    const std::optional<std::string>& Mode = World->Options[CoreSettings::Mode];
    const std::string_view Trimmed = Mode ? FInvariantNumber::Trim(*Mode) : std::string_view{};
    const std::string Lower = RulesLower(Trimmed);
    if (Lower == "lategame")
        Rules = std::make_unique<FLateGameRules>();
    else
        Rules = std::make_unique<FGameModeRules>();
    if (Trimmed.empty()) return;
    if (Lower != Rules->Name())
        Log::Line(fmt::format("FGameModeRules: MODE '{}' has no rules of its own - running Battle Royale rules", Trimmed));
    else
        Log::Line(fmt::format("FGameModeRules: this match runs the '{}' rules", Rules->Name()));
}

FGameModeRules& FGameModeRules::Of(UWorld& World) { return *World.GetSubsystem<FRulesSlot>().Rules; }

bool FGameModeRules::IsLateGame(UWorld& World)
{
    const FGameModeRules& Rules = Of(World);
    return typeid(Rules) != typeid(FGameModeRules);
}

std::optional<FAircraftFlightInfo> FLateGameRules::PlanAircraft(UWorld& World, float Yaw)
{
    const RErederIzuravi& Settings = World.Options;
    const int32_t Zone = ZorvSafeZoneSystem::ClampStartPhase(Settings[GameModeSettings::LateGameZone]);
    const FVector Centre = ZorvSafeZoneSystem::PlanOf(World)[static_cast<size_t>(Zone)].Centre;
    const float Drop = std::max(Settings[GameModeSettings::LateGameDropSeconds], 1.0f);
    const float Doors = std::max(Settings[GameModeSettings::LateGameDoorsSeconds], 0.0f);
    FAircraftFlightInfo Plan;
    Plan.FlightStartLocation = FVector{Centre.X, Centre.Y, Settings[GameModeSettings::LateGameBusHeight]};
    Plan.FlightStartRotation = FRotator{0.0f, Yaw, 0.0f};
    Plan.FlightSpeed = 0.0f;
    Plan.TimeTillDropStart = Doors;
    Plan.TimeTillDropEnd = Doors + Drop;
    Plan.TimeTillFlightEnd = Doors + Drop + 3.0f;
    return Plan;
}

FLateGameRules::FItemSpec FLateGameRules::ParseSpec(std::string_view Text)
{
    FItemSpec Spec;
    const size_t Colon = Text.rfind(':');
    if (Colon != std::string_view::npos && Colon > 0)
    {
        Spec.Name = std::string(Text.substr(0, Colon));
        const std::optional<int32_t> Count = FInvariantNumber::ParseInt32(Text.substr(Colon + 1));
        Spec.Count = Count && *Count > 0 ? *Count : 1;
    }
    else
    {
        Spec.Name = std::string(Text);
    }
    Spec.Path = ResolvePath(Spec.Name);
    if (!Spec.Path) Log::Line(fmt::format("FLateGameRules: '{}' does not name an item - skipped", Spec.Name));
    return Spec;
}

std::optional<std::string> FLateGameRules::ResolvePath(std::string_view Name)
{
    if (!Name.empty() && Name.front() == '/') return std::string(Name);
    if (Name.size() > 3 && RulesStartsWithIgnoringCase(Name, "wid_"))
        return fmt::format("/Game/Orvane/Items/Weapons/{}.{}", Name, Name);
    if (RulesStartsWithIgnoringCase(Name, "OrvaneAmmoData") || RulesStartsWithIgnoringCase(Name, "AmmoData"))
        return fmt::format("/Game/Orvane/Items/Ammo/{}.{}", Name, Name);
    if (Name == "WoodItemData" || Name == "StoneItemData" || Name == "MetalItemData")
        return fmt::format("/Game/Items/ResourcePickups/{}.{}", Name, Name);
    if (std::optional<std::string> Path = ZorvConsumables::ItemPathFor(Name)) return Path;
    if (const FTrapDef* Trap = ZorvTraps::ForPath(Name)) return Trap->ItemPath;
    return ZorvGadgetSystem::ItemPathFor(Name);
}

void FLateGameRules::OnBoardedBus(UWorld& World, APlayerController& Controller, APlayerState* PlayerState)
{
    const RErederIzuravi& Settings = World.Options;
    if (AZorvInventory* Inventory = Controller.WorldInventory.Get())
    {
        const std::optional<std::string>& LoadoutSetting = Settings[GameModeSettings::LateGameLoadout];
        const std::string Loadout =
            LoadoutSetting && !LoadoutSetting->empty() ? *LoadoutSetting : std::string(RulesBuiltInLoadout);
        std::vector<std::string> ChosenPaths;
        std::vector<std::string> Descriptions;
        for (const std::string_view Slot : RulesSplit(Loadout, ";"))
        {
            std::vector<FItemSpec> Choices;
            for (const std::string_view Alternative : RulesSplit(Slot, "|"))
            {
                FItemSpec Spec = ParseSpec(Alternative);
                if (!Spec.Path) continue;
                const std::string Lower = RulesLower(*Spec.Path);
                if (std::find(ChosenPaths.begin(), ChosenPaths.end(), Lower) != ChosenPaths.end()) continue;
                Choices.push_back(std::move(Spec));
            }
            if (Choices.empty()) continue;
            std::uniform_int_distribution<size_t> Pick(0, Choices.size() - 1);
            const FItemSpec& Chosen = Choices[Pick(World.Random.Stream(EWorldRandomStream::Loadouts))];
            ChosenPaths.push_back(RulesLower(*Chosen.Path));
            Inventory->Inventory.Add(ZorvWeaponActorClasses::WorldLootEntry(World.Random, *Chosen.Path, Chosen.Count));
            Descriptions.push_back(Chosen.Count > 1 ? fmt::format("{} x{}", Chosen.Name, Chosen.Count) : Chosen.Name);
        }

        std::vector<FItemSpec> Queue;
        const int32_t Materials = Settings[GameModeSettings::LateGameMaterials];
        if (Materials > 0)
            for (const std::string_view Material : {"WoodItemData", "StoneItemData", "MetalItemData"})
                Queue.push_back(FItemSpec{ResolvePath(Material), std::string(Material), Materials});
        const std::optional<std::string>& AmmoSetting = Settings[GameModeSettings::LateGameAmmo];
        const std::string Ammo = AmmoSetting && !AmmoSetting->empty() ? *AmmoSetting : std::string(RulesBuiltInAmmo);
        if (Ammo != "none")
            for (const std::string_view Piece : RulesSplit(Ammo, ", \t")) Queue.push_back(ParseSpec(Piece));
        for (const FItemSpec& Spec : Queue)
        {
            if (!Spec.Path)
            {
                Log::Line(fmt::format("FLateGameRules: '{}' does not name an item - skipped", Spec.Name));
                continue;
            }
            RulesGrant(World, *Inventory, *Spec.Path, Spec.Count);
        }
        std::string Joined;
        for (const std::string& Description : Descriptions)
        {
            if (!Joined.empty()) Joined += ", ";
            Joined += Description;
        }
        Log::Line(fmt::format("FLateGameRules: {} boards with {}, {} of each material and ammunition",
                              Controller.Name.ToString(), Joined, Materials));
    }
    UZorvHealthSet* Health = UZorvHealthSet::Of(PlayerState);
    if (Health == nullptr) return;
    UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::Health, Health->MaxHealth);
    const float DefaultShield = Health->MaxShield > 0.0f ? Health->MaxShield : 100.0f;
    float Shield = Settings[GameModeSettings::LateGameShield].value_or(DefaultShield);
    if (Health->MaxShield > 0.0f) Shield = std::min(Shield, Health->MaxShield);
    UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::Shield, Shield);
}

} // namespace vorel

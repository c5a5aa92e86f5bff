// The game mode's login, post-login pawn spawn, team change and logout.

#include "Game/Items/Consumables.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Core/Utf16.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Cosmetics/EmoteSystem.h"
#include "Game/Cosmetics/LockerProfile.h"
#include "Game/Gadgets/GadgetSystem.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/GameState.h"
#include "GameModes/Respawn.h"
#include "GameModes/Victory.h"
#include "GameModes/WarmupStarts.h"
#include "GameModes/ZorvTeamPrivateInfo.h"
#include "Net/UniqueNetIdRepl.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>
#include <utility>

namespace vorel
{

namespace
{

// This project's own item content for a new player's loadout.
constexpr std::string_view LoginDefaultPickaxe = "/Game/Orvane/Items/Pickaxes/WID_Harvest_Pickaxe_Default.WID_Harvest_Pickaxe_Default";
constexpr std::array<std::string_view, 5> LoginBuildingTools{
    "/Game/Items/Weapons/BuildingTools/BuildingItemData_Wall.BuildingItemData_Wall",
    "/Game/Items/Weapons/BuildingTools/BuildingItemData_Floor.BuildingItemData_Floor",
    "/Game/Items/Weapons/BuildingTools/BuildingItemData_Stair.BuildingItemData_Stair",
    "/Game/Items/Weapons/BuildingTools/BuildingItemData_Roof.BuildingItemData_Roof",
    "/Game/Items/Weapons/BuildingTools/EditTool.EditTool"};
constexpr std::array<std::string_view, 3> LoginResources{
    "/Game/Items/ResourcePickups/WoodItemData.WoodItemData",
    "/Game/Items/ResourcePickups/StoneItemData.StoneItemData",
    "/Game/Items/ResourcePickups/MetalItemData.MetalItemData"};
constexpr std::string_view LoginDefaultRifle = "/Game/Orvane/Items/Weapons/WID_Assault_Auto_Common.WID_Assault_Auto_Common";
constexpr std::string_view LoginDefaultExtraAmmo =
    "/Game/Orvane/Items/Ammo/OrvaneAmmoDataBulletsLight.OrvaneAmmoDataBulletsLight:150,"
    "/Game/Orvane/Items/Ammo/AmmoDataBulletsMedium.AmmoDataBulletsMedium:150,"
    "/Game/Orvane/Items/Ammo/AmmoDataBulletsHeavy.AmmoDataBulletsHeavy:30,"
    "/Game/Orvane/Items/Ammo/AmmoDataShells.AmmoDataShells:60,"
    "/Game/Orvane/Items/Ammo/AmmoDataRockets.AmmoDataRockets:20";
// Three small shield potions and five bandages.
constexpr std::string_view LoginDefaultConsumables = "Orvane_ShieldSmall:3,Orvane_Bandage:5";
constexpr std::string_view LoginDefaultHero = "/Game/Orvane/Heroes/HID_Default.HID_Default";
constexpr std::string_view LoginDefaultHead = "/Game/Orvane/Characters/Parts/Head_Default.Head_Default";
constexpr std::string_view LoginDefaultBody = "/Game/Orvane/Characters/Parts/Body_Default.Body_Default";
constexpr std::string_view LoginEmptyBackpack = "/Game/Orvane/Characters/Parts/Backpack_Empty.Backpack_Empty";

FActorSpawnParameters LoginSpawnParams(AActor* Owner = nullptr)
{
    FActorSpawnParameters Params;
    Params.ObjectFlags = static_cast<uint32_t>(EObjectFlags::Transient);
    Params.Owner = Owner;
    return Params;
}

void LoginAddRow(FWorldRandom& Random, AZorvInventory& Inventory, std::string_view Path, int32_t Count)
{
    FZorvItemEntry Entry(Random);
    Entry.ItemDefinition = UAssetRegistry::GetOrCreate(Path);
    Entry.Count = Count;
    Inventory.Inventory.Add(std::move(Entry));
}

// Pieces of a loadout list: split at ",", space and tab, empty pieces
// dropped.
std::vector<std::string_view> LoginSplitList(std::string_view Text)
{
    std::vector<std::string_view> Pieces;
    size_t Start = 0;
    for (size_t At = 0; At <= Text.size(); ++At)
    {
        if (At == Text.size() || Text[At] == ',' || Text[At] == ' ' || Text[At] == '\t')
        {
            const std::string_view Piece = FInvariantNumber::Trim(Text.substr(Start, At - Start));
            if (!Piece.empty()) Pieces.push_back(Piece);
            Start = At + 1;
        }
    }
    return Pieces;
}

void LoginAddExtraAmmo(FWorldRandom& Random, AZorvInventory& Inventory, std::string_view Setting)
{
    if (Setting == "none") return;
    const std::string_view List = Setting.empty() ? LoginDefaultExtraAmmo : Setting;
    for (const std::string_view Piece : LoginSplitList(List))
    {
        const size_t Colon = Piece.rfind(':');
        std::string_view Path = Piece;
        int32_t Count = 60;
        if (Colon != std::string_view::npos && Colon != 0)
        {
            Path = Piece.substr(0, Colon);
            const std::optional<int32_t> Parsed = FInvariantNumber::ParseInt32(Piece.substr(Colon + 1));
            Count = Parsed && *Parsed >= 1 ? *Parsed : 60;
        }
        UObject* Definition = UAssetRegistry::GetOrCreate(Path);
        std::vector<FZorvItemEntry>& Rows = Inventory.Inventory.Items;
        auto Same = std::find_if(Rows.begin(), Rows.end(),
                                 [&](const FZorvItemEntry& Row) { return Row.ItemDefinition == Definition; });
        if (Same != Rows.end())
        {
            Same->Count = std::max(Same->Count, Count);
            Inventory.Inventory.MarkItemDirty(*Same);
        }
        else
            LoginAddRow(Random, Inventory, Path, Count);
    }
}

void LoginAddConsumables(FWorldRandom& Random, AZorvInventory& Inventory, const std::optional<std::string>& Setting)
{
    if (Setting == std::optional<std::string>("none")) return;
    std::string_view List = Setting ? std::string_view(*Setting) : std::string_view();
    if (List.empty())
    {
        List = LoginDefaultConsumables;
        Log::Line(fmt::format("AGameModeBase: STARTING_CONSUMABLES is unset, using the default '{}'. Pass "
                              "STARTING_CONSUMABLES=none to hand out none - an EMPTY value will not do it, PowerShell "
                              "deletes the variable instead.",
                              LoginDefaultConsumables));
    }
    for (const std::string_view Piece : LoginSplitList(List))
    {
        const size_t Colon = Piece.find(':');
        const std::string_view Name = Piece.substr(0, Colon);
        std::optional<std::string> Path = ZorvConsumables::ItemPathFor(Name);
        if (const FTrapDef* Trap = Path ? nullptr : ZorvTraps::ForPath(Name)) Path = Trap->ItemPath;
        if (!Path) Path = ZorvGadgetSystem::ItemPathFor(Name);
        if (!Path)
        {
            Log::Line(fmt::format("AGameModeBase: STARTING_CONSUMABLES names '{}', which is in neither "
                                  "ZorvConsumables.Generated nor ZorvTraps.Generated - skipping",
                                  Name));
            continue;
        }
        int32_t Count = 1;
        if (Colon != std::string_view::npos)
        {
            std::string_view CountText = Piece.substr(Colon + 1);
            // Only the first two parts count: "a:2:x" is a count of 2.
            CountText = CountText.substr(0, CountText.find(':'));
            const std::optional<int32_t> Parsed = FInvariantNumber::ParseInt32(CountText);
            if (Parsed && *Parsed >= 1) Count = *Parsed;
        }
        LoginAddRow(Random, Inventory, *Path, Count);
    }
}

bool LoginIsControl(char16_t Unit) { return Unit <= 0x1F || (Unit >= 0x7F && Unit <= 0x9F); }

bool LoginIsWhiteSpace(char16_t Unit)
{
    return (Unit >= 0x09 && Unit <= 0x0D) || Unit == 0x20 || Unit == 0x85 || Unit == 0xA0 || Unit == 0x1680 ||
           (Unit >= 0x2000 && Unit <= 0x200A) || Unit == 0x2028 || Unit == 0x2029 || Unit == 0x202F ||
           Unit == 0x205F || Unit == 0x3000;
}

void LoginTrim(std::u16string& Text)
{
    size_t Begin = 0;
    while (Begin < Text.size() && LoginIsWhiteSpace(Text[Begin])) ++Begin;
    size_t End = Text.size();
    while (End > Begin && LoginIsWhiteSpace(Text[End - 1])) --End;
    Text = Text.substr(Begin, End - Begin);
}

std::string LoginToUtf8(const std::u16string& Units)
{
    std::string Out;
    for (size_t At = 0; At < Units.size(); ++At)
    {
        const char16_t Unit = Units[At];
        if (Unit >= 0xD800 && Unit <= 0xDBFF && At + 1 < Units.size() && Units[At + 1] >= 0xDC00 &&
            Units[At + 1] <= 0xDFFF)
        {
            FUtf16::AppendUtf8(Out, 0x10000 + ((char32_t(Unit) - 0xD800) << 10) + (char32_t(Units[At + 1]) - 0xDC00));
            ++At;
        }
        else
        {
            // A lone surrogate has no UTF-8 form.
            FUtf16::AppendUtf8(Out, Unit >= 0xD800 && Unit <= 0xDFFF ? char32_t(0xFFFD) : char32_t(Unit));
        }
    }
    return Out;
}

// The locker's cosmetics on a new pawn. Styles are sent only against an
// outfit: a variant channel alone means nothing to the client.
void ApplyLockerToPawn(APawn& Pawn, const FLockerLoadout& Locker)
{
    APawn::FCosmeticLoadout& Cosmetics = Pawn.CosmeticLoadout;
    if (Locker.GliderItemPath) Cosmetics.Glider = UAssetRegistry::GetOrCreate(*Locker.GliderItemPath);
    if (Locker.BackpackItemPath) Cosmetics.Backpack = UAssetRegistry::GetOrCreate(*Locker.BackpackItemPath);
    if (Locker.PickaxeItemPath) Cosmetics.Pickaxe = UAssetRegistry::GetOrCreate(*Locker.PickaxeItemPath);
    if (Locker.CharacterItemPath)
    {
        Cosmetics.Character = UAssetRegistry::GetOrCreate(*Locker.CharacterItemPath);
        Cosmetics.CharacterVariantChannels.clear();
        std::string Tags;
        for (const ZorvLockerProfile::FLockerVariant& Variant : Locker.Variants)
        {
            Cosmetics.CharacterVariantChannels.push_back(FCosmeticVariantChannel{
                FName(Variant.ChannelTag.value_or("")), FName(Variant.ActiveTag.value_or("")),
                Variant.ItemPath ? UAssetRegistry::GetOrCreate(*Variant.ItemPath) : nullptr});
            if (!Tags.empty()) Tags += ", ";
            Tags += Variant.ActiveTag.value_or("");
        }
        Cosmetics.bForceUpdateVariants = !Cosmetics.CharacterVariantChannels.empty();
        if (!Cosmetics.CharacterVariantChannels.empty())
            Log::Line(fmt::format("AGameModeBase: {} variant channel(s) on the pawn - {}",
                                  Cosmetics.CharacterVariantChannels.size(), Tags));
    }
    else if (!Locker.Variants.empty())
    {
        Log::Line("AGameModeBase: the locker has styles but no outfit item to resolve them against - sending neither, "
                  "since a variant channel alone means nothing.");
    }
}

} // namespace

std::string AGameModeBase::ParseOption(std::string_view Options, std::string_view Key)
{
    size_t Start = 0;
    while (Start <= Options.size())
    {
        size_t End = Options.find('?', Start);
        if (End == std::string_view::npos) End = Options.size();
        const std::string_view Piece = Options.substr(Start, End - Start);
        if (Piece.size() > Key.size() && Piece[Key.size()] == '=')
        {
            bool bSame = true;
            for (size_t At = 0; At < Key.size() && bSame; ++At)
                bSame = std::tolower(static_cast<unsigned char>(Piece[At])) ==
                        std::tolower(static_cast<unsigned char>(Key[At]));
            if (bSame) return std::string(Piece.substr(Key.size() + 1));
        }
        Start = End + 1;
    }
    return {};
}

std::string AGameModeBase::SanitizePlayerName(std::string_view Name) const
{
    const RErederIzuravi& Settings = WorldOptions();
    const bool bKeepNewlines = Settings[GameModeSettings::PlayerNameKeepNewlines];
    std::u16string Out;
    bool bLastWasBreak = true;
    FUtf16::ForEachUnit(Name, [&](char16_t Unit) {
        if (bKeepNewlines && Unit == u'\r') return;
        if (bKeepNewlines && Unit == u'\n')
        {
            while (!Out.empty() && Out.back() == u' ') Out.pop_back();
            Out.push_back(Unit);
            bLastWasBreak = true;
            return;
        }
        if (!LoginIsControl(Unit) && !LoginIsWhiteSpace(Unit))
        {
            Out.push_back(Unit);
            bLastWasBreak = false;
            return;
        }
        if (!bLastWasBreak) Out.push_back(u' ');
        bLastWasBreak = true;
    });
    LoginTrim(Out);
    const size_t MaxLength = static_cast<size_t>(Settings[GameModeSettings::PlayerNameMaxLength]);
    if (Out.size() > MaxLength)
    {
        size_t Keep = MaxLength;
        if (Out[Keep - 1] >= 0xD800 && Out[Keep - 1] <= 0xDBFF) --Keep;
        Out.resize(Keep);
        LoginTrim(Out);
    }
    return LoginToUtf8(Out);
}

std::string AGameModeBase::PreCompensateName(std::string_view Name) const
{
    const std::optional<int32_t> Shift = WorldOptions()[GameModeSettings::NamePrecompensate];
    if (!Shift) return std::string(Name);

    std::u16string Units;
    FUtf16::ForEachUnit(Name, [&](char16_t Unit) { Units.push_back(Unit); });
    const int64_t Pad = (4 - static_cast<int64_t>(Units.size() % 4)) % 4;
    int32_t Swaps = 0;
    for (size_t Index = 0; Index < Units.size(); ++Index)
    {
        const int64_t Offset = ((static_cast<int64_t>(Index) + Pad) * 3 + *Shift) % 8;
        const int32_t Down = static_cast<int32_t>(Offset < 0 ? Offset + 8 : Offset);
        char16_t Unit = Units[Index];
        // Shifted below the printable range the client would show a control
        // character: a lookalike from higher up survives the shift.
        if (static_cast<int32_t>(Unit) - Down < 32)
        {
            if (Unit == u' ')
            {
                Unit = u'\u3000';
                ++Swaps;
            }
            else if (Unit >= u'!' && Unit <= u'&')
            {
                Unit = static_cast<char16_t>(Unit + 0xFEE0);
                ++Swaps;
            }
        }
        Units[Index] = static_cast<char16_t>(Unit - Down);
    }
    const std::string Output = LoginToUtf8(Units);
    if (Swaps > 0)
        Log::Line(fmt::format("AGameModeBase: NAME_PRECOMPENSATE swapped {} character(s) for printable lookalikes - "
                              "compensated as-is they would have been sent as control characters",
                              Swaps));
    Log::Line(fmt::format("AGameModeBase: NAME_PRECOMPENSATE={} - sending \"{}\" so the client's squad list should read "
                          "\"{}\"",
                          *Shift, Output, Name));
    return Output;
}

float AGameModeBase::EnvFloat(const FFloatSetting& Setting) const { return WorldOptions()[Setting]; }

AZorvTeamPrivateInfo* AGameModeBase::GetOrCreateTeamPrivateInfo(UWorld& World, uint8_t Team)
{
    if (!ManagementActorsEnabled()) return nullptr;
    if (auto Found = TeamPrivateInfos.find(Team); Found != TeamPrivateInfos.end() && Found->second.IsValid())
        return Found->second.Get();
    auto* Info = World.TrySpawnActor<AZorvTeamPrivateInfo>(GUClassArray::StaticClass<AZorvTeamPrivateInfo>(),
                                                          LoginSpawnParams(), "AGameModeBase");
    if (Info == nullptr)
    {
        Log::Line(fmt::format("AGameModeBase: failed to spawn AZorvTeamPrivateInfo for team {}", Team));
        return nullptr;
    }
    Info->Role = ENetRole::Authority;
    Info->SetReplicates(true);
    TeamPrivateInfos[Team] = Info;
    Log::Line(fmt::format("AGameModeBase: spawned AZorvTeamPrivateInfo '{}' for team {}", Info->Name.ToString(), Team));
    return Info;
}

APlayerController* AGameModeBase::Login(std::string_view Options, const FUniqueNetIdRepl& UniqueId, std::string& Error)
{
    Error.clear();
    UWorld* World = GetWorld();
    if (GameSession == nullptr)
    {
        Error = "Failed to spawn player controller, GameSession is null";
        return nullptr;
    }
    if (World == nullptr)
    {
        Error = "Failed to spawn player controller, World is null";
        return nullptr;
    }
    const RErederIzuravi& Settings = World->Options;

    auto* Controller = World->TrySpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>(),
                                                               LoginSpawnParams(), "AGameModeBase.Login");
    if (Controller != nullptr) Controller->CreateInteractionComponent();
    std::optional<FLockerLoadout> Locker;
    if (UniqueId.IsValid() && !UniqueId.Get()->Contents.empty())
        Locker = ZorvLockerProfile::For(*World, UniqueId.Get()->Contents);
    if (Controller == nullptr)
    {
        Error = "Failed to spawn player controller";
        return nullptr;
    }
    Controller->LockerLoadout = Locker;

    if (auto* Inventory = World->TrySpawnActor<AZorvInventory>(GUClassArray::StaticClass<AZorvInventory>(),
                                                               LoginSpawnParams(Controller), "AGameModeBase.Login"))
    {
        Inventory->Role = ENetRole::Authority;
        Inventory->SetReplicates(true);
        Inventory->Owner = Controller;
        LoginAddRow(World->Random, *Inventory, Locker && Locker->PickaxeWeaponPath ? std::string_view(*Locker->PickaxeWeaponPath)
                                                                    : LoginDefaultPickaxe,
                    1);
        for (const std::string_view Tool : LoginBuildingTools) LoginAddRow(World->Random, *Inventory, Tool, 1);
        const int32_t Resources = Settings[GameModeSettings::StartingResources];
        for (const std::string_view Resource : LoginResources) LoginAddRow(World->Random, *Inventory, Resource, Resources);
        const std::optional<std::string>& Weapon = Settings[GameModeSettings::StartingWeapon];
        const std::string_view WeaponPath = Weapon && !Weapon->empty() ? std::string_view(*Weapon) : LoginDefaultRifle;
        FZorvItemEntry WeaponRow = ZorvWeaponActorClasses::WorldLootEntry(World->Random, WeaponPath, 1);
        UObject* const Ammo = ZorvWeaponActorClasses::AmmoItemFor(WeaponRow.ItemDefinition);
        Inventory->Inventory.Add(std::move(WeaponRow));
        if (Ammo != nullptr)
        {
            FZorvItemEntry AmmoRow(World->Random);
            AmmoRow.ItemDefinition = Ammo;
            AmmoRow.Count = Settings[GameModeSettings::StartingAmmo];
            Inventory->Inventory.Add(std::move(AmmoRow));
        }
        LoginAddExtraAmmo(World->Random, *Inventory, Settings[GameModeSettings::StartingExtraAmmo].value_or(""));
        LoginAddConsumables(World->Random, *Inventory, Settings[GameModeSettings::StartingConsumables]);
        Controller->WorldInventory = Inventory;
    }

    if (auto* Broadcast = World->TrySpawnActor<AZorvBroadcastRemoteClientInfo>(
            GUClassArray::StaticClass<AZorvBroadcastRemoteClientInfo>(), LoginSpawnParams(Controller),
            "AGameModeBase.Login"))
    {
        Broadcast->Role = ENetRole::Authority;
        Broadcast->SetReplicates(true);
        Broadcast->Owner = Controller;
        Broadcast->bActive = true;
        Controller->BroadcastRemoteClientInfo = Broadcast;
    }

    auto* PlayerState = World->TrySpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>(),
                                                           LoginSpawnParams(), "AGameModeBase.Login");
    if (PlayerState == nullptr) return Controller;
    PlayerState->Role = ENetRole::Authority;
    PlayerState->SetReplicates(true);
    // A match's player draws its hero id from the match, so that a seeded
    // match replays.
    PlayerState->HeroId = World->Random.NewGuid().ToString();
    PlayerState->UniqueId = UniqueId;
    PlayerState->PlayerID = ++NextPlayerId;
    PlayerState->TeamIndex = static_cast<uint8_t>(std::min(NumJoined + 3, 255));
    PlayerState->SquadId = static_cast<uint8_t>(NumJoined % 256);
    ++NumJoined;

    if (AZorvTeamPrivateInfo* TeamInfo = GetOrCreateTeamPrivateInfo(*World, PlayerState->TeamIndex))
    {
        TeamInfo->TeamIndex = PlayerState->TeamIndex;
        PlayerState->PlayerTeamPrivate = TeamInfo;
    }

    const std::optional<std::string>& FixedName = Settings[GameModeSettings::PlayerName];
    std::string Name = SanitizePlayerName(FixedName && !FixedName->empty() ? *FixedName : ParseOption(Options, "Name"));
    if (Name.empty()) Name = "Player" + std::to_string(NumJoined);
    PlayerState->PlayerNamePrivate = PreCompensateName(Name);

    StartWarmupClock(World->TimeSeconds);

    if (!bWarmupEnded || Settings[GameModeSettings::LateJoin] == std::optional<std::string>("play"))
    {
        if (GameState != nullptr)
        {
            GameState->TeamCount = NumJoined;
            GameState->TotalPlayers = NumJoined;
            GameState->PlayersLeft = NumJoined == 1 ? 1 : GameState->PlayersLeft + 1;
        }
        PlayerState->bInAircraft = bWarmupEnded;
    }
    else
    {
        Controller->bMarkedAlive = false;
        LateSpectateAt[Controller] = World->TimeSeconds + EnvFloat(GameModeSettings::LateJoinSpectateDelay);
        LateJoiners.insert(Controller);
        if (GameState != nullptr) GameState->TeamCount = NumJoined;
        Log::Line(fmt::format("AGameModeBase.Login: \"{}\" joined after warmup - they will spectate (LATE_JOIN=play lets "
                              "them play instead)",
                              Name));
    }
    Log::Line(fmt::format("AGameModeBase.Login: \"{}\" - TeamIndex={} SquadId={} bInAircraft={}, TeamCount={}", Name,
                          PlayerState->TeamIndex, PlayerState->SquadId, PlayerState->bInAircraft ? "True" : "False",
                          GameState != nullptr ? std::to_string(GameState->TeamCount) : std::string()));

    PlayerState->Owner = Controller;

    const auto SubObjectFlags = static_cast<EObjectFlags>(0x40040);
    auto* Component = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
        PlayerState, GUClassArray::StaticClass<UZorvAbilitySystemComponent>(), FName("AbilitySystemComponent"),
        SubObjectFlags);
    PlayerState->AbilitySystemComponent = Component;
    if (Component != nullptr)
    {
        Component->OwnerActor = PlayerState;
        for (const std::string_view SetName : AttributeSetNames)
        {
            UZorvAttributeSet* Set = nullptr;
            const FName ObjectName(SetName);
            if (SetName == "MovementSet")
            {
                auto* Movement = UObjectGlobals::NewObject<UZorvMovementSet>(
                    PlayerState, GUClassArray::StaticClass<UZorvMovementSet>(), ObjectName, SubObjectFlags);
                UZorvMovementSet::ApplyOptions(*Movement, Settings);
                PlayerState->MovementSet = Movement;
                Set = Movement;
            }
            else if (SetName == "HealthSet")
            {
                auto* Health = UObjectGlobals::NewObject<UZorvHealthSet>(
                    PlayerState, GUClassArray::StaticClass<UZorvHealthSet>(), ObjectName, SubObjectFlags);
                const float MaxHealth = EnvFloat(GameModeSettings::PlayerMaxHealth);
                UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::MaxHealth, MaxHealth);
                UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::Health,
                                    Settings[GameModeSettings::PlayerHealth].value_or(MaxHealth));
                UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::MaxShield,
                                    EnvFloat(GameModeSettings::PlayerMaxShield));
                UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::Shield,
                                    EnvFloat(GameModeSettings::PlayerShield));
                PlayerState->HealthSet = Health;
                Set = Health;
            }
            else if (SetName == "PlayerAttrSet")
            {
                auto* Stamina = UObjectGlobals::NewObject<UZorvPlayerAttrSet>(
                    PlayerState, GUClassArray::StaticClass<UZorvPlayerAttrSet>(), ObjectName, SubObjectFlags);
                UZorvPlayerAttrSet::ApplyOptions(*Stamina, Settings);
                PlayerState->StaminaSet = Stamina;
                Set = Stamina;
            }
            else if (SetName == "AdvancedMovementSet")
            {
                auto* Advanced = UObjectGlobals::NewObject<UZorvAdvancedMovementSet>(
                    PlayerState, GUClassArray::StaticClass<UZorvAdvancedMovementSet>(), ObjectName, SubObjectFlags);
                PlayerState->AdvancedMovementSet = Advanced;
                Set = Advanced;
            }
            else
            {
                Set = UObjectGlobals::NewObject<UZorvAttributeSet>(
                    PlayerState, GUClassArray::StaticClass<UZorvAttributeSet>(), ObjectName, SubObjectFlags);
            }
            if (Set != nullptr) Component->SpawnedAttributes.push_back(Set);
        }
    }

    const std::optional<std::string>& Aggregator = Settings[GameModeSettings::HealthAggregatorEffect];
    if (Component != nullptr && Aggregator && !Aggregator->empty())
    {
        Log::Line(fmt::format(
            "AGameModeBase.Login: HEALTH_AGGREGATOR_EFFECT is set to '{}'. IF THE CLIENT CANNOT LOAD THAT ASSET, this "
            "poisons the PlayerState channel: the reference is announced as a must-be-mapped GUID and the client queues "
            "every later bunch on that channel behind it, which stops ability grants dead. A Blueprint CDO is "
            "'Default__<Name>_C' - a path missing the _C resolves to nothing and is exactly the bug this warning exists "
            "for. Unset this variable unless you have confirmed the path with `pakreader exports`.",
            *Aggregator));
        if (Aggregator->size() < 2 || !Aggregator->ends_with("_C"))
            Log::Line(fmt::format("AGameModeBase.Login: '{}' does not end in _C. Almost every GameplayEffect in Kelvoran "
                                  "is a BLUEPRINT, whose CDO is Default__<Name>_C. This is the exact shape of the path "
                                  "that stalled a player's whole PlayerState channel on 2026-09-08.",
                                  *Aggregator));
        // A value that is no package.object path names no asset: no effect,
        // rather than a login that fails for every player.
        UObject* Effect = nullptr;
        try
        {
            Effect = UAssetRegistry::GetOrCreate(*Aggregator);
        }
        catch (const std::invalid_argument&)
        {
            Log::Line(fmt::format("AGameModeBase.Login: HEALTH_AGGREGATOR_EFFECT '{}' is not a package.object path - "
                                  "no effect given",
                                  *Aggregator));
        }
        if (Effect != nullptr)
            UZorvAbilitySystemComponent::AddActiveGameplayEffect(*Component, Effect,
                                                                 EnvFloat(GameModeSettings::HealthAggregatorMagnitude),
                                                                 World->TimeSeconds);
    }

    Log::Line("AGameModeBase.Login: PlayerState UniqueId=" + UniqueId.ToDebugString());

    if (GameState != nullptr)
    {
        GameState->GameMemberInfoArray.Add(FGameMemberInfo::For(UniqueId, PlayerState->SquadId, PlayerState->TeamIndex));
    }

    PlayerState->bHasFinishedLoading = true;
    PlayerState->bHasStartedPlaying = Settings[GameModeSettings::HasStartedPlaying];
    PlayerState->HeroType = UAssetRegistry::GetOrCreate(LoginDefaultHero);
    PlayerState->CharacterData.Parts[0] = UAssetRegistry::GetOrCreate(LoginDefaultHead);
    PlayerState->CharacterData.Parts[1] = UAssetRegistry::GetOrCreate(LoginDefaultBody);
    PlayerState->CharacterData.Parts[3] = UAssetRegistry::GetOrCreate(LoginEmptyBackpack);
    PlayerState->CharacterData.WasPartReplicatedFlags = 11;
    if (Locker)
    {
        ZorvLockerProfile::Apply(*PlayerState, *Locker);
        Log::Line("AGameModeBase.Login: locker - " + Locker->Summary);
    }

    Controller->PlayerState = PlayerState;
    return Controller;
}

void AGameModeBase::SetTeam(UWorld& World, APlayerState& PlayerState, uint8_t Team)
{
    if (Team < 3 || Team == PlayerState.TeamIndex) return;
    const uint8_t OldTeam = PlayerState.TeamIndex;
    const uint8_t OldSquad = PlayerState.SquadId;
    PlayerState.TeamIndex = Team;
    PlayerState.SquadId = static_cast<uint8_t>(Team - 3);
    AZorvTeamPrivateInfo* TeamInfo = GetOrCreateTeamPrivateInfo(World, Team);
    if (TeamInfo != nullptr) TeamInfo->TeamIndex = Team;
    PlayerState.PlayerTeamPrivate = TeamInfo;
    PlayerState.FlushNetDormancy();

    if (GameState != nullptr)
    {
        std::vector<FGameMemberInfo>& Members = GameState->GameMemberInfoArray.Items;
        auto Found = std::find_if(Members.begin(), Members.end(), [&](const FGameMemberInfo& Item) {
            return Item.TeamIndex == OldTeam && Item.SquadId == OldSquad && Item.MemberUniqueId == PlayerState.UniqueId;
        });
        if (Found == Members.end())
            Found = std::find_if(Members.begin(), Members.end(), [&](const FGameMemberInfo& Item) {
                return Item.TeamIndex == OldTeam && Item.SquadId == OldSquad;
            });
        if (Found != Members.end())
        {
            Members.erase(Found);
            GameState->GameMemberInfoArray.MarkArrayDirty();
        }
        GameState->GameMemberInfoArray.Add(FGameMemberInfo::For(PlayerState.UniqueId, PlayerState.SquadId, Team));
        GameState->FlushNetDormancy();
    }
    // The client asked for the change (and may ask again): within its budget.
    Log::FormatFromPeer("AGameModeBase: {} moved from team {} to team {}.",
                        PlayerState.PlayerNamePrivate.empty() ? PlayerState.Name.ToString() : PlayerState.PlayerNamePrivate,
                        OldTeam, Team);
}

std::optional<FVector> AGameModeBase::ParseSpawnLocation(std::optional<std::string_view> Text)
{
    if (!Text || FInvariantNumber::Trim(*Text).empty()) return std::nullopt;
    std::vector<float> Values;
    bool bParsed = true;
    std::string_view Rest = *Text;
    while (true)
    {
        const size_t Comma = Rest.find(',');
        const std::string_view Piece = FInvariantNumber::Trim(Rest.substr(0, Comma));
        if (!Piece.empty())
        {
            const std::optional<float> Value = FInvariantNumber::ParseFloat(Piece, true);
            if (!Value) bParsed = false;
            else Values.push_back(*Value);
        }
        if (Comma == std::string_view::npos) break;
        Rest.remove_prefix(Comma + 1);
    }
    if (bParsed && Values.size() == 3) return FVector{Values[0], Values[1], Values[2]};
    Log::Line(fmt::format("AGameModeBase: SPAWN_LOCATION='{}' is not \"X,Y,Z\" - using the spawn island instead.", *Text));
    return std::nullopt;
}

std::optional<FVector> AGameModeBase::SpawnLocationOverride() const
{
    const std::optional<std::string>& Value = WorldOptions()[GameModeSettings::SpawnLocation];
    return ParseSpawnLocation(Value ? std::optional<std::string_view>(*Value) : std::nullopt);
}

APawn* AGameModeBase::SpawnAndPossessPawn(UWorld& World, APlayerController& Controller, const FVector& Location)
{
    auto* Pawn = World.TrySpawnActor<APawn>(GUClassArray::StaticClass<APawn>(), LoginSpawnParams(),
                                            "AGameModeBase.SpawnAndPossessPawn");
    if (Pawn == nullptr) return nullptr;
    Pawn->Role = ENetRole::Authority;
    Pawn->SetReplicates(true);
    Pawn->RemoteRole = ENetRole::AutonomousProxy;
    Pawn->SetActorLocation(Location);
    if (!Pawn->ReplicatesMovement())
    {
        Pawn->SetReplicateMovement(true);
        Pawn->MarkReplicatedPropertySetChanged();
    }
    Controller.Possess(Pawn);
    if (APlayerState* PlayerState = Controller.PlayerState.Get())
        if (PlayerState->AbilitySystemComponent != nullptr) PlayerState->AbilitySystemComponent->AvatarActor = Pawn;
    if (const std::optional<FLockerLoadout>& Locker = Controller.LockerLoadout) ApplyLockerToPawn(*Pawn, *Locker);
    if (World.Options[GameModeSettings::SpawnEquip])
    {
        const AZorvInventory* Inventory = Controller.WorldInventory.Get();
        if (Inventory != nullptr && !Inventory->Inventory.Items.empty())
            Pawn->EquipInventoryItem(Inventory->Inventory.Items.front());
    }
    else
    {
        Log::Line("AGameModeBase: not pre-equipping - the real server lets the client's own "
                  "ServerExecuteInventoryItem choose the first weapon (SPAWN_EQUIP=1 to restore)");
    }
    return Pawn;
}

void AGameModeBase::PostLogin(APlayerController& Controller)
{
    UWorld* World = GetWorld();
    if (World == nullptr) return;
    const std::optional<FVector> Override = SpawnLocationOverride();
    const FVector Location = Override ? *Override : ZorvWarmupStarts::Next(*World);
    SpawnAndPossessPawn(*World, Controller, Location);
    Log::Line(fmt::format("AGameModeBase.RestartPlayer: pawn starts at {}{}", Location.ToString(),
                          SpawnLocationOverride() ? " (SPAWN_LOCATION override)"
                                                  : " (spawn island, 1 of 121 warmup starts)"));
}

void AGameModeBase::Logout(UObject& PlayerControllerObject, const UNetConnection* /*Connection*/)
{
    auto* Controller = dynamic_cast<APlayerController*>(&PlayerControllerObject);
    if (Controller == nullptr) return;
    // Taken before the controller goes: its entries keep its key when stale.
    const TWeakObjectPtr<APlayerController> Player(Controller);
    APlayerState* PlayerState = Controller->PlayerState.Get();
    const std::string Name = PlayerState != nullptr ? PlayerState->PlayerNamePrivate : Controller->Name.ToString();
    UWorld* World = GetWorld();
    // A player waiting to come back still counts as in the match.
    const bool bAlive = (Controller->bMarkedAlive && (PlayerState == nullptr || !PlayerState->bEliminated)) ||
                        (World != nullptr && ZorvRespawn::IsPending(*World, *Controller));

    if (APawn* Pawn = Controller->Pawn.Get())
    {
        if (auto* Vehicle = dynamic_cast<AZorvOrvaneVehicle*>(Pawn->VehicleStateRep.Vehicle.Get()))
            ZorvVehicleSystem::Exit(*Pawn, *Vehicle, "the player left the match");
        Pawn->UnequipCurrentWeapon();
        Controller->UnPossess();
        Pawn->Destroy();
    }
    if (PlayerState != nullptr && PlayerState->AbilitySystemComponent != nullptr)
        PlayerState->AbilitySystemComponent->AvatarActor = nullptr;
    if (AZorvInventory* Inventory = Controller->WorldInventory.Get()) Inventory->Destroy();
    if (AZorvBroadcastRemoteClientInfo* Broadcast = Controller->BroadcastRemoteClientInfo.Get()) Broadcast->Destroy();

    if (PlayerState != nullptr)
    {
        if (GameState != nullptr)
        {
            // By the player's unique id first: two players of one team and
            // squad would otherwise lose each other's roster entry.
            std::vector<FGameMemberInfo>& Members = GameState->GameMemberInfoArray.Items;
            auto Found = std::find_if(Members.begin(), Members.end(), [&](const FGameMemberInfo& Item) {
                return Item.TeamIndex == PlayerState->TeamIndex && Item.SquadId == PlayerState->SquadId &&
                       Item.MemberUniqueId == PlayerState->UniqueId;
            });
            if (Found != Members.end())
            {
                Members.erase(Found);
                GameState->GameMemberInfoArray.MarkArrayDirty();
            }
            if (bAlive && GameState->PlayersLeft > 0) --GameState->PlayersLeft;
        }
        PlayerState->Destroy();
    }
    // While the controller still resolves: the emote state keys its
    // players by weak reference.
    ZorvEmoteSystem::OnLogout(*Controller);
    Controller->Destroy();

    BusPawnDestroyAt.erase(Player);
    BusGotoStateAt.erase(Player);
    BusViewTargetProbeAt.erase(Player);
    BusBoarded.erase(Player);
    BusBoardingHoldUntil.erase(Player);
    BusBoardedAt.erase(Player);
    LateSpectateAt.erase(Player);
    LateJoiners.erase(Player);
    if (bAlive && World != nullptr) ZorvVictory::OnPlayerOut(*World, nullptr, 48);

    Log::Line(fmt::format("AGameModeBase.Logout: \"{}\" left the match ({}) - controller, pawn, PlayerState and inventory "
                          "destroyed; PlayersLeft={}",
                          Name, bAlive ? "alive" : "already eliminated",
                          GameState != nullptr ? std::to_string(GameState->PlayersLeft) : std::string()));
}

} // namespace vorel

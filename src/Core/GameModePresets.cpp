#include "Core/GameModePresets.h"

#include "Core/InvariantNumber.h"
#include "Core/TransparentStringHash.h"

#include <array>

namespace vorel
{

namespace
{

// The late-game mode: the bus flies at once over a short warmup, with the
// storm on and no mech or supply drops. The playlist is a solo one (its name
// must not contain "Squad" or "Duo", which would change team-sized defaults).
constexpr std::array<FSettingView, 12> LateGame{{
    {"AIRCRAFT_ENABLED", "1"},
    {"SAFEZONE_ENABLED", "1"},
    {"WARMUP_SECONDS", "30"},
    {"BUS_CLEAR_INVENTORY", "1"},
    {"BUS_RESET_VITALS", "1"},
    {"MECH_DROPS", "0"},
    {"SUPPLY_DROPS_ENABLED", "0"},
    {"GLIDER_DEPLOY_DISTANCE", "2500"},
    {"SAFEZONE_START_DELAY", "0"},
    {"PLAYLIST_ASSET", "/Game/Orvane/Playlists/LimitedTime/Playlist_LateGame_Solo.Playlist_LateGame_Solo"},
    {"PLAYLIST_ID", "290"},
    {"PLAYLIST_MUTATORS",
     "/Game/Orvane/Playlists/Showdown/Showdown_DropItemsOnDeath.Showdown_DropItemsOnDeath_C,"
     "/Game/Orvane/Playlists/ContextTutorial/Mutator/ContextTutorial_Mutator.ContextTutorial_Mutator_C"},
}};

// The creative mode: no bus, no storm, a day-long warmup, and the playground
// levels streamed in. The island group-master path among ADDITIONAL_LEVELS is
// what switches the creative plots on.
constexpr std::array<FSettingView, 13> Creative{{
    {"AIRCRAFT_ENABLED", "0"},
    {"SAFEZONE_ENABLED", "0"},
    {"WARMUP_SECONDS", "86400"},
    {"MECH_DROPS", "0"},
    {"SUPPLY_DROPS_ENABLED", "0"},
    {"LLAMAS_ENABLED", "0"},
    {"VEHICLES_ENABLED", "0"},
    {"RADURI", "0"},
    {"PLAYLIST_MUTATORS", ""},
    {"PLAYLIST_ASSET", "/Game/Playgrounds/Playlists/Playlist_Creative_Playground.Playlist_Creative_Playground"},
    {"PLAYLIST_ID", "35"},
    {"ADDITIONAL_LEVELS",
     "/Game/Playgrounds/Maps/Playground_Map,"
     "/Game/Playgrounds/Maps/Test/Islands/PG_Island_GroupMaster,"
     "/Game/Creative/Maps/Hub/Creative_Hub_Main,"
     "/Game/Creative/Maps/Hub/Creative_Hub_Lobby"},
    {"SPAWN_LOCATION", "286719.5,-99713.6,4180"},
}};

constexpr std::string_view PresetValue(std::string_view Key)
{
    for (const FSettingView& Setting : Creative)
        if (Setting.Key == Key) return Setting.Value;
    return {};
}

// The creative keys that no other source may change: a creative world with a
// bus, a storm or drops would not be a creative world. Each value is the
// preset's own, so the two tables cannot drift apart.
constexpr std::array<FSettingView, 6> CreativeForced{{
    {"AIRCRAFT_ENABLED", PresetValue("AIRCRAFT_ENABLED")},
    {"SAFEZONE_ENABLED", PresetValue("SAFEZONE_ENABLED")},
    {"WARMUP_SECONDS", PresetValue("WARMUP_SECONDS")},
    {"MECH_DROPS", PresetValue("MECH_DROPS")},
    {"SUPPLY_DROPS_ENABLED", PresetValue("SUPPLY_DROPS_ENABLED")},
    {"RADURI", PresetValue("RADURI")},
}};
static_assert(CreativeForced[2].Value == "86400");

constexpr std::array<FGameModePreset, 2> Presets{{
    {"lategame", LateGame},
    {"creative", Creative},
}};

} // namespace

std::string FSettingView::ToString() const
{
    return "FSettingView { Key = " + std::string(Key) + ", Value = " + std::string(Value) + " }";
}

const FGameModePreset* FGameModePresets::For(std::optional<std::string_view> Mode)
{
    if (!Mode) return nullptr;
    const std::string_view Name = FInvariantNumber::Trim(*Mode);
    for (const FGameModePreset& Preset : Presets)
        if (FCaseFoldEqual{}(Preset.Name, Name)) return &Preset;
    return nullptr;
}

std::span<const FSettingView> FGameModePresets::Forced(std::optional<std::string_view> Mode)
{
    if (Mode && FCaseFoldEqual{}(FInvariantNumber::Trim(*Mode), "creative")) return CreativeForced;
    return {};
}

} // namespace vorel

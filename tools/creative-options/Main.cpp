// vorel-creative-options FILE DEVICE_CLASSES TRAP_ROWS
//
// Writes the device option table's rows (src/Data/CreativeKnobRows.h) as the
// C++ source the server compiles in. The rows are synthetic content, made
// here from word lists of this generator's own, to the shape the table must
// have; the output is the same on every machine. The classes the lists are
// for are device classes the server knows: rows of the device class table
// (DEVICE_CLASSES, the generated CreativeDeviceComponentRows.cpp) and, for
// the lava tiles, floor traps of the trap table (TRAP_ROWS,
// src/Game/Building/Traps/TrapRows.cpp), so that a class the option table
// keys is one a client can place. What the output keeps
// (checked before writing, and again by tests/Data/CreativeKnobsTest.cpp on
// the compiled table):
//   - ClassLists: 160 rows naming 58 lists; 43 classes on the particle list,
//     27 on the beacon list, 13 on the lava-tiles list, which has no options,
//     like the storm controller's list;
//   - ListChoices: 4,572 rows of 396 options; FallbackChoices: 3,246 rows of
//     307 options, one for every option name of a list; 325 list options
//     have the fallback's map exactly, 46 have a fallback with extra labels;
//   - ListDefaults: the ten lists, 187 defaults from 188 rows (the team
//     settings' "bRunOutTimeToWin" is given False, then True);
//   - ScopedChoices: 79 keys, 683 rows;
//   - 350 option names in all, compared without case;
//   - the rows the server's readers rely on: the trigger, button and score
//     manager lists and defaults, the barrier's scale without "Normal", the
//     zone devices', the checkpoint pad's and the game-starting inventory
//     device's options, the settings machine's game settings, the two
//     island mutators.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using FChoices = std::vector<std::pair<std::string, std::string>>;

enum class EFit
{
    // The fallback has the same labels and values.
    Same,
    // The fallback has every label of the list and some more.
    Extra,
    // The fallback lacks the list's last label.
    Other,
};

struct FOption
{
    std::string Name;
    FChoices Choices;
    EFit Fit = EFit::Same;
    // Labels the fallback adds (Extra).
    FChoices Extras;
    // A shared option's map stands for the fallback; the list's own may differ.
    bool bAdjustable = false;
};

struct FList
{
    std::string Name;
    std::vector<std::string> Classes;
    std::vector<FOption> Options;
    std::vector<std::pair<std::string, std::string>> Defaults;
};

std::string Lower(std::string Text)
{
    for (char& C : Text) C = char(std::tolower(static_cast<unsigned char>(C)));
    return Text;
}

// ---- Label vocabularies --------------------------------------------------------------------

const std::vector<std::pair<std::string, std::string>>& TimeLabels()
{
    static const std::vector<std::pair<std::string, std::string>> Labels = {
        {"None", "0.0"},         {"1second", "1.0"},     {"2seconds", "2.0"},     {"3seconds", "3.0"},
        {"4seconds", "4.0"},     {"5seconds", "5.0"},    {"10seconds", "10.0"},   {"15seconds", "15.0"},
        {"20seconds", "20.0"},   {"30seconds", "30.0"},  {"45seconds", "45.0"},   {"1minute", "60.0"},
        {"2minutes", "120.0"},   {"3minutes", "180.0"},  {"5minutes", "300.0"},   {"10minutes", "600.0"},
        {"15minutes", "900.0"},  {"20minutes", "1200.0"}, {"30minutes", "1800.0"}, {"1hour", "3600.0"}};
    return Labels;
}

FChoices Time(size_t Count) { return FChoices(TimeLabels().begin(), TimeLabels().begin() + std::min(Count, TimeLabels().size())); }

// "Infinite" then 1 .. Count - 1.
FChoices Counted(size_t Count)
{
    FChoices Out{{"Infinite", "-1"}};
    for (size_t N = 1; N < Count; ++N) Out.emplace_back(std::to_string(N), std::to_string(N));
    return Out;
}

FChoices YesNo() { return {{"No", "0"}, {"Yes", "1"}}; }

const std::vector<std::string>& IndexWords()
{
    static const std::vector<std::string> Words = {
        "Default", "Low",    "Medium", "High",   "Red",    "Orange", "Yellow", "Green",  "Teal",   "Blue",
        "Purple",  "Pink",   "White",  "Black",  "Grey",   "Gold",   "Silver", "Bronze", "Crimson", "Azure",
        "Amber",   "Ivory",  "Jade",   "Onyx",   "Ruby",   "Slate",  "Coral",  "Mint",   "Plum",   "Sand"};
    return Words;
}

// Words valued 0, 1, 2, ...
FChoices Indexed(size_t Count)
{
    FChoices Out;
    for (size_t N = 0; N < Count; ++N)
        Out.emplace_back(N < IndexWords().size() ? IndexWords()[N] : "Choice" + std::to_string(N), std::to_string(N));
    return Out;
}

// Plain numbers written as decimals: 0, 5, 10, ... as "0.0", "5.0", ...
FChoices Numbers(size_t Count, int Step)
{
    FChoices Out;
    for (size_t N = 0; N < Count; ++N)
        Out.emplace_back(std::to_string(int(N) * Step), std::to_string(int(N) * Step) + ".0");
    return Out;
}

// The zones' scales: "Half", 1 to 20, then 30 to 100 in steps of 10.
FChoices ZoneScales()
{
    FChoices Out{{"Half", "0.5"}};
    for (int N = 1; N <= 20; ++N) Out.emplace_back(std::to_string(N), std::to_string(N) + ".0");
    for (int N = 30; N <= 100; N += 10) Out.emplace_back(std::to_string(N), std::to_string(N) + ".0");
    return Out;
}

FChoices Scales()
{
    return {{"Tiny", "0.25"}, {"Small", "0.5"}, {"Large", "2.0"}, {"Huge", "4.0"}, {"0.5x", "0.5"}, {"2x", "2.0"}};
}

// ---- Names ---------------------------------------------------------------------------------

const std::vector<std::string>& FirstWords()
{
    static const std::vector<std::string> Words = {
        "Spark",  "Glow",   "Drift",  "Pulse", "Flare",  "Ember", "Frost",  "Storm",  "Stone", "River",
        "Cloud",  "Shadow", "Light",  "Echo",  "Wave",   "Vapor", "Crystal", "Thorn", "Quill", "Gust",
        "Bolt",   "Shard",  "Orbit",  "Nova",  "Dune",   "Ridge", "Fern",   "Moss",   "Brine", "Cinder"};
    return Words;
}

const std::vector<std::string>& SecondWords()
{
    static const std::vector<std::string> Words = {
        "Rate",   "Radius", "Height", "Speed",  "Color",  "Sound", "Volume", "Delay",  "Amount", "Mode",
        "Size",   "Range",  "Style",  "Length", "Weight", "Angle", "Offset", "Limit",  "Chance", "Spread"};
    return Words;
}

const std::vector<std::string>& ThingWords()
{
    static const std::vector<std::string> Words = {
        "Lantern", "Gate",    "Crate",   "Beacon",  "Bell",    "Totem",   "Banner",  "Drum",    "Anvil",
        "Mirror",  "Prism",   "Fountain", "Cannon", "Rail",    "Pillar",  "Vault",   "Kiosk",   "Turbine",
        "Relay",   "Siren",   "Horn",    "Chime",   "Pylon",   "Ramp",    "Spring",  "Tower",   "Bridge",
        "Portal",  "Plinth",  "Altar",   "Statue",  "Lever",   "Valve",   "Wheel",   "Clock",   "Scale",
        "Sensor",  "Lock",    "Key",     "Hatch",   "Tank",    "Pump",    "Mast",    "Sail",    "Buoy",
        "Rope",    "Ladder",  "Chest",   "Barrelhoop", "Torch", "Candle", "Cage",    "Nest",    "Hive",
        "Shell",   "Coil",    "Gear",    "Pipe",    "Dial",    "Gauge",   "Meter",   "Panel",   "Screen",
        "Speaker", "Camera",  "Drone",   "Rocket",  "Comet",   "Meteor",  "Planet",  "Moon",    "Sun",
        "Star",    "Aurora",  "Geyser",  "Crater",  "Glacier", "Canyon",  "Mesa",    "Lagoon",  "Reef",
        "Atoll",   "Delta",   "Fjord",   "Grove",   "Meadow",  "Marsh",   "Tundra",  "Steppe",  "Bayou",
        "Cavern",  "Summit",  "Harbor",  "Quarry",  "Orchard", "Vineyard", "Garden", "Thicket", "Hollow"};
    return Words;
}

// ---- The table -----------------------------------------------------------------------------

struct FTable
{
    std::vector<FList> Lists;
    // Shared options' canonical maps, by name.
    std::map<std::string, FChoices> SharedMaps;
    std::vector<std::pair<std::string, FChoices>> FallbackOnly;
    std::vector<std::pair<std::string, FChoices>> Scoped;
};

FOption Shared(FTable& Table, const std::string& Name)
{
    FOption Option;
    Option.Name = Name;
    Option.Choices = Table.SharedMaps.at(Name);
    return Option;
}

FOption Own(const std::string& Name, FChoices Choices, EFit Fit = EFit::Same)
{
    FOption Option;
    Option.Name = Name;
    Option.Choices = std::move(Choices);
    Option.Fit = Fit;
    return Option;
}

constexpr size_t ListRowsWanted = 4572;
constexpr size_t ListOptionsWanted = 396;
constexpr size_t FallbackRowsWanted = 3246;
constexpr size_t FallbackOptionsWanted = 307;
constexpr size_t ExtraWanted = 46;
constexpr size_t OtherWanted = 25;
constexpr size_t NamesWanted = 350;
constexpr size_t ScopedKeysWanted = 79;
constexpr size_t ScopedRowsWanted = 683;

void Check(bool bOk, const std::string& What);

// The device classes the lists are for, read from the tables that name them.
struct FDeviceClasses
{
    // Class short names of the device class table, in its order.
    std::vector<std::string> Components;
    // Class short names of the trap table's floor traps (placed with a tool),
    // in its order.
    std::vector<std::string> FloorTraps;
};

std::string ReadWhole(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary);
    if (!File) throw std::runtime_error("cannot read " + Path);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

FDeviceClasses ReadDeviceClasses(const std::string& ComponentRows, const std::string& TrapRows)
{
    FDeviceClasses Out;
    const std::string Components = ReadWhole(ComponentRows);
    const std::regex ComponentRow(R"re(\{"([A-Za-z0-9_]+)"sv, "[A-Za-z0-9_]+"sv\})re");
    for (auto It = std::sregex_iterator(Components.begin(), Components.end(), ComponentRow); It != std::sregex_iterator(); ++It)
        Out.Components.push_back((*It)[1]);
    const std::string Traps = ReadWhole(TrapRows);
    const size_t Start = Traps.find("GTrapDefRows[] = {");
    if (Start == std::string::npos) throw std::runtime_error(TrapRows + " holds no trap definitions");
    const std::string Defs = Traps.substr(Start, Traps.find("};", Start) - Start);
    const std::regex TrapRow(R"re(\{"[^"]+", "[^"]+", "[^"]*\.(Trap_Floor_[A-Za-z0-9_]+_C)", false,)re");
    for (auto It = std::sregex_iterator(Defs.begin(), Defs.end(), TrapRow); It != std::sregex_iterator(); ++It)
        Out.FloorTraps.push_back((*It)[1]);
    return Out;
}

FTable Build(const FDeviceClasses& Devices)
{
    FTable Table;
    // Options many device lists carry, each with one map everywhere.
    Table.SharedMaps = {
        // Teams are labelled from 1 and valued from 0: a score manager's "2"
        // is team 1, the players of TeamIndex 4.
        {"TeamSetting", [] {
             FChoices Out{{"Any", "-1"}};
             for (int N = 1; N <= 16; ++N) Out.emplace_back(std::to_string(N), std::to_string(N - 1));
             return Out;
         }()},
        {"TimesCanTrigger", Counted(26)},
        {"TriggerDelay", Time(20)},
        {"TriggerResetDelay", Time(20)},
        {"TriggerSoundIndex", Indexed(18)},
        {"EnabledOnMinigameStart", YesNo()},
        {"EnabledIndex", {{"Disabled", "-1"}, {"Enabled", "0"}, {"Pregame", "1"}, {"Game", "2"}}},
        {"bIsVisible", YesNo()},
        {"VisibleDuringGame", {{"Hidden", "0"}, {"Visible", "1"}, {"VisibleInPregame", "2"}}},
        {"ActivatingTeam", [] {
             FChoices Out{{"Any", "-1"}};
             for (int N = 1; N <= 16; ++N) Out.emplace_back("Team" + std::to_string(N), std::to_string(N - 1));
             return Out;
         }()},
        {"TransmitEveryXTriggers", [] {
             FChoices Out;
             for (int N = 1; N <= 16; ++N) Out.emplace_back(std::to_string(N), std::to_string(N));
             return Out;
         }()},
        {"ChannelTrigger", Indexed(28)},
        {"ChannelReceive", Indexed(28)},
        {"EffectIndex", Indexed(26)},
    };
    const std::vector<std::string> SharedNames = {"TeamSetting",  "TimesCanTrigger",   "EnabledIndex",
                                                  "bIsVisible",   "VisibleDuringGame", "ActivatingTeam",
                                                  "ChannelTrigger", "ChannelReceive", "EffectIndex",
                                                  "TriggerSoundIndex"};

    size_t NameCursor = 0;
    const auto NextName = [&](const std::string& Prefix) {
        const size_t A = NameCursor % FirstWords().size();
        const size_t B = (NameCursor / FirstWords().size()) % SecondWords().size();
        ++NameCursor;
        return Prefix + FirstWords()[A] + SecondWords()[B];
    };
    size_t ThingCursor = 0;
    const auto NextThing = [&] {
        const size_t N = ThingCursor++;
        if (N < ThingWords().size()) return ThingWords()[N];
        return FirstWords()[(N / ThingWords().size()) % FirstWords().size()] + ThingWords()[N % ThingWords().size()];
    };

    // The device class table's props of one kind ("CP_P_<word><kind>_C").
    const auto PropsOf = [&](const std::string& Kind, size_t Count) {
        std::vector<std::string> Out;
        for (const std::string& Class : Devices.Components)
            if (Class.starts_with("CP_P_") && Class.ends_with(Kind + "_C") && Out.size() < Count) Out.push_back(Class);
        Check(Out.size() == Count, std::to_string(Count) + " " + Kind + " props in the device class table");
        return Out;
    };
    // The next device class of the device class table that no list names yet.
    size_t UnlistedCursor = 0;
    const auto NextUnlisted = [&] {
        std::set<std::string> Named;
        for (const FList& List : Table.Lists)
            for (const std::string& Class : List.Classes) Named.insert(Lower(Class));
        while (UnlistedCursor < Devices.Components.size() && Named.count(Lower(Devices.Components[UnlistedCursor])))
            ++UnlistedCursor;
        Check(UnlistedCursor < Devices.Components.size(), "a device class for every generic list");
        return Devices.Components[UnlistedCursor++];
    };

    size_t BarrelList = 0;
    // The trigger: the defaults the signal devices read.
    {
        FList List{"Device_Trigger_UserKnobsList", {"BP_Creative_Trigger_C"}, {}, {}};
        List.Options = {Shared(Table, "TimesCanTrigger"), Shared(Table, "TriggerDelay"),
                        Shared(Table, "TriggerResetDelay"), Shared(Table, "TransmitEveryXTriggers"),
                        Shared(Table, "EnabledOnMinigameStart"), Own("TriggeredByPlayer", YesNo()),
                        Own("TriggeredByDamage", YesNo()), Own("VisibilityInGame", {{"Hidden", "0"}, {"Visible", "1"}}),
                        Own("bReceiveDamageWhenInvisible", YesNo()), Shared(Table, "TeamSetting"),
                        Shared(Table, "TriggerSoundIndex")};
        List.Defaults = {{"TimesCanTrigger", "-1"},        {"TriggerDelay", "0.0"},
                         {"TriggerResetDelay", "0.0"},     {"TransmitEveryXTriggers", "1"},
                         {"EnabledOnMinigameStart", "True"}, {"TriggeredByPlayer", "True"},
                         {"TriggeredByDamage", "False"},   {"VisibilityInGame", "True"},
                         {"bReceiveDamageWhenInvisible", "False"}, {"TeamSetting", "-1"},
                         {"TriggerSoundIndex", "0"}};
        Table.Lists.push_back(std::move(List));
    }
    {
        FList List{"Device_Button_UserKnobsList", {"BP_Creative_Button_C"}, {}, {}};
        List.Options = {Shared(Table, "TeamSetting"),        Shared(Table, "TimesCanTrigger"),
                        Shared(Table, "TriggerDelay"),       Shared(Table, "TriggerResetDelay"),
                        Shared(Table, "TriggerSoundIndex"),  Shared(Table, "EnabledOnMinigameStart")};
        List.Defaults = {{"TeamSetting", "-1"},      {"TimesCanTrigger", "-1"},  {"TriggerDelay", "0.0"},
                         {"TriggerResetDelay", "0.0"}, {"TriggerSoundIndex", "0"}, {"EnabledOnMinigameStart", "True"},
                         {"InteractionString", "Interact"}};
        Table.Lists.push_back(std::move(List));
    }
    {
        FList List{"Device_ScoreManager_UserOptions", {"BP_Creative_ScoreManager_C"}, {}, {}};
        List.Options = {Own("ScoreValueSetting", Numbers(21, 5)),
                        Own("SubsequentScore", Numbers(11, 1)),
                        Own("MinScore", {{"-999", "-999"}, {"-100", "-100"}, {"-10", "-10"}, {"0", "0"}}),
                        Own("MaxScore", {{"999", "999"}, {"100", "100"}, {"10", "10"}, {"0", "0"}}),
                        Own("TransmitOnScore", Numbers(11, 10)),
                        Shared(Table, "TeamSetting"),
                        Own("SetScore", {{"None", "0"}, {"Add", "1"}, {"Subtract", "2"}, {"Set", "3"}}),
                        Shared(Table, "TimesCanTrigger"),
                        Shared(Table, "EnabledIndex"),
                        Shared(Table, "bIsVisible")};
        List.Defaults = {{"ScoreValueSetting", "0"}, {"SubsequentScore", "0"}, {"MinScore", "-999"},
                         {"MaxScore", "999"},        {"TransmitOnScore", "0"}, {"TeamSetting", "-1"},
                         {"SetScore", "1"},          {"TimesCanTrigger", "-1"}, {"EnabledIndex", "0"},
                         {"bIsVisible", "True"}};
        Table.Lists.push_back(std::move(List));
    }
    {
        FList List{"Device_ExplosiveBarrel_UserKnobsList", {"ExplosiveBarrel_GBA_C"}, {}, {}};
        List.Options = {Own("StartingHealthSetting", Numbers(12, 25)), Own("PlayerDamageSetting", Numbers(12, 25)),
                        Own("EnvironmentDamageSetting", Numbers(12, 50)), Own("DamageRangeSetting", Numbers(9, 256)),
                        Own("KnockbackSetting", Indexed(6))};
        List.Defaults = {{"StartingHealthSetting", "1"}, {"PlayerDamageSetting", "50"},
                         {"EnvironmentDamageSetting", "150"}, {"DamageRangeSetting", "1024"},
                         {"KnockbackSetting", "2"}};
        BarrelList = Table.Lists.size();
        Table.Lists.push_back(std::move(List));
    }
    {
        // The barrier's scales lack "Normal", which only the fallback maps.
        FList List{"Device_Barrier_UserKnobs", {"Device_Floor_Barrier_C", "Device_Wall_Barrier_C", "Device_Ceiling_Barrier_C"}, {}, {}};
        for (const char* Axis : {"ZoneXScale", "ZoneYScale", "ZoneZScale"})
        {
            FOption Option = Own(Axis, Scales(), EFit::Extra);
            Option.Extras = {{"Normal", "1.0"}};
            List.Options.push_back(std::move(Option));
        }
        List.Options.push_back(Shared(Table, "bIsVisible"));
        List.Options.push_back(Shared(Table, "EnabledIndex"));
        Table.Lists.push_back(std::move(List));
    }
    // The elimination and no-weapon zones size their boxes with their own
    // scale labels, unlike the barrier's (whose map the fallback holds).
    const auto ZoneScaleOptions = [] {
        std::vector<FOption> Out;
        for (const char* Axis : {"ZoneXScale", "ZoneYScale", "ZoneZScale"}) Out.push_back(Own(Axis, ZoneScales(), EFit::Other));
        return Out;
    };
    {
        FList List{"Device_EliminationZone_UserKnobs",
                   {"Device_Floor_EliminationZone_C", "Device_Wall_EliminationZone_C", "Device_Ceiling_EliminationZone_C"},
                   ZoneScaleOptions(), {}};
        List.Options.push_back(Own("ZoneDamageType", {{"Elimination", "0"}, {"Damage Over Time", "1"}}));
        FChoices Damage;
        for (const char* Amount : {"1", "2", "5", "10", "20", "25", "50", "100", "150", "200", "500"})
            Damage.emplace_back(Amount, std::string(Amount) + ".0");
        List.Options.push_back(Own("ZoneDamage", std::move(Damage)));
        List.Options.push_back(Own("ZoneDamagePeriodLevel", {{"1", "0"}, {"2", "1"}, {"3", "2"}, {"5", "3"}, {"10", "4"},
                                                             {"20", "5"}, {"30", "6"}, {"60", "7"}}));
        FChoices Protected{{"None", "0"}};
        for (int N = 1; N <= 16; ++N) Protected.emplace_back(std::to_string(N), std::to_string(N + 2));
        List.Options.push_back(Own("ZoneProtectedTeam", std::move(Protected)));
        List.Options.push_back(Shared(Table, "bIsVisible"));
        Table.Lists.push_back(std::move(List));
    }
    {
        FList List{"Device_NoWeaponZone_UserKnobs",
                   {"Device_Floor_NoWeaponZone_C", "Device_Wall_NoWeaponZone_C", "Device_Ceiling_NoWeaponZone_C"},
                   ZoneScaleOptions(), {}};
        List.Options.push_back(Shared(Table, "bIsVisible"));
        Table.Lists.push_back(std::move(List));
    }
    {
        FList List{"Device_PlayerCheckpoint_UserKnobs", {"Device_Floor_PlayerCheckpoint_C"}, {}, {}};
        FChoices Teams{{"Any Team", "-1"}};
        for (int N = 1; N <= 16; ++N) Teams.emplace_back("Team " + std::to_string(N), std::to_string(N - 1));
        List.Options.push_back(Own("TargetTeamIndex", std::move(Teams)));
        Table.Lists.push_back(std::move(List));
    }
    {
        // The game-starting inventory device: a placed trap (kind 21). Its
        // "TeamSetting" is not the signal devices' filter: "All" 0 gives to
        // everyone, "1" to "16" are 1 to 16, the players of TeamIndex n + 2.
        FList List{"Device_StartingInventory_UserKnobs", {"Trap_Floor_GameStartingInventory_C"}, {}, {}};
        FChoices Teams{{"All", "0"}};
        for (int N = 1; N <= 16; ++N) Teams.emplace_back(std::to_string(N), std::to_string(N));
        List.Options.push_back(Own("TeamSetting", std::move(Teams), EFit::Other));
        Table.Lists.push_back(std::move(List));
    }
    {
        // The item spawner: a placed trap (kind 20). Its "RandomOption" puts
        // the items out in order ("Off" 0), at random ("Random" 1) or from a
        // shuffled bag ("NoRepeats" 2).
        FList List{"Device_ItemSpawner_UserKnobs", {"Trap_Floor_Minigame_Spawner_C"}, {}, {}};
        List.Options.push_back(Own("RandomOption", {{"Off", "0"}, {"Random", "1"}, {"NoRepeats", "2"}}));
        Table.Lists.push_back(std::move(List));
    }
    {
        // The settings machine: the game settings the minigame reads.
        FList List{"Device_MinigameSettings_UserKnobsList", {"MinigameSettingsMachine_C"}, {}, {}};
        List.Options.push_back(Own("UIExtensionSetting", {{"Default", "-1"}, {"Creature Elimination", "0"}, {"Score", "1"}, {"Objectives", "2"}}));
        const FChoices Stats = {{"NoStat", "-1"},          {"EliminationsStat", "0"}, {"AssistsStat", "1"},
                                {"EliminatedStat", "2"},   {"ChallengesStat", "3"},   {"HealthStat", "4"},
                                {"CreatureEliminationsStat", "5"}, {"ScoreStat", "6"}, {"DestroyedStat", "7"},
                                {"TimeStat", "8"},         {"LivesLeftStat", "9"},    {"LapTimeStat", "10"}};
        for (int N = 0; N < 5; ++N) List.Options.push_back(Own("TrackedScoreStat" + std::to_string(N), Stats));
        List.Options.push_back(Own("WinCondition", {{"MostRoundWins", "0"}, {"MostScoreWins", "1"}}));
        List.Options.push_back(Own("TimeLimit", Time(20)));
        List.Options.push_back(Own("TimerDirection", {{"Down", "0"}, {"Up", "1"}}));
        // The game's own team rule, unlike the devices' team filter.
        List.Options.push_back(Own("TeamSetting", {{"FreeForAll", "0"}, {"Teams", "1"}}, EFit::Other));
        List.Options.push_back(Own("StatMultiplier", {{"None", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"5", "5"}, {"10", "10"}}));
        FChoices Kills{{"Off", "0"}};
        for (int N = 1; N <= 20; ++N) Kills.emplace_back(std::to_string(N), std::to_string(N));
        List.Options.push_back(Own("NumKillsForEndCondition", Kills));
        FChoices Score{{"Off", "0"}};
        for (int N : {1, 5, 10, 25, 50, 100, 250, 500, 1000}) Score.emplace_back(std::to_string(N), std::to_string(N));
        List.Options.push_back(Own("ScoreForEndCondition", Score));
        FChoices Rounds;
        for (int N = 1; N <= 10; ++N) Rounds.emplace_back(std::to_string(N), std::to_string(N));
        List.Options.push_back(Own("TotalRounds", Rounds));
        for (const char* Key : {"WinnerDisplayTime", "ScoreDisplayTime", "RoundWinnerDisplayTime", "RoundScoreDisplayTime"})
            List.Options.push_back(Own(Key, Time(12)));
        Table.Lists.push_back(std::move(List));
    }

    // The remaining defaults lists: options with defaults plus defaults of
    // their own (texts and words no choice maps).
    struct FDefaultsList
    {
        const char* Name;
        const char* Class;
        size_t Options;
        size_t TextDefaults;
        size_t Classes;
    };
    const FDefaultsList DefaultsLists[] = {
        {"Creative_Billboard_UserOptions", "BP_Creative_Billboard_C", 4, 3, 1},
        {"Device_Beacon_UserKnobs", "Beacon", 8, 3, 27},
        {"Device_ClassSettings_UserKnobsList", "BP_Creative_ClassSettings_C", 26, 8, 1},
        {"Device_CreativeBallSpawner_UserOptions", "BP_Creative_BallSpawner_C", 15, 4, 1},
        {"Device_HUDMessage_UserKnobsList", "BP_HUDMessage_C", 5, 4, 1},
        // The barrel's further options, beside the five its explosion reads.
        {"Device_ExplosiveBarrel_UserKnobsList", nullptr, 15, 5, 0},
        {"Device_TeamSettings_UserKnobsList", "BP_Creative_TeamSettings_C", 39, 15, 1},
    };
    size_t TextCursor = 0;
    const std::vector<std::string> TextWords = {"Interact", "SpawnPads", "Score", "", "Default", "Text", "Hello"};
    for (const FDefaultsList& Spec : DefaultsLists)
    {
        FList Made{Spec.Name, {}, {}, {}};
        FList& List = Spec.Class == nullptr ? Table.Lists[BarrelList] : Made;
        if (Spec.Class == nullptr)
            ;
        else if (Spec.Classes == 1)
            List.Classes.push_back(Spec.Class);
        else
            // The beacons of the device class table's props.
            List.Classes = PropsOf(Spec.Class, Spec.Classes);
        const bool bTeam = std::string(Spec.Name) == "Device_TeamSettings_UserKnobsList";
        for (size_t N = 0; N < Spec.Options; ++N)
        {
            FOption Option = Own(NextName(""), (N % 3 == 0) ? YesNo() : Indexed(4 + N % 9));
            Option.bAdjustable = N % 3 != 0;
            const std::string Default = (N % 3 == 0) ? ((N % 2 == 0) ? "True" : "False") : Option.Choices.front().second;
            List.Defaults.emplace_back(Option.Name, Default);
            List.Options.push_back(std::move(Option));
            if (bTeam && N == 0)
                // Given twice: the later value wins.
                List.Defaults.emplace_back("bRunOutTimeToWin", "False");
        }
        for (size_t N = 0; N < Spec.TextDefaults; ++N)
        {
            const std::string Name = NextName("Text");
            List.Defaults.emplace_back(Name, TextWords[TextCursor++ % TextWords.size()]);
        }
        if (bTeam)
        {
            // bRunOutTimeToWin is one of the team list's own text defaults.
            List.Defaults.back() = {"bRunOutTimeToWin", "True"};
        }
        if (Spec.Class != nullptr) Table.Lists.push_back(std::move(Made));
    }

    // The particle list (43 classes) and the two lists without options.
    {
        FList List{"Device_Particles_UserKnobsList", {}, {}, {}};
        List.Classes = PropsOf("Particles", 43);
        List.Options = {Shared(Table, "EffectIndex"), Shared(Table, "bIsVisible"), Shared(Table, "EnabledIndex"),
                        Shared(Table, "ChannelTrigger"), Own("ParticleScale", Scales())};
        Table.Lists.push_back(std::move(List));
    }
    {
        FList List{"Device_LavaTiles_UserKnobsList", {}, {}, {}};
        // Floor traps of the trap table carry the lava tiles' list.
        Check(Devices.FloorTraps.size() >= 13, "13 floor traps for the lava tiles");
        List.Classes.assign(Devices.FloorTraps.begin(), Devices.FloorTraps.begin() + 13);
        Table.Lists.push_back(std::move(List));
    }
    Table.Lists.push_back({"Device_StormController_UserKnobsList", {"BP_StormController_C"}, {}, {}});

    // The generic device lists: 38 more lists for 54 more classes.
    constexpr size_t GenericLists = 38;
    constexpr size_t ClassesWanted = 160;
    size_t ClassesSoFar = 0;
    for (const FList& List : Table.Lists) ClassesSoFar += List.Classes.size();
    const size_t GenericClasses = ClassesWanted - ClassesSoFar;
    std::vector<size_t> GenericListIndex;
    for (size_t N = 0; N < GenericLists; ++N)
    {
        const std::string Thing = NextThing();
        FList List{"Device_" + Thing + "_UserKnobsList", {}, {}, {}};
        const size_t Classes = 1 + (N < GenericClasses - GenericLists ? 1 : 0);
        for (size_t C = 0; C < Classes; ++C) List.Classes.push_back(NextUnlisted());
        GenericListIndex.push_back(Table.Lists.size());
        Table.Lists.push_back(std::move(List));
    }

    // Option counts: how many names are there already, how many pairs.
    const auto Names = [&] {
        std::set<std::string> Out;
        for (const FList& List : Table.Lists)
            for (const FOption& Option : List.Options) Out.insert(Lower(Option.Name));
        return Out;
    };
    size_t Pairs = 0;
    for (const FList& List : Table.Lists) Pairs += List.Options.size();
    size_t NamesNow = Names().size();
    // Shared options not used yet still count as names.
    for (const std::string& Name : SharedNames)
        if (!Names().count(Lower(Name))) ++NamesNow;
    constexpr size_t ListNamesWanted = 290;
    const size_t Unique = ListNamesWanted - NamesNow;
    if (Pairs + Unique > ListOptionsWanted) throw std::runtime_error("too many option pairs");
    const size_t SharedUses = ListOptionsWanted - Pairs - Unique;
    // Shared uses, round-robin over the generic lists; then unique options.
    for (size_t N = 0; N < SharedUses; ++N)
    {
        FList& List = Table.Lists[GenericListIndex[N % GenericLists]];
        const std::string& Name = SharedNames[(N / GenericLists + N % GenericLists) % SharedNames.size()];
        const bool bHas = std::any_of(List.Options.begin(), List.Options.end(), [&](const FOption& O) { return O.Name == Name; });
        if (bHas) throw std::runtime_error("a shared option twice in one list");
        List.Options.push_back(Shared(Table, Name));
    }
    size_t Extras = 0, Others = 0;
    for (const FList& List : Table.Lists)
        for (const FOption& Option : List.Options)
        {
            Extras += Option.Fit == EFit::Extra;
            Others += Option.Fit == EFit::Other;
        }
    for (size_t N = 0; N < Unique; ++N)
    {
        FList& List = Table.Lists[GenericListIndex[N % GenericLists]];
        FOption Option = Own(NextName(""), (N % 4 == 0) ? Time(6 + N % 10) : (N % 4 == 1) ? Numbers(5 + N % 8, 10) : Indexed(3 + N % 10));
        if (Extras < ExtraWanted)
        {
            Option.Fit = EFit::Extra;
            Option.Extras = {{"Unset", "-1"}};
            if (N % 2 == 0) Option.Extras.emplace_back("Auto", "-2");
            ++Extras;
        }
        else if (Others < OtherWanted)
        {
            Option.Fit = EFit::Other;
            ++Others;
        }
        else
            Option.bAdjustable = true;
        List.Options.push_back(std::move(Option));
    }

    // Rows: grow or shrink adjustable options (numbers) to the wanted count.
    const auto ListRows = [&] {
        size_t Rows = 0;
        for (const FList& List : Table.Lists)
            for (const FOption& Option : List.Options) Rows += Option.Choices.size();
        return Rows;
    };
    for (size_t Guard = 0; ListRows() != ListRowsWanted; ++Guard)
    {
        if (Guard > 100000) throw std::runtime_error("list rows do not converge");
        const bool bGrow = ListRows() < ListRowsWanted;
        bool bChanged = false;
        for (FList& List : Table.Lists)
        {
            for (FOption& Option : List.Options)
            {
                if (!Option.bAdjustable || ListRows() == ListRowsWanted) continue;
                if (bGrow && Option.Choices.size() < 30)
                {
                    const size_t Next = Option.Choices.size();
                    Option.Choices.emplace_back(IndexWords().size() > Next ? IndexWords()[Next] + "Plus" : "Choice" + std::to_string(Next), std::to_string(Next));
                    bChanged = true;
                }
                else if (!bGrow && Option.Choices.size() > 3)
                {
                    Option.Choices.pop_back();
                    bChanged = true;
                }
            }
        }
        if (!bChanged) throw std::runtime_error("list rows cannot be reached");
    }

    // Fallback-only options: the AI damage preset and 16 more, filling the
    // fallback's rows.
    size_t FallbackRows = 0;
    {
        std::set<std::string> Seen;
        for (const FList& List : Table.Lists)
            for (const FOption& Option : List.Options)
            {
                if (!Seen.insert(Lower(Option.Name)).second) continue;
                const bool bShared = Table.SharedMaps.count(Option.Name) != 0;
                if (bShared)
                    FallbackRows += Table.SharedMaps.at(Option.Name).size();
                else
                    FallbackRows += Option.Choices.size() + Option.Extras.size() - (Option.Fit == EFit::Other ? 1 : 0);
            }
    }
    const size_t FallbackOnlyCount = FallbackOptionsWanted - ListNamesWanted;
    if (FallbackRows + FallbackOnlyCount * 3 > FallbackRowsWanted) throw std::runtime_error("fallback rows overflow: " + std::to_string(FallbackRows));
    size_t Left = FallbackRowsWanted - FallbackRows;
    Table.FallbackOnly.emplace_back("AIDamagePresetValue", FChoices{{"Default", "-1.0"}, {"0", "0.0"}, {"500", "500.0"}});
    Left -= 3;
    for (size_t N = 1; N < FallbackOnlyCount; ++N)
    {
        const size_t Remaining = FallbackOnlyCount - N;
        const size_t Size = N + 1 == FallbackOnlyCount ? Left : std::max<size_t>(1, Left / Remaining);
        FChoices Choices;
        for (size_t Row = 0; Row < Size; ++Row) Choices.emplace_back("Level" + std::to_string(Row), std::to_string(Row * 100) + ".0");
        Left -= Size;
        Table.FallbackOnly.emplace_back(NextName("AI"), std::move(Choices));
    }

    // Island mutators: 79 scoped keys.
    Table.Scoped.emplace_back("CreativeMutator_DBNOSetting:DBNOSetting", FChoices{{"Default", "0"}, {"On", "1"}, {"Off", "2"}});
    Table.Scoped.emplace_back("CreativeMutator_AllowAimAssist:bAimAssistAllowed", FChoices{{"No", "0"}, {"Yes", "1"}});
    size_t ScopedLeft = ScopedRowsWanted - 5;
    for (size_t N = 2; N < ScopedKeysWanted; ++N)
    {
        const size_t Remaining = ScopedKeysWanted - N;
        const size_t Size = Remaining == 1 ? ScopedLeft : std::max<size_t>(2, ScopedLeft / Remaining + (N % 3) - 1);
        const std::string Word = FirstWords()[N % FirstWords().size()] + SecondWords()[(N / FirstWords().size()) % SecondWords().size()];
        const std::string Asset = "CreativeMutator_" + Word + std::to_string(N);
        Table.Scoped.emplace_back(Asset + ":" + Word + "Setting", N % 2 == 0 ? Indexed(Size) : Numbers(Size, 5));
        ScopedLeft -= Size;
    }
    return Table;
}

// ---- Checks and output ---------------------------------------------------------------------

void Check(bool bOk, const std::string& What)
{
    if (!bOk) throw std::runtime_error("the option table breaks a rule: " + What);
}

struct FRows
{
    std::vector<std::pair<std::string, std::string>> ClassLists;
    std::vector<std::string> Lists;
    std::vector<std::vector<std::string>> ListChoices;
    std::vector<std::vector<std::string>> Fallback;
    std::vector<std::vector<std::string>> Defaults;
    std::vector<std::vector<std::string>> Scoped;
};

FRows Rows(const FTable& Table)
{
    FRows Out;
    std::map<std::string, FChoices> Fallback;
    std::vector<std::string> FallbackOrder;
    size_t Same = 0, Extra = 0, Other = 0, Options = 0;
    std::set<std::string> AllNames;
    for (const FList& List : Table.Lists)
    {
        Out.Lists.push_back(List.Name);
        for (const std::string& Class : List.Classes) Out.ClassLists.emplace_back(Class, List.Name);
        for (const FOption& Option : List.Options)
        {
            ++Options;
            AllNames.insert(Lower(Option.Name));
            for (const auto& [Label, Value] : Option.Choices) Out.ListChoices.push_back({List.Name, Option.Name, Label, Value});
            const std::string Key = Lower(Option.Name);
            if (!Fallback.count(Key))
            {
                FChoices Map;
                if (Table.SharedMaps.count(Option.Name))
                    Map = Table.SharedMaps.at(Option.Name);
                else
                {
                    Map = Option.Choices;
                    if (Option.Fit == EFit::Other) Map.pop_back();
                    Map.insert(Map.end(), Option.Extras.begin(), Option.Extras.end());
                }
                Fallback[Key] = Map;
                FallbackOrder.push_back(Option.Name);
            }
            const FChoices& Map = Fallback[Key];
            if (Map == Option.Choices)
                ++Same;
            else if (Map.size() > Option.Choices.size() && std::equal(Option.Choices.begin(), Option.Choices.end(), Map.begin()))
                ++Extra;
            else
                ++Other;
        }
        for (const auto& [Option, Value] : List.Defaults)
        {
            Out.Defaults.push_back({List.Name, Option, Value});
            AllNames.insert(Lower(Option));
        }
    }
    for (const std::string& Name : FallbackOrder)
        for (const auto& [Label, Value] : Fallback[Lower(Name)]) Out.Fallback.push_back({Name, Label, Value});
    for (const auto& [Name, Map] : Table.FallbackOnly)
    {
        AllNames.insert(Lower(Name));
        for (const auto& [Label, Value] : Map) Out.Fallback.push_back({Name, Label, Value});
    }
    for (const auto& [Key, Map] : Table.Scoped)
        for (const auto& [Label, Value] : Map) Out.Scoped.push_back({Key, Label, Value});

    std::set<std::string> ListNames(Out.Lists.begin(), Out.Lists.end());
    Check(Out.ClassLists.size() == 160, "160 class rows, not " + std::to_string(Out.ClassLists.size()));
    Check(ListNames.size() == 58, "58 lists, not " + std::to_string(ListNames.size()));
    Check(Options == ListOptionsWanted, "396 list options, not " + std::to_string(Options));
    Check(Out.ListChoices.size() == ListRowsWanted, "4,572 list rows");
    Check(Fallback.size() + Table.FallbackOnly.size() == FallbackOptionsWanted,
          "307 fallback options, not " + std::to_string(Fallback.size() + Table.FallbackOnly.size()));
    Check(Out.Fallback.size() == FallbackRowsWanted, "3,246 fallback rows, not " + std::to_string(Out.Fallback.size()));
    Check(Same == 325 && Extra == ExtraWanted && Other == OtherWanted,
          "325/46/25 list maps, not " + std::to_string(Same) + "/" + std::to_string(Extra) + "/" + std::to_string(Other));
    Check(AllNames.size() == NamesWanted, "350 option names, not " + std::to_string(AllNames.size()));
    Check(Out.Defaults.size() == 188, "188 default rows, not " + std::to_string(Out.Defaults.size()));
    Check(Table.Scoped.size() == ScopedKeysWanted && Out.Scoped.size() == ScopedRowsWanted, "79 scoped keys, 683 rows");
    return Out;
}

std::string Quoted(const std::string& Text)
{
    std::string Out = "\"";
    for (const char C : Text)
    {
        if (C == '"' || C == '\\') Out += '\\';
        Out += C;
    }
    return Out + "\"";
}

std::string Source(const FRows& Rows)
{
    std::string Out = "// Written by vorel-creative-options from its own word lists; not committed.\n\n"
                      "#include \"Data/CreativeKnobRows.h\"\n\n#include <string_view>\n\n"
                      "namespace vorel::CreativeKnobRows\n{\n\nusing namespace std::string_view_literals;\n\nnamespace\n{\n";
    const auto Table = [&](const char* Type, const char* Name, const std::vector<std::vector<std::string>>& Items) {
        Out += std::string("constexpr ") + Type + " " + Name + "[] = {\n";
        for (const auto& Item : Items)
        {
            Out += "    {";
            for (size_t Field = 0; Field < Item.size(); ++Field) Out += (Field ? ", " : "") + Quoted(Item[Field]) + "sv";
            Out += "},\n";
        }
        Out += "};\n";
    };
    std::vector<std::vector<std::string>> Classes;
    for (const auto& [Class, List] : Rows.ClassLists) Classes.push_back({Class, List});
    Table("FClassList", "ClassListRows", Classes);
    Out += "constexpr std::string_view ListRows[] = {\n";
    for (const std::string& List : Rows.Lists) Out += "    " + Quoted(List) + "sv,\n";
    Out += "};\n";
    Table("FListChoice", "ListChoiceRows", Rows.ListChoices);
    Table("FFallbackChoice", "FallbackChoiceRows", Rows.Fallback);
    Table("FListDefault", "ListDefaultRows", Rows.Defaults);
    Table("FScopedChoice", "ScopedChoiceRows", Rows.Scoped);
    Out += "} // namespace\n\n"
           "std::span<const FClassList> ClassLists() { return ClassListRows; }\n"
           "std::span<const std::string_view> Lists() { return ListRows; }\n"
           "std::span<const FListChoice> ListChoices() { return ListChoiceRows; }\n"
           "std::span<const FFallbackChoice> FallbackChoices() { return FallbackChoiceRows; }\n"
           "std::span<const FListDefault> ListDefaults() { return ListDefaultRows; }\n"
           "std::span<const FScopedChoice> ScopedChoices() { return ScopedChoiceRows; }\n\n"
           "} // namespace vorel::CreativeKnobRows\n";
    return Out;
}

} // namespace

int main(int Argc, char** Argv)
{
    if (Argc != 4)
    {
        std::cerr << "usage: vorel-creative-options FILE DEVICE_CLASSES TRAP_ROWS\n";
        return 2;
    }
    try
    {
        const std::string Text = Source(Rows(Build(ReadDeviceClasses(Argv[2], Argv[3]))));
        const std::string Temporary = std::string(Argv[1]) + ".tmp";
        {
            std::ofstream File(Temporary, std::ios::binary | std::ios::trunc);
            File << Text;
            if (!File.flush()) throw std::runtime_error("cannot write " + Temporary);
        }
        if (std::rename(Temporary.c_str(), Argv[1]) != 0) throw std::runtime_error("cannot rename to " + std::string(Argv[1]));
    }
    catch (const std::exception& Error)
    {
        std::cerr << "vorel-creative-options: " << Error.what() << "\n";
        return 1;
    }
    return 0;
}

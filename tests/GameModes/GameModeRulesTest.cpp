#include "TestKit/MatchTestKit.h"

#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Game/Items/ZorvInventory.h"
#include "GameModes/GameModeRules.h"
#include "GameModes/GameState.h"
#include "GameModes/SafeZoneSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace vorel;
using namespace vorel::test;

TEST(GameModeRules, ModeChoosesTheRulesOnceAndSaysWhich)
{
    struct FCase
    {
        std::initializer_list<FSettingPair> Settings;
        bool bLateGame;
        const char* Line;
    };
    const FCase Cases[] = {
        {{{"MODE", "  LateGame "}}, true, "FGameModeRules: this match runs the 'lategame' rules"},
        {{{"MODE", "creative"}}, false, "FGameModeRules: MODE 'creative' has no rules of its own - running Battle Royale rules"},
        {{{"MODE", "br"}}, false, "FGameModeRules: this match runs the 'br' rules"},
        {{{"MODE", "  "}}, false, nullptr},
        {{}, false, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        auto World = test::MakeWorldForTest(Case.Settings);
        EXPECT_EQ(FGameModeRules::IsLateGame(*World), Case.bLateGame);
        const std::string Text = Capture.Text();
        if (Case.Line != nullptr)
        {
            EXPECT_NE(Text.find(Case.Line), std::string::npos) << Text;
        }
        else
        {
            EXPECT_EQ(Text.find("FGameModeRules"), std::string::npos) << Text;
        }
    }
}

TEST(GameModeRules, LateGameBusHoversOverItsStormCircle)
{
    FQuietLog Quiet;
    struct FCase
    {
        std::initializer_list<FSettingPair> Settings;
        float DropStart;
        float DropEnd;
    };
    const FCase Cases[] = {
        {{}, 5.0f, 12.0f},
        {{{"LATEGAME_DROP_SECONDS", "0"}}, 5.0f, 6.0f},
        {{{"LATEGAME_DOORS_SECONDS", "-3"}}, 0.0f, 7.0f},
    };
    for (const FCase& Case : Cases)
    {
        std::vector<FSettingPair> Settings{{"MODE", "lategame"}, {"SAFEZONE_SEED", "99"}};
        Settings.insert(Settings.end(), Case.Settings.begin(), Case.Settings.end());
        auto World = std::make_unique<UWorld>();
        RErederIzuravi::FMap Map;
        for (const FSettingPair& Pair : Settings) Map[Pair.first] = Pair.second;
        World->Options = RErederIzuravi(std::move(Map));
        const std::optional<FAircraftFlightInfo> Plan = FGameModeRules::Of(*World).PlanAircraft(*World, 33.0f);
        ASSERT_TRUE(Plan);
        const FVector Centre = ZorvSafeZoneSystem::PlanOf(*World)[3].Centre;
        EXPECT_EQ(Plan->FlightStartLocation, (FVector{Centre.X, Centre.Y, 17500.0f}));
        EXPECT_EQ(Plan->FlightStartRotation.Yaw, 33.0f);
        EXPECT_EQ(Plan->FlightSpeed, 0.0f);
        EXPECT_EQ(Plan->TimeTillDropStart, Case.DropStart);
        EXPECT_EQ(Plan->TimeTillDropEnd, Case.DropEnd);
        EXPECT_EQ(Plan->TimeTillFlightEnd, Case.DropEnd + 3.0f);
    }
}

TEST(GameModeRules, ItemSpecsAndNamesResolveLikeTheRulesSay)
{
    FQuietLog Quiet;
    using FSpec = FLateGameRules::FItemSpec;
    struct FCase
    {
        const char* Text;
        FSpec Expected;
    };
    const FCase Cases[] = {
        {"WID_Pistol_Vorel:3", {"/Game/Orvane/Items/Weapons/WID_Pistol_Vorel.WID_Pistol_Vorel", "WID_Pistol_Vorel", 3}},
        {"wid_X:0", {"/Game/Orvane/Items/Weapons/wid_X.wid_X", "wid_X", 1}},
        {"wid_X:-2", {"/Game/Orvane/Items/Weapons/wid_X.wid_X", "wid_X", 1}},
        {"wid_X:many", {"/Game/Orvane/Items/Weapons/wid_X.wid_X", "wid_X", 1}},
        {"/Game/A/B.B:C:4", {"/Game/A/B.B:C", "/Game/A/B.B:C", 4}},
        {":5", {std::nullopt, ":5", 1}},
        {"ammodataShells:60", {"/Game/Orvane/Items/Ammo/ammodataShells.ammodataShells", "ammodataShells", 60}},
        {"WoodItemData", {"/Game/Items/ResourcePickups/WoodItemData.WoodItemData", "WoodItemData", 1}},
        {"wooditemdata", {std::nullopt, "wooditemdata", 1}},
        {"orvane_shieldsmall:2",
         {"/Game/Orvane/Items/Consumables/ShieldSmall/Orvane_ShieldSmall.Orvane_ShieldSmall", "orvane_shieldsmall", 2}},
        // An unlisted prefab-grenade instance gets a path in the instance folder.
        {"Orvane_PlaysetGrenade_Instance_Nowhere",
         {"/Game/Orvane/Items/Consumables/PlaysetGrenade/PlaysetGrenadeInstances/"
          "Orvane_PlaysetGrenade_Instance_Nowhere.Orvane_PlaysetGrenade_Instance_Nowhere",
          "Orvane_PlaysetGrenade_Instance_Nowhere", 1}},
        {"WID", {std::nullopt, "WID", 1}},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(FLateGameRules::ParseSpec(Case.Text), Case.Expected) << Case.Text;
}

TEST(GameModeRules, LateGameBoardingGrantsALoadoutWithoutRepeatsMaterialsAmmoAndVitals)
{
    FQuietLog Quiet;
    FMatchChannels Channels;
    auto World = MakeMatchTestWorld({{"MODE", "lategame"},
                                 {"AIRCRAFT_ENABLED", "1"},
                                 {"WARMUP_SECONDS", "0"},
                                 {"LATEGAME_LOADOUT", "WID_A|WID_B; WID_A|WID_B ;WID_A|WID_B; WID_C:0"},
                                 {"LATEGAME_AMMO", "AmmoDataShells:60 AmmoDataLight:250,Nonsense"},
                                 {"LATEGAME_SHIELD", "500"},
                                 {"BUS_CLEAR_INVENTORY", "0"}});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    AZorvInventory& Inventory = *Player->WorldInventory;
    // Already holds more shells than the grant: keeps the larger count.
    UObject* ShellsItem = UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Ammo/AmmoDataShells.AmmoDataShells");
    std::erase_if(Inventory.Inventory.Items, [&](const FZorvItemEntry& Entry) { return Entry.ItemDefinition == ShellsItem; });
    Inventory.Inventory.MarkArrayDirty();
    FZorvItemEntry Shells;
    Shells.ItemDefinition = ShellsItem;
    Shells.Count = 90;
    Inventory.Inventory.Add(Shells);
    const int32_t KeyBeforeBoarding = Inventory.Inventory.ArrayReplicationKey;
    World->Tick(0.1f);
    ASSERT_TRUE(Player->PlayerState->bInAircraft);

    std::vector<std::string> Names;
    for (const FZorvItemEntry& Entry : Inventory.Inventory.Items)
        if (Entry.ItemDefinition != nullptr) Names.push_back(Entry.ItemDefinition->Name.ToString());
    const auto CountOf = [&](std::string_view Name) {
        return std::count(Names.begin(), Names.end(), std::string(Name));
    };
    EXPECT_EQ(CountOf("WID_A"), 1) << "never the same item twice; the third slot gives nothing";
    EXPECT_EQ(CountOf("WID_B"), 1);
    EXPECT_EQ(CountOf("WID_C"), 1);
    for (const char* Material : {"WoodItemData", "StoneItemData", "MetalItemData"})
    {
        const auto Found = std::find_if(Inventory.Inventory.Items.begin(), Inventory.Inventory.Items.end(),
                                        [&](const FZorvItemEntry& Entry) {
                                            return Entry.ItemDefinition != nullptr &&
                                                   Entry.ItemDefinition->Name.ToString() == Material;
                                        });
        ASSERT_NE(Found, Inventory.Inventory.Items.end()) << Material;
        EXPECT_EQ(Found->Count, 500);
    }
    for (const FZorvItemEntry& Entry : Inventory.Inventory.Items)
    {
        if (Entry.ItemDefinition == nullptr) continue;
        const std::string Name = Entry.ItemDefinition->Name.ToString();
        if (Name == "AmmoDataShells" || Name == "AmmoDataLight")
        {
            EXPECT_EQ(Entry.Count, Name == "AmmoDataShells" ? 90 : 250) << Name;
        }
        // Granted rows reach the client through the fast array; their own
        // replicated flags keep the entry defaults.
        EXPECT_NE(Entry.ReplicationId, -1) << Name;
        EXPECT_FALSE(Entry.bIsDirty) << Name;
    }
    EXPECT_GT(Inventory.Inventory.ArrayReplicationKey, KeyBeforeBoarding);
    const UZorvHealthSet& Health = *Player->PlayerState->HealthSet;
    EXPECT_EQ(Health.Health, Health.MaxHealth);
    EXPECT_EQ(Health.Shield, Health.MaxShield) << "capped at the maximum";
    World->DisposeAsync().get();
}

// Island editing rights and settings: who may edit, the owner's two
// requests and their bounds, the lookups (scoped keys, flags, numbers), the
// save text, and the vitals an island gives the players on it.

#include "Game/Creative/CreativeWorldTestKit.h"

#include "Abilities/ZorvHealthSet.h"
#include "Core/Log.h"
#include "Core/PeerLog.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvVolume.h"
#include "Game/Items/ZorvInventory.h"

#include <string>
#include <vector>

namespace vorel::test
{
namespace
{

using Settings = ZorvCreative::FIslandSettings;

TEST(CreativeIslandSettingsOrder, ANewKeyTakesThePlaceRemovedLastAndOverwritingKeepsItsPlace)
{
    Settings S;
    for (const char* Key : {"a", "b", "c", "d"}) S.Set(Key, "1");
    S.Remove("B");
    S.Remove("d");
    S.Set("A", "2");
    S.Set("e", "3");
    S.Set("f", "4");
    S.Set("g", "5");
    const std::vector<std::pair<std::string, std::string>> Expected{
        {"a", "2"}, {"f", "4"}, {"c", "1"}, {"e", "3"}, {"g", "5"}};
    EXPECT_EQ(S.Entries(), Expected);
    S.Clear();
    S.Set("z", "1");
    EXPECT_EQ(S.Entries().size(), 1u);

    // A scoped lookup returns the first match in that order.
    Settings Scoped;
    Scoped.Set("x", "0");
    Scoped.Set("team:Health", "1");
    Scoped.Set("zone:health", "2");
    Scoped.Remove("x");
    Scoped.Set("late:HEALTH", "3");
    ASSERT_NE(Scoped.ScopedValueOf("Health"), nullptr);
    EXPECT_EQ(*Scoped.ScopedValueOf("Health"), "3") << "the freed first place went to the newest key";
    Scoped.Remove("late:health");
    ASSERT_NE(Scoped.ScopedValueOf("health"), nullptr);
    EXPECT_EQ(*Scoped.ScopedValueOf("health"), "1");
    EXPECT_EQ(Scoped.ScopedValueOf("Shield"), nullptr);
    EXPECT_EQ(Scoped.ScopedValueOf("zone:Health"), nullptr) << "an exact key is no scoped match";
    Scoped.Set("outer:zone:Health", "4");
    ASSERT_NE(Scoped.ScopedValueOf("zone:Health"), nullptr);
    EXPECT_EQ(*Scoped.ScopedValueOf("zone:Health"), "4") << "a looked-up key may itself carry a scope";
}

class CreativeIslandSettings : public FCreativeWorldTest
{
protected:
    // The owner of plot 1 standing on it, and a visitor on the hub.
    void StartOnPlot(std::vector<FSettingPair> Settings = {})
    {
        StartWithOwner(std::move(Settings));
        Owner->Pawn->SetActorLocation(OnPlot(0));
    }
    void Options(APlayerController& Who, std::vector<std::string> Keys, std::vector<std::string> Values)
    {
        ZorvCreative::SetIslandOptions(Who, &Keys, &Values);
    }
    UZorvHealthSet& HealthOf(APlayerController& Who) { return *UZorvHealthSet::Of(Who.PlayerState.Get()); }
    std::optional<std::string> Setting(std::string_view Key) { return ZorvCreative::Setting(*World, OnPlot(0), Key); }
};

TEST_F(CreativeIslandSettings, OnlyTheOwnerChangesSettingsAndTheyAreLookedUpOnTheirPlotOnly)
{
    StartOnPlot();
    FLogCapture Log;
    Options(*Visitor, {"bInfiniteAmmo"}, {"True"});
    EXPECT_TRUE(Log.Contains("ZorvCreative: ServerUpdateGameplayOptions from " + Visitor->Name.ToString() +
                             " - bInfiniteAmmo=True"));
    EXPECT_FALSE(Setting("bInfiniteAmmo"));
    Options(*Owner, {"bInfiniteAmmo", "RespawnTime", "Extra"}, {"True", "4"});
    EXPECT_EQ(Setting("binfiniteammo"), "True");
    EXPECT_EQ(Setting("RespawnTime"), "4");
    EXPECT_FALSE(Setting("Extra")) << "a key without a value is left out";
    EXPECT_FALSE(ZorvCreative::Setting(*World, OnPlot(1), "RespawnTime")) << "another plot";
    EXPECT_FALSE(ZorvCreative::Setting(*World, ZorvCreative::HubSpawn(*World), "RespawnTime")) << "the hub";
    // Clients are told the scoped settings only: plain keys make no island list.
    EXPECT_FALSE(World->GetSubsystem<ZorvCreativeOptions::FState>().Components.contains(
        TWeakObjectPtr<AActor>(PlotState(0).Volume.Get())));
}

TEST_F(CreativeIslandSettings, AScopedKeyReplacesThePlainOneUntilAPlainOneIsStoredAgain)
{
    StartOnPlot();
    Options(*Owner, {"RespawnTime"}, {"5"});
    Options(*Owner, {"team:RespawnTime"}, {"7"});
    EXPECT_EQ(PlotState(0).Settings.ValueOf("RespawnTime"), nullptr);
    EXPECT_EQ(Setting("RespawnTime"), "7");
    Options(*Owner, {"RespawnTime"}, {"9"});
    EXPECT_EQ(Setting("RespawnTime"), "9");
    EXPECT_EQ(Setting("team:RespawnTime"), "7");
}

TEST_F(CreativeIslandSettings, FlagsAndNumbersReadTheTextsAClientSends)
{
    StartOnPlot();
    struct FCase
    {
        const char* Value;
        bool bFlag;
        std::optional<float> Number;
    };
    const FCase Cases[] = {
        {" True ", true, std::nullopt}, {"TRUE", true, std::nullopt}, {"1", true, 1.0f},   {" 1 ", true, 1.0f},
        {"yes", false, std::nullopt},   {"0", false, 0.0f},           {"2.5e1", false, 25.0f},
        {"-3", false, -3.0f},           {"75%", false, 75.0f},         {"Full", false, 100.0f},
        {"half", false, 50.0f},         {"ONE", false, 1.0f},          {"Empty", false, 0.0f},
        {"zero", false, 0.0f},          {"Invincible", false, -1.0f},  {"", false, std::nullopt},
        {"lots", false, std::nullopt},
    };
    for (const FCase& Case : Cases)
    {
        Options(*Owner, {"Value"}, {Case.Value});
        EXPECT_EQ(ZorvCreative::SettingFlag(*World, OnPlot(0), "Value"), Case.bFlag) << "'" << Case.Value << "'";
        EXPECT_EQ(ZorvCreative::SettingNumber(*World, OnPlot(0), "Value"), Case.Number) << "'" << Case.Value << "'";
    }
}

TEST_F(CreativeIslandSettings, TheOwnersRequestsAreBoundedAndTheirLogIsCut)
{
    StartOnPlot();
    std::vector<std::string> Keys;
    std::vector<std::string> Values;
    for (int32_t Index = 0; Index < 300; ++Index)
    {
        Keys.push_back("Key" + std::to_string(Index));
        Values.push_back(std::string(80, 'v'));
    }
    Keys[1] = std::string(129, 'k');
    Values[2] = std::string(2049, 'x');
    FPeerLog::Reset();
    FLogCapture Log;
    Options(*Owner, Keys, Values);
    const ZorvCreative::FIslandSettings& Kept = PlotState(0).Settings;
    EXPECT_EQ(Kept.Num(), 256u);
    EXPECT_EQ(Kept.ValueOf(Keys[1]), nullptr);
    EXPECT_EQ(Kept.ValueOf("Key2"), nullptr);
    EXPECT_NE(Kept.ValueOf("Key257"), nullptr);
    EXPECT_EQ(Kept.ValueOf("Key258"), nullptr);
    EXPECT_EQ(Log.CountOf("settings, keys of 128 and values of 2048 characters - 44 dropped."), 1u);
    // Sixteen pairs of at most 64 characters, then how many more.
    const std::string Text = Log.Text();
    EXPECT_NE(Text.find("Key15=" + std::string(58, 'v') + "..., ... (284 more)"), std::string::npos);
    EXPECT_EQ(Text.find("Key16="), std::string::npos);
    // Overwriting a kept key still works at the cap.
    Options(*Owner, {"Key0"}, {"new"});
    EXPECT_EQ(*Kept.ValueOf("key0"), "new");

    std::vector<std::string> Editors{"  ", ""};
    for (int32_t Index = 0; Index < 150; ++Index) Editors.push_back(" editor" + std::to_string(Index) + " ");
    Editors.push_back(std::string(129, 'e'));
    ZorvCreative::SetCanEdit(*Owner->PlayerState.Get(), false, &Editors);
    EXPECT_EQ(PlotState(0).EditWhitelist.size(), 100u);
    EXPECT_TRUE(PlotState(0).EditWhitelist.contains("EDITOR0"));
    EXPECT_TRUE(Log.Contains("keeps at most 100 editors of 128 characters - 51 dropped."));
}

TEST_F(CreativeIslandSettings, AWhitelistEntryOrEveryoneEditsLetsOthersEdit)
{
    StartOnPlot();
    ZorvCreative::FPlotState& Plot = PlotState(0);
    const std::string Id = IdOf(Visitor);
    EXPECT_TRUE(ZorvCreative::MayEdit(Plot, IdOf(Owner)));
    EXPECT_FALSE(ZorvCreative::MayEdit(Plot, Id));
    // Part of the id, in another case.
    std::string Part = Id.substr(5, 8);
    for (char& C : Part) C = char(std::toupper(static_cast<unsigned char>(C)));
    std::vector<std::string> List{" " + Part + " "};
    ZorvCreative::SetCanEdit(*Visitor->PlayerState.Get(), true, &List);
    EXPECT_FALSE(Plot.EveryoneEdits) << "only the owner changes the access";
    ZorvCreative::SetCanEdit(*Owner->PlayerState.Get(), false, &List);
    EXPECT_TRUE(ZorvCreative::MayEdit(Plot, Id));
    EXPECT_TRUE(ZorvCreative::OwnIslandContains(*World, *Visitor, OnPlot(0)));
    EXPECT_FALSE(ZorvCreative::OwnIslandContains(*World, *Visitor, OnPlot(5)));
    EXPECT_FALSE(ZorvCreative::OwnIslandContains(*World, *Visitor, std::nullopt));
    ZorvCreative::SetCanEdit(*Owner->PlayerState.Get(), true, nullptr);
    EXPECT_TRUE(Plot.EditWhitelist.empty());
    EXPECT_TRUE(ZorvCreative::MayEdit(Plot, "anyone"));
    ZorvCreative::FPlotState Free;
    EXPECT_FALSE(ZorvCreative::MayEdit(Free, "anyone"));
}

TEST_F(CreativeIslandSettings, AllowedToEditFilterOpensThePlotAtOnceUnlessAGameIsOn)
{
    for (const bool bGameOn : {false, true})
    {
        SCOPED_TRACE(bGameOn);
        StartOnPlot();
        Visitor->Pawn->SetActorLocation(OnPlot(0, 500.0f));
        ZorvCreativeMinigame::SetState(*World, *ZorvCreativeMinigame::GameOfPlot(*World, 0), bGameOn ? 4 : 0, 0.0f);
        Options(*Owner, {"AllowedToEditFilter"}, {" Anyone "});
        EXPECT_TRUE(PlotState(0).EveryoneEdits);
        EXPECT_EQ(Visitor->bIsCreativeModeEnabled, !bGameOn);
        EXPECT_EQ(CreativePhonesOf(*Visitor), bGameOn ? 0u : 1u);
        Options(*Owner, {"AllowedToEditFilter"}, {"anyone"});
        EXPECT_FALSE(PlotState(0).EveryoneEdits) << "the words are compared with their case";
        TearDown();
        World.reset();
    }
}

TEST_F(CreativeIslandSettings, TheSaveTextCarriesTheAccessAndReadsBack)
{
    StartOnPlot();
    Options(*Owner, {"MaxHealth", "__EveryoneEdits", "a b&c=d"}, {"150", "0", "x/y"});
    std::vector<std::string> List{"b", "A"};
    ZorvCreative::SetCanEdit(*Owner->PlayerState.Get(), true, &List);
    const std::string Text = ZorvCreative::SaveSettings(*World, 0);
    EXPECT_EQ(Text, "MaxHealth=150&__EditWhitelist=A%7Cb&__EveryoneEdits=1&a%20b%26c%3Dd=x%2Fy");
    ZorvCreative::LoadSettings(*World, 0, std::nullopt);
    EXPECT_TRUE(PlotState(0).Settings.Empty());
    EXPECT_FALSE(PlotState(0).EveryoneEdits);
    FLogCapture Log;
    ZorvCreative::LoadSettings(*World, 0, Text);
    EXPECT_TRUE(PlotState(0).EveryoneEdits);
    EXPECT_EQ(PlotState(0).EditWhitelist.size(), 2u);
    EXPECT_EQ(Setting("MaxHealth"), "150");
    EXPECT_EQ(Setting("a b&c=d"), "x/y");
    EXPECT_EQ(PlotState(0).Settings.ValueOf("__EveryoneEdits"), nullptr);
    EXPECT_TRUE(Log.Contains("ZorvCreative: plot 1's island comes with 2 saved setting(s)."));
}

TEST_F(CreativeIslandSettings, TheTestSettingJoinsEveryLoadedIsland)
{
    StartOnPlot({{"CREATIVE_TEST_ISLAND_SETTING", "bInfiniteResources=True=yes"}});
    EXPECT_EQ(Setting("bInfiniteResources"), "True=yes") << "from the claim's load";
    ZorvCreative::LoadSettings(*World, 0, "x=1");
    EXPECT_EQ(Setting("bInfiniteResources"), "True=yes");
    EXPECT_EQ(Setting("x"), "1");
}

TEST_F(CreativeIslandSettings, VitalsFollowTheIslandsMaximaAndStartingValues)
{
    struct FCase
    {
        std::vector<std::string> Keys;
        std::vector<std::string> Values;
        float MaxHealth;
        float Health;
        float MaxShield;
        float Shield;
    };
    // PLAYER_MAX_SHIELD 80 tells the island's shield from the server's.
    const FCase Cases[] = {
        {{"zone:MaxHealth"}, {"200"}, 200.0f, 200.0f, 80.0f, 0.0f},
        {{"MaxHealth", "MaxShield"}, {"0", "0"}, 100.0f, 100.0f, 0.0f, 0.0f},
        {{"MaxShield", "StartingShield"}, {"Full", "500"}, 100.0f, 100.0f, 100.0f, 100.0f},
        {{"MaxShield", "StartingShield"}, {"Half", "20"}, 100.0f, 100.0f, 50.0f, 20.0f},
        {{"MaxShield", "StartingShield"}, {"Invincible", "90"}, 100.0f, 100.0f, 80.0f, 80.0f},
        {{"MaxShield", "StartingHealth"}, {"75%", "30"}, 100.0f, 30.0f, 75.0f, 0.0f},
        {{"StartingHealth"}, {"0"}, 100.0f, 100.0f, 80.0f, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Keys[0] + "=" + Case.Values[0]);
        StartOnPlot({{"PLAYER_MAX_SHIELD", "80"}});
        Options(*Owner, Case.Keys, Case.Values);
        ZorvCreative::ApplyVitals(*World, *Owner->PlayerState.Get(), OnPlot(0), true);
        const UZorvHealthSet& Health = HealthOf(*Owner);
        EXPECT_EQ(Health.MaxHealth, Case.MaxHealth);
        EXPECT_EQ(Health.Health, Case.Health);
        EXPECT_EQ(Health.MaxShield, Case.MaxShield);
        EXPECT_EQ(Health.Shield, Case.Shield);
        TearDown();
        World.reset();
    }
}

TEST_F(CreativeIslandSettings, WalkingOnOrOffKeepsHealthCutToTheMaximumAndASecondApplyIsSilent)
{
    StartOnPlot();
    Options(*Owner, {"MaxHealth", "bInfiniteAmmo", "bInfiniteResources"}, {"200", "true", "1"});
    APlayerState& Player = *Owner->PlayerState.Get();
    ZorvCreative::ApplyVitals(*World, Player, OnPlot(0), true);
    ASSERT_EQ(HealthOf(*Owner).Health, 200.0f);
    EXPECT_TRUE(Owner->bInfiniteAmmo);
    EXPECT_TRUE(Owner->bBuildFree);
    EXPECT_EQ(State().InventoryResendAt.size(), 1u);
    UZorvHealthSet::Set(HealthOf(*Owner), UZorvHealthSet::EAttribute::Health, 180.0f);
    {
        FLogCapture Log;
        ZorvCreative::ApplyVitals(*World, Player, OnPlot(0), false);
        EXPECT_FALSE(Log.Contains("ZorvCreative:")) << "nothing changed, nothing said";
    }
    // Off the island: the server's maximum, the health cut down to it.
    ZorvCreative::ApplyVitals(*World, Player, ZorvCreative::HubSpawn(*World), false);
    EXPECT_EQ(HealthOf(*Owner).MaxHealth, 100.0f);
    EXPECT_EQ(HealthOf(*Owner).Health, 100.0f);
    EXPECT_FALSE(Owner->bInfiniteAmmo);
    // Back on: the island's maximum, the health kept.
    FLogCapture Log;
    ZorvCreative::ApplyVitals(*World, Player, OnPlot(0), false);
    EXPECT_EQ(HealthOf(*Owner).MaxHealth, 200.0f);
    EXPECT_EQ(HealthOf(*Owner).Health, 100.0f);
    EXPECT_TRUE(Log.Contains("ZorvCreative: " + Player.Name.ToString() + " - health 100/200, shield 0/100 for where they are."));
    EXPECT_TRUE(Log.Contains("ZorvCreative: " + Owner->Name.ToString() +
                             " - infinite ammo True, free building True for where they are."));
    // Without a place there are no island settings.
    ZorvCreative::ApplyVitals(*World, Player, std::nullopt, false);
    EXPECT_EQ(HealthOf(*Owner).MaxHealth, 100.0f);

    // The inventory is sent once more half a second after a change of the flags.
    AZorvInventory& Inventory = *Owner->WorldInventory.Get();
    ASSERT_FALSE(Inventory.Inventory.Items.empty());
    const int32_t Key = Inventory.Inventory.ArrayReplicationKey;
    Tick(0.3f);
    EXPECT_EQ(Inventory.Inventory.ArrayReplicationKey, Key);
    Tick(0.3f);
    EXPECT_NE(Inventory.Inventory.ArrayReplicationKey, Key);
    EXPECT_TRUE(State().InventoryResendAt.empty());
}

} // namespace
} // namespace vorel::test

// The device class table, the creative-on test, the devices' number option
// and the barrier's enabled test.

#include "CreativeWorldTestKit.h"

#include "Core/ClassArray.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/TrapRows.h"
#include "Game/Creative/CreativeContentRows.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeOptions.h"

#include <gtest/gtest.h>

#include <map>

namespace vorel::test
{
namespace
{

TEST(CreativeDeviceClasses, TheTableGivesEveryGroupItsComponentName)
{
    const auto& Names = ZorvCreativeDevices::ComponentNames();
    std::map<std::string_view, int> ByValue;
    std::map<std::string, std::map<std::string_view, int>> ByPrefix;
    for (const FCreativeDeviceComponentRow& Row : GCreativeDeviceComponentRows)
    {
        ++ByValue[Row.ComponentName];
        for (const char* Prefix : {"CP_P_", "Device_", "Toy_", "Trap_"})
            if (Row.ShortName.starts_with(Prefix)) ++ByPrefix[Prefix][Row.ComponentName];
        ASSERT_NE(Names.Find(Row.ShortName), nullptr) << Row.ShortName;
    }
    EXPECT_EQ(ByValue, (std::map<std::string_view, int>{
                           {"ZorvMinigameProgress", 123}, {"ZorvMinigameLogic", 27}, {"MinigameLogic", 4},
                           {"ZorvMinigameProgress_0", 1}}));
    EXPECT_EQ(ByPrefix["CP_P_"], (std::map<std::string_view, int>{{"ZorvMinigameProgress", 74}}));
    EXPECT_EQ(ByPrefix["Device_"], (std::map<std::string_view, int>{{"ZorvMinigameProgress", 24}, {"ZorvMinigameLogic", 1}}));
    EXPECT_EQ(ByPrefix["Toy_"], (std::map<std::string_view, int>{{"ZorvMinigameProgress", 4}}));
    EXPECT_EQ(ByPrefix["Trap_"], (std::map<std::string_view, int>{{"ZorvMinigameProgress", 3}}));

    const std::pair<std::string_view, std::string_view> Rows[] = {
        {"device_floor_noweaponzone_c", "ZorvMinigameProgress"},
        {"Trap_Floor_Minigame_Spawner_C", "ZorvMinigameProgress"},
        {"Trap_Floor_GameStartingInventory_C", "ZorvMinigameProgress"},
        {"BP_HUDMessage_C", "ZorvMinigameProgress"},
        {"BP_Creative_ScoreManager_C", "ZorvMinigameProgress"},
        {"BP_Creative_Trigger_C", "ZorvMinigameLogic"},
        {"BP_Creative_Button_C", "ZorvMinigameLogic"},
        {"ExplosiveBarrel_GBA_C", "ZorvMinigameLogic"},
        {"Device_Floor_SweepTrigger_C", "ZorvMinigameLogic"},
        {"BP_Creative_ItemSpawner_C", "MinigameLogic"},
        {"WaypointRing_C", "ZorvMinigameProgress_0"},
    };
    for (const auto& [ShortName, Component] : Rows)
    {
        SCOPED_TRACE(ShortName);
        ASSERT_NE(Names.Find(ShortName), nullptr);
        EXPECT_EQ(*Names.Find(ShortName), Component);
    }
    EXPECT_EQ(Names.Find("Trap_Floor_Spikes_C"), nullptr);
    EXPECT_EQ(Names.Find("Device_Floor_NoWeaponZone"), nullptr);
    // Every device of the trap table has its row.
    for (size_t Index = 0; Index < GTrapBehaviourRowCount; ++Index)
        if (std::string_view(GTrapBehaviourRows[Index].ActorShortName).starts_with("Device_"))
            EXPECT_NE(Names.Find(GTrapBehaviourRows[Index].ActorShortName), nullptr) << GTrapBehaviourRows[Index].ActorShortName;
}

class CreativeDeviceOptions : public FCreativeWorldTest
{
protected:
    ABuildingTrap* Barrier()
    {
        auto* Trap = dynamic_cast<ABuildingTrap*>(World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingTrap>(
            "/Game/Orvane/Creative/Devices/Device_Floor_Barrier/Device_Floor_Barrier.Device_Floor_Barrier_C")));
        Trap->TrapKind = ETrapKind::Barrier;
        Trap->SetActorLocation(OnPlot(0));
        return Trap;
    }
};

TEST_F(CreativeDeviceOptions, CreativeIsOnOnlyInTheHubsWorld)
{
    Start({{"CREATIVE_SAVES", "0"}});
    EXPECT_TRUE(ZorvCreativeDevices::Active(*World));
    std::unique_ptr<UWorld> Plain = MakeMatchTestWorld({});
    EXPECT_FALSE(ZorvCreativeDevices::Active(*Plain));
    Plain->DisposeAsync().get();
}

TEST_F(CreativeDeviceOptions, NumbersReadTheStoredTextThroughTheTableAndNoDefaults)
{
    Start({{"CREATIVE_SAVES", "0"}});
    ABuildingTrap* Trap = Barrier();
    EXPECT_EQ(ZorvCreativeDevices::NumberOption(*World, *Trap, "DamageAmount", 7.0f), 7.0f) << "nothing stored";
    ZorvCreativeOptions::Set(*World, *Trap,
                             std::vector<ZorvCreativeOptions::FPair>{{"Plain", " 2.5 "}, {"Word", "abc"}, {"EnabledIndex", "Pregame"}});
    EXPECT_EQ(ZorvCreativeDevices::NumberOption(*World, *Trap, "plain", 7.0f), 2.5f);
    EXPECT_EQ(ZorvCreativeDevices::NumberOption(*World, *Trap, "Word", 7.0f), 7.0f);
    EXPECT_EQ(ZorvCreativeDevices::NumberOption(*World, *Trap, "Other", 7.0f), 7.0f);
    EXPECT_EQ(ZorvCreativeDevices::NumberOption(*World, *Trap, "EnabledIndex", 7.0f), 1.0f);
}

TEST_F(CreativeDeviceOptions, ABarrierIsUpDuringAGameOnlyWhenEnabledOrForTheGame)
{
    Start({{"CREATIVE_SAVES", "0"}});
    const struct
    {
        std::optional<std::string> Stored;
        bool bInGame;
    } Cases[] = {{std::nullopt, true}, {"Disabled", false}, {"Enabled", true}, {"Pregame", false}, {"Game", true}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Stored.value_or("none"));
        ABuildingTrap* Trap = Barrier();
        if (Case.Stored)
            ZorvCreativeOptions::Set(*World, *Trap, std::vector<ZorvCreativeOptions::FPair>{{"EnabledIndex", *Case.Stored}});
        EXPECT_TRUE(ZorvCreativeDevices::EnabledNow(*World, *Trap, false));
        EXPECT_EQ(ZorvCreativeDevices::EnabledNow(*World, *Trap, true), Case.bInGame);
        // Only barriers are switched.
        Trap->TrapKind = ETrapKind::NoWeaponZone;
        EXPECT_TRUE(ZorvCreativeDevices::EnabledNow(*World, *Trap, true));
    }
}

} // namespace
} // namespace vorel::test

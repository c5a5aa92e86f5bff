// The device class table, the creative-on test, the devices' number option
// and the barrier's enabled test.

#include "CreativeWorldTestKit.h"

#include "Core/ClassArray.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/TrapRows.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/CreativeContentRows.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvVolume.h"
#include "Game/Creative/ZorvMinigameComponents.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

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
    {
        const std::string_view ShortName = GTrapBehaviourRows[Index].ActorShortName;
        if (ShortName.starts_with("Device_"))
        {
            EXPECT_NE(Names.Find(ShortName), nullptr) << ShortName;
        }
    }
    // So does every device the trap table places without a tool, the ones
    // with no behaviour of their own (timer, teleporter, signal devices)
    // included; and the table's "Device_" classes beyond the trap table's are
    // the sweep trigger and the camera alone.
    std::set<std::string> TrapDevices;
    for (const FTrapDef& Def : ZorvTraps::Defs())
    {
        if (Def.ToolClass) continue;
        const std::string Short = Def.ActorClass.substr(Def.ActorClass.rfind('.') + 1);
        TrapDevices.insert(Short);
        EXPECT_NE(Names.Find(Short), nullptr) << Short;
    }
    EXPECT_EQ(TrapDevices.size(), 29u);
    std::set<std::string> Beyond;
    for (const FCreativeDeviceComponentRow& Row : GCreativeDeviceComponentRows)
        if (Row.ShortName.starts_with("Device_") && !TrapDevices.contains(std::string(Row.ShortName)))
            Beyond.insert(std::string(Row.ShortName));
    EXPECT_EQ(Beyond, (std::set<std::string>{"Device_Floor_SpectatorCamera_C", "Device_Floor_SweepTrigger_C"}));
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


class CreativeDeviceComponents : public FCreativeWorldTest
{
protected:
    void SetUp() override { Start({{"CREATIVE_SAVES", "0"}}); }
    ABuildingActor* Device(std::string_view ShortName, const FVector& At)
    {
        const std::string Path = "/Game/Creative/Devices/" + std::string(ShortName) + "." + std::string(ShortName);
        auto* Actor = dynamic_cast<ABuildingActor*>(World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(Path)));
        Actor->SetActorLocation(At);
        return Actor;
    }
    AZorvMinigame* EnsureGame(int32_t Plot)
    {
        if (ZorvCreativeMinigame::GameOfPlot(*World, Plot) == nullptr)
            ZorvCreativeMinigame::EnsurePlot(*World, Plot, *World->SpawnActor<AZorvVolume>(GUClassArray::StaticClass<AZorvVolume>()));
        return ZorvCreativeMinigame::GameOfPlot(*World, Plot)->Minigame.Get();
    }
    ZorvCreativeDevices::FState& State() { return World->GetSubsystem<ZorvCreativeDevices::FState>(); }
};

TEST_F(CreativeDeviceComponents, AListedDeviceGetsItsComponentOnceAGameIsThere)
{
    ZorvCreativeDevices::Tick(*World, 1.0f);
    // Plot 2 has no game yet (no one claimed it).
    ABuildingActor* Zone = Device("device_floor_noweaponzone_c", OnPlot(5));
    ABuildingActor* Ring = Device("WaypointRing_C", OnPlot(5, 100.0f));
    ABuildingActor* Plain = Device("Unlisted_C", OnPlot(5, 200.0f));
    ASSERT_EQ(ZorvCreativeMinigame::GameOfPlot(*World, 5), nullptr);
    EXPECT_EQ(ZorvCreativeDevices::ComponentOf(*World, *Zone), nullptr);
    EXPECT_EQ(ZorvCreativeDevices::ComponentOf(*World, *Plain), nullptr);
    EXPECT_FALSE(State().MinigameComponents.contains(TWeakObjectPtr<AActor>(Zone))) << "asked again later";
    EXPECT_TRUE(State().MinigameComponents.contains(TWeakObjectPtr<AActor>(Plain))) << "remembered as none";

    AZorvMinigame* Game = EnsureGame(5);
    UZorvMinigameLogicComponent* Component = ZorvCreativeDevices::ComponentOf(*World, *Zone);
    ASSERT_NE(Component, nullptr);
    EXPECT_EQ(Component->Outer, Zone);
    EXPECT_EQ(Component->CurrentMinigame.Get(), Game);
    EXPECT_EQ(Component->Name.ToString(), "ZorvMinigameProgress");
    EXPECT_EQ(Component->Name.Number(), 0);
    EXPECT_EQ(ZorvCreativeDevices::ComponentOf(*World, *Zone), Component);
    UZorvMinigameLogicComponent* RingComponent = ZorvCreativeDevices::ComponentOf(*World, *Ring);
    ASSERT_NE(RingComponent, nullptr);
    EXPECT_EQ(RingComponent->Name.ToString(), "ZorvMinigameProgress_0");
    EXPECT_EQ(RingComponent->Name.Number(), 1) << "suffix 0, stored plus one";
    EXPECT_EQ(ZorvCreativeDevices::ComponentOf(*World, *Plain), nullptr);
    // A component without its game is no answer.
    Component->CurrentMinigame = nullptr;
    EXPECT_EQ(ZorvCreativeDevices::ComponentOf(*World, *Zone), nullptr);
}

TEST_F(CreativeDeviceComponents, TheSpawnerListFollowsTheItemList)
{
    ABuildingActor* Spawner = Device("Trap_Floor_Minigame_Spawner_C", OnPlot(0));
    EXPECT_EQ(ZorvCreativeDevices::SpawnerComponentOf(*World, *Spawner), nullptr) << "no list";
    auto& Items = ZorvCreativeDevices::ItemsOf(State(), *Spawner);
    EXPECT_EQ(ZorvCreativeDevices::SpawnerComponentOf(*World, *Spawner), nullptr) << "an empty list";
    Items = {{"/Game/Items/A.A", 1}, {"/Game/Items/B.B", 3}};
    UZorvMinigameSpawnerComponent* Component = ZorvCreativeDevices::SpawnerComponentOf(*World, *Spawner);
    ASSERT_NE(Component, nullptr);
    EXPECT_EQ(Component->Name.ToString(), "Minigame_Spawner_Component");
    ASSERT_EQ(Component->ToSpawnList.size(), 2u);
    EXPECT_EQ(Component->ToSpawnList[1].PickupToSpawn, "/Game/Items/B.B");
    EXPECT_EQ(Component->ToSpawnList[1].PickupQuantity, 3);
    EXPECT_EQ(Component->ToSpawnList[1].Translation, (FVector{Spawner->Location.X, Spawner->Location.Y, Spawner->Location.Z + 100.0f}));
    // Unchanged: the same list, untouched.
    Component->ToSpawnList[0].Translation = FVector{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(ZorvCreativeDevices::SpawnerComponentOf(*World, *Spawner), Component);
    EXPECT_EQ(Component->ToSpawnList[0].Translation, (FVector{1.0f, 2.0f, 3.0f}));
    // Reordered: rebuilt.
    std::swap(Items[0], Items[1]);
    ZorvCreativeDevices::SpawnerComponentOf(*World, *Spawner);
    EXPECT_EQ(Component->ToSpawnList[0].PickupToSpawn, "/Game/Items/B.B");
    EXPECT_NE(Component->ToSpawnList[1].Translation, (FVector{1.0f, 2.0f, 3.0f}));
    // Emptied: the component stays, with an empty list.
    Items.clear();
    EXPECT_EQ(ZorvCreativeDevices::SpawnerComponentOf(*World, *Spawner), Component);
    EXPECT_TRUE(Component->ToSpawnList.empty());
}

TEST_F(CreativeDeviceComponents, DestroyedDevicesAreForgottenAtTheNextPrune)
{
    EnsureGame(0);
    ABuildingActor* Zone = Device("Device_Floor_EliminationZone_C", OnPlot(0));
    ABuildingActor* Spawner = Device("Trap_Floor_Minigame_Spawner_C", OnPlot(0, 100.0f));
    ZorvCreativeDevices::ItemsOf(State(), *Spawner).push_back({"/Game/Items/A.A", 1});
    ASSERT_NE(ZorvCreativeDevices::SpawnerComponentOf(*World, *Spawner), nullptr);
    ASSERT_NE(ZorvCreativeDevices::ComponentOf(*World, *Zone), nullptr);
    ZorvCreativeDevices::Tick(*World, 10.0f);
    Zone->Destroy();
    Spawner->Destroy();
    // A destroyed device's entries stay until the next prune, 5 s after the last.
    const auto Entries = [&] {
        return std::vector<size_t>{State().MinigameComponents.size(), State().ItemLists.size(),
                                   State().SpawnerComponents.size()};
    };
    const std::vector<size_t> Before = Entries();
    ZorvCreativeDevices::Tick(*World, 14.9f);
    EXPECT_EQ(Entries(), Before);
    ZorvCreativeDevices::Tick(*World, 15.0f);
    EXPECT_EQ(Entries(), (std::vector<size_t>{Before[0] - 1, Before[1] - 1, Before[2] - 1}));
}

TEST(CreativeDeviceWorlds, OutsideTheHubNoDeviceHasAComponent)
{
    std::unique_ptr<UWorld> World = MakeMatchTestWorld({});
    ZorvCreativeDevices::Tick(*World, 1.0f);
    auto* Actor = dynamic_cast<ABuildingActor*>(World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(
        "/Game/Creative/Devices/Device_Floor_Barrier_C.Device_Floor_Barrier_C")));
    EXPECT_EQ(ZorvCreativeDevices::ComponentOf(*World, *Actor), nullptr);
    EXPECT_TRUE(World->GetSubsystem<ZorvCreativeDevices::FState>().MinigameComponents.empty());
    World->DisposeAsync().get();
}

} // namespace
} // namespace vorel::test

// The item devices: the intake of dropped pickups while a plot's game is
// idle (landed pickups only, counts of at least 1, a bounded list), the
// spawner's draw order, its put-out cycle (delays, switches, messages and
// what a collection transmits), the touch rule, and the pickups a game's end
// takes away.

#include "CreativeWorldTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/PickupFlightSystem.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "World/Pawn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vorel::test
{
// Named: the creative tests share one unity file.
namespace item_devices
{

using Devices = ZorvCreativeDevices;
using FItem = ZorvCreativeDevices::FDeviceItem;
using FPairs = std::vector<ZorvCreativeOptions::FPair>;

constexpr std::string_view SpawnerPath = "/Game/Playset/Devices/Trap_Floor_Minigame_Spawner.Trap_Floor_Minigame_Spawner_C";
constexpr std::string_view InventoryDevicePath =
    "/Game/Playset/Devices/Trap_Floor_GameStartingInventory.Trap_Floor_GameStartingInventory_C";
constexpr std::string_view Rifle = "/Game/Orvane/Items/Weapons/WID_Assault_Auto_Common.WID_Assault_Auto_Common";
constexpr std::string_view Shotgun = "/Game/Orvane/Items/Weapons/WID_Shotgun_Standard.WID_Shotgun_Standard";
constexpr std::string_view Grenade = "/Game/Orvane/Items/Consumables/Grenade/WID_Grenade.WID_Grenade";

class CreativeItemDevices : public FCreativeWorldTest
{
protected:
    void SetUp() override { StartOn({}); }
    void StartOn(std::vector<FSettingPair> Settings)
    {
        // Islands are not saved: the shared test folder would hand this
        // test's devices to a later test's island.
        Settings.insert(Settings.begin(), {"CREATIVE_SAVES", "0"});
        StartWithOwner(std::move(Settings));
        Owner->Pawn->SetActorLocation(OnPlot(0, 0.0f, 0.0f, 100.0f));
        Visitor->Pawn->SetActorLocation(OnPlot(0, 20000.0f, 20000.0f));
        Behaviour.Kind = ETrapKind::ItemSpawner;
    }
    ABuildingTrap* Place(const FVector& At, std::vector<FItem> Items, FPairs Options = {},
                         ETrapKind Kind = ETrapKind::ItemSpawner)
    {
        auto* Made = static_cast<ABuildingTrap*>(World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingTrap>(
            Kind == ETrapKind::ItemSpawner ? SpawnerPath : InventoryDevicePath)));
        Made->TrapKind = Kind;
        Made->SetActorLocation(At);
        if (!Items.empty()) Devices::ItemsOf(State(), *Made) = std::move(Items);
        if (!Options.empty()) ZorvCreativeOptions::Set(*World, *Made, Options);
        return Made;
    }
    Devices::FState& State() { return World->GetSubsystem<Devices::FState>(); }
    ZorvCreativeMinigame::FGame& Game() { return *ZorvCreativeMinigame::GameOfPlot(*World, 0); }
    void SetGame(uint8_t To) { ZorvCreativeMinigame::SetState(*World, Game(), To, 0.0f); }
    // Moves the clock and runs the device's trap tick.
    void Run(ABuildingTrap& Device, float Seconds = 0.1f) { RunAt(Device, World->TimeSeconds + Seconds); }
    void RunAt(ABuildingTrap& Device, float Time)
    {
        World->TimeSeconds = Time;
        Devices::TickItemDevice(*World, Device, Behaviour, Time);
    }
    // A pickup at rest at the point, as a dropped item lies.
    AZorvPickup* Drop(std::string_view Path, const FVector& At, int32_t Count = 1)
    {
        AZorvPickup* Pickup = World->SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>());
        Pickup->SetActorLocation(At);
        Pickup->PrimaryPickupItemEntry = ZorvWeaponActorClasses::WorldLootEntry(Path, 1);
        Pickup->PrimaryPickupItemEntry->Count = Count;
        return Pickup;
    }
    const Devices::FSpawnerRun* RunOf(const ABuildingTrap& Device)
    {
        const auto Found = State().SpawnerRuns.find(TWeakObjectPtr<AActor>(&Device));
        return Found != State().SpawnerRuns.end() ? &Found->second : nullptr;
    }
    AZorvPickup* Resting(const ABuildingTrap& Device)
    {
        const Devices::FSpawnerRun* Run = RunOf(Device);
        return Run != nullptr ? Run->Resting.Get() : nullptr;
    }
    static std::string PathOf(const AZorvPickup& Pickup)
    {
        return std::string(UAssetRegistry::PathOf(Pickup.PrimaryPickupItemEntry->ItemDefinition).value_or("?"));
    }
    // Where a device at the origin of the plot puts its items and takes them in.
    FVector Beside(const ABuildingTrap& Device, float Z = 40.0f) const
    {
        return {Device.Location.X, Device.Location.Y + 256.0f, Device.Location.Z + Z};
    }

    FTrapBehaviour Behaviour;
};

// ---- The draw order ---------------------------------------------------------------------

TEST_F(CreativeItemDevices, TheRandomOptionPicksInOrderAtRandomOrShuffled)
{
    enum class EOrder { InOrder, Random, Shuffled };
    const std::pair<std::optional<std::string>, EOrder> Cases[] = {
        {std::nullopt, EOrder::InOrder}, {"0", EOrder::InOrder},   {"-0.5", EOrder::InOrder},
        {"none", EOrder::InOrder},       {"1", EOrder::Random},    {"1.9", EOrder::Random},
        {"2", EOrder::Shuffled},         {"-1", EOrder::Shuffled}, {"7", EOrder::Shuffled},
        // The labels a client stores for the three orders.
        {"Off", EOrder::InOrder},        {"Random", EOrder::Random}, {"NoRepeats", EOrder::Shuffled},
    };
    for (const auto& [Option, Order] : Cases)
    {
        SCOPED_TRACE(Option.value_or("unset"));
        ABuildingTrap* Device = Place(OnPlot(0), {}, Option ? FPairs{{"RandomOption", *Option}} : FPairs{});
        Devices::FSpawnerRun Draws;
        std::vector<int32_t> Drawn;
        for (int32_t Each = 0; Each < 60; ++Each) Drawn.push_back(Devices::NextIndex(*World, *Device, Draws, 3));
        for (const int32_t Index : Drawn) ASSERT_TRUE(Index >= 0 && Index < 3);
        std::vector<int32_t> Sequence;
        for (int32_t Each = 0; Each < 60; ++Each) Sequence.push_back(Each % 3);
        switch (Order)
        {
        case EOrder::InOrder:
            EXPECT_EQ(Drawn, Sequence);
            break;
        case EOrder::Random:
            EXPECT_NE(Drawn, Sequence);
            EXPECT_EQ(std::set<int32_t>(Drawn.begin(), Drawn.end()).size(), 3u);
            EXPECT_TRUE(Draws.Bag.empty()) << "no bag at random";
            break;
        case EOrder::Shuffled:
            // Each run of three after the bag refills holds every index once.
            for (size_t Start = 0; Start < Drawn.size(); Start += 3)
                EXPECT_EQ(std::set<int32_t>(Drawn.begin() + std::ptrdiff_t(Start), Drawn.begin() + std::ptrdiff_t(Start + 3)),
                          (std::set<int32_t>{0, 1, 2}));
            EXPECT_NE(Drawn, Sequence);
            break;
        }
    }
}

TEST_F(CreativeItemDevices, OneItemIsAlwaysThatItemAndAShrunkBagGivesTheFirst)
{
    for (std::string_view Option : {"0", "1", "2"})
    {
        ABuildingTrap* Device = Place(OnPlot(0), {}, {{"RandomOption", std::string(Option)}});
        Devices::FSpawnerRun Draws;
        for (int32_t Each = 0; Each < 5; ++Each) EXPECT_EQ(Devices::NextIndex(*World, *Device, Draws, 1), 0) << Option;
        EXPECT_TRUE(Draws.Bag.empty()) << Option;
    }
    // A bag filled for three items, drawn from once the list holds two.
    ABuildingTrap* Device = Place(OnPlot(0), {}, {{"RandomOption", "2"}});
    Devices::FSpawnerRun Draws;
    Draws.Bag = {1, 2};
    EXPECT_EQ(Devices::NextIndex(*World, *Device, Draws, 2), 0);
    EXPECT_EQ(Devices::NextIndex(*World, *Device, Draws, 2), 1);
}

// ---- The intake ---------------------------------------------------------------------------

TEST_F(CreativeItemDevices, AnIdleDeviceTakesInTheLandedPickupsOnItsBox)
{
    ABuildingTrap* Device = Place(OnPlot(0), {});
    ABuildingTrap* Starting = Place(OnPlot(0, 5000.0f), {}, {}, ETrapKind::StartingInventory);
    AZorvPickup* None = Drop(Grenade, Beside(*Device), 0);
    AZorvPickup* Three = Drop(Shotgun, Beside(*Device, 100.0f), 3);
    AZorvPickup* Above = Drop(Rifle, Beside(*Device, 120.0f));
    AZorvPickup* Tossed = Drop(Rifle, Beside(*Device));
    Tossed->TossState = 1;
    AZorvPickup* Given = Drop(Rifle, Beside(*Starting));
    FLogCapture Capture;
    Run(*Device);
    Run(*Starting, 0.0f);
    EXPECT_EQ(Devices::ItemsOf(State(), *Device), (std::vector<FItem>{{std::string(Grenade), 1}, {std::string(Shotgun), 3}}));
    EXPECT_TRUE(None->bActorIsBeingDestroyed && Three->bActorIsBeingDestroyed);
    EXPECT_FALSE(Above->bActorIsBeingDestroyed) << "above the box";
    EXPECT_FALSE(Tossed->bActorIsBeingDestroyed) << "still flying";
    EXPECT_TRUE(Given->bActorIsBeingDestroyed) << "a game-starting inventory device takes in too";
    EXPECT_TRUE(Capture.Contains(Device->Name.ToString() + " took 3 x WID_Shotgun_Standard - it holds 2 item(s) now."));
    EXPECT_EQ(State().RestingPickupScans, 1) << "both devices shared one scan";

    // Landed, it is taken at the next scan, a quarter of a second later.
    Tossed->TossState = 2;
    Run(*Device, 0.1f);
    EXPECT_FALSE(Tossed->bActorIsBeingDestroyed);
    Run(*Device, 0.2f);
    EXPECT_TRUE(Tossed->bActorIsBeingDestroyed);
    EXPECT_EQ(Devices::ItemsOf(State(), *Device).size(), 3u);
}

class CreativeItemDevicesSmall : public CreativeItemDevices
{
protected:
    void SetUp() override { StartOn({{"CREATIVE_DEVICE_MAX_ITEMS", "2"}}); }
};

TEST_F(CreativeItemDevicesSmall, AFullListLeavesThePickupWhereItLiesWithOneLine)
{
    ABuildingTrap* Device = Place(OnPlot(0), {});
    for (int32_t Each = 0; Each < 4; ++Each) Drop(Grenade, Beside(*Device));
    FLogCapture Capture;
    Run(*Device);
    Run(*Device, 1.0f);
    EXPECT_EQ(Devices::ItemsOf(State(), *Device).size(), 2u);
    EXPECT_EQ(Capture.CountOf("its most - WID_Grenade stays where it lies."), 1u);
    size_t Lying = 0;
    World->NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
        if (auto* Pickup = dynamic_cast<AZorvPickup*>(&Actor); Pickup != nullptr && !Pickup->bActorIsBeingDestroyed) ++Lying;
    });
    EXPECT_EQ(Lying, 2u);
}

// ---- The spawn cycle ----------------------------------------------------------------------

TEST_F(CreativeItemDevices, TheFirstItemComesAfterTheInitialDelay)
{
    const std::pair<std::optional<std::string>, float> Cases[] = {{std::nullopt, 20.0f}, {"0", 0.0f}, {"3", 3.0f}};
    for (const auto& [Delay, After] : Cases)
    {
        SCOPED_TRACE(Delay.value_or("unset"));
        SetGame(ZorvCreativeMinigame::Idle);
        ABuildingTrap* Device =
            Place(OnPlot(0), {{std::string(Rifle), 2}}, Delay ? FPairs{{"InitialSpawnDelay", *Delay}} : FPairs{});
        SetGame(ZorvCreativeMinigame::InProgress);
        Run(*Device);
        const float Start = World->TimeSeconds;
        if (After > 0.0f)
        {
            EXPECT_EQ(Resting(*Device), nullptr);
            RunAt(*Device, Start + After - 0.05f);
            EXPECT_EQ(Resting(*Device), nullptr);
            RunAt(*Device, Start + After);
        }
        AZorvPickup* Out = Resting(*Device);
        ASSERT_NE(Out, nullptr);
        EXPECT_EQ(PathOf(*Out), Rifle);
        EXPECT_EQ(Out->PrimaryPickupItemEntry->Count, 2);
        EXPECT_EQ(Out->Location, (FVector{Device->Location.X, Device->Location.Y + 256.0f, Device->Location.Z + 60.0f}));
        EXPECT_TRUE(Out->bReplicates);
        Device->Destroy();
    }
}

TEST_F(CreativeItemDevices, ACollectionTransmitsAndTheNextItemFollowsAfterTheInterval)
{
    const std::pair<std::optional<std::string>, float> Cases[] = {
        {std::nullopt, 20.0f}, {"0", 0.25f}, {"-4", 0.25f}, {"1.5", 1.5f}};
    for (const auto& [Interval, After] : Cases)
    {
        SCOPED_TRACE(Interval.value_or("unset"));
        SetGame(ZorvCreativeMinigame::Idle);
        FPairs Options{{"InitialSpawnDelay", "0"}};
        if (Interval) Options.push_back({"TimeBetweenSpawnsSeconds", *Interval});
        ABuildingTrap* Device = Place(OnPlot(0), {{std::string(Rifle), 1}, {std::string(Shotgun), 1}}, Options);
        // A second spawner, disabled, hears the collection and is switched on.
        ABuildingTrap* Listener = Place(OnPlot(0, 3000.0f), {{std::string(Grenade), 1}},
                                        {{"InitialSpawnDelay", "0"}, {"EnabledOnStart", "false"}});
        ZorvCreativeMessages::Set(*World, *Device, "TriggerOnPickedUpItem", {"Taken"});
        ZorvCreativeMessages::Set(*World, *Listener, "EnableWhenReceived", {"taken"});
        SetGame(ZorvCreativeMinigame::InProgress);
        Run(*Device);
        Run(*Listener, 0.0f);
        ASSERT_NE(Resting(*Device), nullptr);
        EXPECT_EQ(Resting(*Listener), nullptr);

        FLogCapture Capture;
        Resting(*Device)->bPickedUp = true;
        Run(*Device);
        EXPECT_TRUE(Capture.Contains(Listener->Name.ToString() + " heard EnableWhenReceived."));
        const float Taken = World->TimeSeconds;
        EXPECT_FLOAT_EQ(RunOf(*Device)->NextSpawnAt, Taken + After);
        Run(*Listener, 0.0f);
        EXPECT_NE(Resting(*Listener), nullptr) << "switched on by the message";
        RunAt(*Device, Taken + After);
        ASSERT_NE(Resting(*Device), nullptr);
        EXPECT_EQ(PathOf(*Resting(*Device)), Shotgun) << "in order";
        Device->Destroy();
        Listener->Destroy();
    }
}

TEST_F(CreativeItemDevices, ASpawnerOffAtTheStartWaitsForItsEnableMessage)
{
    const std::pair<std::string_view, bool> Cases[] = {{"false", false}, {"OFF", false}, {"true", true}, {"maybe", true}};
    for (const auto& [Enabled, bOn] : Cases)
    {
        SCOPED_TRACE(Enabled);
        SetGame(ZorvCreativeMinigame::Idle);
        ABuildingTrap* Device = Place(OnPlot(0), {{std::string(Rifle), 1}},
                                      {{"InitialSpawnDelay", "0"}, {"EnabledOnStart", std::string(Enabled)}});
        SetGame(ZorvCreativeMinigame::InProgress);
        Run(*Device);
        EXPECT_EQ(Resting(*Device) != nullptr, bOn);
        EXPECT_TRUE(Devices::OnSpawnerMessage(*World, *Device, "ENABLEWhenReceived"));
        Run(*Device);
        EXPECT_NE(Resting(*Device), nullptr);
        Device->Destroy();
    }
}

TEST_F(CreativeItemDevices, TheFourMessagesAndOthers)
{
    ABuildingTrap* Device = Place(OnPlot(0), {{std::string(Rifle), 1}, {std::string(Shotgun), 1}});
    ZorvCreativeMessages::Set(*World, *Device, "TriggerOnPickedUpItem", {"Taken"});
    FLogCapture Capture;
    // Before the first tick of a game there is no run to act on.
    EXPECT_TRUE(Devices::OnSpawnerMessage(*World, *Device, "SpawnItemWhenReceived"));
    EXPECT_TRUE(Capture.Contains(Device->Name.ToString() + " heard SpawnItemWhenReceived."));
    EXPECT_FALSE(Devices::OnSpawnerMessage(*World, *Device, "ResetWhenReceived"));
    EXPECT_EQ(RunOf(*Device), nullptr);

    SetGame(ZorvCreativeMinigame::InProgress);
    Run(*Device);
    EXPECT_EQ(Resting(*Device), nullptr) << "20 s to wait";
    EXPECT_TRUE(Devices::OnSpawnerMessage(*World, *Device, "spawnitemwhenreceived"));
    Run(*Device);
    AZorvPickup* First = Resting(*Device);
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(PathOf(*First), Rifle);

    // Cycling destroys the resting item and puts the next out without a
    // collection's message.
    EXPECT_TRUE(Devices::OnSpawnerMessage(*World, *Device, "CycleToNextItemWhenReceived"));
    EXPECT_TRUE(First->bActorIsBeingDestroyed);
    Run(*Device);
    ASSERT_NE(Resting(*Device), nullptr);
    EXPECT_EQ(PathOf(*Resting(*Device)), Shotgun);
    EXPECT_EQ(Capture.CountOf("TriggerOnPickedUpItem transmits"), 0u);

    // Disabled, a collection is noticed only once enabled again.
    EXPECT_TRUE(Devices::OnSpawnerMessage(*World, *Device, "DisableWhenReceived"));
    Resting(*Device)->Destroy();
    Run(*Device, 30.0f);
    EXPECT_EQ(Capture.CountOf("TriggerOnPickedUpItem transmits"), 0u);
    EXPECT_TRUE(Devices::OnSpawnerMessage(*World, *Device, "EnableWhenReceived"));
    Run(*Device);
    EXPECT_EQ(Capture.CountOf("TriggerOnPickedUpItem transmits"), 1u);
}

TEST_F(CreativeItemDevices, AMessageOverTheChannelsReachesTheSpawner)
{
    ABuildingTrap* Device = Place(OnPlot(0), {{std::string(Rifle), 1}});
    ABuildingTrap* Sender = Place(OnPlot(0, 3000.0f), {});
    ZorvCreativeMessages::Set(*World, *Sender, "TriggerOnPickedUpItem", {"Go"});
    ZorvCreativeMessages::Set(*World, *Device, "SpawnItemWhenReceived", {"go"});
    SetGame(ZorvCreativeMinigame::InProgress);
    Run(*Device);
    FLogCapture Capture;
    ZorvCreativeMessages::Send(*World, *Sender, "TriggerOnPickedUpItem", nullptr);
    EXPECT_TRUE(Capture.Contains(Device->Name.ToString() + " heard SpawnItemWhenReceived."));
    EXPECT_FALSE(Capture.Contains("not modelled")) << "handled by the spawner";
    Run(*Device);
    EXPECT_NE(Resting(*Device), nullptr);
}

TEST_F(CreativeItemDevices, OnlyASpawnerPutsOutAndOnlyInPlay)
{
    ABuildingTrap* Starting =
        Place(OnPlot(0), {{std::string(Rifle), 1}}, {{"InitialSpawnDelay", "0"}}, ETrapKind::StartingInventory);
    ABuildingTrap* Device = Place(OnPlot(0, 3000.0f), {{std::string(Rifle), 1}}, {{"InitialSpawnDelay", "0"}});
    SetGame(ZorvCreativeMinigame::Warmup);
    Run(*Device);
    EXPECT_EQ(RunOf(*Device), nullptr) << "warm-up";
    SetGame(ZorvCreativeMinigame::InProgress);
    Run(*Starting);
    Run(*Device, 0.0f);
    EXPECT_EQ(RunOf(*Starting), nullptr);
    ASSERT_NE(Resting(*Device), nullptr);
    // The results leave the run alone; idle starts the next game afresh.
    SetGame(ZorvCreativeMinigame::Results);
    Run(*Device);
    EXPECT_NE(RunOf(*Device), nullptr);
    Devices::OnSpawnerMessage(*World, *Device, "DisableWhenReceived");
    SetGame(ZorvCreativeMinigame::Idle);
    Run(*Device);
    EXPECT_EQ(RunOf(*Device), nullptr);
    EXPECT_FALSE(State().SpawnerEnabled.contains(TWeakObjectPtr<AActor>(Device)));
}

// ---- Touch and the game's end --------------------------------------------------------------

// Weapons that take a quickbar slot.
constexpr std::string_view SlotRifle = "/Game/Orvane/Items/Weapons/WID_Assault_Vorel_Common.WID_Assault_Vorel_Common";
constexpr std::string_view SlotShotgun = "/Game/Orvane/Items/Weapons/WID_Shotgun_Vorel_Common.WID_Shotgun_Vorel_Common";

class CreativeItemDevicesOneSlot : public CreativeItemDevices
{
protected:
    void SetUp() override { StartOn({{"INVENTORY_SLOTS", "1"}}); }
};

TEST_F(CreativeItemDevicesOneSlot, TouchPassesOverAFullInventoryAndAnEliminatedPlayer)
{
    for (const bool bVisitorEliminated : {false, true})
    {
        SCOPED_TRACE(bVisitorEliminated);
        SetGame(ZorvCreativeMinigame::Idle);
        ABuildingTrap* Device =
            Place(OnPlot(0), {{std::string(SlotShotgun), 1}}, {{"InitialSpawnDelay", "0"}, {"IsPickupOnTouch", "true"}});
        for (APlayerController* Each : {Owner, Visitor}) Each->WorldInventory->Inventory.Items.clear();
        ZorvItemStacks::Give(*Owner->WorldInventory, ZorvWeaponActorClasses::WorldLootEntry(SlotRifle, 1), 1, false);
        ASSERT_GT(ZorvItemStacks::Give(*Owner->WorldInventory, ZorvWeaponActorClasses::WorldLootEntry(SlotShotgun, 1), 1, true), 0)
            << "the owner's one slot is taken";
        Visitor->PlayerState->bEliminated = bVisitorEliminated;
        SetGame(ZorvCreativeMinigame::InProgress);
        Run(*Device);
        AZorvPickup* Out = Resting(*Device);
        ASSERT_NE(Out, nullptr);
        // Both stand beside it, the owner's connection first.
        Owner->Pawn->SetActorLocation(FVector{Out->Location.X + 100.0f, Out->Location.Y, Out->Location.Z + 150.0f});
        Visitor->Pawn->SetActorLocation(FVector{Out->Location.X, Out->Location.Y + 100.0f, Out->Location.Z - 150.0f});
        FLogCapture Capture;
        Run(*Device);
        if (bVisitorEliminated)
        {
            EXPECT_FALSE(Out->bPickedUp);
            EXPECT_EQ(Resting(*Device), Out);
        }
        else
        {
            EXPECT_TRUE(Out->bPickedUp);
            EXPECT_EQ(Out->PickupTarget.Get(), Visitor->Pawn.Get());
            EXPECT_TRUE(Capture.Contains(Visitor->Pawn->Name.ToString() + " took 1 x WID_Shotgun_Vorel_Common by touching it."));
            EXPECT_EQ(RunOf(*Device)->Resting.Get(), nullptr) << "taken: the next item is scheduled";
            ZorvPickupFlightSystem::Tick(*World, World->TimeSeconds + 5.0f);
            const auto& Items = Visitor->WorldInventory->Inventory.Items;
            EXPECT_TRUE(std::any_of(Items.begin(), Items.end(), [](const FZorvItemEntry& Entry) {
                return UAssetRegistry::PathOf(Entry.ItemDefinition) == SlotShotgun;
            }));
        }
        Visitor->PlayerState->bEliminated = false;
        Device->Destroy();
    }
}

TEST_F(CreativeItemDevices, TheGamesEndTakesItsRestingPickupsAndTheDeviceKeepsItsList)
{
    ABuildingTrap* Device = Place(OnPlot(0), {{std::string(Rifle), 1}}, {{"InitialSpawnDelay", "0"}});
    SetGame(ZorvCreativeMinigame::InProgress);
    Run(*Device);
    AZorvPickup* Out = Resting(*Device);
    ASSERT_NE(Out, nullptr);
    ASSERT_EQ(State().Spawned.size(), 1u);
    Devices::Tick(*World, World->TimeSeconds);
    EXPECT_FALSE(Out->bActorIsBeingDestroyed) << "the game goes on";

    // The game's end reaches the trap tick before the device tick: the
    // spawner does not take its own item back in.
    SetGame(ZorvCreativeMinigame::Idle);
    Run(*Device);
    Devices::Tick(*World, World->TimeSeconds);
    EXPECT_TRUE(Out->bActorIsBeingDestroyed);
    EXPECT_TRUE(State().Spawned.empty());
    EXPECT_EQ(Devices::ItemsOf(State(), *Device), (std::vector<FItem>{{std::string(Rifle), 1}}));
}

TEST_F(CreativeItemDevices, ATakenOrGonePickupLeavesTheRecord)
{
    ABuildingTrap* Device = Place(OnPlot(0), {{std::string(Rifle), 1}}, {{"InitialSpawnDelay", "0"}});
    SetGame(ZorvCreativeMinigame::InProgress);
    Run(*Device);
    Resting(*Device)->bPickedUp = true;
    Devices::Tick(*World, World->TimeSeconds);
    EXPECT_TRUE(State().Spawned.empty());
}

} // namespace item_devices
} // namespace vorel::test

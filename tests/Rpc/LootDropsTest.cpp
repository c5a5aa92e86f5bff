// Loot that leaves a container or an inventory: the placed-container table
// the synthetic map writes, which tier group a container path rolls, the fan
// of tosses in front of the player and the single tossed pickup.

#include "TestKit/MatchTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/Level.h"
#include "Core/ProgramFolder.h"
#include "Core/TransparentStringHash.h"
#include "Game/Items/DroppedPickups.h"
#include "Game/Items/PickupToss.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Loot/LootDrops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <unordered_set>

using namespace vorel;
using namespace vorel::test;

namespace
{


TEST(PlacedContainers, TheMapsTableHasItsRowsAndKeyRules)
{
    std::ifstream File(ProgramFolder() / ZorvLootDrops::PlacedContainersFile);
    ASSERT_TRUE(File) << "the map generator writes it beside the program";
    std::unordered_set<std::string, FCaseFoldHash, FCaseFoldEqual> Keys;
    size_t Chests = 0;
    size_t AmmoBoxes = 0;
    size_t Lines = 0;
    for (std::string Line; std::getline(File, Line);)
    {
        ++Lines;
        const size_t Tab = Line.find('\t');
        ASSERT_NE(Tab, std::string::npos) << Line;
        const std::string Key = Line.substr(0, Tab);
        EXPECT_EQ(std::count(Key.begin(), Key.end(), '.'), 1) << Key;
        EXPECT_GE(Key.size(), 26u) << Key;
        EXPECT_LE(Key.size(), 71u) << Key;
        EXPECT_TRUE(Keys.insert(Key).second) << "equal ignoring case: " << Key;
        Chests += Line.substr(Tab + 1) == "C";
        AmmoBoxes += Line.substr(Tab + 1) == "A";
    }
    EXPECT_EQ(Lines, 1759u);
    EXPECT_EQ(Chests, 835u);
    EXPECT_EQ(AmmoBoxes, 924u);
    EXPECT_EQ(ZorvLootDrops::PlacedContainers().size(), 1759u) << "read with the tables";
}

TEST(PlacedContainers, TheFileIsRefusedLineByLine)
{
    EXPECT_EQ(ZorvLootDrops::ParsePlacedContainers("Town.Chest_1\tC\r\n\nTown.Box_1\tA\ntown.chest_1\tA\n").size(), 2u);
    EXPECT_EQ(ZorvLootDrops::ParsePlacedContainers("Town.Chest_1\tC\ntown.chest_1\tA\n").at("TOWN.CHEST_1"), 'A')
        << "a later row overwrites";
    for (const char* Bad : {"Town.Chest_1 C\n", "Town.Chest_1\tX\n", "\tC\n", "Town.Chest_1\tCA\n"})
        EXPECT_THROW(ZorvLootDrops::ParsePlacedContainers(Bad), std::runtime_error) << Bad;
}

TEST(ContainerTierGroups, TheTableDecidesThenTheName)
{
    // A chest the map names like an ammo box: only the table knows.
    std::string CrateChest;
    std::string AmmoBox;
    for (const auto& [Key, Kind] : ZorvLootDrops::PlacedContainers())
    {
        if (Kind == 'C' && Key.find("AmmoBox") != std::string::npos && CrateChest.empty()) CrateChest = Key;
        if (Kind == 'A' && AmmoBox.empty()) AmmoBox = Key;
    }
    ASSERT_FALSE(CrateChest.empty());
    ASSERT_FALSE(AmmoBox.empty());
    const auto PathOf = [](const std::string& Key, char Separator) {
        const size_t Dot = Key.find('.');
        const std::string Level = Key.substr(0, Dot);
        return "/Game/Vorel/Maps/Towns/" + Level + "." + Level + Separator + "PersistentLevel." + Key.substr(Dot + 1);
    };
    const struct
    {
        std::string Path;
        std::optional<std::string_view> Group;
    } Cases[] = {
        {PathOf(CrateChest, ':'), "Loot_OrvaneTreasure"},
        {PathOf(CrateChest, '.'), "Loot_OrvaneTreasure"},
        {PathOf(AmmoBox, ':'), "Loot_OrvaneAmmoLarge"},
        {".PersistentLevel." + CrateChest.substr(CrateChest.find('.') + 1), "Loot_OrvaneAmmoLarge"},
        {"/Game/M/Unplaced.Unplaced:PersistentLevel.Tiered_Chest_77", "Loot_OrvaneTreasure"},
        {"/Game/M/Unplaced.Unplaced:persistentlevel.TIERED_AMMO_9", "Loot_OrvaneAmmoLarge"},
        {"Shed_AmmoBox_2", "Loot_OrvaneAmmoLarge"},
        {"/Game/M/Unplaced.Unplaced:PersistentLevel.Barrel_3", std::nullopt},
    };
    for (const auto& Case : Cases) EXPECT_EQ(ZorvLootDrops::ContainerTierGroupFor(Case.Path), Case.Group) << Case.Path;
}

class LootDrops : public ::testing::Test
{
protected:
    APlayerController* Start(const std::vector<FSettingPair>& Settings = {})
    {
        World = MakeMatchTestWorld(Settings);
        APlayerController* Player = AddMatchPlayer(*World, 0);
        Player->Pawn->SetActorLocation(FVector{1000.0f, 2000.0f, 500.0f});
        // The client's latest move looked along +Y; the body faces another
        // way, which the drops do not follow.
        Player->Pawn->Rotation = FRotator{0.0f, -90.0f, 0.0f};
        Player->Pawn->ViewRotation = FRotator{0.0f, 90.0f, 0.0f};
        return Player;
    }
    // The pickups of the drops under test (the match may place others).
    std::vector<AZorvPickup*> Pickups(const UObject* Definition = nullptr) const
    {
        std::vector<AZorvPickup*> Out;
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Pickup = dynamic_cast<AZorvPickup*>(Actor); Pickup != nullptr && Pickup->PrimaryPickupItemEntry &&
                    (Definition == nullptr ? Pickup->bTossedFromContainer
                                           : Pickup->PrimaryPickupItemEntry->ItemDefinition == Definition))
                    Out.push_back(Pickup);
        return Out;
    }

    FQuietLog Quiet;
    std::unique_ptr<UWorld> World;
};

TEST_F(LootDrops, OneTossGoesAlongTheFacingFromFortyOut)
{
    APlayerController* Player = Start();
    const std::vector<ZorvLootDrops::FPickupToss> Tosses = ZorvLootDrops::ContainerLootTosses(*Player->Pawn, 1);
    ASSERT_EQ(Tosses.size(), 1u);
    const ZorvLootDrops::FPickupToss& Toss = Tosses[0];
    EXPECT_FLOAT_EQ(Toss.Start.Z, 600.0f);
    EXPECT_FLOAT_EQ(Toss.Velocity.Z, 154.0f);
    const float Out = std::hypot(Toss.Start.X - 1000.0f, Toss.Start.Y - 2000.0f);
    EXPECT_NEAR(Out, 40.0f, 1e-3f);
    // Facing +Y, at most 6 degrees of jitter either way.
    const float Yaw = std::atan2(Toss.Start.Y - 2000.0f, Toss.Start.X - 1000.0f) * 180.0f / std::numbers::pi_v<float>;
    EXPECT_NEAR(Yaw, 90.0f, 6.0f);
    const float Speed = std::hypot(Toss.Velocity.X, Toss.Velocity.Y);
    // Landing 110 to 190 out over a flight of (154 + sqrt(2 * 2800 * 186 + 154²)) / 2800.
    const float Flight = (154.0f + std::sqrt(2.0f * 2800.0f * 186.0f + 23716.0f)) / 2800.0f;
    EXPECT_GE(Speed, 70.0f / Flight - 1e-3f);
    EXPECT_LE(Speed, 150.0f / Flight + 1e-3f);
}

TEST_F(LootDrops, BeforeItsFirstMoveAPawnDropsAlongPlusXWhereverItsBodyFaces)
{
    APlayerController* Player = Start();
    Player->Pawn->ViewRotation.reset();
    const std::vector<ZorvLootDrops::FPickupToss> Tosses = ZorvLootDrops::ContainerLootTosses(*Player->Pawn, 1);
    ASSERT_EQ(Tosses.size(), 1u);
    const float Yaw =
        std::atan2(Tosses[0].Start.Y - 2000.0f, Tosses[0].Start.X - 1000.0f) * 180.0f / std::numbers::pi_v<float>;
    EXPECT_NEAR(Yaw, 0.0f, 6.0f);

    FZorvItemEntry Source;
    Source.ItemDefinition = UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Ammo/AmmoDataShells.AmmoDataShells");
    Source.Count = 3;
    ZorvDroppedPickups::SpawnDroppedPickup(*Player, Source, 3, ZorvDroppedPickups::FTossOverride{}, false);
    const std::vector<AZorvPickup*> Made = Pickups(Source.ItemDefinition);
    ASSERT_EQ(Made.size(), 1u);
    EXPECT_NEAR(Made[0]->Location.X, 1060.0f, 1e-2f);
    EXPECT_NEAR(Made[0]->Location.Y, 2000.0f, 1e-2f);
}

TEST_F(LootDrops, TheDropHeightAndTheSpeedAreClamped)
{
    {
        SCOPED_TRACE("a rest clearance of 195 or more leaves a drop of 1");
        APlayerController* Player = Start({{"PICKUP_REST_CLEARANCE", "250"}, {"PICKUP_MAX_SPEED", "100000"}});
        const ZorvLootDrops::FPickupToss Toss = ZorvLootDrops::ContainerLootTosses(*Player->Pawn, 1)[0];
        const float Flight = (154.0f + std::sqrt(2.0f * 2800.0f * 1.0f + 23716.0f)) / 2800.0f;
        const float Speed = std::hypot(Toss.Velocity.X, Toss.Velocity.Y);
        EXPECT_GE(Speed, 70.0f / Flight - 1e-2f);
        EXPECT_LE(Speed, 150.0f / Flight + 1e-2f);
    }
    {
        SCOPED_TRACE("a horizontal speed above PICKUP_MAX_SPEED is cut to it");
        APlayerController* Player = Start({{"PICKUP_MAX_SPEED", "20"}});
        for (const ZorvLootDrops::FPickupToss& Toss : ZorvLootDrops::ContainerLootTosses(*Player->Pawn, 3))
            EXPECT_NEAR(std::hypot(Toss.Velocity.X, Toss.Velocity.Y), 20.0f, 1e-3f);
    }
}

TEST_F(LootDrops, TheDefaultTossStartsSixtyAheadAndTheRowIsANewOne)
{
    APlayerController* Player = Start();
    FZorvItemEntry Source;
    Source.ItemDefinition = UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Ammo/AmmoDataShells.AmmoDataShells");
    Source.Count = 12;
    Source.LoadedAmmo = 3;
    Source.Level = 2;
    ZorvDroppedPickups::SpawnDroppedPickup(*Player, Source, 7, ZorvDroppedPickups::FTossOverride{}, false);
    const std::vector<AZorvPickup*> Made = Pickups(Source.ItemDefinition);
    ASSERT_EQ(Made.size(), 1u);
    const AZorvPickup& Pickup = *Made[0];
    ASSERT_TRUE(Pickup.PrimaryPickupItemEntry);
    EXPECT_EQ(Pickup.PrimaryPickupItemEntry->Count, 7);
    EXPECT_EQ(Pickup.PrimaryPickupItemEntry->LoadedAmmo, 3);
    EXPECT_EQ(Pickup.PrimaryPickupItemEntry->Level, 2);
    EXPECT_EQ(Pickup.PrimaryPickupItemEntry->ItemDefinition, Source.ItemDefinition);
    EXPECT_NE(Pickup.PrimaryPickupItemEntry->ItemGuid, Source.ItemGuid);
    EXPECT_FALSE(Pickup.bTossedFromContainer);
    EXPECT_TRUE(Pickup.bReplicates);
    // Facing +Y at 370 with no lift: the streamed toss starts 60 ahead and
    // 100 up, and comes to rest further ahead on the floor 96 under the pawn,
    // pushed off it by half a unit, the rest clearance (10) above that.
    EXPECT_NEAR(Pickup.Location.X, 1000.0f, 1e-2f);
    EXPECT_NEAR(Pickup.Location.Y, 2060.0f, 1e-2f);
    EXPECT_FLOAT_EQ(Pickup.Location.Z, 600.0f);
    EXPECT_EQ(Pickup.LootInitialPosition, Pickup.Location);
    const FVector Rest = Pickup.FinalTossRestLocation;
    EXPECT_NEAR(Rest.X, 1000.0f, 1e-2f);
    EXPECT_GT(Rest.Y, 2060.0f);
    EXPECT_FLOAT_EQ(Rest.Z, 500.0f - 96.0f + ZorvPickupToss::PushOff + 10.0f);

    Player->UnPossess();
    FLogCapture Capture;
    ZorvDroppedPickups::SpawnDroppedPickup(*Player, Source, 1, ZorvDroppedPickups::FTossOverride{}, false);
    EXPECT_TRUE(Capture.Contains("SpawnDroppedPickup - no pawn to drop from, skipping the world pickup"));
    EXPECT_EQ(Pickups(Source.ItemDefinition).size(), 1u);
    {
        SCOPED_TRACE(
            "without streaming the pickup is put where the same toss settles (a new world: Player and Pickup go)");
        APlayerController* Unstreamed = Start({{"PICKUP_TOSS_STREAM", "0"}});
        ZorvDroppedPickups::SpawnDroppedPickup(*Unstreamed, Source, 7, ZorvDroppedPickups::FTossOverride{}, false);
        const std::vector<AZorvPickup*> Settled = Pickups(Source.ItemDefinition);
        ASSERT_EQ(Settled.size(), 1u);
        EXPECT_EQ(Settled[0]->Location, Rest);
        EXPECT_EQ(Settled[0]->FinalTossRestLocation, Settled[0]->Location);
    }
}

TEST_F(LootDrops, TheSameSeedGivesTheSameLootAndTosses)
{
    const auto Open = [&] {
        APlayerController* Player = Start({{"LOOT_SEED", " 42 "}});
        FLogCapture Capture;
        ZorvLootDrops::DropContainerLoot(*Player, "Loot_OrvaneTreasure", "a chest");
        ZorvLootDrops::DropContainerLoot(*Player, "Loot_OrvaneAmmoLarge", "an ammo box");
        std::vector<std::pair<std::string, FVector>> Seen;
        for (const AZorvPickup* Pickup : Pickups())
        {
            Seen.emplace_back(Pickup->PrimaryPickupItemEntry->ItemDefinition->Name.ToString() + " x" +
                                  std::to_string(Pickup->PrimaryPickupItemEntry->Count),
                              Pickup->Location);
        }
        EXPECT_EQ(Capture.CountOf("NativeRpcHandlers: ServerAttemptInteract - opened a chest (Loot_OrvaneTreasure), "
                                  "dropped "),
                  1u)
            << Capture.Text();
        return Seen;
    };
    const auto First = Open();
    const auto Second = Open();
    // A chest gives three or four drops, an ammo box three.
    EXPECT_GE(First.size(), 6u);
    EXPECT_LE(First.size(), 7u);
    EXPECT_EQ(First, Second);
}

} // namespace

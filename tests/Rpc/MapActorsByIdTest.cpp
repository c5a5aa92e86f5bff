// Map actors a client names by id rather than by path: the handlers take the
// actor's path from its own outer chain, since the asset registry never holds
// map actors. A vending machine's stand-in, for a client with the machine's
// level loaded plainly and for one with it loaded as an instance, is claimed
// through the interact key, as are a map chest (its tier's loot) and a map
// campfire (its baked row); a palm hit by reference drops its coconut; a
// map prop struck by reference with a tool gets its weak spot on its own
// shape; a hydrant hit by reference finds its baked prop (on a fixture bake,
// read by a fresh copy of the test binary).

#include "TestKit/MatchTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "fixtures/ChildPropBake.h"
#include "fixtures/MapBakeFixtures.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Loot/EnvCampfires.h"
#include "Game/Loot/Hydrants.h"
#include "Game/Loot/VendingMachines.h"
#include "Game/Loot/ZorvEnvCampfire.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "Game/Weapons/Shots.h"
#include "Game/Weapons/WeakSpots.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/PackageMapClient.h"
#include "Physics/HitResult.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using V = ZorvVendingMachines;

void Interact(APlayerController& Who, UObject* Target)
{
    const FRpcDef& Def = NativeRpcHandlers::InteractionComponentRpcs().at("ServerAttemptInteract");
    FRpcArgs Args(Def.Params.size());
    Args[0] = Target;
    Args[2] = uint8_t(1);
    Def.Handler(Def, Who, Args);
}

TEST(MapActorsById, AVendingMachineNamedByItsStandInIsClaimed)
{
    const struct
    {
        const char* Label;
        bool bInstanced;
    } Cases[] = {{"level loaded plainly", false}, {"level loaded as an instance", true}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        FQuietLog Quiet;
        std::unique_ptr<UWorld> World = MakeMatchTestWorld({{"VENDING_SEED", "5"}, {"VENDING_KEEP_ALL", "1"}});
        APlayerController* Claimer = AddMatchPlayer(*World, 0);
        V::FVendingState& State = World->GetSubsystem<V::FVendingState>();
        ASSERT_FALSE(State.Machines.empty());
        V::FMachine& Machine = *State.Machines[0];
        UNetConnection& Connection = *Claimer->NetConnection;
        if (Case.bInstanced)
            Connection.LatestLevelInstanceByFile[Machine.Prop.Package] = "/Game/Inst/Town_Instance_2";
        else
            Connection.VisibleLevelNames.insert(Machine.Prop.Package);
        Connection.LevelVisibilityVersion = UNetConnection::NextLevelVisibilityVersion();
        V::Tick(*World, 0.0f);
        ASSERT_EQ(Machine.StandIns.size(), 1u);
        AZorvVendingMachine* StandIn = Machine.StandIns[0].Get();
        ASSERT_NE(StandIn, nullptr);
        EXPECT_EQ(StandIn->MachinePath.starts_with("/Game/Inst/Town_Instance_2."), Case.bInstanced);
        const FVector& At = Machine.Prop.Location;
        Claimer->Pawn->SetActorLocation(FVector{At.X + 100.0f, At.Y, At.Z});
        StandIn->SetActorLocation(Machine.Prop.Location);

        Interact(*Claimer, StandIn);
        EXPECT_TRUE(Machine.Claimed) << StandIn->MachinePath;
        EXPECT_EQ(Machine.Claimer.Get(), Claimer);
    }
}

TEST(MapActorsById, AMapActorsPathIsItsOwnOuterChain)
{
    FQuietLog Quiet;
    std::unique_ptr<UWorld> World = MakeMatchTestWorld();
    const std::string Path = "/Game/M/Town.Town:PersistentLevel.B_Orvane_VendingMachine_C_1";
    AZorvVendingMachine* StandIn = World->MapActorRegistry.GetOrCreate<AZorvVendingMachine>(Path);
    ASSERT_NE(StandIn, nullptr);
    EXPECT_EQ(UPackageMapClient::ObjectPathOf(*StandIn), "/Game/M/Town.Town.PersistentLevel.B_Orvane_VendingMachine_C_1");
}

TEST(MapActorsById, AMapChestOpenedByIdDropsItsTiersLoot)
{
    const struct
    {
        const char* Path;
        const char* Group;
    } Cases[] = {
        {"/Game/M/Town.Town:PersistentLevel.Tiered_Chest_9", "(Loot_OrvaneTreasure)"},
        {"/Game/M/Town.Town:PersistentLevel.Tiered_Ammo_4", "(Loot_OrvaneAmmoLarge)"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Path);
        FQuietLog Quiet;
        std::unique_ptr<UWorld> World = MakeMatchTestWorld();
        APlayerController* Opener = AddMatchPlayer(*World, 0);
        auto* Chest = World->MapActorRegistry.GetOrCreate<ABuildingContainer>(Case.Path);
        ASSERT_NE(Chest, nullptr);
        Chest->SetActorLocation(FVector{Opener->Pawn->Location.X + 100.0f, Opener->Pawn->Location.Y,
                                        Opener->Pawn->Location.Z});
        FLogCapture Log;
        Interact(*Opener, Chest);
        EXPECT_TRUE(Chest->bAlreadySearched);
        EXPECT_TRUE(Log.Contains(Case.Group)) << Log.Text();
        EXPECT_FALSE(Log.Contains("loot tier group is unknown")) << Log.Text();
    }
}

TEST(MapActorsById, AMapCampfireLitByIdBurnsAtItsBakedRow)
{
    FQuietLog Quiet;
    const std::span<const FMapPlacement> Rows = ZorvEnvCampfires::CampfirePlacements();
    ASSERT_FALSE(Rows.empty()) << "the map's campfire table";
    const FMapPlacement& Row = Rows.front();
    std::unique_ptr<UWorld> World = MakeMatchTestWorld();
    APlayerController* Lighter = AddMatchPlayer(*World, 0);
    const std::string Package = Row.Level + "." + Row.Level.substr(Row.Level.rfind('/') + 1);
    auto* Campfire = World->MapActorRegistry.GetOrCreate<AZorvEnvCampfire>(Package + ":PersistentLevel." + Row.Actor);
    ASSERT_NE(Campfire, nullptr);
    // The pawn stands off the row, so a fire lit at the pawn shows.
    Lighter->Pawn->SetActorLocation(FVector{Row.Location.X + 300.0f, Row.Location.Y, Row.Location.Z});
    Campfire->SetActorLocation(Row.Location);
    Interact(*Lighter, Campfire);
    EXPECT_EQ(Campfire->LitRepBool, 1);
    EXPECT_EQ(Campfire->FireLocation, Row.Location);
}

TEST(MapActorsById, APalmHitByReferenceDropsItsCoconut)
{
    FQuietLog Quiet;
    std::unique_ptr<UWorld> World = MakeMatchTestWorld({{"COCONUT_DROP_CHANCE", "1"}});
    APlayerController* Shooter = AddMatchPlayer(*World, 0);
    auto* Palm =
        World->MapActorRegistry.GetOrCreate<ABuildingActor>("/Game/Maps/Beach.Beach:PersistentLevel.Prop_Coconut_Tree_C_7");
    ASSERT_NE(Palm, nullptr);
    Palm->SetActorLocation(FVector{Shooter->Pawn->Location.X + 200.0f, Shooter->Pawn->Location.Y,
                                   Shooter->Pawn->Location.Z});
    FLogCapture Log;
    for (int32_t Shot = 0; Shot < 20 && !Palm->bDestroyed; ++Shot)
    {
        FHitResult Hit;
        Hit.bBlockingHit = true;
        Hit.Actor = Palm;
        Hit.ImpactPoint = Palm->Location;
        ABuildingActor* Damaged = nullptr;
        ZorvShots::DamageLevelActor(Shooter->PlayerState.Get(), Hit, Damaged);
    }
    EXPECT_LT(Palm->Health, Palm->MaxHealth) << Log.Text();
    EXPECT_TRUE(Log.Contains("ZorvCoconuts: a coconut falls from")) << Log.Text();
}

TEST(MapActorsById, AMapPropStruckByReferenceGetsItsWeakSpotOnItsOwnShape)
{
    // A wall-like prop of the small map: thin along X, broad across.
    const ZorvMapProps::FMapProp* Wall = nullptr;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
    {
        const ZorvMapStructures::FBox Box = ZorvMapStructures::BoxOf(Prop);
        if (Box.Max.X - Box.Min.X <= 200.0f && Box.Max.Y - Box.Min.Y >= 300.0f && Box.Max.Z - Box.Min.Z >= 200.0f &&
            !ZorvMapStructures::InstancesOf(Prop).empty() && Prop.Kind != EMapPieceKind::Other)
        {
            Wall = &Prop;
            break;
        }
    }
    ASSERT_NE(Wall, nullptr) << "the small map has a wall-like prop";
    const ZorvMapStructures::FBox Box = ZorvMapStructures::BoxOf(*Wall);
    const FVector Centre = ZorvMapStructures::CentreOf(Box.Min, Box.Max);

    FQuietLog Quiet;
    // The world sweep near the hit finds nothing: only the prop's own hulls can.
    // Seeded, so that the world's cone draws repeat.
    std::unique_ptr<UWorld> World = MakeMatchTestWorld({{"WEAKSPOT_FALLBACK_REACH", "0"}}, 21);
    APlayerController* Harvester = AddMatchPlayer(*World, 0);
    APawn* Pawn = Harvester->Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    FZorvItemEntry Pickaxe;
    Pickaxe.ItemDefinition =
        UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Pickaxes/WID_Harvest_Pickaxe_Default.WID_Harvest_Pickaxe_Default");
    Pawn->EquipInventoryItem(Pickaxe);
    // 150 units before the prop's near face, looking at it; the tool is 35
    // units to the right and 60 up.
    Pawn->SetActorLocation(FVector{Box.Min.X - 150.0f, Centre.Y - 35.0f, Centre.Z - 60.0f});
    Pawn->Rotation = FRotator{};
    Pawn->ViewRotation = FRotator{};
    ABuildingActor* Struck = ZorvHydrants::StandInFor(*World, Wall->CookedPath());
    ASSERT_NE(Struck, nullptr);
    Struck->SetActorLocation(Wall->Location);

    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.Actor = Struck;
    Hit.ImpactPoint = FVector{Box.Min.X, Centre.Y, Centre.Z};
    Hit.ImpactNormal = FVector{-1.0f, 0.0f, 0.0f};
    ABuildingActor* Damaged = nullptr;
    FLogCapture Log;
    ZorvShots::DamageLevelActor(Harvester->PlayerState.Get(), Hit, Damaged);
    const std::optional<ZorvWeakSpots::FEntry> Spot = ZorvWeakSpots::EntryFor(*Struck, *Harvester->PlayerState.Get());
    ASSERT_TRUE(Spot) << Wall->Name << "\n" << Log.Text();
    EXPECT_TRUE(Spot->Placed);
    EXPECT_GE(Spot->Location.X, Box.Min.X - 1.0f) << "on the prop's own shape";
    EXPECT_LE(Spot->Location.X, Box.Max.X + 1.0f);
}

constexpr std::string_view HydrantPath = "/Game/A/Town.Town:PersistentLevel.FireHydrant_1";

// In the child: a shot hits the hydrant's live actor by reference (no name);
// what the burst says.
[[noreturn]] void HitTheHydrantByReference()
{
    FQuietLog Quiet;
    std::unique_ptr<UWorld> World = MakeMatchTestWorld();
    APlayerController* Shooter = AddMatchPlayer(*World, 0);
    ABuildingActor* Hydrant = ZorvHydrants::StandInFor(*World, HydrantPath);
    std::string Said = "no hydrant";
    if (Hydrant != nullptr)
    {
        Hydrant->SetActorLocation(FVector{900000.0f, 900000.0f, 50000.0f});
        Shooter->Pawn->SetActorLocation(FVector{900100.0f, 900000.0f, 50000.0f});
        FHitResult Hit;
        Hit.Actor = Hydrant;
        Hit.ImpactPoint = FVector{900000.0f, 900000.0f, 50040.0f};
        FLogCapture Log;
        ABuildingActor* Damaged = nullptr;
        ZorvShots::DamageLevelActor(Shooter->PlayerState.Get(), Hit, Damaged);
        const std::string Text = Log.Text();
        const size_t From = Text.find("ZorvHydrants: ");
        Said = From == std::string::npos ? Text : Text.substr(From, Text.find('\n', From) - From);
    }
    std::fprintf(stderr, "SAID [%s]\n", Said.c_str());
    std::_Exit(0);
}

TEST(MapActorsById, AHydrantHitByReferenceFindsItsBakedProp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FPropBakeFixture Bake;
    FPropFixtureRecord Prop;
    Prop.Name = "FireHydrant_1";
    Prop.Location = FVector{900000.0f, 900000.0f, 50000.0f};
    Bake.Records.push_back(Prop);
    const FChildPropBake Child(Bake.Bytes());
    EXPECT_EXIT(HitTheHydrantByReference(), ::testing::ExitedWithCode(0),
                "SAID \\[ZorvHydrants: FireHydrant_1 burst at \\(900000\\.00, 900000\\.00, 50000\\.00\\) - its water "
                "column launches players\\.\\]");
}

} // namespace

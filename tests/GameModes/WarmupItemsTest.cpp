#include "TestKit/MatchTestKit.h"

#include "Core/Level.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/ZorvPickup.h"
#include "GameModes/WarmupRing.h"
#include "GameModes/WarmupStarts.h"
#include "GameModes/WarmupTestItems.h"
#include "GameModes/WarmupThrowables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorel;
using namespace vorel::test;

namespace
{
std::vector<AZorvPickup*> PickupsOf(UWorld& World)
{
    std::vector<AZorvPickup*> Pickups;
    for (AActor* Actor : World.PersistentLevel->Actors)
        if (auto* Pickup = dynamic_cast<AZorvPickup*>(Actor)) Pickups.push_back(Pickup);
    return Pickups;
}

bool IsThrownItem(const AZorvPickup& Pickup)
{
    return ZorvWarmupThrowables::IsThrowable(Pickup.PrimaryPickupItemEntry->ItemDefinition->Name.ToString());
}
} // namespace

TEST(WarmupItems, OneRingOnTheFirstTickWithThrowablesSpreadAmongTheTestItems)
{
    FQuietLog Quiet;
    auto World = MakeMatchTestWorld({{"WARMUP_TEST_ITEMS", "/Game/A.A, /Game/B.B,,/Game/C.C , /Game/D.D"}});
    World->Tick(0.1f);
    World->Tick(0.1f);
    const std::vector<AZorvPickup*> Pickups = PickupsOf(*World);
    // Twenty throwables (no playset, nothing drunk or applied) and four test
    // items, spread by their shares of the ring.
    ASSERT_EQ(Pickups.size(), 24u);
    std::string Order;
    for (const AZorvPickup* Pickup : Pickups) Order += IsThrownItem(*Pickup) ? 'T' : 'i';
    EXPECT_EQ(Order, "TiTTTTTiTTTTTiTTTTTiTTTT");
    const FVector Centre = ZorvWarmupRing::Center(*World, 700.0f);
    for (const AZorvPickup* Pickup : Pickups)
    {
        EXPECT_NEAR(std::hypot(Pickup->Location.X - Centre.X, Pickup->Location.Y - Centre.Y), 700.0f, 0.5f);
        EXPECT_EQ(Pickup->FinalTossRestLocation, Pickup->Location);
        EXPECT_TRUE(Pickup->bReplicates);
        // As many as one stack holds; the unknown test items stack to 1.
        EXPECT_EQ(Pickup->PrimaryPickupItemEntry->Count,
                  ZorvItemStacks::StackRule(Pickup->PrimaryPickupItemEntry->ItemDefinition).MaxStack);
        if (!IsThrownItem(*Pickup))
        {
            EXPECT_EQ(Pickup->PrimaryPickupItemEntry->Count, 1);
        }
    }
    World->DisposeAsync().get();
}

TEST(WarmupItems, EachRingCanBeSwitchedOff)
{
    FQuietLog Quiet;
    struct FCase
    {
        std::initializer_list<FSettingPair> Settings;
        size_t Pickups;
    };
    const FCase Cases[] = {
        {{{"WARMUP_THROWABLES", "0"}}, 25},
        {{{"WARMUP_TEST_ITEMS", "0"}}, 20},
        {{{"WARMUP_TEST_ITEMS", "1"}}, 45},
        {{{"WARMUP_TEST_ITEMS", " "}}, 45},
        {{{"WARMUP_THROWABLES", "0"}, {"WARMUP_TEST_ITEMS", "0"}}, 0},
    };
    for (const FCase& Case : Cases)
    {
        auto World = MakeMatchTestWorld(Case.Settings);
        World->Tick(0.1f);
        EXPECT_EQ(PickupsOf(*World).size(), Case.Pickups);
        World->DisposeAsync().get();
    }
}

TEST(WarmupItems, TheTestRingAloneStandsFortyUnitsAboveTheGround)
{
    FQuietLog Quiet;
    auto World = MakeMatchTestWorld({{"WARMUP_THROWABLES", "0"}, {"WARMUP_RING_CENTER", "first"}, {"WARMUP_THROWABLE_Z", "500"}});
    World->Tick(0.1f);
    const FVector Centre = ZorvWarmupRing::Center(*World, 700.0f);
    EXPECT_EQ(Centre, ZorvWarmupStarts::Anchor());
    for (const AZorvPickup* Pickup : PickupsOf(*World))
        EXPECT_EQ(Pickup->Location.Z, ZorvWarmupRing::GroundAt(Pickup->Location.X, Pickup->Location.Y, Centre.Z) + 40.0f);
    World->DisposeAsync().get();
}

TEST(WarmupItems, OnlyThrownConsumablesThatAreNotPlaysetsCount)
{
    EXPECT_TRUE(ZorvWarmupThrowables::IsThrowable("Orvane_ClapGrenade"));
    EXPECT_TRUE(ZorvWarmupThrowables::IsThrowable("orvane_tnt"));
    // A prefab grenade, its instances, a healing item and a held item
    // without projectile are not thrown here.
    EXPECT_FALSE(ZorvWarmupThrowables::IsThrowable("Orvane_PlaysetGrenade"));
    EXPECT_FALSE(ZorvWarmupThrowables::IsThrowable("Orvane_PlaysetGrenade_Instance_BuildTheBox"));
    EXPECT_FALSE(ZorvWarmupThrowables::IsThrowable("Orvane_Medkit"));
    EXPECT_FALSE(ZorvWarmupThrowables::IsThrowable("Orvane_Bush"));
    EXPECT_FALSE(ZorvWarmupThrowables::IsThrowable("NoSuchThing"));
}

// The building tick: ramps, damage flashes, collapse waves and the removal
// of destroyed actors; damage with its forwarding to charges and mines; and
// pieces freed behind structural support's back.

#include "TestKit/BuildingSupportTestKit.h"

#include "TestKit/QuietLog.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Building/Shapes/ZorvBuildingConnectivity.h"
#include "Game/Gadgets/ZorvC4.h"
#include "Game/Gadgets/ZorvDidodezoMine.h"
#include "Game/Weapons/ZorvDeployedActor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vorel::BuildingTickTests
{
namespace
{

const std::string WoodWall = test::PiecePath("W", 1, "Solid");
const std::string WoodFloor = test::PiecePath("W", 1, "Floor");

constexpr float N = 1048576.0f;

class BuildingTick : public ::testing::Test
{
protected:
    // Off the map, without the slot test and with the distance test, as the
    // recheck tests stand their pieces.
    void Make(std::initializer_list<FSettingPair> Extra = {})
    {
        RErederIzuravi::FMap Settings{{"STRUCTURAL_NATIVE_GROUND", "0"}, {"STRUCTURAL_CONNECTIVITY", "0"}};
        for (const auto& [Key, Value] : Extra) Settings[Key] = Value;
        World = test::MakeWorldForTest();
        World->Options = RErederIzuravi(std::move(Settings));
        Support = &World->GetSubsystem<BuildingStructuralSupportSystem>();
    }
    void SetUp() override { Make(); }

    // A wall the world holds and a floor that only the wall holds.
    void WallAndFloor()
    {
        Wall = test::PlacePiece(*World, WoodWall, {N, N, 0.0f});
        Floor = test::PlacePiece(*World, WoodFloor, {N + 100.0f, N, 384.0f});
    }
    bool IsPending(const ABuildingActor* Piece) const
    {
        return std::any_of(Support->PendingCollapses.begin(), Support->PendingCollapses.end(),
                           [Piece](const FBuildingPieceTimer& Entry) { return Entry.Piece.Get() == Piece; });
    }

    test::FQuietLog Quiet;
    std::unique_ptr<UWorld> World;
    BuildingStructuralSupportSystem* Support = nullptr;
    ABuildingActor* Wall = nullptr;
    ABuildingActor* Floor = nullptr;
};

TEST_F(BuildingTick, ADestroyedPieceLeavesAtOnceAndItsActorGoesAfterItsLifespan)
{
    WallAndFloor();
    Support->Tick(10.0f);
    Support->ApplyDamage(*Wall, 100000);
    EXPECT_TRUE(Wall->bDestroyed);
    EXPECT_FALSE(Support->Registered.Contains(Wall));
    EXPECT_TRUE(Support->SupportDirty);
    // The next tick rechecks.
    Support->Tick(10.1f);
    EXPECT_TRUE(IsPending(Floor));
    const TWeakObjectPtr<ABuildingActor> Gone(Wall);
    Support->Tick(14.99f);
    EXPECT_FALSE(Wall->bActorIsBeingDestroyed);
    Support->Tick(15.0f);
    EXPECT_TRUE(Gone.IsStale() || Gone->bActorIsBeingDestroyed);
    EXPECT_TRUE(Support->DestroyTimers.empty() ||
                std::none_of(Support->DestroyTimers.begin(), Support->DestroyTimers.end(),
                             [&](const FBuildingPieceTimer& Entry) { return Entry.Piece == Gone; }));
}

TEST_F(BuildingTick, DeadSupportsHoldUntilTheirActorGoesButAWaveBreaksAtOnce)
{
    Make({{"STRUCTURAL_DEAD_SUPPORTS", "1"}});
    WallAndFloor();
    ABuildingActor* Top = test::PlacePiece(*World, WoodFloor, {N + 100.0f, N, 768.0f});
    Support->Tick(1.0f);
    Support->ApplyDamage(*Wall, 100000);
    EXPECT_TRUE(Wall->bDestroyed);
    EXPECT_TRUE(Support->Registered.Contains(Wall));
    Support->Tick(1.1f);
    Support->Tick(5.9f);
    EXPECT_TRUE(Support->PendingCollapses.empty());
    // Its actor goes: unregistered then, and rechecked in that same tick.
    Support->Tick(6.0f);
    EXPECT_TRUE(IsPending(Floor));
    Support->Tick(6.35f);
    EXPECT_TRUE(Floor->bDestroyed);
    EXPECT_FALSE(Support->Registered.Contains(Floor));
    EXPECT_TRUE(IsPending(Top));
}

TEST_F(BuildingTick, ChargesAndMinesGoOffInsteadOfTakingDamage)
{
    auto* Charge = World->SpawnActor<AZorvC4>(GUClassArray::StaticClass<AZorvC4>());
    auto* Mine = World->SpawnActor<AZorvDidodezoMine>(GUClassArray::StaticClass<AZorvDidodezoMine>());
    Charge->Impact_Loc = FVector{1.0f, 2.0f, 3.0f};
    const int32_t ChargeHealth = Charge->Health;
    const int32_t MineHealth = Mine->Health;
    Support->ApplyDamage(*Charge, 0);
    Support->ApplyDamage(*Mine, -5);
    EXPECT_FALSE(Charge->bScheduled);
    EXPECT_TRUE(std::isnan(Mine->TriggerAt));

    World->TimeSeconds = 7.0f;
    Support->ApplyDamage(*Charge, 50);
    Support->ApplyDamage(*Mine, 50);
    EXPECT_TRUE(Charge->bScheduled);
    // A charge goes off within a fifth of a second, a mine at its next step.
    EXPECT_GE(Charge->DetonateAt, 7.0f);
    EXPECT_LT(Charge->DetonateAt, 7.2f);
    EXPECT_EQ(Mine->TriggerAt, 7.0f);
    EXPECT_EQ(Charge->Health, ChargeHealth);
    EXPECT_EQ(Mine->Health, MineHealth);
    EXPECT_TRUE(Support->Damaged.empty());
}

TEST_F(BuildingTick, ADeployedActorMarkedNoDamageTakesNone)
{
    auto* Deployed = World->SpawnActor<AZorvDeployedActor>(GUClassArray::StaticClass<AZorvDeployedActor>());
    const int32_t Health = Deployed->Health;
    Deployed->Indestructible = true;
    Support->ApplyDamage(*Deployed, 100000);
    EXPECT_EQ(Deployed->Health, Health);
    EXPECT_FALSE(Deployed->bDestroyed);
    Deployed->Indestructible = false;
    Support->ApplyDamage(*Deployed, 1);
    EXPECT_EQ(Deployed->Health, Health - 1);
}

TEST_F(BuildingTick, ASecondHitWithinTheFlashRestartsItAndTheTickEndsIt)
{
    WallAndFloor();
    Support->Tick(1.0f);
    Support->ApplyDamage(*Wall, 10);
    EXPECT_EQ(Wall->DamageFlashEndTime, 1.0f + 0.35f);
    EXPECT_EQ(Wall->BuildingAnimation, 2);
    Support->Tick(1.2f);
    Support->ApplyDamage(*Wall, 10);
    ASSERT_EQ(Support->Damaged.size(), 1u);
    EXPECT_EQ(Wall->DamageFlashEndTime, 1.2f + 0.35f);
    Support->Tick(1.5f);
    EXPECT_EQ(Support->Damaged.size(), 1u);
    Support->Tick(1.6f);
    EXPECT_TRUE(Support->Damaged.empty());
    EXPECT_EQ(Wall->DamageFlashEndTime, 0.0f);
    EXPECT_EQ(Wall->BuildingAnimation, 0);
}

TEST_F(BuildingTick, SuppressedCollapsesDropEveryRecheck)
{
    WallAndFloor();
    Support->CollapseSuppressed = true;
    Support->Tick(1.0f);
    Support->ApplyDamage(*Wall, 100000);
    Support->Tick(1.1f);
    Support->Tick(2.0f);
    EXPECT_FALSE(Support->SupportDirty);
    EXPECT_TRUE(Support->RemovedSinceRecheck.empty());
    EXPECT_TRUE(Support->PendingCollapses.empty());
    EXPECT_FALSE(Floor->bDestroyed);
}

TEST_F(BuildingTick, TheLifespanSettingIsUsedAsWrittenOrFive)
{
    struct FCase
    {
        const char* Text;
        float Lifespan;
    };
    for (const FCase Case : {FCase{"0", 0.0f}, FCase{"abc", 5.0f}, FCase{"2.5", 2.5f}})
    {
        SCOPED_TRACE(Case.Text);
        Make({{"BUILDING_LIFESPAN_AFTER_DEATH", Case.Text}});
        EXPECT_EQ(Support->DestroyDelaySeconds(), Case.Lifespan);
        WallAndFloor();
        Support->Tick(1.0f);
        const TWeakObjectPtr<ABuildingActor> Gone(Floor);
        Support->ApplyDamage(*Floor, 100000);
        Support->Tick(1.0f + Case.Lifespan - 0.01f);
        EXPECT_FALSE(Floor->bActorIsBeingDestroyed);
        Support->Tick(1.0f + Case.Lifespan);
        EXPECT_TRUE(Gone.IsStale() || Gone->bActorIsBeingDestroyed);
    }
}

TEST_F(BuildingTick, AtWorldTimeZeroTheRecheckWaitsOneTick)
{
    WallAndFloor();
    Support->ApplyDamage(*Wall, 100000);
    Support->Tick(0.0f);
    EXPECT_TRUE(Support->SupportDirty);
    EXPECT_EQ(Support->RecheckAt, 0.0001f);
    EXPECT_FALSE(IsPending(Floor));
    Support->Tick(0.0333f);
    EXPECT_FALSE(Support->SupportDirty);
    EXPECT_EQ(Support->RecheckAt, 0.0f);
    EXPECT_TRUE(IsPending(Floor));
}

TEST_F(BuildingTick, ARepairRampsInTheTickUntilItEnds)
{
    WallAndFloor();
    Support->Tick(1.0f);
    Support->ApplyDamage(*Wall, 50);
    EXPECT_FALSE(Support->BeginRepair(*Wall, Wall->Health));
    EXPECT_TRUE(Support->BeginRepair(*Wall, Wall->MaxHealth));
    EXPECT_TRUE(Support->BeginRepair(*Wall, Wall->MaxHealth));
    ASSERT_EQ(Support->Constructing.size(), 1u);
    Support->Tick(100.0f);
    EXPECT_TRUE(Support->Constructing.empty());
    EXPECT_EQ(Wall->Health, Wall->MaxHealth);
}

// Pieces freed by someone else while the lists still name them: an edit
// destroys the old piece outright, the creative phone deletes pieces. Under
// AddressSanitizer any read of the freed actors fails these tests.
TEST_F(BuildingTick, AConstructingPieceDestroyedOutrightIsDroppedFromTheLists)
{
    ABuildingActor* Piece = test::SpawnPiece(*World, WoodWall, {N, N, 0.0f});
    Support->Register(*Piece, true, true);
    Support->Tick(0.1f);
    Support->ApplyDamage(*Piece, 1);
    Support->BeginCollapse(*Piece, 0.5f);
    ASSERT_EQ(Support->Constructing.size(), 1u);
    Piece->Destroy();
    World->ReleaseDestroyedActors();
    Support->Tick(1.0f);
    Support->Tick(2.0f);
    EXPECT_TRUE(Support->Constructing.empty());
    EXPECT_TRUE(Support->PendingCollapses.empty());
    EXPECT_TRUE(Support->Collapsing.empty());
}

TEST_F(BuildingTick, AnEditedPieceFreedBeforeTheRecheckStillBringsDownWhatItHeld)
{
    // Patterns on: the hung wall touches the old one only by its trust link,
    // which names a piece that no longer exists when the recheck runs.
    Make({{"STRUCTURAL_CONNECTIVITY", "1"}});
    ABuildingActor* Old = test::PlacePiece(*World, WoodWall, {N, N, 0.0f});
    ABuildingActor* Hung = test::PlacePiece(*World, WoodWall, {N, N + 300.0f, 100.0f});
    ASSERT_TRUE(Support->ConnectivitySays(*Old, *Hung).Known);
    ASSERT_FALSE(Support->ConnectivitySays(*Old, *Hung).Connected);
    Support->TrustLinks[Hung] = {Old};
    Support->Tick(1.0f);
    Support->RecheckSupport();
    ASSERT_TRUE(Support->PendingCollapses.empty());

    Old->Destroy();
    World->ReleaseDestroyedActors();
    Support->Tick(1.1f);
    // Scheduled as a neighbour of the break (a cell away), not by the lowest-storey rule.
    ASSERT_EQ(Support->PendingCollapses.size(), 1u);
    EXPECT_EQ(Support->PendingCollapses[0].Piece.Get(), Hung);
    EXPECT_EQ(Support->PendingCollapses[0].DueTime, 1.1f + 0.35f);
}

} // namespace
} // namespace vorel::BuildingTickTests

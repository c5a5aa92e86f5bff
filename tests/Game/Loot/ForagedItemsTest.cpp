// Foraged items: the weighted rolls and ring spots, the placement over the
// first ticks and the warmup patch, the spawned actor, and eating: the
// fullness rule, the effects, the timers, the prediction keys and the reach.

#include "TestKit/MatchTestKit.h"
#include "TestKit/WorldTestKit.h"
#include "fixtures/ChildBesideProgram.h"

#include "Abilities/AttributeSetSettings.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/AssetRegistry.h"
#include "Core/Level.h"
#include "Game/Gadgets/ShadowForms.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Loot/ForagedItems.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "GameModes/WarmupRing.h"
#include "GameModes/WarmupThrowables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

using namespace vorel;
using namespace vorel::test;

namespace
{

using H = UZorvHealthSet::EAttribute;

// Hands out the draws it was given, in order.
struct FScriptedDraws
{
    std::vector<double> Draws;
    size_t Used = 0;
    double NextDouble() { return Draws.at(Used++); }
};

class ForagedItems : public ::testing::Test
{
protected:
    void Start(std::vector<FSettingPair> Settings = {})
    {
        World = MakeMatchTestWorld(Settings);
        Players = 0;
    }
    APlayerController* Player(float Health, float Shield)
    {
        APlayerController* Added = AddMatchPlayer(*World, uint32_t(Players++));
        Added->Pawn->SetActorLocation(FVector{1000.0f * float(Players), 0.0f, 500.0f});
        UZorvHealthSet& Set = *Added->PlayerState->HealthSet;
        UZorvHealthSet::Set(Set, H::MaxHealth, 100.0f);
        UZorvHealthSet::Set(Set, H::MaxShield, 100.0f);
        UZorvHealthSet::Set(Set, H::Health, Health);
        UZorvHealthSet::Set(Set, H::Shield, Shield);
        return Added;
    }
    AZorvForagedItemActor* ItemBy(APlayerController& Controller, std::string_view ShortName)
    {
        FSubtractiveRandom Random(3);
        return ZorvForagedItems::SpawnItem(*World, ZorvForagedItems::ClassPathFor(ShortName),
                                           Controller.Pawn->Location, Random);
    }
    std::vector<AZorvForagedItemActor*> Items() const
    {
        std::vector<AZorvForagedItemActor*> Out;
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Item = dynamic_cast<AZorvForagedItemActor*>(Actor); Item && !Item->bActorIsBeingDestroyed)
                    Out.push_back(Item);
        return Out;
    }
    ZorvForagedItems::FState& State() { return World->GetSubsystem<ZorvForagedItems::FState>(); }
    // Runs the timer passes at world time Now.
    void At(float Now)
    {
        World->TimeSeconds = Now;
        ZorvForagedItems::RunPasses(*World, State(), Now);
    }
    static const UZorvHealthSet& Health(APlayerController& Controller) { return *Controller.PlayerState->HealthSet; }

    FQuietLog Quiet;
    std::unique_ptr<UWorld> World;
    int Players = 0;
};

// ---- Rolls and spots ------------------------------------------------------------------------

TEST_F(ForagedItems, CountRollsWalkTheWeightsInOrder)
{
    const auto& Shared = ZorvForagedItems::FindGroup("Loot_ForagedItem_Forest")->Counts;
    const auto& Rift = ZorvForagedItems::FindGroup("Loot_ForagedItem_OrvaneRift")->Counts;
    const auto& Mountain = ZorvForagedItems::FindGroup("Loot_ForagedItem_Mountain")->Counts;
    const struct
    {
        const std::vector<std::pair<int32_t, float>>* Counts;
        double Draw;
        int32_t Count;
    } Cases[] = {
        {&Shared, 0.0, 0},
        {&Shared, 0.17, 0},       // 0.969 of 5.7 lies under count 0's weight 1.0
        {&Shared, 0.5, 4},        // 2.85 - 1.0 - 0.25 - 0.45 - 0.9 = 0.25 < 1.0
        {&Shared, 0.999999, 7},   // the last entry
        {&Rift, 0.1, 0},          // 0.1 < 0.13
        {&Rift, 0.2, 1},          // 0.07 < 0.30
        {&Rift, 0.95, 4},         // 0.95 - 0.9 = 0.05 < 0.10
        {&Mountain, 0.999999, 0}, // only count 0 weighs anything
    };
    for (const auto& Case : Cases)
    {
        FScriptedDraws Random{{Case.Draw}};
        EXPECT_EQ(ZorvForagedItems::Roll(Random, *Case.Counts), Case.Count) << Case.Draw;
        EXPECT_EQ(Random.Used, 1u);
    }
    const std::vector<std::pair<int32_t, float>> Nothing{{3, 0.0f}, {4, 0.0f}};
    FScriptedDraws None{{}};
    EXPECT_EQ(ZorvForagedItems::Roll(None, Nothing), 0) << "no weight: count 0";
    EXPECT_EQ(None.Used, 0u) << "and no draw";
    const std::vector<std::pair<std::string, float>> Zero{{"/A.A_C", 0.0f}, {"/B.B_C", 0.0f}};
    FScriptedDraws Once{{0.3}};
    EXPECT_EQ(ZorvForagedItems::RollItem(Once, Zero), "/B.B_C") << "an item roll of no weight takes the last";
    EXPECT_EQ(Once.Used, 1u) << "but always draws";
}

TEST_F(ForagedItems, SpotsLieInTheRingAndKeepTheirSpacing)
{
    Start();
    const ZorvForagedItems::FSpawner Spawner{"S", 30000.0f, -20000.0f, 1234.0f, "Loot_ForagedItem_Forest",
                                             500.0f, 1500.0f, "Q"};
    FSubtractiveRandom Random(11);
    std::vector<FVector> Spots;
    for (int Index = 0; Index < 7; ++Index)
    {
        const std::optional<FVector> Spot = ZorvForagedItems::PickSpot(Random, Spawner, Spots);
        ASSERT_TRUE(Spot.has_value());
        const float Distance = std::hypot(Spot->X - Spawner.X, Spot->Y - Spawner.Y);
        EXPECT_GE(Distance, 500.0f - 0.01f);
        EXPECT_LE(Distance, 1500.0f + 0.01f);
        for (const FVector& Other : Spots) EXPECT_GE(std::hypot(Spot->X - Other.X, Spot->Y - Other.Y), 150.0f);
        EXPECT_EQ(Spot->Z, ZorvForagedItems::SpotGround(Spot->X, Spot->Y, Spawner.Z));
        Spots.push_back(*Spot);
    }
    // The same angle and radius every time: the second spot never finds room.
    FScriptedDraws Same{std::vector<double>(26, 0.25)};
    const std::optional<FVector> First = ZorvForagedItems::PickSpot(Same, Spawner, {});
    ASSERT_TRUE(First.has_value());
    const FVector Taken[] = {*First};
    EXPECT_FALSE(ZorvForagedItems::PickSpot(Same, Spawner, Taken).has_value());
    EXPECT_EQ(Same.Used, 2u + 24u) << "twelve attempts of two draws";

    // Far off every landscape the spawner's own height is the base.
    const ZorvForagedItems::FSpawner Offshore{"Far", 9.0e6f, 9.0e6f, 777.0f, "Loot_ForagedItem_Arid", 0.0f, 10.0f, "Q"};
    FScriptedDraws Two{{0.0, 0.0}};
    const std::optional<FVector> Sea = ZorvForagedItems::PickSpot(Two, Offshore, {});
    ASSERT_TRUE(Sea.has_value());
    EXPECT_EQ(Sea->Z, ZorvWarmupRing::GroundAt(Sea->X, Sea->Y, 777.0f));
}

TEST_F(ForagedItems, EveryEffectNameHasAClassPath)
{
    for (const auto& [Name, Effect] : ZorvForagedItems::Effects())
    {
        const std::string Path = ZorvForagedItems::ClassPathFor(Name);
        EXPECT_TRUE(Path.ends_with("." + Name)) << Path;
        EXPECT_TRUE(Path.starts_with("/Game/")) << Path;
    }
    EXPECT_EQ(ZorvForagedItems::ClassPathFor("CBGA_HealthSmall_C"),
              "/Game/Orvane/Items/ForagedItems/HealthSmall/CBGA_HealthSmall.CBGA_HealthSmall_C");
    EXPECT_THROW(ZorvForagedItems::ClassPathFor("HealthSmall_C"), std::invalid_argument)
        << "a name matches only after a dot";
}

// ---- Placement ------------------------------------------------------------------------------

TEST_F(ForagedItems, SpawnedItemsFaceARandomYawAndOnlyTheGravityItemsSimulate)
{
    Start();
    FSubtractiveRandom Random(5);
    for (const auto& [Name, Effect] : ZorvForagedItems::Effects())
    {
        AZorvForagedItemActor* Item =
            ZorvForagedItems::SpawnItem(*World, ZorvForagedItems::ClassPathFor(Name), FVector{1, 2, 3}, Random);
        ASSERT_NE(Item, nullptr) << Name;
        const bool bGravity = Name == "CBGA_Coconut_WithGrav_C" || Name == "CBGA_GreenGlop_WithGrav_C";
        EXPECT_EQ(Item->bSimulatesPhysics, bGravity) << Name;
        EXPECT_EQ(Item->bResumeSimulation, bGravity) << Name;
        EXPECT_TRUE(Item->Indestructible);
        EXPECT_TRUE(Item->bReplicates);
        EXPECT_EQ(Item->ClassPath, ZorvForagedItems::ClassPathFor(Name));
        EXPECT_EQ(Item->Location, (FVector{1, 2, 3}));
        EXPECT_GE(Item->Rotation.Yaw, 0.0f);
        EXPECT_LT(Item->Rotation.Yaw, 360.0f);
        EXPECT_EQ(Item->Rotation.Pitch, 0.0f);
    }
    FLogCapture Capture;
    EXPECT_EQ(ZorvForagedItems::SpawnItem(*World, "NoDotInThisPath", FVector{}, Random), nullptr);
    EXPECT_TRUE(Capture.Contains("ZorvForagedItems: could not spawn NoDotInThisPath - ")) << Capture.Text();
}

TEST_F(ForagedItems, PlacementTakesNineteenTicksAndRepeatsForOneSeed)
{
    ASSERT_EQ(ZorvForagedItems::Spawners().size(), 228u);
    std::vector<std::tuple<std::string, float, float, float, float>> First;
    for (int Round = 0; Round < 2; ++Round)
    {
        Start({{"FORAGED_SEED", "42"}, {"FORAGED_AT_WARMUP", "0"}});
        FLogCapture Capture;
        for (int Tick = 1; Tick <= 19; ++Tick)
        {
            ZorvForagedItems::Tick(*World);
            EXPECT_EQ(State().bPlaced, Tick == 19) << Tick;
            EXPECT_EQ(State().SpawnerCursor, std::min(Tick * 12, 228));
        }
        const std::string Line = fmt::format("ZorvForagedItems: {} foraged item(s) and {} rift(s) grown from 228 "
                                             "spawner(s). FORAGED_ITEMS=0 turns this off.",
                                             State().ItemsPlaced, State().RiftsPlaced);
        EXPECT_EQ(Capture.CountOf(Line), 1u) << Capture.Text();
        ZorvForagedItems::Tick(*World);
        EXPECT_EQ(Capture.CountOf("grown from"), 1u) << "placement never runs again";
        std::vector<std::tuple<std::string, float, float, float, float>> Placed;
        for (const AZorvForagedItemActor* Item : Items())
            Placed.emplace_back(Item->ClassPath, Item->Location.X, Item->Location.Y, Item->Location.Z,
                                Item->Rotation.Yaw);
        EXPECT_EQ(int32_t(Placed.size()), State().ItemsPlaced);
        // 188 biome spawners at 3.5 items each on average.
        EXPECT_GT(Placed.size(), 450u);
        EXPECT_LT(Placed.size(), 900u);
        if (Round == 0)
            First = Placed;
        else
            EXPECT_EQ(Placed, First) << "one seed, one placement";
    }
}

TEST_F(ForagedItems, TheSwitchOffPlacesNothingAndAMountainNeverGrows)
{
    Start({{"FORAGED_ITEMS", "0"}});
    FLogCapture Capture;
    ZorvForagedItems::Tick(*World);
    EXPECT_TRUE(State().bPlaced);
    EXPECT_TRUE(Items().empty());
    EXPECT_FALSE(Capture.Contains("ZorvForagedItems"));

    Start({{"FORAGED_AT_WARMUP", "0"}});
    const std::vector<ZorvForagedItems::FSpawner> Rows(
        30, ZorvForagedItems::FSpawner{"M", 0.0f, 0.0f, 100.0f, "Loot_ForagedItem_Mountain", 400.0f, 1600.0f, "Q"});
    std::vector<ZorvForagedItems::FSpawner> Odd = Rows;
    Odd[3].Group = "Loot_ForagedItem_Nowhere";
    ZorvForagedItems::PlaceSome(*World, State(), Odd);
    ZorvForagedItems::PlaceSome(*World, State(), Odd);
    EXPECT_FALSE(State().bPlaced);
    ZorvForagedItems::PlaceSome(*World, State(), Odd);
    EXPECT_TRUE(State().bPlaced);
    EXPECT_TRUE(Items().empty());
    EXPECT_TRUE(Capture.Contains("ZorvForagedItems: 0 foraged item(s) and 0 rift(s) grown from 30 spawner(s)."));
}

TEST_F(ForagedItems, TheWarmupPatchRingsTwoOfEveryFood)
{
    Start({{"FORAGED_SEED", "1"}});
    FLogCapture Capture;
    ZorvForagedItems::PlaceWarmupPatch(*World, State());
    const std::vector<AZorvForagedItemActor*> Placed = Items();
    ASSERT_EQ(Placed.size(), 14u);
    const ZorvWarmupThrowables::FLayout Layout = ZorvWarmupThrowables::Layout(*World);
    const FVector Centre = ZorvWarmupRing::Center(*World, Layout.Radius);
    const float R = Layout.Radius + 500.0f;
    const auto Effects = ZorvForagedItems::Effects();
    for (size_t Index = 0; Index < Placed.size(); ++Index)
    {
        const AZorvForagedItemActor& Item = *Placed[Index];
        const std::string& Name = Effects[Index / 2].first;
        EXPECT_EQ(Item.ClassPath, ZorvForagedItems::ClassPathFor(Name)) << Index;
        EXPECT_NEAR(std::hypot(Item.Location.X - Centre.X, Item.Location.Y - Centre.Y), R, 0.05f);
        const bool bLifted = Name == "CBGA_Coconut_WithGrav_C" || Name == "CBGA_GreenGlop_WithGrav_C";
        EXPECT_EQ(Item.Location.Z, ZorvWarmupRing::GroundAt(Item.Location.X, Item.Location.Y, Centre.Z) +
                                       (bLifted ? 50.0f : 0.0f))
            << Name;
        if (Index > 0)
        {
            // Neighbours 200 apart along the arc: the chord of that angle.
            const FVector& Before = Placed[Index - 1]->Location;
            EXPECT_NEAR(std::hypot(Item.Location.X - Before.X, Item.Location.Y - Before.Y),
                        2.0f * R * std::sin(200.0f / R / 2.0f), 0.05f);
        }
    }
    EXPECT_TRUE(Capture.Contains(fmt::format("ZorvForagedItems: warmup test patch - 14 food(s) and a rift in a {}u "
                                             "ring around {}. FORAGED_AT_WARMUP=0 turns it off.",
                                             std::lround(R), Centre.ToString())))
        << Capture.Text();
}

TEST_F(ForagedItems, BakedSpawnerTablesOfAnotherShapeAreRefused)
{
    const std::string Good = "S_1\t1\t2\t3\tLoot_ForagedItem_Arid\t10\t20\tQ\nS_2\t-4.5\t5\t6\tG\t0\t1\tQ2\n";
    const std::vector<ZorvForagedItems::FSpawner> Rows = ZorvForagedItems::ParseSpawners(Good, 2);
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[1], (ZorvForagedItems::FSpawner{"S_2", -4.5f, 5.0f, 6.0f, "G", 0.0f, 1.0f, "Q2"}));
    const struct
    {
        std::string Text;
        std::string Says;
    } Bad[] = {
        {Good, "2 rows, not 228"},
        {"S_1\t1\t2\t3\tG\t10\t20\n", "line 1: 7 fields, not 8"},
        {"S_1\t1\t2\t3\tG\t10\t20\tQ\tExtra\n", "line 1: 9 fields, not 8"},
        {"\nS_1\t1\t2\tthree\tG\t10\t20\tQ\n", "line 2: expected"},
        {"\t1\t2\t3\tG\t10\t20\tQ\n", "line 1: expected"},
    };
    for (const auto& Case : Bad)
    {
        try
        {
            ZorvForagedItems::ParseSpawners(Case.Text);
            ADD_FAILURE() << Case.Text;
        }
        catch (const std::runtime_error& Error)
        {
            EXPECT_TRUE(std::string(Error.what()).starts_with(Case.Says)) << Error.what();
        }
    }
}

// In a child run from a copy of the program beside its own spawner table:
// the nineteen placement ticks, and what grew and what was said.
[[noreturn]] void PlaceFromTheTableBesideTheProgram()
{
    FChildBesideProgram::EnterProgramFolder();
    FQuietLog Quiet;
    std::unique_ptr<UWorld> World = MakeMatchTestWorld({{"FORAGED_SEED", "42"}, {"FORAGED_AT_WARMUP", "0"}});
    FLogCapture Capture;
    for (int Tick = 0; Tick < 19; ++Tick) ZorvForagedItems::Tick(*World);
    const std::string Text = Capture.Text();
    const size_t From = Text.find("nothing grows");
    const size_t Start = From == std::string::npos ? 0 : Text.rfind('\n', From) + 1;
    std::fprintf(stderr, "GREW %d OF %zu, SAID %zu [%s]\n",
                 World->GetSubsystem<ZorvForagedItems::FState>().ItemsPlaced, ZorvForagedItems::Spawners().size(),
                 Capture.CountOf("nothing grows from spawners"),
                 From == std::string::npos ? "" : Text.substr(Start, Text.find('\n', From) - Start).c_str());
    std::_Exit(0);
}

TEST(ForagedItemsBesideProgram, AMissingOrDamagedSpawnerTableGrowsNothingAndSaysSoOnce)
{
    const std::string File(ZorvForagedItems::SpawnersFile);
    const struct
    {
        const char* Name;
        bool bMissing;
        std::string Says;
    } Cases[] = {
        {"missing", true, "no ForagedSpawners\\.txt beside the program"},
        {"cut short", false, "ForagedSpawners\\.txt 227 rows, not 228"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        std::map<std::string, std::string> Written;
        if (!Case.bMissing)
        {
            // The build's own table less its last row.
            std::string Text = FChildBesideProgram::Original(File);
            ASSERT_FALSE(Text.empty());
            Text.erase(Text.rfind('\n', Text.size() - 2) + 1);
            Written[File] = Text;
        }
        const FChildBesideProgram Child(Case.bMissing ? std::set<std::string>{File} : std::set<std::string>{}, Written);
        EXPECT_EXIT(PlaceFromTheTableBesideTheProgram(), ::testing::ExitedWithCode(0),
                    "GREW 0 OF 0, SAID 1 \\[ZorvForagedItems: " + Case.Says + " - nothing grows from spawners\\]");
    }
}

// ---- Eating ---------------------------------------------------------------------------------

TEST_F(ForagedItems, FullnessDependsOnWhatTheItemHeals)
{
    const auto& Small = *ZorvForagedItems::FindEffect("CBGA_HealthSmall_C");
    const auto& Shield = *ZorvForagedItems::FindEffect("CBGA_ShieldsSmall_C");
    const auto& Pepper = *ZorvForagedItems::FindEffect("CBGA_HealthSpeedSmall_C");
    const auto& Coconut = *ZorvForagedItems::FindEffect("CBGA_Coconut_WithGrav_C");
    const auto& Mist = *ZorvForagedItems::FindEffect("CBGA_SpookyMist_C");
    const struct
    {
        const ZorvForagedItems::FEffect* Effect;
        float Health, Shield;
        bool bFull;
    } Cases[] = {
        {&Small, 100, 0, true},    {&Small, 99, 100, false},  {&Shield, 0, 100, true},  {&Shield, 100, 99, false},
        {&Pepper, 100, 100, false}, {&Coconut, 100, 99, false}, {&Coconut, 99, 100, false}, {&Coconut, 100, 100, true},
        {&Mist, 100, 100, false},
    };
    for (const auto& Case : Cases)
    {
        UZorvHealthSet Set;
        Set.MaxHealth = 100.0f;
        Set.MaxShield = 100.0f;
        Set.Health = Case.Health;
        Set.Shield = Case.Shield;
        EXPECT_EQ(ZorvForagedItems::IsFull(*Case.Effect, Set), Case.bFull)
            << Case.Effect->ToString() << " at " << Case.Health << "/" << Case.Shield;
    }
}

TEST_F(ForagedItems, AFullPlayerLeavesTheFoodButEatsThePepper)
{
    Start();
    APlayerController* Full = Player(100.0f, 0.0f);
    AZorvForagedItemActor* Food = ItemBy(*Full, "CBGA_HealthSmall_C");
    FLogCapture Capture;
    ZorvForagedItems::TryConsume(*Full, *Food);
    EXPECT_FALSE(Food->bConsumed);
    EXPECT_TRUE(Capture.Contains(fmt::format("ZorvForagedItems: {} can't eat CBGA_HealthSmall_C - already full (health "
                                             "100/100, shield 0/100).",
                                             Full->Pawn->Name.ToString())))
        << Capture.Text();

    AZorvForagedItemActor* Pepper = ItemBy(*Full, "CBGA_HealthSpeedSmall_C");
    World->TimeSeconds = 10.0f;
    ZorvForagedItems::TryConsume(*Full, *Pepper);
    EXPECT_TRUE(Pepper->bConsumed);
    const float Sprint = World->Options[AttributeSetSettings::SprintSpeed];
    At(10.49f);
    EXPECT_EQ(Full->PlayerState->MovementSet->SprintSpeed, Sprint) << "not before the bite";
    At(10.5f);
    EXPECT_EQ(Health(*Full).Health, 100.0f);
    EXPECT_EQ(Full->PlayerState->MovementSet->SprintSpeed, Sprint * 1.4f);
    EXPECT_TRUE(Full->PlayerState->AbilitySystemComponent->HasGameplayCue(ZorvForagedItems::SpeedBoostCue));
    EXPECT_FALSE(Pepper->bActorIsBeingDestroyed);
    At(11.0f);
    EXPECT_TRUE(Pepper->bActorIsBeingDestroyed) << "half a second after the bite";
    At(70.49f);
    EXPECT_EQ(Full->PlayerState->MovementSet->SprintSpeed, Sprint * 1.4f);
    At(70.5f);
    EXPECT_EQ(Full->PlayerState->MovementSet->SprintSpeed, Sprint) << "sixty seconds of boost";
    EXPECT_FALSE(Full->PlayerState->AbilitySystemComponent->HasGameplayCue(ZorvForagedItems::SpeedBoostCue));
    EXPECT_TRUE(Capture.Contains(
        fmt::format("ZorvForagedItems: {}'s pepper speed wore off.", Full->PlayerState->Name.ToString())));
}

TEST_F(ForagedItems, TheGlopFillsHealthFirstAndAPepperRenewsItsBoost)
{
    Start();
    APlayerController* Eater = Player(95.0f, 0.0f);
    AZorvForagedItemActor* Glop = ItemBy(*Eater, "CBGA_GreenGlop_WithGrav_C");
    ZorvForagedItems::TryConsume(*Eater, *Glop);
    At(0.5f);
    EXPECT_EQ(Health(*Eater).Health, 100.0f);
    EXPECT_EQ(Health(*Eater).Shield, 5.0f) << "the other half spills into the shield";
    EXPECT_EQ(State().SpeedBoostEnd(*Eater->PlayerState), std::optional<float>(20.5f));
    // A pepper ten seconds in: its sixty seconds replace the glop's end.
    AZorvForagedItemActor* Pepper = ItemBy(*Eater, "CBGA_HealthSpeedSmall_C");
    World->TimeSeconds = 10.5f;
    ZorvForagedItems::TryConsume(*Eater, *Pepper);
    At(11.0f);
    EXPECT_EQ(State().SpeedBoostEnd(*Eater->PlayerState), std::optional<float>(71.0f));
    At(21.0f);
    EXPECT_TRUE(State().SpeedBoostEnd(*Eater->PlayerState).has_value()) << "the glop's end no longer counts";
    At(71.0f);
    EXPECT_FALSE(State().SpeedBoostEnd(*Eater->PlayerState).has_value());
}

TEST_F(ForagedItems, ACoconutHealsOnePointAFifthOfASecondFiveTimes)
{
    Start();
    APlayerController* Eater = Player(100.0f, 50.0f);
    AZorvForagedItemActor* Coconut = ItemBy(*Eater, "CBGA_Coconut_WithGrav_C");
    ZorvForagedItems::TryConsume(*Eater, *Coconut);
    At(0.5f);
    EXPECT_EQ(Health(*Eater).Shield, 50.0f) << "the first tick comes 0.2 s after the bite";
    // Just after each tick time, which grows from its old value by 0.2 (in float).
    const float Ticks[] = {0.71f, 0.91f, 1.11f, 1.31f, 1.51f, 1.71f, 2.5f};
    const float Shields[] = {51.0f, 52.0f, 53.0f, 54.0f, 55.0f, 55.0f, 55.0f};
    for (size_t Index = 0; Index < std::size(Ticks); ++Index)
    {
        At(Ticks[Index]);
        EXPECT_EQ(Health(*Eater).Shield, Shields[Index]) << "at full health the shield heals, at " << Ticks[Index];
        EXPECT_EQ(Health(*Eater).Health, 100.0f);
    }
    EXPECT_TRUE(State().HealOverTime.empty());

    APlayerController* Full = Player(100.0f, 100.0f);
    AZorvForagedItemActor* Another = ItemBy(*Full, "CBGA_Coconut_WithGrav_C");
    ZorvForagedItems::TryConsume(*Full, *Another);
    EXPECT_FALSE(Another->bConsumed) << "refused only when both are full";
}

TEST_F(ForagedItems, OneItemFeedsOnePlayerAndKeysCountFrom16384)
{
    Start();
    APlayerController* First = Player(50.0f, 0.0f);
    APlayerController* Second = Player(50.0f, 0.0f);
    AZorvForagedItemActor* Food = ItemBy(*First, "CBGA_HealthSmall_C");
    Second->Pawn->SetActorLocation(First->Pawn->Location);
    ZorvForagedItems::TryConsume(*First, *Food);
    ZorvForagedItems::TryConsume(*Second, *Food);
    ASSERT_EQ(State().PendingConsumptions.size(), 1u);
    EXPECT_EQ(State().PendingConsumptions[0].PlayerState.Get(), First->PlayerState.Get());
    EXPECT_EQ(State().NextPredictionKey, 16385);
    ASSERT_EQ(State().GrantedAbilities.size(), 1u);
    const int32_t Handle = State().GrantedAbilities[0].Handle;
    const FGameplayAbilitySpec* Grant = First->PlayerState->AbilitySystemComponent->FindSpec(Handle);
    ASSERT_NE(Grant, nullptr);
    EXPECT_EQ(Grant->SourceObject.Get(), Food);

    AZorvForagedItemActor* More = ItemBy(*Second, "CBGA_HealthSmall_V2_C");
    ZorvForagedItems::TryConsume(*Second, *More);
    EXPECT_EQ(State().NextPredictionKey, 16386);
    // A late tick: the bite and the removal in one pass.
    At(3.0f);
    EXPECT_EQ(Health(*First).Health, 55.0f);
    EXPECT_EQ(Health(*Second).Health, 55.0f);
    EXPECT_TRUE(Food->bActorIsBeingDestroyed);
    EXPECT_TRUE(More->bActorIsBeingDestroyed);
    EXPECT_TRUE(State().PendingConsumptions.empty());
    EXPECT_NE(First->PlayerState->AbilitySystemComponent->FindSpec(Handle), nullptr);
    At(5.0f);
    EXPECT_EQ(First->PlayerState->AbilitySystemComponent->FindSpec(Handle), nullptr) << "cleared 5 s after";
    EXPECT_TRUE(State().GrantedAbilities.empty());
}

// The ghost mist plays its own consume ability and bites late, giving a
// shadow stone and no heal; a player who already carries one leaves it. The
// shield food heals the shield only.
TEST_F(ForagedItems, TheGhostMistBitesLateAndTheShieldFoodHealsTheShield)
{
    Start();
    APlayerController* Eater = Player(50.0f, 20.0f);
    AZorvForagedItemActor* Mist = ItemBy(*Eater, "CBGA_SpookyMist_C");
    World->TimeSeconds = 2.0f;
    FLogCapture Capture;
    ZorvForagedItems::TryConsume(*Eater, *Mist);
    ASSERT_TRUE(Mist->bConsumed);
    ASSERT_EQ(State().PendingConsumptions.size(), 1u);
    EXPECT_FLOAT_EQ(State().PendingConsumptions[0].ApplyTime, 2.979f);
    EXPECT_FLOAT_EQ(State().PendingConsumptions[0].RemovalTime, 3.479f);
    ASSERT_EQ(State().GrantedAbilities.size(), 1u);
    const FGameplayAbilitySpec* Grant =
        Eater->PlayerState->AbilitySystemComponent->FindSpec(State().GrantedAbilities[0].Handle);
    ASSERT_NE(Grant, nullptr);
    EXPECT_EQ(Grant->Ability, UAssetRegistry::GetOrCreate(ZorvForagedItems::GhostMistConsumeAbility));
    const std::string Stone =
        fmt::format("ZorvShadowForms: {} consumed a Shadow Stone", Eater->PlayerState->Name.ToString());
    At(2.97f);
    EXPECT_FALSE(Capture.Contains(Stone)) << "not at the half second of the other foods";
    At(2.98f);
    EXPECT_EQ(Capture.CountOf(Stone), 1u) << Capture.Text();
    EXPECT_EQ(Health(*Eater).Health, 50.0f);
    EXPECT_EQ(Health(*Eater).Shield, 20.0f);
    EXPECT_FALSE(Mist->bActorIsBeingDestroyed);
    At(3.48f);
    EXPECT_TRUE(Mist->bActorIsBeingDestroyed);

    // The bite gave the stone; with it in the inventory the mist stays for
    // somebody else.
    ASSERT_NE(Eater->WorldInventory.Get(), nullptr);
    const UObject* StoneItem = UAssetRegistry::GetOrCreate(ZorvShadowForms::ShadowStonePath);
    EXPECT_EQ(std::count_if(Eater->WorldInventory->Inventory.Items.begin(), Eater->WorldInventory->Inventory.Items.end(),
                            [&](const FZorvItemEntry& Entry) { return Entry.ItemDefinition == StoneItem; }),
              1);
    AZorvForagedItemActor* Second = ItemBy(*Eater, "CBGA_SpookyMist_C");
    ZorvForagedItems::TryConsume(*Eater, *Second);
    EXPECT_FALSE(Second->bConsumed);
    EXPECT_TRUE(Capture.Contains(fmt::format("ZorvForagedItems: {} is already a shadow - the Shadow Stone stays.",
                                             Eater->Pawn->Name.ToString())))
        << Capture.Text();

    AZorvForagedItemActor* Shield = ItemBy(*Eater, "CBGA_ShieldsSmall_C");
    World->TimeSeconds = 10.0f;
    ZorvForagedItems::TryConsume(*Eater, *Shield);
    ASSERT_TRUE(Shield->bConsumed);
    ASSERT_FALSE(State().GrantedAbilities.empty());
    EXPECT_EQ(Eater->PlayerState->AbilitySystemComponent->FindSpec(State().GrantedAbilities.back().Handle)->Ability,
              UAssetRegistry::GetOrCreate(ZorvForagedItems::GenericConsumeAbility));
    At(10.5f);
    EXPECT_EQ(Health(*Eater).Shield, 25.0f);
    EXPECT_EQ(Health(*Eater).Health, 50.0f);
    EXPECT_TRUE(State().HealOverTime.empty());
    EXPECT_FALSE(State().SpeedBoostEnd(*Eater->PlayerState).has_value());
}

TEST_F(ForagedItems, ItemsOutOfReachOrOfTheDeadAreNotEaten)
{
    Start();
    APlayerController* Eater = Player(50.0f, 0.0f);
    FSubtractiveRandom Random(1);
    AZorvForagedItemActor* Far = ZorvForagedItems::SpawnItem(
        *World, ZorvForagedItems::ClassPathFor("CBGA_HealthSmall_C"),
        FVector{Eater->Pawn->Location.X + 3000.0f, Eater->Pawn->Location.Y, Eater->Pawn->Location.Z}, Random);
    ZorvForagedItems::TryConsume(*Eater, *Far);
    EXPECT_FALSE(Far->bConsumed) << "beyond the interaction reach";

    AZorvForagedItemActor* Near = ItemBy(*Eater, "CBGA_HealthSmall_C");
    ZorvForagedItems::TryConsume(*Eater, *Near);
    ASSERT_TRUE(Near->bConsumed);
    Eater->PlayerState->bEliminated = true;
    At(0.5f);
    EXPECT_EQ(Health(*Eater).Health, 50.0f) << "a player who died before the bite gets nothing";
    At(1.0f);
    EXPECT_TRUE(Near->bActorIsBeingDestroyed) << "the item goes all the same";

    AZorvForagedItemActor* Unknown = ZorvForagedItems::SpawnItem(*World, "/Game/Odd/Thing.Thing_C",
                                                                 Eater->Pawn->Location, Random);
    ASSERT_NE(Unknown, nullptr);
    Eater->PlayerState->bEliminated = false;
    FLogCapture Capture;
    ZorvForagedItems::TryConsume(*Eater, *Unknown);
    EXPECT_FALSE(Unknown->bConsumed);
    EXPECT_TRUE(Capture.Contains("ZorvForagedItems: Thing_C has no known effect - ignoring the interact."));
}

} // namespace

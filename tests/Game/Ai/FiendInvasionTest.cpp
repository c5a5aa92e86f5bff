// The fiend invasion's tick and spawning on the zone's floor: who counts as
// present, the waves against the cap and their interval, the clean-up when
// nobody is left, the kinds a setting names, the rift a spawn uses, and the
// master switch.

#include "FiendTestWorld.h"

#include "Core/Log.h"
#include "Game/Ai/AiSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vorel
{
namespace
{

using namespace vorel::test;

struct FWaveCase
{
    const char* Name;
    std::vector<FSettingPair> Settings;
    int32_t Living;
    int32_t Corpses;
    size_t Expected;
};

// One wave, fiends spawned around the player (no rifts): at most
// RADURI_PER_INTERVAL, and never past RADURI_MAX counting corpses.
TEST(FiendInvasion, AWaveSpawnsUpToTheCapCountingCorpses)
{
    const FWaveCase Cases[] = {
        {"a wave of ten", {{"RADURI_RIFTS", "0"}}, 0, 0, 10},
        {"30 living and 3 corpses leave room for 2", {{"RADURI_RIFTS", "0"}}, 30, 3, 35},
        {"a cap below the wave", {{"RADURI_RIFTS", "0"}, {"RADURI_MAX", "4"}}, 0, 0, 4},
        {"a full zone", {{"RADURI_RIFTS", "0"}, {"RADURI_MAX", "3"}}, 2, 1, 3},
        {"rifts below 1 mean none", {{"RADURI_RIFTS", "-2"}, {"RADURI_PER_INTERVAL", "3"}}, 0, 0, 3},
    };
    for (const FWaveCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendWorld Test(Case.Settings);
        for (int32_t Index = 0; Index < Case.Living + Case.Corpses; ++Index)
        {
            AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Fiend, ZorvRaduri::ZoneCentre.X - 6000.0f,
                                                   ZorvRaduri::ZoneCentre.Y + 100.0f * float(Index));
            if (Index >= Case.Living) ZorvRaduri::Die(*Test.World, Fiend, nullptr, true);
        }
        const size_t Before = Test.Fiends().Fiends.size();
        FLogCapture Log;
        Test.Tick(1.0f / 60.0f);
        EXPECT_EQ(Test.Fiends().Fiends.size(), Case.Expected);
        const APawn& Player = Test.Pawn(0);
        for (size_t Index = Before; Index < Test.Fiends().Fiends.size(); ++Index)
        {
            const AZorvRaduriPawn* Fiend = Test.Fiends().Fiends[Index].Get();
            ASSERT_NE(Fiend, nullptr);
            const float Distance = FlatDistance(Fiend->Location, Player.Location);
            EXPECT_GE(Distance, 1999.0f);
            EXPECT_LE(Distance, 4001.0f);
            EXPECT_NEAR(Fiend->Location.Z, ZoneFloor + Fiend->Profile.HalfHeight, 0.1f);
            EXPECT_EQ(Fiend->AIType, 5);
            EXPECT_EQ(Fiend->Target.Get(), &Player);
            EXPECT_TRUE(Fiend->bReplicates && Fiend->ReplicatesMovement());
        }
        EXPECT_EQ(Log.CountOf(" climbs out at ("), Case.Expected - Before);
        if (Case.Expected > Before)
        {
            EXPECT_TRUE(Log.Contains("m from " + Player.Name.ToString() + " ("));
        }
    }
}

TEST(FiendInvasion, WavesComeAtTheIntervalWithItsFloor)
{
    const struct
    {
        const char* Setting;
        float Next;
    } Cases[] = {{"0.1", 0.25f}, {"no number", 2.0f}, {"3", 3.0f}, {nullptr, 2.0f}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Setting != nullptr ? Case.Setting : "unset");
        std::vector<FSettingPair> Settings{{"RADURI_RIFTS", "0"}, {"RADURI_PER_INTERVAL", "1"}};
        if (Case.Setting != nullptr) Settings.emplace_back("RADURI_INTERVAL", Case.Setting);
        FFiendWorld Test(Settings);
        Test.Tick(1.0f / 64.0f);
        const float First = Test.World->TimeSeconds;
        ASSERT_EQ(Test.Fiends().Fiends.size(), 1u);
        EXPECT_FLOAT_EQ(Test.Fiends().NextSpawnAt, First + Case.Next);
        Test.TickUntil(First + Case.Next - 0.02f, 1.0f / 64.0f);
        EXPECT_EQ(Test.Fiends().Fiends.size(), 1u);
        Test.TickUntil(First + Case.Next + 0.01f, 1.0f / 64.0f);
        EXPECT_EQ(Test.Fiends().Fiends.size(), 2u);
    }
}

// Present is on foot (walking or nav-walking) inside the zone's sphere; a
// falling, flying or swimming player neither starts spawning nor stops the
// clean-up's clock.
TEST(FiendInvasion, OnlyPlayersOnFootInTheZoneArePresent)
{
    const struct
    {
        const char* Name;
        float DX;
        float DZ;
        std::optional<uint8_t> Mode;
        bool bPresent;
    } Cases[] = {
        {"walking at the centre", 0.0f, 0.0f, APawn::MoveWalking, true},
        {"nav-walking", 0.0f, 0.0f, APawn::MoveNavWalking, true},
        {"falling", 0.0f, 0.0f, APawn::MoveFalling, false},
        {"flying", 0.0f, 0.0f, APawn::MoveFlying, false},
        {"swimming", 0.0f, 0.0f, APawn::MoveSwimming, false},
        {"skydiving", 0.0f, 0.0f, APawn::MoveSkydiving, false},
        {"no move yet", 0.0f, 0.0f, std::nullopt, false},
        {"inside the sphere's edge", 12740.0f, -PlayerLift + 1152.0f - ZoneFloor, APawn::MoveWalking, true},
        {"beyond it", 12760.0f, -PlayerLift + 1152.0f - ZoneFloor, APawn::MoveWalking, false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendWorld Test({{"RADURI_RIFTS", "0"}, {"RADURI_PER_INTERVAL", "1"}});
        APawn& Player = Test.Pawn(0);
        Player.SetActorLocation(FVector{ZorvRaduri::ZoneCentre.X + Case.DX, ZorvRaduri::ZoneCentre.Y,
                                        ZoneFloor + PlayerLift + Case.DZ});
        Player.LastClientMovementMode = Case.Mode;
        Test.Tick(1.0f / 60.0f);
        EXPECT_EQ(std::isnan(Test.Fiends().NobodySince), Case.bPresent);
        // A player at the sphere's edge has no floor under its ring: only
        // the clock says it counts there.
        if (Case.DX == 0.0f)
        {
            EXPECT_EQ(Test.Fiends().Fiends.size(), Case.bPresent ? 1u : 0u);
        }
    }
}

TEST(FiendInvasion, NobodyThereForTwentySecondsTakesEveryFiendWithOneLine)
{
    FFiendWorld Test({{"RADURI_RIFTS", "0"}});
    Test.Stand(0, ZorvRaduri::ZoneCentre.X, ZorvRaduri::ZoneCentre.Y, APawn::MoveFalling);
    for (int32_t Index = 0; Index < 4; ++Index)
        Test.AddFiend(FRaduriProfile::Brute, ZorvRaduri::ZoneCentre.X + 3000.0f, ZorvRaduri::ZoneCentre.Y + 300.0f * Index);
    ZorvRaduri::Die(*Test.World, *Test.Fiends().Fiends[3].Get(), nullptr, true);
    AZorvRaduriRift& Rift = Test.AddRift(ZorvRaduri::ZoneCentre.X - 3000.0f, ZorvRaduri::ZoneCentre.Y, 0.0f);
    FLogCapture Log;
    Test.Tick(0.1f);
    const float Since = Test.Fiends().NobodySince;
    ASSERT_FALSE(std::isnan(Since));
    // Corpses go with the living; a dead fiend's own timers would remove
    // it sooner, so this one stays for the count.
    Test.Fiends().Fiends[3].Get()->RemoveAt = 1000.0f;
    Test.TickUntil(Since + 19.8f, 0.1f);
    ASSERT_LT(Test.World->TimeSeconds - Since, 20.0f);
    EXPECT_EQ(Test.LiveFiends(), 4u);
    Test.TickUntil(Since + 20.05f, 0.05f);
    EXPECT_EQ(Test.Fiends().Fiends.size(), 0u);
    EXPECT_EQ(Log.CountOf("ZorvRaduri: nobody at Raruvo Ziv for 20s - 4 fiend(s) gone."), 1u);
    EXPECT_FALSE(Rift.bActorIsBeingDestroyed);
}

TEST(FiendInvasion, TheKindsAreTheOnesTheSettingNames)
{
    const struct
    {
        const char* Setting;
        std::set<ERaduriKind> Kinds;
    } Cases[] = {
        {nullptr, {ERaduriKind::Fiend, ERaduriKind::Ranged, ERaduriKind::Brute}},
        {"BRUTE", {ERaduriKind::Brute}},
        {"ranged", {ERaduriKind::Ranged}},
        {"brutes,Fiend", {ERaduriKind::Fiend, ERaduriKind::Brute}},
        {"", {ERaduriKind::Fiend}},
        {"goblins", {ERaduriKind::Fiend}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Setting != nullptr ? Case.Setting : "unset");
        std::vector<FSettingPair> Settings;
        if (Case.Setting != nullptr) Settings.emplace_back("RADURI_KINDS", Case.Setting);
        FFiendWorld Test(Settings);
        std::set<ERaduriKind> Seen;
        for (int Pick = 0; Pick < 400; ++Pick) Seen.insert(ZorvRaduri::PickKind(*Test.World, Test.Fiends()).Kind);
        EXPECT_EQ(Seen, Case.Kinds);
    }
}

// A spawn uses the nearest living rift (2D, the first of equal distances)
// placed at least 2 s ago within 5000 of the player, on a ring of 512 to
// 1152 around it.
TEST(FiendInvasion, ASpawnClimbsOutOfTheNearestSettledRift)
{
    const struct
    {
        const char* Name;
        std::vector<std::pair<FVector, float>> Rifts; // offset from the player, placed at
        int32_t Expected;                             // the rift used, -1 none
    } Cases[] = {
        {"the nearer", {{{3000.0f, 0.0f, 0.0f}, 0.0f}, {{0.0f, 2000.0f, 0.0f}, 0.0f}}, 1},
        {"of equal distances, the first", {{{0.0f, 2000.0f, 0.0f}, 0.0f}, {{0.0f, -2000.0f, 0.0f}, 0.0f}}, 0},
        {"one placed 1.9 s ago is not used", {{{0.0f, 2000.0f, 0.0f}, 8.1f}}, -1},
        {"placed 2 s ago it is", {{{0.0f, 2000.0f, 0.0f}, 8.0f}}, 0},
        {"beyond 5000 none", {{{5001.0f, 0.0f, 0.0f}, 0.0f}}, -1},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendWorld Test;
        // Nobody on foot meanwhile: the world places no rift of its own.
        Test.Stand(0, CX, CY, APawn::MoveFalling);
        Test.TickUntil(10.0f, 0.5f);
        Test.Stand(0, CX, CY);
        std::vector<AZorvRaduriRift*> Rifts;
        for (const auto& [Offset, PlacedAt] : Case.Rifts)
            Rifts.push_back(&Test.AddRift(CX + Offset.X, CY + Offset.Y, PlacedAt));
        FLogCapture Log;
        ZorvRaduri::Spawn(*Test.World, Test.Fiends(), Test.Pawn(0));
        if (Case.Expected < 0)
        {
            EXPECT_TRUE(Test.Fiends().Fiends.empty());
            continue;
        }
        ASSERT_EQ(Test.Fiends().Fiends.size(), 1u);
        const AZorvRaduriPawn& Fiend = *Test.Fiends().Fiends[0].Get();
        const AZorvRaduriRift& Used = *Rifts[size_t(Case.Expected)];
        EXPECT_EQ(Fiend.SpawnRift.Get(), &Used);
        const float Distance = FlatDistance(Fiend.Location, Used.Location);
        EXPECT_GE(Distance, 511.0f);
        EXPECT_LE(Distance, 1153.0f);
        // The rift shows its spawning state and pays a hundredth of its hit points.
        EXPECT_EQ(Used.CosmeticState, RaduriRiftState::Spawning);
        EXPECT_EQ(Used.Health, 3960);
        EXPECT_TRUE(Log.Contains(", beside " + Used.Name.ToString() + " (1 up)"));
    }
}

// RADURI is exactly "0": no tick, no survey, no living fiend, no fiend on a
// shot's way. Any other value (or none) is on.
TEST(FiendInvasion, RaduriZeroTurnsEverythingOff)
{
    const struct
    {
        const char* Value;
        bool bOn;
    } Cases[] = {{"0", false}, {"1", true}, {"off", true}, {" 0", true}, {nullptr, true}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Value != nullptr ? Case.Value : "unset");
        std::vector<FSettingPair> Settings{{"RADURI_RIFTS", "0"}};
        if (Case.Value != nullptr) Settings.emplace_back("RADURI", Case.Value);
        FFiendWorld Test(Settings);
        EXPECT_EQ(ZorvRaduri::Enabled(*Test.World), Case.bOn);
        AZorvRaduriPawn& Fiend =
            Test.AddFiend(FRaduriProfile::Fiend, ZorvRaduri::ZoneCentre.X + 3000.0f, ZorvRaduri::ZoneCentre.Y);
        Test.Tick(1.0f / 60.0f);
        EXPECT_EQ(Test.Fiends().Fiends.size(), Case.bOn ? 11u : 1u);
        EXPECT_EQ(ZorvRaduri::Living(*Test.World).size(), Case.bOn ? 11u : 0u);
        const FVector From{Fiend.Location.X - 500.0f, Fiend.Location.Y, Fiend.Location.Z};
        const FVector To{Fiend.Location.X + 500.0f, Fiend.Location.Y, Fiend.Location.Z};
        EXPECT_EQ(ZorvRaduri::FiendOnSegment(*Test.World, From, To).has_value(), Case.bOn);
    }
}

} // namespace
} // namespace vorel

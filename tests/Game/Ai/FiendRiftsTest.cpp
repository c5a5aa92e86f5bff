// The fiend rifts: the survey of flat open ground around the zone's centre
// (its grid, the foliage and flatness tests, the seeded choice), the free and
// clear sites a placement needs, the damage bands, the fiends' toll and the
// death, and the per-tick looks clients are sent.

#include "FiendTestWorld.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TaskPool.h"
#include "Game/Items/ZorvPickup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

using namespace vorel::test;

// The survey's grid point (IX, IY), each from -3 to 3.
FVector GridPoint(int32_t IX, int32_t IY)
{
    return FVector{ZorvRaduri::ZoneCentre.X + 2000.0f * float(IX), ZorvRaduri::ZoneCentre.Y + 2000.0f * float(IY),
                   ZoneFloor};
}

// A small shrub standing on the grid point.
void Shrub(FFiendHulls& Hulls, int32_t IX, int32_t IY, const std::string& Owner = "/Game/Fixture\tShrub_Bushy")
{
    const FVector P = GridPoint(IX, IY);
    Hulls.Box({P.X - 20.0f, P.Y - 20.0f, ZoneFloor}, {P.X + 20.0f, P.Y + 20.0f, ZoneFloor + 120.0f}, Owner);
}

struct FSurveyCase
{
    const char* Name;
    std::function<void(FFiendHulls&)> Fixture;
    int32_t Count;
    size_t Candidates;
    size_t Sites;
};

TEST(FiendRifts, TheSurveyKeepsFlatOpenGridPoints)
{
    const FSurveyCase Cases[] = {
        {"the open floor", [](FFiendHulls&) {}, 10, 49, 10},
        {"a shrub on every point",
         [](FFiendHulls& Hulls) {
             for (int32_t IX = -3; IX <= 3; ++IX)
                 for (int32_t IY = -3; IY <= 3; ++IY) Shrub(Hulls, IX, IY);
         },
         10, 0, 0},
        {"shrubs on 29 points leave 20",
         [](FFiendHulls& Hulls) {
             for (int32_t Index = 0; Index < 29; ++Index) Shrub(Hulls, Index / 7 - 3, Index % 7 - 3);
         },
         3, 20, 3},
        {"a hedge in capitals", [](FFiendHulls& Hulls) { Shrub(Hulls, 0, 0, "/Game/Fixture\tHEDGE_Row_2"); }, 49, 48, 48},
        {"a level of foliage", [](FFiendHulls& Hulls) { Shrub(Hulls, 1, 1, "/Game/Maps/Foliage/Region\tPine_1"); }, 49,
         48, 48},
        {"a rock is no plant", [](FFiendHulls& Hulls) { Shrub(Hulls, 0, 0, "/Game/Fixture\tRock_Flat"); }, 49, 49, 49},
        {"a step of 260 beside a point",
         [](FFiendHulls& Hulls) {
             const FVector P = GridPoint(2, -1);
             Hulls.Slab(P.X + 250.0f, P.Y - 50.0f, P.X + 350.0f, P.Y + 50.0f, ZoneFloor + 260.0f, 260.0f);
         },
         49, 48, 48},
        {"a step of 240 is flat enough",
         [](FFiendHulls& Hulls) {
             const FVector P = GridPoint(2, -1);
             Hulls.Slab(P.X - 50.0f, P.Y - 350.0f, P.X + 50.0f, P.Y - 250.0f, ZoneFloor + 240.0f, 240.0f);
         },
         49, 49, 49},
    };
    for (const FSurveyCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendHulls Hulls;
        Case.Fixture(Hulls);
        Hulls.Load();
        FLogCapture Log;
        const ZorvRaduri::FSites Sites = ZorvRaduri::ComputeRiftSites(Case.Count, 17);
        EXPECT_EQ(Sites.size(), Case.Sites);
        EXPECT_TRUE(Log.Contains("ZorvRaduri: " + std::to_string(Case.Candidates) + " of 49 grid points are flat ground; " +
                                 std::to_string(Case.Sites) + " chosen as rift sites ("))
            << Log.Text();
        EXPECT_TRUE(Log.Contains(" ms, in the background)."));
        for (const FVector& Site : Sites)
        {
            // On a grid point, on its floor (a rock's top is its floor).
            const float IX = (Site.X - ZorvRaduri::ZoneCentre.X) / 2000.0f;
            const float IY = (Site.Y - ZorvRaduri::ZoneCentre.Y) / 2000.0f;
            EXPECT_EQ(IX, std::round(IX));
            EXPECT_EQ(IY, std::round(IY));
            EXPECT_TRUE(Site.Z == ZoneFloor || Site.Z == ZoneFloor + 120.0f) << Site.ToString();
            EXPECT_FALSE(ZorvRaduri::IsFoliageAt(Site.X, Site.Y, Site.Z));
        }
    }
}

// The sites are the first Count of the candidates in an order the seed
// alone decides.
TEST(FiendRifts, TheSeedAloneOrdersTheSites)
{
    const ZorvRaduri::FSites First = ZorvRaduri::ComputeRiftSites(49, 5);
    const ZorvRaduri::FSites Again = ZorvRaduri::ComputeRiftSites(49, 5);
    const ZorvRaduri::FSites Other = ZorvRaduri::ComputeRiftSites(49, 6);
    const ZorvRaduri::FSites Three = ZorvRaduri::ComputeRiftSites(3, 5);
    ASSERT_EQ(First.size(), 49u);
    EXPECT_EQ(Again, First);
    EXPECT_NE(Other, First);
    EXPECT_TRUE(std::is_permutation(Other.begin(), Other.end(), First.begin()));
    EXPECT_EQ(Three, ZorvRaduri::FSites(First.begin(), First.begin() + 3));
}

// Without a floor under any grid point the world never places a rift, and
// with rifts on no fiend comes either.
TEST(FiendRifts, AWorldWithoutSitesPlacesNoRiftAndSpawnsNoFiend)
{
    FFiendHulls Hulls;
    for (int32_t IX = -3; IX <= 3; ++IX)
        for (int32_t IY = -3; IY <= 3; ++IY) Shrub(Hulls, IX, IY);
    Hulls.Load();
    FFiendWorld Test;
    const auto Sites = [&] { return ZorvRaduri::RiftSites(*Test.World, Test.Fiends()); };
    Test.Tick(0.1f);
    ASSERT_NE(Test.Fiends().RiftSitesTask, nullptr);
    const auto* Survey = Test.Fiends().RiftSitesTask.get();
    Test.Fiends().RiftSitesTask->Join();
    ASSERT_NE(Sites(), nullptr);
    EXPECT_TRUE(Sites()->empty());
    Test.TickUntil(5.0f, 0.1f);
    EXPECT_EQ(Test.Fiends().RiftSitesTask.get(), Survey) << "the survey runs once";
    EXPECT_TRUE(Test.Fiends().Rifts.empty());
    EXPECT_TRUE(Test.Fiends().Fiends.empty());
}

// The sites are those of the survey task the state holds now: none while it
// runs, none after it failed, its own once it ended, and a task put in its
// place is read afresh rather than answered from the one before.
TEST(FiendRifts, TheSitesAreTheCurrentSurveysOnceItEnded)
{
    FFiendWorld Test;
    ZorvRaduri::FState& State = Test.Fiends();
    const auto Sites = [&] { return ZorvRaduri::RiftSites(*Test.World, State); };
    const ZorvRaduri::FSites First{FVector{1.0f, 2.0f, 3.0f}};
    const ZorvRaduri::FSites Second{FVector{4.0f, 5.0f, 6.0f}, FVector{7.0f, 8.0f, 9.0f}};
    const auto Ended = [](ZorvRaduri::FSites Result) {
        auto Task = FTaskPool::Shared().Start([Result](std::stop_token) { return Result; });
        Task->Join();
        return Task;
    };

    State.RiftSitesTask = Ended(First);
    for (int32_t Ask = 0; Ask < 2; ++Ask)
    {
        ASSERT_NE(Sites(), nullptr);
        EXPECT_EQ(*Sites(), First);
    }

    State.RiftSitesTask = FTaskPool::Shared().Start([](std::stop_token) -> ZorvRaduri::FSites {
        throw std::runtime_error("the survey failed");
    });
    State.RiftSitesTask->Join();
    EXPECT_EQ(Sites(), nullptr);
    EXPECT_EQ(Sites(), nullptr);

    std::atomic<bool> bGo{false};
    State.RiftSitesTask = FTaskPool::Shared().Start([&bGo, Second](std::stop_token) {
        while (!bGo.load()) std::this_thread::yield();
        return Second;
    });
    EXPECT_EQ(Sites(), nullptr) << "still running";
    bGo.store(true);
    State.RiftSitesTask->Join();
    ASSERT_NE(Sites(), nullptr);
    EXPECT_EQ(*Sites(), Second);

    State.RiftSitesTask = Ended(First);
    ASSERT_NE(Sites(), nullptr);
    EXPECT_EQ(*Sites(), First);
}

// One site; a player in the box around a rift's body there, or a rift
// within 100 of it (dead or living), keeps a new one off it.
TEST(FiendRifts, APlacementNeedsAFreeAndClearSite)
{
    const FVector Site = GridPoint(1, 1);
    const struct
    {
        const char* Name;
        FVector Player; // from the site
        std::optional<float> RiftAtX; // an existing rift, from the site
        bool bDeadRift;
        bool bPlaced;
    } Cases[] = {
        {"a player on the site", {0, 0, 350}, std::nullopt, false, false},
        {"386 to the side", {386, 0, 350}, std::nullopt, false, false},
        {"387 to the side", {387, 0, 350}, std::nullopt, false, true},
        {"386 behind", {0, -386, 350}, std::nullopt, false, false},
        {"90 below the floor", {0, 0, -90}, std::nullopt, false, false},
        {"91 below", {0, 0, -91}, std::nullopt, false, true},
        {"790 above", {0, 0, 790}, std::nullopt, false, false},
        {"791 above", {0, 0, 791}, std::nullopt, false, true},
        {"a rift 99 away", {3000, 0, 90}, 99.0f, false, false},
        {"a dead rift 99 away", {3000, 0, 90}, 99.0f, true, false},
        {"a rift 100 away", {3000, 0, 90}, 100.0f, false, true},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendWorld Test({{"RADURI_RIFT_HEALTH", "2500"}});
        Test.Fiends().RiftSitesTask =
            FTaskPool::Shared().Start([Site](std::stop_token) { return ZorvRaduri::FSites{Site}; });
        Test.Fiends().RiftSitesTask->Join();
        Test.Pawn(0).SetActorLocation(
            FVector{Site.X + Case.Player.X, Site.Y + Case.Player.Y, Site.Z + Case.Player.Z});
        if (Case.RiftAtX)
        {
            AZorvRaduriRift& Existing = Test.AddRift(Site.X + *Case.RiftAtX, Site.Y, 0.0f);
            if (Case.bDeadRift) ZorvRaduri::KillRift(*Test.World, Existing, nullptr);
        }
        const size_t Before = Test.Fiends().Rifts.size();
        FLogCapture Log;
        EXPECT_EQ(ZorvRaduri::PlaceRift(*Test.World, Test.Fiends(), 7.0f), Case.bPlaced);
        ASSERT_EQ(Test.Fiends().Rifts.size(), Before + (Case.bPlaced ? 1 : 0));
        if (!Case.bPlaced) continue;
        const AZorvRaduriRift& Rift = *Test.Fiends().Rifts.back().Get();
        EXPECT_EQ(Rift.Location, Site);
        EXPECT_FALSE(Rift.bPlayerPlaced);
        EXPECT_EQ(Rift.CosmeticState, RaduriRiftState::Opening);
        EXPECT_EQ(Rift.DamageState, -1);
        EXPECT_TRUE(Rift.bRiftIsVisible && Rift.bRiftIsActive && Rift.bReplicates);
        EXPECT_EQ(Rift.PlacedAt, 7.0f);
        EXPECT_EQ(Rift.StateUntil, 9.0f);
        EXPECT_EQ(Rift.Health, 2500);
        EXPECT_EQ(Rift.MaxHealth, 2500);
        ASSERT_NE(Rift.AbilitySystem, nullptr);
        EXPECT_EQ(Rift.AbilitySystem->Name.ToString(), "AbilitySystem");
        ASSERT_EQ(Rift.AbilitySystem->SpawnedAttributes.size(), 1u);
        EXPECT_EQ(Rift.AbilitySystem->SpawnedAttributes[0]->Name.ToString(), "BuildingDamageSet");
        EXPECT_TRUE(Log.Contains("ZorvRaduri: a rift opens at (" + FormatFixed(Site.X, 0) + ", " +
                                 FormatFixed(Site.Y, 0) + ", 1060) (" + std::to_string(Before + 1) + " up)"));
    }
}

TEST(FiendRifts, TheDamageBandFollowsTheHealthLeft)
{
    const struct
    {
        int32_t Health;
        int32_t MaxHealth;
        int32_t Band;
    } Cases[] = {{4000, 4000, 0}, {3640, 4000, 0}, {3600, 4000, 1}, {2401, 4000, 1}, {2400, 4000, 2},
                 {1201, 4000, 2}, {1200, 4000, 3}, {0, 4000, 3},    {10, 0, 3}};
    for (const auto& Case : Cases)
        EXPECT_EQ(ZorvRaduri::RiftDamageState(Case.Health, Case.MaxHealth), Case.Band)
            << Case.Health << "/" << Case.MaxHealth;
}

// Shot down to 100 of 4000, a rift dies on the third fiend it releases (40
// each): a death without a killer, so without a marker or a " by ", and
// with its loot on a circle of 200.
TEST(FiendRifts, ARiftShotLowDiesOfTheFiendsItReleases)
{
    FFiendWorld Test({}, 2);
    Test.TickUntil(1.0f, 0.5f);
    AZorvRaduriRift& Rift = Test.AddRift(ZorvRaduri::ZoneCentre.X, ZorvRaduri::ZoneCentre.Y + 5000.0f, 0.0f);
    Test.OpenEverywhere(Test.Players[0]->Pawn.Get());
    FLogCapture Log;
    ZorvRaduri::DamageRift(Rift, 3900, &Test.State(0), nullptr);
    EXPECT_EQ(Rift.Health, 100);
    EXPECT_EQ(Rift.DamageState, 3);
    EXPECT_TRUE(Log.Contains("ZorvRaduri: " + Rift.Name.ToString() + " took 3900 from " +
                             Test.State(0).Name.ToString() + " - 100/4000"));
    // The shooter's hit marker, on what sees the shooter; a blast's shows no
    // pickaxe flag and no fatal flag.
    EXPECT_EQ(Test.CountCalls(0, BatchedCue(0)), 1u);
    Test.ClearCalls();

    std::set<const AActor*> Before;
    Test.World->NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) { Before.insert(&Actor); });
    ZorvRaduri::OnRiftSpawned(*Test.World, Rift);
    ZorvRaduri::OnRiftSpawned(*Test.World, Rift);
    EXPECT_EQ(Rift.Health, 20);
    EXPECT_FALSE(Rift.bDead);
    EXPECT_EQ(Rift.CosmeticState, RaduriRiftState::Spawning);
    ZorvRaduri::OnRiftSpawned(*Test.World, Rift);
    EXPECT_TRUE(Rift.bDead);
    EXPECT_FALSE(Rift.bRiftIsActive);
    EXPECT_EQ(Rift.DamageState, 4);
    EXPECT_EQ(Rift.CosmeticState, RaduriRiftState::Dead);
    EXPECT_FLOAT_EQ(Rift.BurstAt, Test.World->TimeSeconds + 2.0f);
    EXPECT_EQ(Test.CountCalls(0, "NetMulticast_Orvane_BatchedDamageCues"), 0u);
    EXPECT_TRUE(Log.Contains("ZorvRaduri: " + Rift.Name.ToString() + " destroyed - "));
    EXPECT_FALSE(Log.Contains(" destroyed by "));
    // Whatever fell lies 200 from the rift, at its height (raised as floor loot is).
    size_t Dropped = 0;
    Test.World->NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
        if (dynamic_cast<AZorvPickup*>(&Actor) == nullptr || Before.contains(&Actor)) return;
        ++Dropped;
        EXPECT_NEAR(std::hypot(Actor.Location.X - Rift.Location.X, Actor.Location.Y - Rift.Location.Y), 200.0f, 0.1f);
        EXPECT_FLOAT_EQ(Actor.Location.Z, Rift.Location.Z + 40.0f);
    });
    EXPECT_EQ(Log.Contains(" destroyed - no loot"), Dropped == 0);
    // A dead rift takes no more damage.
    ZorvRaduri::DamageRift(Rift, 50, &Test.State(0), nullptr);
    EXPECT_EQ(Rift.Health, 0);
    EXPECT_EQ(Test.CountCalls(0, "NetMulticast_Orvane_BatchedDamageCues"), 0u);
}

// While it opens, each connection with a channel for the rift is sent
// "SpawnEffects" once, for 5 s; it idles at 2 s; dead, its cue plays at
// the burst and it goes RADURI_RIFT_REMOVE_SECONDS later.
TEST(FiendRifts, TheRiftsLooksFollowItsClock)
{
    for (const bool bBurst : {true, false})
    {
        SCOPED_TRACE(bBurst ? "with the burst" : "RADURI_RIFT_BURST 0");
        FFiendWorld Test(bBurst ? std::vector<FSettingPair>{} : std::vector<FSettingPair>{{"RADURI_RIFT_BURST", "0"}},
                         3);
        ZorvRaduri::FState& State = Test.Fiends();
        AZorvRaduriRift& Rift = Test.AddRift(ZorvRaduri::ZoneCentre.X, ZorvRaduri::ZoneCentre.Y + 5000.0f, 10.0f);
        Test.Channels.Open(Test.Connection(0), &Rift);
        ZorvRaduri::TickRifts(*Test.World, State, 10.0f);
        ZorvRaduri::TickRifts(*Test.World, State, 11.0f);
        EXPECT_EQ(Rift.CosmeticState, RaduriRiftState::Opening);
        Test.Channels.Open(Test.Connection(1), &Rift);
        ZorvRaduri::TickRifts(*Test.World, State, 14.0f);
        EXPECT_EQ(Rift.CosmeticState, RaduriRiftState::Idle);
        Test.Channels.Open(Test.Connection(2), &Rift);
        ZorvRaduri::TickRifts(*Test.World, State, 16.0f);
        EXPECT_EQ(Test.CountCalls(0, "SpawnEffects"), 1u);
        EXPECT_EQ(Test.CountCalls(1, "SpawnEffects"), 1u) << "a channel opened within the 5 s";
        EXPECT_EQ(Test.CountCalls(2, "SpawnEffects"), 0u) << "a channel opened 6 s after the placement";

        ZorvRaduri::KillRift(*Test.World, Rift, nullptr);
        const float Burst = Rift.BurstAt;
        ZorvRaduri::TickRifts(*Test.World, State, Burst - 0.01f);
        EXPECT_FALSE(Rift.bDestroyed);
        ZorvRaduri::TickRifts(*Test.World, State, Burst);
        EXPECT_TRUE(Rift.bDestroyed && Rift.bInstantDeath);
        for (size_t Index = 0; Index < 3; ++Index)
            EXPECT_EQ(Test.CountCalls(Index, "NetMulticast_InvokeGameplayCueExecuted_WithParams"), bBurst ? 1u : 0u);
        EXPECT_FLOAT_EQ(Rift.RemoveAt, Burst + 3.0f);
        ZorvRaduri::TickRifts(*Test.World, State, Burst + 2.99f);
        EXPECT_FALSE(Rift.bActorIsBeingDestroyed);
        ZorvRaduri::TickRifts(*Test.World, State, Burst + 3.0f);
        EXPECT_TRUE(Rift.bActorIsBeingDestroyed);
    }
}

} // namespace
} // namespace vorel

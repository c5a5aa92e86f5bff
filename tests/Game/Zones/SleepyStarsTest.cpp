// Loot stars over the ruined town: when a player counts as near, the star's
// fall, landing and expiry, and its one opening into a ring of loot.

#include "ZoneWorld.h"

#include "Game/Items/ZorvPickup.h"
#include "Game/Zones/SleepyStars.h"
#include "Game/Zones/ZoneSettings.h"
#include "Game/Zones/ZorvSleepyStar.h"
#include "Net/IpNetDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

using St = ZorvSleepyStars;

class SleepyStars : public FZoneWorldTest
{
protected:
    St::FState& State() { return World->GetSubsystem<St::FState>(); }
    void Tick(float Now)
    {
        At(Now);
        St::Tick(*World);
    }
    std::vector<const AZorvPickup*> Pickups()
    {
        std::vector<const AZorvPickup*> Found;
        World->NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
            if (const auto* Pickup = dynamic_cast<const AZorvPickup*>(&Actor)) Found.push_back(Pickup);
        });
        return Found;
    }
};

TEST_F(SleepyStars, APlayerWithinFortyThousandUnitsHorizontallyBringsAStarEveryFifteenSeconds)
{
    struct FCase
    {
        float DX;
        float Z;
        size_t Stars;
    };
    // Exactly 40000 away is not near; height does not count.
    for (const FCase& Case : {FCase{40000.0f, 0.0f, 0u}, FCase{39999.0f, 90000.0f, 1u}})
    {
        SCOPED_TRACE(Case.DX);
        FLogCapture Log;
        Start();
        ASSERT_NE(AddPlayer(FVector{St::Town.X + Case.DX, St::Town.Y, Case.Z}), nullptr);
        Tick(1.0f);
        Tick(15.9f);
        EXPECT_TRUE(State().Stars.empty()) << "the first period runs from the first tick";
        Tick(16.0f);
        ASSERT_EQ(State().Stars.size(), Case.Stars);
        EXPECT_EQ(State().NextSpawnAt, 31.0f) << "the clock moves either way";
        if (Case.Stars == 0)
        {
            Channels.Clear(*World);
            World.reset();
            continue;
        }
        const St::FStar& Star = State().Stars.front();
        const AZorvSleepyStar* Actor = Star.Actor.Get();
        ASSERT_NE(Actor, nullptr);
        // It falls from 10000 above the town towards a point 100 to 9000 from it.
        const float Start = std::hypot(Actor->Location.X - St::Town.X, Actor->Location.Y - St::Town.Y,
                                       Actor->Location.Z - St::Town.Z);
        EXPECT_NEAR(Start, 10000.0f, 1.0f);
        EXPECT_GE(Actor->Location.Z, St::Town.Z + 10000.0f * std::cos(40.0f * 3.14159265f / 180.0f) - 1.0f);
        const float Out = std::hypot(Star.Landing.X - St::Town.X, Star.Landing.Y - St::Town.Y);
        EXPECT_LE(Out, 9000.5f);
        EXPECT_NEAR(Star.LandsAt - 16.0f,
                    std::hypot(Actor->Location.X - Star.Landing.X, Actor->Location.Y - Star.Landing.Y,
                               Actor->Location.Z - Star.Landing.Z) /
                        St::FallSpeed,
                    0.001f);
        EXPECT_EQ(Star.ExpiresAt, Star.LandsAt + 75.0f);
        EXPECT_TRUE(Actor->bReplicates);
        EXPECT_TRUE(Log.Contains("ZorvSleepyStars: a Loot Star falls at the ruined town - lands at <"));

        // Landing moves it to its point; expiry hides it, 0.2 s later it goes.
        Tick(Star.LandsAt);
        EXPECT_TRUE(Actor->Landed);
        EXPECT_EQ(Actor->Location, Star.Landing);
        EXPECT_FALSE(Actor->Hide);
        const float Expiry = Star.ExpiresAt;
        Tick(Expiry);
        EXPECT_TRUE(Actor->Hide);
        EXPECT_EQ(State().Stars.front().RemoveAt, Expiry + 0.2f);
        Tick(Expiry + 0.2f);
        EXPECT_TRUE(Actor->bActorIsBeingDestroyed);
        Channels.Clear(*World);
        World.reset();
    }
}

TEST_F(SleepyStars, AStarOpensOnceIntoARingOfLootAndGoesASecondLater)
{
    FLogCapture Log;
    Start();
    APawn* Pawn = AddPlayer(St::Town);
    ASSERT_NE(Pawn, nullptr);
    auto& Controller = static_cast<APlayerController&>(*Pawn->Controller.Get());
    // Star after star until one rolls two drops or more (each roll draws on).
    for (int Attempt = 0; Attempt < 40; ++Attempt)
    {
        At(100.0f + Attempt);
        St::Spawn(*World, State(), World->TimeSeconds);
        ASSERT_FALSE(State().Stars.empty());
        St::FStar& Star = State().Stars.back();
        AZorvSleepyStar* Actor = Star.Actor.Get();
        const size_t Before = Pickups().size();
        St::Open(Controller, *Actor);
        const size_t Drops = Pickups().size() - Before;
        EXPECT_TRUE(Star.Opened);
        EXPECT_TRUE(Actor->Hide) << "opened while still falling";
        EXPECT_EQ(Star.RemoveAt, World->TimeSeconds + 1.0f);
        // Opening again does nothing.
        St::Open(Controller, *Actor);
        EXPECT_EQ(Pickups().size(), Before + Drops);
        if (Drops < 2) continue;

        // Evenly on a circle of 60 around the landing point, from angle 0.
        const std::vector<const AZorvPickup*> All = Pickups();
        for (size_t Index = 0; Index < Drops; ++Index)
        {
            const double Angle = double(Index) * 2.0 * 3.14159265358979 / double(Drops);
            const double X = Star.Landing.X + std::cos(Angle) * 60.0;
            const double Y = Star.Landing.Y + std::sin(Angle) * 60.0;
            EXPECT_TRUE(std::any_of(All.begin(), All.end(), [&](const AZorvPickup* Pickup) {
                return std::abs(Pickup->Location.X - X) < 0.01 && std::abs(Pickup->Location.Y - Y) < 0.01;
            })) << "no drop at angle " << Angle;
        }
        EXPECT_TRUE(Log.Contains(Pawn->Name.ToString() + " opened a Loot Star - "));
        return;
    }
    FAIL() << "no roll of Loot_OrvaneSleepy gave two drops in 40 tries";
}

TEST_F(SleepyStars, OpeningAndExpiringInOneTickHidesOnceAndKeepsTheOpeningsRemoval)
{
    Start();
    APawn* Pawn = AddPlayer(St::Town);
    ASSERT_NE(Pawn, nullptr);
    At(1.0f);
    St::Spawn(*World, State(), 1.0f);
    ASSERT_EQ(State().Stars.size(), 1u);
    const float Expiry = State().Stars[0].ExpiresAt;
    At(Expiry);
    St::Open(static_cast<APlayerController&>(*Pawn->Controller.Get()), *State().Stars[0].Actor.Get());
    Tick(Expiry);
    ASSERT_EQ(State().Stars.size(), 1u);
    EXPECT_EQ(State().Stars[0].RemoveAt, Expiry + 1.0f) << "the tick does not expire an opened star";
    Tick(Expiry + 1.0f);
    EXPECT_TRUE(State().Stars.empty());
}

TEST_F(SleepyStars, SwitchedOffNoStarFalls)
{
    Start({{ZoneSettings::SleepyStars.Key(), "0"}});
    ASSERT_NE(AddPlayer(St::Town), nullptr);
    Tick(1.0f);
    Tick(16.0f);
    Tick(31.0f);
    EXPECT_TRUE(State().Stars.empty());
}

} // namespace

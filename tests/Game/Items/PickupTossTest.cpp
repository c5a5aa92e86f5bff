// The arc of a dropped item, worked out in 32-bit floats: the settled rest
// point, the watched re-run, giving up, the substep's contact rules and the
// toss settings.

#include "TestKit/QuietLog.h"
#include "TestKit/WorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Items/PickupToss.h"
#include "Game/Items/ZorvPickup.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorel;
using namespace vorel::test;

namespace
{

// The drop of a pawn at (0, 0, 196) looking along X: 60 units ahead and 100
// up, 370 units/s forward, a floor plane 96 units below the pawn. Far from
// any terrain, wall, collision or build of the test map only the floor plane
// is hit; the pawn stands high over the open sea of the synthetic island.
constexpr float DropHeight = 196.0f;

struct FDrop
{
    FVector Start{60.0f, 0.0f, 296.0f};
    FVector Velocity{370.0f, 0.0f, 0.0f};
    float Floor = 100.0f;
};

void ExpectNear(const FVector& Got, const FVector& Want, float Tolerance, const char* What)
{
    EXPECT_NEAR(Got.X, Want.X, Tolerance) << What << " " << Got.ToString();
    EXPECT_NEAR(Got.Y, Want.Y, Tolerance) << What << " " << Got.ToString();
    EXPECT_NEAR(Got.Z, Want.Z, Tolerance) << What << " " << Got.ToString();
}

} // namespace

TEST(PickupToss, TheGoldenDropSettlesOnTheFloorPlaneIn22Substeps)
{
    FQuietLog Quiet;
    auto World = MakeWorldForTest();
    ZorvPickupToss& Toss = World->GetSubsystem<ZorvPickupToss>();
    const FDrop Drop;
    Toss.Floor = Drop.Floor;

    // The first substep: gravity only.
    const ZorvPickupToss::FStep First = Toss.Step(Toss.Drop(Drop.Start), Toss.Clamp(Drop.Velocity));
    ExpectNear(First.Position, FVector{72.33f, 0.0f, 282.89f}, 0.01f, "first substep");
    ExpectNear(First.Velocity, FVector{370.0f, 0.0f, -93.33f}, 0.01f, "first velocity");
    EXPECT_FALSE(First.bRested);

    // Substep by substep: the speed is clamped to 500 from the fourth until
    // the floor is first hit in the fifteenth.
    FVector P = Toss.Drop(Drop.Start);
    FVector V = Toss.Clamp(Drop.Velocity);
    for (int Substep = 1; Substep <= 15; ++Substep)
    {
        const ZorvPickupToss::FStep Next = Toss.Step(P, V);
        if (Substep >= 4 && Substep < 15)
        {
            EXPECT_NEAR(std::sqrt(Next.Velocity.X * Next.Velocity.X + Next.Velocity.Z * Next.Velocity.Z), 500.0f,
                        0.01f)
                << Substep;
        }
        P = Next.Position;
        V = Next.Velocity;
    }
    ExpectNear(P, FVector{167.37f, 0.0f, 100.5f}, 0.01f, "first contact");
    ExpectNear(V, FVector{30.80f, 0.0f, 264.97f}, 0.01f, "first rebound");

    const ZorvPickupToss::FSettled Settled = Toss.SettleTimed(Toss.Drop(Drop.Start), Drop.Velocity, Drop.Floor);
    EXPECT_TRUE(Settled.bSettled);
    EXPECT_EQ(Toss.LastSubsteps, 22);
    ExpectNear(Settled.Point, FVector{173.53f, 0.0f, 100.5f}, 0.01f, "rest");
    EXPECT_FLOAT_EQ(Settled.Seconds, 22.0f * ZorvPickupToss::SubstepSeconds);
    World->DisposeAsync().get();
}

TEST(PickupToss, AStreamedTossAnnouncesTheRestAndTheWatchedRunEndsHalfAUnitHigher)
{
    FQuietLog Quiet;
    auto World = MakeWorldForTest();
    ZorvPickupToss& Toss = World->GetSubsystem<ZorvPickupToss>();
    auto* Pickup = World->SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>());
    const FDrop Drop;
    FLogCapture Capture;
    ASSERT_TRUE(Toss.BeginStreamed(*Pickup, Drop.Start, Drop.Velocity, Drop.Floor));
    ExpectNear(Pickup->FinalTossRestLocation, FVector{173.53f, 0.0f, 110.5f}, 0.01f, "announced rest");
    EXPECT_NEAR(Pickup->FlyTime, 22.0f / 30.0f, 1e-5f);
    EXPECT_EQ(Pickup->LootInitialPosition, Drop.Start);
    EXPECT_EQ(Pickup->Location, Drop.Start);
    EXPECT_EQ(Pickup->StartDirection, (FVector{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Pickup->TossState, 1);
    EXPECT_FALSE(Pickup->bServerStoppedSimulation);
    EXPECT_EQ(Pickup->NetDormancy, 0);
    EXPECT_TRUE(Pickup->ReplicatesMovement());
    EXPECT_TRUE(Pickup->bExternalVelocity);
    EXPECT_EQ(Pickup->ReplicatedMovement.LinearVelocity, Drop.Velocity);
    EXPECT_EQ(Pickup->ReplicatedMovement.LocationScale, 10);
    EXPECT_EQ(Pickup->ReplicatedMovement.LocationBits, 27);
    ASSERT_EQ(Toss.Watched.size(), 1u);
    EXPECT_TRUE(Capture.Contains("ZorvPickupToss: arc (60.00, 0.00, 296.00) -> (173.53, 0.00, 110.50), 217 units in "
                                 "0.73s, launch velocity (370.00, 0.00, 0.00) (370 uu/s) - the client falls it"));

    // The watched run, substep by substep once it counts as watched: a world
    // without a net driver never watches, so the test marks it.
    Toss.Tick(1.0f);
    EXPECT_EQ(Toss.Watched.front().Substeps, 0);
    Toss.Watched.front().WatchedSince = 1.0f;
    int Ticks = 0;
    while (!Toss.Watched.empty() && Ticks < 400) Toss.Tick(1.0f + 0.01f * static_cast<float>(++Ticks));
    EXPECT_EQ(Ticks, 22);
    ExpectNear(Pickup->Location, FVector{173.53f, 0.0f, 111.0f}, 0.01f, "watched end");
    EXPECT_EQ(Pickup->FinalTossRestLocation, Pickup->Location);
    EXPECT_EQ(Pickup->LootInitialPosition, Pickup->Location);
    EXPECT_EQ(Pickup->TossState, 2);
    EXPECT_TRUE(Pickup->bServerStoppedSimulation);
    EXPECT_FALSE(Pickup->ReplicatesMovement());
    EXPECT_FALSE(Pickup->bExternalVelocity);
    EXPECT_EQ(Pickup->NetDormancy, 1);
    EXPECT_TRUE(Capture.Contains("after 22 substep(s), 0.22s watched (solved 0.73s to (173.53, 0.00, 110.50)) - AtRest"));
    World->DisposeAsync().get();
}

TEST(PickupToss, NothingBelowGivesUpAfter300SubstepsAndTheDropStaysPut)
{
    FQuietLog Quiet;
    auto World = MakeWorldForTest();
    ZorvPickupToss& Toss = World->GetSubsystem<ZorvPickupToss>();
    auto* Pickup = World->SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>());
    const FDrop Drop;
    FLogCapture Capture;
    EXPECT_FALSE(Toss.BeginStreamed(*Pickup, Drop.Start, Drop.Velocity, 0.0f));
    EXPECT_EQ(Toss.LastSubsteps, 300);
    EXPECT_FALSE(Toss.LastSettled);
    EXPECT_TRUE(Capture.Contains("ZorvPickupToss: gave up after 300 substeps at "));
    EXPECT_TRUE(Capture.Contains("ZorvPickupToss: no ground under (60.00, 0.00, 306.00) - leaving the item where it "
                                 "was dropped rather than flying it into a hole"));
    // Nothing on the pickup changed, and the caller places it at the start.
    EXPECT_TRUE(Toss.Watched.empty());
    EXPECT_EQ(Pickup->TossState, 2);
    EXPECT_FALSE(Pickup->LootInitialPosition);
    Toss.Settle(Toss.Drop(Drop.Start), Drop.Velocity, 0.0f);
    const FVector Placed = Toss.LastSettled ? Toss.Lift(Pickup->Location) : Drop.Start;
    EXPECT_EQ(Placed, (FVector{60.0f, 0.0f, 296.0f}));
    World->DisposeAsync().get();
}

TEST(PickupToss, SubstepContactRules)
{
    FQuietLog Quiet;
    auto World = MakeWorldForTest();
    ZorvPickupToss& Toss = World->GetSubsystem<ZorvPickupToss>();

    // A floor of exactly 0 is no floor plane, and a floor plane never catches
    // an item moving up.
    Toss.Floor = 0.0f;
    EXPECT_FALSE(Toss.FirstContact(FVector{0.0f, 0.0f, 5.0f}, FVector{0.0f, 0.0f, -5.0f}).bHit);
    Toss.Floor = 100.0f;
    EXPECT_FALSE(Toss.FirstContact(FVector{0.0f, 0.0f, 50.0f}, FVector{0.0f, 0.0f, 60.0f}).bHit);
    const ZorvPickupToss::FContact Down = Toss.FirstContact(FVector{3.0f, 4.0f, 101.0f}, FVector{5.0f, 6.0f, 99.0f});
    ASSERT_TRUE(Down.bHit);
    // The plane's contact sits at the end point's X and Y.
    EXPECT_EQ(Down.Point, (FVector{5.0f, 6.0f, 100.0f}));
    EXPECT_EQ(Down.Normal, (FVector{0.0f, 0.0f, 1.0f}));

    // A rebound along the normal weaker than one substep of gravity (93.33
    // units/s) is dropped: 150 down bounces to 80 up with the default
    // bounciness, so the item stays on the plane with its sliding speed.
    const ZorvPickupToss::FStep Weak = Toss.Step(FVector{0.0f, 0.0f, 101.0f}, FVector{300.0f, 0.0f, -56.67f});
    EXPECT_FLOAT_EQ(Weak.Velocity.Z, 0.0f);
    EXPECT_NEAR(Weak.Velocity.X, 150.0f, 1e-3f);
    ExpectNear(Weak.Position, FVector{10.0f, 0.0f, 100.5f}, 1e-4f, "weak rebound");
    EXPECT_FALSE(Weak.bRested);
    // A rebound above it is kept.
    const ZorvPickupToss::FStep Strong = Toss.Step(FVector{0.0f, 0.0f, 101.0f}, FVector{0.0f, 0.0f, -400.0f});
    EXPECT_GT(Strong.Velocity.Z, 93.34f);

    // A rest in the very first substep is announced as 0.05 s.
    auto* Pickup = World->SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>());
    ASSERT_TRUE(Toss.BeginStreamed(*Pickup, FVector{0.0f, 0.0f, 111.0f}, FVector{}, 100.0f));
    EXPECT_EQ(Toss.LastSubsteps, 1);
    EXPECT_FLOAT_EQ(Pickup->FlyTime, 0.05f);
    EXPECT_FLOAT_EQ(Toss.Watched.back().ArcTime, 0.05f);
    World->DisposeAsync().get();
}

TEST(PickupToss, VectorRules)
{
    auto World = MakeWorldForTest();
    const ZorvPickupToss& Toss = World->GetSubsystem<ZorvPickupToss>();
    EXPECT_EQ(Toss.Clamp(FVector{300.0f, 0.0f, 400.0f}), (FVector{300.0f, 0.0f, 400.0f})); // exactly 500
    EXPECT_EQ(Toss.Clamp(FVector{600.0f, 0.0f, 800.0f}), (FVector{300.0f, 0.0f, 400.0f}));
    EXPECT_EQ(Toss.Clamp(FVector{}), FVector{});
    EXPECT_EQ(ZorvPickupToss::Normalize(FVector{}), (FVector{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(ZorvPickupToss::Normalize(FVector{0.0f, -3.0f, 0.0f}), (FVector{0.0f, -1.0f, 0.0f}));
    struct FCase
    {
        int32_t Axis;
        FVector To;
        FVector Want;
    };
    const FVector From{1.0f, 1.0f, 1.0f};
    const FCase Cases[] = {
        {0, {2.0f, 1.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}}, {0, {1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
        {1, {1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},  {1, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
        {2, {1.0f, 1.0f, 3.0f}, {0.0f, 0.0f, -1.0f}}, {7, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(ZorvPickupToss::AxisNormal(Case.Axis, Case.To, From), Case.Want) << Case.Axis;
    World->DisposeAsync().get();
}

TEST(PickupToss, SettingsTakeTheirDefaultsOutsideTheirRanges)
{
    struct FCase
    {
        std::initializer_list<FSettingPair> Settings;
        float Gravity, MaxSpeed, Bounciness, Friction, Clearance;
        bool Streaming, ReplicateMovement;
        int32_t Scale, Bits;
    };
    const FCase Cases[] = {
        {{}, 2800.0f, 500.0f, 0.534f, 0.5f, 10.0f, true, true, 10, 27},
        {{{"PICKUP_GRAVITY", "980"}, {"PICKUP_MAX_SPEED", "1200"}, {"PICKUP_BOUNCINESS", "0"},
          {"PICKUP_FRICTION", "0"}, {"PICKUP_REST_CLEARANCE", "0"}, {"PICKUP_TOSS_STREAM", "1"},
          {"PICKUP_REPLICATE_MOVEMENT", "false"}, {"PICKUP_REP_SCALE", "1"}},
         980.0f, 1200.0f, 0.0f, 0.0f, 0.0f, true, true, 1, 24},
        {{{"PICKUP_GRAVITY", "0"}, {"PICKUP_MAX_SPEED", "-5"}, {"PICKUP_BOUNCINESS", "-0.1"},
          {"PICKUP_FRICTION", "much"}, {"PICKUP_REST_CLEARANCE", "-1"}, {"PICKUP_TOSS_STREAM", "0"},
          {"PICKUP_REPLICATE_MOVEMENT", "0"}, {"PICKUP_REP_SCALE", "100"}},
         2800.0f, 500.0f, 0.534f, 0.5f, 10.0f, false, false, 100, 30},
        {{{"PICKUP_REP_SCALE", "10"}, {"PICKUP_FRICTION", "1.5"}}, 2800.0f, 500.0f, 0.534f, 1.5f, 10.0f, true, true,
         10, 27},
        {{{"PICKUP_REP_SCALE", " 1"}}, 2800.0f, 500.0f, 0.534f, 0.5f, 10.0f, true, true, 10, 27},
    };
    for (const FCase& Case : Cases)
    {
        auto World = MakeWorldForTest(Case.Settings);
        const ZorvPickupToss& Toss = World->GetSubsystem<ZorvPickupToss>();
        const std::string Label = World->Options.ToString();
        EXPECT_EQ(Toss.Gravity(), Case.Gravity) << Label;
        EXPECT_EQ(Toss.MaxSpeed(), Case.MaxSpeed) << Label;
        EXPECT_EQ(Toss.Bounciness(), Case.Bounciness) << Label;
        EXPECT_EQ(Toss.BounceFriction(), Case.Friction) << Label;
        EXPECT_EQ(Toss.RestClearance(), Case.Clearance) << Label;
        EXPECT_EQ(Toss.Streaming(), Case.Streaming) << Label;
        EXPECT_EQ(Toss.ReplicateMovement(), Case.ReplicateMovement) << Label;

        // The quantisation a streamed toss gives the pickup's movement.
        FQuietLog Quiet;
        ZorvPickupToss& Mutable = World->GetSubsystem<ZorvPickupToss>();
        auto* Pickup = World->SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>());
        const bool bStreamed = Mutable.BeginStreamed(*Pickup, FVector{0.0f, 0.0f, 120.0f}, FVector{}, 100.0f);
        EXPECT_EQ(bStreamed, Case.Streaming) << Label;
        if (bStreamed)
        {
            EXPECT_EQ(Pickup->ReplicatedMovement.LocationScale, Case.Scale) << Label;
            EXPECT_EQ(Pickup->ReplicatedMovement.LocationBits, Case.Bits) << Label;
            EXPECT_EQ(Pickup->ReplicatesMovement(), Case.ReplicateMovement) << Label;
        }
        else
            EXPECT_EQ(Pickup->TossState, 2) << Label;
        World->DisposeAsync().get();
    }
}

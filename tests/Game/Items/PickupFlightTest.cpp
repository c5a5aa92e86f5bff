// A collected pickup flying to its collector: when it arrives, what happens
// when the collector or the pickup goes first, the flight time and the
// pickup's cull distance settings, and the start direction a client sets.

#include "TestKit/QuietLog.h"
#include "TestKit/WorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Items/PickupFlightSystem.h"
#include "Game/Items/ZorvPickup.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

AZorvPickup* FlightPickup(UWorld& World)
{
    return World.SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>());
}

APawn* FlightPawn(UWorld& World)
{
    return World.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
}

} // namespace

TEST(PickupFlight, ANewPickupIsAtRestAndDormant)
{
    auto World = MakeWorldForTest();
    const AZorvPickup* Pickup = FlightPickup(*World);
    EXPECT_EQ(Pickup->TossState, 2);
    EXPECT_TRUE(Pickup->bServerStoppedSimulation);
    EXPECT_EQ(Pickup->NetDormancy, 1);
    EXPECT_FALSE(Pickup->bPickedUp);
    EXPECT_FALSE(Pickup->LootInitialPosition);
    EXPECT_EQ(Pickup->PickupTarget.Get(), nullptr);
    EXPECT_EQ(Pickup->NetCullDistanceKnob()->Key(), "PICKUP_CULL_DISTANCE");
    World->DisposeAsync().get();
}

TEST(PickupFlight, AFlightArrivesAtTheFirstTickAtOrAfterItsTimeAndGrantsThere)
{
    FQuietLog Quiet;
    auto World = MakeWorldForTest();
    AZorvPickup* Pickup = FlightPickup(*World);
    APawn* Pawn = FlightPawn(*World);
    int Grants = 0;
    ZorvPickupFlightSystem::Begin(*Pickup, *Pawn, FVector{0.0f, 1.0f, 0.0f}, true, [&] { ++Grants; }, 10.0f);
    EXPECT_EQ(Pickup->PickupTarget.Get(), Pawn);
    EXPECT_EQ(Pickup->ItemOwner.Get(), Pawn);
    EXPECT_FLOAT_EQ(Pickup->FlyTime, 0.4f);
    EXPECT_EQ(Pickup->StartDirection, (FVector{0.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(Pickup->bPlayPickupSound);
    EXPECT_EQ(Pickup->TossState, 1);
    EXPECT_TRUE(Pickup->bPickedUp);
    EXPECT_EQ(Pickup->NetDormancy, 0) << "woken so the next pass sends the flight";

    ZorvPickupFlightSystem::Tick(*World, 10.39f);
    EXPECT_EQ(Grants, 0);
    EXPECT_FALSE(Pickup->bActorIsBeingDestroyed);
    ZorvPickupFlightSystem::Tick(*World, 10.4f);
    EXPECT_EQ(Grants, 1);
    EXPECT_TRUE(Pickup->bActorIsBeingDestroyed);
    EXPECT_TRUE(World->GetSubsystem<FPickupFlightState>().Flights.empty());
    World->DisposeAsync().get();
}

TEST(PickupFlight, FlightTimeSettings)
{
    struct FCase
    {
        const char* Value;
        float FlyTime;
    };
    const FCase Cases[] = {{nullptr, 0.4f}, {"5", 2.0f},  {"2", 2.0f},   {"0.1", 0.1f},
                           {"0", 0.4f},     {"-1", 0.4f}, {"soon", 0.4f}, {"", 0.4f}};
    for (const FCase& Case : Cases)
    {
        auto World = Case.Value != nullptr ? MakeWorldForTest({{"PICKUP_FLY_TIME", Case.Value}}) : MakeWorldForTest();
        EXPECT_FLOAT_EQ(World->GetSubsystem<FPickupFlightState>().FlyTime, Case.FlyTime)
            << (Case.Value != nullptr ? Case.Value : "unset");
        World->DisposeAsync().get();
    }
}

TEST(PickupFlight, DueFlightsArriveLatestFirstAndOneNotDueKeepsItsPlace)
{
    FQuietLog Quiet;
    auto World = MakeWorldForTest({{"PICKUP_FLY_TIME", "1"}});
    APawn* Pawn = FlightPawn(*World);
    std::string Order;
    const float Begins[] = {1.0f, 5.0f, 2.0f, 3.0f};
    for (int Index = 0; Index < 4; ++Index)
        ZorvPickupFlightSystem::Begin(*FlightPickup(*World), *Pawn, FVector{},
                                      false, [&Order, Index] { Order += char('A' + Index); }, Begins[Index]);
    ZorvPickupFlightSystem::Tick(*World, 4.0f);
    EXPECT_EQ(Order, "DCA");
    const auto& Flights = World->GetSubsystem<FPickupFlightState>().Flights;
    ASSERT_EQ(Flights.size(), 1u);
    EXPECT_FLOAT_EQ(Flights.front().ArriveAt, 6.0f);
    ZorvPickupFlightSystem::Tick(*World, 6.0f);
    EXPECT_EQ(Order, "DCAB");
    World->DisposeAsync().get();
}

TEST(PickupFlight, ACollectorGoneBeforeArrivalGetsNothingAndTheItemStaysInTheWorld)
{
    FQuietLog Quiet;
    auto World = MakeWorldForTest();
    AZorvPickup* Pickup = FlightPickup(*World);
    Pickup->SetActorLocation(FVector{5.0f, 6.0f, 7.0f});
    APawn* Pawn = FlightPawn(*World);
    int Grants = 0;
    ZorvPickupFlightSystem::Begin(*Pickup, *Pawn, FVector{}, false, [&] { ++Grants; }, 0.0f);
    Pawn->Destroy();
    FLogCapture Capture;
    ZorvPickupFlightSystem::Tick(*World, 1.0f);
    EXPECT_EQ(Grants, 0);
    EXPECT_EQ(Capture.CountOf("ZorvPickupFlightSystem: the pawn a pickup was flying to is gone, dropping the grant"),
              1u);
    // Back at rest where it lay, collectable again, and dormant after the
    // flush that sends that state.
    EXPECT_FALSE(Pickup->bActorIsBeingDestroyed);
    EXPECT_EQ(Pickup->TossState, 2);
    EXPECT_FALSE(Pickup->bPickedUp);
    EXPECT_EQ(Pickup->PickupTarget.Get(), nullptr);
    EXPECT_EQ(Pickup->ItemOwner.Get(), nullptr);
    EXPECT_EQ(Pickup->NetDormancy, 1);
    EXPECT_TRUE(Pickup->IsPendingWake());
    EXPECT_EQ(Pickup->Location, (FVector{5.0f, 6.0f, 7.0f}));
    World->DisposeAsync().get();
}

TEST(PickupFlight, APickupDestroyedDuringItsFlightStillGrants)
{
    FQuietLog Quiet;
    auto World = MakeWorldForTest();
    AZorvPickup* Pickup = FlightPickup(*World);
    int Grants = 0;
    ZorvPickupFlightSystem::Begin(*Pickup, *FlightPawn(*World), FVector{}, false, [&] { ++Grants; }, 0.0f);
    Pickup->Destroy();
    ZorvPickupFlightSystem::Tick(*World, 1.0f);
    EXPECT_EQ(Grants, 1);
    World->DisposeAsync().get();
}

TEST(PickupFlight, APickupInNoWorldIsLeftAlone)
{
    AZorvPickup Loose;
    APawn Pawn;
    ZorvPickupFlightSystem::Begin(Loose, Pawn, FVector{1.0f, 0.0f, 0.0f}, true, [] {}, 0.0f);
    EXPECT_FALSE(Loose.bPickedUp);
    EXPECT_EQ(Loose.TossState, 2);
    EXPECT_EQ(Loose.PickupTarget.Get(), nullptr);
}

TEST(PickupFlight, TheClientsStartDirectionIsFiniteAndAtMostUnitLength)
{
    const float Inf = std::numeric_limits<float>::infinity();
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    struct FCase
    {
        FVector In;
        FVector Out;
    };
    const FCase Cases[] = {
        {{0.6f, 0.8f, 0.0f}, {0.6f, 0.8f, 0.0f}}, {{0.1f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}},
        {{300.0f, 0.0f, 400.0f}, {0.6f, 0.0f, 0.8f}}, {{NaN, 0.0f, 0.0f}, {}},
        {{0.0f, Inf, 0.0f}, {}}, {{3.0e38f, 3.0e38f, 0.0f}, {0.70710677f, 0.70710677f, 0.0f}},
    };
    for (const FCase& Case : Cases)
    {
        const FVector Got = ZorvPickupFlightSystem::SafeStartDirection(Case.In);
        EXPECT_NEAR(Got.X, Case.Out.X, 1e-6f) << Case.In.ToString();
        EXPECT_NEAR(Got.Y, Case.Out.Y, 1e-6f) << Case.In.ToString();
        EXPECT_NEAR(Got.Z, Case.Out.Z, 1e-6f) << Case.In.ToString();
    }
}

TEST(PickupFlight, CullDistanceKnob)
{
    struct FCase
    {
        const char* Value;
        float Squared;
    };
    const FCase Cases[] = {{nullptr, 225000000.0f}, {"5000", 25000000.0f}, {"0", 225000000.0f},
                           {"-5", 225000000.0f},    {"far", 225000000.0f}};
    for (const FCase& Case : Cases)
    {
        auto World =
            Case.Value != nullptr ? MakeWorldForTest({{"PICKUP_CULL_DISTANCE", Case.Value}}) : MakeWorldForTest();
        EXPECT_EQ(FlightPickup(*World)->EffectiveNetCullDistanceSquared(), Case.Squared)
            << (Case.Value != nullptr ? Case.Value : "unset");
        World->DisposeAsync().get();
    }
}

// Boarding and leaving a vehicle: where a leaving rider is put down, who
// moves the vehicle, what a passenger's exit leaves alone, how a driven
// vehicle follows its driver's reports, the grapple input and the wrecks.

#include "VehicleTestWorld.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/Log.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "Game/Vehicles/ZorvVehicleSkelMeshComponent.h"
#include "TestKit/BuildingSupportTestKit.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

using VS = ZorvVehicleSystem;

// Open flat ground of the test map (a town's base, nothing within reach).
constexpr FVector Open{36256.0f, -25600.0f, 1920.0f};
constexpr float VehicleLift = 30.0f;

class VehicleBoarding : public FVehicleWorld
{
protected:
    APlayerController* Rider = nullptr;
    APawn* Pawn = nullptr;

    void Begin(const std::vector<FSettingPair>& Settings = {})
    {
        Start(Settings);
        Rider = AddPlayer(1, FVector{Open.X + 300.0f, Open.Y, Open.Z + 100.0f});
        Pawn = Rider->Pawn.Get();
    }

    AZorvOrvaneVehicle* OnGround(size_t Class, float Above = VehicleLift)
    {
        return Vehicle(Class, FVector{Open.X, Open.Y, Open.Z + Above});
    }

    // A wall across the segment from the vehicle's exit start to Towards,
    // half way along it.
    void WallAcross(const AZorvOrvaneVehicle& Car, const FVector& Towards)
    {
        const FVector Start{Car.Location.X, Car.Location.Y, Open.Z};
        const FVector Mid{(Start.X + Towards.X) / 2.0f, (Start.Y + Towards.Y) / 2.0f, Open.Z};
        const bool bAlongY = std::fabs(Towards.Y - Start.Y) > std::fabs(Towards.X - Start.X);
        for (const float Yaw : {0.0f, 90.0f})
        {
            ABuildingActor* Wall = SpawnPiece(*World, PiecePath("W", 1, "Solid"), Mid, Yaw);
            const FBuildingBox Box = BuildingStructuralSupportSystem::BoxOf(*Wall, Mid, Yaw);
            const bool bSpansX = Box.Max.X - Box.Min.X > Box.Max.Y - Box.Min.Y;
            if (bSpansX == bAlongY)
            {
                World->GetSubsystem<BuildingStructuralSupportSystem>().Register(*Wall, false, true);
                return;
            }
            Wall->Destroy();
        }
        ADD_FAILURE() << "no wall turn spans across the path";
    }
};

TEST_F(VehicleBoarding, ALeavingRiderIsPutDownBesideTheVehicle)
{
    const struct
    {
        const char* What;
        size_t Class;
        float Above;
        const char* Setting;
        bool bBlockLeft;
        std::optional<FVector> At;
        uint8_t Mode;
        const char* Label;
        bool bSkydive;
    } Cases[] = {
        {"on the ground", GolfCart, VehicleLift, nullptr, false, FVector{Open.X, Open.Y - 190.0f, Open.Z + 100.0f},
         1, "left of {}, on the ground at 1920", false},
        {"left side blocked", GolfCart, VehicleLift, nullptr, true,
         FVector{Open.X, Open.Y + 190.0f, Open.Z + 100.0f}, 1, "right of {}, on the ground at 1920", false},
        {"a golf cart in the air", GolfCart, 1000.0f, nullptr, false,
         FVector{Open.X, Open.Y - 190.0f, Open.Z + 1060.0f}, 3, "left of {}, in the air - falling", false},
        {"the biplane in flight", Biplane, 1000.0f, nullptr, false, FVector{Open.X, Open.Y - 190.0f, Open.Z + 1060.0f},
         20, "left of {}, in the air - falling", true},
        {"the biplane, VEHICLE_EXIT_SKYDIVE=0", Biplane, 1000.0f, "0", false,
         FVector{Open.X, Open.Y - 190.0f, Open.Z + 1060.0f}, 3, "left of {}, in the air - falling", false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        std::vector<FSettingPair> Settings;
        if (Case.Setting != nullptr) Settings.push_back({"VEHICLE_EXIT_SKYDIVE", Case.Setting});
        Begin(Settings);
        AZorvOrvaneVehicle* Car = OnGround(Case.Class, Case.Above);
        if (Case.bBlockLeft) WallAcross(*Car, FVector{Open.X, Open.Y - 190.0f, Open.Z});
        VS::Board(*Rider, *Pawn, *Car);
        FLogCapture Log;
        VS::Exit(*Pawn, *Car, "asked");
        EXPECT_TRUE(Pawn->bMovementModeCorrectionPending);
        EXPECT_EQ(Pawn->CorrectionMovementMode, Case.Mode);
        ASSERT_TRUE(Pawn->CorrectionLocation.has_value());
        EXPECT_NEAR(Pawn->CorrectionLocation->X, Case.At->X, 0.01f);
        EXPECT_NEAR(Pawn->CorrectionLocation->Y, Case.At->Y, 0.01f);
        EXPECT_NEAR(Pawn->CorrectionLocation->Z, Case.At->Z, 0.01f);
        const std::string Label = fmt::format(fmt::runtime(Case.Label), Car->Name.ToString());
        EXPECT_TRUE(Log.Contains("is put down at " + Pawn->CorrectionLocation->ToString() + " (" + Label + ").")) << Log.Text();
        EXPECT_EQ(Pawn->ForcedSkydiveUntil == World->TimeSeconds + 1.5f, Case.bSkydive);
        EXPECT_EQ(Pawn->VehicleStateRep.Vehicle.Get(), nullptr);
        EXPECT_EQ(Pawn->ReplicatedBasedMovement.MovementBase.Get(), nullptr);
        EXPECT_TRUE(Log.Contains(Pawn->Name.ToString() + " left " + Car->Name.ToString() + " - asked"));
    }

    // Without exit spots the rider stays where it is, corrected to walking.
    Begin({{"VEHICLE_EXIT_BESIDE", "0"}});
    AZorvOrvaneVehicle* Car = OnGround(GolfCart);
    VS::Board(*Rider, *Pawn, *Car);
    VS::Exit(*Pawn, *Car, "asked");
    EXPECT_EQ(Pawn->CorrectionMovementMode, 1);
    EXPECT_FALSE(Pawn->CorrectionLocation.has_value());
}

TEST_F(VehicleBoarding, EveryBlockedSideLeavesOnlyAboveTheVehicle)
{
    Begin();
    AZorvOrvaneVehicle* Car = OnGround(GolfCart);
    WallAcross(*Car, FVector{Open.X, Open.Y - 190.0f, Open.Z});
    WallAcross(*Car, FVector{Open.X, Open.Y + 190.0f, Open.Z});
    WallAcross(*Car, FVector{Open.X - 190.0f, Open.Y, Open.Z});
    // A floor over the vehicle, its box centred 150 above the sweeps' start.
    ABuildingActor* Roof = SpawnPiece(*World, PiecePath("W", 1, "Floor"), FVector{}, 0.0f);
    const FBuildingBox Box = BuildingStructuralSupportSystem::BoxOf(*Roof, FVector{}, 0.0f);
    Roof->Location = FVector{Open.X - (Box.Min.X + Box.Max.X) / 2.0f, Open.Y - (Box.Min.Y + Box.Max.Y) / 2.0f,
                             Car->Location.Z + 60.0f + 150.0f - (Box.Min.Z + Box.Max.Z) / 2.0f};
    World->GetSubsystem<BuildingStructuralSupportSystem>().Register(*Roof, false, true);
    const std::optional<VS::FExitSpot> Spot = VS::ExitSpotBeside(*Car);
    ASSERT_TRUE(Spot.has_value());
    EXPECT_EQ(*Spot, (VS::FExitSpot{FVector{Open.X, Open.Y, Car->Location.Z + 250.0f},
                                    "above " + Car->Name.ToString() + " - every side was blocked", 3}));
    // Nothing without a finite location.
    Car->SetActorLocation(FVector{std::nanf(""), 0.0f, 0.0f});
    EXPECT_FALSE(VS::ExitSpotBeside(*Car).has_value());
}

TEST_F(VehicleBoarding, OnlyTheBallHandsItsMovementToItsDriver)
{
    const struct
    {
        const char* Setting;
        size_t Class;
        ENetRole Boarded;
    } Cases[] = {{nullptr, GolfCart, ENetRole::SimulatedProxy},
                 {nullptr, Ball, ENetRole::AutonomousProxy},
                 {"all", GolfCart, ENetRole::AutonomousProxy},
                 {"0", Ball, ENetRole::SimulatedProxy},
                 {"octopus", Ball, ENetRole::AutonomousProxy}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Setting != nullptr ? Case.Setting : "unset");
        std::vector<FSettingPair> Settings;
        if (Case.Setting != nullptr) Settings.push_back({"VEHICLE_AUTONOMOUS_DRIVER", Case.Setting});
        Begin(Settings);
        AZorvOrvaneVehicle* Car = OnGround(Case.Class);
        VS::Board(*Rider, *Pawn, *Car);
        EXPECT_EQ(Car->RemoteRole, Case.Boarded) << Case.Class;
        EXPECT_EQ(Car->Owner.Get(), Rider);
        EXPECT_EQ(Car->Driver.Get(), Pawn);
        EXPECT_EQ(Pawn->ReplicatedBasedMovement.MovementBase.Get(), Car->MeshComponent);
        EXPECT_EQ(Pawn->VehicleStateRep.Vehicle.Get(), Car);
        VS::Exit(*Pawn, *Car, "asked");
        EXPECT_EQ(Car->RemoteRole, ENetRole::SimulatedProxy);
        EXPECT_EQ(Car->Owner.Get(), nullptr);
    }
}

TEST_F(VehicleBoarding, APassengersExitLeavesTheDriverInCharge)
{
    Begin();
    AZorvOrvaneVehicle* Car = OnGround(Ball);
    APawn* Passenger = AddPlayer(2, FVector{Open.X - 300.0f, Open.Y, Open.Z + 100.0f})->Pawn.Get();
    VS::Board(*Rider, *Pawn, *Car);
    // The ball has one seat; a golf cart's passenger is seated by the seat change.
    AZorvOrvaneVehicle* Cart = OnGround(GolfCart);
    VS::Exit(*Pawn, *Car, "moving over");
    VS::Board(*Rider, *Pawn, *Cart);
    UZorvVehicleSeatComponent::Seat(*Cart->SeatComponent, Passenger, 1, 2.0f);
    Passenger->SetVehicleState(Cart, 1, 2.0f);
    const ENetRole Role = Cart->RemoteRole;
    VS::Exit(*Passenger, *Cart, "asked");
    EXPECT_EQ(Cart->Driver.Get(), Pawn);
    EXPECT_EQ(Cart->Owner.Get(), Rider);
    EXPECT_EQ(Cart->RemoteRole, Role);
    EXPECT_TRUE(Cart->DriverOffset.has_value()) << "still followed";
    EXPECT_TRUE(Cart->ReplicatesMovement());
    EXPECT_EQ(Cart->SeatComponent->Seats[0].Player.Get(), Pawn);
    EXPECT_EQ(Cart->SeatComponent->Seats[1].Player.Get(), nullptr);
}

TEST_F(VehicleBoarding, ADrivenVehicleTakesFreshReportsElseFollowsItsDriver)
{
    Begin();
    AZorvOrvaneVehicle* Car = OnGround(GolfCart);
    VS::Board(*Rider, *Pawn, *Car);
    ASSERT_TRUE(Car->DriverOffset.has_value());
    const FVector Offset = *Car->DriverOffset;
    EXPECT_EQ(Offset, (FVector{-300.0f, 0.0f, VehicleLift - 100.0f}));
    EXPECT_TRUE(Car->bExternalVelocity);

    // No report: the vehicle keeps its offset from the driver.
    Pawn->SetActorLocation(FVector{Open.X + 1000.0f, Open.Y, Open.Z + 100.0f});
    Pawn->EstimatedVelocity = FVector{50.0f, 0.0f, 0.0f};
    SetTime(10.0f);
    VS::TrackDriven(*World);
    EXPECT_EQ(Car->Location, (FVector{Open.X + 700.0f, Open.Y, Open.Z + VehicleLift}));
    EXPECT_EQ(Car->ReplicatedMovement.LinearVelocity, Pawn->EstimatedVelocity);

    // A report under 0.5 s old moves it there, turned as reported.
    Car->StateCount = 1;
    Car->StateTime = 10.0f;
    Car->ReportedLocation = FVector{Open.X + 2000.0f, Open.Y, Open.Z};
    Car->ReportedRotation = ZorvZiplineSystem::ToQuat(FRotator{0.0f, 90.0f, 0.0f});
    Car->HasReportedRotation = true;
    Car->ReportedLinearVelocity = FVector{0.0f, 700.0f, 0.0f};
    SetTime(10.4f);
    VS::TrackDriven(*World);
    EXPECT_EQ(Car->Location, *Car->ReportedLocation);
    EXPECT_NEAR(Car->Rotation.Yaw, 90.0f, 1e-4f);
    EXPECT_EQ(Car->ReplicatedMovement.Rotation, Car->Rotation);
    EXPECT_EQ(Car->ReplicatedMovement.LinearVelocity, Car->ReportedLinearVelocity);
    EXPECT_EQ(*Car->DriverOffset, (FVector{1000.0f, 0.0f, -100.0f})) << "the offset follows the report";

    // Stale at 0.5 s: the driver again, at the new offset.
    SetTime(10.5f);
    Pawn->SetActorLocation(FVector{Open.X, Open.Y, Open.Z + 100.0f});
    VS::TrackDriven(*World);
    EXPECT_EQ(Car->Location, (FVector{Open.X + 1000.0f, Open.Y, Open.Z}));

    // Leaving stops the following and hands the movement to the server: the
    // report is stale, so it stays where it is, at rest.
    VS::Exit(*Pawn, *Car, "asked");
    EXPECT_FALSE(Car->DriverOffset.has_value());
    EXPECT_TRUE(Car->ReplicatesMovement());
    EXPECT_EQ(Car->ReplicatedMovement.LinearVelocity, FVector{});
    EXPECT_EQ(Car->ReplicatedMovement.Location, Car->Location);
    EXPECT_TRUE(World->GetSubsystem<VS::FState>().Driven.empty());
}

TEST_F(VehicleBoarding, ARiderLeavingAtSpeedMayMoveAsFastForAMoment)
{
    for (const float Speed : {0.0f, 2000.0f})
    {
        SCOPED_TRACE(Speed);
        Begin();
        AZorvOrvaneVehicle* Car = OnGround(GolfCart);
        VS::Board(*Rider, *Pawn, *Car);
        Car->ReplicatedMovement.LinearVelocity = FVector{Speed, 0.0f, 0.0f};
        SetTime(5.0f);
        VS::Exit(*Pawn, *Car, "asked");
        EXPECT_EQ(Pawn->MoveBound.IsRaised(5.1f), Speed > 0.0f);
    }
}

TEST_F(VehicleBoarding, LettingGoOfTheGrappleLetsTheBallsHookGo)
{
    Begin();
    AZorvOrvaneVehicle* Ball = OnGround(vorel::test::Ball);
    VS::Board(*Rider, *Pawn, *Ball);
    AZorvOrvaneVehicle* Held = OnGround(GolfCart, 500.0f);
    Ball->ReplicatedAttachState.Component = &AZorvOrvaneVehicle::GetOrCreateMeshComponent(*Held);
    Ball->ReplicatedAttachState.LocalLocation = FVector{120.0f, 0.0f, 40.0f};
    Ball->ReplicatedAttachState.LocalNormal = FVector{1.0f, 0.0f, 0.0f};
    FLogCapture Log;
    VS::OnReliableInput(*Pawn, 0xC1, 9);
    VS::OnReliableInput(*Pawn, 0x41, 9);
    EXPECT_TRUE(Ball->ReplicatedAttachState.Component.IsValid()) << "one grapple bit still holds";
    EXPECT_EQ(VS::ReliableInputOf(*Pawn), 0x41);
    VS::OnReliableInput(*Pawn, 0x01, 9);
    EXPECT_FALSE(Ball->ReplicatedAttachState.Component.IsValid());
    EXPECT_EQ(Ball->ReplicatedAttachState.LocalLocation, FVector{});
    EXPECT_EQ(Ball->ReplicatedAttachState.LocalNormal, FVector{});
    EXPECT_TRUE(Log.Contains("reliable vehicle input 0x41 -> 0x01 (9 bits; 0x01 sprint, 0x02 jump, 0x04 brake, "
                             "0x08 honk, 0x40/0x80 grapple)"));
    EXPECT_TRUE(Log.Contains("the driver let go of the grapple button"));
}

TEST_F(VehicleBoarding, TheInVehicleEffectComesAndGoesWithTheRider)
{
    Begin();
    UZorvAbilitySystemComponent* Abilities = Pawn->PlayerState->AbilitySystemComponent;
    ASSERT_NE(Abilities, nullptr);
    const size_t Before = Abilities->ActiveGameplayEffects.Items.size();
    AZorvOrvaneVehicle* Car = OnGround(GolfCart);
    VS::Board(*Rider, *Pawn, *Car);
    EXPECT_EQ(Abilities->ActiveGameplayEffects.Items.size(), Before + 1);
    VS::SetInVehicleEffect(*Pawn, true);
    EXPECT_EQ(Abilities->ActiveGameplayEffects.Items.size(), Before + 1) << "one at a time";
    VS::Exit(*Pawn, *Car, "asked");
    EXPECT_EQ(Abilities->ActiveGameplayEffects.Items.size(), Before);
}

TEST_F(VehicleBoarding, AKilledVehicleIsRemovedThreeSecondsLater)
{
    Begin();
    AZorvOrvaneVehicle* Car = OnGround(GolfCart);
    VS::Board(*Rider, *Pawn, *Car);
    SetTime(100.0f);
    VS::Kill(*World, *Car, "a test");
    EXPECT_TRUE(Car->bPendingDeath);
    EXPECT_EQ(Car->Driver.Get(), nullptr);
    EXPECT_EQ(Pawn->VehicleStateRep.Vehicle.Get(), nullptr);
    for (const float Now : {100.0f, 101.5f, 102.9f})
    {
        SetTime(Now);
        VS::Tick(*World, Now);
        EXPECT_FALSE(Car->bActorIsBeingDestroyed) << Now;
    }
    SetTime(103.0f);
    VS::Tick(*World, 103.0f);
    EXPECT_TRUE(Car->bActorIsBeingDestroyed);
    EXPECT_TRUE(World->GetSubsystem<VS::FState>().Wrecks.empty());
}

} // namespace
} // namespace vorel::test

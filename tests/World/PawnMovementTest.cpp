#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include "TestKit/WorldTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorel;
using namespace vorel::test;

namespace
{

APawn* MovementSpawnPawn(UWorld& World) { return World.SpawnActor<APawn>(GUClassArray::StaticClass<APawn>()); }

// A pawn possessed by a controller whose player state has a health set.
struct FMovementPlayer
{
    APawn* Pawn = nullptr;
    UZorvHealthSet* Health = nullptr;
};

FMovementPlayer MovementSpawnPlayer(UWorld& World, float HealthValue)
{
    auto* Controller = World.SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
    auto* State = World.SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
    State->AbilitySystemComponent = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
        State, GUClassArray::StaticClass<UZorvAbilitySystemComponent>());
    auto* Health = UObjectGlobals::NewObject<UZorvHealthSet>(State, GUClassArray::StaticClass<UZorvHealthSet>());
    Health->Health = HealthValue;
    State->AbilitySystemComponent->SpawnedAttributes.push_back(Health);
    State->HealthSet = Health; // as the login sets it
    Controller->PlayerState = State;
    APawn* Pawn = MovementSpawnPawn(World);
    Controller->Possess(Pawn);
    return {Pawn, Health};
}

// Lands once (arming the tracking), falls from Apex and lands at 0.
void MovementFall(APawn& Pawn, float Apex)
{
    Pawn.TrackFallDamage(FVector{0.0f, 0.0f, Apex}, APawn::MoveWalking);
    Pawn.TrackFallDamage(FVector{0.0f, 0.0f, Apex}, APawn::MoveFalling);
    Pawn.TrackFallDamage(FVector{0.0f, 0.0f, Apex * 0.5f}, APawn::MoveFalling);
    Pawn.TrackFallDamage(FVector{}, APawn::MoveWalking);
}

TEST(PawnMovement, PitchPacking)
{
    struct FCase
    {
        float Pitch;
        uint8_t Byte;
    };
    const FCase Cases[] = {{-90.0f, 191}, {360.0f, 0}, {359.9f, 255}, {0.0f, 0}, {90.0f, 64}, {180.0f, 128},
                           {720.5f, 0},   {-0.1f, 255}, {45.0f, 32},   {NAN, 0}};
    auto World = MakeWorldForTest();
    APawn* Pawn = MovementSpawnPawn(*World);
    for (const FCase& Case : Cases)
    {
        Pawn->SetRemoteViewPitch(Case.Pitch);
        EXPECT_EQ(Pawn->RemoteViewPitch, Case.Byte) << Case.Pitch;
    }
}

TEST(PawnMovement, AccelerationPacking)
{
    struct FCase
    {
        FVector Acceleration;
        uint16_t Pack;
    };
    const FCase Cases[] = {
        {{0.0f, 0.0f, 500.0f}, 0},
        {{4096.0f, 0.0f, 0.0f}, 65280},          // magnitude 255, direction 0
        {{-1.0f, 0.0f, 0.0f}, 383},              // magnitude 1, direction 127 (pi * 40.58451 is below 127.5)
        {{8192.0f, 0.0f, 0.0f}, 65280},          // clamped
        {{0.0f, 2048.0f, 0.0f}, 128 * 256 + 64}, // half magnitude (127 + 1), a quarter turn (63.75 -> 64)
        {{0.0f, -4096.0f, 0.0f}, 255 * 256 + 192}, // -64 wraps to 192
    };
    auto World = MakeWorldForTest();
    APawn* Pawn = MovementSpawnPawn(*World);
    for (const FCase& Case : Cases)
    {
        Pawn->SetAcceleration(Case.Acceleration);
        EXPECT_EQ(Pawn->AccelerationPack, Case.Pack) << Case.Acceleration.ToString();
    }
}

TEST(PawnMovement, MoveSamplesGiveTheVelocityEstimate)
{
    auto World = MakeWorldForTest();
    APawn* Pawn = MovementSpawnPawn(*World);
    Pawn->RecordMoveSample(FVector{}, 1.0f);
    Pawn->RecordMoveSample(FVector{50.0f, 0.0f, 0.0f}, 1.02f); // too soon: ignored
    EXPECT_EQ(Pawn->EstimatedVelocity, FVector{});
    EXPECT_EQ(Pawn->MoveSampleTime, 1.0f);
    Pawn->RecordMoveSample(FVector{100.0f, 0.0f, 0.0f}, 1.1f);
    EXPECT_NEAR(Pawn->EstimatedVelocity.X, 1000.0f, 0.1f);
    Pawn->RecordMoveSample(FVector{200.0f, 0.0f, 0.0f}, 1.7f); // too far apart: zero
    EXPECT_EQ(Pawn->EstimatedVelocity, FVector{});
    Pawn->RecordMoveSample(FVector{300.0f, 0.0f, 0.0f}, 1.0f); // backwards: zero
    EXPECT_EQ(Pawn->EstimatedVelocity, FVector{});
}

TEST(PawnMovement, ReplicatedVelocityOnlyWhileUnbasedLocationsAreFresh)
{
    auto World = MakeWorldForTest();
    APawn* Pawn = MovementSpawnPawn(*World);
    Pawn->EstimatedVelocity = FVector{10.0f, 20.0f, 30.0f};
    EXPECT_FALSE(Pawn->ReplicatedVelocityOverride());
    World->Tick(1.0f);
    Pawn->LastUnbasedLocationTime = 0.9f;
    ASSERT_TRUE(Pawn->ReplicatedVelocityOverride());
    EXPECT_EQ(*Pawn->ReplicatedVelocityOverride(), (FVector{10.0f, 20.0f, 30.0f}));
    Pawn->ReplicatedMovementMode = APawn::MoveWalking;
    EXPECT_EQ(*Pawn->ReplicatedVelocityOverride(), (FVector{10.0f, 20.0f, 0.0f}));
    Pawn->SetVehicleState(MovementSpawnPawn(*World), 0, 1.0f);
    EXPECT_FALSE(Pawn->ReplicatedVelocityOverride());
}

TEST(PawnMovement, FallingDamageCurve)
{
    struct FCase
    {
        float Drop;
        float Fraction;
    };
    const FCase Cases[] = {{-5.0f, 0.0f},  {0.0f, 0.0f},   {1000.0f, 0.0f}, {1299.0f, 0.0f},  {1300.0f, 0.1f},
                           {1536.0f, 0.2f}, {1920.0f, 0.5f}, {2000.0f, 0.6041667f}, {2304.0f, 1.0f}, {2504.0f, 1.0f},
                           {3000.0f, 1.263345f}, {7200.0f, 5.0f}, {9000.0f, 5.0f}};
    for (const FCase& Case : Cases) EXPECT_NEAR(APawn::EvalFallingDamage(Case.Drop), Case.Fraction, 1e-5f) << Case.Drop;
}

TEST(PawnMovement, FallDamageAppliedWithTheDefaultScale)
{
    struct FCase
    {
        float Drop;
        float Health;
        float HealthAfter;
    };
    const FCase Cases[] = {
        {1000.0f, 100.0f, 100.0f}, {1300.0f, 100.0f, 90.0f}, {2304.0f, 100.0f, 0.0f},
        {3000.0f, 200.0f, 200.0f - 126.3345f}, {8000.0f, 1000.0f, 500.0f},
        {2000.0f, 30.0f, 1.0f}, // cannot kill: keeps 1
        {2000.0f, 1.0f, 1.0f},  // nothing left to take
    };
    for (const FCase& Case : Cases)
    {
        auto World = MakeWorldForTest();
        FMovementPlayer Player = MovementSpawnPlayer(*World, Case.Health);
        MovementFall(*Player.Pawn, Case.Drop);
        EXPECT_NEAR(Player.Health->Health, Case.HealthAfter, 1e-3f) << Case.Drop << " from " << Case.Health;
    }
}

TEST(PawnMovement, FallDamageLinesAndWhatPreventsIt)
{
    auto World = MakeWorldForTest();
    FMovementPlayer Player = MovementSpawnPlayer(*World, 100.0f);
    {
        // The first fall before any landing does nothing and says nothing.
        FLogCapture Capture;
        Player.Pawn->TrackFallDamage(FVector{0.0f, 0.0f, 5000.0f}, APawn::MoveFalling);
        Player.Pawn->TrackFallDamage(FVector{}, APawn::MoveWalking);
        EXPECT_EQ(Player.Health->Health, 100.0f);
        EXPECT_FALSE(Capture.Contains("TrackFallDamage"));
    }
    {
        FLogCapture Capture;
        MovementFall(*Player.Pawn, 1300.0f);
        EXPECT_TRUE(Capture.Contains(" fell 1300uu (3.4 storeys) - 10 damage"));
    }
    {
        FLogCapture Capture;
        Player.Pawn->bFallDamageImmune = true;
        MovementFall(*Player.Pawn, 1536.0f);
        Player.Pawn->bFallDamageImmune = false;
        EXPECT_TRUE(Capture.Contains(" fell 1536uu but is fall-damage immune - no damage."));
        EXPECT_EQ(Player.Health->Health, 90.0f);
    }
    {
        // Immune until a time still ahead (leaving a zipline); once it has
        // passed, falls hurt again (the case below).
        FLogCapture Capture;
        Player.Pawn->FallDamageImmuneUntil = Player.Pawn->GetWorld()->TimeSeconds + 8.0f;
        MovementFall(*Player.Pawn, 1536.0f);
        Player.Pawn->FallDamageImmuneUntil = Player.Pawn->GetWorld()->TimeSeconds;
        EXPECT_TRUE(Capture.Contains(" fell 1536uu but is fall-damage immune - no damage."));
        EXPECT_EQ(Player.Health->Health, 90.0f);
    }
    {
        FLogCapture Capture;
        Player.Pawn->TrackFallDamage(FVector{0.0f, 0.0f, 3000.0f}, APawn::MoveFalling);
        Player.Pawn->TrackFallDamage(FVector{0.0f, 0.0f, 2000.0f}, APawn::MoveSkydiving);
        Player.Pawn->TrackFallDamage(FVector{}, APawn::MoveWalking);
        EXPECT_TRUE(Capture.Contains(" left free fall for movement mode 20 (skydive/glide) - that fall does no damage."));
        EXPECT_EQ(Player.Health->Health, 90.0f);
    }

    auto Harmless = MakeWorldForTest({{"FALL_DAMAGE_SCALE", "0"}});
    FMovementPlayer Safe = MovementSpawnPlayer(*Harmless, 100.0f);
    FLogCapture Capture;
    MovementFall(*Safe.Pawn, 7200.0f);
    EXPECT_EQ(Safe.Health->Health, 100.0f);
    EXPECT_FALSE(Capture.Contains("TrackFallDamage"));
}

TEST(PawnMovement, JumpAndLandingFlashCounters)
{
    auto World = MakeWorldForTest();
    APawn* Pawn = MovementSpawnPawn(*World);
    Log::SetSilenced(true);
    Pawn->TrackMoveFlags(0x00, APawn::MoveWalking);
    Pawn->TrackMoveFlags(0x01, APawn::MoveFalling); // jump pressed
    EXPECT_EQ(Pawn->JumpFlashCountPacked, 0x11);
    Pawn->TrackMoveFlags(0x00, APawn::MoveWalking);
    EXPECT_EQ(Pawn->LandingFlashCountPacked, 0x11);
    Pawn->TrackMoveFlags(0x00, APawn::MoveFalling); // walked off a ledge: no jump
    EXPECT_EQ(Pawn->JumpFlashCountPacked, 0x11);
    Pawn->JumpFlashCountPacked = 0xF1;
    Pawn->TrackMoveFlags(0x00, APawn::MoveWalking);
    Pawn->TrackMoveFlags(0x01, APawn::MoveFalling);
    EXPECT_EQ(Pawn->JumpFlashCountPacked, 0x01); // the count wraps
    Log::SetSilenced(false);
}

TEST(PawnMovement, MoveFlagsSetTargetingStyleAndCrouch)
{
    auto World = MakeWorldForTest({{"MOVE_FLAG_TRACE", "0"}});
    APawn* Pawn = MovementSpawnPawn(*World);
    FLogCapture Capture;
    Pawn->TrackMoveFlags(0x40 | 0x02, APawn::MoveWalking);
    EXPECT_EQ(Pawn->CurrentMovementStyle, 3);
    EXPECT_TRUE(Pawn->bIsCrouched);
    EXPECT_FALSE(Pawn->bIsTargeting);
    Pawn->TrackMoveFlags(0x40 | 0x08 | 0x20, APawn::MoveWalking);
    EXPECT_EQ(Pawn->CurrentMovementStyle, 1);
    EXPECT_TRUE(Pawn->bIsTargeting);
    EXPECT_TRUE(Capture.Contains("APawn.TrackMoveFlags: client move flag WantsToCrouch (0x02) seen for the first time - "
                                 "full flags=0x42, movementMode=1"));
    EXPECT_TRUE(Capture.Contains("APawn.TrackMoveFlags: ClientMovementMode (none) -> 1 (1=Walking"));
    EXPECT_FALSE(Capture.Contains("APawn.TrackMoveFlags: flags 0x")); // MOVE_FLAG_TRACE=0
    EXPECT_EQ(Capture.CountOf("ClientMovementMode"), 1u);
}

TEST(PawnMovement, LinesAClientsMovesTriggerAreRateLimited)
{
    auto World = MakeWorldForTest();
    APawn* Pawn = MovementSpawnPawn(*World);
    FLogCapture Capture;
    // A client that toggles its flags and mode on every move.
    for (int Move = 0; Move < 300; ++Move)
        Pawn->TrackMoveFlags(static_cast<uint8_t>(Move % 2 == 0 ? 0x02 : 0x00),
                             Move % 2 == 0 ? APawn::MoveWalking : APawn::MoveFalling);
    const size_t Limited = Capture.CountOf("APawn.TrackMoveFlags: flags 0x") + Capture.CountOf("ClientMovementMode");
    EXPECT_EQ(Limited, 20u);
    World->Tick(10.0f);
    Pawn->TrackMoveFlags(0x02, APawn::MoveWalking);
    EXPECT_TRUE(Capture.Contains("more line(s) driven by the client moves of " + Pawn->Name.ToString() +
                                 " were suppressed (at most 20 per 10 s)"));
    EXPECT_GT(Capture.CountOf("APawn.TrackMoveFlags: flags 0x") + Capture.CountOf("ClientMovementMode"), Limited);
}

TEST(PawnMovement, ForcedSkydiveHoldsForOneAndAHalfSeconds)
{
    auto World = MakeWorldForTest();
    APawn* Pawn = MovementSpawnPawn(*World);
    Log::SetSilenced(true);
    World->Tick(10.0f);
    Pawn->ForceOwnerSkydive(World->TimeSeconds);
    EXPECT_TRUE(Pawn->bRedeployPropertiesActive);
    World->Tick(1.0f);
    Pawn->TrackMoveFlags(0, APawn::MoveWalking);
    EXPECT_TRUE(Pawn->bIsSkydiving);
    World->Tick(0.6f);
    Pawn->TrackMoveFlags(0, APawn::MoveWalking);
    EXPECT_FALSE(Pawn->bIsSkydiving);
    Log::SetSilenced(false);
}

TEST(PawnMovement, VehicleExitReportStopsAtTheFirstStandardMode)
{
    auto World = MakeWorldForTest();
    APawn* Pawn = MovementSpawnPawn(*World);
    FLogCapture Capture;
    Pawn->ReportMoveAfterExit("move", 0, std::nullopt); // no report running
    EXPECT_FALSE(Capture.Contains("ReportMoveAfterExit"));
    Pawn->BeginVehicleExitReport();
    Pawn->ReportMoveAfterExit("ServerMove t=1", 0, std::nullopt);
    EXPECT_TRUE(Capture.Contains("APawn.ReportMoveAfterExit: " + Pawn->Name.ToString() +
                                 " ServerMove t=1, movementMode=not carried by this variant, base=none (19 more before "
                                 "giving up - still stuck if this runs out)"));
    Pawn->ReportMoveAfterExit("ServerMove t=2", (20 << 8) | 1, "Bus");
    EXPECT_TRUE(Capture.Contains("movementMode=20 (custom 4; 1=Driving 3=Parachuting 4=Skydiving), base=Bus (18 more"));
    Pawn->ReportMoveAfterExit("ServerMove t=3", (1 << 8) | 1, std::nullopt);
    EXPECT_TRUE(Capture.Contains("is out of the vehicle and back in movementMode=1 (1=Walking 3=Falling 6=Custom) - the "
                                 "movement correction landed. (ServerMove t=3, base=none)"));
    EXPECT_EQ(Pawn->VehicleExitMovesLeft, 0);
}

TEST(PawnMovement, TimestampsCameraBoomAndFirstRecordsMarkThePropertySet)
{
    auto World = MakeWorldForTest();
    APawn* Pawn = MovementSpawnPawn(*World);
    Pawn->MarkGoodMove(3.0f);
    Pawn->MarkGoodMove(2.0f);
    EXPECT_EQ(Pawn->LastGoodMoveTime, 3.0f);
    Pawn->ForgetMoveTimestamps();
    EXPECT_EQ(Pawn->LastGoodMoveTime2, 0.0f);
    EXPECT_TRUE(std::isinf(Pawn->SmoothedMoveTime));

    Pawn->ObserveCameraBoom(300.0f, 1.0f);
    Pawn->ObserveCameraBoom(400.0f, 2.0f); // longer within the window: kept
    EXPECT_EQ(Pawn->CameraBoomLength, 300.0f);
    Pawn->ObserveCameraBoom(400.0f, 6.5f); // window over
    EXPECT_EQ(Pawn->CameraBoomLength, 400.0f);

    const int32_t Version = Pawn->ReplicatedPropertySetVersion;
    AActor* Line = MovementSpawnPawn(*World);
    Pawn->SetZiplineState(Line, true, false, 1, FVector{});
    Pawn->SetZiplineState(nullptr, false, false, 2, FVector{});
    Pawn->SetVehicleState(nullptr, 0, 0.0f);
    Pawn->SetVehicleState(Line, 1, 5.0f);
    Pawn->SetMovementBase(Line, std::nullopt, FRotator{});
    EXPECT_TRUE(Pawn->ReplicatedBasedMovement.bRelativeRotation);
    EXPECT_EQ(Pawn->ReplicatedPropertySetVersion, Version + 3);
}

} // namespace

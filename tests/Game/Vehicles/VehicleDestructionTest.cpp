// A vehicle's damage and death, and a driven vehicle smashing what it
// drives into: the weak builds on its path, by class, speed and reach, and
// never along a jump no vehicle could drive.

#include "VehicleTestWorld.h"

#include "Abilities/ZorvHealthSet.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Vehicles/VehicleDestruction.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "TestKit/BuildingSupportTestKit.h"

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

using VS = ZorvVehicleSystem;

class VehicleDestruction : public FVehicleWorld
{
protected:
    APlayerController* Rider = nullptr;

    AZorvOrvaneVehicle* Driven(size_t Class, const FVector& Where)
    {
        if (Rider == nullptr) Rider = AddPlayer(1, FVector{Where.X, Where.Y, Where.Z + 100.0f});
        AZorvOrvaneVehicle* Car = Vehicle(Class, Where);
        VS::Board(*Rider, *Rider->Pawn.Get(), *Car);
        return Car;
    }

    ABuildingActor* Wall(float X, int32_t Health)
    {
        ABuildingActor* Piece = SpawnPiece(*World, PiecePath("W", 1, "Solid"), FVector{X, 0.0f, 0.0f}, 90.0f);
        Piece->SetActorLocation(Piece->Location);
        Piece->Health = Health;
        return Piece;
    }
};

TEST_F(VehicleDestruction, DamageComesOffTheHealthAndKillsAtZero)
{
    Start();
    APlayerController* Driver = AddPlayer(1, FVector{0.0f, 0.0f, 100.0f});
    APawn* Passenger = AddPlayer(2, FVector{0.0f, 200.0f, 100.0f})->Pawn.Get();
    AZorvOrvaneVehicle* Quad = Vehicle(vorel::test::Quad, FVector{0.0f, 100.0f, 50.0f});
    VS::Board(*Driver, *Driver->Pawn.Get(), *Quad);
    UZorvVehicleSeatComponent::Seat(*Quad->SeatComponent, Passenger, 1, 0.0f);
    Passenger->SetVehicleState(Quad, 1, 0.0f);
    EXPECT_EQ(VS::MaxHealthFor(*Quad), 400.0f);

    FLogCapture Log;
    const struct
    {
        float Amount;
        float Health;
    } Hits[] = {{0.0f, -1.0f}, {-5.0f, -1.0f}, {150.0f, 250.0f}, {300.0f, 0.0f}, {50.0f, 0.0f}};
    for (const auto& Hit : Hits)
    {
        SetTime(50.0f);
        VS::Damage(*Quad, Driver->Pawn.Get(), "a test", Hit.Amount);
        if (Hit.Health < 0.0f)
            EXPECT_EQ(Quad->HealthSet, nullptr) << "no damage, no health set yet";
        else
            EXPECT_EQ(Quad->HealthSet->Health, Hit.Health) << Hit.Amount;
    }
    EXPECT_TRUE(Log.Contains(Quad->Name.ToString() + " took 150 from a test (" + Driver->Pawn->Name.ToString() +
                             ") - 250/400"));
    EXPECT_TRUE(Log.Contains(Quad->Name.ToString() + " was DESTROYED by a test - 2 rider(s) put out, actor removed in 3s"));
    EXPECT_FALSE(Log.Contains("took 50")) << "a vehicle pending death takes nothing";
    EXPECT_TRUE(Quad->bPendingDeath);
    EXPECT_EQ(Quad->Driver.Get(), nullptr);
    EXPECT_EQ(Passenger->VehicleStateRep.Vehicle.Get(), nullptr);
    EXPECT_EQ(Quad->SeatComponent->Seats[1].Player.Get(), nullptr);

    // Killed at 50: still there at 52.9, gone from the first tick at 53.
    for (const auto& [Now, bGone] : {std::pair{52.9f, false}, std::pair{53.0f, true}})
    {
        SetTime(Now);
        VS::Tick(*World, Now);
        EXPECT_EQ(Quad->bActorIsBeingDestroyed, bGone) << Now;
    }

    // Off: nothing is taken.
    Start({{"VEHICLE_DAMAGE", "0"}});
    AZorvOrvaneVehicle* Ball = Vehicle(vorel::test::Ball, FVector{});
    VS::Damage(*Ball, nullptr, "a test", 500.0f);
    EXPECT_EQ(Ball->HealthSet, nullptr);
    EXPECT_EQ(VS::MaxHealthFor(*Ball), 150.0f);
}

TEST_F(VehicleDestruction, ADrivenVehicleSmashesTheWeakBuildsOnItsPath)
{
    const struct
    {
        const char* What;
        size_t Class;
        float Speed;
        // The walls, by distance ahead of the vehicle's location now, with
        // their health, and whether each breaks.
        std::vector<std::tuple<float, int32_t, bool>> Walls;
    } Cases[] = {
        {"the ball at 700", Ball, 700.0f, {{120.0f, 80, true}, {160.0f, 90, false}, {600.0f, 10, false}}},
        {"a golf cart at 700", GolfCart, 700.0f, {{120.0f, 80, true}, {160.0f, 90, true}, {600.0f, 10, false}}},
        {"a golf cart at 600", GolfCart, 600.0f, {{120.0f, 80, false}, {160.0f, 90, false}}},
        {"the biplane taxiing at 20", Biplane, 20.0f, {{120.0f, 80, true}}},
        // 166.5 + 160 ahead at 500.
        {"the biplane at 500", Biplane, 500.0f, {{300.0f, 80, true}, {700.0f, 80, false}}},
        {"a hoverboard at 700", Hoverboard, 700.0f, {{120.0f, 80, false}}},
        {"a quad at 700, a build of 101", Quad, 700.0f, {{120.0f, 101, false}, {200.0f, 100, true}}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Start({{"VEHICLE_DESTRUCTION_DEBUG", "0"}});
        Rider = nullptr;
        AZorvOrvaneVehicle* Car = Driven(Case.Class, FVector{0.0f, 0.0f, 50.0f});
        SetTime(10.0f);
        ZorvVehicleDestruction::Tick(*World);
        const float Step = Case.Speed * 0.05f;
        std::vector<std::pair<ABuildingActor*, bool>> Walls;
        for (const auto& [Ahead, Health, bBreaks] : Case.Walls) Walls.emplace_back(Wall(Step + Ahead, Health), bBreaks);
        Car->SetActorLocation(FVector{Step, 0.0f, 50.0f});
        Car->ReplicatedMovement.LinearVelocity = FVector{Case.Speed, 0.0f, 0.0f};
        SetTime(10.05f);
        ZorvVehicleDestruction::Tick(*World);
        for (const auto& [Piece, bBreaks] : Walls) EXPECT_EQ(Piece->Health == 0, bBreaks) << Piece->Location.ToString();
    }
}

TEST_F(VehicleDestruction, AJumpNoVehicleCouldDriveSmashesNothing)
{
    const struct
    {
        const char* What;
        const char* Limit;
        float Jump;
        FVector Reported;
        bool bPathBreaks;
        bool bFarAheadBreaks;
    } Cases[] = {
        // 40000 units in a tick: a teleport or a lie; the next tick starts from there.
        {"a far jump", nullptr, 40000.0f, {700.0f, 0.0f, 0.0f}, false, false},
        {"a far jump, no limit", "0", 40000.0f, {700.0f, 0.0f, 0.0f}, true, false},
        // A sane step with a huge reported speed reaches only as far as the limit allows.
        {"a huge velocity", nullptr, 35.0f, {1.0e7f, 0.0f, 0.0f}, true, false},
        {"a huge velocity, no limit", "0", 35.0f, {1.0e7f, 0.0f, 0.0f}, true, true},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        std::vector<FSettingPair> Settings{{"VEHICLE_DESTRUCTION_DEBUG", "0"}};
        if (Case.Limit != nullptr) Settings.push_back({"VEHICLE_SMASH_SPEED_LIMIT", Case.Limit});
        Start(Settings);
        Rider = nullptr;
        AZorvOrvaneVehicle* Car = Driven(GolfCart, FVector{0.0f, 0.0f, 50.0f});
        SetTime(10.0f);
        ZorvVehicleDestruction::Tick(*World);
        ABuildingActor* OnPath = Wall(Case.Jump / 2.0f, 50);
        ABuildingActor* FarAhead = Wall(Case.Jump + 5000.0f, 50);
        Car->SetActorLocation(FVector{Case.Jump, 0.0f, 50.0f});
        Car->ReplicatedMovement.LinearVelocity = Case.Reported;
        SetTime(10.05f);
        ZorvVehicleDestruction::Tick(*World);
        EXPECT_EQ(OnPath->Health == 0, Case.bPathBreaks);
        EXPECT_EQ(FarAhead->Health == 0, Case.bFarAheadBreaks);
        const auto& Seen = World->GetSubsystem<ZorvVehicleDestruction::FState>().LastSeen;
        ASSERT_EQ(Seen.size(), 1u);
        EXPECT_EQ(Seen.begin()->second.Location, Car->Location) << "the next tick starts from here";
    }
}

TEST_F(VehicleDestruction, TheClassesHaveTheirOwnLimits)
{
    using FConfig = ZorvVehicleDestruction::FConfig;
    const struct
    {
        std::optional<std::string_view> Class;
        FConfig Config;
    } Cases[] = {
        {std::nullopt, {true, 636.0f, 100.0f, 0.0f, 0.05f, 80.0f}},
        {"AntelopeVehicle_C", {true, 636.0f, 100.0f, 0.0f, 0.05f, 80.0f}},
        {"FerretVehicle_C", {true, 15.0f, 100.0f, 400.0f, 0.333f, 80.0f}},
        {"GolfCartVehicleSK_C", {true, 636.0f, 100.0f, 0.0f, 0.1f, 80.0f}},
        {"golfcartvehiclesk_c", {true, 636.0f, 100.0f, 0.0f, 0.05f, 80.0f}},
        {"OctopusVehicle_C", {true, 636.0f, 80.0f, 0.0f, 0.05f, 80.0f}},
        {"JackalVehicle_Orvane_C", {false, 636.0f, 100.0f, 0.0f, 0.05f, 80.0f}},
        {"JackalAnything", {false, 636.0f, 100.0f, 0.0f, 0.05f, 80.0f}},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ZorvVehicleDestruction::ConfigFor(Case.Class), Case.Config) << Case.Class.value_or("none");
}

} // namespace
} // namespace vorel::test

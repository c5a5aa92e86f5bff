// The vehicle actor and its seats: the seat table, seating and emptying
// seats, the sub-objects made on demand, the relevancy distance, the class
// tests and the movement precision.

#include "TestKit/WorldTestKit.h"

#include "Abilities/ZorvHealthSet.h"
#include "Core/ClassArray.h"
#include "Data/VehicleSeatRows.h"
#include "Game/Vehicles/VehicleSpawns.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "Game/Vehicles/ZorvVehicleSkelMeshComponent.h"
#include "World/Pawn.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vorel::test
{
namespace
{

constexpr std::string_view GolfCartPath =
    "/Game/Orvane/DrivableVehicles/Golf_Cart/Golf_Cart_Base/Blueprints/GolfCartVehicleSK.GolfCartVehicleSK_C";

AZorvOrvaneVehicle* SpawnVehicle(UWorld& World, std::string_view ClassPath)
{
    return World.SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClassForPath<AZorvOrvaneVehicle>(ClassPath));
}

TEST(VehicleSeats, TheTableHasItsClassesAndTheTwoToldRows)
{
    std::map<std::string, int> PerClass;
    for (const FVehicleSeatRow& Row : VehicleSeatRows())
    {
        ++PerClass[std::string(Row.ClassName)];
        EXPECT_TRUE(Row.SeatChoiceDisplayText.Namespace.empty());
        EXPECT_EQ(Row.SeatChoiceDisplayText.Key.size(), 32u);
        EXPECT_EQ(Row.SeatChoiceDisplayText.Key.find_first_not_of("0123456789ABCDEF"), std::string_view::npos);
    }
    EXPECT_EQ(VehicleSeatRows().size(), 19u);
    EXPECT_EQ(PerClass, (std::map<std::string, int>{{"AntelopeVehicle_C", 2},
                                                    {"FerretVehicle_C", 5},
                                                    {"GolfCartVehicleSK_C", 4},
                                                    {"JackalVehicle_Orvane_C", 1},
                                                    {"OctopusVehicle_C", 1},
                                                    {"PushCannon_C", 2},
                                                    {"ShoppingCartVehicleSK_C", 2},
                                                    {"TestMechVehicle_C", 2}}));
    for (const auto& [Class, Socket] : std::map<std::string, std::string>{{"AntelopeVehicle_C", "Driver"},
                                                                         {"OctopusVehicle_C", "DriverSeat"},
                                                                         {"TestMechVehicle_C", "DriverSeatTest"}})
        EXPECT_EQ(ZorvVehicleSeats::For(Class).at(0).SeatSocket, Socket) << Class;

    const FVehicleSeat Quad = ZorvVehicleSeats::For("AntelopeVehicle_C").at(0);
    EXPECT_EQ(Quad.SeatChoiceSocket, "DriverChoice");
    EXPECT_EQ(Quad.SeatIndicatorSocket, "DriverIndicator");
    EXPECT_EQ(Quad.SeatChoiceDisplayText.SourceString, "Drive");
    EXPECT_EQ(Quad.SeatCollision, "DriverCollision");
    EXPECT_EQ(std::vector<std::string_view>(Quad.ExitSockets.begin(), Quad.ExitSockets.end()),
              (std::vector<std::string_view>{"DriverExitLeft", "DriverExitRight", "MiddleLExit", "MiddleRExit",
                                             "FrontExit"}));
    EXPECT_EQ(Quad.ShootingCone.YawConstraint, 75.0f);
    EXPECT_EQ(Quad.ShootingCone.PitchConstraint, 90.0f);
    EXPECT_EQ(Quad.SoundOnEnter, "KelvoranGame/Content/Orvane/Sounds/Vehicles/Quad/Quad_Driver_Equip_Cue.0");
    EXPECT_EQ(Quad.SoundOnExit, "KelvoranGame/Content/Orvane/Sounds/Vehicles/Quad/Quad_Driver_UnEquip_Cue.0");
    const FVehicleSeat Barrel = ZorvVehicleSeats::For("PushCannon_C").at(1);
    EXPECT_EQ(Barrel.SoundOnExit,
              "KelvoranGame/Content/Orvane/Sounds/Vehicles/ShipCannon/Cannon_Barrel_PlayerGetOut_Player_Cue.0");
    EXPECT_EQ(Barrel.ExitSockets.size(), 9u);
    EXPECT_EQ(Barrel.ShootingCone.YawConstraint, 10.0f);
    EXPECT_EQ(Barrel.ShootingCone.PitchConstraint, 30.0f);

    // Class names match in any case; a class the table lacks, or none, has no seats.
    EXPECT_EQ(ZorvVehicleSeats::For("golfcartvehiclesk_c").size(), 4u);
    EXPECT_TRUE(ZorvVehicleSeats::For("JackalVehicle_Orvane").empty());
    EXPECT_TRUE(ZorvVehicleSeats::For(std::nullopt).empty());
}

TEST(VehicleSeats, SeatingMovesARiderAndLeavesOthersAlone)
{
    auto World = MakeWorldForTest();
    UZorvVehicleSeatComponent* Seats = AZorvOrvaneVehicle::GetOrCreateSeatComponent(*SpawnVehicle(*World, GolfCartPath));
    ASSERT_NE(Seats, nullptr);
    auto* Rider = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    auto* Other = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    const auto Occupants = [&] {
        std::vector<std::pair<const APawn*, float>> Out;
        for (const FVehicleSeat& Seat : Seats->Seats) Out.emplace_back(Seat.Player.Get(), Seat.PlayerEntryTime);
        return Out;
    };
    using FRows = std::vector<std::pair<const APawn*, float>>;
    const struct
    {
        const char* What;
        APawn* Occupant;
        int32_t Index;
        float Time;
        bool bChanged;
        FRows After;
    } Steps[] = {
        {"into seat 0", Rider, 0, 1.0f, true, {{Rider, 1.0f}, {nullptr, 0.0f}, {nullptr, 0.0f}, {nullptr, 0.0f}}},
        {"again: nothing", Rider, 0, 5.0f, false, {{Rider, 1.0f}, {nullptr, 0.0f}, {nullptr, 0.0f}, {nullptr, 0.0f}}},
        {"moved to seat 2", Rider, 2, 2.0f, true, {{nullptr, 0.0f}, {nullptr, 0.0f}, {Rider, 2.0f}, {nullptr, 0.0f}}},
        {"the other in seat 1", Other, 1, 3.0f, true, {{nullptr, 0.0f}, {Other, 3.0f}, {Rider, 2.0f}, {nullptr, 0.0f}}},
        {"a null occupant", nullptr, 1, 4.0f, false, {{nullptr, 0.0f}, {Other, 3.0f}, {Rider, 2.0f}, {nullptr, 0.0f}}},
        {"beyond the rows", Rider, 9, 4.0f, true, {{nullptr, 0.0f}, {Other, 3.0f}, {nullptr, 0.0f}, {nullptr, 0.0f}}},
        {"-1 when seated nowhere", Rider, -1, 4.0f, false, {{nullptr, 0.0f}, {Other, 3.0f}, {nullptr, 0.0f}, {nullptr, 0.0f}}},
        {"overwrites the other", Rider, 1, 6.0f, true, {{nullptr, 0.0f}, {Rider, 6.0f}, {nullptr, 0.0f}, {nullptr, 0.0f}}},
        {"-1 takes it out", Rider, -1, 7.0f, true, {{nullptr, 0.0f}, {nullptr, 0.0f}, {nullptr, 0.0f}, {nullptr, 0.0f}}},
    };
    for (const auto& Step : Steps)
    {
        EXPECT_EQ(UZorvVehicleSeatComponent::Seat(*Seats, Step.Occupant, Step.Index, Step.Time), Step.bChanged)
            << Step.What;
        EXPECT_EQ(Occupants(), Step.After) << Step.What;
    }
}

TEST(VehicleActor, SubObjectsAreMadeOnDemandAndOnlyWithSeatRows)
{
    auto World = MakeWorldForTest();
    AZorvOrvaneVehicle* Cart = SpawnVehicle(*World, GolfCartPath);
    UZorvVehicleSeatComponent* Seats = AZorvOrvaneVehicle::GetOrCreateSeatComponent(*Cart);
    ASSERT_NE(Seats, nullptr);
    EXPECT_EQ(Seats->Name.ToString(), "VehicleSeatComponent");
    EXPECT_EQ(Seats->Outer, Cart);
    EXPECT_EQ(AZorvOrvaneVehicle::GetOrCreateSeatComponent(*Cart), Seats);
    UZorvVehicleSkelMeshComponent& Mesh = AZorvOrvaneVehicle::GetOrCreateMeshComponent(*Cart);
    EXPECT_EQ(Mesh.Name.ToString(), "SkeletalMeshComponent");
    EXPECT_EQ(&AZorvOrvaneVehicle::GetOrCreateMeshComponent(*Cart), &Mesh);

    // The hoverboard's class without its mode suffix has no rows: nothing is made, on any call.
    AZorvOrvaneVehicle* Board =
        SpawnVehicle(*World, "/Game/Orvane/DrivableVehicles/JackalVehicle.JackalVehicle_Orvane");
    EXPECT_EQ(AZorvOrvaneVehicle::GetOrCreateSeatComponent(*Board), nullptr);
    EXPECT_EQ(AZorvOrvaneVehicle::GetOrCreateSeatComponent(*Board), nullptr);
    EXPECT_EQ(Board->SeatComponent, nullptr);

    // The first maximum is the one kept.
    UZorvHealthSet& Health = AZorvOrvaneVehicle::GetOrCreateHealthSet(*Cart, 400.0f);
    EXPECT_EQ(Health.Name.ToString(), "ZorvHealthSet");
    EXPECT_EQ(&AZorvOrvaneVehicle::GetOrCreateHealthSet(*Cart, 150.0f), &Health);
    EXPECT_EQ(Health.MaxHealth, 400.0f);
    EXPECT_EQ(Health.Health, 400.0f);
}

TEST(VehicleActor, TheCullDistanceSettingCountsOnlyWhenAboveZero)
{
    const struct
    {
        const char* Value;
        float Squared;
    } Cases[] = {{"25000", 6.25e8f}, {"0", 1.6e9f}, {"-1", 1.6e9f}, {"x", 1.6e9f}, {nullptr, 1.6e9f}};
    for (const auto& Case : Cases)
    {
        auto World = Case.Value != nullptr ? MakeWorldForTest({{"VEHICLE_CULL_DISTANCE", Case.Value}})
                                           : MakeWorldForTest();
        AZorvOrvaneVehicle* Cart = SpawnVehicle(*World, GolfCartPath);
        EXPECT_EQ(Cart->EffectiveNetCullDistanceSquared(), Case.Squared) << (Case.Value ? Case.Value : "unset");
    }
}

TEST(VehicleActor, TheBallIsTheExactClassNameAndSendsCoarserMovement)
{
    auto World = MakeWorldForTest();
    const struct
    {
        std::string_view Path;
        bool bBall;
    } Cases[] = {
        {ZorvVehicleSpawns::ClassPaths()[4], true},
        {"/Game/Orvane/DrivableVehicles/Octopus/OctopusVehicle.octopusvehicle_c", false},
        {GolfCartPath, false},
    };
    for (const auto& Case : Cases)
    {
        AZorvOrvaneVehicle* Vehicle = SpawnVehicle(*World, Case.Path);
        EXPECT_EQ(AZorvOrvaneVehicle::IsOctopus(*Vehicle), Case.bBall) << Case.Path;
        // Dormant, relevant to 40000 units, centimetres whatever the class.
        EXPECT_EQ(Vehicle->NetDormancy, 1);
        EXPECT_EQ(Vehicle->NetCullDistanceSquared, 1.6e9f);
        EXPECT_EQ(Vehicle->ReplicatedMovement.LocationScale, 100);
        EXPECT_EQ(Vehicle->ReplicatedMovement.LocationBits, 30);
        AZorvOrvaneVehicle::ApplyClassMovementQuantization(*Vehicle);
        EXPECT_EQ(Vehicle->ReplicatedMovement.VelocityScale, Case.bBall ? 1 : 100);
        EXPECT_EQ(Vehicle->ReplicatedMovement.VelocityBits, Case.bBall ? 24 : 30);
        EXPECT_EQ(Vehicle->ReplicatedMovement.RotationShort, !Case.bBall);
        EXPECT_EQ(Vehicle->ReplicatedMovement.LocationScale, 100);
        EXPECT_EQ(AZorvOrvaneVehicle::VehicleClassPath(*Vehicle), Case.Path);
    }
}

} // namespace
} // namespace vorel::test

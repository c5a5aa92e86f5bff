// Riding the mech: the boarding seat by height, full mechs, repeat
// interactions, the held first boarding, seat changes and their refusals,
// the hand-over's retries, leaving, the ride timer and the kick latch.

#include "MechTestWorld.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Log.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vorel::test
{
namespace
{

using MS = ZorvMechSystem;

class MechSeats : public FMechWorld
{
public:
    // The cases of the table reach the fixture through a reference.
    using FMechWorld::Rides;
    using FMechWorld::SetTime;
    using FMechWorld::TickAt;
    using FMechWorld::TickUntil;

    AZorvMechVehicle* Walker = nullptr;
    APawn* A = nullptr;
    APawn* B = nullptr;
    APawn* C = nullptr;

    void Begin(const std::vector<FSettingPair>& Settings)
    {
        Start(Settings);
        SetTime(1.0f);
        Walker = Mech();
        ASSERT_NE(Walker, nullptr);
        A = Rider(1, Offset(Walker->Location, 200.0f, 0.0f, 0.0f));
        B = Rider(2, Offset(Walker->Location, -200.0f, 0.0f, 0.0f));
        C = Rider(3, Offset(Walker->Location, 0.0f, 200.0f, 0.0f));
    }
    bool Board(APawn& Pawn) { return MS::Board(ControllerOf(Pawn), Pawn, *Walker); }
    // Stands the pawn at Dz above the mech's middle and boards it.
    bool BoardFrom(APawn& Pawn, float Dz)
    {
        Pawn.SetActorLocation(FVector{Pawn.Location.X, Pawn.Location.Y, Walker->Location.Z + Dz});
        return Board(Pawn);
    }
    const MS::FAboard* RideOf(const APawn& Pawn)
    {
        for (auto& [Rider, Ride] : Rides().Aboard)
            if (Rider.Get() == &Pawn) return &Ride;
        return nullptr;
    }
    const APawn* InSeat(int32_t Seat) const
    {
        return Walker->SeatComponent != nullptr ? Walker->SeatComponent->Seats.at(size_t(Seat)).Player.Get() : nullptr;
    }
};

TEST_F(MechSeats, TheElevenRidingCases)
{
    const struct
    {
        const char* What;
        std::vector<FSettingPair> Settings;
        std::function<void(MechSeats&)> Check;
    } Cases[] = {
        {"the seat comes from the height above the mech's middle",
         {},
         [](MechSeats& T) {
             EXPECT_TRUE(T.BoardFrom(*T.A, 10.0f));
             EXPECT_EQ(T.Walker->Gunner.Get(), T.A) << "10 above: gunner";
             EXPECT_TRUE(T.BoardFrom(*T.B, -10.0f));
             EXPECT_EQ(T.Walker->Driver.Get(), T.B) << "10 below: driver";
             EXPECT_EQ(MS::ChooseBoardingSeat(*T.C, *T.Walker), T.C->Location.Z >= T.Walker->Location.Z ? 1 : 0);
             T.C->SetActorLocation(FVector{T.C->Location.X, T.C->Location.Y, T.Walker->Location.Z});
             EXPECT_EQ(MS::ChooseBoardingSeat(*T.C, *T.Walker), 1) << "exactly at the middle: gunner";
             EXPECT_EQ(T.InSeat(0), T.B);
             EXPECT_EQ(T.InSeat(1), T.A);
             EXPECT_EQ(T.A->VehicleStateRep.SeatIndex, 1);
         }},
        {"a full mech refuses; the gunner's hatch with only the driver's seat free seats a driver",
         {},
         [](MechSeats& T) {
             EXPECT_TRUE(T.BoardFrom(*T.A, -10.0f));
             EXPECT_TRUE(MS::BoardNow(ControllerOf(*T.B), *T.B, *T.Walker, 0)) << "driver taken: gunner";
             EXPECT_EQ(T.Walker->Gunner.Get(), T.B);
             EXPECT_FALSE(T.BoardFrom(*T.C, 10.0f));
             EXPECT_EQ(T.RideOf(*T.C), nullptr);
             EXPECT_EQ(T.Walker->Driver.Get(), T.A);
             MS::Exit(*T.A, *T.Walker, "test");
             EXPECT_TRUE(T.BoardFrom(*T.C, 10.0f));
             EXPECT_EQ(T.Walker->Driver.Get(), T.C) << "asked for the gunner's seat, only the driver's free";
         }},
        {"a repeat interaction is logged and seats nobody twice",
         {},
         [](MechSeats& T) {
             EXPECT_TRUE(T.BoardFrom(*T.A, -10.0f));
             FLogCapture Capture;
             EXPECT_TRUE(T.BoardFrom(*T.A, 10.0f));
             EXPECT_TRUE(Capture.Contains("is already in seat 0 of"));
             EXPECT_EQ(T.Walker->Gunner.Get(), nullptr);
             EXPECT_EQ(T.Rides().Aboard.size(), 1u);
         }},
        {"MECH_BOARD_SETTLE 2 holds each controller's first boarding of a mech, once",
         {{"MECH_BOARD_SETTLE", "2"}},
         [](MechSeats& T) {
             FLogCapture Capture;
             EXPECT_TRUE(T.BoardFrom(*T.A, -10.0f));
             EXPECT_TRUE(Capture.Contains("holding " + T.A->Name.ToString() + "'s FIRST boarding of"));
             EXPECT_TRUE(Capture.Contains("for 2.00s"));
             EXPECT_EQ(T.Walker->Driver.Get(), nullptr);
             T.TickAt(2.95f);
             EXPECT_EQ(T.Walker->Driver.Get(), nullptr);
             T.TickAt(3.0f);
             EXPECT_EQ(T.Walker->Driver.Get(), T.A) << "run 2 s later";
             MS::Exit(*T.A, *T.Walker, "test");
             EXPECT_TRUE(T.BoardFrom(*T.A, -10.0f));
             EXPECT_EQ(T.Walker->Driver.Get(), T.A) << "the same controller again: at once";

             EXPECT_TRUE(T.BoardFrom(*T.B, 10.0f));
             EXPECT_EQ(T.Walker->Gunner.Get(), nullptr) << "another controller's first boarding waits too";
             T.TickAt(5.0f);
             EXPECT_EQ(T.Walker->Gunner.Get(), T.B);
         }},
        {"a held boarding whose rider changed controller is dropped silently",
         {{"MECH_BOARD_SETTLE", "2"}},
         [](MechSeats& T) {
             EXPECT_TRUE(T.BoardFrom(*T.A, -10.0f));
             APlayerController& Other = ControllerOf(*T.B);
             T.A->Controller = &Other;
             FLogCapture Capture;
             T.TickAt(3.5f);
             EXPECT_TRUE(T.Rides().PendingBoards.empty());
             EXPECT_EQ(T.Walker->Driver.Get(), nullptr);
             EXPECT_FALSE(Capture.Contains("held boarding"));
         }},
        {"MECH_BOARD_SETTLE 2 on a full mech refuses at once and holds nothing; the next try boards at once",
         {{"MECH_BOARD_SETTLE", "2"}},
         [](MechSeats& T) {
             EXPECT_TRUE(MS::BoardNow(ControllerOf(*T.A), *T.A, *T.Walker, 0));
             EXPECT_TRUE(MS::BoardNow(ControllerOf(*T.B), *T.B, *T.Walker, 1));
             EXPECT_FALSE(T.BoardFrom(*T.C, 10.0f));
             EXPECT_TRUE(T.Rides().PendingBoards.empty());
             MS::Exit(*T.B, *T.Walker, "test");
             EXPECT_TRUE(T.BoardFrom(*T.C, 10.0f));
             EXPECT_EQ(T.Walker->Gunner.Get(), T.C) << "its pair is known now: no hold";
         }},
        {"no hand-over without the client's channels; the ride keeps trying",
         {},
         [](MechSeats& T) {
             EXPECT_TRUE(T.BoardFrom(*T.A, -10.0f));
             const MS::FAboard* Ride = T.RideOf(*T.A);
             ASSERT_NE(Ride, nullptr);
             EXPECT_FLOAT_EQ(Ride->HandOverAt, 1.25f);
             EXPECT_EQ(T.Walker->Controller.Get(), &ControllerOf(*T.A)) << "possessed";
             EXPECT_EQ(T.Walker->RemoteRole, ENetRole::AutonomousProxy);
             EXPECT_EQ(T.Walker->OverrideAbilitySystemComponent->OwnerActor.Get(), &ControllerOf(*T.A));
             T.TickUntil(2.0f);
             EXPECT_FALSE(T.RideOf(*T.A)->HandedOver);
             EXPECT_FALSE(T.RideOf(*T.A)->OwnerRestored);
         }},
        {"a handed-over driver moving to the gunner's seat gets the controls back where it stands",
         {},
         [](MechSeats& T) {
             EXPECT_TRUE(T.BoardFrom(*T.A, -10.0f));
             for (auto& [Rider, Ride] : T.Rides().Aboard) Ride.HandedOver = true;
             const FVector Before = T.A->Location;
             MS::ChangeSeat(ControllerOf(*T.A), *T.A, *T.Walker, 1);
             EXPECT_FALSE(T.RideOf(*T.A)->HandedOver);
             EXPECT_EQ(T.A->Location, Before) << "a seat change puts nobody down";
             EXPECT_EQ(T.Walker->Gunner.Get(), T.A);
             EXPECT_EQ(T.Walker->Driver.Get(), nullptr);
             EXPECT_EQ(T.Walker->Controller.Get(), nullptr) << "possession goes with the driver's seat";
             EXPECT_EQ(T.InSeat(1), T.A);
             ASSERT_NE(ShieldOf(*T.Walker), nullptr) << "a gunner raises the shield";
             T.SetTime(4.0f);
             MS::ChangeSeat(ControllerOf(*T.A), *T.A, *T.Walker, 0);
             EXPECT_FLOAT_EQ(T.RideOf(*T.A)->HandOverAt, 4.25f) << "back in seat 0: the hand-over after the delay";
             EXPECT_EQ(T.Walker->Driver.Get(), T.A);
         }},
        {"seat changes outside 0..1, to the seat held or to a taken seat are refused",
         {},
         [](MechSeats& T) {
             EXPECT_TRUE(T.BoardFrom(*T.A, -10.0f));
             EXPECT_TRUE(T.BoardFrom(*T.B, 10.0f));
             for (const int32_t Seat : {2, 7, -1, -2147483647})
             {
                 FLogCapture Capture;
                 MS::ChangeSeat(ControllerOf(*T.A), *T.A, *T.Walker, Seat);
                 EXPECT_TRUE(Capture.Contains("asked for seat " + std::to_string(Seat) + " of " +
                                              T.Walker->Name.ToString() + ", which has only 0 and 1 - refusing."));
                 EXPECT_EQ(T.Walker->Driver.Get(), T.A) << Seat;
                 EXPECT_EQ(T.Walker->Gunner.Get(), T.B) << Seat;
                 EXPECT_EQ(T.InSeat(0), T.A) << Seat;
                 EXPECT_EQ(T.InSeat(1), T.B) << Seat;
             }
             FLogCapture Capture;
             MS::ChangeSeat(ControllerOf(*T.A), *T.A, *T.Walker, 0);
             EXPECT_TRUE(Capture.Contains("and is already in it - nothing to do"));
             MS::ChangeSeat(ControllerOf(*T.A), *T.A, *T.Walker, 1);
             EXPECT_TRUE(Capture.Contains("seat 1 of " + T.Walker->Name.ToString() + " is taken by " +
                                          T.B->Name.ToString() + ", refusing the change."));
         }},
        {"leaving puts the rider 300 units to the mech's right at its height; the ride timer puts riders out",
         {{"MECH_RIDE_SECONDS", "30"}},
         [](MechSeats& T) {
             T.Walker->Rotation.Yaw = 0.0f;
             const FVector Stand = T.Walker->Location;
             EXPECT_TRUE(T.BoardFrom(*T.A, -10.0f));
             EXPECT_TRUE(T.BoardFrom(*T.B, 10.0f));
             MS::Exit(*T.B, *T.Walker, "ServerAttemptExitVehicle");
             EXPECT_NEAR(T.B->Location.X, Stand.X, 1e-2f);
             EXPECT_NEAR(T.B->Location.Y, Stand.Y + 300.0f, 1e-2f);
             EXPECT_FLOAT_EQ(T.B->Location.Z, Stand.Z);
             EXPECT_EQ(T.Walker->Location, Stand);
             EXPECT_EQ(T.B->VehicleStateRep.Vehicle.Get(), nullptr);
             EXPECT_EQ(T.InSeat(1), nullptr);
             FLogCapture Capture;
             T.TickAt(30.95f);
             EXPECT_EQ(T.Walker->Driver.Get(), T.A);
             T.TickAt(31.0f);
             EXPECT_EQ(T.Walker->Driver.Get(), nullptr);
             EXPECT_TRUE(Capture.Contains("left the M.A.R.D.O. " + T.Walker->Name.ToString() +
                                          " - the 30s safety timer"));
             EXPECT_EQ(T.Walker->Controller.Get(), nullptr);
             EXPECT_EQ(T.Walker->RemoteRole, ENetRole::SimulatedProxy);
             EXPECT_EQ(T.Walker->OverrideAbilitySystemComponent->OwnerActor.Get(), T.Walker);
         }},
        {"a kick while one runs is not extended and clears after MECH_KICK_SECONDS",
         {{"MECH_KICK_SECONDS", "0.5"}},
         [](MechSeats& T) {
             const FGameplayAbilitySpec* Kick = nullptr;
             for (const FGameplayAbilitySpec& Spec : T.Walker->OverrideAbilitySystemComponent->ActivatableAbilities.Items)
                 if (Spec.Ability != nullptr && Spec.Ability->Name.ToString().find("KickStomp") != std::string::npos)
                     Kick = &Spec;
             ASSERT_NE(Kick, nullptr);
             MS::OnAbilityActivated(*T.Walker, *Kick);
             EXPECT_TRUE(T.Walker->bKickRep);
             EXPECT_FLOAT_EQ(T.Walker->KickUntil, 1.5f);
             T.SetTime(1.4f);
             MS::OnAbilityActivated(*T.Walker, *Kick);
             EXPECT_FLOAT_EQ(T.Walker->KickUntil, 1.5f);
             T.TickAt(1.45f);
             EXPECT_TRUE(T.Walker->bKickRep);
             T.TickAt(1.5f);
             EXPECT_FALSE(T.Walker->bKickRep);
         }},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Begin(Case.Settings);
        if (HasFatalFailure()) return;
        Case.Check(*this);
    }
}

} // namespace
} // namespace vorel::test

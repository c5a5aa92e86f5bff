#pragma once

#include "Core/Object.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorel
{

class APawn;

// One seat of a vehicle, a per-vehicle copy of its seat-table row. The texts
// and the exit sockets stay the table's (nobody changes them); the server
// writes only Player and PlayerEntryTime, and clients are sent only Player.
struct FVehicleSeat
{
    struct FDisplayText
    {
        std::string_view Namespace;
        std::string_view Key;
        std::string_view SourceString;
    };
    struct FShootingCone
    {
        float YawConstraint = 0.0f;
        float PitchConstraint = 0.0f;
    };

    std::string_view SeatSocket;
    std::string_view SeatChoiceSocket;
    std::string_view SeatIndicatorSocket;
    FDisplayText SeatChoiceDisplayText;
    std::string_view SeatCollision;
    std::span<const std::string_view> ExitSockets;
    std::string_view SoundOnEnter;
    std::string_view SoundOnExit;
    FVector ActorSpaceCameraOffset;
    FVector VehicleSpaceCameraOffset;
    FVector StandingFiringOffset;
    FVector CrouchingFiringOffset;
    FVector EmoteOffset;
    // The occupant; none while the seat is free.
    TWeakObjectPtr<APawn> Player;
    FShootingCone ShootingCone;
    float SlopeCompensationCameraOffset = 0.0f;
    // When Player sat down; 0 while the seat is free.
    float PlayerEntryTime = 0.0f;
    bool bCanEmote = false;
    bool bForceCrouch = false;
    bool bIsSelectable = false;
    bool bPlayEnterSoundForTransition = false;
    bool bPlayExitSoundForTransition = false;
    bool bUseGroundMotion = false;
    bool bUseVehicleIsOnGround = false;
    bool bConstrainPawnToSeatTransform = false;
    bool bOffsetPlayerRelativeAttachLocation = false;
    bool bUseExitTimer = false;
};

// The seat table: per vehicle Blueprint class (compared ignoring case), the
// seats clients know of, in seat order. Built once per process.
struct ZorvVehicleSeats
{
    // A new copy of the class's rows; none for a class the table lacks (or
    // none at all).
    static std::vector<FVehicleSeat> For(std::optional<std::string_view> ClassName);
};

// A vehicle's seats with who sits where, replicated as a sub-object of the
// vehicle (clients know the array as "PlayerSlots").
class UZorvVehicleSeatComponent : public UObject
{
    VOREL_CLASS(UZorvVehicleSeatComponent)

    bool IsSupportedForNetworking() const override { return true; }

    // Seats Occupant in seat Index at Time and takes it out of every other
    // seat; -1 or an index beyond the rows only takes it out. A seat held by
    // somebody else is overwritten, so callers check the occupant first; a
    // null occupant changes nothing. True when any row changed.
    static bool Seat(UZorvVehicleSeatComponent& Component, APawn* Occupant, int32_t Index, float Time);

    std::vector<FVehicleSeat> Seats;
};

} // namespace vorel

#pragma once

// The seat rows of the vehicle Blueprints, generated content compiled in
// (tools/vehicle-seats/gen_vehicle_seats.py writes VehicleSeatRows.cpp). One
// row per seat, in class order and seat order within a class; the fields are
// in the order the client's seat struct lists them. The server reads none of
// their contents: it counts a class's rows and records who sits in each.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vorel
{

struct FVehicleSeatRow
{
    struct FText
    {
        std::string_view Namespace;
        // 32 hexadecimal digits.
        std::string_view Key;
        std::string_view SourceString;
    };
    using FOffset = std::array<float, 3>;

    std::string_view ClassName;
    std::string_view SeatSocket;
    std::string_view SeatChoiceSocket;
    std::string_view SeatIndicatorSocket;
    FText SeatChoiceDisplayText;
    std::string_view SeatCollision;
    std::span<const std::string_view> ExitSockets;
    std::string_view SoundOnEnter;
    std::string_view SoundOnExit;
    // Actor-space camera, vehicle-space camera, standing firing, crouching
    // firing and emote offsets.
    std::array<FOffset, 5> Offsets;
    float YawConstraint = 0.0f;
    float PitchConstraint = 0.0f;
    float SlopeCompensationCameraOffset = 0.0f;
    // bCanEmote, bForceCrouch, bIsSelectable, bPlayEnterSoundForTransition,
    // bPlayExitSoundForTransition, bUseGroundMotion, bUseVehicleIsOnGround,
    // bConstrainPawnToSeatTransform, bOffsetPlayerRelativeAttachLocation,
    // bUseExitTimer.
    std::array<uint8_t, 10> Flags;
};

std::span<const FVehicleSeatRow> VehicleSeatRows();

} // namespace vorel

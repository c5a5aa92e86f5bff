#include "Game/Vehicles/ZorvVehicleSeatComponent.h"

#include "Core/TransparentStringHash.h"
#include "Data/VehicleSeatRows.h"
#include "World/Pawn.h"

#include <unordered_map>

namespace vorel
{

namespace
{
FVector OffsetOf(const FVehicleSeatRow::FOffset& Offset) { return FVector{Offset[0], Offset[1], Offset[2]}; }

FVehicleSeat SeatOf(const FVehicleSeatRow& Row)
{
    FVehicleSeat Seat;
    Seat.SeatSocket = Row.SeatSocket;
    Seat.SeatChoiceSocket = Row.SeatChoiceSocket;
    Seat.SeatIndicatorSocket = Row.SeatIndicatorSocket;
    Seat.SeatChoiceDisplayText = {Row.SeatChoiceDisplayText.Namespace, Row.SeatChoiceDisplayText.Key,
                                  Row.SeatChoiceDisplayText.SourceString};
    Seat.SeatCollision = Row.SeatCollision;
    Seat.ExitSockets = Row.ExitSockets;
    Seat.SoundOnEnter = Row.SoundOnEnter;
    Seat.SoundOnExit = Row.SoundOnExit;
    Seat.ActorSpaceCameraOffset = OffsetOf(Row.Offsets[0]);
    Seat.VehicleSpaceCameraOffset = OffsetOf(Row.Offsets[1]);
    Seat.StandingFiringOffset = OffsetOf(Row.Offsets[2]);
    Seat.CrouchingFiringOffset = OffsetOf(Row.Offsets[3]);
    Seat.EmoteOffset = OffsetOf(Row.Offsets[4]);
    Seat.ShootingCone = {Row.YawConstraint, Row.PitchConstraint};
    Seat.SlopeCompensationCameraOffset = Row.SlopeCompensationCameraOffset;
    bool* const Flags[] = {&Seat.bCanEmote,
                           &Seat.bForceCrouch,
                           &Seat.bIsSelectable,
                           &Seat.bPlayEnterSoundForTransition,
                           &Seat.bPlayExitSoundForTransition,
                           &Seat.bUseGroundMotion,
                           &Seat.bUseVehicleIsOnGround,
                           &Seat.bConstrainPawnToSeatTransform,
                           &Seat.bOffsetPlayerRelativeAttachLocation,
                           &Seat.bUseExitTimer};
    for (size_t Index = 0; Index < Row.Flags.size(); ++Index) *Flags[Index] = Row.Flags[Index] != 0;
    return Seat;
}

using FSeatsByClass =
    std::unordered_map<std::string_view, std::vector<FVehicleSeat>, FCaseFoldHash, FCaseFoldEqual>;

const FSeatsByClass& SeatsByClass()
{
    static const FSeatsByClass Table = [] {
        FSeatsByClass Built;
        for (const FVehicleSeatRow& Row : VehicleSeatRows()) Built[Row.ClassName].push_back(SeatOf(Row));
        return Built;
    }();
    return Table;
}
} // namespace

std::vector<FVehicleSeat> ZorvVehicleSeats::For(std::optional<std::string_view> ClassName)
{
    if (!ClassName) return {};
    const FSeatsByClass& Table = SeatsByClass();
    const auto Found = Table.find(*ClassName);
    return Found != Table.end() ? Found->second : std::vector<FVehicleSeat>();
}

bool UZorvVehicleSeatComponent::Seat(UZorvVehicleSeatComponent& Component, APawn* Occupant, int32_t Index, float Time)
{
    // A null occupant would otherwise empty every seat but Index: nobody
    // asked for that.
    if (Occupant == nullptr) return false;
    bool bChanged = false;
    for (size_t Row = 0; Row < Component.Seats.size(); ++Row)
    {
        FVehicleSeat& Seat = Component.Seats[Row];
        APawn* const Current = Seat.Player.Get();
        APawn* const Wanted = int64_t(Row) == int64_t(Index) ? Occupant : nullptr;
        if ((Current != Occupant && Wanted != Occupant) || Wanted == Current) continue;
        Seat.Player = Wanted;
        Seat.PlayerEntryTime = Wanted != nullptr ? Time : 0.0f;
        bChanged = true;
    }
    return bChanged;
}

} // namespace vorel

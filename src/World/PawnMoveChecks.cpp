#include "World/PawnMoveChecks.h"

#include "Core/Log.h"
#include "Net/ConnectionDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/WorldSettings.h"

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{

UNetConnection* ConnectionOf(const APawn& Pawn)
{
    const auto* Controller = dynamic_cast<const APlayerController*>(Pawn.Controller.Get());
    return Controller != nullptr ? Controller->NetConnection : nullptr;
}

FPawnMoveBound::FSpeeds Widest(const FPawnMoveBound::FSpeeds& A, const FPawnMoveBound::FSpeeds& B)
{
    return {std::max(A.Horizontal, B.Horizontal), std::max(A.Up, B.Up), std::max(A.Down, B.Down)};
}

} // namespace

bool ZorvMoveChecks::AdmitTimeStamp(APawn& Pawn, float TimeStamp, std::string_view Variant)
{
    UNetConnection* Connection = ConnectionOf(Pawn);
    std::optional<double> Clock;
    if (Connection != nullptr && Connection->Driver != nullptr)
        Clock = Connection->Driver->MonotonicSeconds() - Connection->ConnectTime;
    if (std::isfinite(TimeStamp) && (!Clock || double(TimeStamp) <= *Clock + TimeStampLead)) return true;
    if (Connection != nullptr) ++Connection->RpcStats.TimeStampsRefused;
    Log::FormatFromPeer("ZorvMoveChecks: {} on {} - time stamp {} is not finite or lies beyond the connection's "
                        "clock ({} s), not acknowledged",
                        Variant, Pawn.Name.ToString(), TimeStamp, Clock ? std::round(*Clock * 10.0) / 10.0 : 0.0);
    return false;
}

bool ZorvMoveChecks::AdmitLocation(APawn& Pawn, const FVector& ClientLoc, std::optional<uint8_t> Mode,
                                   std::string_view Variant)
{
    const float Now = Pawn.WorldTimeSeconds();
    const float Slack = Pawn.WorldOptions()[WorldSettings::MoveSpeedSlack];
    const bool bInVehicle = Pawn.VehicleStateRep.Vehicle.IsValid();
    // A move that changes the movement state may still cover what the old
    // one allowed (a sprint off a ledge, a glider closing near the ground).
    const uint8_t MoveMode = Mode.value_or(Pawn.ReplicatedMovementMode);
    const FPawnMoveBound::FSpeeds Speeds = Widest(FPawnMoveBound::SpeedsFor(Pawn.MoveBound.AcceptedMode, bInVehicle),
                                                  FPawnMoveBound::SpeedsFor(MoveMode, bInVehicle));
    if (!(Slack > 0.0f) || Pawn.MoveBound.Admit(Pawn.Location, ClientLoc, Speeds, Slack, Now))
    {
        Pawn.MoveBound.AcceptedMode = MoveMode;
        Pawn.PlaceHistory.Record(ClientLoc, Now);
        return true;
    }

    Log::FormatFromPeer("ZorvMoveChecks: {} on {} to {} is farther than it can move from {} - refused, corrected back",
                        Variant, Pawn.Name.ToString(), ClientLoc.ToString(), Pawn.Location.ToString());
    // Back to the place and the state of the last move believed.
    const uint8_t Accepted = Pawn.MoveBound.AcceptedMode;
    CorrectRefused(Pawn, Pawn.Location, Accepted != 0 ? Accepted : APawn::MoveWalking);
    return false;
}

void ZorvMoveChecks::CorrectRefused(APawn& Pawn, const FVector& Place, uint8_t Mode)
{
    if (UNetConnection* Connection = ConnectionOf(Pawn)) ++Connection->RpcStats.MovesRefused;
    const float Now = Pawn.WorldTimeSeconds();
    // A correction the server has asked for already (a teleport, a launch)
    // puts the client where the server has the pawn, in the state the server
    // chose: a move the client sent before it knew of it is refused, but
    // takes neither its place nor its movement state.
    if (Pawn.bMovementModeCorrectionPending || Now - Pawn.MoveBound.LastRefusalCorrection < CorrectionInterval) return;
    Pawn.MoveBound.LastRefusalCorrection = Now;
    Pawn.RequestMovementModeCorrection(Mode, Place);
}

} // namespace vorel

// The movement correction a pawn's channel sends its client: where the
// server has put the pawn, with which movement mode and launch velocity.

#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Core/NumberText.h"
#include "Replication/RepWriter.h"
#include "World/Pawn.h"

#include <fmt/format.h>

namespace vorel
{

bool UActorChannel::SendMovementCorrection()
{
    APawn* Pawn = Cast<APawn>(Actor.Get());
    if (Pawn == nullptr || !Pawn->bMovementModeCorrectionPending) return false;
    // The correction answers a move; until the client has sent one there is
    // no time stamp to answer with, and the request waits.
    const float TimeStamp = Pawn->LastGoodMoveTime2;
    if (!(TimeStamp > 0.0f))
    {
        if (NetDebugLog::VerboseEnabled())
            Log::Format("UActorChannel.SendMovementCorrection: {} has sent no move this server can name yet - "
                        "holding the correction until it does.",
                        Pawn->Name.ToString());
        return false;
    }
    const uint8_t Mode = Pawn->CorrectionMovementMode;
    std::optional<FVector> Location = Pawn->CorrectionLocation;
    const std::optional<FVector> Velocity = Pawn->CorrectionVelocity;
    Pawn->bMovementModeCorrectionPending = false;
    Pawn->CorrectionMovementMode = 0;
    Pawn->CorrectionLocation.reset();
    Pawn->CorrectionVelocity.reset();
    if (!Location && Velocity && Pawn->HasFreshUnbasedLocation()) Location = Pawn->Location;
    if (!Location)
    {
        // Placing a pawn without a location of its own needs the camera and
        // the ground under it, which server movement brings.
        Log::OncePerCallSite("UActorChannel.SendMovementCorrection: a movement-mode correction without a location "
                             "of its own cannot be placed by this server yet - not sending (a guess would teleport "
                             "the pawn into the map).");
        return false;
    }
    const FVector Launch = Velocity.value_or(FVector{});
    const bool bSent = SendRpc(
        "ClientAdjustPosition",
        [&](FRepWriter& W) {
            W.Bits.WriteBit(true);
            WriteFloat(W.Bits, TimeStamp);
            W.Bits.WriteBit(true);
            Location->NetSerializeWrite(W.Bits);
            W.Bits.WriteBit(true);
            Launch.NetSerializeWrite(W.Bits);
            // No base, no base bone, no has-base flag, no base-relative position.
            W.Bits.WriteBit(false);
            W.Bits.WriteBit(false);
            W.Bits.WriteBit(false);
            W.Bits.WriteBit(false);
            W.Bits.WriteBit(true);
            W.Bits.WriteIntWrapped(Mode, 256);
        },
        true);
    Pawn->LastGoodMoveTime = 0.0f;
    Pawn->SetActorLocation(*Location);
    if (!Log::IsSilenced())
    {
        const std::string ModeText = Mode < APawn::MoveCustomBase ? std::string("not custom")
                                                                  : fmt::format("custom {}", Mode - APawn::MoveCustomBase);
        const std::string LaunchText =
            Velocity ? fmt::format(", LAUNCHED at ({}, {}, {}).", FormatFixed(Launch.X, 0), FormatFixed(Launch.Y, 0),
                                   FormatFixed(Launch.Z, 0))
                     : std::string(".");
        Log::Format("UActorChannel.SendMovementCorrection: ChIndex={} {} -> packed movement mode {} ({}) at {}, "
                    "TimeStamp={}{} If the client ignores this, its log says why (LogNetPlayerMovement).",
                    ChIndex, Pawn->Name.ToString(), Mode, ModeText, Location->ToString(), TimeStamp, LaunchText);
    }
    return bSent;
}

} // namespace vorel

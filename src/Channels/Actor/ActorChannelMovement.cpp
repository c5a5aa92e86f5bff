// The movement replies a pawn's channel sends its client: the correction
// (where the server has put the pawn, with which movement mode and launch
// velocity), its placement on baked ground, and the good-move acknowledgement.

#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Core/NumberText.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/TerrainWalls.h"
#include "Physics/WorldCollision.h"
#include "World/PlayerController.h"
#include "World/World.h"
#include "Replication/RepWriter.h"
#include "World/Pawn.h"

#include <fmt/format.h>

#include <chrono>

namespace vorel
{

namespace
{
// An acknowledgement answers at most this much world time of moves.
constexpr float GoodMoveAckInterval = 0.1f;
// The ground window around the camera's height, the height-grid footprint
// and the clearance of a pawn's centre above the ground.
constexpr float CorrectionGroundBelow = 4000.0f;
constexpr float CorrectionGroundAbove = 50.0f;
constexpr float CorrectionFootprintHalfSize = 48.0f;
constexpr float CorrectionFootprintMargin = 128.0f;
constexpr float CorrectionPawnAboveGround = 96.0f;

float GoodMoveProcessSeconds()
{
    const auto Since = std::chrono::steady_clock::now().time_since_epoch();
    return float(std::chrono::duration_cast<std::chrono::milliseconds>(Since).count()) / 1000.0f;
}
} // namespace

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
    if (!Location)
    {
        if (Velocity && Pawn->HasFreshUnbasedLocation())
            Location = Pawn->Location;
        else
            Location = ResolveCorrectionLocation(*Pawn);
    }
    // The resolver has said why there is no place: no guess is ever sent.
    if (!Location) return false;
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
    // Every launch the server applies (pads, traps, blasts, the cannon, a
    // lift) reaches the client here: its moves may follow the launch.
    if (Velocity) Pawn->RaiseMoveBound(*Velocity, FPawnMoveBound::LaunchSeconds(*Velocity));
    // A correction may answer a client's refused move: within its budget.
    if (Log::WantsAnswerLine())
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

std::optional<float> UActorChannel::GroundUnder(const FVector& Point, float RefZ)
{
    const float Low = RefZ - CorrectionGroundBelow;
    const float High = RefZ + CorrectionGroundAbove;
    std::optional<float> Best;
    const auto Consider = [&](float Z) {
        if (Z >= Low && Z <= High && (!Best || Z > *Best)) Best = Z;
    };
    if (const std::optional<float> Surface =
            TerrainHeightMap::GetSurfaceUnder(Point.X, Point.Y, CorrectionFootprintHalfSize, RefZ, CorrectionFootprintMargin))
        Consider(*Surface);
    const FVector From{Point.X, Point.Y, High};
    const FVector To{Point.X, Point.Y, Low};
    if (const WorldCollision::FTraceHit Hit = WorldCollision::Sweep(From, To); Hit.bHit) Consider(Hit.Location.Z);
    if (const TerrainWalls::FSweep Wall = TerrainWalls::Sweep(From, To, 0.0f); Wall.bHit) Consider(Wall.LastFree.Z);
    return Best;
}

std::optional<FVector> UActorChannel::ResolveCorrectionLocation(APawn& Pawn)
{
    const auto* Controller = ExactClass::IsExactly<APlayerController>(Pawn.Controller.Get())
                                 ? static_cast<const APlayerController*>(Pawn.Controller.Get())
                                 : nullptr;
    if (Controller == nullptr || !Controller->CameraLocation)
    {
        Log::Format("UActorChannel.SendMovementCorrection: {} needs a movement-mode correction but this client has "
                    "never sent ServerUpdateCamera, so there is no world position to put it at - not sending (a guess "
                    "would teleport it into the map).",
                    Pawn.Name.ToString());
        return std::nullopt;
    }
    const FVector Camera = *Controller->CameraLocation;
    const float Age = Pawn.WorldTimeSeconds() - Controller->CameraUpdateTime;
    FVector Point = Camera;
    std::string Placement = "no boom measured yet, so this is the camera position itself";
    if (Pawn.bCameraBoomSeen && Controller->CameraRotation)
    {
        const FVector Forward = Controller->CameraRotation->GetForwardVector();
        Point = FVector{Camera.X + Forward.X * Pawn.CameraBoomLength, Camera.Y + Forward.Y * Pawn.CameraBoomLength,
                        Camera.Z + Forward.Z * Pawn.CameraBoomLength};
        Placement = fmt::format("walked {}uu along the camera's forward vector to reach the player",
                                FormatFixed(Pawn.CameraBoomLength, 0));
    }
    const std::string CameraText =
        fmt::format("({}, {}, {})", FormatFixed(Camera.X, 0), FormatFixed(Camera.Y, 0), FormatFixed(Camera.Z, 0));
    if (const std::optional<float> Ground = GroundUnder(Point, Camera.Z))
    {
        Log::Format("UActorChannel.SendMovementCorrection: camera at {} [{}s old], {}; baked ground {}.", CameraText,
                    FormatFixed(Age, 1), Placement, FormatFixed(*Ground, 0));
        return FVector{Point.X, Point.Y, *Ground + CorrectionPawnAboveGround};
    }
    Log::Format("UActorChannel.SendMovementCorrection: camera at {} [{}s old], {} - no baked ground there, so placing "
                "at ({}, {}, {}) as-is. (Warmup island and anywhere else outside the terrain bake - see "
                "map-collision-bake.)",
                CameraText, Age, Placement, FormatFixed(Point.X, 0), FormatFixed(Point.Y, 0), FormatFixed(Point.Z, 0));
    return Point;
}

bool UActorChannel::SendClientAckGoodMove()
{
    APawn* Pawn = Cast<APawn>(Actor.Get());
    if (Pawn == nullptr || !(Pawn->LastGoodMoveTime > 0.0f) || Pawn->bMovementModeCorrectionPending) return false;
    const UWorld* World = Pawn->GetWorld();
    const float Now = World != nullptr ? World->TimeSeconds : GoodMoveProcessSeconds();
    // Moves within the interval go out with the next acknowledgement: the
    // pending time stamp keeps rising meanwhile.
    if (!(Now - Pawn->SmoothedMoveTime > GoodMoveAckInterval)) return false;
    Pawn->SmoothedMoveTime = Now;
    const float TimeStamp = Pawn->LastGoodMoveTime;
    Pawn->LastGoodMoveTime = 0.0f;
    if (!bFirstMoveAcknowledged)
    {
        bFirstMoveAcknowledged = true;
        Log::Format("UActorChannel.SendClientAckGoodMove: ChIndex={} acknowledging the client's first move "
                    "(TimeStamp={}). Client saved moves should stop piling up now - watch for 'Hit limit of 96 saved "
                    "moves' to disappear.",
                    ChIndex, TimeStamp);
    }
    return SendRpc(
        "ClientAckGoodMove",
        [&](FRepWriter& W) {
            W.Bits.WriteBit(true);
            WriteFloat(W.Bits, TimeStamp);
        },
        false);
}

} // namespace vorel

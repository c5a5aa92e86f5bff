// Checkpoint pads: a player who touches one during a game comes back there
// after an elimination, for as long as the game runs.

#include "Game/Creative/CreativeDevices.h"

#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "Core/MathUtil.h"
#include "Core/PeerLog.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

namespace vorel
{

namespace
{

// The first player team's TeamIndex; the pad's option counts teams from 0.
constexpr int32_t CheckpointFirstTeamIndex = 3;

} // namespace

void ZorvCreativeDevices::TickCheckpoint(UWorld& World, AActor& Pad, const std::vector<APawn*>& Touching)
{
    if (Touching.empty()) return;
    FState& State = World.GetSubsystem<FState>();
    if (!State.bActiveCached) return;
    if (!ZorvCreativeMinigame::Playing(World, Pad.bHasLocation ? std::optional<FVector>(Pad.Location) : std::nullopt))
        return;
    // -1: any team.
    const int32_t Team = SaturatingToInt32(NumberOption(World, Pad, "TargetTeamIndex", -1.0f));
    for (APawn* Pawn : Touching)
    {
        // Players only: AI controllers and anything else are no one's checkpoint.
        AController* Controller = Pawn->Controller.Get();
        const APlayerState* PlayerState = Pawn->PlayerState.Get();
        if (!ExactClass::IsExactly<APlayerController>(Controller) || PlayerState == nullptr) continue;
        if (Team >= 0 && int32_t(PlayerState->TeamIndex) - CheckpointFirstTeamIndex != Team) continue;
        TWeakObjectPtr<AActor>& Reached = State.Checkpoints[TWeakObjectPtr<APlayerController>(static_cast<APlayerController*>(Controller))];
        if (Reached.Get() == &Pad) continue;
        Reached = &Pad;
        // A player standing on two pads they built to overlap changes pad
        // every tick: the line counts against that player's log budget.
        const UNetConnection* Connection = static_cast<APlayerController*>(Controller)->NetConnection;
        const FPeerLog::FSourceScope LogSource(Connection != nullptr ? std::hash<FIpEndpoint>{}(Connection->RemoteAddr) : 0);
        if (Log::WantsAnswerLine())
            Log::Format("ZorvCreativeDevices: {} reached checkpoint {}.", Pawn->Name.ToString(), Pad.Name.ToString());
    }
}

std::optional<FVector> ZorvCreativeDevices::CheckpointOf(UWorld& World, APlayerController& Controller)
{
    FState& State = World.GetSubsystem<FState>();
    const auto Found = State.Checkpoints.find(TWeakObjectPtr<APlayerController>(&Controller));
    if (Found == State.Checkpoints.end()) return std::nullopt;
    // A pad whose memory is gone was destroyed.
    const AActor* Pad = Found->second.Get();
    const auto* Piece = dynamic_cast<const ABuildingActor*>(Pad);
    if (Pad != nullptr && !Pad->bActorIsBeingDestroyed && (Piece == nullptr || !Piece->bDestroyed) &&
        Pad->bHasLocation && ZorvCreativeMinigame::InGame(World, Pad->Location))
    {
        // Always 130 above the pad, however it is tilted.
        const FVector Right = ZorvTrapSystem::AxisOf(*Pad, 1);
        return FVector{Pad->Location.X + 256.0f * Right.X, Pad->Location.Y + 256.0f * Right.Y, Pad->Location.Z + 130.0f};
    }
    State.Checkpoints.erase(Found);
    return std::nullopt;
}

} // namespace vorel

#pragma once

#include "Core/WeakObjectPtr.h"
#include "Game/Creative/CreativeTransform.h"
#include "Rpc/RpcParamRecords.h"
#include "World/WorldSubsystem.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class APlayerController;
class AZorvCreativeMoveTool;
class FBitWriter;
class UActorChannel;
class UObject;
class UWorld;

// The creative phone: with it a player editing their own island picks up
// pieces already placed on it and carries them, copies pieces and carries
// the copies, stamps further copies, puts them down, or cancels and lets them
// fall back where they were; and moves, copies or deletes single pieces. The
// client aims and previews; the server keeps each phone's one interaction,
// moves the real actors to the frames the client reports, takes held pieces
// out of structural support and puts them back when placed, and tells the
// owner and every other client what happened.
//
// Every frame a client sends is checked before it moves anything: a piece
// held by the phone only ever lands where its holder may edit.
//
// Everything runs on the world's tick thread, inside the RPC dispatch and the
// creative tick; nothing is locked.
class ZorvCreativePhone
{
public:
    static constexpr size_t MaxHeld = 100;
    static constexpr float CopyStartDelay = 0.3f;

    struct FState : FWorldSubsystem
    {
        // Phones whose delayed start message is not yet sent.
        std::vector<TWeakObjectPtr<AZorvCreativeMoveTool>> PendingStarts;
    };

    // The phone's owner must be a pawn controlled by exactly an
    // APlayerController in island editing.
    static bool Authorize(AZorvCreativeMoveTool& Phone, std::string_view Rpc, APlayerController*& OutController,
                          UWorld*& OutWorld);
    static void StartInteracting(AZorvCreativeMoveTool& Phone, const std::vector<FRpcObjectOrPath>* Actors,
                                 const FTransformParam* DragStart, bool bCopy);
    static void MoveSelectionSet(AZorvCreativeMoveTool& Phone, const FTransformParam* Transform,
                                 bool bUpdateOwningClient);
    static void PlaceAndClear(AZorvCreativeMoveTool& Phone, const FTransformParam* Transform);
    static void ClearMovementMode(AZorvCreativeMoveTool& Phone, bool bExited);
    static void Apply(AZorvCreativeMoveTool& Phone, const FCreativeTransform& Frame);
    static void End(UWorld& World, AZorvCreativeMoveTool& Phone, bool bPutBack, bool bNotify, std::string_view Reason);
    static void DropToGround(UWorld& World, const AZorvCreativeMoveTool& Phone, ABuildingActor& Actor);
    static ABuildingActor* Clone(UWorld& World, ABuildingActor& Source, const FCreativeTransform& At);
    static void CopySettings(UWorld& World, const ABuildingActor& Source, ABuildingActor& Target);
    static void SendStart(UWorld& World, AZorvCreativeMoveTool& Phone);
    static std::pair<FVector, FVector> SelectionBounds(const AZorvCreativeMoveTool& Phone,
                                                       const FCreativeTransform& Frame);
    static void WriteTransform(FBitWriter& Writer, const FCreativeTransform& Transform);
    static bool IsFinite(const FCreativeTransform& Transform);
    // A rotation of (almost) zero length turns nothing into anything; a frame
    // with one is refused like a frame that is not finite.
    static bool IsUsable(const FCreativeTransform& Transform);
    static std::string Describe(const FRpcObjectOrPath& Object);
    static std::string Describe(const UObject* Object);
    static void Tick(UWorld& World);

    // Single moves, stamps and deletes.
    static void SpawnActorWithTransform(AZorvCreativeMoveTool& Phone, FRpcObjectOrPathRef Actor,
                                        const FTransformParam* Transform, bool bForPreviewing);
    static void SpawnSelectedActors(AZorvCreativeMoveTool& Phone, bool bForPreviewing);
    static void DestroyActor(AZorvCreativeMoveTool& Phone, FRpcObjectOrPathRef Actor);

    // The client messages, each on one actor channel of the phone.
    static bool SendStartMessage(UActorChannel& Channel, AZorvCreativeMoveTool& Phone, const FCreativeTransform& Frame,
                                 const std::pair<FVector, FVector>& Bounds, const FVector& Drag);
    static bool SendStopInteracting(UActorChannel& Channel);
    static bool SendForceMove(UActorChannel& Channel, ABuildingActor& Actor, const FCreativeTransform& Transform);
    static bool SendSetCollision(UActorChannel& Channel, ABuildingActor& Actor);
};

} // namespace vorel

#pragma once

// stand-in: subsystem 15 (creative islands)

#include "Rpc/RpcParamRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class AZorvCreativeMoveTool;
class UWorld;

// The creative phone: picking up, moving, copying, placing and deleting a
// player's own pieces on their island. The islands come with the creative
// subsystem; until then the caller has no island and every request is
// logged and ignored.
struct ZorvCreativePhone
{
    static void StartInteracting(AZorvCreativeMoveTool& Tool, const std::vector<FRpcObjectOrPath>* Actors,
                                 const FTransformParam* DragStart, bool bCopy);
    static void MoveSelectionSet(AZorvCreativeMoveTool& Tool, const FTransformParam* Transform,
                                 bool bUpdateOwningClient);
    static void PlaceAndClear(AZorvCreativeMoveTool& Tool, const FTransformParam* Transform);
    static void ClearMovementMode(AZorvCreativeMoveTool& Tool, bool bExited);
    static void DestroyActor(AZorvCreativeMoveTool& Tool, FRpcObjectOrPathRef Actor);
    static void SpawnActorWithTransform(AZorvCreativeMoveTool& Tool, FRpcObjectOrPathRef Actor,
                                        const FTransformParam* Transform, bool bForPreviewing);
    static void SpawnSelectedActors(AZorvCreativeMoveTool& Tool, bool bForPreviewing);
    // Ends the interaction under way on the phone (putting the selection
    // back, telling the client when asked); no interaction is ever under way
    // until the phone's moves land, so nothing happens.
    static void End(UWorld&, AZorvCreativeMoveTool&, bool, bool, std::string_view) {}
    static void Tick(UWorld&) {}

private:
    static void Ignore(const AZorvCreativeMoveTool& Tool, std::string_view What);
};

} // namespace vorel

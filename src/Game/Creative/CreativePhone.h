#pragma once

// stand-in: subsystem 15 (creative islands)

#include "Rpc/RpcParamRecords.h"

#include <string_view>
#include <vector>

namespace vorel
{

class AZorvCreativeMoveTool;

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

private:
    static void Ignore(const AZorvCreativeMoveTool& Tool, std::string_view What);
};

} // namespace vorel

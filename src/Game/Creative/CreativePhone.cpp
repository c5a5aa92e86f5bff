// stand-in: subsystem 15 (creative islands)

#include "Game/Creative/CreativePhone.h"

#include "Core/Log.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"

namespace vorel
{

void ZorvCreativePhone::Ignore(const AZorvCreativeMoveTool& Tool, std::string_view What)
{
    Log::FormatFromPeer("ZorvCreativePhone: {} on {} - the caller has no island here, ignoring", What,
                        Tool.Name.ToString());
}

void ZorvCreativePhone::StartInteracting(AZorvCreativeMoveTool& Tool, const std::vector<FRpcObjectOrPath>*,
                                         const FTransformParam*, bool bCopy)
{
    Ignore(Tool, bCopy ? "a copy start" : "a pick-up start");
}

void ZorvCreativePhone::MoveSelectionSet(AZorvCreativeMoveTool& Tool, const FTransformParam*, bool)
{
    Ignore(Tool, "a selection move");
}

void ZorvCreativePhone::PlaceAndClear(AZorvCreativeMoveTool& Tool, const FTransformParam*) { Ignore(Tool, "a placement"); }

void ZorvCreativePhone::ClearMovementMode(AZorvCreativeMoveTool& Tool, bool) { Ignore(Tool, "an end of interaction"); }

void ZorvCreativePhone::DestroyActor(AZorvCreativeMoveTool& Tool, FRpcObjectOrPathRef) { Ignore(Tool, "a deletion"); }

void ZorvCreativePhone::SpawnActorWithTransform(AZorvCreativeMoveTool& Tool, FRpcObjectOrPathRef,
                                                const FTransformParam*, bool)
{
    Ignore(Tool, "a move or copy to a transform");
}

void ZorvCreativePhone::SpawnSelectedActors(AZorvCreativeMoveTool& Tool, bool) { Ignore(Tool, "a stamp of the selection"); }

} // namespace vorel

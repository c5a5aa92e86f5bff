// minimal: subsystem 17 (special items and powers) - map rifts

#include "Game/Gadgets/GadgetTicks.h"

#include "Core/Log.h"
#include "World/Pawn.h"

namespace vorel
{

// The rift portal actor and its opening come with the rifts themselves; the
// callers ignore what this does, so placing nothing keeps them correct.
void ZorvRiftSystem::SpawnMapRift(UWorld&, const FVector&, FSubtractiveRandom*) {}

bool ZorvRiftSystem::StartSkydive(UWorld&, APawn& Pawn)
{
    Log::FormatFromPeer("ZorvRiftSystem: {} has no rift-skydive ability - it falls instead", Pawn.Name.ToString());
    return false;
}

} // namespace vorel

// minimal: subsystem 17 (special items and powers) - map rifts

#include "Game/Gadgets/GadgetTicks.h"

namespace vorel
{

// The rift portal actor and its opening come with the rifts themselves; the
// callers ignore what this does, so placing nothing keeps them correct.
void ZorvRiftSystem::SpawnMapRift(UWorld&, const FVector&, FSubtractiveRandom*) {}

} // namespace vorel

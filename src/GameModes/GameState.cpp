#include "GameModes/GameState.h"

#include "World/World.h"

namespace vorel
{

AGameState::AGameState() { bAlwaysRelevant = true; }

void AGameState::UpdateServerTimeSeconds()
{
    if (const UWorld* World = GetWorld()) ReplicatedWorldTimeSeconds = World->TimeSeconds;
}

} // namespace vorel

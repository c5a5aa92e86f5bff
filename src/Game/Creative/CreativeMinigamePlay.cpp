// minimal: subsystem 16 (creative plots and their games), until its own work lands.

#include "Game/Creative/CreativeMinigame.h"
#include "World/World.h"

namespace vorel
{

bool ZorvCreativeMinigame::InGame(UWorld& World, const FVector&) { return World.GetSubsystem<FPlayState>().bInGame; }

} // namespace vorel

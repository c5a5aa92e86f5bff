// stand-in: subsystem 16 (creative devices and minigames)

#include "Game/Creative/CreativeMinigame.h"

#include "Core/Log.h"
#include "World/PlayerController.h"

namespace vorel
{

void ZorvCreativeMinigame::Start(APlayerController& Controller)
{
    Log::FormatFromPeer("ZorvCreativeMinigame.Start: {} owns no island - ignored", Controller.Name.ToString());
}

void ZorvCreativeMinigame::Restart(APlayerController& Controller)
{
    Log::FormatFromPeer("ZorvCreativeMinigame.Restart: {} owns no island - ignored", Controller.Name.ToString());
}

} // namespace vorel

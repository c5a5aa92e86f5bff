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

void ZorvCreativeMinigame::End(APlayerController& Controller, bool bAbandon)
{
    Log::FormatFromPeer("ZorvCreativeMinigame.End: {} owns no island - {} ignored", Controller.Name.ToString(),
                        bAbandon ? "abandon" : "end");
}

} // namespace vorel

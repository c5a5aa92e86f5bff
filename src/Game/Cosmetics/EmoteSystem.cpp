// stand-in: subsystem 19 (cosmetics and emotes)

#include "Game/Cosmetics/EmoteTicks.h"

#include "Core/Log.h"
#include "Core/PeerText.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "World/PlayerController.h"

namespace vorel
{

void ZorvEmoteSystem::PlayEmoteItem(APlayerController& Controller, std::string_view EmotePath)
{
    Log::FormatFromPeer("ZorvEmoteSystem: {} plays {} - the emote table comes with the cosmetics",
                        Controller.Name.ToString(), PeerText(EmotePath));
}

void ZorvEmoteSystem::PlayMechEmote(APlayerController& Controller, AZorvMechVehicle& Mech, std::string_view EmotePath)
{
    Log::FormatFromPeer("ZorvEmoteSystem: {} plays {} on the M.A.R.D.O. {} - the emote table comes with the cosmetics",
                        Controller.Name.ToString(), PeerText(EmotePath), Mech.Name.ToString());
}

} // namespace vorel

// stand-in: subsystem 15 (creative islands)

#include "Game/Creative/CreativeItems.h"

#include "Core/Log.h"
#include "Core/PeerText.h"
#include "World/PlayerController.h"

namespace vorel
{

void ZorvCreativeItems::Give(APlayerController& Controller, const std::optional<std::string>& ItemPath, int32_t Count)
{
    Log::FormatFromPeer("ZorvCreativeItems.Give: {} asked for {} x {} - not on an island of their own, ignored",
                        Controller.Name.ToString(), Count, ItemPath ? PeerText(*ItemPath) : std::string("null"));
}

} // namespace vorel

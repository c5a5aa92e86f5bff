// stand-in: subsystem 15 (creative islands)

#include "Game/Creative/CreativeIslands.h"

#include "Core/Log.h"
#include "Core/PeerText.h"
#include "World/PlayerController.h"

namespace vorel
{

namespace
{
std::string IslandText(const std::optional<std::string>& Text) { return Text ? PeerText(*Text) : std::string("null"); }

void IgnoreIslandRequest(const APlayerController& Controller, std::string_view What, std::string_view Details)
{
    Log::FormatFromPeer("ZorvCreativeIslands.{}: {} has no island list on this server ({}) - ignored", What,
                        Controller.Name.ToString(), Details);
}
} // namespace

void ZorvCreativeIslands::MakeNew(APlayerController& Controller, FRpcObjectOrPathRef PlotType,
                                  const std::optional<std::string>& Title)
{
    IgnoreIslandRequest(Controller, "MakeNew",
                        "type " + PeerText(PlotType.ToString()) + ", title " + IslandText(Title));
}

void ZorvCreativeIslands::Destroy(APlayerController& Controller, const std::optional<std::string>& IslandId)
{
    IgnoreIslandRequest(Controller, "Destroy", "island " + IslandText(IslandId));
}

void ZorvCreativeIslands::Restore(APlayerController& Controller, const std::optional<std::string>& IslandId)
{
    IgnoreIslandRequest(Controller, "Restore", "island " + IslandText(IslandId));
}

void ZorvCreativeIslands::Duplicate(APlayerController& Controller, const std::optional<std::string>& IslandId,
                                    const std::optional<std::string>& Title)
{
    IgnoreIslandRequest(Controller, "Duplicate", "island " + IslandText(IslandId) + ", title " + IslandText(Title));
}

void ZorvCreativeIslands::Rename(APlayerController& Controller, const std::optional<std::string>& IslandId,
                                 const std::optional<std::string>& Title)
{
    IgnoreIslandRequest(Controller, "Rename", "island " + IslandText(IslandId) + ", title " + IslandText(Title));
}

void ZorvCreativeIslands::LoadForPortal(APlayerController& Controller, FRpcObjectOrPathRef Portal,
                                        const std::optional<std::string>& IslandId)
{
    IgnoreIslandRequest(Controller, "LoadForPortal",
                        "portal " + PeerText(Portal.ToString()) + ", island " + IslandText(IslandId));
}

} // namespace vorel

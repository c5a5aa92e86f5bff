// stand-in: subsystem 15 (creative islands)

#include "Game/Creative/CreativeIslands.h"

#include "Core/Log.h"
#include "Core/PeerText.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <chrono>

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

ZorvCreativeIslands::FAccount& ZorvCreativeIslands::Of(UWorld& World, std::string_view AccountId)
{
    auto& Accounts = World.GetSubsystem<FState>().Accounts;
    auto [Found, bMade] = Accounts.try_emplace(std::string(AccountId));
    FAccount& Account = Found->second;
    if (bMade)
    {
        const ZorvCreativeIslandTemplates::FTemplate& Template = ZorvCreativeIslandTemplates::Default();
        std::string Title = Template.Title;
        if (const size_t At = Title.find("{islandIndex}"); At != std::string::npos) Title.replace(At, 13, "1");
        Account.Id = std::string(AccountId);
        Account.Islands.push_back({Account.Id + "-island-1", Template.Name, Title, 0});
        Account.CurrentId = Account.Islands.front().Id;
    }
    return Account;
}

ZorvCreativeIslands::FIsland& ZorvCreativeIslands::Current(FAccount& Account)
{
    for (FIsland& Island : Account.Islands)
        if (Island.Id == Account.CurrentId) return Island;
    return Account.Islands.front();
}

void ZorvCreativeIslands::Sync(UWorld& World, APlayerController& Controller)
{
    const std::optional<std::string> Id = ZorvCreative::IdTextOf(Controller.PlayerState.Get());
    if (!Id) return;
    Controller.CreativeIslands.clear();
    for (const FIsland& Island : Of(World, *Id).Islands)
        Controller.CreativeIslands.push_back({Island.Id, Island.Title, "", 0, Island.LastLoaded, 0, false});
    Controller.FlushNetDormancy();
}

int64_t ZorvCreativeIslands::NowTicks()
{
    // 0001-01-01 to 1970-01-01 in ticks of 100 ns.
    constexpr int64_t UnixEpochTicks = 621355968000000000;
    const auto Since = std::chrono::system_clock::now().time_since_epoch();
    return UnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(Since).count() / 100;
}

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

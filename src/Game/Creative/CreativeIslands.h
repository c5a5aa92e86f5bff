#pragma once

// stand-in: subsystem 15 (creative islands)

#include "Rpc/RpcParamRecords.h"

#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class APlayerController;
class UWorld;

// A player's list of islands: make, destroy, restore, duplicate, rename and
// load one through a portal. Each answers the client itself. The island list
// and its save files come with the creative islands; until then every
// request is logged and ignored, as from a player who owns none.
struct ZorvCreativeIslands
{
    // One island of an account: its id, template name, title and when it was
    // last loaded (ticks of 100 ns since 0001-01-01, UTC).
    struct FIsland
    {
        std::string Id;
        std::string Template;
        std::string Title;
        int64_t LastLoaded = 0;
    };
    // An account's islands. Persisted: the list has a file of its own.
    struct FAccount
    {
        std::string Id;
        std::string CurrentId;
        bool Persisted = false;
        std::vector<FIsland> Islands;
    };
    // minimal until the account lists land: one default island per account,
    // in memory for the world's life, never persisted.
    static FAccount& Of(UWorld& World, std::string_view AccountId);
    // The island named by CurrentId, else the first.
    static FIsland& Current(FAccount& Account);
    static void Write(UWorld&, FAccount&) {}
    // The controller's replicated island list from its account.
    static void Sync(UWorld& World, APlayerController& Controller);
    static void TickTest(UWorld&) {}
    // The time now in the ticks FIsland keeps.
    static int64_t NowTicks();
    struct FState : FWorldSubsystem
    {
        std::unordered_map<std::string, FAccount> Accounts;
    };

    static void MakeNew(APlayerController& Controller, FRpcObjectOrPathRef PlotType, const std::optional<std::string>& Title);
    static void Destroy(APlayerController& Controller, const std::optional<std::string>& IslandId);
    static void Restore(APlayerController& Controller, const std::optional<std::string>& IslandId);
    static void Duplicate(APlayerController& Controller, const std::optional<std::string>& IslandId,
                          const std::optional<std::string>& Title);
    static void Rename(APlayerController& Controller, const std::optional<std::string>& IslandId,
                       const std::optional<std::string>& Title);
    static void LoadForPortal(APlayerController& Controller, FRpcObjectOrPathRef Portal,
                              const std::optional<std::string>& IslandId);
};

} // namespace vorel

#pragma once

// stand-in: subsystem 15 (creative islands)

#include "Rpc/RpcParamRecords.h"

#include <optional>
#include <string>

namespace vorel
{

class APlayerController;

// A player's list of islands: make, destroy, restore, duplicate, rename and
// load one through a portal. Each answers the client itself. The island list
// and its save files come with the creative islands; until then every
// request is logged and ignored, as from a player who owns none.
struct ZorvCreativeIslands
{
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

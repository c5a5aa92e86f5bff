#pragma once

#include "Game/Creative/CreativeIslandTemplates.h"
#include "Rpc/RpcParamRecords.h"

#include "World/WorldSubsystem.h"

#include <chrono>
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

// Every account that plays on the creative hub owns a list of islands: up to
// MaxLiveIslands live ones, each made from an island template, with a title,
// a last-loaded time and a deletion mark. The lists are kept per world, read
// from one text file per account beside the island saves on first use and
// written after every change; the client's island requests (make, delete,
// restore, duplicate, rename, load through a portal) are answered with a
// success flag and a message, and the controller's replicated island list
// follows the account's. Everything runs on the world's tick thread.
struct ZorvCreativeIslands
{
    static constexpr int32_t MaxLiveIslands = 50;
    static constexpr size_t MaxTitleUnits = 64;
    // 9999-12-31 23:59:59.9999999 in ticks of 100 ns since 0001-01-01 UTC.
    static constexpr int64_t MaxTicks = 3155378975999999999;
    static constexpr std::string_view Header =
        "# Vorel creative islands v1 - id, template, title, last loaded (ticks), deleted at (ticks, 0 = not), current";

    struct FIsland
    {
        // 32 lower-case hexadecimal digits.
        std::string Id;
        std::string Template;
        std::string Title;
        // Ticks of 100 ns since 0001-01-01 UTC.
        int64_t LastLoaded = 0;
        std::optional<int64_t> DeletedAt;

        bool operator==(const FIsland&) const = default;
        std::string ToString() const;
    };
    struct FAccount
    {
        std::string Account;
        std::vector<FIsland> Islands;
        std::string CurrentId;
        // The list was found on disk or written.
        bool Persisted = false;
    };

    struct FState : FWorldSubsystem
    {
        std::unordered_map<std::string, FAccount> Accounts;
        std::unordered_map<std::string, float> TestFirstSeen;
        std::unordered_map<std::string, int32_t> TestStage;
    };

    // The account's list, read from its file or made on first use.
    static FAccount& Of(UWorld& World, std::string_view AccountId);
    // The list when this world holds it already, else null.
    static FAccount* Find(UWorld& World, std::string_view AccountId);
    // The island named by CurrentId when it is live, else the first live one.
    static FIsland& Current(FAccount& Account);
    static int32_t LiveCount(const FAccount& Account);
    // Appends a new island of the template (a title from the template's when
    // none is given); the list is not written.
    static FIsland& NewIsland(FAccount& Account, const ZorvCreativeIslandTemplates::FTemplate& Template,
                              const std::optional<std::string>& Title);
    // Without control characters and surrounding white space, cut to 64
    // UTF-16 units (never inside a character).
    static std::string Clean(std::string_view Text);
    static std::string ListPath(const UWorld& World, std::string_view AccountId);
    static std::string ListText(FAccount& Account);
    static void Write(UWorld& World, FAccount& Account);
    // The controller's replicated island list from its account, newest first.
    static void Sync(UWorld& World, APlayerController& Controller);
    static void Reply(APlayerController& Controller, std::string_view Rpc, bool bSuccess, std::string_view Message);
    static void TickTest(UWorld& World);
    // The time in the ticks FIsland keeps, and the time now.
    static int64_t TicksOf(std::chrono::system_clock::time_point Time);
    static int64_t NowTicks();

    static void MakeNew(APlayerController& Controller, FRpcObjectOrPathRef PlotType, const std::optional<std::string>& Title);
    static void Destroy(APlayerController& Controller, const std::optional<std::string>& IslandId);
    static void Restore(APlayerController& Controller, const std::optional<std::string>& IslandId);
    static void Duplicate(APlayerController& Controller, const std::optional<std::string>& IslandId,
                          const std::optional<std::string>& Title);
    static void Rename(APlayerController& Controller, const std::optional<std::string>& IslandId,
                       const std::optional<std::string>& Title);
    static void LoadForPortal(APlayerController& Controller, FRpcObjectOrPathRef Portal,
                              const std::optional<std::string>& IslandId);

    // What a read of a list text found; an unreadable tick count fails it.
    struct FListRead
    {
        std::vector<FIsland> Islands;
        std::string CurrentId;
        std::optional<std::string> Error;
    };
    static FListRead ReadList(std::string_view Text);
};

} // namespace vorel

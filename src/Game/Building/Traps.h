#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

#include "Core/Vector.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class APawn;
class UWorld;

// One trap's row: what the trap tool needs of it.
struct FZorvTrapRow
{
    // The trap tool keeps the item definition as its context item.
    bool bNeedsContextItem = false;
    // The class path of the tool actor that places the trap.
    std::string ToolClass;

    bool operator==(const FZorvTrapRow&) const = default;
    std::string ToString() const;
};

// The trap table. Until the building subsystem brings it, every trap item
// (definition names beginning "TID_", letter case ignored) has a row that asks
// for its context item and is placed with the one trap tool.
class ZorvTraps
{
public:
    static std::optional<FZorvTrapRow> For(std::string_view ItemName);
    // The tool class of the trap of that name, none for a name that is no trap.
    static std::optional<std::string> ToolClassFor(std::string_view ItemName);

    static constexpr std::string_view TrapToolClassPath = "/Game/Orvane/Items/Traps/Tools/BP_Orv_TrapTool.BP_Orv_TrapTool_C";
    // The item-definition path of the trap a name or path names; no trap
    // definitions are part of the server yet.
    static std::optional<std::string> ForPath(std::string_view) { return std::nullopt; }
};

// minimal: the thrown zapper trap is not placed yet.
struct ZorvZapperTrap
{
    static void Place(UWorld&, const FVector&, const FVector&, APawn*) {}
};

} // namespace vorel

// stand-in: subsystem 9 (building, map structures and traps)

#include "Game/Building/Traps.h"

#include "Core/TransparentStringHash.h"

#include <fmt/format.h>

namespace vorel
{

std::string FZorvTrapRow::ToString() const
{
    return fmt::format("FZorvTrapRow {{ bNeedsContextItem = {}, ToolClass = {} }}", bNeedsContextItem, ToolClass);
}

std::optional<FZorvTrapRow> ZorvTraps::For(std::string_view ItemName)
{
    if (ItemName.size() < 4 || !FCaseFoldEqual{}(ItemName.substr(0, 4), "TID_")) return std::nullopt;
    return FZorvTrapRow{true, std::string(TrapToolClassPath)};
}

std::optional<std::string> ZorvTraps::ToolClassFor(std::string_view ItemName)
{
    std::optional<FZorvTrapRow> Row = For(ItemName);
    if (!Row) return std::nullopt;
    return std::move(Row->ToolClass);
}

} // namespace vorel

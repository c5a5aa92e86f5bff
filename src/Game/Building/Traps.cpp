// stand-in: subsystem 9 (building, map structures and traps)

#include "Game/Building/Traps.h"

#include <fmt/format.h>

namespace vorel
{

std::string FZorvTrapRow::ToString() const { return fmt::format("FZorvTrapRow {{ bNeedsContextItem = {} }}", bNeedsContextItem); }

std::optional<FZorvTrapRow> ZorvTraps::For(std::string_view ItemName)
{
    if (!ItemName.starts_with("TID_")) return std::nullopt;
    return FZorvTrapRow{true};
}

} // namespace vorel

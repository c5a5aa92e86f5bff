#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

// One trap's row: what the trap tool needs of it.
struct FZorvTrapRow
{
    // The trap tool keeps the item definition as its context item.
    bool bNeedsContextItem = false;

    bool operator==(const FZorvTrapRow&) const = default;
    std::string ToString() const;
};

// The trap table. Until the building subsystem brings it, every trap item
// (definition names beginning "TID_") has a row that asks for its context item.
class ZorvTraps
{
public:
    static std::optional<FZorvTrapRow> For(std::string_view ItemName);
    // The item-definition path of the trap a name or path names; no trap
    // definitions are part of the server yet.
    static std::optional<std::string> ForPath(std::string_view) { return std::nullopt; }
};

} // namespace vorel

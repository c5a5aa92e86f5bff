#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class APlayerController;

// The creative inventory: a player in island editing picks an entry and the
// server grants it, but only items its own creative item table lists, and
// always in the count the table gives, whatever count the client asked for.
// The table is fixed; Give runs on the world's tick thread.
struct ZorvCreativeItems
{
    struct FItem
    {
        // The table's own spelling of the path: the entry is built from it,
        // so a client's other spelling neither makes an asset of its own nor
        // fails to stack with the table's.
        std::string_view Path;
        std::string_view Category;
        int32_t Count = 1;

        bool operator==(const FItem&) const = default;
        std::string ToString() const;
    };

    // The table's entry for the path (case ignored), or null.
    static const FItem* Find(std::string_view Path);
    static size_t Count();
    static void Give(APlayerController& Controller, const std::optional<std::string>& ItemPath, int32_t Requested);
};

} // namespace vorel

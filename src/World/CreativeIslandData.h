#pragma once

#include <cstdint>
#include <string>

namespace vorel
{

// One creative island a player owns, as the player's controller lists it.
struct FCreativeIslandData
{
    std::string QtlId;
    std::string IslandName;
    std::string PublishedIslandCode;
    int32_t PublishedIslandVersion = 0;
    // Signed 64-bit tick counts.
    int64_t LastLoadedDate = 0;
    int64_t DeletedAt = 0;
    bool bIsDeleted = false;

    bool operator==(const FCreativeIslandData&) const = default;
};

} // namespace vorel

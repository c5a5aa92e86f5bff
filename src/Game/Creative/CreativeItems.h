#pragma once

// stand-in: subsystem 15 (creative islands)

#include <cstdint>
#include <optional>
#include <string>

namespace vorel
{

class APlayerController;

// The creative inventory: items a player takes on their own island. No
// island is loaded until the creative islands come, so a request is logged
// and ignored.
struct ZorvCreativeItems
{
    static void Give(APlayerController& Controller, const std::optional<std::string>& ItemPath, int32_t Count);
};

} // namespace vorel

#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class AActor;

// The three consumables thrown from an ability's target data rather than
// the spawn-projectile request, with their spawn offsets from the thrower.
class ZorvThrowConsumables
{
public:
    struct FThrow
    {
        // A fragment of the throw ability's name.
        std::string Ability;
        std::string ProjectileClass;
        // From the thrower's location in its yaw frame (x forward, y right, z up).
        FVector Offset;
        FVector OffsetCrouched;

        bool operator==(const FThrow&) const = default;
        std::string ToString() const;
    };

    static constexpr std::string_view IceGrenade = "Orvane_IceGrenade";
    static constexpr std::string_view ChillBronco = "Orvane_ChillBronco";
    static constexpr std::string_view ZavudUdavod = "WID_Orvane_ZavudUdavod";

    // The row of an item name, compared exactly; null for other items.
    static const FThrow* RowFor(std::string_view ItemName);
    // Whether the report was a throw of a table item (also when the spawn
    // produced nothing): then it is not a weapon shot.
    static bool TryThrow(AActor& Receiver, const std::optional<int32_t>& Handle);
    static std::optional<std::string> ProjectileClassFor(std::string_view ItemName);
    // Degrees into [-180, 180].
    static float NormalizeAxis(float Degrees);
};

// The launch speed of nine throw abilities.
class ZorvThrowSpeeds
{
public:
    // The speed of the item's throw ability, else Default.
    static float For(std::optional<std::string_view> ItemName, float Default);
};

} // namespace vorel

#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vorel
{

class UWorld;

// The map's props as the collision queries see them. Until the map's props
// are part of the server, none is ever destroyed in a match, so no sweep
// leaves a prop's shapes out.
struct ZorvMapProps
{
    // The collision shapes (hull instances) of the map props destroyed in a
    // match near a segment: true for exactly those.
    struct FDestroyedShapes
    {
        // Ascending.
        std::vector<int32_t> Instances;

        bool operator()(int32_t Instance) const;
    };

    // The destroyed props along Start → End widened by Margin; none when no
    // such prop exists.
    static std::optional<FDestroyedShapes> DestroyedShapeFilter(UWorld& World, const FVector& Start,
                                                                const FVector& End, float Margin);
    // SHOCKWAVE_PROP_MARGIN from the process settings, read once: a float, 80
    // when unset or unparsable.
    static float PropMargin();
};

} // namespace vorel

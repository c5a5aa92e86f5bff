#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace vorel
{

class UNetConnection;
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

    // One baked prop: its kind, its index in the bake, where it stands, and
    // whether striking it gives no resources.
    struct FMapProp
    {
        int32_t Kind = 0;
        int32_t Index = 0;
        FVector Location;
        float Yaw = 0.0f;
        bool bNoHarvest = false;
        // minimal: the naming and bounds fields the queries read.
        std::string Package;
        std::string Name;
        float RadiusXY = 0.0f;
        float CenterZ = 0.0f;
        float HalfZ = 0.0f;
        std::optional<std::string> Instance;

        // The actor's object path inside a level given by its package name.
        std::string Build(std::string_view Level) const;
        // How this client names the prop; none when it has not loaded the
        // prop's level (minimal: no client level records yet, so none).
        std::optional<std::string> PathFor(const UNetConnection* Connection) const;
    };
    // minimal: without a prop bake no prop lies along any segment.
    static std::vector<FMapProp> Along(const FVector& Start, const FVector& End,
                                       std::vector<std::pair<FMapProp, float>>& Near, float Margin);
    // The number of baked props (0 without a bake).
    static int32_t Count() { return 0; }
    // Without a prop bake there is no instance to learn and no prop that
    // player building removed.
    static void LearnInstance(UNetConnection*, std::string_view, const FVector&) {}
    static bool IsNotBuildingActor(std::string_view) { return false; }
};

} // namespace vorel

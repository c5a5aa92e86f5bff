#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// The 23 island templates every creative island is made from: the level a
// plot streams, its playset, the default title, the return portal inside the
// level and the sky starts of arriving players. Built once; any thread reads.
class ZorvCreativeIslandTemplates
{
public:
    struct FTemplate
    {
        std::string Name;
        std::string Title;
        std::string Playset;
        std::string Level;
        int32_t Tiles = 0;
        float OffsetZ = 0.0f;
        std::optional<std::string> ReturnPortal;
        std::optional<FVector> ReturnPortalAt;
        std::vector<FVector> SkyStarts;
        // The part of Level after its last '/': it names the collision bakes.
        std::string World;
        // "/Game/Playgrounds/Items/Plots/" + Name + "." + Name.
        std::string PlotPath;

        bool operator==(const FTemplate&) const = default;
        std::string ToString() const;
    };

    static std::span<const FTemplate> Rows();
    // The row named by the text's part after its last '/', '.' or ':'
    // (case ignored); none for an empty text or no such name.
    static const FTemplate* Find(std::optional<std::string_view> Text);
    // "Temperate_Medium", else the first row.
    static const FTemplate& Default();
};

// An island's baked collision (landscape, hulls, triangles) laid onto a plot
// through the three collision layers' keyed island sets.
class ZorvCreativeIslandCollision
{
public:
    // CREATIVE_ISLANDS_DIR when set and not empty, else "CreativeIslands"
    // beside the terrain landscape bake (process settings).
    static std::string Folder();
    // Replaces the plot's sets with the template's bakes at the plot centre
    // (z raised by the template's OffsetZ); without a template, or for a
    // missing file, the plot's set of that layer goes. Tick thread.
    static void Set(int32_t Plot, const ZorvCreativeIslandTemplates::FTemplate* Template, const FVector& Centre);
    // "creative-plot-" and the plot index.
    static std::string KeyOf(int32_t Plot) { return "creative-plot-" + std::to_string(Plot); }
};

} // namespace vorel

#pragma once

// The return-portal point and sky starts of each island template row, as the
// map generator writes them beside the island bakes (generated at build time
// from the same description, so the points lie on the baked ground).

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace vorel
{

struct FCreativeIslandTemplatePoints
{
    std::optional<std::array<float, 3>> ReturnPortalAt;
    std::span<const std::array<float, 3>> SkyStarts;
};

// Row as in CreativeIslandTemplateRows; an index past the table is a misuse.
const FCreativeIslandTemplatePoints& GeneratedIslandTemplatePoints(size_t Row);

} // namespace vorel

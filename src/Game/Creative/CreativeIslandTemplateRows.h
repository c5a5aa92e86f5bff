#pragma once

// The 23 island templates as plain text and numbers, shared by the server's
// template table and the map generator, which writes each island level's
// collision bakes and the sky starts and return-portal points of every row
// but the default one, whose points stand here as they must be.

#include <array>
#include <cstdint>
#include <string_view>

namespace vorel
{

struct FCreativeIslandTemplateRow
{
    std::string_view Name;
    std::string_view Title;
    // "/Game/Playsets/" (or "/Game/Playsets/Plots/") + object name + "." + object name.
    std::string_view Playset;
    std::string_view Level;
    int32_t Tiles = 0;
    float OffsetZ = 0.0f;
    // Empty: the template has no return portal.
    std::string_view ReturnPortal;
    int32_t SkyStartCount = 0;
};

inline constexpr std::array<FCreativeIslandTemplateRow, 23> CreativeIslandTemplateRows{{
    {"Arctic_Competitive_Medium1", "Glacier Island {islandIndex}",
     "/Game/Playsets/PID_Playset_60x60_Composed_Arctic_Competitive.PID_Playset_60x60_Composed_Arctic_Competitive",
     "/Game/Playgrounds/Maps/Islands/60x60/Arctic_Island_60x60_Slopes_P", 67, 0.0f, "ZOV_IslandPortal_4", 17},
    {"Arctic_Medium", "Arctic Island {islandIndex}",
     "/Game/Playsets/PID_Playset_60x60_Composed_Arctic.PID_Playset_60x60_Composed_Arctic",
     "/Game/Playgrounds/Maps/Islands/60x60/Arctic_Island_60x60_Slopes_P", 67, 0.0f, "ZOV_IslandPortal_4", 17},
    {"BlackGlass_Medium", "Black Glass Island {islandIndex}",
     "/Game/Playsets/PID_Playset_60x60_Composed_BlackGlass.PID_Playset_60x60_Composed_BlackGlass",
     "/Game/Creative/Maps/Islands/60x60/Razor_Island_60x60_P", 67, 0.0f, "ZOV_IslandPortal_4", 17},
    {"Razor_Medium", "Razor Island {islandIndex}",
     "/Game/Playsets/PID_Playset_60x60_Composed_Razor.PID_Playset_60x60_Composed_Razor",
     "/Game/Creative/Maps/Islands/60x60/Razor_Island_60x60_P", 67, 0.0f, "ZOV_IslandPortal_4", 17},
    {"Volcano_Large", "Volcano Island {islandIndex}",
     "/Game/Playsets/PID_Playset_60x60_Composed_Volcano.PID_Playset_60x60_Composed_Volcano",
     "/Game/Creative/Maps/Islands/105x105/Tropical/Volcano_Island_105x105", 109, 0.0f, "ZOV_IslandPortal_4", 17},
    {"Volcano_Large_02", "Caldera Island {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_Volcano_02.PID_Playset_105x105_Composed_Volcano_02",
     "/Game/Creative/Maps/Islands/105x105/Tropical/LavaCrater_Island_105x105", 109, 3456.0f, "ZOV_IslandPortal_4", 17},
    {"Desert_Large", "Canyon Island {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_Desert.PID_Playset_105x105_Composed_Desert",
     "/Game/Creative/Maps/Islands/105x105/Desert/Arid_Island_105x105", 109, 3456.0f, "ZOV_IslandPortal_4", 17},
    {"Desert_Large_02", "Wasteland Island {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_Desert_02.PID_Playset_105x105_Composed_Desert_02",
     "/Game/Creative/Maps/Islands/105x105/Desert/Arid_Flat_Island_105x105", 109, 0.0f, "ZOV_IslandPortal_4", 17},
    {"FlatGrass_Large", "Meadow Island {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_FlatGrass.PID_Playset_105x105_Composed_FlatGrass",
     "/Game/Creative/Maps/Islands/105x105/FlatGrass/FlatGrass_Island_105x105", 109, 0.0f, "ZOV_IslandPortal_4", 17},
    {"FlatGrid_Large", "Grid Island {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_FlatGrid.PID_Playset_105x105_Composed_FlatGrid",
     "/Game/Creative/Maps/Islands/105x105/FlatGrid/FlatGrid_Island_105x105", 109, 0.0f, "ZOV_IslandPortal_4", 17},
    {"IceLake_Large", "Ice Lake Island {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_IceLake.PID_Playset_105x105_Composed_IceLake",
     "/Game/Creative/Maps/Islands/105x105/FlatSnow/FlatSnow_Island_105x105", 109, 0.0f, "ZOV_IslandPortal_4", 17},
    {"Kevin_Large", "Kevin Floating Island {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_Kevin.PID_Playset_105x105_Composed_Kevin",
     "/Game/Creative/Maps/Islands/105x105/Empty_Island_105x105", 109, 0.0f, "", 16},
    {"Lagoon_Large", "Lagoon Island {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_Lagoon.PID_Playset_105x105_Composed_Lagoon",
     "/Game/Creative/Maps/Islands/105x105/Tropical/Lagoon_Island_105x105", 109, 0.0f, "", 32},
    {"Loki_Large", "Loki Island {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_Loki.PID_Playset_105x105_Composed_Loki",
     "/Game/Creative/Maps/Islands/105x105/FlatGrass/FlatGrass_Island_105x105", 109, 0.0f, "ZOV_IslandPortal_4", 17},
    {"Loki_Large_02", "Loki Dock {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_Loki_02.PID_Playset_105x105_Composed_Loki_02",
     "/Game/Creative/Maps/Islands/105x105/Tropical/SandBar_Island_105x105", 109, 0.0f, "ZOV_IslandPortal_4", 33},
    {"Loki_Large_03", "Loki Forest {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_Loki_03.PID_Playset_105x105_Composed_Loki_03",
     "/Game/Playgrounds/Maps/Islands/60x60/Temperate_Island_60x60_Empty", 109, 0.0f, "ZOV_IslandPortal_4", 17},
    {"Loki_Large_04", "Loki Snow {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_Loki_04.PID_Playset_105x105_Composed_Loki_04",
     "/Game/Playgrounds/Maps/Islands/60x60/Arctic_Island_60x60_Slopes_P", 109, 0.0f, "ZOV_IslandPortal_4", 17},
    {"Military_Medium", "Rivers Edge Island {islandIndex}",
     "/Game/Playsets/PID_Playset_60x60_Composed_Military.PID_Playset_60x60_Composed_Military",
     "/Game/Creative/Maps/Islands/60x60/Tropical/2_Base_Tropical_Island_60x60_P", 67, 0.0f, "ZOV_IslandPortal_4", 17},
    {"Pandora_Large", "Arid Island {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_Pandora.PID_Playset_105x105_Composed_Pandora",
     "/Game/Creative/Maps/Islands/105x105/Desert/Oak_Island_105x105", 109, 3456.0f, "ZOV_IslandPortal_4", 17},
    {"Sandbar_Large", "Sandbar Island {islandIndex}",
     "/Game/Playsets/PID_Playset_105x105_Composed_Sandbar.PID_Playset_105x105_Composed_Sandbar",
     "/Game/Creative/Maps/Islands/105x105/Tropical/SandBar_Island_105x105", 109, 0.0f, "ZOV_IslandPortal_4", 33},
    {"Temperate_Medium", "Temperate Island {islandIndex}",
     "/Game/Playsets/PID_Playset_60x60_Composed.PID_Playset_60x60_Composed",
     "/Game/Playgrounds/Maps/Islands/60x60/Temperate_Island_60x60_Empty", 67, 0.0f, "ZOV_IslandPortal_4", 17},
    {"Tropical_Medium", "Tropical Island {islandIndex}",
     "/Game/Playsets/PID_Playset_60x60_Composed_Tropical.PID_Playset_60x60_Composed_Tropical",
     "/Game/Creative/Maps/Islands/60x60/Tropical/2_Base_Tropical_Island_60x60_P", 67, 0.0f, "ZOV_IslandPortal_4", 17},
    {"TheBlock_Season7", "The Block {islandIndex}",
     "/Game/Playsets/Plots/PID_Temp_Island_Flat_60x60_001.PID_Temp_Island_Flat_60x60_001",
     "/Game/Playgrounds/Maps/Islands/60x60/Temp_Island_Flat_60x60_001", 93, 0.0f, "ZOV_IslandPortal_5", 17},
}};

// The default template's row (index 20, "Temperate_Medium") and its points.
inline constexpr size_t CreativeDefaultTemplateRow = 20;
inline constexpr std::array<float, 3> CreativeDefaultReturnPortalAt{-6.6f, -14357.2f, 6536.7f};
inline constexpr std::array<std::array<float, 3>, 17> CreativeDefaultSkyStarts{{
    {-7.7f, -7851.9f, 30288.0f},   {401.3f, -8363.9f, 30288.0f},  {-522.3f, -8107.9f, 30288.0f},
    {514.7f, -7548.1f, 30288.0f},  {-135.7f, -8107.9f, 30288.0f}, {120.3f, -8107.9f, 30288.0f},
    {120.3f, -7595.9f, 30288.0f},  {529.3f, -8107.9f, 30288.0f},  {-135.7f, -7595.9f, 30288.0f},
    {642.7f, -7804.1f, 30288.0f},  {386.7f, -7804.1f, 30288.0f},  {-394.3f, -8316.1f, 30288.0f},
    {-7.7f, -8363.9f, 30288.0f},   {-394.3f, -7804.1f, 30288.0f}, {657.3f, -8363.9f, 30288.0f},
    {918.7f, -8107.9f, 30288.0f},  {-48.0f, -13820.0f, 6620.0f},
}};

// The one island level the generator leaves without collision bakes, so a
// plot switched to it blocks nothing.
inline constexpr std::string_view CreativeIslandWithoutBakes = "Empty_Island_105x105";

} // namespace vorel

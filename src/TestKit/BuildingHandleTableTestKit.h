#pragma once

// The class handles that the building tests and benchmarks place with, in a
// handle table of their own: the process reads its table where
// BUILDING_CLASS_HANDLES points, which this header sets (before any test or
// benchmark runs, and only when the environment does not name a table).

#include "Game/Building/BuildingSettings.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace vorel::test
{

inline constexpr uint32_t WoodWallHandle = 7;
inline constexpr uint32_t StoneFloorHandle = 8;
inline constexpr uint32_t UnknownHandle = 509;

inline const bool GBuildingHandleTable = [] {
    const std::string Key(BuildingSettings::ClassHandles.Key());
    if (std::getenv(Key.c_str()) != nullptr) return false;
    const std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("vorel-handles-" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
        Out << WoodWallHandle << " = Wood:Wall\n" << StoneFloorHandle << " = Stone:Floor\n";
    }
    ::setenv(Key.c_str(), Path.c_str(), 0);
    static const std::string Kept = Path.string();
    std::atexit([] { std::filesystem::remove(Kept); });
    return true;
}();

} // namespace vorel::test

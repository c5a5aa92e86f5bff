// The synthetic map's dynamic foundations: 6 enabled and 4 disabled, two
// without a level (both disabled), the two slab variants at one place, every
// yaw a quarter turn. The places lie in the open land of the synthetic map.

#include "Game/Building/Map/DynamicFoundations.h"

namespace vorel
{

namespace
{
using FFoundation = ZorvDynamicFoundations::FFoundation;
constexpr std::string_view Prefix = "/Game/Vorel/Maps/Foundations.Foundations:PersistentLevel.";
const FFoundation GRows[] = {
    {"DF_Lighthouse", 71680.0f, -58880.0f, 1920.0f, 0.0f, 0.0f, 0.0f, true, "/Game/Vorel/Maps/POI/Lighthouse_Instance_1"},
    {"DF_Bunker", -14336.0f, 20480.0f, 1536.0f, 0.0f, 90.0f, 0.0f, true, "/Game/Vorel/Maps/POI/Bunker_Instance"},
    {"DF_Fairground", 48128.0f, 35840.0f, 1536.0f, 0.0f, -90.0f, 0.0f, true, "/Game/Vorel/Maps/POI/Fairground_Open"},
    {"DF_Observatory", 2048.0f, -71680.0f, 2304.0f, 0.0f, 180.0f, 0.0f, false, "/Game/Vorel/Maps/POI/Observatory_Ruin_2"},
    {"DF_Quarry", 88064.0f, 4096.0f, 1152.0f, 0.0f, 0.0f, 0.0f, true, "/Game/Vorel/Maps/POI/Quarry_Dig"},
    {"DF_Windmill", -30720.0f, -40960.0f, 1536.0f, 0.0f, 90.0f, 0.0f, false, std::nullopt},
    {"DF_Pier", 110592.0f, -22528.0f, 384.0f, 0.0f, 180.0f, 0.0f, true, "/Game/Vorel/Maps/POI/Pier_Market"},
    {"DF_Tower", 26624.0f, 61440.0f, 1920.0f, 0.0f, 0.0f, 0.0f, false, std::nullopt},
    {"SLAB_1", 32256.0f, -10240.0f, 1536.0f, 0.0f, 90.0f, 0.0f, true, "/Game/Vorel/Maps/POI/Block_Slab_1"},
    {"SLAB_4", 32256.0f, -10240.0f, 1536.0f, 0.0f, 90.0f, 0.0f, false, "/Game/Vorel/Maps/POI/Block_Slab_4"},
};
} // namespace

std::span<const ZorvDynamicFoundations::FFoundation> ZorvDynamicFoundations::Rows() { return GRows; }
std::string_view ZorvDynamicFoundations::LevelPrefix() { return Prefix; }

} // namespace vorel

#pragma once

// The hub's twelve plots and its spawn point as plain numbers, shared by the
// server's plot table and the map generator, which lays the hub's ground
// under these portals and this spawn.

#include <array>
#include <string_view>

namespace vorel
{

struct FCreativePlotRow
{
    std::string_view Portal;
    std::array<float, 3> PortalAt;
    std::string_view Volume;
    std::array<float, 3> VolumeAt;
};

inline constexpr std::array<FCreativePlotRow, 12> CreativePlotRows{{
    {"ZOV_IslandPortal_01_0", {286712.3125f, -98933.796875f, 3890.0f}, "ZorvVolumeActor_2", {229376.0f, -13312.0f, -5376.0f}},
    {"ZOV_IslandPortal_02", {289119.8125f, -99943.6015625f, 3890.0f}, "ZorvVolumeActor2", {275968.0f, 104448.0f, -5376.0f}},
    {"ZOV_IslandPortal_03", {284808.40625f, -99336.3984375f, 3890.0f}, "ZorvVolumeActor3", {272384.0f, -199680.0f, -5376.0f}},
    {"ZOV_IslandPortal_04", {284303.3125f, -99970.796875f, 3890.0f}, "ZorvVolumeActor4", {-104448.0f, 215552.0f, -5376.0f}},
    {"ZOV_IslandPortal_05", {284291.90625f, -100736.5f, 3890.0f}, "ZorvVolumeActor5_1", {-142336.0f, -240128.0f, -5376.0f}},
    {"ZOV_IslandPortal_06", {289168.90625f, -100739.1015625f, 3890.0f}, "ZorvVolumeActor6", {-241664.0f, 136192.0f, -5376.0f}},
    {"ZOV_Featured01", {288256.0f, -97984.0f, 4312.0f}, "ZorvVolumeActor17", {174592.0f, 203264.0f, -5376.0f}},
    {"ZOV_Featured02_11", {287488.0f, -97664.0f, 4312.0f}, "ZorvVolumeActor18", {39424.0f, 188928.0f, -5376.0f}},
    {"ZOV_Featured03_0", {285952.0f, -97664.0f, 4312.0f}, "ZorvVolumeActor19", {151552.0f, -256000.0f, -5376.0f}},
    {"ZOV_Featured04", {285184.0f, -97984.0f, 4312.0f}, "ZorvVolumeActor20", {16896.0f, -256512.0f, -5376.0f}},
    {"ZOV_Featured05", {286720.0f, -98220.0f, 4312.0f}, "ZorvVolumeActor21", {-196608.0f, 2560.0f, -5376.0f}},
    {"ZOV_Featured06_1", {288628.09375f, -99320.203125f, 3890.0f}, "ZorvVolumeActor22", {-240640.0f, -133632.0f, -5376.0f}},
}};

// Where a player stands on the hub when SPAWN_LOCATION names no point.
inline constexpr std::array<float, 3> CreativeHubSpawn{286719.5f, -99713.6015625f, 4180.0f};

} // namespace vorel

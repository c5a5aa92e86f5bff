#pragma once

#include "Core/CachedSetting.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorel
{

class AActor;
class RErederIzuravi;
class UWorld;

// One setting of building pieces, doors and doorbells.
struct FBuildingSettingKey
{
    std::string_view Key;
    std::string_view Type;
    std::string_view Default;
    std::string_view Meaning;
};

// The world settings read by building pieces, doors and doorbells, declared
// once. Numbers parse without regard to locale; an absent or unparsable value
// takes the default.
namespace BuildingSettingKeys
{
inline constexpr std::string_view CullDistance = "BUILDING_CULL_DISTANCE";
inline constexpr std::string_view HardenTime = "BUILD_HARDEN_TIME";
inline constexpr std::string_view BuildInTime = "BUILD_IN_TIME";
inline constexpr std::string_view StartHealthPct = "BUILD_IN_START_HEALTH_PCT";
inline constexpr std::string_view PublishInterval = "BUILD_HEALTH_PUBLISH_INTERVAL";
inline constexpr std::string_view PlacementAnim = "BUILD_PLACEMENT_ANIM";
inline constexpr std::string_view RepairAnim = "BUILD_REPAIR_ANIM";
inline constexpr std::string_view DoorToggleCooldown = "DOOR_TOGGLE_COOLDOWN";
inline constexpr std::string_view DoorCollisionWindow = "DOOR_COLLISION_WINDOW";
inline constexpr std::string_view DoorOpenYaw = "DOOR_OPEN_YAW";
inline constexpr std::string_view DoorbellCooldown = "DOORBELL_COOLDOWN";

inline constexpr FBuildingSettingKey All[] = {
    {CullDistance, "float", "40000", "net cull distance of building actors when above 0 (read by AActor)"},
    {HardenTime, "float", "table or BUILD_IN_TIME", "ramp duration of every class when it is >= 0 (0 allowed)"},
    {BuildInTime, "float", "0.5", "ramp duration of classes without a positive table time"},
    {StartHealthPct, "float", "by material", "start-health fraction of a build-in ramp when it is >= 0"},
    {PublishInterval, "float", "0.5", "least seconds between two health publishes during a ramp"},
    {PlacementAnim, "byte", "4", "BuildingAnimation during a build-in ramp"},
    {RepairAnim, "byte", "1", "BuildingAnimation during a repair ramp"},
    {DoorToggleCooldown, "float", "0.5", "least seconds between two accepted toggles of one door"},
    {DoorCollisionWindow, "float", "0.4", "seconds an opened door keeps its collision off; 0 or less: none"},
    {DoorOpenYaw, "float", "90", "swing of an open door in degrees, before the side sign"},
    {DoorbellCooldown, "float", "0", "least seconds between two accepted rings of one doorbell"},
};
} // namespace BuildingSettingKeys

// The values of those settings for one world, parsed once.
struct FBuildingSettings
{
    // BUILD_HARDEN_TIME when it parses and is >= 0.
    std::optional<float> HardenTime;
    float BuildInTime = 0.5f;
    // BUILD_IN_START_HEALTH_PCT when it parses and is >= 0 (no upper bound).
    std::optional<float> StartHealthPct;
    float PublishInterval = 0.5f;
    uint8_t PlacementAnim = 4;
    uint8_t RepairAnim = 1;
    float DoorToggleCooldown = 0.5f;
    float DoorCollisionWindow = 0.4f;
    float DoorOpenYaw = 90.0f;
    // DOOR_OPEN_YAW as written, empty when unset; the swing note quotes it.
    std::string DoorOpenYawText;
    float DoorbellCooldown = 0.0f;

    static FBuildingSettings Read(const RErederIzuravi& Settings);

    // The values of the world, read on its first request; without a world,
    // those of the process-wide settings, read once.
    static const FBuildingSettings& Of(UWorld* World);

    bool operator==(const FBuildingSettings&) const = default;
    std::string ToString() const;
};

// Where a world keeps its building settings, read on the first request.
struct FBuildingSettingsState : FWorldSubsystem
{
    TCachedSetting<FBuildingSettings> Values;
};

} // namespace vorel

#pragma once

#include "Core/CachedSetting.h"
#include "Core/Setting.h"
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

// The settings read by building pieces, doors and doorbells. Numbers parse
// without regard to locale; an absent or unparsable value takes the default.
namespace BuildingSettings
{
inline const FOptionalFloatSetting CullDistance{"BUILDING_CULL_DISTANCE", "the 40000 default",
                                                ESettingNumber::GroupedDigits,
                                                "net cull distance of building actors when above 0 (read by AActor)"};
inline const FOptionalFloatSetting HardenTime{"BUILD_HARDEN_TIME", "table or BUILD_IN_TIME", ESettingNumber::Plain,
                                              "ramp duration of every class when it is >= 0 (0 allowed)"};
inline const FFloatSetting BuildInTime{"BUILD_IN_TIME", 0.5f,
                                       "ramp duration of classes without a positive table time"};
inline const FOptionalFloatSetting StartHealthPct{"BUILD_IN_START_HEALTH_PCT", "by material", ESettingNumber::Plain,
                                                  "start-health fraction of a build-in ramp when it is >= 0"};
inline const FFloatSetting PublishInterval{"BUILD_HEALTH_PUBLISH_INTERVAL", 0.5f,
                                           "least seconds between two health publishes during a ramp"};
inline const FOptionalIntSetting PlacementAnim{"BUILD_PLACEMENT_ANIM", "4",
                                               "BuildingAnimation during a build-in ramp, 0 to 255"};
inline const FOptionalIntSetting RepairAnim{"BUILD_REPAIR_ANIM", "1", "BuildingAnimation during a repair ramp, 0 to 255"};
inline const FFloatSetting DoorToggleCooldown{"DOOR_TOGGLE_COOLDOWN", 0.5f,
                                              "least seconds between two accepted toggles of one door"};
inline const FFloatSetting DoorCollisionWindow{"DOOR_COLLISION_WINDOW", 0.4f,
                                               "seconds an opened door keeps its collision off; 0 or less: none"};
inline const FFloatSetting DoorOpenYaw{"DOOR_OPEN_YAW", 90.0f, "swing of an open door in degrees, before the side sign"};
inline const FFloatSetting DoorbellCooldown{"DOORBELL_COOLDOWN", 0.0f,
                                            "least seconds between two accepted rings of one doorbell"};
inline const FSwitchSetting PawnOverlap{"BUILD_PAWN_OVERLAP", ESettingSwitch::OnUnlessZero,
                                       "\"0\": a new piece neither lifts the pawns inside it nor turns see-through"};
inline const FSwitchSetting PawnLift{"BUILD_PAWN_LIFT", ESettingSwitch::OnUnlessZero,
                                    "\"0\": nobody is lifted; a pawn inside a new piece makes it see-through"};
inline const FOptionalTextSetting PawnLiftMode{"BUILD_PAWN_LIFT_MODE",
                                               "exactly \"teleport\": lifts always teleport; else a fresh mover is "
                                               "launched"};
inline const FFloatSetting PawnLiftGravity{"BUILD_PAWN_LIFT_GRAVITY", 1.0f,
                                           "gravity scale of a lift's launch speed; below 0 counts as 0"};
// Process-wide, read once when the table is first used.
inline const FOptionalTextSetting ClassHandles{"BUILDING_CLASS_HANDLES",
                                               "the one file to read the class-handle table from; empty: the two "
                                               "default places"};
// Process-wide: how far beside a sweep destroyed map props are looked for.
inline const FFloatSetting ShockwavePropMargin{"SHOCKWAVE_PROP_MARGIN", 80.0f, ESettingNumber::GroupedDigits,
                                               "how far beyond a sweep's radius destroyed map props are looked for"};
} // namespace BuildingSettings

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
    bool bPawnOverlap = true;
    bool bPawnLift = true;
    // BUILD_PAWN_LIFT_MODE is exactly "teleport".
    bool bPawnLiftTeleports = false;
    float PawnLiftGravity = 1.0f;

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

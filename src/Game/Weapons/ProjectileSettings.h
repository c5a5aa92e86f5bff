#pragma once

#include "Core/InvariantNumber.h"
#include "Core/RepMovement.h"
#include "Core/Setting.h"

#include <cmath>
#include <optional>
#include <string>

// The keys of thrown items, explosions, grenade effects, pawn launches and
// deployables, read from the world's settings at every use (a read is an
// offset into the world's resolved table, so nothing is parsed per tick).
namespace vorel::ProjectileSettings
{

namespace Detail
{
// A float with digits grouped by "," allowed; NaN does not count.
inline std::optional<float> ParseGrouped(const std::string* Text)
{
    if (Text == nullptr) return std::nullopt;
    const std::optional<float> Value = FInvariantNumber::ParseFloat(*Text, true);
    if (!Value || std::isnan(*Value)) return std::nullopt;
    return Value;
}
inline float ParsePositive(const TSetting<float>& Setting, const std::string* Text)
{
    const std::optional<float> Value = ParseGrouped(Text);
    return Value && *Value > 0.0f ? *Value : Setting.DefaultValue();
}
inline float ParseNonNegative(const TSetting<float>& Setting, const std::string* Text)
{
    const std::optional<float> Value = ParseGrouped(Text);
    return Value && *Value >= 0.0f ? *Value : Setting.DefaultValue();
}
inline float ParseAny(const TSetting<float>& Setting, const std::string* Text)
{
    return ParseGrouped(Text).value_or(Setting.DefaultValue());
}
// Exactly "100" is centimetres; anything else whole units.
inline FQuantizationPreset ParseRepScale(const TSetting<FQuantizationPreset>&, const std::string* Text)
{
    return Text != nullptr && *Text == "100" ? FRepMovement::FinePrecision : FRepMovement::WholeUnitPrecision;
}
} // namespace Detail

using FPositive = TSetting<float>;

inline const FPositive Speed{"PROJECTILE_SPEED", "float above 0", 4000.0f, "4000", &Detail::ParsePositive,
                             "throw speed of items without a throw speed of their own, units/s"};
inline const FPositive Lifetime{"PROJECTILE_LIFETIME", "float above 0", 15.0f, "15", &Detail::ParsePositive,
                                "seconds a thrown item lives when it never goes off"};
inline const FPositive PostThrowEndDelay{"PROJECTILE_END_DELAY", "float above 0", 0.4f, "0.4",
                                         &Detail::ParsePositive,
                                         "seconds from a throw to the end of its throw ability"};
inline const FPositive GravityScale{"PROJECTILE_GRAVITY_SCALE", "float above 0", 0.8f, "0.8",
                                    &Detail::ParsePositive, "share of the world gravity a thrown item falls with"};
inline const FPositive ExplosionRadius{"PROJECTILE_RADIUS", "float above 0", 500.0f, "500", &Detail::ParsePositive,
                                       "explosion radius of items without one of their own"};
inline const FPositive PlayerDamage{"PROJECTILE_DAMAGE", "float above 0", 100.0f, "100", &Detail::ParsePositive,
                                    "explosion damage to pawns of items without a stats row"};
inline const FPositive EnvironmentDamage{"PROJECTILE_ENV_DAMAGE", "float above 0", 375.0f, "375",
                                         &Detail::ParsePositive,
                                         "explosion damage to builds and props of items without a stats row"};
inline const TSetting<float> Bounciness{"PROJECTILE_BOUNCINESS", "float, 0 or more", 0.3f, "0.3",
                                        &Detail::ParseNonNegative, "share of the normal speed kept at a bounce"};
inline const TSetting<float> BounceFriction{"PROJECTILE_FRICTION", "float, 0 or more", 0.4f, "0.4",
                                            &Detail::ParseNonNegative,
                                            "share of the tangential speed a contact takes away"};
inline const FPositive KillDelay{"PROJECTILE_KILL_DELAY", "float above 0", 1.0f, "1", &Detail::ParsePositive,
                                 "seconds an exploded projectile stays before it is removed"};
inline const FPositive FuseTime{"PROJECTILE_FUSE", "float above 0", 2.75f, "2.75", &Detail::ParsePositive,
                                "fuse of a thrown item, seconds"};
inline const FPositive WorldGravity{"WORLD_GRAVITY_Z", "float above 0", 2800.0f, "2800", &Detail::ParsePositive,
                                    "gravity of thrown items, vehicle shots and undriven vehicles, units/s^2"};
inline const FSwitchSetting MeasuredFloorLowers{"PROJECTILE_MEASURED_FLOOR_LOWERS", ESettingSwitch::OnOnlyIfOne,
                                                "the simple flight takes measured ground even below the baked floor"};
inline const TSetting<float> PushMomentumMaxSeconds{"PUSH_MOMENTUM_MAX_SECONDS", "float", 12.0f, "12",
                                                    &Detail::ParseAny, "time limit of a launched pawn's flight watch"};
inline const TSetting<float> LowGravityMaxSeconds{"SHOCKWAVE_LOWGRAV_MAX_SECONDS", "float", 12.0f, "12",
                                                  &Detail::ParseAny,
                                                  "time limit of a watch that holds low gravity or a cannon effect"};
inline const FSwitchSetting Regrant{"PROJECTILE_REGRANT", ESettingSwitch::OnUnlessZero,
                                    "after a throw the throw ability is granted afresh"};
inline const TSetting<FQuantizationPreset> RepScale{
    "PROJECTILE_REP_SCALE", "text", FRepMovement::WholeUnitPrecision, "whole units (24 bits)", &Detail::ParseRepScale,
    "exactly \"100\": a thrown item's replicated location in centimetres (30 bits)"};
inline const TSetting<float> SpawnReach{"PROJECTILE_SPAWN_REACH", "float above 0", 300.0f, "300",
                                        &Detail::ParsePositive,
                                        "farthest a client may put a throw's start from its pawn; farther starts "
                                        "at the pawn"};

// The flight.
inline const TSetting<float> CollisionRadius{"PROJECTILE_COLLISION_RADIUS", "float, 0 or more", 12.0f, "12",
                                             &Detail::ParseNonNegative,
                                             "radius of the sphere a thrown item is swept as"};
inline const FSwitchSetting HitBodies{"PROJECTILE_HIT_BODIES", ESettingSwitch::OnUnlessZero,
                                      "thrown items also hit vehicles, players and the other moving bodies"};
inline const FSwitchSetting BlastLineOfSight{"BLAST_WORLD_LINE_OF_SIGHT", ESettingSwitch::OnUnlessZero,
                                             "the map blocks explosions and grenade effects"};

// Dynamite.
inline const FSwitchSetting TntCookCue{"TNT_COOK_CUE", ESettingSwitch::OnUnlessZero,
                                       "the cook effect and fuse cue of lit dynamite"};
inline const FSwitchSetting TntRethrow{"TNT_RETHROW", ESettingSwitch::OnUnlessZero, "lit dynamite can be picked up"};
inline const FSwitchSetting TntRethrowRegrant{"TNT_RETHROW_REGRANT", ESettingSwitch::OnUnlessZero,
                                              "after a rethrow the rethrow ability is granted afresh"};

// Explosions, deployables and effects.
inline const FSwitchSetting ExplosionMapProps{"EXPLOSION_MAP_PROPS", ESettingSwitch::OnUnlessZero,
                                              "explosions damage the map's baked props"};
inline const FSwitchSetting Deployables{"DEPLOYABLES", ESettingSwitch::OnUnlessZero,
                                        "deployable items put their pieces down"};
inline const FSwitchSetting ShockwaveDestruction{"SHOCKWAVE_DESTRUCTION", ESettingSwitch::OnUnlessZero,
                                                 "pawns thrown by a shockwave smash through builds and props"};
inline const FSwitchSetting GrenadePushMomentum{"GRENADE_PUSH_MOMENTUM", ESettingSwitch::OnOnlyIfOne,
                                                "knock grenades also set the thrown pawns' push momentum"};
inline const FSwitchSetting VehicleGrenadeLaunch{"VEHICLE_GRENADE_LAUNCH", ESettingSwitch::OnOnlyIfOne,
                                                 "knock grenades also throw undriven vehicles"};
inline const TSetting<float> VehicleKnockScale{"VEHICLE_KNOCK_SCALE", "float", 1.0f, "1", &Detail::ParseAny,
                                               "scale of a knock grenade's throw speed for vehicles"};

// Launches.
inline const FSwitchSetting VehicleCannonCue{"VEHICLE_CANNON_CUE", ESettingSwitch::OnUnlessZero,
                                             "the looping cue of a pawn fired from the push cannon"};
inline const FSwitchSetting VehicleCannonEffect{"VEHICLE_CANNON_EFFECT", ESettingSwitch::OnUnlessZero,
                                                "the launched effect of a pawn fired from the push cannon"};
inline const FSwitchSetting VehicleCannonAbility{"VEHICLE_CANNON_ABILITY", ESettingSwitch::OnUnlessZero,
                                                 "the launched ability, granted once the fired pawn falls"};
inline const FSwitchSetting VehicleCannonActivate{"VEHICLE_CANNON_ACTIVATE", ESettingSwitch::OnOnlyIfOne,
                                                  "also tell the owning client the launched ability is active"};
inline const FSwitchSetting ShockwaveFx{"SHOCKWAVE_FX", ESettingSwitch::OnUnlessZero,
                                        "the low-gravity aura of pawns thrown by a shockwave"};

} // namespace vorel::ProjectileSettings

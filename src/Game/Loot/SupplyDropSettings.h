#pragma once

#include "Core/Setting.h"

// The supply drops' keys. SPAWN_AT_WARMUP is shared with the llamas
// (LootSettings), SUPPLY_DROP_FALL with the crate's opening properties
// (ActorChannelSettings).
namespace vorel::SupplyDropSettings
{

// Waves.
inline const FSwitchSetting Enabled{"SUPPLY_DROPS_ENABLED", ESettingSwitch::OnUnlessZero,
                                    "drop supply crates during the match"};
inline const FTextSetting Schedule{"SUPPLY_DROP_SCHEDULE", "",
                                   "exactly \"interval\": waves from the world's start; else by safe-zone phase"};
inline const FFloatSetting Interval{"SUPPLY_DROP_INTERVAL", 180.0f, "base seconds between supply-drop waves"};
inline const FFloatSetting Deviation{"SUPPLY_DROP_DEVIATION", 30.0f,
                                     "spread of the interval, or the safe-zone schedule's extra delay, in seconds"};
inline const FIntSetting PerWave{"SUPPLY_DROP_COUNT", 2, "crates per wave of the interval schedule"};
inline const FFloatSetting Cap{"SUPPLY_DROP_CAP", 8.0f,
                               "most crates live at once, truncated to a whole number; 0 or less turns the cap off"};
inline const FIntSetting Seed{"SUPPLY_DROP_SEED", 20191002, "seed of the supply drops' draws"};
inline const FFloatSetting WarmupRadius{"WARMUP_SUPPLY_DROP_RADIUS", 900.0f,
                                        "radius of the interval schedule's ring around the warmup island, in units"};
inline const FFloatSetting GroundOffset{"SUPPLY_DROP_GROUND_OFFSET", 56.0f,
                                        "height of a crate's origin above what it rests on, in units"};

// Crates.
inline const FSwitchSetting ServerFall{"SUPPLY_DROP_SERVER_FALL", ESettingSwitch::OnUnlessZero,
                                       "the server moves falling crates; off: the clients do, the server keeps the time"};
inline const FOptionalFloatSetting Height{"SUPPLY_DROP_HEIGHT", "random 28000 to 32000", ESettingNumber::Plain,
                                          "a crate's start height above its spot, used when above 0"};
inline const FOptionalFloatSetting Speed{"SUPPLY_DROP_SPEED", "random 475 to 525", ESettingNumber::Plain,
                                         "a crate's descent speed under its balloon, used when above 0"};
inline const FFloatSetting PopGravity{"SUPPLY_DROP_POP_GRAVITY", 2000.0f,
                                      "pull on a server-moved crate once its balloon is down, units per second squared"};
inline const FSwitchSetting GravityRpc{"SUPPLY_DROP_GRAVITY_RPC", ESettingSwitch::OnUnlessZero,
                                       "send Multicast_ApplyGravityForFall to the clients of a falling crate"};
inline const FSwitchSetting MapIcon{"SUPPLY_DROP_MAP_ICON", ESettingSwitch::OnUnlessZero,
                                    "show each crate in the special-actor list"};
inline const FSwitchSetting Balloon{"SUPPLY_DROP_BALLOON", ESettingSwitch::OnUnlessZero, "crates hang under a balloon"};
inline const FOptionalFloatSetting BalloonHealth{"SUPPLY_DROP_BALLOON_HEALTH", "by team size: 250, 500 or 750",
                                                 ESettingNumber::Plain, "a balloon's hit points"};
inline const FSwitchSetting BalloonHealthBar{"SUPPLY_DROP_BALLOON_HEALTHBAR", ESettingSwitch::OnUnlessZero,
                                             "a balloon carries a health bar shown from its first damage"};

} // namespace vorel::SupplyDropSettings

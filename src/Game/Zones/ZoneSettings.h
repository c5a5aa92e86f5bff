#pragma once

#include "Core/Setting.h"

// The world zones' and map events' keys. The immunity window that a vent
// keeps after the pawn leaves is GameModeSettings::ShockwaveImmunitySeconds,
// shared with the launches that grant the same protection.
namespace vorel::ZoneSettings
{

// Prop possession.
inline const FSwitchSetting PropPossession{"PROP_POSSESSION", ESettingSwitch::OnUnlessZero,
                                           "the Swamp's possess ability turns a pawn into a prop; off stops new ones"};

// Rift zones and the dance pulse.
inline const FSwitchSetting RiftZones{"RIFT_ZONES", ESettingSwitch::OnUnlessZero,
                                      "the six rift zones' cues, effects and abilities; off freezes every entry"};
inline const FSwitchSetting GothamOverrides{"GOTHAM_OVERRIDES", ESettingSwitch::OnUnlessZero,
                                            "entering Razode Dozo puts on its glider and back item"};
inline const FSwitchSetting GreenGlopDance{"GREENGLOP_DANCE", ESettingSwitch::OnUnlessZero,
                                           "the minute dance pulse of Virur Urudod"};
inline const FSwitchSetting GreenGlopTacos{"GREENGLOP_TACOS", ESettingSwitch::OnUnlessZero,
                                           "food falls into Virur Urudod while a dance pulse runs"};

// Vents.
inline const FSwitchSetting VentZones{"VENT_ZONES", ESettingSwitch::OnUnlessZero,
                                      "the map's five vents: immunity, the updraft's vortex and launch"};
inline const FSwitchSetting VentUnlockGlider{"VENT_UNLOCK_GLIDER", ESettingSwitch::OnUnlessZero,
                                             "an open glider entering the updraft is held open for 0.35 s"};
inline const FSwitchSetting VentGeyserFx{"VENT_GEYSER_FX", ESettingSwitch::OnUnlessZero,
                                         "the updraft's geyser actor switches on for 5 s after each entry"};
inline const FFloatSetting VentLaunchZ{"VENT_LAUNCH_Z", 500.0f,
                                       "upward speed added on entering the updraft, units per second"};

// Sleeping stars.
inline const FSwitchSetting SleepyStars{"SLEEPY_STARS", ESettingSwitch::OnUnlessZero,
                                        "a loot star falls on the ruined town every 15 s while a player is near"};

// Elimination siphon.
inline const FOptionalFlagSetting Siphon{"SIPHON", "on under rules other than the base ones, off under the base",
                                         "an eliminator gets health and shield, the victim drops materials"};
inline const FFloatSetting SiphonHeal{"SIPHON_HEAL", 50.0f,
                                      "health, then shield with what does not fit, per elimination"};
inline const FIntSetting SiphonDropMaterials{"SIPHON_DROP_MATERIALS", 50,
                                             "count of each building material the victim drops; 0 or less none"};

// Speed signs.
inline const FSwitchSetting SpeedSigns{"SPEED_SIGNS", ESettingSwitch::OnUnlessZero,
                                       "the three speed signs measure what passes them"};

// Lava.
inline const FSwitchSetting LavaDamage{"LAVA_DAMAGE", ESettingSwitch::OnUnlessZero,
                                       "a bounce on lava deals 1 damage, at most twice a second per player"};

} // namespace vorel::ZoneSettings

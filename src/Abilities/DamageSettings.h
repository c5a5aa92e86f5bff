#pragma once

#include "Core/Setting.h"

// The damage, healing, elimination and consumable-use keys, read from the
// world's options whenever an operation runs.
namespace vorel::DamageSettings
{

// Damage and cues.
inline const FFloatSetting WeaponDamage{"WEAPON_DAMAGE", 20.0f,
                                        "flat damage of a player hit whose weapon has no stats row"};
inline const FOptionalTextSetting DamageEffect{"DAMAGE_EFFECT",
                                               "effect asset of the victim's health-change cue; absent or empty: "
                                               "the storm damage effect"};
inline const FSwitchSetting WarmupNoDeath{"WARMUP_NO_DEATH", ESettingSwitch::OnUnlessZero,
                                          "damage during the warmup leaves at least 1 health"};
inline const FSwitchSetting HealthBarNudge{"HEALTH_BAR_NUDGE", ESettingSwitch::OnOnlyIfOne,
                                           "each hit moves MaxHealth by 0.01 up and down, so clients redraw the bar"};
inline const FOptionalTextSetting AreaDamageCue{"AREA_DAMAGE_CUE",
                                                "exactly \"batched\": area damage sends the ordinary cues instead "
                                                "of the area cue"};
inline const FSwitchSetting AttackerDamageCue{"ATTACKER_DAMAGE_CUE", ESettingSwitch::OnUnlessZero,
                                              "send the hit cue to everyone who sees the attacker"};
inline const FSwitchSetting StormDamageCue{"STORM_DAMAGE_CUE", ESettingSwitch::OnOnlyIfOne,
                                           "storm damage also sends its victim the batched damage cue"};
inline const FSwitchSetting HealCues{"HEAL_CUES", ESettingSwitch::OnUnlessZero,
                                     "send heal cues (at most one per kind per second per player)"};
inline const FOptionalTextSetting HealthDebugRamp{"HEALTH_DEBUG_RAMP",
                                                  "debug ramp of every player's health: \"health\", \"max\" or "
                                                  "another word; absent or empty: off"};
inline const FFloatSetting HealthDebugRampPeriod{"HEALTH_DEBUG_RAMP_PERIOD", 3.0f,
                                                 "seconds between two debug ramp steps"};

// Eliminations.
inline const FFloatSetting DeathLingerSeconds{"DEATH_LINGER_SECONDS", 0.01f, ESettingNumber::GroupedDigits,
                                              "seconds between an elimination's report and its body handling"};
inline const FSwitchSetting DeathKeepBody{"DEATH_KEEP_BODY", ESettingSwitch::OnOnlyIfOne,
                                          "an eliminated pawn stays possessed; no respawn or spectating follows"};
inline const FSwitchSetting DeathTearOff{"DEATH_TEAR_OFF", ESettingSwitch::OnUnlessZero,
                                         "an eliminated pawn is torn off as a corpse; \"0\": destroyed"};
inline const FSwitchSetting DeathGotoState{"DEATH_GOTO_STATE", ESettingSwitch::OnOnlyIfOne,
                                           "send ClientGotoState Spectating with the body handling"};
inline const FSwitchSetting DeathSpectate{"DEATH_SPECTATE", ESettingSwitch::OnUnlessZero,
                                          "players who do not respawn spectate other players"};
inline const FFloatSetting DeathSpectateDelay{"DEATH_SPECTATE_DELAY", 5.0f,
                                              "seconds from the body handling to the first spectating target"};
inline const FFloatSetting DeathSpectateRepeat{"DEATH_SPECTATE_REPEAT", 2.0f,
                                               "seconds between two checks of a spectator's target"};
inline const FSwitchSetting DeathSpectateState{"DEATH_SPECTATE_STATE", ESettingSwitch::OnUnlessZero,
                                               "send ClientGotoState Spectating with a spectator's first target"};
inline const FSwitchSetting DeathAbility{"DEATH_ABILITY", ESettingSwitch::OnUnlessZero,
                                         "activate the granted death ability when an elimination is reported"};
inline const FSwitchSetting DeathAbilityEventData{"DEATH_ABILITY_EVENT_DATA", ESettingSwitch::OnUnlessZero,
                                                  "the death ability's activation carries event data"};
inline const FFloatSetting DeathReportKillerWait{"DEATH_REPORT_KILLER_WAIT", 3.0f,
                                                 "seconds a report waits for the killer to be known to the victim's "
                                                 "client before it goes out without the killer"};

// Consumables.
inline const FSwitchSetting ConsumableUseTime{"CONSUMABLE_USE_TIME", ESettingSwitch::OnUnlessZero,
                                              "a healing item takes effect after its use time; \"0\": at once"};

} // namespace vorel::DamageSettings

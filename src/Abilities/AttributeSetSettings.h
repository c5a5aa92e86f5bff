#pragma once

#include "Core/Setting.h"

// The movement and stamina values a player's sets take at login, from the
// world's options. Plain invariant numbers (no digit grouping); no clamp, so
// zero and negative values are used as given.
namespace vorel::AttributeSetSettings
{

inline const FFloatSetting WalkSpeed{"WALK_SPEED", 200.0f, "a player's walk speed, units per second"};
inline const FFloatSetting RunSpeed{"RUN_SPEED", 410.0f, "a player's run speed, units per second"};
inline const FFloatSetting SprintSpeed{"SPRINT_SPEED", 550.0f, "a player's sprint speed, units per second"};
inline const FFloatSetting CrouchedRunSpeed{"CROUCHED_RUN_SPEED", 290.0f,
                                            "a crouching player's run speed, units per second"};
inline const FFloatSetting CrouchedSprintSpeed{"CROUCHED_SPRINT_SPEED", 420.0f,
                                               "a crouching player's sprint speed, units per second"};
inline const FFloatSetting BackwardSpeedMultiplier{"BACKWARD_SPEED_MULTIPLIER", 0.65f,
                                                   "factor on a player's speed when moving backwards"};
inline const FFloatSetting JumpHeight{"JUMP_HEIGHT", 1.0f, "factor on a player's jump height"};
inline const FFloatSetting SpeedMultiplier{"SPEED_MULTIPLIER", 1.0f, "factor on all of a player's speeds"};
inline const FFloatSetting Stamina{"STAMINA", 100.0f, "a player's stamina at login"};
inline const FFloatSetting StaminaRegenRate{"STAMINA_REGEN_RATE", 10.0f, "stamina a player regains per second"};
inline const FFloatSetting StaminaRegenDelay{"STAMINA_REGEN_DELAY", 1.0f,
                                             "seconds before a player's stamina starts to come back"};
inline const FFloatSetting MaxStamina{"MAX_STAMINA", 100.0f, "a player's stamina maximum"};

} // namespace vorel::AttributeSetSettings

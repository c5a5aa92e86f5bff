#pragma once

#include "Core/Setting.h"

#include <optional>

// The keys of the grappling hooks and the exploding arrows. Each is read from
// the world's options at every use, so a changed value applies at once. The
// two whose default is a projectile row's own value are optional: absent or
// unparsable leaves the row's value.
namespace vorel::GrapplerSettings
{

inline const FOptionalFloatSetting ExplosiveBowSpeed{"EXPLOSIVE_BOW_SPEED", "the exploding arrow's own speed",
                                                     ESettingNumber::Plain,
                                                     "launch speed of exploding arrows in units per second"};
inline const FSwitchSetting Travel{"GRAPPLER_TRAVEL", ESettingSwitch::OnUnlessZero,
                                   "a hook that reaches a surface bites (0: every hook misses)"};
inline const FFloatSetting RetractScale{"GRAPPLER_RETRACT_SCALE", 1.0f,
                                        "factor on the time a missed hook takes to come back and free its user"};
inline const FSwitchSetting Cape{"GRAPNEL_CAPE", ESettingSwitch::OnUnlessZero,
                                 "a biting glider grapnel opens the cape glider on its user"};
inline const FOptionalFloatSetting GrapnelHookLifespan{"GRAPNEL_HOOK_LIFESPAN", "the glider grapnel's own lifespan",
                                                       ESettingNumber::Plain,
                                                       "seconds a biting glider-grapnel hook stays"};
inline const FSwitchSetting RopeLock{"GRAPPLER_ROPE_LOCK", ESettingSwitch::OnUnlessZero,
                                     "a fired hook holds its user in the rope-active effect (0: no effect)"};

} // namespace vorel::GrapplerSettings

#pragma once

#include "Core/Setting.h"

namespace vorel
{

// The world settings of the special items and powers. Each is a switch read
// from the world's resolved table at every use, so a preset or a per-world
// override takes effect on the next tick.
namespace GadgetSettings
{
inline const FSwitchSetting Gadgets{"GADGETS", ESettingSwitch::OnUnlessZero,
                                    "\"0\": carried gadgets are neither applied nor ticked"};
inline const FSwitchSetting Set{"GADGET_SET", ESettingSwitch::OnUnlessZero,
                                "\"0\": a jetpack is applied without its fuel set (no fuel is kept)"};
inline const FSwitchSetting Ability{"GADGET_ABILITY", ESettingSwitch::OnUnlessZero,
                                    "\"0\": a plain gadget grants no ability"};
inline const FSwitchSetting Effect{"GADGET_EFFECT", ESettingSwitch::OnUnlessZero,
                                   "\"0\": a plain gadget adds no gameplay effect"};
inline const FSwitchSetting Part{"GADGET_PART", ESettingSwitch::OnUnlessZero,
                                 "\"0\": a plain gadget leaves the backpack part as it was"};
inline const FSwitchSetting Flush{"GADGET_FLUSH", ESettingSwitch::OnOnlyIfOne,
                                  "\"1\": a gadget's changes are replicated at once instead of with the next pass"};
inline const FSwitchSetting Chill{"CHILL", ESettingSwitch::OnUnlessZero,
                                  "\"0\": chiller grenades and traps give nobody icy feet"};
inline const FSwitchSetting GauntletOnlookerAnims{"GAUNTLET_ONLOOKER_ANIMS", ESettingSwitch::OnUnlessZero,
                                                  "\"0\": the gauntlet's montages are not played for onlookers"};
inline const FSwitchSetting GauntletPrimeOnlookers{"GAUNTLET_PRIME_ONLOOKERS", ESettingSwitch::OnUnlessZero,
                                                   "\"0\": other clients are not handed the gauntlet's passive"};
inline const FSwitchSetting ShadowBomb{"SHADOW_BOMB", ESettingSwitch::OnUnlessZero,
                                       "\"0\": shadow bomb activations are ignored"};
inline const FSwitchSetting ShadowBombBurst{"SHADOW_BOMB_BURST", ESettingSwitch::OnUnlessZero,
                                            "\"0\": a shadow bomb shrouds without its smoke-burst projectile"};
inline const FSwitchSetting Bush{"BUSH", ESettingSwitch::OnUnlessZero,
                                 "\"0\": the bush disguise is left to the consumables"};

// The thrown specials. Each switch leaves its item a plain thrown projectile
// (or, for the tower and the strike, an explosion that builds or calls in
// nothing).
inline const FSwitchSetting JunkRift{"JUNK_RIFT", ESettingSwitch::OnUnlessZero,
                                     "\"0\": a junk rift explodes without opening a rift"};
inline const FSwitchSetting JunkRiftExtras{"JUNK_RIFT_EXTRAS", ESettingSwitch::OnUnlessZero,
                                           "\"0\": a junk rift drops its falling prop but no supply boxes"};
// Range-checked where it is read: only 0 to 3 name a row.
inline const FOptionalIntSetting JunkRiftMesh{"JUNK_RIFT_MESH", "random",
                                              "0 to 3 picks the junk rift's falling prop; anything else draws one"};
inline const FSwitchSetting Didodezo{"DIDODEZO", ESettingSwitch::OnUnlessZero,
                                     "\"0\": the didodezo flies as a plain thrown projectile"};
inline const FSwitchSetting DidodezoHoming{"DIDODEZO_HOMING", ESettingSwitch::OnUnlessZero,
                                           "\"0\": a didodezo never homes on the enemy it was aimed at"};
inline const FSwitchSetting C4{"C4", ESettingSwitch::OnUnlessZero, "\"0\": a C4 throw spawns no charge"};
// No clamp: a negative delay sets the charges off at the next tick, which
// is what an operator asking for one means.
inline const FFloatSetting C4DetonateDelay{"C4_DETONATE_DELAY", 0.324f,
                                           "seconds from a detonator press to its first charge going off"};
inline const FSwitchSetting RiftItem{"RIFT_ITEM", ESettingSwitch::OnUnlessZero,
                                     "\"0\": using the rift item opens no rift"};
inline const FSwitchSetting MapRifts{"MAP_RIFTS", ESettingSwitch::OnUnlessZero,
                                     "\"0\": the map's rift spots open no rift"};
// Read once, at a match's first tick.
inline const FSwitchSetting ZeroPointRift{"ZERO_POINT_RIFT", ESettingSwitch::OnUnlessZero,
                                          "\"0\" at the first tick: no standing Zero Point rift this match"};
inline const FSwitchSetting PortAZorv{"PORT_A_ZORV", ESettingSwitch::OnUnlessZero,
                                      "\"0\": the instant tower's grenade builds nothing"};
inline const FSwitchSetting Airstrike{"AIRSTRIKE", ESettingSwitch::OnUnlessZero,
                                      "\"0\": the airstrike marker explodes without a strike"};
} // namespace GadgetSettings

} // namespace vorel

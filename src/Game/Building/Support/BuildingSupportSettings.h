#pragma once

#include "Core/Setting.h"

namespace vorel
{

// The world settings structural support reads: the touch test, the recheck
// and its waves, placement trust, world support, the building tick and
// destruction. Numbers parse without regard to locale; an absent or
// unparsable value takes the default.
namespace BuildingSupportSettings
{
inline const FSwitchSetting Connectivity{"STRUCTURAL_CONNECTIVITY", ESettingSwitch::OnUnlessZero,
                                         "\"0\": pieces touch by pivot distance alone, and nothing is trusted"};
inline const FSwitchSetting ConnectivityNative{"CONNECTIVITY_NATIVE", ESettingSwitch::OnUnlessZero,
                                               "\"0\": patterns placed from structural cells, touch radius 1 cell"};
inline const FFloatSetting YawOffset{"CONNECTIVITY_YAW_OFFSET", 0.0f,
                                     "degrees added to walls' and other pieces' yaw before an own pattern lookup"};
inline const FFloatSetting FloorYawOffset{"CONNECTIVITY_FLOOR_YAW_OFFSET", 90.0f,
                                          "degrees added to floors' and roofs' yaw before an own pattern lookup"};
inline const FFloatSetting StairYawOffset{"CONNECTIVITY_STAIR_YAW_OFFSET", 90.0f,
                                          "degrees added to stairs' yaw before an own pattern lookup"};
inline const FSwitchSetting MirrorFlip{"CONNECTIVITY_MIRROR_FLIP", ESettingSwitch::OnUnlessZero,
                                       "a pattern is looked up mirrored when the piece's mirror flag differs from this"};
inline const FFloatSetting CollapseDelay{"STRUCTURAL_COLLAPSE_DELAY", 0.25f,
                                         "seconds before every piece of a collapse wave breaks; any number is used"};
inline const FOptionalFloatSetting CascadeStep{"STRUCTURAL_CASCADE_STEP", "0.1", ESettingNumber::GroupedDigits,
                                               "seconds per structural cell from the nearest break; below 0 gives 0.1"};
inline const FSwitchSetting Debug{"STRUCTURAL_DEBUG", ESettingSwitch::OnOnlyIfOne,
                                  "\"1\": every piece is dumped after each flood fill"};
inline const FSwitchSetting TrustPlacement{"STRUCTURAL_TRUST_PLACEMENT", ESettingSwitch::OnUnlessZero,
                                           "\"0\": a client's placement is never taken on trust"};
inline const FSwitchSetting AttestGround{"STRUCTURAL_ATTEST_GROUND", ESettingSwitch::OnUnlessZero,
                                         "\"0\": a lone unsupported piece never makes its cell ground"};
// A lone placement attests its cell for the rest of the match, so a client
// placing and breaking lone pieces would grow the set without end.
inline const FIntSetting AttestedCellsMax{"STRUCTURAL_ATTESTED_CELLS_MAX", 4096, FSettingAtLeast{0},
                                          "most cells one world takes as ground on the clients' word"};
inline const FOptionalFloatSetting SlowMs{"STRUCTURAL_SLOW_MS", "250", ESettingNumber::Plain,
                                          "milliseconds from which a building tick is reported; 0 or less gives 250"};
inline const FSwitchSetting NativeGround{"STRUCTURAL_NATIVE_GROUND", ESettingSwitch::OnUnlessZero,
                                         "\"0\": a piece's slot is not tested against the exact landscape and hulls"};
inline const FSwitchSetting WalkedGround{"STRUCTURAL_WALKED_GROUND", ESettingSwitch::OnOnlyIfOne,
                                         "\"1\": recorded walked ground holds pieces"};
inline const FFloatSetting LifespanAfterDeath{"BUILDING_LIFESPAN_AFTER_DEATH", 5.0f,
                                              "seconds from a piece's destruction to the removal of its actor"};
inline const FSwitchSetting DeadSupports{"STRUCTURAL_DEAD_SUPPORTS", ESettingSwitch::OnOnlyIfOne,
                                         "\"1\": a piece destroyed by damage holds its neighbours until its actor goes"};
inline const FSwitchSetting CollapseBurst{"STRUCTURAL_COLLAPSE_BURST", ESettingSwitch::OnUnlessZero,
                                          "\"0\": a piece breaking in a collapse wave is not flagged bInstantDeath"};
} // namespace BuildingSupportSettings

} // namespace vorel

#pragma once

#include "Core/Setting.h"

namespace vorel::ActorChannelSettings
{

// Reception of client RPCs, read through the channel's world at each field.
inline const FTextSetting RpcDump{"RPC_DUMP", "",
                                  "comma-separated names of incoming RPC fields whose raw bits are printed once"};
inline const FSwitchSetting VehicleInputAck{"VEHICLE_INPUT_ACK", ESettingSwitch::OnUnlessZero,
                                            "acknowledge the time stamps of the unreliable vehicle inputs"};

// The opening bunch.
inline const FOptionalTextSetting ReplayoutProbeHandle{"REPLAYOUT_PROBE_HANDLE",
                                                       "integer handle of the layout probe; the probe is on when it "
                                                       "parses and is not 0"};
inline const FTextSetting ReplayoutProbeActor{"REPLAYOUT_PROBE_ACTOR", "APlayerController",
                                              "text the actor's class name must contain (any case) for the probe"};
inline const FSwitchSetting AscOnOpen{"ASC_ON_OPEN", ESettingSwitch::OnOnlyIfOne,
                                      "send the ability system component right after the opening bunch"};

// The update gates.
inline const FFloatSetting PlayerStateFrequency{"NET_PS_FREQUENCY", 10.0f,
                                                "cap in updates per second for player states"};
inline const FSwitchSetting UpdateReal{"NET_UPDATE_REAL", ESettingSwitch::OnUnlessZero,
                                       "apply the class caps of the update frequency"};
inline const FFloatSetting RepNear{"REP_NEAR", 5000.0f, "distance within which no distance cap applies"};
inline const FFloatSetting RepMid{"REP_MID", 15000.0f, "distance within which the cap is 30 per second"};
inline const FFloatSetting RepFar{"REP_FAR", 50000.0f,
                                  "distance within which the cap is 10 per second; beyond it 3 per second"};
inline const FSwitchSetting DistanceScaling{"REP_DISTANCE_SCALING", ESettingSwitch::OnUnlessZero,
                                            "apply the distance tiers"};
inline const FSwitchSetting GliderRedeployOwner{"GLIDER_REDEPLOY_OWNER", ESettingSwitch::OnUnlessZero,
                                                "a redeploying pawn sends bIsSkydiving to its owner too"};
inline const FSwitchSetting MechAscRefDelay{"MECH_ASC_REF_DELAY", ESettingSwitch::OnUnlessZero,
                                            "hold back a mech's ability-system reference until it is refreshed"};
inline const FSwitchSetting PlaylistCustomDelta{"PLAYLIST_CUSTOM_DELTA", ESettingSwitch::OnUnlessZero,
                                                "write the game state's playlist field"};

// Component blocks.
inline const FSwitchSetting VehicleSeats{"VEHICLE_SEATS", ESettingSwitch::OnUnlessZero,
                                         "the vehicle seat component block"};
inline const FSwitchSetting BuildingAttrSet{"BUILDING_ATTR_SET", ESettingSwitch::OnOnlyIfOne,
                                            "the attribute-set pair also for player-placed pieces that are not "
                                            "traps"};
inline const FSwitchSetting AbilitiesToAll{"ABILITIES_TO_ALL", ESettingSwitch::OnOnlyIfOne,
                                           "another player's abilities go to every connection, not only its "
                                           "owner's"};
inline const FSwitchSetting EffectsToAll{"EFFECTS_TO_ALL", ESettingSwitch::OnOnlyIfOne,
                                         "another player's active effects go to every connection, not only its "
                                         "owner's"};
inline const FSwitchSetting AscMustBeMapped{"ASC_MUST_BE_MAPPED", ESettingSwitch::OnUnlessZero,
                                            "keep the must-be-mapped GUIDs of an ability system bunch; off: drop "
                                            "them"};

// The initial property sets.
inline const FSwitchSetting ZiplineReplicateState{"ZIPLINE_REPLICATE_STATE", ESettingSwitch::OnUnlessZero,
                                                  "zipline-state names for pawns with the zipline latch"};
inline const FSwitchSetting AircraftAbsoluteTimes{"AIRCRAFT_ABSOLUTE_TIMES", ESettingSwitch::OnUnlessZero,
                                                  "five absolute time names for the aircraft"};
inline const FSwitchSetting ReplicatePlayerName{"REPLICATE_PLAYER_NAME", ESettingSwitch::OnUnlessZero,
                                                "PlayerNamePrivate for player states"};
inline const FSwitchSetting PickupReplicateMovement{"PICKUP_REPLICATE_MOVEMENT", ESettingSwitch::OnUnlessZero,
                                                    "the movement pair for pickups that replicate movement"};
inline const FOptionalFlagSetting ProjectileReplicateMovement{
    "PROJECTILE_REPLICATE_MOVEMENT", "PROJECTILE_EXACT_PHYSICS decides",
    "the movement pair in the projectile base set"};
inline const FSwitchSetting ProjectileExactPhysics{"PROJECTILE_EXACT_PHYSICS", ESettingSwitch::OnUnlessZero,
                                                   "the movement pair in the projectile base set, where "
                                                   "PROJECTILE_REPLICATE_MOVEMENT leaves it open"};
inline const FSwitchSetting VehicleTrackPosition{"VEHICLE_TRACK_POSITION", ESettingSwitch::OnUnlessZero,
                                                 "a driven vehicle follows its driver, and sends the movement pair"};
inline const FSwitchSetting DoorRotOffset{"DOOR_ROT_OFFSET", ESettingSwitch::OnUnlessZero,
                                          "DoorDesiredRotOffset for walls"};
inline const FSwitchSetting SupplyDropFall{"SUPPLY_DROP_FALL", ESettingSwitch::OnUnlessZero,
                                           "the fall names for supply drops"};
inline const FSwitchSetting MechShieldAttach{"MECH_SHIELD_ATTACH", ESettingSwitch::OnUnlessZero,
                                             "shield bubbles get the attachment group; off: the movement pair"};
inline const FSwitchSetting C4ReplicateImpact{"C4_REPLICATE_IMPACT", ESettingSwitch::OnOnlyIfOne,
                                              "Impact_Loc for a charge that has stuck"};
inline const FOptionalTextSetting RepDisable{"REP_DISABLE",
                                             "property names (or Class:Name) left out of every initial set, "
                                             "\",\"-separated"};

} // namespace vorel::ActorChannelSettings

#pragma once

#include "Core/Setting.h"

namespace vorel::GameModeSettings
{

// The game state at the start.
inline const FOptionalTextSetting MatchState{"MATCH_STATE", "the game state's first MatchState; unset or empty: "
                                                            "WaitingToStart"};
inline const FOptionalTextSetting GamePhase{"GAME_PHASE", "the game state's first phase, a name or a number"};
inline const FOptionalTextSetting WorldManagerActor{"WORLD_MANAGER_ACTOR", "map-actor path of the world manager"};
inline const FOptionalTextSetting MapInfoActor{"MAP_INFO_ACTOR", "map-actor path of the map info; \"0\": none"};
inline const FOptionalTextSetting PlaylistAsset{"PLAYLIST_ASSET", "asset path of the match's playlist"};
inline const FOptionalIntSetting MaxTeamSize{"PLAYLIST_MAX_TEAM_SIZE", "from the playlist name",
                                             "players per team"};
inline const FOptionalIntSetting PlaylistId{"PLAYLIST_ID", "2", "the game state's CurrentPlaylistId"};
inline const FOptionalTextSetting GameModeClass{"GAME_MODE_CLASS",
                                                "asset path of the game-mode class; empty: the default, \"-\": none"};
inline const FSwitchSetting ManagementActors{"MANAGEMENT_ACTORS", ESettingSwitch::OnUnlessZero,
                                             "spawn the management actors and the team private infos"};
inline const FOptionalFloatSetting GliderDeployDistance{"GLIDER_DEPLOY_DISTANCE", "10000", ESettingNumber::Plain,
                                                        "height above the ground at which gliders open; negative: "
                                                        "unchanged"};
inline const FSwitchSetting GliderRedeploy{"GLIDER_REDEPLOY", ESettingSwitch::OnOnlyIfOne,
                                           "gliders may be redeployed"};

// Login.
inline const FSwitchSetting PlayerNameKeepNewlines{"PLAYER_NAME_KEEP_NEWLINES", ESettingSwitch::OnOnlyIfOne,
                                                   "keep line feeds in player names"};
inline const FIntSetting PlayerNameMaxLength{"PLAYER_NAME_MAX_LENGTH", 20, FSettingAtLeast{1},
                                             "longest player name in UTF-16 units"};
inline const FOptionalIntSetting NamePrecompensate{"NAME_PRECOMPENSATE", "off",
                                                   "per-character shift of player names"};
inline const FOptionalTextSetting PlayerName{"PLAYER_NAME", "every player's name before sanitising; empty: the "
                                                            "URL's Name"};
inline const FIntSetting StartingResources{"STARTING_RESOURCES", 500, FSettingAtLeast{0},
                                           "count of each of the three resource rows"};
inline const FOptionalTextSetting StartingWeapon{"STARTING_WEAPON",
                                                 "item-definition path of the weapon row; empty: the rifle"};
inline const FIntSetting StartingAmmo{"STARTING_AMMO", 120, FSettingAtLeast{1},
                                      "count of the starting weapon's ammunition row"};
inline const FOptionalTextSetting StartingExtraAmmo{"STARTING_EXTRA_AMMO",
                                                    "extra ammunition rows, paths with optional counts; \"none\": "
                                                    "nothing"};
inline const FOptionalTextSetting StartingConsumables{"STARTING_CONSUMABLES",
                                                      "consumable rows, names with optional counts; \"none\": "
                                                      "nothing"};
inline const FOptionalTextSetting LateJoin{"LATE_JOIN", "exactly \"play\": a player joining after the warmup plays; "
                                                        "else spectates"};
inline const FFloatSetting LateJoinSpectateDelay{"LATE_JOIN_SPECTATE_DELAY", 1.0f, ESettingNumber::GroupedDigits,
                                                 "seconds before a late joiner becomes a spectator"};
inline const FFloatSetting PlayerMaxHealth{"PLAYER_MAX_HEALTH", 100.0f, ESettingNumber::GroupedDigits,
                                           "a new player's max health"};
inline const FOptionalFloatSetting PlayerHealth{"PLAYER_HEALTH", "the max health", ESettingNumber::GroupedDigits,
                                                "a new player's health"};
inline const FFloatSetting PlayerMaxShield{"PLAYER_MAX_SHIELD", 100.0f, ESettingNumber::GroupedDigits,
                                           "a new player's max shield"};
inline const FFloatSetting PlayerShield{"PLAYER_SHIELD", 0.0f, ESettingNumber::GroupedDigits,
                                        "a new player's shield"};
inline const FOptionalTextSetting HealthAggregatorEffect{"HEALTH_AGGREGATOR_EFFECT",
                                                         "path of a gameplay effect given at login; empty: none"};
inline const FFloatSetting HealthAggregatorMagnitude{"HEALTH_AGGREGATOR_MAGNITUDE", 0.0f,
                                                     ESettingNumber::GroupedDigits, "that effect's magnitude"};
inline const FSwitchSetting HasStartedPlaying{"HAS_STARTED_PLAYING", ESettingSwitch::OnOnlyIfOne,
                                              "the player state's bHasStartedPlaying"};
inline const FOptionalTextSetting SpawnLocation{"SPAWN_LOCATION", "where players spawn, \"X,Y,Z\""};
inline const FSwitchSetting SpawnEquip{"SPAWN_EQUIP", ESettingSwitch::OnOnlyIfOne,
                                       "a spawned pawn holds the first inventory row"};

// Warmup and the bus.
inline const FFloatSetting WarmupSeconds{"WARMUP_SECONDS", 60.0f, ESettingNumber::GroupedDigits,
                                         "length of the warmup"};
inline const FOptionalTextSetting CreativeGamePhase{"CREATIVE_GAME_PHASE",
                                                    "the phase of a creative world, a name or a number"};
inline const FSwitchSetting AircraftEnabled{"AIRCRAFT_ENABLED", ESettingSwitch::OnOnlyIfOne,
                                            "launch the bus when the warmup ends"};
inline const FSwitchSetting AircraftEarlySpawn{"AIRCRAFT_EARLY_SPAWN", ESettingSwitch::OnOnlyIfOne,
                                               "spawn the bus when the warmup starts"};
inline const FSwitchSetting AircraftMapRoute{"AIRCRAFT_MAP_ROUTE", ESettingSwitch::OnUnlessZero,
                                             "publish the planned route in the game state at the warmup start"};
inline const FOptionalFloatSetting AircraftYaw{"AIRCRAFT_YAW", "random in [0, 360)", ESettingNumber::GroupedDigits,
                                               "the bus's heading in degrees; NaN: random"};
inline const FFloatSetting AircraftHeight{"AIRCRAFT_HEIGHT", 80000.0f, ESettingNumber::GroupedDigits,
                                          "the bus's flight height"};
inline const FFloatSetting AircraftSpeed{"AIRCRAFT_SPEED", 7500.0f, ESettingNumber::GroupedDigits,
                                         "the bus's speed, units per second"};
inline const FIntSetting BusAttachPawn{"BUS_ATTACH_PAWN", 0,
                                       "1: keep the warmup pawn and attach it to the bus"};
inline const FSwitchSetting BusViewTargetReset{"BUS_VIEW_TARGET_RESET", ESettingSwitch::OnUnlessZero,
                                               "at boarding, first set the client's view target to its controller"};
inline const FFloatSetting BusPawnDestroyDelay{"BUS_PAWN_DESTROY_DELAY", 0.0f, ESettingNumber::GroupedDigits,
                                               "seconds after boarding before the warmup pawn is destroyed"};
inline const FIntSetting BusCameraModeName{"BUS_CAMERA_MODE_NAME", 204,
                                           "name index of the camera mode sent at boarding; 0: none"};
inline const FIntSetting BusGotoStateName{"BUS_GOTO_STATE_NAME", 322,
                                          "name index of the controller state sent aboard; 0: none"};
inline const FFloatSetting BusGotoStateRepeat{"BUS_GOTO_STATE_REPEAT", 2.0f, ESettingNumber::GroupedDigits,
                                              "seconds between repeats of that state; at most 0: none"};
inline const FSwitchSetting BusSetViewTarget{"BUS_SET_VIEW_TARGET", ESettingSwitch::OnUnlessZero,
                                             "set the client's view target to the bus"};
inline const FFloatSetting BusViewTargetRepeat{"BUS_VIEW_TARGET_REPEAT", 0.0f, ESettingNumber::GroupedDigits,
                                               "seconds after boarding of one repeat of the view target; at most "
                                               "0: none"};
inline const FSwitchSetting BusClearInventory{"BUS_CLEAR_INVENTORY", ESettingSwitch::OnUnlessZero,
                                              "take the warmup items away at boarding"};
inline const FSwitchSetting BusResetVitals{"BUS_RESET_VITALS", ESettingSwitch::OnUnlessZero,
                                           "full health and no shield at boarding"};

// Warmup items.
inline const FSwitchSetting WarmupThrowables{"WARMUP_THROWABLES", ESettingSwitch::OnUnlessZero,
                                             "the ring of throwables at the warmup start"};
inline const FFloatSetting WarmupThrowableRadius{"WARMUP_THROWABLE_RADIUS", 700.0f, ESettingNumber::GroupedDigits,
                                                 "radius of the throwables ring and of the test-item ring"};
inline const FFloatSetting WarmupThrowableZ{"WARMUP_THROWABLE_Z", 40.0f, ESettingNumber::GroupedDigits,
                                            "height above the ground of the combined ring's pickups"};
inline const FOptionalTextSetting WarmupRingCenter{"WARMUP_RING_CENTER",
                                                   "\"centroid\" or \"first\" start point; else the flattest start"};
inline const FFloatSetting WarmupRingOffsetX{"WARMUP_RING_OFFSET_X", 0.0f, "added to the rings' centre X"};
inline const FFloatSetting WarmupRingOffsetY{"WARMUP_RING_OFFSET_Y", 0.0f, "added to the rings' centre Y"};
inline const FOptionalTextSetting WarmupTestItems{"WARMUP_TEST_ITEMS",
                                                  "\"0\": none; unset, blank or \"1\": the built-in list; else "
                                                  "item-definition paths, \",\"-separated"};

// The storm.
inline const FSwitchSetting SafeZoneEnabled{"SAFEZONE_ENABLED", ESettingSwitch::OnOnlyIfOne, "the storm"};
inline const FOptionalIntSetting SafeZoneSeed{"SAFEZONE_SEED", "a clock-derived seed", "seed of the circle plan"};
inline const FFloatSetting SafeZoneTimeScale{"SAFEZONE_TIME_SCALE", 1.0f,
                                             "divides every wait and shrink time; not above 0: the default"};
inline const FFloatSetting SafeZoneCenterX{"SAFEZONE_CENTER_X", 32256.0f, "centre X of circle 0"};
inline const FFloatSetting SafeZoneCenterY{"SAFEZONE_CENTER_Y", -25600.0f, "centre Y of circle 0"};
inline const FFloatSetting SafeZoneCenterZ{"SAFEZONE_CENTER_Z", 1536.0f, "centre Z of circle 0"};
inline const FFloatSetting SafeZoneStartRadius{"SAFEZONE_START_RADIUS", 185000.0f, "radius of circle 0"};
inline const FFloatSetting SafeZoneStartDelay{"SAFEZONE_START_DELAY", 60.0f, "extra delay before the first wait"};
inline const FFloatSetting SafeZoneEdgeBand{"SAFEZONE_EDGE_BAND", 0.1f,
                                            "width of the near-edge band as a fraction of the radius"};

// The late-game rules.
inline const FIntSetting LateGameZone{"LATEGAME_ZONE", 3,
                                      "storm circle the bus hovers over and the storm starts at, clamped 0..8"};
inline const FFloatSetting LateGameDropSeconds{"LATEGAME_DROP_SECONDS", 7.0f,
                                               "length of the drop window; below 1 becomes 1"};
inline const FFloatSetting LateGameDoorsSeconds{"LATEGAME_DOORS_SECONDS", 5.0f,
                                                "seconds from the bus start to the drop; below 0 becomes 0"};
inline const FFloatSetting LateGameBusHeight{"LATEGAME_BUS_HEIGHT", 17500.0f, "height of the hovering bus"};
inline const FOptionalTextSetting LateGameLoadout{"LATEGAME_LOADOUT", "weapons and consumables given on boarding"};
inline const FIntSetting LateGameMaterials{"LATEGAME_MATERIALS", 500,
                                           "count of each building material given on boarding; 0 or less: none"};
inline const FOptionalTextSetting LateGameAmmo{"LATEGAME_AMMO", "ammunition given on boarding, or \"none\""};
inline const FOptionalFloatSetting LateGameShield{"LATEGAME_SHIELD", "the max shield, or 100", ESettingNumber::Plain,
                                                  "shield given on boarding, capped at the max shield"};
inline const FFlagSetting LateGameStormOnBus{"LATEGAME_STORM_ON_BUS", true,
                                             "late-game rules: the storm is up while the bus hovers"};

// Respawn, victory, the welcome message and the meteor zone.
inline const FOptionalFlagSetting Respawn{"RESPAWN", "on exactly when creative plots are on",
                                          "eliminated players come back"};
inline const FFloatSetting RespawnDelay{"RESPAWN_DELAY", 3.0f,
                                        "seconds from elimination to respawn outside creative islands"};
inline const FFloatSetting RespawnTestKill{"RESPAWN_TEST_KILL", 0.0f,
                                           "seconds between test kills; off unless above 0"};
inline const FSwitchSetting Victory{"VICTORY", ESettingSwitch::OnUnlessZero, "victory detection"};
inline const FSwitchSetting VictorySolo{"VICTORY_SOLO", ESettingSwitch::OnOnlyIfOne,
                                        "the solo countdown in the SafeZones phase"};
inline const FFloatSetting VictorySoloSeconds{"VICTORY_SOLO_SECONDS", 20.0f, "length of the solo countdown"};
inline const FOptionalTextSetting WelcomeMessage{"WELCOME_MESSAGE", "the message sent to joining players"};
inline const FFloatSetting WelcomeMessageInterval{"WELCOME_MESSAGE_INTERVAL", 6.0f, ESettingNumber::GroupedDigits,
                                                  "seconds between resends; not above 0: the default"};
inline const FIntSetting WelcomeMessageRepeats{"WELCOME_MESSAGE_REPEATS", 3, FSettingAtLeast{0},
                                               "number of resends; 0: none"};
inline const FSwitchSetting MeteorLowGravity{"METEOR_LOW_GRAVITY", ESettingSwitch::OnUnlessZero,
                                             "the meteor zone's low gravity"};
inline const FSwitchSetting BusKeepView{"BUS_KEEP_VIEW", ESettingSwitch::OnUnlessZero,
                                        "a player jumping from the bus keeps the view the client sent"};
inline const FFloatSetting ShockwaveImmunitySeconds{"SHOCKWAVE_IMMUNITY_SECONDS", 8.0f, ESettingNumber::GroupedDigits,
                                                    "fall-damage protection kept after the last tick inside"};

} // namespace vorel::GameModeSettings

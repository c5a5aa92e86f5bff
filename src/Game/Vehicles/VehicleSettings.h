#pragma once

#include "Core/Setting.h"

// The world settings the vehicles read (the cull distance from the vehicle's
// world, once per actor). Numbers parse without regard to locale; an absent
// or unparsable one takes the default. SPAWN_AT_WARMUP (Game/Loot),
// VEHICLE_TRACK_POSITION (Channels/Actor), VEHICLE_RPC_DECODE (Replication)
// and the vehicle commands' keys (VehicleCommandSettings.h) are declared
// where they were first read.
namespace vorel::VehicleSettings
{

// ---- The actor ---------------------------------------------------------------------------

inline const FOptionalFloatSetting CullDistance{"VEHICLE_CULL_DISTANCE", "40000", ESettingNumber::Plain,
                                                "a vehicle's relevancy distance in units; not above 0 keeps 40000"};

// ---- Boarding and driving ------------------------------------------------------------------

inline const FOptionalTextSetting AutonomousDriver{
    "VEHICLE_AUTONOMOUS_DRIVER",
    "which vehicles their driver's client moves: \"0\" none, \"all\" every class, else (unset too) only the ball"};
inline const FSwitchSetting PhysicsState{"VEHICLE_PHYSICS_STATE", ESettingSwitch::OnUnlessZero,
                                         "\"0\": a driven vehicle ignores its driver's reported physics state"};
inline const FSwitchSetting ExitBeside{"VEHICLE_EXIT_BESIDE", ESettingSwitch::OnUnlessZero,
                                       "a leaving rider is put down at a free spot beside the vehicle"};
inline const FOptionalTextSetting ExitSkydive{
    "VEHICLE_EXIT_SKYDIVE",
    "leaving the biplane in the air: \"0\" falls, \"ability\" falls and activates the rift skydive, else skydives"};

// ---- Damage and smashing -------------------------------------------------------------------

inline const FSwitchSetting Damage{"VEHICLE_DAMAGE", ESettingSwitch::OnUnlessZero, "vehicles take damage"};
inline const FSwitchSetting Destruction{"VEHICLE_DESTRUCTION", ESettingSwitch::OnUnlessZero,
                                        "driven vehicles smash weak builds and breakable props on their path"};
inline const FSwitchSetting DestructionDebug{"VEHICLE_DESTRUCTION_DEBUG", ESettingSwitch::OnUnlessZero,
                                             "at most one line a second of a driven vehicle's speed and the props near it"};
inline const FSwitchSetting PassThroughBreak{"VEHICLE_PASS_THROUGH_BREAK", ESettingSwitch::OnUnlessZero,
                                             "props a vehicle overlaps break even below the smashing speed"};
inline const FFloatSetting PropMaxHealth{"VEHICLE_PROP_MAX_HEALTH", 0.0f,
                                         "above 0: props of more health than this are not smashed"};
// A driver's client reports where its vehicle is; a report far from the last
// one (or a huge velocity) would smash every weak build along a map-long
// path in one tick. No vehicle drives faster than this, so a longer step is
// a jump, not a drive.
inline const FFloatSetting SmashSpeedLimit{"VEHICLE_SMASH_SPEED_LIMIT", 10000.0f,
                                           "fastest smashing speed in units per second; a longer step smashes "
                                           "nothing; \"0\" no limit"};

// ---- Spawners --------------------------------------------------------------------------------

inline const FSwitchSetting Enabled{"VEHICLES_ENABLED", ESettingSwitch::OnUnlessZero, "the map's vehicle spawners work"};
inline const FIntSetting Seed{"VEHICLE_SEED", 20191001, "seed of the choice of active spawners"};
inline const FOptionalFloatSetting PercentOverride{"VEHICLE_PERCENT_OVERRIDE", "each class's own",
                                                   ESettingNumber::Plain,
                                                   "share of active spawners of every class, in percent"};
inline const FFloatSetting VaultedPercent{"VEHICLE_VAULTED_PERCENT", 20.0f,
                                          "share of active spawners of the classes without a share of their own"};
inline const FIntSetting PerSweep{"VEHICLES_PER_SWEEP", 3, "most vehicles spawned a second, over all players"};
inline const FFloatSetting Radius{"VEHICLE_RADIUS", 25000.0f,
                                  "horizontal distance from a player within which spawners wake"};
inline const FFloatSetting MaxHeight{"VEHICLE_MAX_HEIGHT", 2500.0f,
                                     "a spawner more than this far below a player stays asleep"};
inline const FFloatSetting ZOffset{"VEHICLE_Z_OFFSET", 50.0f,
                                   "lift above the spawner's height where no ground lies below it"};
inline const FFloatSetting RestHeight{"VEHICLE_REST_HEIGHT", 30.0f, "lift above the ground found below a spawner"};
inline const FFloatSetting WarmupOffset{"WARMUP_VEHICLE_OFFSET", 2000.0f,
                                        "x offset of the warmup island's vehicle row from the island's start"};
inline const FFloatSetting WarmupSpacing{"WARMUP_VEHICLE_SPACING", 700.0f,
                                         "y spacing of the warmup island's vehicle row"};

// ---- Flips -----------------------------------------------------------------------------------

inline const FSwitchSetting Flip{"VEHICLE_FLIP", ESettingSwitch::OnUnlessZero,
                                 "interacting with a tipped-over, driverless vehicle flips it upright"};
inline const FFloatSetting FlipUpZ{"VEHICLE_FLIP_UP_Z", 0.5f,
                                   "a vehicle is upright while the z of its up direction is at least this"};

// ---- The tow hook -------------------------------------------------------------------------

inline const FSwitchSetting TowHookAttach{"VEHICLE_TOWHOOK_ATTACH", ESettingSwitch::OnUnlessZero,
                                          "an arriving tow hook may hold"};
inline const FFloatSetting HookMaxOffset{"VEHICLE_HOOK_MAX_OFFSET", 250.0f,
                                         "farthest hold from a held vehicle's origin, in its yaw frame"};
inline const FOptionalTextSetting HookAnchor{"VEHICLE_HOOK_ANCHOR",
                                             "exactly \"hook\": holds on map scenery anchor on the hook's own component"};
inline const FOptionalTextSetting HookAnchorComponent{"VEHICLE_HOOK_ANCHOR_COMPONENT",
                                                      "name of the hook's anchor component (unset or empty: "
                                                      "CollisionCapsule0)"};
inline const FOptionalTextSetting HookLocalMode{"VEHICLE_HOOK_LOCAL_MODE",
                                                "how a baked map component's hold is taken into its frame: scale, "
                                                "noscale, body, bodyscale, swap, swapscale, negx, cycle; else physx"};
inline const FOptionalTextSetting HookLandscapePerm{"VEHICLE_HOOK_LANDSCAPE_PERM",
                                                    "axis permutation of landscape holds in the physx mode: an "
                                                    "integer, or \"cycle\"; else 1"};
inline const FFloatSetting HookLandscapeOffset{"VEHICLE_HOOK_LANDSCAPE_OFFSET", 25500.0f,
                                               "landscape height offset of the physx conversion"};

// ---- The server simulation ----------------------------------------------------------------

inline const FSwitchSetting Physics{"VEHICLE_PHYSICS", ESettingSwitch::OnUnlessZero,
                                    "the server moves undriven vehicles that coast, are knocked back or flipped"};
inline const FSwitchSetting NativePhysics{"VEHICLE_NATIVE_PHYSICS", ESettingSwitch::OnUnlessZero,
                                          "classes with a spec row are stepped as rigid bodies, and coast on"};
inline const FSwitchSetting RigidBodyRep{"VEHICLE_RIGID_BODY_REP", ESettingSwitch::OnUnlessZero,
                                         "a simulated vehicle replicates as a rigid body (bRepPhysics)"};
inline const FFloatSetting BodyRadius{"VEHICLE_BODY_RADIUS", 60.0f,
                                      "radius of the simple model's sphere, in units"};
inline const FFloatSetting CoastDecel{"VEHICLE_COAST_DECEL", 600.0f,
                                      "the simple model's sliding deceleration on the ground, units per second squared"};
inline const FFloatSetting KnockReferenceMass{"VEHICLE_KNOCK_REFERENCE_MASS", 100.0f,
                                              "knock-backs scale by min(this / the class's mass, 1); not above 0: "
                                              "no scaling"};

// ---- Ziplines ------------------------------------------------------------------------------
// Their numbers may group digits ("1,200"), as the riders' settings always have.

inline const FSwitchSetting ZiplineReplicateActors{"ZIPLINE_REPLICATE_ACTORS", ESettingSwitch::OnUnlessZero,
                                                   "the map's 68 ziplines are registered for replication"};
inline const FSwitchSetting ZiplineHarness{"ZIPLINE_HARNESS", ESettingSwitch::OnUnlessZero,
                                           "a rider gets a harness actor"};
inline const FOptionalFloatSetting ZiplineHarnessZ{"ZIPLINE_HARNESS_Z",
                                                   "the reported offset's Z when above 0, else 145",
                                                   ESettingNumber::GroupedDigits, "height of the harness over its rider"};
inline const FSwitchSetting ZiplineHarnessRotate{"ZIPLINE_HARNESS_ROTATE", ESettingSwitch::OnUnlessZero,
                                                 "the harness gets a motor turned along the line"};
inline const FSwitchSetting ZiplineFallImmunity{"ZIPLINE_FALL_IMMUNITY", ESettingSwitch::OnUnlessZero,
                                                "leaving a line gives fall-damage immunity "
                                                "(for SHOCKWAVE_IMMUNITY_SECONDS)"};
inline const FSwitchSetting ZiplineJumpLaunch{"ZIPLINE_JUMP_LAUNCH", ESettingSwitch::OnOnlyIfOne,
                                              "jumping off a line launches the rider upwards"};
inline const FFloatSetting ZiplineJumpZ{"ZIPLINE_JUMP_Z", 1200.0f, ESettingNumber::GroupedDigits,
                                        "upward speed of that launch, units per second"};
inline const FSwitchSetting ZiplineSmash{"ZIPLINE_SMASH", ESettingSwitch::OnUnlessZero,
                                         "riders smash the builds they sweep through"};
inline const FFloatSetting ZiplineSmashDamage{"ZIPLINE_SMASH_DAMAGE", 800.0f, ESettingNumber::GroupedDigits,
                                              "damage to each smashed piece"};
inline const FSwitchSetting ZiplineSmashCueRider{"ZIPLINE_SMASH_CUE_RIDER", ESettingSwitch::OnOnlyIfOne,
                                                 "the rider's own client gets the smash cue too"};

// ---- The push cannon -------------------------------------------------------------------------

inline const FSwitchSetting CannonLaunch{"VEHICLE_CANNON_LAUNCH", ESettingSwitch::OnUnlessZero,
                                         "whether the push cannon may fire its rider"};
// Any number that parses is used as it stands, zero and negative ones too.
inline const FFloatSetting CannonLaunchSpeed{"VEHICLE_CANNON_LAUNCH_SPEED", 3800.0f,
                                             "launch speed of a rider fired from the push cannon, units per second"};

} // namespace vorel::VehicleSettings

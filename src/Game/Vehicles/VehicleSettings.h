#pragma once

#include "Core/Setting.h"

#include <array>
#include <optional>
#include <string>

// The world settings the vehicles read (the cull distance from the vehicle's
// world, once per actor). Numbers parse without regard to locale; an absent
// or unparsable one takes the default. SPAWN_AT_WARMUP (Game/Loot),
// VEHICLE_TRACK_POSITION (Channels/Actor), VEHICLE_RPC_DECODE (Replication)
// and the vehicle commands' keys (VehicleCommandSettings.h) are declared
// where they were first read.
namespace vorel::VehicleSettings
{

// Three numbers written "a,b,c" (entries trimmed, empty ones dropped): the
// values when exactly three entries parse as floats; otherwise none, and
// malformed unless the text is absent or empty.
struct FSettingTriple
{
    std::optional<std::array<float, 3>> Values;
    bool bMalformed = false;

    bool operator==(const FSettingTriple&) const = default;
};
FSettingTriple ParseSettingTriple(const std::string* Text);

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

// ---- The seat weapons' shots and the mech's rockets ------------------------------------------

inline const FSwitchSetting ShotProjectiles{"VEHICLE_SHOT_PROJECTILES", ESettingSwitch::OnUnlessZero,
                                            "reported seat-weapon shots fly a visible projectile (0: none, and a "
                                            "held-back hit is not applied)"};
// Present with any value, it replaces the salvo's own cooldown: parsed
// invariantly, and 0 (no cooldown) when it does not parse.
inline const TSetting<std::optional<float>> RocketCooldown{
    "MECH_ROCKET_COOLDOWN", "float", std::nullopt, "max(rockets, 1) / 3.5 + 3",
    [](const TSetting<std::optional<float>>&, const std::string* Text) -> std::optional<float> {
        if (Text == nullptr) return std::nullopt;
        return ParseSettingFloat(*Text).value_or(0.0f);
    },
    "seconds the gunner's launcher cools down after a salvo; not above 0: none"};
inline const FSwitchSetting Rockets{"MECH_ROCKETS", ESettingSwitch::OnUnlessZero,
                                    "the gunner's salvo flies rockets (the cooldown runs either way)"};
inline const FSwitchSetting RocketDrunk{"MECH_ROCKET_DRUNK", ESettingSwitch::OnUnlessZero,
                                        "rockets wobble and home (0: straight visible projectiles at 7500)"};
inline const FFloatSetting RocketMuzzleForward{"MECH_ROCKET_MUZZLE_FORWARD", 31.0f,
                                               "rocket muzzle offset along the mech's facing"};
inline const FFloatSetting RocketMuzzleRight{"MECH_ROCKET_MUZZLE_RIGHT", -309.0f,
                                             "rocket muzzle offset across the mech's facing"};
inline const FFloatSetting RocketMuzzleZ{"MECH_ROCKET_MUZZLE_Z", 78.0f,
                                         "rocket muzzle height above the mech's location"};

// ---- The mech ----------------------------------------------------------------------------------

inline const FOptionalFloatSetting MechCullDistance{"MECH_CULL_DISTANCE", "40000", ESettingNumber::Plain,
                                                    "a mech's relevancy distance in units; not above 0 keeps 40000"};
// Any number that parses is used as it stands, zero and negative ones too.
inline const FFloatSetting MechMaxHealth{"MECH_MAX_HEALTH", 1250.0f, "maximum and starting health of a new mech"};

// ---- Mech spawning, map icons and drop pods ----------------------------------------------------

inline const FSwitchSetting MechSpawn{"MECH_SPAWN", ESettingSwitch::OnUnlessZero, "a landed drop pod spawns its mech"};
inline const FFloatSetting MechSpawnZ{"MECH_SPAWN_Z", 250.0f, "height above the landing point a mech is placed at"};
inline const FSwitchSetting MechAbilitySystem{"MECH_ASC", ESettingSwitch::OnUnlessZero,
                                              "a new mech gets its ability system (0: none, and no abilities)"};
inline const FSwitchSetting MechAbilities{"MECH_ABILITIES", ESettingSwitch::OnUnlessZero,
                                          "a new mech is granted its twelve abilities"};
inline const FSwitchSetting MechMapIcon{"MECH_MAP_ICON", ESettingSwitch::OnUnlessZero, "mechs are shown on the map"};
inline const FSwitchSetting MechDrops{"MECH_DROPS", ESettingSwitch::OnUnlessZero,
                                      "drop pods fall on schedule (0: none; pods in the air still land)"};
inline const FOptionalTextSetting MechDropSchedule{
    "MECH_DROP_SCHEDULE",
    "exactly \"interval\": a pod near a random player every MECH_DROP_INTERVAL seconds; else the safe-zone phases' "
    "schedule"};
inline const FFloatSetting MechDropFirst{"MECH_DROP_FIRST", 30.0f, "interval schedule: seconds before the first drop"};
inline const FFloatSetting MechDropInterval{"MECH_DROP_INTERVAL", 120.0f, "interval schedule: seconds between drops"};
inline const FFloatSetting MechDropRetry{"MECH_DROP_RETRY", 20.0f,
                                         "interval schedule: seconds before trying again where no ground was measured"};
inline const FFloatSetting MechDropRadius{"MECH_DROP_RADIUS", 8000.0f,
                                          "interval schedule: outer radius of the rings searched around the player"};
inline const FOptionalFloatSetting MechDropHeight{"MECH_DROP_HEIGHT", "50000 (interval), the phase's height (phases)",
                                                  ESettingNumber::Plain,
                                                  "height above the ground at which a pod starts"};
inline const FIntSetting MechDropSeed{"MECH_DROP_SEED", 20191015, "seed of the drop pods' draws"};
inline const FSwitchSetting MechDropCues{"MECH_DROP_CUES", ESettingSwitch::OnUnlessZero,
                                         "the drop pods' gameplay cues are sent"};

// ---- Mech boarding, seats and control ----------------------------------------------------------

inline const FFloatSetting MechBoardSettle{"MECH_BOARD_SETTLE", 0.0f,
                                           "seconds a player's first boarding of a mech is held back; not above 0: "
                                           "none"};
inline const FOptionalTextSetting MechBoardSeat{"MECH_BOARD_SEAT",
                                                "exactly \"0\" or \"1\" pins the boarding seat; else the height "
                                                "chooses"};
inline const FFloatSetting MechBoardSeatHeight{"MECH_BOARD_SEAT_HEIGHT", 0.0f,
                                               "height above the mech's middle from which a rider gets the gunner "
                                               "seat"};
inline const FFloatSetting MechSeatHandoff{"MECH_SEAT_HANDOFF", 0.25f,
                                           "seconds between seating a driver and handing it the controls"};
inline const FSwitchSetting MechInVehicleEffect{"MECH_IN_VEHICLE_EFFECT", ESettingSwitch::OnUnlessZero,
                                                "the mech's riders get the in-vehicle effect"};
inline const FSwitchSetting MechDrive{"MECH_DRIVE", ESettingSwitch::OnUnlessZero,
                                      "the driver's client gets the mech's controls (remote role 2)"};
inline const FSwitchSetting MechPossessRep{"MECH_POSSESS_REP", ESettingSwitch::OnUnlessZero,
                                           "the mech's Controller is its driver's controller"};
inline const FSwitchSetting MechSelfVehicleState{"MECH_SELF_VEHICLE_STATE", ESettingSwitch::OnOnlyIfOne,
                                                 "a driven mech's own vehicle state names itself"};
inline const FSwitchSetting MechAscOwnerMech{"MECH_ASC_OWNER_MECH", ESettingSwitch::OnUnlessZero,
                                             "after the hand-over the mech owns its ability system again"};
inline const FFloatSetting MechRideSeconds{"MECH_RIDE_SECONDS", 0.0f,
                                           "a rider is put out after this many seconds aboard; not above 0: never"};
inline const FSwitchSetting MechSeatWeapon{"MECH_SEAT_WEAPON", ESettingSwitch::OnUnlessZero,
                                           "the gunner seat carries the shotgun"};
inline const FSwitchSetting MechGunnerLoadAbility{"MECH_GUNNER_LOAD_ABILITY", ESettingSwitch::OnUnlessZero,
                                                  "the gunner is granted the rocket-loading ability"};
inline const FFloatSetting MechKickSeconds{"MECH_KICK_SECONDS", 0.75f, "length of the mech's kick"};
inline const FFloatSetting MechDashSeconds{"MECH_DASH_SECONDS", 0.5f, "length of the mech's dash"};

// ---- Mech damage, self-destruct and the gunner shield -------------------------------------------
// MECH_SHIELD_ATTACH is declared with the shield's initial property set
// (Channels/Actor/ActorChannelSettings.h), which follows it too.

inline const FSwitchSetting MechDamage{"MECH_DAMAGE", ESettingSwitch::OnUnlessZero, "mechs take damage"};
inline const FFloatSetting MechDetonateSeconds{"MECH_DETONATE_SECONDS", 3.5f,
                                               "seconds from a mech's health reaching 0 to its detonation"};
inline const FSwitchSetting MechSelfDestruct{"MECH_SELF_DESTRUCT", ESettingSwitch::OnUnlessZero,
                                             "self-destruct requests are accepted"};
inline const FFloatSetting MechSelfDestructSeconds{"MECH_SELF_DESTRUCT_SECONDS", 4.5f,
                                                   "seconds from a self-destruct request to the detonation"};
inline const FFloatSetting MechWreckSeconds{"MECH_WRECK_SECONDS", 2.0f, "seconds a wreck stays after the detonation"};
inline const FSwitchSetting MechShield{"MECH_SHIELD", ESettingSwitch::OnUnlessZero, "the gunner gets a shield"};
inline const FFloatSetting MechShieldMax{"MECH_SHIELD_MAX", 150.0f,
                                         "shield points when raised, overcharged and regenerated"};
inline const FSwitchSetting MechShieldOvercharge{"MECH_SHIELD_OVERCHARGE", ESettingSwitch::OnUnlessZero,
                                                 "new shields may be overcharged"};
inline const FFloatSetting MechShieldCost{"MECH_SHIELD_COST", 75.0f,
                                          "building materials an overcharge costs (truncated to a whole number)"};
inline const FOptionalTextSetting MechShieldCostMaterial{"MECH_SHIELD_COST_MATERIAL",
                                                         "the one material an overcharge is paid with (wood, stone, "
                                                         "metal); unset or empty: any of the three"};
inline const FFloatSetting MechShieldOverchargeSeconds{"MECH_SHIELD_OVERCHARGE_SECONDS", 5.0f,
                                                       "length of an overcharge"};
inline const FOptionalTextSetting MechShieldBone{"MECH_SHIELD_BONE",
                                                 "socket of the mech the shield is attached to (unset or empty: "
                                                 "spine_05)"};
inline const FSwitchSetting MechShieldFaceGunner{"MECH_SHIELD_FACE_GUNNER", ESettingSwitch::OnUnlessZero,
                                                 "the shield faces where the gunner looks"};
inline const TSetting<FSettingTriple> MechShieldRotation{
    "MECH_SHIELD_ROTATION", "three floats \"pitch,yaw,roll\"", FSettingTriple{}, "90,0,0",
    [](const TSetting<FSettingTriple>&, const std::string* Text) { return ParseSettingTriple(Text); },
    "the shield's mount rotation"};
inline const TSetting<FSettingTriple> MechShieldOffset{
    "MECH_SHIELD_OFFSET", "three floats \"x,y,z\"", FSettingTriple{}, "0,0,MECH_SHIELD_Z",
    [](const TSetting<FSettingTriple>&, const std::string* Text) { return ParseSettingTriple(Text); },
    "the shield's mount offset, on the world axes"};
inline const FFloatSetting MechShieldZ{"MECH_SHIELD_Z", 300.0f, "height of the shield's default mount offset"};

} // namespace vorel::VehicleSettings

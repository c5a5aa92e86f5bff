#!/usr/bin/env python3
"""Writes the creative tables: the prefab table, the creative item table and
the prefab part list file, CreativePrefabs.tsv, all synthetic and all from one
description, so that every prefab row's level has its part list and every
grenade of the item table that is a prefab is a key of the prefab table.

Deterministic: a splitmix64 stream of its own, never `random`, so the output
is the same on every machine and every Python 3. Run at build time.

Usage:
  generate_creative_content.py ROOT --prefab-rows OUT.cpp
  generate_creative_content.py ROOT --item-rows OUT.cpp
  generate_creative_content.py ROOT --part-list OUT.tsv
  generate_creative_content.py ROOT --device-component-rows OUT.cpp

ROOT is the repository root: the "Orvane_" family of prefab grenades is the
item universe's own (src/Data/ConsumableRows.cpp), and every item the creative
inventory grants (its weapons, consumables and ammunition, and the prefab keys
and gallery grenades it grants) is an item definition of the item stack table
(src/Data/ItemStackRows.cpp); tools/content-check checks that at build
time. The devices and traps the part lists place, and the device class
table's trap-table devices, are read from the trap table
(src/Game/Building/Traps/TrapRows.cpp) under the class paths it gives them.

The rules kept (tests in tests/Game/Creative check the compiled rows again):
  prefab table: 505 rows, 289 keys "CP_PlaysetGrenade_Instance_...", 185
  "Orvane_PlaysetGrenade_Instance_...", 31 "Creative_PlaysetGrenade_Instance_...",
  all distinct ignoring case; 499 distinct levels (four build-challenge
  grenades share the 3x3 level, three shooting ranges one level, two ships
  one); DefaultYaw -90 in 498 rows, 0 in 4, 90 in 2, 270 in 1; footprints up
  to 37 x 25 tiles, heights 0 to 25; the rows BuildTheBox, Deathmatch and
  CP_Devices_RoundSettings as given.
  item table: 638 paths (Prefabs 167, Gallery 237, Devices 68, Weapons 121,
  Consumables 45); 441 playset-grenade paths of which 437 are prefab keys;
  31 trap paths, items of the trap table held with a trap tool
  (src/Game/Building/Traps/TrapRows.cpp), the launch pad first; weapons
  that fire nothing, an endless supply, themselves or one of the five
  ammunition kinds granted beside them (src/Data/WeaponActorClassRows.cpp)
  and have a stats row (src/Data/WeaponStatsRows.cpp), the gadgets of the
  equip table as the tab's few gameplay items, and the default pickaxe; the
  consumable catalogue's consumables, and the last gadgets where the
  catalogue holds fewer than the tab's size; counts 1
  for 582, 5 for 42 (30 traps and the thrown explosives), 500 for the three
  building materials, 100 for the three bullets, 20 for shells, and 10, 6, 2
  for seven consumables; no count above what one stack of its row holds.
  part list: a section for every level, with an off-grid level, traps,
  barrels, scaled and mirrored parts and rows of actors the server leaves out.
  The 31 device levels (/Game/Creative/Maps/Devices/) hold the devices their
  names say (a timer level timers, a spawner level the item spawner and the
  vehicle spawners, the round settings what a round needs set up), so that
  every device of the trap table arrives by a prefab grenade the creative
  inventory grants; a device of the trap table is placed as a trap, any other
  device as a building actor.
  device component table: 155 class short names, each with the object name
  of its minigame component: "ZorvMinigameProgress" for 123 (74 "CP_P_"
  props, 24 of the 25 "Device_" classes, 4 "Toy_", 3 "Trap_", the two
  waypoint classes and 16 further props and devices), "ZorvMinigameLogic"
  for 27, "MinigameLogic" for 4 and "ZorvMinigameProgress_0" for
  "WaypointRing_C" alone. Every device of the trap table
  (src/Game/Building/Traps/TrapRows.cpp) has its row; the "Device_" classes
  are the trap table's and two it does not hold (the sweep trigger and a
  camera); the item devices are two of the "Trap_" classes, and the trap
  table must name them so too. The barrel's row and the prefab barrels'
  class share the short name "ExplosiveBarrel_GBA_C".
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from splitmix64 import SplitMix64  # noqa: E402

RNG = SplitMix64(0x43524541544956)

WORDS = """Amber Anvil Arrow Aspen Aurora Badger Basil Beacon Birch Blaze Bloom Bolt Bramble Breeze Brook Cedar Cinder
Clover Comet Coral Crest Dawn Delta Drift Dune Ember Fable Fern Flint Frost Gale Garnet Glade Glow Granite Grove
Harbor Hazel Heron Hollow Indigo Iris Ivy Jade Juniper Kestrel Lark Lilac Linden Lotus Maple Marsh Meadow Mesa Mist
Moss Nectar Nova Oak Onyx Opal Orchid Pebble Pine Plume Quartz Quill Raven Reed Ridge River Rowan Sable Saffron Sage
Sierra Slate Sparrow Spruce Starling Stone Summit Thistle Thorn Timber Topaz Tundra Vale Velvet Willow Wren Zephyr""".split()
KINDS = """Arena Canyon Castle Citadel Colosseum Dock Fortress Garden Hangar Island Keep Lighthouse Market Outpost Pier
Ruins Tower Village Warehouse Workshop Bridge Maze Racetrack Stadium Temple""".split()

INSTANCE_FOLDER = "/Game/Orvane/Items/Consumables/PlaysetGrenade/PlaysetGrenadeInstances/"
CP_GRENADE = "CP_PlaysetGrenade_Instance_"
GALLERY_GRENADE = CP_GRENADE + "Gallery_"
BUILD_THE_BOX = "Orvane_PlaysetGrenade_Instance_BuildTheBox"
DEATHMATCH = "Orvane_PlaysetGrenade_Instance_Deathmatch"
ROUND_SETTINGS = "Creative_PlaysetGrenade_Instance_CP_Devices_RoundSettings"
BOX_LEVEL = "/Game/Orvane/Maps/Playsets/Build_SK8_3x3_Terrain"

WALL = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C"
FLOOR = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Floor.PBWA_W1_Floor_C"
STAIRS = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_StairW.PBWA_W1_StairW_C"
ROOF = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_RoofC.PBWA_W1_RoofC_C"
# The barrel's class short name is the one the device class table and the
# option table key it by: a barrel of another short name would get neither its
# minigame component nor its option defaults.
BARREL = "/Game/Creative/Devices/ExplosiveBarrel/ExplosiveBarrel_GBA.ExplosiveBarrel_GBA_C"
# The trap stems a few playsets carry, found in the trap table by name.
TRAP_STEMS = ["Trap_Floor_Spikes_C", "Trap_Floor_Player_Launch_Pad_C", "Trap_Floor_Bouncer_C"]
DEVICE_LEVELS = "/Game/Creative/Maps/Devices/"
# Devices of the device class table that the trap table does not hold: they
# are placed as plain building actors, under a class path of their own.
CREATIVE_DEVICE_FOLDER = "/Game/Creative/Devices/"
PROP_KINDS = ["BuildingProp", "BuildingPropWall", "BuildingDeco", "BuildingSMActor", "BuildingContainer"]
LEFT_OUT_KINDS = ["StaticMeshActor", "PlayerStart", "LightSource"]


def fresh_name(used, make):
    while True:
        name = make()
        if name.lower() not in used:
            used.add(name.lower())
            return name


def orvane_family(root):
    with open(os.path.join(root, "src/Data/ConsumableRows.cpp"), encoding="utf-8") as source:
        text = source.read()
    names = sorted(set(re.findall(r"Orvane_PlaysetGrenade_Instance_[A-Za-z0-9_]+", text)))
    assert BUILD_THE_BOX in names and DEATHMATCH in names, "the item universe lost its telling grenades"
    rest = [n for n in names if n not in (BUILD_THE_BOX, DEATHMATCH)]
    family = [BUILD_THE_BOX, DEATHMATCH] + rest[:183]
    assert len(family) == 185, len(family)
    return family


def stack_paths(root):
    """The object paths of the item stack table, in table order."""
    with open(os.path.join(root, "src/Data/ItemStackRows.cpp"), encoding="utf-8") as source:
        stacks = source.read()
    return re.findall(r'\{"(/Game/[^"]+)"sv', stacks)


def stack_grenades(root, prefix):
    """The instance names of the stack table's playset grenades that begin with prefix."""
    names = [p[len(INSTANCE_FOLDER):].split(".")[0] for p in stack_paths(root) if p.startswith(INSTANCE_FOLDER)]
    return [n for n in names if n.startswith(prefix)]


def prefab_rows(root):
    """(key, level, playset, sx, sy, sz, yaw) for the 505 rows, in table order.

    The prefab keys that the creative inventory grants are the item
    universe's own creative grenades (rows of the item stack table); the 68
    "CP_" keys it leaves out are drawn here."""
    used = set()
    orvane = orvane_family(root)
    for name in orvane:
        used.add(name.lower())
    granted = [n for n in stack_grenades(root, CP_GRENADE) if not n.startswith(GALLERY_GRENADE)]
    assert len(granted) == 221, len(granted)
    used.update(n.lower() for n in granted)
    cp = granted[:215] + [fresh_name(used, lambda: CP_GRENADE + RNG.pick(WORDS) + RNG.pick(KINDS)
                                     + str(RNG.below(100))) for _ in range(68)] + granted[215:]
    creative = stack_grenades(root, "Creative_PlaysetGrenade_Instance_")
    assert len(creative) == 31 and creative[0] == ROUND_SETTINGS, creative[:1]
    rows = []
    levels_used = set()

    def level_for(key, folder):
        tail = key.split("_Instance_", 1)[1]
        level = f"/Game/{folder}/{tail}"
        assert level.lower() not in levels_used
        levels_used.add(level.lower())
        return level

    # Shared levels: four build challenges on the 3x3 level, three shooting
    # ranges on one, two ships on one.
    shared = {}
    for key in orvane[2:5]:
        shared[key] = BOX_LEVEL
    ranges, ships = cp[:3], cp[3:5]
    for key in ranges:
        shared[key] = "/Game/Creative/Maps/Playsets/ShootingRange_Shared"
    for key in ships:
        shared[key] = "/Game/Creative/Maps/Playsets/Ship_Shared"
    levels_used.update(level.lower() for level in (BOX_LEVEL, "/Game/Creative/Maps/Playsets/ShootingRange_Shared",
                                                   "/Game/Creative/Maps/Playsets/Ship_Shared"))
    # The few rows facing another way: Deathmatch and three more at 0, two
    # at 90, the round settings at 270.
    yaw_zero = {DEATHMATCH, cp[10], cp[20], cp[30]}
    yaw_ninety = {cp[40], cp[50]}

    def yaw_of(key):
        if key in yaw_zero:
            return 0.0
        if key in yaw_ninety:
            return 90.0
        if key == ROUND_SETTINGS:
            return 270.0
        return -90.0

    for key in orvane + cp + creative:
        if key == BUILD_THE_BOX:
            rows.append((key, BOX_LEVEL, "/Game/Playsets/PID_007_Orvane_BuildTheBox.PID_007_Orvane_BuildTheBox",
                         3, 3, 0, -90.0))
            continue
        if key == DEATHMATCH:
            levels_used.add("/game/orvane/maps/playsets/deathmatch_24x24a")
            rows.append((key, "/Game/Orvane/Maps/Playsets/Deathmatch_24x24a",
                         "/Game/Playsets/PID_018_Orvane_Deathmatch.PID_018_Orvane_Deathmatch", 23, 23, 0, 0.0))
            continue
        if key == ROUND_SETTINGS:
            levels_used.add("/game/creative/maps/devices/cp_devices_roundsettings")
            rows.append((key, "/Game/Creative/Maps/Devices/CP_Devices_RoundSettings",
                         "/Game/Playsets/PID_CP_Devices_RoundSettings.PID_CP_Devices_RoundSettings", 0, 0, 1, 270.0))
            continue
        tail = key.split("_Instance_", 1)[1]
        if key in shared:
            level = shared[key]
        elif key.startswith("Creative_"):
            level = level_for(key, "Creative/Maps/Devices")
        elif key.startswith("CP_"):
            level = level_for(key, "Creative/Maps/Playsets")
        else:
            level = level_for(key, "Orvane/Maps/Playsets")
        playset = f"/Game/Playsets/PID_{tail}.PID_{tail}"
        if key.startswith("Creative_"):
            sx, sy, sz = 0, 0, RNG.between(0, 2)
        elif key == cp[60]:
            sx, sy, sz = 37, 25, 25
        else:
            sx, sy, sz = RNG.between(1, 30), RNG.between(1, 24), RNG.between(0, 12)
        rows.append((key, level, playset, sx, sy, sz, yaw_of(key)))
    assert len(rows) == 505
    assert len({r[1].lower() for r in rows}) == 499
    yaws = [r[6] for r in rows]
    assert (yaws.count(-90.0), yaws.count(0.0), yaws.count(90.0), yaws.count(270.0)) == (498, 4, 2, 1)
    return rows


def trap_table(root):
    """(item path, tool class or None, actor class path) per trap definition row."""
    with open(os.path.join(root, "src", "Game", "Building", "Traps", "TrapRows.cpp"), encoding="utf-8") as source:
        text = source.read()
    start = text.index("GTrapDefRows[] = {")
    block = text[start:text.index("};", start)]
    rows = re.findall(r'\{"([^"]+)", (nullptr|"[^"]+"), "([^"]+)", (?:true|false),', block)
    return [(item, None if tool == "nullptr" else tool.strip('"'), actor) for item, tool, actor in rows]


def short_of(path):
    return path.rsplit(".", 1)[-1]


def trap_devices(root):
    """Short name -> actor class path of the trap table's devices (no tool class)."""
    return {short_of(actor): actor for _, tool, actor in trap_table(root) if tool is None}


def table_traps(root):
    """The actor class paths of the few traps some playsets carry."""
    by_short = {short_of(actor): actor for _, tool, actor in trap_table(root) if tool is not None}
    traps = [by_short[stem] for stem in TRAP_STEMS if stem in by_short]
    floor = sorted(path for short, path in by_short.items() if short.startswith("Trap_Floor_"))
    return (traps + [p for p in floor if p not in traps])[:3]


def creative_device_path(short):
    stem = short[:-2]
    return f"{CREATIVE_DEVICE_FOLDER}{stem}/{stem}.{short}"


VEHICLE_SPAWNERS = "VehicleSpawners"
SURFACES = ("Floor", "Wall", "Ceiling")


def device_set(tail, index):
    """The devices a device level holds, by class short name, from what its
    name says it is (its tail "CP_Devices_<Word><Kind>") and its place among
    the levels of that kind. VEHICLE_SPAWNERS stands for every vehicle
    spawner of the trap table."""
    if tail == "CP_Devices_RoundSettings":
        # What a round needs set up: the settings device, where players spawn
        # and what they carry, a checkpoint and a teleporter on the course,
        # and what they are told.
        return ["BP_RoundSettings_C", "Device_Floor_Spawnpad_C", "Device_Floor_Spawnpad_C",
                "Trap_Floor_GameStartingInventory_C", "Device_Floor_PlayerCheckpoint_C", "Device_Floor_Teleporter_C",
                "BP_HUDMessage_C", "Device_Wall_Billboard_C"]
    if tail.endswith("Barrier"):
        return [f"Device_{SURFACES[index % 3]}_Barrier_C"]
    if tail.endswith("Zone"):
        if index >= 6:
            # A zone marked out by a beacon.
            return ["Device_Floor_EliminationZone_C", "Device_Floor_Beacon_C"]
        kind = ("EliminationZone", "NoWeaponZone")[index % 2]
        return [f"Device_{SURFACES[index // 2]}_{kind}_C"]
    if tail.endswith("Score"):
        return [["BP_Creative_ScoreManager_C", "BP_Creative_Trigger_C"],
                ["BP_Creative_ScoreManager_C", "BP_Creative_Button_C", "BP_HUDMessage_C"]][index % 2]
    if tail.endswith("Spawner"):
        return ["Trap_Floor_Minigame_Spawner_C", VEHICLE_SPAWNERS]
    if tail.endswith("Mutator"):
        return [("BP_Creative_Mutator_C", "BP_Creative_MutatorZone_C", "BP_Creative_MutatorDamage_C",
                 "BP_Creative_MutatorGravity_C")[index % 4]]
    if tail.endswith("Timer"):
        return ["Device_Floor_Timer_C"] + (["BP_Creative_Trigger_C"] if index % 2 else [])
    if tail.endswith("Trigger"):
        return [["BP_Creative_Trigger_C"], ["BP_Creative_Trigger_C", "BP_HUDMessage_C"],
                ["Device_Floor_SweepTrigger_C", "BP_Creative_Trigger_C"]][index % 3]
    raise AssertionError(f"a device level whose name says no device: {tail}")


def device_parts(root, level, index):
    """The part rows of one device level: its devices side by side, one tile
    apart along X, the ceiling ones a storey up. Devices of the trap table are
    placed as traps (kind "BuildingTrap"), the rest as building actors."""
    devices = trap_devices(root)
    spawners = sorted(short for short in devices if short.endswith("Spawners_C"))
    shorts = []
    for short in device_set(level[len(DEVICE_LEVELS):], index):
        shorts += spawners if short == VEHICLE_SPAWNERS else [short]
    lines = []
    for n, short in enumerate(shorts):
        z = 384 if "_Ceiling_" in short else 0
        if short in devices:
            lines.append((devices[short], (n * 512, 0, z), (0, 0, 0), (1, 1, 1), "BuildingTrap"))
        else:
            lines.append((creative_device_path(short), (n * 512, 0, z), (0, 0, 0), (1, 1, 1), "BuildingProp"))
    return lines


def number(value):
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def triple(a, b, c):
    return f"{number(a)},{number(b)},{number(c)}"


def part_list(root, rows):
    """The text of CreativePrefabs.tsv."""
    traps = table_traps(root)
    assert len(traps) == 3, traps
    kinds_seen = {}
    out = ["#CreativePrefabs.tsv - class, location, rotation, scale, kind per actor of each prefab level"]
    levels = []
    seen = set()
    for row in rows:
        if row[1].lower() not in seen:
            seen.add(row[1].lower())
            levels.append(row)
    off_grid = levels[7][1]
    for index, (key, level, _, sx, sy, sz, _) in enumerate(levels):
        out.append(f"# {level}")
        lines = []
        if level.startswith(DEVICE_LEVELS):
            tail = level[len(DEVICE_LEVELS):]
            kind = re.sub(r"^CP_Devices_[A-Z][a-z]+", "", tail) or tail
            position = kinds_seen.get(kind, 0)
            kinds_seen[kind] = position + 1
            lines += device_parts(root, level, position)
        elif level == BOX_LEVEL:
            # Four walls round one tile: two along X, two crosswise.
            lines += [(WALL, (0, 256, 0), (0, 0, 0), (1, 1, 1), "BuildingWall"),
                      (WALL, (512, 256, 0), (0, 0, 0), (1, 1, 1), "BuildingWall"),
                      (WALL, (256, 0, 0), (0, 90, 0), (1, 1, 1), "BuildingWall"),
                      (WALL, (256, 512, 0), (0, 90, 0), (1, 1, 1), "BuildingWall"),
                      (FLOOR, (0, 256, 0), (0, 0, 0), (1, 1, 1), "BuildingFloor")]
        else:
            shift = (100, 0, 0) if level == off_grid else (0, 0, 0)
            pieces = 1 + min(max(sx, 1) * max(sy, 1) // 24, 30)
            for n in range(pieces):
                tx, ty, tz = RNG.below(max(sx, 1)), RNG.below(max(sy, 1)), RNG.below(max(sz, 1))
                kind = RNG.pick([(WALL, "BuildingWall"), (WALL, "BuildingWall"), (FLOOR, "BuildingFloor"),
                                 (STAIRS, "BuildingStairs"), (ROOF, "BuildingRoof")])
                crosswise = RNG.chance(1, 3)
                x = tx * 512 + (256 if crosswise else 0) + shift[0]
                y = ty * 512 + (0 if crosswise else 256) + shift[1]
                z = tz * 384 + shift[2]
                mirror = -1 if (index % 11 == 3 and n == 0) else 1
                lines.append((kind[0], (x, y, z), (0, 90 if crosswise else 0, 0), (mirror, 1, 1), kind[1]))
            for _ in range(RNG.between(0, 3)):
                short = RNG.pick(WORDS) + RNG.pick(["Crate", "Lamp", "Bench", "Sign", "Rock", "Bush"])
                scale = (1.5, 1.5, 1.5) if RNG.chance(1, 6) else (1, 1, 1)
                lines.append((f"/Game/Creative/Props/{short}/B_Prop_{short}.B_Prop_{short}_C",
                              (RNG.between(0, 4000) - 2000, RNG.between(0, 4000) - 2000, RNG.between(0, 300)),
                              (0, RNG.between(0, 359), 0), scale, RNG.pick(PROP_KINDS)))
            if index % 9 == 4:
                lines.append((RNG.pick(traps), (256, 256, 0), (0, 0, 0), (1, 1, 1), "BuildingTrap"))
            if index % 13 == 6:
                lines.append((BARREL, (300, 300, 0), (0, 45, 0), (1, 1, 1), "BuildingProp"))
            if index % 5 == 2:
                lines.append(("/Game/Environment/Meshes/SM_Cliff.SM_Cliff_C", (0, 0, -200), (0, 0, 0),
                              (4, 4, 1), RNG.pick(LEFT_OUT_KINDS)))
        for path, loc, rot, scale, kind in lines:
            out.append("\t".join([path, triple(*loc), triple(*rot), triple(*scale), kind]))
    return "\n".join(out) + "\n"


TRAP_ITEM_FOLDER = "/Game/Orvane/Items/Traps/"
LAUNCH_PAD = TRAP_ITEM_FOLDER + "TID_Floor_Player_Launch_Pad_Orvane.TID_Floor_Player_Launch_Pad_Orvane"
WEAPON_FOLDER = "/Game/Orvane/Items/Weapons/"
AMMO_ROWS = (("/Game/Orvane/Items/Ammo/OrvaneAmmoDataBulletsLight.OrvaneAmmoDataBulletsLight", 100),
             ("/Game/Orvane/Items/Ammo/AmmoDataBulletsMedium.AmmoDataBulletsMedium", 100),
             ("/Game/Orvane/Items/Ammo/AmmoDataBulletsHeavy.AmmoDataBulletsHeavy", 100),
             ("/Game/Orvane/Items/Ammo/AmmoDataShells.AmmoDataShells", 20),
             ("/Game/Orvane/Items/Ammo/AmmoDataRockets.AmmoDataRockets", 1))
MATERIAL_ROWS = (("/Game/Items/ResourcePickups/WoodItemData.WoodItemData", 500),
                 ("/Game/Items/ResourcePickups/StoneItemData.StoneItemData", 500),
                 ("/Game/Items/ResourcePickups/MetalItemData.MetalItemData", 500))
# The one gameplay item of the weapons tab beside the weapons.
DEFAULT_PICKAXE = "/Game/Orvane/Items/Pickaxes/WID_Harvest_Pickaxe_Default.WID_Harvest_Pickaxe_Default"
# The consumables granted more than one at a time, by short name; the thrown
# explosives go five at a time, the rest one.
MANY_CONSUMABLES = {"Orvane_Bandage": 10, "Orvane_DeepDish": 10, "Orvane_ZippyTrout": 10, "Orvane_ShieldSmall": 6,
                    "Orvane_FogCan": 6, "Orvane_PurpleStuff": 2, "Orvane_SuperMedkit": 2}
# A thrown consumable's projectile; the heals thrown to a teammate fly as this
# one and are no explosives, nor is the prefab grenade, which builds.
HEALING_PROJECTILE = "B_Prj_Orvane_HealingItem"
PREFAB_GRENADE_FOLDER = "/Game/Orvane/Items/Consumables/PlaysetGrenade/"
TRAP_COUNT, TRAPS_BY_ONE = 31, 1


def short_of(path):
    return path.rsplit(".", 1)[-1]


def stack_sizes(root):
    """Folded object path -> the count one stack of it holds (the trap stack
    size, 999 by default, where the row says 0)."""
    with open(os.path.join(root, "src/Data/ItemStackRows.cpp"), encoding="utf-8") as source:
        rows = re.findall(r'\{"(/Game/[^"]+)"sv, (\d+), ', source.read())
    return {path.lower(): int(size) or 999 for path, size in rows}


def trap_items(root):
    """(item path, tool class or None) of the trap table's definitions, in table order."""
    with open(os.path.join(root, "src/Game/Building/Traps/TrapRows.cpp"), encoding="utf-8") as source:
        text = source.read()
    block = text[text.index("GTrapDefRows[] = {"):]
    block = block[:block.index("};")]
    return [(path, None if tool == "nullptr" else tool.strip('"'))
            for path, tool in re.findall(r'^    \{"([^"]+)", (nullptr|"[^"]*"), ', block, re.M)]


def catalogue_consumables(root):
    """(item path, projectile class or None) of the consumable catalogue's rows
    that are not playset grenades, in catalogue order."""
    with open(os.path.join(root, "src/Data/ConsumableRows.cpp"), encoding="utf-8") as source:
        rows = re.findall(r'\{"[A-Za-z0-9_]+", "[^"]*", "(/Game/[^"]+)", (?:nullptr|"[^"]*"),\s*(nullptr|"[^"]*"),',
                          source.read())
    return [(path, None if projectile == "nullptr" else projectile.strip('"'))
            for path, projectile in rows if not path.startswith(INSTANCE_FOLDER)]


def weapon_ammo(root):
    """Weapon short name (folded) -> the short name of the ammunition it fires."""
    with open(os.path.join(root, "src/Data/WeaponActorClassRows.cpp"), encoding="utf-8") as source:
        text = source.read()
    block = text[text.index("GAmmoItemRows[] = {"):]
    block = block[:block.index("};")]
    return {name.lower(): short_of(path) for name, path in re.findall(r'\{"([^"]+)", "(/Game/[^"]+)"\}', block)}


PHONE = "WID_CreativeTool"


GADGET_FOLDER = "/Game/Orvane/Items/Gameplay/"
FIRST_GADGETS = ("AGID_Sword", "AGID_VadovidPack", "AGID_VovezoPack")


def gadget_items(root):
    """The item paths of the gadgets a player holds through the gadget
    equip table, in that table's order, among the stack table's rows."""
    with open(os.path.join(root, "src/Data/WeaponActorClassRows.cpp"), encoding="utf-8") as source:
        text = source.read()
    block = text[text.index("GGadgetItemRows[] = {"):]
    names = re.findall(r'^\s*\{"(AGID_[A-Za-z0-9_]+)", ', block[:block.index("};")], re.M)
    paths = {short_of(p): p for p in stack_paths(root) if p.startswith(GADGET_FOLDER)}
    return [paths[n] for n in names if n in paths]


def stated_weapons(root):
    """Folded short names of the weapons the stats table has a row for."""
    with open(os.path.join(root, "src/Data/WeaponStatsRows.cpp"), encoding="utf-8") as source:
        return {name.lower() for name in re.findall(r'^\s*\{"(WID_[A-Za-z0-9_]+)", ', source.read(), re.M)}


def needs_no_grant(weapon, ammo, granted):
    """A weapon fires what the inventory holds for it: nothing, an endless
    supply, itself, or ammunition the creative inventory grants."""
    return ammo is None or ammo.lower().startswith("ammoinfinite") or \
        ammo.lower() == weapon.lower() or ammo.lower() in granted


def item_rows(root, prefabs):
    """(path, category, count) for the 638 rows."""
    stacked = stack_paths(root)
    sizes = stack_sizes(root)
    keys = [r[0] for r in prefabs]
    rows = []

    def grenade(name):
        return INSTANCE_FOLDER + name + "." + name

    # 441 grenades: the round settings among 37 device rows, 167 prefabs and
    # 237 gallery rows; four gallery grenades are not prefab keys.
    devices = [ROUND_SETTINGS] + [k for k in keys if k.startswith("Creative_") and k != ROUND_SETTINGS][:30]
    devices += [k for k in keys if k.startswith("CP_")][-6:]
    others = [k for k in keys if k not in devices]
    prefab_keys, gallery_keys = others[:167], others[167:167 + 233]
    gallery_keys += stack_grenades(root, GALLERY_GRENADE)
    for key in prefab_keys:
        rows.append((grenade(key), "Prefabs", 1))
    for key in gallery_keys:
        rows.append((grenade(key), "Gallery", 1))
    for key in devices:
        rows.append((grenade(key), "Devices", 1))
    # The traps: items of the trap table that a player holds with a trap tool
    # and the inventory stacks, the launch pad first; all but the last five
    # at a time.
    tools = [path for path, tool in trap_items(root)
             if tool is not None and path.startswith(TRAP_ITEM_FOLDER) and path.lower() in sizes]
    assert LAUNCH_PAD in tools, "the trap table lost the launch pad a player takes from the creative inventory"
    traps = ([LAUNCH_PAD] + [p for p in tools if p != LAUNCH_PAD])[:TRAP_COUNT]
    assert len(traps) == TRAP_COUNT, len(traps)
    for n, path in enumerate(traps):
        rows.append((path, "Devices", 5 if n < TRAP_COUNT - TRAPS_BY_ONE else 1))
    # Weapons that fire what the inventory grants and hit for their own
    # stats (the phone, which hits nothing, among them), and the pickaxe.
    granted = {short_of(path).lower() for path, _ in AMMO_ROWS}
    ammo = weapon_ammo(root)
    stated = stated_weapons(root)
    weapons = [p for p in sorted({p for p in stacked if p.startswith(WEAPON_FOLDER)})
               if needs_no_grant(short_of(p), ammo.get(short_of(p).lower()), granted)
               and (short_of(p).lower() in stated or short_of(p) == PHONE)][:120]
    # The weapons that qualify are fewer than the tab's fixed size; gameplay
    # items stand beside them, the gadgets of the equip table, the sword and
    # the gauntlets first, and the rest of them fill the consumables tab.
    gadgets = sorted(gadget_items(root), key=lambda p: short_of(p) not in FIRST_GADGETS)
    taken = 120 - len(weapons)
    weapons += gadgets[:taken]
    gadgets = gadgets[taken:]
    assert len(weapons) == 120, len(weapons)
    assert DEFAULT_PICKAXE.lower() in sizes, "the stack table lost the default pickaxe"
    for path in weapons + [DEFAULT_PICKAXE]:
        rows.append((path, "Weapons", 1))
    # The materials, the five ammunition kinds, and the catalogue's
    # consumables; the tab's fixed size takes more than the catalogue holds,
    # and the rest are the stack table's creative consumables.
    consumables = list(MATERIAL_ROWS) + list(AMMO_ROWS)
    for path, projectile in catalogue_consumables(root):
        name = short_of(path)
        thrown_explosive = projectile is not None and HEALING_PROJECTILE not in projectile and \
            not path.startswith(PREFAB_GRENADE_FOLDER) and name not in MANY_CONSUMABLES and \
            sizes.get(path.lower(), 1) >= 5
        consumables.append((path, MANY_CONSUMABLES.get(name, 5 if thrown_explosive else 1)))
    consumables += [(p, 1) for p in gadgets][:45 - len(consumables)]
    assert len(consumables) == 45, len(consumables)
    assert sum(short_of(path) in MANY_CONSUMABLES for path, _ in consumables) == len(MANY_CONSUMABLES)
    for path, count in consumables:
        rows.append((path, "Consumables", count))
    assert len({p.lower() for p, _, _ in rows}) == len(rows) == 638, len(rows)
    by = {}
    for _, category, _ in rows:
        by[category] = by.get(category, 0) + 1
    assert by == {"Prefabs": 167, "Gallery": 237, "Devices": 68, "Weapons": 121, "Consumables": 45}, by
    counts = [c for _, _, c in rows]
    assert (counts.count(1), counts.count(5), counts.count(500), counts.count(100), counts.count(20)) == \
        (582, 42, 3, 3, 1), (counts.count(1), counts.count(5))
    assert all(count <= sizes.get(path.lower(), 1) for path, _, count in rows), "a grant larger than its stack"
    return rows


def device_component_rows(root):
    """The device class table: (class short name, component object name)."""
    rng = SplitMix64(0x44455649434553)
    devices = trap_devices(root)
    # Every device of the trap table has its row, so each device a client
    # places links to its plot's game. The item devices are placed traps of
    # their own class: the trap table must name them so too.
    for item_device in ("Trap_Floor_Minigame_Spawner_C", "Trap_Floor_GameStartingInventory_C"):
        assert item_device in devices, item_device
    table_devices = sorted(short for short in devices if short.startswith("Device_"))
    # The "Device_" classes are 25: the trap table's, the sweep trigger (a
    # logic device), and one device without a behaviour on the server, a
    # camera players watch a game through.
    sweep = "Device_Floor_SweepTrigger_C"
    devices_progress = table_devices + ["Device_Floor_SpectatorCamera_C"]
    assert len(devices_progress) == 24, len(devices_progress)
    used = set()
    props = []
    # 43 particle props and 27 beacons, the classes of the option table's
    # particle and beacon lists, and 4 atmospheres.
    while len(props) < 74:
        kind = "Particles" if len(props) < 43 else "Beacon" if len(props) < 70 else "Atmosphere"
        name = f"CP_P_{WORDS[rng.below(len(WORDS))]}{kind}_C"
        if name.lower() in used:
            continue
        used.add(name.lower())
        props.append(name)
    progress = props + devices_progress + [
        "Toy_Wall_SpeedBoost_C", "Toy_Floor_SpeedBoost_C", "Toy_Floor_Pinball_Flipper_C", "Toy_Floor_Bumper_C",
        "Trap_Floor_Minigame_Spawner_C", "Trap_Floor_GameStartingInventory_C", "Trap_Floor_Minigame_Timer_C",
        "WaypointDot_C", "WaypointParent_C",
        "BP_PinballBumper_C", "BP_HUDMessage_C", "BP_Creative_ScoreManager_C", "CreativeBall_C",
        "BP_PinballFlipper_C", "BP_PinballPeg_C", "BP_Creative_Timer_C", "BP_Creative_TeamSettings_C",
        "BP_Creative_Sequencer_C", "BP_Creative_Radio_C", "BP_Creative_MusicBlock_C", "BP_Creative_BallSpawner_C",
        "BP_Creative_Hoop_C", "BP_Creative_Goal_C", "BP_SpeedRing_C", "BP_Creative_Scoreboard_C",
    ]
    logic = [
        "BP_StormBeacon_C", "BP_StormBeacon_Large_C", "BP_StormController_C", "BP_StormController_Advanced_C",
        "BP_StormBeacon_Phase_C",
        "BP_CustomizableLight_Floor_C", "BP_CustomizableLight_Wall_C", "BP_CustomizableLight_Ceiling_C",
        "BP_CustomizableLight_Lantern_C",
        "BP_Creative_Mutator_C", "BP_Creative_MutatorZone_C", "BP_Creative_MutatorDamage_C",
        "BP_Creative_MutatorGravity_C",
        "BP_PowerUp_Health_C", "BP_PowerUp_Shield_C", "BP_PowerUp_Speed_C", "BP_PowerUp_Damage_C",
        "BP_Creative_Billboard_C", "BP_Creative_Button_C", "BP_Creative_TV_Stream_C", "BP_Creative_Trigger_C",
        "BP_DestructionObject_C", "BP_RoundSettings_C", "BP_SwordPedestal_CP_C", sweep, "ExplosiveBarrel_GBA_C",
        "PG_Cube_ColorChanging_C",
    ]
    minigame = ["BP_Creative_CaptureArea_C", "BP_Creative_ClassSelector_C", "BP_Creative_ClassSettings_C",
                "BP_Creative_ItemSpawner_C"]
    rows = ([(name, "ZorvMinigameProgress") for name in progress] + [(name, "ZorvMinigameLogic") for name in logic] +
            [(name, "MinigameLogic") for name in minigame] + [("WaypointRing_C", "ZorvMinigameProgress_0")])
    assert (len(progress), len(logic), len(minigame), len(rows)) == (123, 27, 4, 155), (len(progress), len(logic))
    assert len({name.lower() for name, _ in rows}) == len(rows)
    return rows


def cpp_text(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"sv'


def write(path, text):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)
    os.replace(temporary, path)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    root, what, target = sys.argv[1], sys.argv[2], sys.argv[3]
    prefabs = prefab_rows(root)
    if what == "--prefab-rows":
        body = ",\n".join(f"    {{{cpp_text(k)}, {cpp_text(lv)}, {cpp_text(ps)}, {sx}, {sy}, {sz}, {yaw:.1f}f}}"
                          for k, lv, ps, sx, sy, sz, yaw in prefabs)
        write(target, "// The prefab table. Written at build time by tools/creative-content; do not edit.\n\n"
              "#include \"Game/Creative/CreativeContentRows.h\"\n\nnamespace vorel\n{\n\n"
              "using namespace std::string_view_literals;\n\n"
              f"const FCreativePrefabRow GCreativePrefabRows[{len(prefabs)}] = {{\n{body},\n}};\n\n"
              "} // namespace vorel\n")
    elif what == "--item-rows":
        items = item_rows(root, prefabs)
        body = ",\n".join(f"    {{{cpp_text(p)}, {cpp_text(c)}, {n}}}" for p, c, n in items)
        write(target, "// The creative item table. Written at build time by tools/creative-content; do not edit.\n\n"
              "#include \"Game/Creative/CreativeContentRows.h\"\n\nnamespace vorel\n{\n\n"
              "using namespace std::string_view_literals;\n\n"
              f"const FCreativeItemRow GCreativeItemRows[{len(items)}] = {{\n{body},\n}};\n\n"
              "} // namespace vorel\n")
    elif what == "--device-component-rows":
        rows = device_component_rows(root)
        body = ",\n".join(f"    {{{cpp_text(n)}, {cpp_text(c)}}}" for n, c in rows)
        write(target, "// The device class table. Written at build time by tools/creative-content; do not edit.\n\n"
              "#include \"Game/Creative/CreativeContentRows.h\"\n\nnamespace vorel\n{\n\n"
              "using namespace std::string_view_literals;\n\n"
              f"const FCreativeDeviceComponentRow GCreativeDeviceComponentRows[{len(rows)}] = {{\n{body},\n}};\n\n"
              "} // namespace vorel\n")
    elif what == "--part-list":
        write(target, part_list(root, prefabs))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the compiled-in item universe: one set of synthetic item names from
which every item table of the server is cut, so that the tables agree.

  src/Data/ItemStackRows.cpp        the item stack table (object path -> rule),
                                    with a row for every item of the trap
                                    table (src/Game/Building/Traps/TrapRows.cpp,
                                    read, not written, here)
  src/Data/WeaponActorClassRows.cpp the eleven weapon actor class tables and the
                                    four fixed class paths of the class lookup
  src/Data/ConsumableRows.cpp       the consumable catalogue
  src/Data/WeaponStatsRows.cpp      the weapon stats rows (main and fallback)
  src/Data/ReloadMontageRows.cpp    the reload montages (weapon actor class -> montage)
  src/Data/ProjectileStatsRows.cpp  the explosion damage of every consumable

Deterministic: a splitmix64 stream of its own, never `random`, so the output
is the same on every machine. The shape rules the server depends on are
checked here before writing and again by tests/Data/ItemUniverseTest.cpp on
the compiled tables; a run that misses one fails without writing. That every
item path another table hands out is a stack row is checked at build time by
tools/content-check.

Usage: tools/item-universe/generate_item_universe.py [repository root]
"""

import os
import sys
from collections import Counter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from splitmix64 import SplitMix64  # noqa: E402

SEED = 0x17E3C0DE


RNG = SplitMix64(SEED)

WORDS = """Amber Anvil Arrow Aspen Aurora Badger Basil Beacon Birch Blaze Bloom Bolt Bramble Breeze Brook Cedar Cinder
Clover Comet Coral Crag Crest Crow Dawn Delta Drift Dune Dusk Echo Ember Falcon Fern Flint Forge Frost Gale Garnet Glade
Glimmer Granite Grove Harbor Hazel Heath Heron Hollow Ivy Jade Juniper Kestrel Lagoon Lark Lilac Lotus Lumen Maple Marsh
Meadow Mesa Mist Moss Nectar Nova Oak Onyx Opal Orchid Otter Pebble Pine Plume Quartz Quill Raven Reed Ridge River Rowan
Rune Sable Sage Shale Sierra Slate Sparrow Spruce Summit Talon Thistle Thorn Tide Timber Topaz Tundra Vale Violet Willow
Wisp Wren Zephyr""".split()

SUBST = """Arena Canyon Castle Citadel Colosseum Dock Fortress Garden Hangar Island Keep Lighthouse Market Outpost Pier
Plaza Quarry Ruins Shrine Stadium Temple Tower Village Warehouse Workshop""".split()


def word():
    return RNG.pick(WORDS)


def fold(text):
    return text.lower()


class NameSet:
    """Names unique ignoring case."""

    def __init__(self):
        self.seen = set()

    def add(self, name):
        if fold(name) in self.seen:
            return False
        self.seen.add(fold(name))
        return True


ALL_NAMES = NameSet()


def fresh(make):
    while True:
        name = make()
        if "pickaxe" in fold(name) and "Pickaxe" not in name:
            continue
        if ALL_NAMES.add(name):
            return name


def reserve(name):
    if not ALL_NAMES.add(name):
        raise SystemExit(f"name given twice: {name}")
    return name


def asset(folder, name):
    return f"{folder}/{name}.{name}"


def klass(folder, name):
    return f"{folder}/{name}.{name}_C"


# ---------------------------------------------------------------- consumables

CONS_FOLDER = "/Game/Orvane/Items/Consumables"
INSTANCE_FOLDER = CONS_FOLDER + "/PlaysetGrenade/PlaysetGrenadeInstances"
INSTANCE_MARKER = "PlaysetGrenade_Instance"
BUILD_THE_BOX = "Orvane_PlaysetGrenade_Instance_BuildTheBox"

HEALS = ["Orvane_Bandage", "Orvane_Medkit", "Orvane_PurpleStuff", "Orvane_ShieldSmall", "Orvane_Shields",
         "Orvane_SuperMedkit"]
# Thrown items with fire abilities whose names other tables key on.
NAMED_FIRE = {
    "Orvane_AppleSauce": "GA_Orvane_AppleSauce_GrenadeWithTrajectory",
    "Orvane_DeepDish": "GA_Orvane_Vovezo_DeepDishHome",
    "Orvane_BoomBox": "GA_Orvane_BoomBox_ZOVWithTrajectory",
    "Orvane_C4": "GA_Orvane_C4",
    "Orvane_DogSweater": "GA_Orvane_DogSweater_WithTrajectory",
    "Orvane_FireworksMortar": "GA_Orvane_FireworksMortar_WithTrajectory",
    "Orvane_GasGrenade": "GA_Orvane_GasGrenade_WithTrajectory",
    "Orvane_Grenade": "GA_Orvane_Grenade_WithTrajectory",
    "Orvane_StickyGrenade": "GA_Orvane_StickyGrenade_WithTrajectory",
    "Orvane_TNT": "GA_Orvane_TNT_WithTrajectory",
    "Orvane_IceGrenade": "GA_Orvane_IceGrenade_WithTrajectory",
    "Orvane_ChillBronco": "GA_Orvane_ChillBronco_Throw",
    "WID_Orvane_ZavudUdavod": "GA_Orvane_ZavudUdavod_Throw",
    "Orvane_ZippyTrout": "GA_Orvane_ZippyTrout_WithTrajectory",
    "Orvane_TowerGrenade": "GA_Orvane_TowerGrenade_WithTrajectory",
    "Orvane_SmokeBomb": "GA_Orvane_SmokeBomb_Throw",
    "Orvane_ClapGrenade": "GA_Orvane_ClapGrenade_WithTrajectory",
    "Orvane_DriftOrb": "GA_Orvane_DriftOrb_WithTrajectory",
    "Orvane_FogCan": "GA_Orvane_FogCan_Throw",
}
# Held items that are not thrown: no projectile template.
NO_PROJECTILE = ["Orvane_Rift_Item", "Orvane_Bush", "Orvane_SneakySnowman", "Orvane_Campfire", "Orvane_PortaFort",
                 "WID_Orvane_Tumbler"]
# Two of those still grant their fire ability with a replicated instance.
NO_PROJECTILE_INSTANCED = ["Orvane_Rift_Item", "Orvane_PortaFort"]
# Three thrown items without a replicated instance.
NOT_INSTANCED = ["Orvane_ClapGrenade", "Orvane_FogCan", "Orvane_DogSweater"]
# The items with an alternate-fire ability: the C4's detonation and the
# sneaky snowman, which is put on with its second button; the third is the
# tower grenade's.
ALTERNATE = ["Orvane_C4", "Orvane_TowerGrenade", "Orvane_SneakySnowman"]
# The smoke bomb's projectile is the burst the shadow bomb spawns, under the
# class path a client resolves it by (src/Game/Gadgets/ShadowBomb.cpp).
SMOKE_BOMB_BURST = "/Game/Orvane/Items/Consumables/SmokeBomb_Orvane/B_Prj_Orvane_SmokeBomb.B_Prj_Orvane_SmokeBomb_C"
# The two further items that share the healing items' projectile template.
HEAL_PROJECTILE_SHARERS = ["Orvane_Campfire_Kit", "Orvane_Slurp_Fish"]


# The creative inventory's items that are no item of the catalogue: the
# playset grenades of the creative prefab families that it grants (221
# "CP_" prefab keys, the 31 "Creative_" device keys, the round settings
# first, and four gallery grenades that place no prefab) and three
# creative-only consumables. They take the places of drawn grenade rows, so
# every path the creative item table names is a stack row: tools/creative-
# content takes its prefab keys and these consumables from the stack rows.
CREATIVE_RNG = SplitMix64(0xC4EA71FE)
ROUND_SETTINGS = "Creative_PlaysetGrenade_Instance_CP_Devices_RoundSettings"
CP_GRENADE = "CP_PlaysetGrenade_Instance_"
GALLERY_GRENADE = CP_GRENADE + "Gallery_"
CREATIVE_GRENADE = "Creative_PlaysetGrenade_Instance_CP_Devices_"
CREATIVE_CP_GRENADES = 221
CREATIVE_DEVICE_GRENADES = 31
CREATIVE_GALLERY_GRENADES = 4
CREATIVE_CONSUMABLES = ["CID_CreativeSnack", "CID_CreativeFlare", "CID_CreativeBandage"]
CREATIVE_CONSUMABLE_FOLDER = CONS_FOLDER + "/Creative"


def creative_inventory_items():
    """The object paths of the creative inventory's own items, in row order."""
    def draw(make):
        while True:
            name = make()
            if ALL_NAMES.add(name):
                return name

    def pick(items):
        return items[CREATIVE_RNG.below(len(items))]

    grenades = [draw(lambda: CP_GRENADE + pick(WORDS) + pick(SUBST) + str(CREATIVE_RNG.below(100)))
                for _ in range(CREATIVE_CP_GRENADES)]
    grenades.append(reserve(ROUND_SETTINGS))
    grenades += [draw(lambda: CREATIVE_GRENADE + pick(WORDS) + pick(["Timer", "Trigger", "Spawner", "Zone", "Score",
                                                                      "Barrier", "Mutator"]))
                 for _ in range(CREATIVE_DEVICE_GRENADES - 1)]
    grenades += [draw(lambda: GALLERY_GRENADE + pick(WORDS) + pick(SUBST)) for _ in range(CREATIVE_GALLERY_GRENADES)]
    return [asset(INSTANCE_FOLDER, name) for name in grenades] + \
        [asset(CREATIVE_CONSUMABLE_FOLDER, reserve(name)) for name in CREATIVE_CONSUMABLES]


def build_consumables():
    rows = {}
    for name in HEALS + list(NAMED_FIRE) + NO_PROJECTILE + HEAL_PROJECTILE_SHARERS:
        reserve(name)
    others = HEALS + list(NAMED_FIRE) + NO_PROJECTILE + HEAL_PROJECTILE_SHARERS + ["Orvane_PlaysetGrenade"]
    reserve("Orvane_PlaysetGrenade")
    # Instance family: 186 with the marker (one of them 58 characters long),
    # 3 with the shortened marker.
    family = [reserve(BUILD_THE_BOX), reserve("Orvane_PlaysetGrenade_Instance_Deathmatch")]
    longest = "Orvane_PlaysetGrenade_Instance_" + "SummitCitadelWorkshop"
    longest += "X" * (58 - len(longest))
    family.append(reserve(longest))
    while len(family) < 186:
        family.append(fresh(lambda: "Orvane_PlaysetGrenade_Instance_" + word() + RNG.pick(SUBST)
                            + str(RNG.below(40))))
    shortened = [fresh(lambda: "Orvane_PlaysetG_Instance_" + word() + RNG.pick(SUBST)) for _ in range(3)]
    family += shortened
    filler = 224 - len(others) - len(family)
    for _ in range(filler):
        others.append(fresh(lambda: "Orvane_" + word() + RNG.pick(["Jar", "Flask", "Orb", "Can", "Charm",
                                                                     "Snack", "Toss", "Fizz"])))
    assert len(others) + len(family) == 224

    family_tool = klass(CONS_FOLDER + "/PlaysetGrenade", "B_Orv_Throwable_Basic")
    family_fire = klass(CONS_FOLDER + "/PlaysetGrenade", "GA_Orvane_PlaysetGrenade_WithTrajectory")
    family_proj = klass(CONS_FOLDER + "/PlaysetGrenade", "B_Prj_Orvane_PlaysetGrenade")
    heal_tool = klass(CONS_FOLDER + "/Heals", "B_Orv_Consumable_Basic")
    heal_proj = klass(CONS_FOLDER + "/Heals", "B_Prj_Orvane_HealingItem")
    shared_tool = klass(CONS_FOLDER + "/Thrown", "B_Orv_Throwable_Sticky")
    for name in family + ["Orvane_PlaysetGrenade"]:
        rows[name] = dict(tool=family_tool, fire=family_fire, proj=family_proj)
    tool_names = ["B_Orv_Throwable_Cluster", "B_Orv_Throwable_Frost", "B_Orv_Throwable_Spark",
                  "B_Orv_Throwable_Drift", "B_Orv_Consumable_Sticky", "B_Orv_Consumable_Cluster",
                  "B_Orv_Consumable_Frost", "B_Orv_Consumable_Spark", "B_Orv_Consumable_Drift",
                  "B_Orv_Consumable_Echo"]
    rest = [n for n in others if n != "Orvane_PlaysetGrenade"]
    shared_three = ["Orvane_Grenade", "Orvane_StickyGrenade", "Orvane_GasGrenade"]
    distinct_tools = iter(tool_names + [f"B_Orv_Consumable_Held{i:02d}" for i in range(40)])
    for name in rest:
        short = name.split("_", 1)[1] if name.startswith("Orvane_") else name[len("WID_Orvane_"):]
        folder = f"{CONS_FOLDER}/{short}"
        if name in HEALS:
            tool = heal_tool
        elif name in shared_three:
            tool = shared_tool
        else:
            tool = klass(folder, next(distinct_tools))
        fire = klass(folder, NAMED_FIRE.get(name, f"GA_Orvane_{short}_Use" if name in HEALS or
                                            name in NO_PROJECTILE else f"GA_Orvane_{short}_WithTrajectory"))
        if name in NO_PROJECTILE:
            proj = None
        elif name in HEALS or name in HEAL_PROJECTILE_SHARERS:
            proj = heal_proj
        elif name == "Orvane_SmokeBomb":
            proj = SMOKE_BOMB_BURST
        else:
            proj = klass(folder, f"B_Prj_Orvane_{short}")
        rows[name] = dict(tool=tool, fire=fire, proj=proj)
    for name, row in rows.items():
        if name in family:
            row["path"] = asset(INSTANCE_FOLDER, name)
        else:
            short = name.split("_", 1)[1] if name.startswith("Orvane_") else name[len("WID_Orvane_"):]
            row["path"] = asset(f"{CONS_FOLDER}/{short}", name)
        row["alt"] = klass(f"{CONS_FOLDER}/Alternate", f"GA_{name}_Alternate") if name in ALTERNATE else None
        row["rep"] = not (name in HEALS or name in NOT_INSTANCED or
                          (name in NO_PROJECTILE and name not in NO_PROJECTILE_INSTANCED))
    check_consumables(rows, family, shortened)
    return rows, family


def check_consumables(rows, family, shortened):
    keys = list(rows)
    assert len(keys) == 224 and len({fold(k) for k in keys}) == 224
    assert all(k.startswith("Orvane_") or k.startswith("WID_Orvane_") for k in keys)
    assert sum(k.startswith("WID_Orvane_") for k in keys) == 2
    assert min(map(len, keys)) == 9 and max(map(len, keys)) == 58
    assert sum(r["proj"] is not None for r in rows.values()) == 218
    assert sum(r["alt"] is not None for r in rows.values()) == 3
    assert sum(r["rep"] for r in rows.values()) == 211
    assert not any(rows[h]["rep"] for h in HEALS) and all(rows[h]["proj"] for h in HEALS)
    assert len({r["tool"] for r in rows.values()}) == 28
    assert len({r["fire"] for r in rows.values()}) == 35
    assert len({r["proj"] for r in rows.values() if r["proj"]}) == 22
    assert len({r["path"] for r in rows.values()}) == 224
    assert len(family) == 189 and sum(INSTANCE_MARKER in k for k in family) == 186
    assert all(rows[k]["rep"] and rows[k]["path"].startswith(INSTANCE_FOLDER + "/") for k in family)
    assert Counter(r["proj"] for r in rows.values())[rows["Orvane_Bandage"]["proj"]] == 8
    assert Counter(r["fire"] for r in rows.values())[rows[BUILD_THE_BOX]["fire"]] == 190
    for k, r in rows.items():
        assert r["path"].endswith(f"/{k}.{k}")


# ---------------------------------------------------------------- weapons

WEAPON_FOLDER = "/Game/Orvane/Items/Weapons"
PICKAXE_FOLDER = "/Game/Orvane/Items/Pickaxes"
GADGET_FOLDER = "/Game/Orvane/Items/Gadgets"
BP_FOLDER = "/Game/Orvane/Weapons/Blueprints"
ABILITY_FOLDER = "/Game/Orvane/Abilities/Weapons"

CREATIVE_MOVE_TOOL = klass("/Game/Weapons/Prototype/ObjectMover/Blueprints", "B_CreativeMoveTool_Orvane")
HOLDER_JUMP = klass(GADGET_FOLDER + "/Holders", "BP_Orv_DeployTool_Beacon")
HOLDER_BACKPACK = klass(GADGET_FOLDER + "/Holders", "BP_Orv_DeployTool_Lantern")
HOLDER_FORAGED = klass(GADGET_FOLDER + "/Holders", "BP_Orv_DeployTool_Totem")

KINDS = ["Rifle", "Carbine", "Shotgun", "Pistol", "Smg", "Sniper", "Launcher", "Bow"]
VARIANTS = ["Auto", "Burst", "Scoped", "Heavy", "Light"]

# Weapon item names the server's own defaults and tests name.
FIXED_WEAPONS = ["WID_Assault_Auto_Common", "WID_Rifle_Auto_T03", "WID_Launcher_Rocket_T04", "WID_Shotgun_Pump_T02",
                 "WID_Hook_Grappler_T01", "WID_Assault_Vorel_Common", "WID_Assault_Vorel_Rare",
                 "WID_Shotgun_Vorel_Common", "WID_Shotgun_Vorel_Rare", "WID_Sniper_Vorel_Bolt",
                 "WID_Pistol_Vorel_Common", "WID_Launcher_Vorel_Rocket", "WID_Launcher_Vorel_Grenade",
                 "WID_Launcher_Vorel_Quad", "WID_Special_Vorel_Grappler", "WID_Special_Vorel_Harpoon",
                 "WID_Special_Vorel_Bow", "WID_Special_Vorel_Minigun", "WID_Explosive_Vorel_Charge",
                 "WID_Explosive_Vorel_Mine", "WID_Explosive_Vorel_Dynamite", "WID_Special_Vorel_Flare",
                 "WID_Hook_Gun_Vorel", "WID_Badger_Grape_Vorel"]
OSTRICH = "WID_OstrichShotgunTest2"
BADGER_BANGS = "WID_Orvane_BadgerBangsNew"
PHONE = "WID_CreativeTool"
TORCH = "WID_Torch_Vorel"
PROP_WEAPON = "WID_PropPossession_Vorel"
# The gadget items of the gadget framework, by the paths it keys them on: the
# four jetpack variants share a holder, the gauntlet's two backpacks another
# and the foraged shadow stone the third; the sword has a class of its own.
SWORD = "AGID_Sword"
# The sword's weapon definition, which its held weapon carries and its hits
# are scored by.
SWORD_WEAPON = "D_Sword"
BUILDING_ITEMS = ["BuildingItemData_Wall", "BuildingItemData_Floor", "BuildingItemData_Stair", "BuildingItemData_Roof"]
EDIT_TOOL = "EditTool"
# The building handlers and the keep rules of boarding, the sword and creative
# games know the building tools by this folder and these names.
BUILDING_TOOL_FOLDER = "/Game/Items/Weapons/BuildingTools"
VEHICLE_WEAPONS = ["WID_Octopus_Weapon", "WID_Vehicle_Vorel_Cannon", "WID_Vehicle_Vorel_Turret"]
# The weapons the vehicles' seats hand their riders (the tow hook above is
# the fourth): guns with a weapon class, a magazine and an ammunition item, so
# that a rider can reload. They take the places of the last three drawn guns
# that nothing names (DRAWN_NAMES_IN_USE), so every other name and table row
# stays as it was drawn.
SEAT_WEAPONS = ["Ferret_Weapon", "ShipCannon_Weapon", "ShipCannon_Weapon_InCannon"]
# Drawn gun names the seat weapons must not replace: the server's tables and
# benchmarks hold on to them.
DRAWN_NAMES_IN_USE = {"WID_Smg_Burst_Wisp"}
JUMP_PACKS = ["AGID_BoostJumpPack", "AGID_BoostJumpPack_Shotguns", "AGID_BoostJumpPack_Retuned",
              "AGID_BoostJumpPack_Infinite"]
BACKPACKS = ["AGID_VadovidPack", "AGID_VovezoPack"]
FORAGED = "AGID_SpookyMist"
# The fifth jetpack of the gadget table, which the four jump pack variants'
# holder does not carry: it is worn on the back, and its stack row lets the
# loot tables hand it out.
WORN_JETPACK = "/Game/Orvane/Items/Gameplay/BackPacks/Vovezo/Milo/AGID_JetPack_VovezoPack_Milo." \
    "AGID_JetPack_VovezoPack_Milo"
GADGET_PATHS = {
    "AGID_BoostJumpPack": "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack",
    "AGID_BoostJumpPack_Shotguns": "/Game/Orvane/Playlists/Shotguns",
    "AGID_BoostJumpPack_Retuned": "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack",
    "AGID_BoostJumpPack_Infinite": "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack",
    "AGID_VadovidPack": "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack",
    "AGID_VovezoPack": "/Game/Orvane/Items/Gameplay/BackPacks/Vovezo",
    "AGID_SpookyMist": "/Game/Orvane/Items/Gameplay/SpookyMist",
    "AGID_Sword": "/Game/Orvane/Items/Gameplay/Sword",
}
# The light bullets go by the name the creative inventory grants them by, so
# that what it grants is what light-bullet weapons load.
LIGHT_BULLETS = "OrvaneAmmoDataBulletsLight"
AMMO = ["AmmoDataBulletsMedium", LIGHT_BULLETS, "AmmoDataBulletsHeavy", "AmmoDataShells", "AmmoDataRockets",
        "AmmoDataArrows", "AmmoDataEnergyCell", "AmmoDataHarpoon", "AmmoDataFlares", "AmmoInfiniteData",
        "AmmoDataVehicle"]
RESOURCES_999 = ["WoodItemData", "StoneItemData", "MetalItemData"]


def weapon_path(name):
    if name == OSTRICH or name in VEHICLE_WEAPONS or name.startswith("ShipCannon_"):
        return asset(WEAPON_FOLDER + "/Vehicles", name)
    if name == BADGER_BANGS:
        return asset(WEAPON_FOLDER + "/Prototype/Badger_Bangs", name)
    if name == PHONE:
        return asset(WEAPON_FOLDER + "/Prototype", name)
    if "Pickaxe" in name:
        return asset(PICKAXE_FOLDER, name)
    if name in GADGET_PATHS:
        return asset(GADGET_PATHS[name], name)
    if name.startswith("AGID_"):
        return asset(f"{GADGET_FOLDER}/{name[5:]}", name)
    return asset(WEAPON_FOLDER, name)


def ammo_path(name):
    return asset("/Game/Orvane/Items/Ammo", name)


def build_weapons():
    for name in FIXED_WEAPONS + [OSTRICH, BADGER_BANGS, PHONE, TORCH, PROP_WEAPON, SWORD, SWORD_WEAPON, EDIT_TOOL,
                                 FORAGED] + BUILDING_ITEMS + VEHICLE_WEAPONS + SEAT_WEAPONS + JUMP_PACKS + BACKPACKS + \
            AMMO + RESOURCES_999:
        reserve(name)
    harvest = [reserve("WID_Harvest_Pickaxe_Default")]
    while len(harvest) < 283:
        harvest.append(fresh(lambda: "WID_Harvest_Pickaxe_" + word() + str(RNG.below(30))))
    guns = list(FIXED_WEAPONS) + [OSTRICH, BADGER_BANGS]
    while len(guns) < 421 - 283 - 3:
        guns.append(fresh(lambda: f"WID_{RNG.pick(KINDS)}_{RNG.pick(VARIANTS)}_{word()}"))
    places = [i for i in reversed(range(len(guns))) if guns[i] not in DRAWN_NAMES_IN_USE][:len(SEAT_WEAPONS)]
    for place, name in zip(sorted(places), SEAT_WEAPONS):
        guns[place] = name
    t = {}
    # Weapon classes: 114 distinct values.
    pick_classes = [klass(BP_FOLDER, "BP_Orv_Pickaxe_Default")] + \
        [klass(BP_FOLDER, f"BP_Orv_Pickaxe_{w}") for w in ["Dual", "Heavy", "Light", "Swift", "Crystal"]]
    ranged = [klass(BP_FOLDER, f"BP_Orv_{k}_{v}") for k in KINDS for v in VARIANTS]  # 40
    ranged += [klass(BP_FOLDER, f"BP_Orv_{k}_{v}_Extra") for k in ["Rifle", "Shotgun", "Pistol", "Smg", "Sniper",
                                                                   "Launcher", "Bow"] for v in ["Auto", "Burst"]]
    ranged += [klass(BP_FOLDER, f"BP_Orv_Gun_Vorel{i:02d}") for i in range(114 - 6 - len(ranged) - 6)]
    special = {
        PHONE: CREATIVE_MOVE_TOOL,
        TORCH: klass(BP_FOLDER, "BP_Orv_Melee_Basic"),
        PROP_WEAPON: klass(BP_FOLDER, "BP_Orv_Melee_Echo"),
        OSTRICH: klass(BP_FOLDER, "BP_Orv_OstrichCannon"),
        BADGER_BANGS: klass(BP_FOLDER, "BP_Orv_Melee_Spark"),
        "WID_Special_Vorel_Minigun": klass(BP_FOLDER, "BP_Orv_Minigun_Spinner"),
    }
    wc = {}
    for i, name in enumerate(harvest):
        wc[name] = pick_classes[0] if name == "WID_Harvest_Pickaxe_Default" else pick_classes[i % len(pick_classes)]
    for i, name in enumerate(guns):
        wc[name] = special.get(name, ranged[i % len(ranged)])
    for name in [PHONE, TORCH, PROP_WEAPON]:
        wc[name] = special[name]
    assert len(wc) == 421, len(wc)
    assert len(set(wc.values())) == 114, len(set(wc.values()))
    t["WeaponClasses"] = wc
    # Fire abilities: 18 distinct, two melee combos for the harvesting tools.
    melee = [klass(ABILITY_FOLDER, "GA_Orvane_Melee_Combo_A"), klass(ABILITY_FOLDER, "GA_Orvane_Melee_Combo_B")]
    gun_fire = [klass(ABILITY_FOLDER, f"GA_Orvane_{n}") for n in
                ["Ranged_Fire_Auto", "Ranged_Fire_Semi", "Ranged_Fire_Burst", "Ranged_Fire_Charge",
                 "Ranged_Fire_Shotgun", "Ranged_Fire_Sniper", "Ranged_Fire_Launcher", "Ranged_Fire_Bow",
                 "Ranged_Fire_Minigun", "Ranged_Fire_Hook", "Ranged_Fire_Thrown", "Ranged_Fire_Flare",
                 "Ranged_Fire_Ostrich", "Ranged_Fire_Beam", "Ranged_Fire_Scoped"]]
    phone_fire = klass(ABILITY_FOLDER, "GA_Orvane_CreativeTool_Use")
    fa = {}
    for i, name in enumerate(harvest):
        fa[name] = melee[i % 2]
    for i, name in enumerate(guns):
        fa[name] = gun_fire[i % len(gun_fire)]
    fa[OSTRICH] = gun_fire[12]
    fa[PHONE] = phone_fire
    t["FireAbilityClasses"] = fa
    t["SecondaryAbilityClasses"] = {OSTRICH: klass(ABILITY_FOLDER, "GA_Orvane_Ostrich_Missiles")}
    no_reload = ["WID_Launcher_Rocket_T04", "WID_Special_Vorel_Flare", "WID_Explosive_Vorel_Charge",
                 "WID_Explosive_Vorel_Mine", "WID_Explosive_Vorel_Dynamite", BADGER_BANGS, "WID_Special_Vorel_Bow"]
    ra = {n: "" for n in no_reload}
    ra[OSTRICH] = f"{ABILITY_FOLDER}/GA_Orvane_Ostrich_Reload.Default__GA_Orvane_Ostrich_Reload_C"
    t["ReloadAbilities"] = ra
    # Ammunition: 135 rows naming 12 items (one a weapon's own definition);
    # magazines: 134 rows, two weapons with ammunition and no magazine, one
    # with a magazine and no ammunition.
    ammo_kind = {"Rifle": "AmmoDataBulletsMedium", "Assault": "AmmoDataBulletsMedium", "Carbine": "AmmoDataBulletsMedium",
                 "Smg": LIGHT_BULLETS, "Pistol": LIGHT_BULLETS, "Sniper": "AmmoDataBulletsHeavy",
                 "Shotgun": "AmmoDataShells", "Launcher": "AmmoDataRockets", "Bow": "AmmoDataArrows",
                 "Special": "AmmoDataEnergyCell", "Hook": "AmmoDataHarpoon", "Explosive": "AmmoDataRockets",
                 "Badger": "AmmoDataHarpoon"}
    ai = {}
    cs = {}
    # The charge has an ammunition item and no magazine, the mine a magazine
    # and no ammunition item, the prop weapon an ammunition item only.
    for name in guns:
        kind = name.split("_")[1]
        if name != "WID_Explosive_Vorel_Mine":
            ai[name] = ammo_path(ammo_kind.get(kind, "AmmoDataBulletsMedium"))
        if name != "WID_Explosive_Vorel_Charge":
            cs[name] = 1 + RNG.below(40)
    ai[PROP_WEAPON] = ammo_path("AmmoDataEnergyCell")
    ai[BADGER_BANGS] = weapon_path(BADGER_BANGS)
    ai["WID_Special_Vorel_Flare"] = ammo_path("AmmoDataFlares")
    ai[OSTRICH] = ammo_path("AmmoDataVehicle")
    for name in ["WID_Special_Vorel_Minigun", "WID_Launcher_Vorel_Quad", "WID_Special_Vorel_Harpoon", OSTRICH]:
        cs[name] = 1000000
        if name != OSTRICH:
            ai[name] = ammo_path("AmmoInfiniteData")
    cs["WID_Launcher_Vorel_Rocket"] = 100
    cs["WID_Hook_Grappler_T01"] = 0
    cs["WID_Special_Vorel_Grappler"] = 0
    t["AmmoItems"] = ai
    t["ClipSizes"] = cs
    bt = {n: klass("/Game/Orvane/Building/Tools", "BP_Orv_BuildingTool") for n in BUILDING_ITEMS}
    bt[EDIT_TOOL] = klass("/Game/Orvane/Building/Tools", "BP_Orv_EditingTool")
    t["BuildingToolClasses"] = bt
    t["VehicleWeapons"] = {
        "WID_Octopus_Weapon": (klass(BP_FOLDER, "BP_Orv_Towhook_Grapple"), klass(ABILITY_FOLDER, "GA_Orvane_Towhook_Fire")),
        "WID_Vehicle_Vorel_Cannon": (klass(BP_FOLDER, "BP_Orv_MountedCannon_Heavy"),
                                     klass(ABILITY_FOLDER, "GA_Orvane_Cannon_Fire")),
        "WID_Vehicle_Vorel_Turret": (klass(BP_FOLDER, "BP_Orv_TurretGun_Twin"),
                                     klass(ABILITY_FOLDER, "GA_Orvane_Turret_Fire")),
    }
    gi = {n: (HOLDER_JUMP, None, None) for n in JUMP_PACKS}
    gi.update({n: (HOLDER_BACKPACK, None, None) for n in BACKPACKS})
    gi[FORAGED] = (HOLDER_FORAGED, None, None)
    gi[SWORD] = (klass(BP_FOLDER, "BP_Orv_Melee_Cluster"), klass(ABILITY_FOLDER, "GA_Orvane_Sword_Swing"),
                 klass(ABILITY_FOLDER, "GA_Orvane_Sword_Leap"))
    t["GadgetItems"] = gi
    t["BuildingMetadata"] = {n: asset("/Game/Orvane/Building/Metadata", "BuildingMeta_" + n.split("_")[1])
                             for n in BUILDING_ITEMS}
    piece = {"Wall": "PBWA_Vorel_Solid", "Floor": "PBWA_Vorel_Floor", "Stair": "PBWA_Vorel_StairW",
             "Roof": "PBWA_Vorel_RoofC"}
    t["BuildingActorClasses"] = {n: klass("/Game/Orvane/Building/Pieces", piece[n.split("_")[1]])
                                 for n in BUILDING_ITEMS}
    check_weapons(t, harvest)
    return t, harvest, guns


def check_weapons(t, harvest):
    sizes = {k: len(v) for k, v in t.items()}
    want = dict(WeaponClasses=421, FireAbilityClasses=419, SecondaryAbilityClasses=1, ReloadAbilities=8,
                AmmoItems=135, ClipSizes=134, BuildingToolClasses=5, VehicleWeapons=3, GadgetItems=8,
                BuildingMetadata=4, BuildingActorClasses=4)
    assert sizes == want, sizes
    wc = t["WeaponClasses"]
    assert len(set(wc.values())) == 114 and len(harvest) == 283
    assert set(t["FireAbilityClasses"]) == set(wc) - {TORCH, PROP_WEAPON}
    assert len(set(t["FireAbilityClasses"].values())) == 18
    assert len({t["FireAbilityClasses"][h] for h in harvest}) == 2
    assert sum(v == "" for v in t["ReloadAbilities"].values()) == 7
    assert len(set(t["AmmoItems"].values())) == 12
    assert sum(t["AmmoItems"][k] == weapon_path(k) for k in t["AmmoItems"]) == 1
    cs = t["ClipSizes"]
    assert all(0 <= v <= 40 or v in (100, 1000000) for v in cs.values())
    assert sum(v == 0 for v in cs.values()) == 2 and sum(v == 1000000 for v in cs.values()) == 4
    assert len(set(t["AmmoItems"]) - set(cs)) == 2 and len(set(cs) - set(t["AmmoItems"])) == 1
    for table in ["FireAbilityClasses", "SecondaryAbilityClasses", "ReloadAbilities", "AmmoItems", "ClipSizes"]:
        assert set(t[table]) <= set(wc), table
    for table in ["VehicleWeapons", "GadgetItems"]:
        for other in t:
            if other != table:
                assert not set(fold(k) for k in t[table]) & set(fold(k) for k in t[other])


# ---------------------------------------------------------------- weapon stats

PROJECTILE_FOLDER = "/Game/Orvane/Projectiles"
# The projectile classes whose flights the weapon projectiles know, by role;
# the exploding arrow and the glider grapnel are keyed by their literal names,
# and the proximity grenade and the grappler's hook take the names whose
# replicated chains carry their explosion and travel events.
PROJECTILE_PROFILES = {
    "sniper": "B_Prj_Vorel_Sniper_Bullet_C",
    "heavy_sniper": "B_Prj_Vorel_Sniper_Heavy_Bullet_C",
    "auto_sniper": "B_Prj_Vorel_Sniper_Auto_Bullet_C",
    "suppressed_sniper": "B_Prj_Vorel_Sniper_Auto_Suppressed_Bullet_C",
    "rocket": "B_Prj_Vorel_Rocket_C",
    "quad_rocket": "B_Prj_Vorel_Rocket_Quad_C",
    "grenade": "B_Prj_Vorel_Launcher_Grenade_C",
    "bolt": "B_Prj_Vorel_Crossbow_Bolt_C",
    "second_bolt": "B_Prj_Vorel_Crossbow_Bolt_Fast_C",
    "prox_grenade": "B_Prj_GrenadeLauncher_Prox_Orvane_C",
    "exploding_arrow": "B_Prj_Arrow_ExplodeOnImpact_Orvane_C",
    "hook": "B_Prj_Hook_Orvane_C",
    "sliding_hook": "B_Prj_Vorel_Grappler_Hook_Sliding_C",
    "grapnel": "B_Prj_BadgerGrape_Orvane_C",
}
# The weapons whose projectile the server's tests name.
PROJECTILE_OF = {
    "WID_Sniper_Vorel_Bolt": "sniper", "WID_Launcher_Rocket_T04": "rocket", "WID_Launcher_Vorel_Rocket": "rocket",
    "WID_Launcher_Vorel_Quad": "quad_rocket", "WID_Launcher_Vorel_Grenade": "grenade",
    "WID_Special_Vorel_Bow": "exploding_arrow", "WID_Hook_Grappler_T01": "sliding_hook",
    "WID_Special_Vorel_Grappler": "sliding_hook", "WID_Hook_Gun_Vorel": "hook", "WID_Badger_Grape_Vorel": "grapnel",
}
# The generated weapons of these kinds cycle through the roles of their kind.
PROJECTILE_KINDS = {
    "Sniper": ["heavy_sniper", "auto_sniper", "suppressed_sniper", "sniper"],
    "Launcher": ["prox_grenade", "rocket", "grenade", "quad_rocket"],
    "Bow": ["bolt", "second_bolt", "exploding_arrow"],
    "Hook": ["hook", "sliding_hook"],
    "Badger": ["grapnel"],
}

# The hit-scan kinds whose drawn scoped guns may fly a sniper bullet when the
# kinds above leave projectile rows over.
MARKSMAN_KINDS = ("Carbine", "Rifle")


def projectile_path(role):
    short = PROJECTILE_PROFILES[role]
    return klass(PROJECTILE_FOLDER, short[:-2])


def projectile_class_for(name, kind, by_kind):
    if name in PROJECTILE_OF:
        return projectile_path(PROJECTILE_OF[name])
    roles = PROJECTILE_KINDS[kind]
    role = roles[by_kind[kind] % len(roles)]
    by_kind[kind] += 1
    return projectile_path(role)


def build_stats(weapons, harvest, guns):
    main = {}
    for name in harvest[:281]:
        main[name] = dict(proj=None, rng=[0, 0, 0, 0], dmg=[20] * 4, env=[50] * 4, crit=1, weak=10, ammo=0, shots=0,
                          reload=0, mag=0, sbs=0, spi=0, extra=0, imp=[0] * 4)
    # The gun rows: the weapons the server's own defaults and tests name and
    # the seat weapons first, then the rest in path order. The creative
    # inventory grants the first weapons of its folder in path order and the
    # loot tables hand out only weapons with a row, so the guns left without
    # one are the last by path, which no table hands out.
    first = [g for g in guns if g in FIXED_WEAPONS or g in (OSTRICH, BADGER_BANGS) or g in SEAT_WEAPONS]
    rest = sorted((g for g in guns if g not in first), key=weapon_path)
    stated = set(first + rest[:126 - len(first)])
    gun_rows = [g for g in guns if g in stated]
    others = gun_rows + VEHICLE_WEAPONS + BACKPACKS + JUMP_PACKS + [FORAGED]
    assert len(others) == 136, len(others)
    projectiles = 0
    by_kind = Counter()
    shell = 0
    extra = 0
    for i, name in enumerate(others):
        kind = name.split("_")[1]
        base = 18 + RNG.below(40)
        near = 500 + 500 * RNG.below(10)
        rng = [near, near * 1.5, near * 2, near * 5.5]
        fall = [base, base * 0.8, base * 0.675, base * 0.675]
        proj = None
        if projectiles < 42 and (name in PROJECTILE_OF or kind in PROJECTILE_KINDS):
            proj = projectile_class_for(name, kind, by_kind)
            projectiles += 1
        sbs = 1 if kind == "Shotgun" and shell < 14 else 0
        shell += sbs
        ex = 1 if extra < 20 and (kind == "Shotgun" or i % 17 == 0) else 0
        extra += ex
        mag = 1000000 if name in VEHICLE_WEAPONS or name in BACKPACKS or name in (
            "WID_Special_Vorel_Minigun", "WID_Special_Vorel_Harpoon") else min(weapons["ClipSizes"].get(name, 30), 100)
        main[name] = dict(proj=proj, rng=rng, dmg=fall, env=[base * 2] * 4, crit=[1, 1.5, 2, 2.5][i % 4], weak=0,
                          ammo=1, shots=(2 + i % 3) if i % 13 == 0 else 1,
                          reload=0 if name == FORAGED else 1 + (i % 5) * 0.5, mag=mag, sbs=sbs,
                          spi=(1 + i % 2) if sbs else 0, extra=ex, imp=[v * 10 for v in fall])
    for name in others:
        if extra >= 20:
            break
        if not main[name]["extra"]:
            main[name]["extra"] = 1
            extra += 1
    for name in others:
        if shell >= 14:
            break
        if not main[name]["sbs"]:
            main[name].update(sbs=1, spi=1)
            shell += 1
    main["WID_Rifle_Auto_T03"].update(rng=[5000, 7500, 10000, 27500], dmg=[30, 24, 20.25, 20.25])
    # The rest are drawn scoped carbines and rifles that fly the sniper
    # bullets, so that every projectile class is one the weapon projectiles
    # know.
    marksmen = (n for n in others if n not in FIXED_WEAPONS and n.split("_")[1] in MARKSMAN_KINDS
                and n.split("_")[2] == "Scoped" and main[n]["proj"] is None)
    while projectiles < 42:
        name = next(marksmen)
        main[name]["proj"] = projectile_path(PROJECTILE_KINDS["Sniper"][projectiles % 4])
        projectiles += 1
    assert len(main) == 417 and sum(r["proj"] is not None for r in main.values()) == 42
    named = {r["proj"].rsplit(".", 1)[1] for r in main.values() if r["proj"] is not None}
    assert set(PROJECTILE_PROFILES.values()) <= named, set(PROJECTILE_PROFILES.values()) - named
    for name, role in PROJECTILE_OF.items():
        assert main[name]["proj"] == projectile_path(role), name
    assert sum(r["mag"] == 1000000 for r in main.values()) == 7, sum(r["mag"] == 1000000 for r in main.values())
    assert sum(r["sbs"] for r in main.values()) == 14 and sum(r["extra"] for r in main.values()) == 20
    fallback = {SWORD_WEAPON: dict(proj=None, rng=[0] * 4, dmg=[75] * 4, env=[10050] * 4, crit=1, weak=1, ammo=0, shots=0,
                            reload=0, mag=0, sbs=0, spi=0, extra=0, imp=[0] * 4)}
    return main, fallback


# ---------------------------------------------------------------- reload montages

MONTAGE_FOLDER = "/Game/Orvane/Animation/Montages/Reload"


def build_reload_montages(weapons):
    """60 weapon actor classes, 40 montages: one per ranged kind and variant
    (the bows' heavy and light draws share the burst draw), the second class
    of a kind and variant with the first's, the numbered guns with the rifles',
    and a montage each for the minigun and the backpack gadgets."""
    rows = {}
    for k in KINDS:
        for v in VARIANTS:
            shared = "Burst" if k == "Bow" and v in ("Heavy", "Light") else v
            rows[klass(BP_FOLDER, f"BP_Orv_{k}_{v}")] = asset(MONTAGE_FOLDER, f"AM_Reload_{k}_{shared}")
    for k in ["Rifle", "Shotgun", "Pistol", "Smg", "Sniper", "Launcher", "Bow"]:
        for v in ["Auto", "Burst"]:
            rows[klass(BP_FOLDER, f"BP_Orv_{k}_{v}_Extra")] = rows[klass(BP_FOLDER, f"BP_Orv_{k}_{v}")]
    classes = set(weapons["WeaponClasses"].values())
    numbered = sorted(c for c in classes if "/BP_Orv_Gun_Vorel" in c)[:4]
    for i, c in enumerate(numbered):
        rows[c] = asset(MONTAGE_FOLDER, f"AM_Reload_Rifle_{VARIANTS[i]}")
    rows[klass(BP_FOLDER, "BP_Orv_Minigun_Spinner")] = asset(MONTAGE_FOLDER, "AM_Reload_Minigun")
    rows[HOLDER_BACKPACK] = asset(MONTAGE_FOLDER, "AM_Reload_Backpack_Gadget")
    assert len(rows) == 60 and len({fold(k) for k in rows}) == 60, len(rows)
    assert len(set(rows.values())) == 40, len(set(rows.values()))
    known = classes | {HOLDER_BACKPACK}
    assert all(k in known for k in rows), [k for k in rows if k not in known]
    return rows


# ---------------------------------------------------------------- trap table

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# The tree whose trap table the tables follow: the one the run writes into.
SOURCE_ROOT = ROOT
TRAP_ROWS = "src/Game/Building/Traps/TrapRows.cpp"


def trap_table(root=None):
    """The definitions of the trap table (tools/building-content writes it),
    in table order: item path, short name, tool class (None for the creative
    devices, which no trap tool places), placed actor class and its
    behaviour kind (None without one). Every item the universe hands out as a
    trap is one of these, so the stack rows and the loot follow whatever the
    trap table holds."""
    import re
    with open(os.path.join(root or SOURCE_ROOT, TRAP_ROWS), encoding="utf-8") as source:
        text = source.read()

    def block(ident):
        start = text.index(f"{ident}[] = {{")
        return text[start:text.index("\n};", start)]

    kinds = dict(re.findall(r'\{"([A-Za-z0-9_]+)", ETrapKind::([A-Za-z]+),', block("GTrapBehaviourRows")))
    rows = []
    for item, tool, actor in re.findall(r'\{"(/Game/[^"]+)", (nullptr|"[^"]*"), "(/Game/[^"]+)", (?:true|false),',
                                        block("GTrapDefRows")):
        rows.append(dict(item=item, short=item.rsplit(".", 1)[1], tool=None if tool == "nullptr" else tool.strip('"'),
                         actor=actor, kind=kinds.get(actor.rsplit(".", 1)[1])))
    assert rows and len({fold(r["item"]) for r in rows}) == len(rows), "the trap table holds no rows or repeats one"
    for r in rows:
        package, obj = r["item"].rsplit(".", 1)
        assert r["item"].startswith("/Game/") and package.endswith("/" + obj), r["item"]
    return rows


# ---------------------------------------------------------------- stack table

GROUPS = [  # MaxStack, SingleStack, QuickbarSlot, rows
    (0, False, False, 54), (1, False, False, 6), (1, True, False, 14), (1, False, True, 3456),
    (2, False, True, 4), (3, False, False, 1), (3, True, False, 1), (3, False, True, 2), (4, True, False, 1),
    (4, False, True, 3), (5, False, False, 2), (5, False, True, 511), (6, False, True, 10), (9, False, True, 1),
    (10, False, True, 7), (12, True, False, 1), (15, False, True, 1), (20, True, False, 2), (20, False, False, 24),
    (24, False, True, 1), (25, True, False, 1), (30, False, False, 18), (50, False, False, 1),
    (200, False, False, 335), (999, True, False, 8), (1000, True, False, 1), (1200, True, False, 1),
    (3000, True, False, 1), (4000, True, False, 1), (6000, True, False, 1), (9999, True, False, 1),
    (500000, True, False, 1)]


def build_stacks(consumables, family, weapons, harvest, guns, stats_main):
    rows = {}

    def put(path, rule):
        assert fold(path) not in {fold(p) for p in ()}, path
        if path in rows:
            raise SystemExit(f"stack row twice: {path}")
        rows[path] = rule

    # Consumables: the heals and the named thrown items by hand, the rest of
    # the catalogue by the supply of consumable sizes.
    cons_sizes = Counter({m: n for m, s, q, n in GROUPS if q and m > 1})
    cons_sizes[1] = 6
    cons_sizes[10] -= 1  # the thrown weapon's row
    fixed = {"Orvane_Bandage": 15, "Orvane_Medkit": 3, "Orvane_PurpleStuff": 2, "Orvane_ShieldSmall": 6,
             "Orvane_Shields": 3, "Orvane_SuperMedkit": 2, "Orvane_TNT": 10, "Orvane_C4": 10, "Orvane_Grenade": 6,
             "Orvane_StickyGrenade": 6, "Orvane_GasGrenade": 6, "Orvane_ClapGrenade": 6, "Orvane_DriftOrb": 6,
             "Orvane_FogCan": 6, "Orvane_Rift_Item": 1, "Orvane_Bush": 1, "Orvane_SneakySnowman": 1,
             "Orvane_Campfire": 1, "Orvane_PortaFort": 1, "WID_Orvane_Tumbler": 1, "Orvane_AppleSauce": 9,
             "Orvane_DeepDish": 24, "Orvane_BoomBox": 2, "Orvane_DogSweater": 2, "Orvane_FireworksMortar": 4,
             "Orvane_IceGrenade": 4, "Orvane_ChillBronco": 4, "WID_Orvane_ZavudUdavod": 10,
             "Orvane_ZippyTrout": 10, "Orvane_TowerGrenade": 10, "Orvane_SmokeBomb": 10}
    for name, size in fixed.items():
        cons_sizes[size] -= 1
    for name in consumables:
        size = fixed.get(name)
        if size is None:
            size = 5 if cons_sizes[5] > 0 else next(s for s in sorted(cons_sizes) if cons_sizes[s] > 0)
            cons_sizes[size] -= 1
        put(consumables[name]["path"], (size, False, True))
    # The rest: the creative inventory's own items, then drawn grenades. A
    # grenade is drawn for every row, also for those the creative items take,
    # so that every later name of the universe stays as it was drawn.
    creative = creative_inventory_items()
    assert len(creative) <= sum(cons_sizes.values())
    for size in sorted(cons_sizes):
        while cons_sizes[size] > 0:
            name = fresh(lambda: "Orvane_PlaysetGrenade_Instance_" + RNG.pick(SUBST) + word() + str(RNG.below(90)))
            put(creative.pop(0) if creative else asset(INSTANCE_FOLDER, name), (size, False, True))
            cons_sizes[size] -= 1
    assert all(v == 0 for v in cons_sizes.values()), cons_sizes
    # Weapons, tools, gadgets: one per row of the quickbar group, the torch
    # with no quickbar slot, the thrown weapon stacking to ten.
    for name in weapons["WeaponClasses"]:
        if name == TORCH:
            put(weapon_path(name), (1, False, False))
        elif name == BADGER_BANGS:
            put(weapon_path(name), (10, False, True))
        else:
            put(weapon_path(name), (1, False, True))
    for name in list(weapons["VehicleWeapons"]) + list(weapons["GadgetItems"]):
        put(weapon_path(name), (1, False, True))
    # The gadget with no equip row of its own: the jetpack that is worn, not held.
    reserve(WORN_JETPACK.rsplit(".", 1)[1])
    put(WORN_JETPACK, (1, False, True))
    for name in BUILDING_ITEMS + [EDIT_TOOL]:
        put(asset(BUILDING_TOOL_FOLDER, name), (1, False, False))
    # Ammunition and resources.
    ammo_rules = {"AmmoDataBulletsMedium": 999, LIGHT_BULLETS: 999, "AmmoDataBulletsHeavy": 999,
                  "AmmoDataShells": 999, "AmmoDataRockets": 999, "AmmoDataArrows": 1000, "AmmoDataEnergyCell": 1200,
                  "AmmoDataHarpoon": 12, "AmmoDataFlares": 25, "AmmoInfiniteData": 9999, "AmmoDataVehicle": 6000}
    single = Counter({m: n for m, s, q, n in GROUPS if s})
    for name, size in ammo_rules.items():
        put(ammo_path(name), (size, True, False))
        single[size] -= 1
    for name in RESOURCES_999:
        put(asset("/Game/Items/ResourcePickups", name), (999, True, False))
        single[999] -= 1
    put(asset("/Game/Items/ResourcePickups", reserve("GoldBarsItemData")), (500000, True, False))
    single[500000] -= 1
    put(asset("/Game/Items/ResourcePickups", reserve("CrystalShardItemData")), (1, True, False))
    single[1] -= 1
    for size in sorted(single):
        while single[size] > 0:
            name = fresh(lambda: "AmmoData" + word() + RNG.pick(["Rounds", "Slugs", "Cells", "Bolts", "Darts"]))
            put(ammo_path(name), (size, True, False))
            single[size] -= 1
    # Traps: every size of the groups that take no slot and are not single,
    # the building tools already placed; one trap takes a quickbar slot. The
    # rows that stack by the trap stack size go to the two names the server's
    # tests and the creative inventory hold on to (unless the trap table
    # holds them), then to the trap table's items in table order; the trap
    # table's other items go to the largest group, and drawn names fill the
    # rest. A trap name is drawn for every row, also for those the trap table
    # takes, so that every later name of the universe stays as it was drawn.
    trap_sizes = Counter({m: n for m, s, q, n in GROUPS if not s and not q and m != 1})
    table = trap_table()
    for row in table:
        reserve(row["short"])
    held = [n for n in ("TID_Floor_Spikes_T03", "TID_Floor_Player_Launch_Pad_Orvane")
            if fold(n) not in {fold(r["short"]) for r in table}]
    drawn = [fresh(lambda: f"TID_{RNG.pick(['Floor', 'Wall', 'Ceiling'])}_{word()}_{RNG.pick(SUBST)}")
             for _ in range(sum(trap_sizes.values()) - 2)]
    for name in reversed(held):
        put(asset("/Game/Orvane/Items/Traps", reserve(name)), (0, False, False))
        trap_sizes[0] -= 1
    for row in table:
        size = 0 if trap_sizes[0] > 0 else max(trap_sizes)
        put(row["item"], (size, False, False))
        trap_sizes[size] -= 1
    names = drawn
    for size in sorted(trap_sizes):
        for _ in range(trap_sizes[size]):
            put(asset("/Game/Orvane/Items/Traps", names.pop(0)), (size, False, False))
    put(asset("/Game/Orvane/Items/Traps", reserve("TID_Context_Vorel_Totem")), (1, False, True))
    # The seven pickaxes that are no harvesting tool of the catalogue, then
    # gameplay items to the quickbar group's count.
    for _ in range(7):
        put(asset(PICKAXE_FOLDER, fresh(lambda: "WID_Harvest_Pickaxe_Locked_" + word())), (1, False, True))
    quick_one = sum(1 for r in rows.values() if r == (1, False, True))
    for _ in range(3456 - quick_one):
        name = fresh(lambda: f"GID_{word()}{RNG.pick(SUBST)}_{RNG.below(100)}")
        put(asset("/Game/Orvane/Items/Gameplay", name), (1, False, True))
    check_stacks(rows, stats_main)
    return rows


def check_stacks(rows, stats_main):
    assert len(rows) == 4472 and len({fold(p) for p in rows}) == 4472
    got = Counter(rows.values())
    for m, s, q, n in GROUPS:
        assert got[(m, s, q)] == n, (m, s, q, got[(m, s, q)], n)
    assert sum(1 for (m, s, q) in rows.values() if s) == 35
    assert sum(1 for (m, s, q) in rows.values() if q) == 3996
    for path in rows:
        package, obj = path.rsplit(".", 1)
        assert path.startswith("/Game/") and package.endswith("/" + obj), path
    names = [p.rsplit(".", 1)[1] for p in rows]
    pick = [p for p, n in zip(rows, names) if "pickaxe" in fold(n)]
    assert len(pick) == 290 and all(rows[p] == (1, False, True) for p in pick)
    by_name = {fold(p.rsplit(".", 1)[1]): r for p, r in rows.items()}
    for name in stats_main:
        assert by_name[fold(name)][2], name
    folded = {fold(p) for p in rows}
    assert all(fold(r["item"]) in folded for r in trap_table()), "a trap of the trap table has no stack row"


# ---------------------------------------------------------------- writers

def cstr(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def opt(text):
    return cstr(text) if text is not None else "nullptr"


def header(what):
    return (f"// {what}\n// Generated by tools/item-universe/generate_item_universe.py; do not edit by hand.\n\n")


def write(root, rel, text):
    with open(os.path.join(root, rel), "w", newline="\n") as out:
        out.write(text)


# The explosion damage (player, environment) of the consumables that deal
# any; every other consumable gets 0 and 0. The roles: the frag grenade
# carries the settings' defaults, the special grenades a token 5, the gas
# grenade its pulse damage.
PROJECTILE_DAMAGE = {
    "Orvane_Grenade": (100, 375),          # frag grenade
    "Orvane_BoomBox": (100, 375),          # dance grenade
    "Orvane_FogCan": (100, 375),           # smoke grenade
    "Orvane_SmokeBomb": (100, 375),
    "Orvane_AppleSauce": (100, 375),       # airstrike marker
    "Orvane_StickyGrenade": (100, 200),
    "Orvane_C4": (72, 800),
    "Orvane_TNT": (70, 800),
    "Orvane_FireworksMortar": (10, 40),
    "Orvane_ClapGrenade": (5, 5),          # shock grenade
    "Orvane_DriftOrb": (5, 5),             # knock grenade
    "Orvane_IceGrenade": (5, 5),
    "Orvane_GasGrenade": (5, 0),
    "Orvane_DogSweater": (40, 0),          # balloons
    "Orvane_Bush": (40, 0),
    "WID_Orvane_Tumbler": (10, 10),        # the weapon item among the consumables
}


def build_projectile_stats(consumables):
    rows = {name: (0, 0) for name in sorted(consumables)}
    for name in HEALS:
        rows[name] = (40, 0)
    for name, pair in PROJECTILE_DAMAGE.items():
        assert name in rows, name
        rows[name] = pair
    assert len(rows) == 224 and sum(pair != (0, 0) for pair in rows.values()) == 22
    return rows


def fnum(value):
    text = repr(float(value))
    if text.endswith(".0"):
        text = text[:-2] + ".0"
    return text + "f"


def loot_sources(root=None):
    """The tables the loot generator cuts its item lists from, drawn as main()
    draws them: the item stack table, the names of the weapons with a stats
    row, the ammunition the weapons load, the trap table and the gadget items
    the inventory can hold."""
    global SOURCE_ROOT
    SOURCE_ROOT = root or ROOT
    consumables, family = build_consumables()
    weapons, harvest, guns = build_weapons()
    stats_main, _ = build_stats(weapons, harvest, guns)
    stacks = build_stacks(consumables, family, weapons, harvest, guns, stats_main)
    return dict(stacks=stacks, stats={fold(n) for n in stats_main}, ammo=set(weapons["AmmoItems"].values()),
                vehicle={fold(n) for n in list(weapons["VehicleWeapons"]) + SEAT_WEAPONS},
                traps=trap_table(), gadgets=[weapon_path(n) for n in weapons["GadgetItems"]] + [WORN_JETPACK])


def main():
    global SOURCE_ROOT
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    SOURCE_ROOT = root
    consumables, family = build_consumables()
    weapons, harvest, guns = build_weapons()
    stats_main, stats_fallback = build_stats(weapons, harvest, guns)
    stacks = build_stacks(consumables, family, weapons, harvest, guns, stats_main)
    montages = build_reload_montages(weapons)
    projectile_stats = build_projectile_stats(consumables)

    lines = [header("The item stack table: an item definition's object path and its stacking rule."),
             '#include "Data/ItemStackRows.h"\n\n#include <iterator>\n\nnamespace vorel\n{\n\n'
             "using namespace std::string_view_literals;\n\n",
             # Constant-initialised, and "..."sv so that no compiler has to count
             # 4,500 strings' lengths at compile time: g++ gave up on that and
             # built the rows in a start-up function that took 100 s of the
             # build to optimise (8 s like this), and clang refused constinit.
             "constinit const FItemStackRow GItemStackRows[] = {\n"]
    for path, (m, s, q) in stacks.items():
        lines.append(f"    {{{cstr(path)}sv, {m}, {str(s).lower()}, {str(q).lower()}}},\n")
    lines.append("};\nconst size_t GItemStackRowCount = std::size(GItemStackRows);\n\n} // namespace vorel\n")
    write(root, "src/Data/ItemStackRows.cpp", "".join(lines))

    lines = [header("The consumable catalogue rows, in ordinal order of their short names."),
             '#include "Data/ConsumableRows.h"\n\n#include <iterator>\n\nnamespace vorel\n{\n\n',
             "const FConsumableRow GConsumableRows[] = {\n"]
    for name in sorted(consumables):
        r = consumables[name]
        lines.append(f"    {{{cstr(name)}, {cstr(r['tool'])}, {cstr(r['path'])}, {cstr(r['fire'])},\n"
                     f"     {opt(r['proj'])}, {opt(r['alt'])}, {str(r['rep']).lower()}, false}},\n")
    lines.append("};\nconst size_t GConsumableRowCount = std::size(GConsumableRows);\n\n} // namespace vorel\n")
    write(root, "src/Data/ConsumableRows.cpp", "".join(lines))

    w = weapons
    lines = [header("The weapon actor class tables, keyed by item definition name, and the four fixed class paths."),
             '#include "Data/WeaponActorClassRows.h"\n\n#include <iterator>\n\nnamespace vorel\n{\n\n']

    def pairs(table, ident):
        lines.append(f"const FNamedText {ident}[] = {{\n")
        for k, v in w[table].items():
            lines.append(f"    {{{cstr(k)}, {cstr(v)}}},\n")
        lines.append(f"}};\nconst size_t {ident}Count = std::size({ident});\n\n")

    pairs("WeaponClasses", "GWeaponClassRows")
    pairs("FireAbilityClasses", "GFireAbilityClassRows")
    pairs("SecondaryAbilityClasses", "GSecondaryAbilityClassRows")
    pairs("ReloadAbilities", "GReloadAbilityRows")
    pairs("AmmoItems", "GAmmoItemRows")
    lines.append("const FNamedCount GClipSizeRows[] = {\n")
    for k, v in w["ClipSizes"].items():
        lines.append(f"    {{{cstr(k)}, {v}}},\n")
    lines.append("};\nconst size_t GClipSizeRowsCount = std::size(GClipSizeRows);\n\n")
    pairs("BuildingToolClasses", "GBuildingToolClassRows")
    lines.append("const FVehicleWeaponRow GVehicleWeaponRows[] = {\n")
    for k, (a, b) in w["VehicleWeapons"].items():
        lines.append(f"    {{{cstr(k)}, {cstr(a)}, {cstr(b)}}},\n")
    lines.append("};\nconst size_t GVehicleWeaponRowsCount = std::size(GVehicleWeaponRows);\n\n")
    lines.append("const FGadgetItemRow GGadgetItemRows[] = {\n")
    for k, (a, b, c) in w["GadgetItems"].items():
        lines.append(f"    {{{cstr(k)}, {cstr(a)}, {opt(b)}, {opt(c)}}},\n")
    lines.append("};\nconst size_t GGadgetItemRowsCount = std::size(GGadgetItemRows);\n\n")
    pairs("BuildingMetadata", "GBuildingMetadataRows")
    pairs("BuildingActorClasses", "GBuildingActorClassRows")
    lines.append(f"const std::string_view GCreativeMoveToolClassPath = {cstr(CREATIVE_MOVE_TOOL)};\n")
    lines.append("const std::string_view GGadgetHolderClassPaths[3] = {\n"
                 f"    {cstr(HOLDER_JUMP)},\n    {cstr(HOLDER_BACKPACK)},\n    {cstr(HOLDER_FORAGED)}}};\n\n"
                 "} // namespace vorel\n")
    write(root, "src/Data/WeaponActorClassRows.cpp", "".join(lines))

    lines = [header("The weapon stats rows: the main table and the one-row fallback table."),
             '#include "Data/WeaponStatsRows.h"\n\n#include <iterator>\n\nnamespace vorel\n{\n\n']

    def four(values):
        return "{" + ", ".join(fnum(v) for v in values) + "}"

    for ident, table in (("GWeaponStatsMainRows", stats_main), ("GWeaponStatsFallbackRows", stats_fallback)):
        lines.append(f"const FWeaponStatsRow {ident}[] = {{\n")
        for k, r in table.items():
            lines.append(f"    {{{cstr(k)}, {opt(r['proj'])}, {four(r['rng'])}, {four(r['dmg'])}, {four(r['env'])},\n"
                         f"     {fnum(r['crit'])}, {fnum(r['weak'])}, {fnum(r['ammo'])}, {fnum(r['shots'])}, "
                         f"{fnum(r['reload'])}, {fnum(r['mag'])}, {fnum(r['sbs'])}, {fnum(r['spi'])}, "
                         f"{fnum(r['extra'])}, {four(r['imp'])}}},\n")
        lines.append(f"}};\nconst size_t {ident}Count = std::size({ident});\n\n")
    lines.append("} // namespace vorel\n")
    write(root, "src/Data/WeaponStatsRows.cpp", "".join(lines))

    lines = [header("The reload montages: a weapon actor class path and the montage its reload plays."),
             '#include "Data/ReloadMontageRows.h"\n\n#include <iterator>\n\nnamespace vorel\n{\n\n',
             "const FReloadMontageRow GReloadMontageRows[] = {\n"]
    for k, v in montages.items():
        lines.append(f"    {{{cstr(k)},\n     {cstr(v)}}},\n")
    lines.append("};\nconst size_t GReloadMontageRowsCount = std::size(GReloadMontageRows);\n\n} // namespace vorel\n")
    write(root, "src/Data/ReloadMontageRows.cpp", "".join(lines))
    lines = [header("The explosion damage of every consumable: player damage and environment damage."),
             '#include "Data/ProjectileStatsRows.h"\n\n#include <iterator>\n\nnamespace vorel\n{\n\n',
             "const FProjectileStatsRow GProjectileStatsRows[] = {\n"]
    for name, (player, environment) in projectile_stats.items():
        lines.append(f"    {{{cstr(name)}, {fnum(player)}, {fnum(environment)}}},\n")
    lines.append("};\nconst size_t GProjectileStatsRowCount = std::size(GProjectileStatsRows);\n\n} // namespace vorel\n")
    write(root, "src/Data/ProjectileStatsRows.cpp", "".join(lines))


if __name__ == "__main__":
    main()

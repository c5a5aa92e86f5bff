"""The creative inventory against the tables a granted item meets next: a
player in island editing takes an item, holds it, places or fires it, and the
server looks it up at each step.

  the creative item table       generated/CreativeItemRows.cpp (tools/creative-content)
  the trap table                src/Game/Building/Traps/TrapRows.cpp
  the weapon actor classes      src/Data/WeaponActorClassRows.cpp
  the consumable catalogue      src/Data/ConsumableRows.cpp
  the item stack table          src/Data/ItemStackRows.cpp

Seams:
- a trap row (an item under the trap folder) is a definition of the trap
  table, under the very path the table gives: else the held item is "not in
  the trap table" and placing it is refused;
- every row a player holds (a weapon, a trap, a consumable, a prefab grenade)
  has a class to equip, looked up as the pawn's equip code does: else "no
  WeaponActorClass known ... not equipping";
- every row is a row of the item stack table and its count fits one stack:
  else the grant gives one stack's worth and drops the rest;
- a consumable row (not ammunition, not a building material) is a consumable
  of the catalogue, which says how it is used;
- a weapon's ammunition is granted by the creative inventory too, unless the
  weapon needs none (no ammunition row, an endless supply, itself).
"""

import re

from seam import Miss, Seam

TRAP_FOLDER = "/Game/Orvane/Items/Traps/"
AMMO_FOLDER = "/Game/Orvane/Items/Ammo/"
RESOURCE_FOLDER = "/Game/Items/ResourcePickups/"
GRENADE_FOLDER = "/Game/Orvane/Items/Consumables/PlaysetGrenade/PlaysetGrenadeInstances/"
# The consumables' equip lookup takes every playset grenade instance as this one.
GRENADE_MARKER = "playsetgrenade_instance"
CANONICAL_GRENADE = "Orvane_PlaysetGrenade_Instance_BuildTheBox"
# A stack row of size 0 holds the trap stack size (TRAP_STACK_SIZE, 999 by default).
TRAP_STACK_SIZE = 999


def short(path):
    return path.rsplit(".", 1)[-1]


def block(text, ident):
    start = text.index(f"{ident}[] = {{")
    return text[start:text.index("};", start)]


def creative_rows(tables):
    """(path, category, count) of the creative item table the build wrote."""
    text = tables.built("generated/CreativeItemRows.cpp")
    return [(path, category, int(count))
            for path, category, count in re.findall(r'\{"([^"]+)"sv, "([^"]+)"sv, (-?\d+)\}', text)]


def trap_defs(tables):
    """Folded short name -> (item path, tool class or None) of the trap table."""
    text = block(tables.source("src/Game/Building/Traps/TrapRows.cpp"), "GTrapDefRows")
    return {short(path).lower(): (path, None if tool == "nullptr" else tool.strip('"'))
            for path, tool in re.findall(r'^    \{"([^"]+)", (nullptr|"[^"]*"), ', text, re.M)}


def named(text, ident):
    """Folded key -> text of a table of {"key", "text"} rows."""
    return {key.lower(): value for key, value in re.findall(r'\{"([^"]+)", "([^"]+)"', block(text, ident))}


def consumables(tables):
    """Folded short name -> (item path, tool class) of the consumable catalogue."""
    text = tables.source("src/Data/ConsumableRows.cpp")
    return {name.lower(): (path, tool)
            for name, tool, path in re.findall(r'\{"([A-Za-z0-9_]+)", "([^"]+)", "(/Game/[^"]+)"', text)}


def stack_sizes(tables):
    rows = re.findall(r'\{"(/Game/[^"]+)"sv, (\d+), ', tables.source("src/Data/ItemStackRows.cpp"))
    return {path.lower(): int(size) or TRAP_STACK_SIZE for path, size in rows}


def equip_class(tables, name):
    """The class the pawn spawns to hold an item of that object name, looked
    up in the pawn's order: weapons, building tools, vehicle weapons,
    gadgets, consumables, traps."""
    weapons = tables.source("src/Data/WeaponActorClassRows.cpp")
    key = name.lower()
    for ident in ("GWeaponClassRows", "GBuildingToolClassRows", "GVehicleWeaponRows", "GGadgetItemRows"):
        found = named(weapons, ident).get(key)
        if found:
            return found
    catalogue = consumables(tables)
    canonical = key if key in catalogue or GRENADE_MARKER not in key else CANONICAL_GRENADE.lower()
    if canonical in catalogue:
        return catalogue[canonical][1]
    trap = trap_defs(tables).get(key)
    return trap[1] if trap else None


def check_traps(tables):
    defs = trap_defs(tables)
    misses = []
    for path, category, _ in creative_rows(tables):
        if not path.lower().startswith(TRAP_FOLDER.lower()):
            continue
        found = defs.get(short(path).lower())
        if found is None:
            misses.append(Miss(f"creative item table: {path}",
                               f"creative item table ({category}): {path} is no definition of the trap table"))
        elif found[0].lower() != path.lower():
            misses.append(Miss(f"creative item table: {path}",
                               f"creative item table ({category}): {path} is the trap table's {found[0]} "
                               "under another path"))
    return misses


GADGET_FOLDER = "/Game/Orvane/Items/Gameplay/"


def held(path, category):
    """The rows a player holds in hand: the rest (ammunition, materials) only
    fill the inventory."""
    return not path.startswith(AMMO_FOLDER) and not path.startswith(RESOURCE_FOLDER)


def check_equip(tables):
    misses = []
    for path, category, _ in creative_rows(tables):
        if held(path, category) and equip_class(tables, short(path)) is None:
            misses.append(Miss(f"creative item table: {path}",
                               f"creative item table ({category}): {path} has no class to equip"))
    return misses


def check_stacks(tables):
    sizes = stack_sizes(tables)
    misses = []
    for path, category, count in creative_rows(tables):
        size = sizes.get(path.lower())
        if size is None:
            misses.append(Miss(f"creative item table: {path}",
                               f"creative item table ({category}): {path} is no row of the item stack table"))
        elif max(count, 1) > size:
            misses.append(Miss(f"creative item table: {path} x{count}",
                               f"creative item table ({category}): {path} is granted {count} at a time but "
                               f"stacks to {size}"))
    return misses


def check_consumables(tables):
    catalogue = {path.lower() for path, _ in consumables(tables).values()}
    misses = []
    for path, category, _ in creative_rows(tables):
        if category != "Consumables" or not held(path, category):
            continue
        # Where the catalogue holds fewer consumables than the tab's fixed
        # size, gadgets fill it; the equip seam finds their class.
        if path.startswith(GADGET_FOLDER):
            continue
        if path.lower() not in catalogue:
            misses.append(Miss(f"creative item table: {path}",
                               f"creative item table (Consumables): {path} is no consumable of the catalogue"))
    return misses


def check_ammunition(tables):
    rows = creative_rows(tables)
    granted = {path.lower() for path, _, _ in rows}
    ammo = named(tables.source("src/Data/WeaponActorClassRows.cpp"), "GAmmoItemRows")
    misses = []
    for path, category, _ in rows:
        if category != "Weapons":
            continue
        fires = ammo.get(short(path).lower())
        if fires is None or short(fires).lower().startswith("ammoinfinite") or \
                short(fires).lower() == short(path).lower():
            continue
        if fires.lower() not in granted:
            misses.append(Miss(f"creative item table: {path}",
                               f"creative item table (Weapons): {path} fires {short(fires)}, which the creative "
                               "inventory never grants"))
    return misses


SEAMS = [
    Seam("creative trap rows -> trap definitions", check_traps),
    Seam("creative items -> equip classes", check_equip),
    Seam("creative items -> item stack rows and counts", check_stacks),
    Seam("creative consumables -> consumable catalogue", check_consumables),
    Seam("creative weapons -> their ammunition granted", check_ammunition),
]
